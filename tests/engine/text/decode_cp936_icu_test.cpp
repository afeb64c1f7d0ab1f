// The decoder against ICU's converter "windows-936-2000", the source of the pair table, with
// "?" where the decoding rules give it (see tests/oracles/icu_cp936.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <type_traits>

#include "engine/engine.h"
#include "tests/oracles/icu_cp936.h"

namespace {

class IcuReference : public testing::Test {
  protected:
    void expectSameAsIcu(const std::string& bytes) {
        const std::u16string ours = engine::decodeCp936(bytes);
        const std::u16string icu = icu_.decode(bytes);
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

    oracles::IcuCp936 icu_;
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
            const std::u16string icu = icu_.decode(bytes);
            ASSERT_EQ(icu.size(), 1u) << hex(bytes);
            ASSERT_EQ(ours, icu) << hex(bytes);
        }
    }
    // Every pair has a character: none took the substitution.
    EXPECT_EQ(icu_.substitutions(), 0);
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
