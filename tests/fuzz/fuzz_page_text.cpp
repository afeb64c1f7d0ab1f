// Page text from any body. The plain decodeCp936 must give exactly what ICU's converter
// "windows-936-2000" gives (with "?" where the rules give it, see tests/oracles/icu_cp936.h);
// the one-pass decodeCp936Stripped that fetchPage uses, and each kernel set's decoding and
// stripping, must give that text after the plain stripBlanks. The kernels get buffers of exactly
// the size they are promised, so that AddressSanitizer sees a block store or load that strays
// past the end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/text/page_text_kernels.h"
#include "tests/fuzz/fuzz_failure.h"
#include "tests/oracles/icu_cp936.h"

namespace {

std::u16string icuDecode(std::string_view bytes) {
    try {
        static oracles::IcuCp936 icu;
        return icu.decode(bytes);
    } catch (const std::exception& error) {
        fuzz::fail(error.what());
    }
}

// `what` is the function, `set` the kernel set that ran it, if any.
void expectPageText(const char* what, std::u16string_view got, std::u16string_view expected,
                    std::string_view body, const char* set = nullptr) {
    if (got != expected) {
        fuzz::printUnits("body", body);
        if (set != nullptr) {
            std::fprintf(stderr, "kernel set %s\n", set);
        }
        fuzz::printUnits(what, got);
        fuzz::printUnits("expected", expected);
        fuzz::fail("page text differs from ICU's decoding with the blanks removed");
    }
}

using DecodePath = std::size_t (*)(const unsigned char*, std::size_t, char16_t*);
using StripPath = std::size_t (*)(char16_t*, std::size_t);

// A path's output in a heap block of exactly `size` characters.
std::u16string decodeWith(DecodePath path, std::string_view body) {
    const auto out = std::make_unique<char16_t[]>(body.size());
    const std::size_t length =
        path(reinterpret_cast<const unsigned char*>(body.data()), body.size(), out.get());
    if (length > body.size()) {
        fuzz::fail("a decoding path claims more characters than bytes");
    }
    return std::u16string(out.get(), length);
}

std::u16string stripWith(StripPath path, std::u16string_view text) {
    const auto data = std::make_unique<char16_t[]>(text.size());
    std::copy(text.begin(), text.end(), data.get());
    const std::size_t length = path(data.get(), text.size());
    if (length > text.size()) {
        fuzz::fail("a stripping path claims more characters than it was given");
    }
    return std::u16string(data.get(), length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);

    const std::u16string decoded = engine::decodeCp936(body);
    const std::u16string icu = icuDecode(body);
    if (decoded != icu) {
        fuzz::printUnits("body", body);
        fuzz::printUnits("decodeCp936", std::u16string_view(decoded));
        fuzz::printUnits("ICU", std::u16string_view(icu));
        fuzz::fail("decodeCp936 differs from ICU");
    }

    std::u16string expected = decoded;
    if (&engine::stripBlanks(expected) != &expected) {
        fuzz::fail("stripBlanks returned another text than the one it was given");
    }
    expectPageText("decodeCp936Stripped", engine::decodeCp936Stripped(body), expected, body);

    static const auto sets = engine::kernels::supportedKernelSets();
    for (const engine::kernels::KernelSet* set : sets) {
        expectPageText("decodeStripped", decodeWith(set->decodeStripped, body), expected, body,
                       set->name);
        expectPageText("strip", stripWith(set->strip, decoded), expected, body, set->name);
    }
    return 0;
}
