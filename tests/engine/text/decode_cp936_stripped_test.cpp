// The one-pass page text decoder gives exactly decodeCp936 followed by stripBlanks, on each of its
// paths: the public function and every kernel set this processor can run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/engine.h"
#include "engine/text/page_text_kernels.h"
#include "tests/engine/text/support/page_text_cases.h"

namespace {

using namespace std::string_view_literals;

using DecodeFunction = std::function<std::u16string(std::string_view)>;

struct OnePassPath {
    const char* name;
    DecodeFunction decode;
};

// A path reads and writes heap blocks of exactly the promised sizes, so that a build with
// AddressSanitizer catches any block load or store past either end.
std::u16string throughKernel(const engine::kernels::KernelSet& set, std::string_view bytes) {
    const auto in = std::make_unique<unsigned char[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), in.get());
    const auto out = std::make_unique<char16_t[]>(bytes.size());
    const std::size_t length = set.decodeStripped(in.get(), bytes.size(), out.get());
    EXPECT_LE(length, bytes.size());
    return std::u16string(out.get(), std::min(length, bytes.size()));
}

// The public function, and every kernel set this processor runs, the scalar one included.
std::vector<OnePassPath> onePassPaths() {
    std::vector<OnePassPath> paths = {
        {"Public", [](std::string_view bytes) { return engine::decodeCp936Stripped(bytes); }},
    };
    for (const engine::kernels::KernelSet* set : engine::kernels::supportedKernelSets()) {
        paths.push_back(
            {set->name, [set](std::string_view bytes) { return throughKernel(*set, bytes); }});
    }
    return paths;
}

std::u16string twoSteps(std::string_view bytes) {
    std::u16string text = engine::decodeCp936(bytes);
    return engine::stripBlanks(text);
}

void PrintTo(const OnePassPath& path, std::ostream* os) {
    *os << path.name;
}

// Bytes or characters as hex, for failure messages.
template <typename Unit>
std::string hex(std::basic_string_view<Unit> units) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const Unit unit : units) {
        const auto value = static_cast<std::make_unsigned_t<Unit>>(unit);
        for (int shift = 4 * static_cast<int>(sizeof(Unit) * 2 - 1); shift >= 0; shift -= 4) {
            text += kDigits[(value >> shift) & 15];
        }
        text += ' ';
    }
    return text;
}

testing::AssertionResult sameAsTwoSteps(const DecodeFunction& decode, std::string_view bytes) {
    const std::u16string onePass = decode(bytes);
    const std::u16string expected = twoSteps(bytes);
    if (onePass == expected) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "bytes " << hex(bytes) << "\n  one pass  " << hex(std::u16string_view(onePass))
           << "\n  two steps " << hex(std::u16string_view(expected));
}

class OnePass : public testing::TestWithParam<OnePassPath> {};

TEST_P(OnePass, GivesThePageTextOfEachCase) {
    for (const page_text_cases::PageTextCase& example : page_text_cases::kCases) {
        EXPECT_EQ(GetParam().decode(example.bytes), example.pageText) << example.name;
        EXPECT_EQ(twoSteps(example.bytes), example.pageText) << example.name;
    }
}

// Short sequences that end a block path or straddle a block edge, put at every offset of texts
// of every length around one and two blocks, in three kinds of surrounding text.
TEST_P(OnePass, SequencesAtEveryOffsetAroundBlockEdges) {
    const std::string_view sequences[] = {
        "\xCF\xE0"sv,                                  // a pair
        " \r\n\t"sv,                                   // the four blank bytes
        "\xFF"sv,                                      // a lone 0xFF
        "\xB1 "sv,                                     // a lead before a blank
        "\xB1\xFF"sv,                                  // a lead before 0xFF
        "\xB1"sv,                                      // a lead before whatever follows
        "\x80\xA1"sv,                                  // 0x80, which starts no pair
        "\xA1\x80"sv,                                  // a pair whose trail is 0x80
        "\x81\x7F"sv,                                  // a lead before DEL
        "\x81\x40"sv,                                  // a pair with an ASCII trail
        "\xE7\xBA\xA6"sv,                              // a UTF-8 character
        "\xCF\xE0\xB9\xD8\xCD\xF8\xD2\xB3\xCF\xE0"sv,  // five pairs
    };
    const std::string_view fillers[] = {
        "abcdefghijklmnopqrstuvwxyz0123456789"sv,              // ASCII without blanks
        "<a href=\"x\"> site\r\n\t</a> more page "sv,          // ASCII with blanks
        "\xB0\xA1\xB0\xA2\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7"sv,  // pairs
    };
    for (const std::string_view filler : fillers) {
        for (const std::string_view sequence : sequences) {
            for (std::size_t length = 0; length <= 70; ++length) {
                for (std::size_t offset = 0; offset <= length; ++offset) {
                    std::string bytes;
                    while (bytes.size() < length) {
                        bytes += filler;
                    }
                    bytes.resize(length);
                    bytes.insert(offset, sequence);
                    ASSERT_TRUE(sameAsTwoSteps(GetParam().decode, bytes));
                }
            }
        }
    }
}

