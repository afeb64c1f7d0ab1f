// Code page 936 decoding of each body of the page text cases.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "tests/engine/text/support/page_text_cases.h"

namespace {

using page_text_cases::PageTextCase;

class DecodeRule : public testing::TestWithParam<PageTextCase> {};

TEST_P(DecodeRule, GivesTheText) {
    EXPECT_EQ(engine::decodeCp936(GetParam().bytes), GetParam().decoded);
}

INSTANTIATE_TEST_SUITE_P(Cp936, DecodeRule, testing::ValuesIn(page_text_cases::kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
