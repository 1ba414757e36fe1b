// The machine zone, the time holder's texts and the sky time.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/base/Global.h"
#include "app/base/TimeManager.h"

using apptest::D;

namespace {

// The local clock is the machine's zone: UTC+8 behaves as before, other zones use their offset.
TEST(LocalClock, FollowsTheMachineZone) {
    const DateTime winter = D(2026, 1, 15, 12), summer = D(2026, 7, 15, 12);
    {
        apptest::ScopedTz tz("CST-8");
        EXPECT_EQ(Global::UtcToLocal(winter), D(2026, 1, 15, 20));
        EXPECT_EQ(Global::LocalToUtc(D(2026, 1, 15, 20)), winter);
    }
    {
        apptest::ScopedTz tz("EST5EDT,M3.2.0,M11.1.0");
        EXPECT_EQ(Global::UtcToLocal(winter), D(2026, 1, 15, 7));
        EXPECT_EQ(Global::UtcToLocal(summer), D(2026, 7, 15, 8));
        EXPECT_EQ(Global::LocalToUtc(D(2026, 7, 15, 8)), summer);
    }
}

TEST(LocalClock, SkyTimeOfThePanelUsesTheZoneOffset) {
    const DateTime panel = D(2026, 5, 1, 20);  // the time panel's chosen local time
    {
        apptest::ScopedTz tz("CST-8");
        EXPECT_EQ(Global::GetDateTime(panel, {}, {}), D(2026, 5, 1, 12));  // as with a fixed UTC+8
    }
    {
        apptest::ScopedTz tz("CET-1CEST,M3.5.0,M10.5.0/3");
        EXPECT_EQ(Global::GetDateTime(panel, {}, {}), D(2026, 5, 1, 18));  // summer time, UTC+2
    }
    // While the information page shows its own time: the observer's sky time plus its offset.
    Global::StarInfoMode = true;
    EXPECT_EQ(Global::GetDateTime(panel, D(2026, 5, 1, 3), TimeSpan::FromHours(2)), D(2026, 5, 1, 5));
    {
        apptest::FixedClock clock(D(2026, 2, 2, 2));
        apptest::ScopedTz tz("UTC0");
        EXPECT_EQ(Global::GetDateTime(panel, DateTime{DateTime::MaxTicks}, TimeSpan::FromHours(1)),
                  D(2026, 2, 2, 2));  // out of range: the present local time
    }
    Global::StarInfoMode = false;
}

TEST(TimeManagerTest, TextsAndOffset) {
    apptest::ScopedTz tz("CST-8");
    apptest::FixedClock clock(D(2026, 1, 5, 19, 4, 5));
    auto& tm = TimeManager::Instance();
    EXPECT_EQ(tm.GetNowTime(), "03:04:05");
    EXPECT_EQ(tm.GetNowDate(), "2026/01/06");
    EXPECT_EQ(tm.GetNewNowTime(), "<   2026年01月06日   03:04:05   >");
    EXPECT_EQ(tm.data.hour, 3);
    EXPECT_EQ(tm.data.day, 6);
    EXPECT_EQ(tm.GetNowData(), D(2026, 1, 6, 3, 4, 5));

    tm.SetOffsetTimeStart();
    EXPECT_EQ(tm.GetOffsetData(), D(2026, 1, 6, 3, 4, 5));
    tm.SetOffsetTimeAdd(0.25f);
    EXPECT_EQ(tm.GetOffsetData(), D(2026, 1, 6, 3, 4, 5, 250));
    tm.SetOffsetTimeAdd(-3600.0f);
    EXPECT_EQ(tm.GetOffsetTime(), "02:04:05");
    EXPECT_EQ(tm.GetOffsetDate(), "2026/01/06");
    EXPECT_EQ(tm.GetNewOffsetTime(), "<   2026年01月06日   02:04:05   >");

    tm.SetOffsetData(D(9999, 12, 31, 23, 59, 59));
    tm.SetOffsetTimeAdd(10.0f);  // would leave the range: not applied
    EXPECT_EQ(tm.GetOffsetData(), D(9999, 12, 31, 23, 59, 59));

    EXPECT_FLOAT_EQ(TimeManager::GetJulianDate(2000, 1, 1), 2451545.0f);
    EXPECT_FLOAT_EQ(TimeManager::GetJulianDate(1970, 1, 1), 2440588.0f);
}

}  // namespace
