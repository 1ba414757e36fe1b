// The home screen's ground fade by field of view.
#include <gtest/gtest.h>

#include "ui/home/DlgHomeNew.h"

namespace {

TEST(HomeTools, GroundFadesBetweenFiveAndTenDegrees) {
    struct Case {
        float view, alpha;
    } cases[] = {{60, 1}, {10, 1}, {7.5f, 0.5f}, {5, 0}, {1, 0}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(DlgHomeNew::LandscapeAlpha(c.view), c.alpha) << c.view;
}

}  // namespace
