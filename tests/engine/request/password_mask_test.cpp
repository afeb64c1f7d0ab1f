// The mask over a proxy's password in the words of a failure: it ends for every password and
// leaves no form of it in the text, as it is or percent-encoded, wholly or in part, in either case
// of hexadecimal digits, and no mask that spells it again.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/request/password_mask.h"

namespace {

struct MaskCase {
    const char* name;
    std::string password;
    std::string text;
    std::string masked;
};

std::ostream& operator<<(std::ostream& out, const MaskCase& c) {
    return out << c.name;
}

const MaskCase kMaskCases[] = {
    {"plain", "s3cret", "proxy h:1: user:s3cret@h", "proxy h:1: user:***@h"},
    {"every_time_it_stands", "s3cret", "s3cret, s3crets3cret", "***, ******"},
    {"one_star", "*",
     "no alternative certificate subject name matches target host name '*.example.com'",
     "no alternative certificate subject name matches target host name '###.example.com'"},
    {"two_stars", "**", "a ** b *** c", "a ### b ###* c"},
    {"three_stars", "***", "***", "###"},
    {"its_characters_around_the_mask", "*#", "**##", "*~~~#"},
    {"overlapping_itself", "aa", "aaa", "***a"},
    {"part_of_the_text", "1", "proxy 127.0.0.1:3128", "proxy ***27.0.0.***:3***28"},
    {"the_whole_text", "refused", "refused", "***"},
    {"percent_encoded", "p@ss/w", "http://u:p%40ss%2Fw@h", "http://u:***@h"},
    {"percent_encoded_in_lower_case", "p@ss/w", "http://u:p%40ss%2fw@h", "http://u:***@h"},
    {"partly_percent_encoded", "p@ss/w", "u:p@ss%2Fw@h u:%70%40ss/w@h", "u:***@h u:***@h"},
    {"holding_a_percent_sign", "50%off", "u:50%25off@h and 50%off", "u:***@h and ***"},
    {"holding_what_reads_as_an_escape", "%41", "%41 and %2541, not A", "*** and ***, not A"},
    {"not_in_the_text", "s3cret", "Failed to connect", "Failed to connect"},
    {"none", "", "Failed to connect *", "Failed to connect *"},
    {"holding_every_mask", "*#~^|!", "Failed to connect", ""},
};

class PasswordMask : public testing::TestWithParam<MaskCase> {};

TEST_P(PasswordMask, EndsAndLeavesNoFormOfThePassword) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(engine::withoutPassword(c.text, c.password), c.masked);
}

INSTANTIATE_TEST_SUITE_P(Passwords, PasswordMask, testing::ValuesIn(kMaskCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
