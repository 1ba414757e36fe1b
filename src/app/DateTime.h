#pragma once

// Date-times as 100-nanosecond ticks from 0001-01-01 00:00:00 to 9999-12-31 23:59:59.9999999.
// A DateTime carries no zone: each name that holds one says whether it is UTC or local.
// Arithmetic that would leave the range gives no value (std::nullopt); callers decide the fallback.

#include <cstdint>
#include <optional>
#include <string>

struct TimeSpan {
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerMinute = 600'000'000;
    static constexpr int64_t TicksPerHour = 36'000'000'000;
    static constexpr int64_t TicksPerDay = 864'000'000'000;

    int64_t ticks = 0;

    static constexpr TimeSpan FromTicks(int64_t t) { return TimeSpan{t}; }
    static constexpr TimeSpan FromHours(int64_t h) { return TimeSpan{h * TicksPerHour}; }
    static constexpr TimeSpan FromSeconds(int64_t s) { return TimeSpan{s * TicksPerSecond}; }

    double TotalDays() const { return double(ticks) / double(TicksPerDay); }
    double TotalHours() const { return double(ticks) / double(TicksPerHour); }
    double TotalMinutes() const { return double(ticks) / double(TicksPerMinute); }
    double TotalSeconds() const { return double(ticks) / double(TicksPerSecond); }

    constexpr TimeSpan operator-() const { return TimeSpan{-ticks}; }
    constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan{ticks + o.ticks}; }
    constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan{ticks - o.ticks}; }
    constexpr auto operator<=>(const TimeSpan&) const = default;
};

class DateTime {
public:
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999

    constexpr DateTime() = default;  // 0001-01-01 00:00:00

    static std::optional<DateTime> FromTicks(int64_t ticks);
    // Gregorian calendar fields; nullopt when any field is out of range.
    static std::optional<DateTime> Create(int year, int month, int day, int hour = 0, int minute = 0,
                                          int second = 0, int millisecond = 0);
    // Seconds since 1970-01-01 00:00:00 (same zone as the result).
    static std::optional<DateTime> FromUnixSeconds(double seconds);
    double ToUnixSeconds() const;

    int64_t Ticks() const { return ticks_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int DayOfYear() const;
    int DayOfWeek() const;  // 0 = Sunday
    int Hour() const { return int((ticks_ / TimeSpan::TicksPerHour) % 24); }
    int Minute() const { return int((ticks_ / TimeSpan::TicksPerMinute) % 60); }
    int Second() const { return int((ticks_ / TimeSpan::TicksPerSecond) % 60); }
    int Millisecond() const { return int((ticks_ / TimeSpan::TicksPerMillisecond) % 1000); }
    DateTime Date() const { return DateTime(ticks_ - ticks_ % TimeSpan::TicksPerDay); }
    TimeSpan TimeOfDay() const { return TimeSpan{ticks_ % TimeSpan::TicksPerDay}; }

    std::optional<DateTime> AddTicks(int64_t t) const;
    std::optional<DateTime> Add(TimeSpan s) const { return AddTicks(s.ticks); }
    // The fractional adders round the value to whole milliseconds, halves away from zero.
    std::optional<DateTime> AddMilliseconds(double v) const { return AddScaled(v, 1); }
    std::optional<DateTime> AddSeconds(double v) const { return AddScaled(v, 1000); }
    std::optional<DateTime> AddMinutes(double v) const { return AddScaled(v, 60'000); }
    std::optional<DateTime> AddHours(double v) const { return AddScaled(v, 3'600'000); }
    std::optional<DateTime> AddDays(double v) const { return AddScaled(v, 86'400'000); }
    // Clamp the day to the target month's length (31 January + 1 month = 28 or 29 February).
    std::optional<DateTime> AddMonths(int months) const;
    std::optional<DateTime> AddYears(int years) const { return AddMonths(years * 12); }

    TimeSpan operator-(DateTime o) const { return TimeSpan{ticks_ - o.ticks_}; }
    constexpr auto operator<=>(const DateTime&) const = default;

    // "yyyy-MM-ddTHH:mm:ss.fffffff"
    std::string ToIsoString() const;
    // ISO 8601: "yyyy-MM-dd", "yyyy-MM-ddTHH:mm[:ss[.f...]]" with an optional "Z" or "+hh:mm";
    // a zone turns the result into UTC, without one the text's own clock is kept.
    static std::optional<DateTime> Parse(std::string_view text);

    // The machine's time zone (TZ); the offset is the one in force at that moment.
    static TimeSpan LocalOffsetAtUtc(DateTime utc);
    DateTime UtcToLocal() const;  // this is UTC
    DateTime LocalToUtc() const;  // this is local; a skipped or doubled local hour takes the later offset reading

private:
    explicit constexpr DateTime(int64_t t) : ticks_(t) {}
    std::optional<DateTime> AddScaled(double value, int64_t msScale) const;
    void YearMonthDay(int& y, int& m, int& d) const;

    int64_t ticks_ = 0;
};
