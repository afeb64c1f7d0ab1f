// Page text from any body: decodeCp936 followed by strStrip must give exactly what ICU's
// converter "windows-936-2000" gives followed by a plain removal of the five blank characters.
//
// ICU and the decoding rules differ in one way only: where the rules give "?" (a lead byte before
// a byte that cannot follow it, or at the end), ICU calls its substitution callback. The callback
// here writes "?" itself, so a real byte 0x1A (U+001A, ICU's default substitute) stays what it is.
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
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
    if (text != expected) {
        fuzz::printUnits("decoded", std::u16string_view(decoded));
        fuzz::printUnits("strStrip", std::u16string_view(text));
        fuzz::printUnits("expected", std::u16string_view(expected));
        fuzz::fail("strStrip kept or removed the wrong characters");
    }
    return 0;
}
