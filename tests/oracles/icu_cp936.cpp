#include "tests/oracles/icu_cp936.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <stdexcept>
#include <vector>

namespace oracles {
namespace {

void writeQuestionMark(const void* context, UConverterToUnicodeArgs* args, const char*, int32_t,
                       UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR) {
        return;  // reset, close or clone: nothing to write
    }
    ++*static_cast<int*>(const_cast<void*>(context));
    *status = U_ZERO_ERROR;
    const UChar questionMark = u'?';
    ucnv_cbToUWriteUChars(args, &questionMark, 1, 0, status);
}

void throwOnFailure(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
    }
}

}  // namespace

void IcuCp936::Closer::operator()(UConverter* converter) const {
    ucnv_close(converter);
}

IcuCp936::IcuCp936() {
    UErrorCode status = U_ZERO_ERROR;
    converter_.reset(ucnv_open("windows-936-2000", &status));
    throwOnFailure(status, "ICU has no converter windows-936-2000");
    ucnv_setToUCallBack(converter_.get(), writeQuestionMark, &substitutions_, nullptr, nullptr,
                        &status);
    throwOnFailure(status, "ICU refused the substitution callback");
}

std::u16string IcuCp936::decode(std::string_view bytes) {
    ucnv_reset(converter_.get());
    // ICU gives at most one UTF-16 unit per byte of this code page, plus room for the end.
    std::vector<UChar> out(bytes.size() + 2);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucnv_toUChars(converter_.get(), out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                      static_cast<int32_t>(bytes.size()), &status);
    throwOnFailure(status, "ICU could not decode");
    return std::u16string(out.begin(), out.begin() + length);
}

}  // namespace oracles
