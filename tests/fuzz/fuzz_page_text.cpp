// Page text from any body: decodeCp936, strStrip, the one-pass decodeCp936Stripped that getdata
// uses, and each kernel set behind them must give exactly what ICU's converter
// "windows-936-2000" gives, followed by a plain removal of the five blank characters. The paths
// get buffers of exactly the size they are promised, so that AddressSanitizer sees a block
// store or load that strays past the end.
//
// ICU and the decoding rules differ in one way only: where the rules give "?" (a lead byte before
// a byte that cannot follow it, or at the end), ICU calls its substitution callback. The callback
// here writes "?" itself, so a real byte 0x1A (U+001A, ICU's default substitute) stays what it is.
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/page_text_kernels.h"
#include "tests/fuzz/fuzz_failure.h"

namespace {

void writeQuestionMark(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                       UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR) {
        return;  // reset, close or clone: nothing to write
    }
    *status = U_ZERO_ERROR;
    const UChar questionMark = u'?';
    ucnv_cbToUWriteUChars(args, &questionMark, 1, 0, status);
}

UConverter* openReference() {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("windows-936-2000", &status);
    if (U_FAILURE(status)) {
        fuzz::fail("ICU has no converter windows-936-2000");
    }
    ucnv_setToUCallBack(converter, writeQuestionMark, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) {
        fuzz::fail("ICU refused the substitution callback");
    }
    return converter;
}

std::u16string icuDecode(std::string_view bytes) {
    static UConverter* const converter = openReference();
    ucnv_reset(converter);
    // ICU gives at most one UTF-16 unit per byte of this code page, plus room for the end.
    std::vector<UChar> out(bytes.size() + 2);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter, out.data(), static_cast<int32_t>(out.size()),
                                         bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) {
        fuzz::fail(u_errorName(status));
    }
    return std::u16string(out.begin(), out.begin() + length);
}

std::u16string removeBlanks(std::u16string text) {
    const auto blank = [](char16_t c) {
        return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t' || c == u'\uF8F5';
    };
    text.erase(std::remove_if(text.begin(), text.end(), blank), text.end());
    return text;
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

    std::u16string text = decoded;
    const std::u16string& returned = engine::strStrip(text);
    if (&returned != &text) {
        fuzz::fail("strStrip returned another text than the one it was given");
    }
    const std::u16string expected = removeBlanks(icu);
    expectPageText("strStrip(decodeCp936)", text, expected, body);
    expectPageText("decodeCp936Stripped", engine::decodeCp936Stripped(body), expected, body);

    static const auto sets = engine::kernels::supportedKernelSets();
    for (const engine::kernels::KernelSet* set : sets) {
        expectPageText("decodeStripped", decodeWith(set->decodeStripped, body), expected, body,
                       set->name);
        expectPageText("strip", stripWith(set->strip, decoded), expected, body, set->name);
    }
    return 0;
}
