// The decoder against ICU's converter "windows-936-2000", the source of the pair table.
//
// Where the two differ: ICU puts a substitution character where the rules put "?" (a lead byte
// before a byte that cannot follow it, or at the end of the input). By default that is U+FFFD
// for such illegal input and would be U+001A for an unmapped pair. The reference below has
// ICU write "?" itself through its substitution callback instead of replacing those characters
// afterwards: a real byte 0x1A decodes to U+001A and must stay so. With that, ICU agrees with
// the rules on every input tried: it also leaves the byte after a lone lead unconsumed
// (0x7F, 0xFF, 0x00 and ASCII alike), maps 0x80 to U+20AC and 0xFF to U+F8F5, and gives no
// pair of the table an unmapped or illegal reading.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/engine.h"

namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Writes "?" for every sequence ICU cannot convert, and counts what it saw.
struct SubstitutionLog {
    int count = 0;
};

void substituteQuestionMark(const void* context, UConverterToUnicodeArgs* args, const char*,
                            int32_t, UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR) {
        return;  // reset, close or clone: nothing to write
    }
    ++static_cast<SubstitutionLog*>(const_cast<void*>(context))->count;
    *status = U_ZERO_ERROR;
    const UChar questionMark = u'?';
    ucnv_cbToUWriteUChars(args, &questionMark, 1, 0, status);
}

class IcuReference : public testing::Test {
  protected:
    void SetUp() override {
        UErrorCode status = U_ZERO_ERROR;
        converter_.reset(ucnv_open("windows-936-2000", &status));
        ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        ucnv_setToUCallBack(converter_.get(), substituteQuestionMark, &log_, nullptr, nullptr,
                            &status);
        ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    }

    std::u16string decode(const std::string& bytes) {
        ucnv_reset(converter_.get());
        std::vector<UChar> out(bytes.size() + 2);
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            ucnv_toUChars(converter_.get(), out.data(), static_cast<int32_t>(out.size()),
                          bytes.data(), static_cast<int32_t>(bytes.size()), &status);
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        return std::u16string(out.begin(), out.begin() + length);
    }

    void expectSameAsIcu(const std::string& bytes) {
        const std::u16string ours = engine::decodeCp936(bytes);
        const std::u16string icu = decode(bytes);
        if (ours != icu) {
            ADD_FAILURE() << "bytes " << hex(bytes) << ": decoded " << hex(ours) << ", ICU "
                          << hex(icu);
        }
    }

    template <typename String>
    static std::string hex(const String& s) {
        std::string text;
        char unit[8];
        for (auto c : s) {
            std::snprintf(unit, sizeof unit, sizeof c == 1 ? " %02X" : " %04X",
                          static_cast<unsigned>(static_cast<std::make_unsigned_t<decltype(c)>>(c)));
            text += unit;
        }
        return text;
    }

    Converter converter_;
    SubstitutionLog log_;
};

bool isTrail(int byte) {
    return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

TEST_F(IcuReference, EveryLeadTrailPairIsIcusCharacter) {
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (!isTrail(trail)) {
                continue;
            }
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const std::u16string ours = engine::decodeCp936(bytes);
            const std::u16string icu = decode(bytes);
            ASSERT_EQ(icu.size(), 1u) << hex(bytes);
            ASSERT_EQ(ours, icu) << hex(bytes);
        }
    }
    // Every pair has a character: none took the substitution.
    EXPECT_EQ(log_.count, 0);
}

TEST_F(IcuReference, EveryStringOfOneOrTwoBytes) {
    for (int first = 0; first < 256; ++first) {
        expectSameAsIcu(std::string(1, static_cast<char>(first)));
        for (int second = 0; second < 256; ++second) {
            expectSameAsIcu(std::string{static_cast<char>(first), static_cast<char>(second)});
        }
        if (HasFailure()) {
            return;  // one lead byte's worth of differences is enough to read
        }
    }
}

// A high byte, any byte, then a byte of each kind: a lone lead's neighbour is decoded afresh,
// so the third byte decides what the second one becomes.
TEST_F(IcuReference, HighByteThenAnyByteThenEachKindOfByte) {
    const unsigned char thirds[] = {0x00, 0x20, 0x3F, 0x40, 0x41, 0x7E, 0x7F,
                                    0x80, 0x81, 0xA1, 0xB1, 0xFE, 0xFF};
    for (int first = 0x80; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            for (unsigned char third : thirds) {
                expectSameAsIcu(std::string{static_cast<char>(first), static_cast<char>(second),
                                            static_cast<char>(third)});
            }
        }
        if (HasFailure()) {
            return;
        }
    }
}

// Random strings from several byte mixes; the seed is fixed so that a failure repeats.
TEST_F(IcuReference, RandomAndAdversarialStrings) {
    std::mt19937 random(936);
    const auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    // The bytes that matter most at a lead's side.
    const unsigned char edges[] = {0x00, 0x3F, 0x40, 0x7E, 0x7F, 0x80, 0x81,
                                   0xA1, 0xAA, 0xFE, 0xFF, 0x3C, 0x20, 0x1A};
    const auto byteOfMix = [&](int mix) -> unsigned char {
        switch (mix) {
            case 0:  // any byte
                return static_cast<unsigned char>(pick(256));
            case 1:  // mostly high bytes: long runs of pairs and broken pairs
                return static_cast<unsigned char>(pick(4) == 0 ? pick(128) : 0x80 + pick(128));
            case 2:  // edge bytes only
                return edges[pick(sizeof edges)];
            default:  // ASCII markup with a stray high byte now and then
                return static_cast<unsigned char>(pick(16) == 0 ? 0x80 + pick(128)
                                                                : 0x20 + pick(0x5F));
        }
    };
    for (int round = 0; round < 4000; ++round) {
        const int mix = round % 4;
        const std::size_t length = pick(round % 10 == 0 ? 600 : 40);
        std::string bytes;
        for (std::size_t k = 0; k < length; ++k) {
            bytes += static_cast<char>(byteOfMix(mix));
        }
        if (round % 3 == 0) {
            bytes += static_cast<char>(0x81 + pick(126));  // end on a lead byte
        }
        expectSameAsIcu(bytes);
        if (HasFailure()) {
            return;
        }
    }
}

}  // namespace
