/*
 * Checks the DateTime value type on fixed dates: fields, ticks of 100 ns counted from 0001-01-01,
 * Julian dates, range-checked arithmetic, text and zone conversion. The Add methods, TryMake and
 * Parse answer an impossible result with an empty optional, while subtracting a TimeSpan throws.
 * The zone test changes the process-wide TZ variable and puts it back at its end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "astro/DateTime.h"

TEST(DateTime, FieldsTicksAndJulianDate) {
    const DateTime t = DateTime::Make(2025, 2, 28, 23, 59, 58, 123);
    EXPECT_EQ(t.Year(), 2025);
    EXPECT_EQ(t.Month(), 2);
    EXPECT_EQ(t.Day(), 28);
    EXPECT_EQ(t.Hour(), 23);
    EXPECT_EQ(t.Minute(), 59);
    EXPECT_EQ(t.Second(), 58);
    EXPECT_EQ(t.Millisecond(), 123);
    EXPECT_EQ(DateTime::Make(1, 1, 1).Ticks, 0);
    EXPECT_EQ(DateTime::Make(2000, 1, 1, 12).JulianDate(), 2451545.0);
    EXPECT_EQ(DateTime::Make(2025, 1, 1).DayOfWeek(), 3);  // a Wednesday
    EXPECT_FALSE(DateTime::TryMake(2025, 2, 29).has_value());
    EXPECT_TRUE(DateTime::TryMake(2024, 2, 29).has_value());
    // A Julian day begins at noon, so .25 past 2451545.0 (noon on 1 January 2000) is six hours
    // later, 18:00.
    EXPECT_EQ(*DateTime::FromJulianDate(2451545.25), DateTime::Make(2000, 1, 1, 18));
}

TEST(DateTime, ArithmeticStaysInRange) {
    const DateTime t = DateTime::Make(2024, 1, 31, 10, 0, 0);
    // The day is cut to the length of the target month: 31 January plus one month is 29 February
    // in 2024, and minus two crosses the year to 30 November.
    EXPECT_EQ(*t.AddMonths(1), DateTime::Make(2024, 2, 29, 10, 0, 0));
    EXPECT_EQ(*t.AddMonths(-2), DateTime::Make(2023, 11, 30, 10, 0, 0));
    EXPECT_EQ(*DateTime::Make(2024, 2, 29).AddYears(1), DateTime::Make(2025, 2, 28));
    EXPECT_EQ(*t.AddHours(-10.5), DateTime::Make(2024, 1, 30, 23, 30, 0));
    EXPECT_FALSE(DateTime::Make(9999, 12, 31).AddDays(1).has_value());
    EXPECT_FALSE(DateTime::Make(1, 1, 1).AddSeconds(-1).has_value());
    EXPECT_THROW(DateTime::Make(1, 1, 1) - TimeSpan::FromSeconds(1), std::out_of_range);
    EXPECT_DOUBLE_EQ((DateTime::Make(2025, 1, 2) - DateTime::Make(2025, 1, 1)).TotalHours(), 24.0);
}

TEST(DateTime, ParseAndFormat) {
    struct Case {
        const char* text;
        std::optional<DateTime> want;
    };
    // The fraction .789012 s is 7890120 ticks, so digits below the millisecond must survive. An
    // offset is subtracted to reach UTC: 20:00+08:00 is 12:00, and 00:30-0130 is 02:00.
    const Case cases[] = {
        {"2025-01-01T12:34:56.789012", DateTime{DateTime::Make(2025, 1, 1, 12, 34, 56).Ticks + 7890120}},
        {"2025-01-01T12:34:56Z", DateTime::Make(2025, 1, 1, 12, 34, 56)},
        {"2025-01-01 20:00:00+08:00", DateTime::Make(2025, 1, 1, 12, 0, 0)},
        {"2025-01-01T00:30-0130", DateTime::Make(2025, 1, 1, 2, 0, 0)},
        {"2025-06-30", DateTime::Make(2025, 6, 30)},
        {"2025-02-30T00:00:00", std::nullopt},
        {"not a date", std::nullopt},
        {"2025-01-01T12:34:56.", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DateTime::Parse(c.text), c.want) << c.text;
    const DateTime t = DateTime::Make(2025, 3, 4, 5, 6, 7, 89);
    EXPECT_EQ(t.ToString("MM-dd HH:mm"), "03-04 05:06");
    EXPECT_EQ(t.ToString(), "2025-03-04 05:06:07");
    // Single letters print without padding, and quoted text is copied as it stands.
    EXPECT_EQ(t.ToString("yyyy/M/d H:m:s.fff 'at'"), "2025/3/4 5:6:7.089 at");
}

TEST(DateTime, ZonesFollowTheMachine) {
    const char* old = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer from getenv.
    const std::string saved = old ? old : "";
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    EXPECT_EQ(DateTime::UtcToLocal(DateTime::Make(2025, 1, 1, 12)), DateTime::Make(2025, 1, 1, 20));
    EXPECT_EQ(DateTime::LocalToUtc(DateTime::Make(2025, 1, 1, 20)), DateTime::Make(2025, 1, 1, 12));
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // Berlin is at UTC+2 in July and UTC+1 in January, so the offset has to come from the
    // converted date, not from today's.
    EXPECT_EQ(DateTime::UtcToLocal(DateTime::Make(2025, 7, 1, 12)), DateTime::Make(2025, 7, 1, 14));
    EXPECT_EQ(DateTime::UtcToLocal(DateTime::Make(2025, 1, 1, 12)), DateTime::Make(2025, 1, 1, 13));
    EXPECT_EQ(DateTime::UtcOffset(DateTime::Make(2025, 7, 1)).TotalHours(), 2.0);
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
