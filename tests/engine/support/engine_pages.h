// The engines' result pages, kept as data in tests/data/engine_pages/ (see the README there): for
// each row of the query table the layout of the page its engine answers with, in UTF-8, and the
// character set the engine sends it in. tools/make_fuzz_corpus.py reads the same files.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

struct EnginePage {
    std::string layout;   // UTF-8, with the placeholders {value}, {domain} and {size}
    std::string charset;  // "gbk" or "utf-8"

    // The page as its engine sends it: `value` where the row's result stands, `domain` (UTF-8)
    // where the page names the domain, `size` as the page size in K of Baidu's snapshot line,
    // then converted to the page's character set.
    std::string body(std::string_view value, std::string_view domain, std::string_view size) const;
};

// The page of query row `row` (1..12). The folder is read once, at the first call; a missing or
// malformed file throws std::runtime_error.
const EnginePage& enginePage(int row);

// A page of the folder by its file name, sent in UTF-8 as today's engines send every page: the
// pages of today's forms, walls and "nothing found" answers, which no row answers with unless a
// test says so. A missing file throws std::runtime_error.
EnginePage todaysPage(const std::string& file);

// UTF-8 text as GBK bytes, by the platform's own converter: ICU's on Debian (gbk_icu.cpp),
// Windows' code page 936 on Windows (gbk_windows.cpp). Throws std::runtime_error for text that
// GBK cannot hold.
std::string utf8ToGbk(const std::string& utf8);

}  // namespace test_support
