#include <unicode/ucnv.h>

#include <stdexcept>

#include "tests/engine/support/engine_pages.h"

namespace test_support {

std::string utf8ToGbk(const std::string& utf8) {
    UErrorCode status = U_ZERO_ERROR;
    std::string out(utf8.size() * 2 + 16, '\0');
    const int32_t length =
        ucnv_convert("GBK", "UTF-8", out.data(), static_cast<int32_t>(out.size()), utf8.data(),
                     static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("ucnv_convert: ") + u_errorName(status));
    }
    out.resize(static_cast<std::size_t>(length));
    return out;
}

}  // namespace test_support
