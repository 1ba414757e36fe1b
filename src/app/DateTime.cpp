/*
 * Keeps calendar fields, Unix seconds, ISO text and zone offsets convertible through a single tick
 * count. Field work passes through a day number: the two civil helpers count from 1970-01-01, and
 * kDaysTo1970 shifts that to the 0001-01-01 origin of ticks_. Builders and adders refuse values
 * below zero, so dividing ticks_ by a unit rounds down as the field getters need. Zone conversion
 * asks the C library for the offset and clamps at the ends of the range instead of giving no
 * value.
 */
#include "app/DateTime.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

namespace {

constexpr int64_t kDaysTo1970 = 719'162;  // 0001-01-01 to 1970-01-01
constexpr int64_t kUnixEpochTicks = kDaysTo1970 * TimeSpan::TicksPerDay;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil-from-days pair).
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year is taken to start in March, so January and February belong to the year before and a
    // leap day falls at the very end.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // For March onwards the unsigned sum wraps back to 0 and up. Traced for 1970-01-01: y 1969,
    // era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

constexpr void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    // Shifting by 146096 makes the truncating division round down for negative z, which keeps doe
    // within 0 to 146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes the leap days out of doe first, so that dividing by 365 does not run into the next
    // year near a year's end.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(int64_t(yoe) + era * 400 + (m <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Needs m from 1 to 12, since it indexes the table directly.
int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

std::optional<DateTime> DateTime::FromTicks(int64_t ticks) {
    if (ticks < 0 || ticks > MaxTicks) return std::nullopt;
    return DateTime(ticks);
}

std::optional<DateTime> DateTime::Create(int year, int month, int day, int hour, int minute, int second,
                                         int millisecond) {
    // The month test must stay ahead of DaysInMonth: short-circuiting keeps a bad month from
    // indexing outside the table.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return std::nullopt;
    const int64_t days = DaysFromCivil(year, unsigned(month), unsigned(day)) + kDaysTo1970;
    return DateTime(days * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour +
                    minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond +
                    millisecond * TimeSpan::TicksPerMillisecond);
}

std::optional<DateTime> DateTime::FromUnixSeconds(double seconds) {
    // A double near today's tick counts has steps of 128 ticks, so results are good to about 13
    // microseconds, not to a single tick.
    const double t = seconds * double(TimeSpan::TicksPerSecond) + double(kUnixEpochTicks);
    // Written as a negated range test so that NaN, which fails both comparisons, also gives no
    // value before the integer cast.
    if (!(t >= 0.0 && t <= double(MaxTicks))) return std::nullopt;
    return DateTime(int64_t(t));
}

double DateTime::ToUnixSeconds() const { return double(ticks_ - kUnixEpochTicks) / double(TimeSpan::TicksPerSecond); }

void DateTime::YearMonthDay(int& y, int& m, int& d) const {
    CivilFromDays(ticks_ / TimeSpan::TicksPerDay - kDaysTo1970, y, m, d);
}

int DateTime::Year() const { int y, m, d; YearMonthDay(y, m, d); return y; }
int DateTime::Month() const { int y, m, d; YearMonthDay(y, m, d); return m; }
int DateTime::Day() const { int y, m, d; YearMonthDay(y, m, d); return d; }

int DateTime::DayOfYear() const {
    int y, m, d;
    YearMonthDay(y, m, d);
    return int(DaysFromCivil(y, unsigned(m), unsigned(d)) - DaysFromCivil(y, 1, 1)) + 1;
}

int DateTime::DayOfWeek() const { return int((ticks_ / TimeSpan::TicksPerDay + 1) % 7); }  // 0001-01-01 was a Monday

std::optional<DateTime> DateTime::AddTicks(int64_t t) const {
    // Compares t with the room left rather than testing the sum, which could overflow for a large
    // t.
    if (t > 0 ? t > MaxTicks - ticks_ : t < -ticks_) return std::nullopt;
    return DateTime(ticks_ + t);
}

std::optional<DateTime> DateTime::AddScaled(double value, int64_t msScale) const {
    // Adding half a millisecond away from zero and then truncating in the cast rounds halves
    // outwards: 1.5 becomes 2 and -1.5 becomes -2.
    const double ms = value * double(msScale) + (value >= 0 ? 0.5 : -0.5);
    constexpr double kMaxMillis = double(MaxTicks / TimeSpan::TicksPerMillisecond);
    // Must come before the cast, because converting NaN or a double too large for int64_t is
    // undefined. AddTicks then makes the exact range check.
    if (!(ms > -kMaxMillis && ms < kMaxMillis)) return std::nullopt;
    return AddTicks(int64_t(ms) * TimeSpan::TicksPerMillisecond);
}

