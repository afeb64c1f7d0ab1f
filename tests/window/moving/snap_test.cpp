// The snap rule and the surface's press logic, on whole pixels.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "window/moving/snap.h"
#include "window/moving/surface_drag.h"

namespace {

using window::Point;
using window::PressButton;
using window::Rect;
using window::SurfaceDrag;

constexpr Rect kPrimary{0, 0, 1024, 768};
// A second monitor to the right of the primary one, larger and of another height.
constexpr Rect kRightOfPrimary{1024, 0, 1280, 1024};
// A monitor to the left of the primary one: negative coordinates.
constexpr Rect kLeftOfPrimary{-1280, 0, 1280, 1024};

struct SnapCase {
    const char* what;
    Rect screen;
    Rect window;
    Point expected;
};

void PrintTo(const SnapCase& c, std::ostream* out) {
    *out << c.what;
}

class SnapOnScreen : public testing::TestWithParam<SnapCase> {};

TEST_P(SnapOnScreen, PutsTheWindowWhereTheRuleSays) {
    const SnapCase& c = GetParam();
    EXPECT_EQ(window::snapLeft(c.window, c.screen), c.expected.x) << c.what;
    EXPECT_EQ(window::snapTop(c.window, c.screen), c.expected.y) << c.what;
}

// The 499 x 242 window, and one 500 wide whose tenth is a whole pixel.
const std::vector<SnapCase> kSnapCases = {
    {"50 px past the right edge", kPrimary, {575, 100, 499, 242}, {525, 100}},
    {"49 px past the right edge", kPrimary, {574, 100, 499, 242}, {574, 100}},
    {"50 px before the left edge", kPrimary, {-50, 100, 499, 242}, {0, 100}},
    {"49 px before the left edge", kPrimary, {-49, 100, 499, 242}, {-49, 100}},
    {"25 px below the bottom edge", kPrimary, {100, 551, 499, 242}, {100, 526}},
    {"24 px below the bottom edge", kPrimary, {100, 550, 499, 242}, {100, 550}},
    {"25 px above the top edge", kPrimary, {100, -25, 499, 242}, {100, 0}},
    {"24 px above the top edge", kPrimary, {100, -24, 499, 242}, {100, -24}},
    {"exactly a tenth past the right edge", kPrimary, {574, 100, 500, 242}, {524, 100}},
    {"exactly a tenth before the left edge", kPrimary, {-50, 100, 500, 242}, {0, 100}},
    {"just under a tenth past the right edge", kPrimary, {573, 100, 500, 242}, {573, 100}},
    {"just under a tenth before the left edge", kPrimary, {-49, 100, 500, 242}, {-49, 100}},
    {"past the right and the bottom edge", kPrimary, {600, 600, 499, 242}, {525, 526}},
    {"before the left and the top edge", kPrimary, {-300, -100, 499, 242}, {0, 0}},
    {"wholly on the screen", kPrimary, {200, 300, 499, 242}, {200, 300}},
    {"at the origin", kPrimary, {0, 0, 499, 242}, {0, 0}},
    {"far off to the right", kPrimary, {2000000000, 100, 499, 242}, {525, 100}},
    {"far off to the left", kPrimary, {-2000000000, 100, 499, 242}, {0, 100}},
    // Wider than 1.25 screens and a tenth beyond both edges: the far edge wins.
    {"beyond both edges at once", kPrimary, {-140, 0, 1300, 242}, {-276, 0}},
    // The screen the window was dropped on counts with its own origin and size.
    {"past the right edge of the right monitor",
     kRightOfPrimary,
     {1855, 100, 499, 242},
     {1805, 100}},
    {"past the bottom of the taller right monitor",
     kRightOfPrimary,
     {1100, 807, 499, 242},
     {1100, 782}},
    {"lying on the right monitor", kRightOfPrimary, {1700, 700, 499, 242}, {1700, 700}},
    {"hanging back over the left edge of the right monitor",
     kRightOfPrimary,
     {974, 100, 499, 242},
     {1024, 100}},
    {"past the left edge of the left monitor",
     kLeftOfPrimary,
     {-1330, 100, 499, 242},
     {-1280, 100}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SnapOnScreen, testing::ValuesIn(kSnapCases));

struct OverlapCase {
    const char* what;
    Rect window;
    int expected;  // index into the three monitors, -1 for none
};

// The three monitors side by side: left of the primary, the primary, right of it. Below the
// primary one (y 768 to 1023 for x 0 to 1023) no monitor lies.
const OverlapCase kOverlapCases[] = {
    {"wholly on the primary", {100, 100, 499, 242}, 1},
    {"most on the right one, in the gap below the primary", {900, 800, 499, 242}, 2},
    {"most on the primary, partly in the gap", {100, 700, 499, 242}, 1},
    {"across the left and the primary, more on the left", {-300, 100, 499, 242}, 0},
    {"equal parts go to the first", {-250, 800, 500, 242}, 0},
    {"in the gap only", {100, 800, 499, 242}, -1},
    {"far off every monitor", {9000, 9000, 499, 242}, -1},
};

class MostOverlapped : public testing::TestWithParam<OverlapCase> {};

TEST_P(MostOverlapped, IsTheMonitorUnderMostOfTheWindow) {
    const Rect monitors[] = {kLeftOfPrimary, kPrimary, kRightOfPrimary};
    EXPECT_EQ(window::mostOverlapped(GetParam().window, monitors), GetParam().expected)
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, MostOverlapped, testing::ValuesIn(kOverlapCases));

class NonLeftPress : public testing::TestWithParam<PressButton> {};

TEST_P(NonLeftPress, SnapsAtOnceAndNeverFollowsThePointer) {
    SurfaceDrag drag;
    EXPECT_TRUE(drag.press(GetParam(), {700, 50}, {600, 40}));
    EXPECT_FALSE(drag.active());
    EXPECT_EQ(drag.follow({900, 300}), std::nullopt);
    EXPECT_FALSE(drag.release(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Buttons, NonLeftPress,
                         testing::Values(PressButton::Right, PressButton::Middle,
                                         PressButton::Other));

TEST(LeftPress, FollowsThePointerUntilReleasedThenSnaps) {
    SurfaceDrag drag;
    EXPECT_FALSE(drag.press(PressButton::Left, {300, 20}, {250, 10}));
    EXPECT_TRUE(drag.active());
    EXPECT_EQ(drag.follow({310, 25}), (Point{260, 15}));
    EXPECT_EQ(drag.follow({100, -40}), (Point{50, -50}));
    EXPECT_TRUE(drag.release(PressButton::Left));
    EXPECT_FALSE(drag.active());
    EXPECT_EQ(drag.follow({500, 500}), std::nullopt);
}

TEST(LeftPress, ReleasedWithoutMotionStillSnaps) {
    SurfaceDrag drag;
    EXPECT_FALSE(drag.press(PressButton::Left, {300, 20}, {250, 10}));
    EXPECT_EQ(drag.follow({300, 20}), (Point{250, 10}));
    EXPECT_TRUE(drag.release(PressButton::Left));
}

TEST(LeftPress, OtherButtonsDuringTheDragChangeNothing) {
    SurfaceDrag drag;
    drag.press(PressButton::Left, {300, 20}, {250, 10});
    EXPECT_FALSE(drag.press(PressButton::Right, {320, 30}, {270, 20}));
    EXPECT_FALSE(drag.release(PressButton::Right));
    EXPECT_TRUE(drag.active());
    // The way is still measured from the left press.
    EXPECT_EQ(drag.follow({330, 40}), (Point{280, 30}));
    EXPECT_TRUE(drag.release(PressButton::Left));
}

}  // namespace
