#pragma once
// Date-times and spans of the sky: 100-nanosecond ticks from 0001-01-01 00:00:00 (proleptic
// Gregorian) to 9999-12-31 23:59:59.9999999. A DateTime carries no zone: names say whether a
// value is UTC or local. Local means the machine's time zone as the C library sees it (TZ honoured).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TimeSpan {
    int64_t Ticks = 0;

    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerMinute = 600'000'000;
    static constexpr int64_t TicksPerHour = 36'000'000'000;
    static constexpr int64_t TicksPerDay = 864'000'000'000;

    static constexpr TimeSpan FromTicks(int64_t t) { return TimeSpan{t}; }
    // Rounded to the nearest tick.
    static TimeSpan FromDays(double d);
    static TimeSpan FromHours(double h);
    static TimeSpan FromMinutes(double m);
    static TimeSpan FromSeconds(double s);

    double TotalDays() const { return double(Ticks) / TicksPerDay; }
    double TotalHours() const { return double(Ticks) / TicksPerHour; }
    double TotalMinutes() const { return double(Ticks) / TicksPerMinute; }
    double TotalSeconds() const { return double(Ticks) / TicksPerSecond; }

    constexpr TimeSpan operator-() const { return TimeSpan{-Ticks}; }
    constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan{Ticks + o.Ticks}; }
    constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan{Ticks - o.Ticks}; }
    constexpr auto operator<=>(const TimeSpan&) const = default;
};

struct DateTime {
    int64_t Ticks = 0;

    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;

    // Fails on a field out of range (month 13, 30 February, hour 24...).
    static std::optional<DateTime> TryMake(int year, int month, int day, int hour = 0, int minute = 0,
                                           int second = 0, int millisecond = 0);
    // As TryMake, for fields known valid; an invalid one gives 0001-01-01.
    static DateTime Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int millisecond = 0);

    // Julian date of this value (in whatever scale it is, usually UTC), and back.
    double JulianDate() const;
    static std::optional<DateTime> FromJulianDate(double jd);

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    int DayOfWeek() const;  // 0 Sunday ... 6 Saturday
    DateTime Date() const;  // midnight of the same day

    // Arithmetic leaving the range of date-times fails.
    std::optional<DateTime> TryAdd(TimeSpan s) const;
    std::optional<DateTime> AddDays(double d) const { return TryAdd(TimeSpan::FromDays(d)); }
    std::optional<DateTime> AddHours(double h) const { return TryAdd(TimeSpan::FromHours(h)); }
    std::optional<DateTime> AddMinutes(double m) const { return TryAdd(TimeSpan::FromMinutes(m)); }
    std::optional<DateTime> AddSeconds(double s) const { return TryAdd(TimeSpan::FromSeconds(s)); }
    std::optional<DateTime> AddMilliseconds(double ms) const {
        return TryAdd(TimeSpan::FromSeconds(ms / 1000.0));
    }
    // Months and years keep the time of day and clamp the day to the month's length (29 February
    // plus one year is 28 February).
    std::optional<DateTime> AddMonths(int months) const;
    std::optional<DateTime> AddYears(int years) const { return AddMonths(years * 12); }
    // Throws std::out_of_range when leaving the range.
    DateTime operator+(TimeSpan s) const;
    DateTime operator-(TimeSpan s) const;
    TimeSpan operator-(DateTime o) const { return TimeSpan{Ticks - o.Ticks}; }
    constexpr auto operator<=>(const DateTime&) const = default;

    // The machine's clock.
    static DateTime UtcNow();
    static DateTime Now();  // local
    // Zone conversions through the C library (localtime_r / mktime), so TZ and daylight saving
    // apply. A local time that does not exist or is ambiguous (daylight-saving change) is resolved
    // as mktime resolves it.
    static DateTime UtcToLocal(DateTime utc);
    static DateTime LocalToUtc(DateTime local);
    static TimeSpan UtcOffset(DateTime utc);  // local − UTC at that moment

    // ISO 8601: "2025-01-01T12:34:56.789012", optional 'Z' or ±hh:mm (then turned to UTC; without
    // a zone the value is returned as written), also a blank instead of 'T' and a date alone.
    static std::optional<DateTime> Parse(std::string_view text);

    // Custom pattern in the usual date-format letters: yyyy, MM, M, dd, d, HH, H, mm, m, ss, s,
    // fff (milliseconds); 'quoted' text and any other character are copied.
    std::string ToString(std::string_view pattern = "yyyy-MM-dd HH:mm:ss") const;
};
