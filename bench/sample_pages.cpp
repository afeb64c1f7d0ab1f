#include "bench/sample_pages.h"

#include <cstdint>
#include <string_view>

namespace bench {
namespace {

// A fixed linear congruential generator, so every run sees the same bytes.
class Lcg {
  public:
    std::uint32_t next(std::uint32_t bound) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33) % bound;
    }

  private:
    std::uint64_t state_ = 936;
};

constexpr std::string_view kWords[] = {
    "site", "search", "result", "page", "index",  "link",  "domain", "www",  "com",  "about",
    "news", "the",    "of",     "and",  "images", "video", "map",    "more", "help", "cache"};
constexpr std::string_view kTags[] = {"<td class=\"f\">",
                                      "</td>\r\n",
                                      "<a href=\"http://www.example.com/s?wd=site\">",
                                      "</a>",
                                      "<font color=#008000>",
                                      "</font>",
                                      "<br>\n",
                                      "<div id=\"content_left\">\n\t",
                                      "</div>\n",
                                      "<span class=\"g\">",
                                      "</span> "};

void appendAsciiText(Lcg& random, std::string& page, int words) {
    for (int k = 0; k < words; ++k) {
        page += kWords[random.next(std::size(kWords))];
        page += ' ';
    }
}

// A character from the common area of code page 936 (leads 0xB0-0xF7, trails 0xA1-0xFE).
void appendGbkCharacter(Lcg& random, std::string& page) {
    page += static_cast<char>(0xB0 + random.next(0x48));
    page += static_cast<char>(0xA1 + random.next(0x5E));
}

// A character of U+4E00-U+9FA5 in UTF-8.
void appendUtf8Character(Lcg& random, std::string& page) {
    const std::uint32_t c = 0x4E00 + random.next(0x51A6);
    page += static_cast<char>(0xE0 | (c >> 12));
    page += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    page += static_cast<char>(0x80 | (c & 0x3F));
}

template <typename AppendPiece>
std::string build(std::size_t size, AppendPiece appendPiece) {
    Lcg random;
    std::string page = "<html><head><title>site</title></head><body>\n";
    while (page.size() < size) {
        appendPiece(random, page);
    }
    return page;
}

}  // namespace

std::string asciiPage(std::size_t size) {
    return build(size, [](Lcg& random, std::string& page) {
        page += kTags[random.next(std::size(kTags))];
        appendAsciiText(random, page, 1 + static_cast<int>(random.next(8)));
    });
}

std::string resultPage(std::size_t size) {
    return build(size, [](Lcg& random, std::string& page) {
        page += kTags[random.next(std::size(kTags))];
        appendAsciiText(random, page, 1 + static_cast<int>(random.next(6)));
        // Now and then a short run of Chinese, as in titles and snippets.
        if (random.next(3) == 0) {
            const int characters = 2 + static_cast<int>(random.next(12));
            for (int k = 0; k < characters; ++k) {
                appendGbkCharacter(random, page);
            }
        }
    });
}

std::string denseChinesePage(std::size_t size) {
    return build(size, [](Lcg& random, std::string& page) {
        const int characters = 8 + static_cast<int>(random.next(30));
        for (int k = 0; k < characters; ++k) {
            appendGbkCharacter(random, page);
        }
        page += random.next(4) == 0 ? "\xA1\xA3" : "\xA3\xAC";  // a full stop or comma
    });
}

std::string utf8Page(std::size_t size) {
    return build(size, [](Lcg& random, std::string& page) {
        page += kTags[random.next(std::size(kTags))];
        appendAsciiText(random, page, 1 + static_cast<int>(random.next(4)));
        const int characters = 2 + static_cast<int>(random.next(16));
        for (int k = 0; k < characters; ++k) {
            appendUtf8Character(random, page);
        }
    });
}

std::string shortRunsPage(std::size_t size) {
    static constexpr std::string_view kMarkup =
        "<td class=\"f\"><a href=\"http://www.example.com/s?wd=site\">result</a></td>\r\n";
    return build(size, [](Lcg& random, std::string& page) {
        const std::size_t length = 8 + random.next(9);
        page += kMarkup.substr(random.next(kMarkup.size() - length), length);
        appendGbkCharacter(random, page);
    });
}

}  // namespace bench