// A non-ASCII character at any offset of ASCII text, and a pair split across a block edge, must
// come out the same as anywhere else; the texts are written out, not taken from the two steps.
TEST_P(OnePass, PairAndSingleHighBytesAtEveryOffset) {
    struct HighSequence {
        std::string_view bytes;
        std::u16string_view text;
    };
    const HighSequence sequences[] = {
        {"\xCF\xE0"sv, u"\u76F8"},  // a pair
        {"\x80"sv, u"\u20AC"},      // a single high byte
        {"\xB1"sv, u"?"},           // a lead before a non-trail byte (or at the end)
        {"\xCF\xE0\xB9\xD8\xFF"sv, u"\u76F8\u5173"},  // the lone 0xFF leaves no trace
    };
    for (const auto& sequence : sequences) {
        for (std::size_t length = 0; length <= 70; ++length) {
            for (std::size_t offset = 0; offset <= length; ++offset) {
                std::string bytes;
                std::u16string expected;
                for (std::size_t k = 0; k < length; ++k) {
                    const char c = static_cast<char>('0' + k % 16);  // never a trail byte
                    if (k == offset) {
                        bytes += sequence.bytes;
                        expected += sequence.text;
                    }
                    bytes += c;
                    expected += static_cast<char16_t>(c);
                }
                if (offset == length) {
                    bytes += sequence.bytes;
                    expected += sequence.text;
                }
                ASSERT_EQ(GetParam().decode(bytes), expected)
                    << "length " << length << ", offset " << offset;
            }
        }
    }
}

// Every byte value at every place of short texts of one kind or another, up to past two blocks.
TEST_P(OnePass, EveryByteAtEveryPlaceOfShortTexts) {
    const std::string_view bases[] = {
        "<td class=\"f\"> 12 345\r\n</td>\t<br>\n<span>ab</span> "sv,
        "\xCF\xE0\xB9\xD8\xCD\xF8\xD2\xB3\xA1\xA1\xB0\xA1\xB0\xA2\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7"
        "\xCF\xE0\xB9\xD8\xCD\xF8\xD2\xB3\xA1\xA1\xB0\xA1\xB0\xA2"sv,
        "\xE7\xBA\xA6 <b>12</b>\xE6\x9D\xA1\xE5\x85\xB1<strong>\xE7\xBB\x93\xE6\x9E\x9C"sv,
    };
    for (const std::string_view base : bases) {
        for (const std::size_t length : {1u, 2u, 15u, 16u, 17u, 31u, 32u, 33u, 40u}) {
            std::string bytes(base.substr(0, length));
            for (std::size_t place = 0; place < bytes.size(); ++place) {
                const char original = bytes[place];
                for (unsigned value = 0; value < 256; ++value) {
                    bytes[place] = static_cast<char>(value);
                    ASSERT_TRUE(sameAsTwoSteps(GetParam().decode, bytes));
                }
                bytes[place] = original;
            }
        }
    }
}

// Markup with Chinese every few characters, as search result pages have it: runs of ASCII of
// every length up to past a block, each followed by one character of another kind, so that one
// or two of them fall in a block at every place, also across its edge.
TEST_P(OnePass, ShortAsciiRunsBetweenCharacters) {
    const std::string_view others[] = {
        "\xCF\xE0"sv,  // a pair
        "\xA1\x80"sv,  // a pair whose trail is 0x80
        "\x81\x40"sv,  // a pair whose trail is ASCII
        "\xB1"sv,      // a lead byte before ASCII: "?"
        "\xFF"sv,      // a lone 0xFF, which leaves no trace
        "\x80"sv,      // the euro sign
        "\xB1\xFF"sv,  // a lead before 0xFF
    };
    const std::string_view markup = "<td class=\"f\"><a href=\"http://x/s?wd=site\">\r\n"sv;
    for (const std::string_view first : others) {
        for (const std::string_view second : others) {
            for (std::size_t run = 0; run <= 18; ++run) {
                for (std::size_t lead = 0; lead < 16; ++lead) {
                    std::string bytes(markup.substr(0, lead));
                    for (std::size_t k = 0; bytes.size() < 80; ++k) {
                        bytes += markup.substr((k * 7) % (markup.size() - run), run);
                        bytes += k % 3 == 2 ? second : first;
                    }
                    ASSERT_TRUE(sameAsTwoSteps(GetParam().decode, bytes));
                }
            }
        }
    }
}

