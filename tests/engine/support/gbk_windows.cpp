#include <windows.h>

#include <stdexcept>

#include "tests/engine/support/engine_pages.h"

namespace test_support {

std::string utf8ToGbk(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int utf8Size = static_cast<int>(utf8.size());
    const int wideSize =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), utf8Size, nullptr, 0);
    if (wideSize <= 0) {
        throw std::runtime_error("MultiByteToWideChar: text is not UTF-8");
    }
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), utf8Size, wide.data(),
                        wideSize);
    // No best fit: a character that code page 936 lacks is an error, not a look-alike.
    BOOL replaced = FALSE;
    const int gbkSize = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), wideSize,
                                            nullptr, 0, nullptr, &replaced);
    if (gbkSize <= 0 || replaced) {
        throw std::runtime_error("WideCharToMultiByte: text that code page 936 cannot hold");
    }
    std::string gbk(static_cast<std::size_t>(gbkSize), '\0');
    WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), wideSize, gbk.data(), gbkSize,
                        nullptr, nullptr);
    return gbk;
}

}  // namespace test_support