std::optional<DateTime> DateTime::AddMonths(int months) const {
    int y, m, d;
    YearMonthDay(y, m, d);
    // Counts months from year 0 with January as 0. For 2023-01-31 plus 1, total is 24277, giving
    // ny 2023, nm 2 and a day clamped from 31 to 28.
    const int64_t total = int64_t(y) * 12 + (m - 1) + months;
    const int64_t ny = total >= 0 ? total / 12 : (total - 11) / 12;
    const int nm = int(total - ny * 12) + 1;
    if (ny < 1 || ny > 9999) return std::nullopt;
    const int nd = std::min(d, DaysInMonth(int(ny), nm));
    const int64_t days = DaysFromCivil(ny, unsigned(nm), unsigned(nd)) + kDaysTo1970;
    // The time of day is carried over unchanged.
    return DateTime(days * TimeSpan::TicksPerDay + ticks_ % TimeSpan::TicksPerDay);
}

std::string DateTime::ToIsoString() const {
    int y, m, d;
    YearMonthDay(y, m, d);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:07}", y, m, d, Hour(), Minute(), Second(),
                       ticks_ % TimeSpan::TicksPerSecond);
}

std::optional<DateTime> DateTime::Parse(std::string_view s) {
    size_t pos = 0;
    // Consumes exactly the given number of characters or fails with pos unmoved; from_chars
    // stopping early counts as failure.
    auto num = [&](size_t digits, int& out) {
        if (pos + digits > s.size()) return false;
        auto r = std::from_chars(s.data() + pos, s.data() + pos + digits, out);
        if (r.ec != std::errc() || r.ptr != s.data() + pos + digits) return false;
        pos += digits;
        return true;
    };
    auto lit = [&](char c) {
        if (pos < s.size() && s[pos] == c) { ++pos; return true; }
        return false;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0;
    if (!num(4, y) || !lit('-') || !num(2, mo) || !lit('-') || !num(2, d)) return std::nullopt;
    int64_t frac = 0;
    if (pos < s.size() && (s[pos] == 'T' || s[pos] == ' ')) {
        ++pos;
        if (!num(2, h) || !lit(':') || !num(2, mi)) return std::nullopt;
        if (lit(':')) {
            if (!num(2, sec)) return std::nullopt;
            if (lit('.')) {
                int64_t scale = TimeSpan::TicksPerSecond;
                size_t start = pos;
                while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                    // The first digit is worth 1,000,000 ticks, so ".25" adds 2,000,000 + 500,000.
                    // Digits past the seventh are read but dropped, as scale has reached 1.
                    if (scale > 1) { scale /= 10; frac += (s[pos] - '0') * scale; }
                    ++pos;
                }
                if (pos == start) return std::nullopt;
            }
        }
    }
    auto base = Create(y, mo, d, h, mi, sec);
    if (!base) return std::nullopt;
    // Create yields whole seconds here and frac stays below one second, so this addition cannot
    // pass MaxTicks and t holds a value.
    auto t = base->AddTicks(frac);
    if (pos == s.size()) return t;
    if (lit('Z') && pos == s.size()) return t;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        const int sign = s[pos] == '+' ? 1 : -1;
        ++pos;
        int oh, om = 0;
        if (!num(2, oh)) return std::nullopt;
        // Minutes are optional, with or without the colon: "+08", "+0800" and "+08:00" all read as
        // eight hours.
        if (lit(':') || pos < s.size()) { if (!num(2, om)) return std::nullopt; }
        if (pos != s.size()) return std::nullopt;
        // A zone ahead of UTC is subtracted: "2024-01-01T08:00+08:00" becomes midnight UTC. A
        // result outside the range gives no value.
        return t->AddTicks(-sign * (oh * TimeSpan::TicksPerHour + om * TimeSpan::TicksPerMinute));
    }
    return std::nullopt;
}

TimeSpan DateTime::LocalOffsetAtUtc(DateTime utc) {
    tzset();  // follow TZ changes (tests switch zones)
    // Rounds down before 1970, where division truncates towards zero: half a second before the
    // epoch gives 0 - 1 = -1.
    const int64_t secs = (utc.ticks_ - kUnixEpochTicks) / TimeSpan::TicksPerSecond -
                         ((utc.ticks_ - kUnixEpochTicks) % TimeSpan::TicksPerSecond < 0 ? 1 : 0);
    const time_t t = time_t(secs);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return {};
    return TimeSpan::FromSeconds(tm.tm_gmtoff);
}

namespace {
// Pins an overflowing result to the first or last representable tick, so zone conversions can
// return a plain DateTime.
DateTime ClampedAdd(DateTime t, int64_t ticks) {
    if (auto r = t.AddTicks(ticks)) return *r;
    return ticks < 0 ? DateTime() : *DateTime::FromTicks(DateTime::MaxTicks);
}
}  // namespace

DateTime DateTime::UtcToLocal() const { return ClampedAdd(*this, LocalOffsetAtUtc(*this).ticks); }

DateTime DateTime::LocalToUtc() const {
    // The offset depends on the UTC moment being sought, so the first pass reads it as if the
    // local clock were UTC, and the second reads it again at that guess. This corrects times close
    // to a zone change.
    const DateTime guess = ClampedAdd(*this, -LocalOffsetAtUtc(*this).ticks);
    return ClampedAdd(*this, -LocalOffsetAtUtc(guess).ticks);
}