// Every two-byte combination where a block ends, between pairs and between ASCII.
TEST_P(OnePass, EveryTwoBytesAtABlockEdge) {
    const std::string pairs(40, '\xB0');  // B0 B0 is a pair
    const std::string ascii = "ab cd ef gh ij kl mn op qr st uv wx yz 01";
    for (const std::string& context : {pairs, ascii}) {
        for (const std::size_t place : {0u, 14u, 15u, 16u, 31u, 38u}) {
            std::string bytes = context;
            for (unsigned first = 0; first < 256; ++first) {
                for (unsigned second = 0; second < 256; ++second) {
                    bytes[place] = static_cast<char>(first);
                    bytes[place + 1] = static_cast<char>(second);
                    ASSERT_TRUE(sameAsTwoSteps(GetParam().decode, bytes));
                }
            }
        }
    }
}

// Every pattern of blanks in one block of ASCII, the block starting at two different offsets.
TEST_P(OnePass, EveryBlankPatternOfABlock) {
    const char blanks[] = {' ', '\r', '\n', '\t'};
    for (const std::size_t offset : {0u, 5u}) {
        for (unsigned pattern = 0; pattern < 0x10000; ++pattern) {
            std::string bytes(offset, 'x');
            for (unsigned k = 0; k < 16; ++k) {
                bytes += (pattern >> k) & 1 ? blanks[k % 4] : static_cast<char>('a' + k);
            }
            bytes += "0123456789ABCDEF\xCF\xE0";
            ASSERT_TRUE(sameAsTwoSteps(GetParam().decode, bytes));
        }
    }
}

// Pieces that make the decoding and the stripping interact, strung together at random.
std::string randomBody(std::mt19937& random) {
    static const std::string_view pieces[] = {
        " "sv,
        "\r\n"sv,
        "\t"sv,
        "\n"sv,
        "\xFF"sv,
        "\x80"sv,
        "\x00"sv,
        "\x7F"sv,
        "?"sv,
        "<b>"sv,
        "</font>"sv,
        "abc"sv,
        "123,456"sv,
        "\xB1"sv,
        "\xB1 "sv,
        "\xB1\xFF"sv,
        "\x81\x40"sv,
        "\xFE\xFE"sv,
        "\xA1\xA1"sv,
        "\xCF\xE0"sv,
        "\xCF\xE0\xB9\xD8\xCD\xF8\xD2\xB3"sv,
        "\xE7\xBA\xA6"sv,
        "\xE6\x9D\xA1"sv,
        "\xC3\xA9"sv,
        "\xF0\x9F\x98\x80"sv,
        "\xE5\x85\xB1 <strong>"sv,
        "\x81\x7F"sv,
        "\xA1\x80"sv,
    };
    std::uniform_int_distribution<std::size_t> pieceCount(0, 60);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces));
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::string body;
    for (std::size_t n = pieceCount(random); n > 0; --n) {
        const std::size_t k = piece(random);
        if (k == std::size(pieces)) {
            body += static_cast<char>(anyByte(random));  // now and then any byte at all
        } else {
            body += pieces[k];
        }
    }
    return body;
}

TEST_P(OnePass, RandomBodiesOfBlanksLeadsAndFragments) {
    std::mt19937 random(936);
    for (int round = 0; round < 40000; ++round) {
        ASSERT_TRUE(sameAsTwoSteps(GetParam().decode, randomBody(random)));
    }
}

// Random bytes of every kind, in bodies long enough for many blocks.
TEST_P(OnePass, RandomBytes) {
    std::mt19937 random(20);
    std::uniform_int_distribution<std::size_t> length(0, 300);
    std::uniform_int_distribution<int> anyByte(0, 255);
    for (int round = 0; round < 20000; ++round) {
        std::string bytes(length(random), '\0');
        for (char& c : bytes) {
            c = static_cast<char>(anyByte(random));
        }
        ASSERT_TRUE(sameAsTwoSteps(GetParam().decode, bytes));
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, OnePass, testing::ValuesIn(onePassPaths()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
