/*
 * Does calendar, Julian date, time zone and text conversions on one count of 100-nanosecond ticks
 * since 0001-01-01. Calendar fields are worked out from the ticks on each request, and TryMake is
 * the check that Make, AddMonths and Parse rely on for valid dates. The ticks don't tell whether a
 * value is UTC or local, so callers must keep track and convert with UtcToLocal or LocalToUtc.
 * Zone rules come from the C library. Most operations that can leave the supported range return an
 * empty optional, while the + and - operators throw.
 */
#include "astro/DateTime.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>

namespace {

constexpr int64_t kTicksPerDay = TimeSpan::TicksPerDay;
// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochDays = 719162;

// Century years are leap years only when divisible by 400: 2000 is, 1900 is not.
bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int DaysInMonth(int y, int m) {
    static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table directly, so callers must have checked that it is 1 to 12.
    return m == 2 && IsLeap(y) ? 29 : d[m - 1];
}

// Days from 0001-01-01 for a proleptic Gregorian date (Howard Hinnant's civil-days algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, which puts the leap day last and
    // keeps the month lengths before it regular.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of a year that starts on 1 March. The 153-based formula gives the days before each
    // month: 0 for March, 31 for April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Traced for 1970-01-01: the year becomes 1969, era 4, yoe 369, doy 306, doe 135080; 4 *
    // 146097 + 135080 = 719468, so the result is 719162, equal to kUnixEpochDays.
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + 719162;  // shift 1970 -> 0001
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    // Moves the origin to 1 March of year 0, the start of a 400-year cycle, to undo DaysFromCivil.
    z += 719468 - 719162;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Removes the leap days so that dividing by 365 can't overshoot. On the cycle's last day, doe
    // = 146096, it gives 145999 / 365 = 399; without the last term it would be 400, outside the
    // cycle.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Months count from March here, so 10 and 11 are January and February, which belong to the
    // next civil year; the line below adds it.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

int64_t FloorDiv(int64_t a, int64_t b) {
    // C++ division truncates towards zero; this steps down once when the signs differ and there is
    // a remainder, so -7 / 2 gives -4 rather than -3.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

TimeSpan SpanOf(double units, double ticksPerUnit) {
    // Rounds to the nearest tick instead of truncating, so 0.1 s gives exactly 1,000,000 ticks
    // although 0.1 has no exact binary form.
    return TimeSpan{static_cast<int64_t>(std::llround(units * ticksPerUnit))};
}

// Seconds since 1970 (may be negative) of a tick value, and back.
int64_t UnixSeconds(const DateTime& t) {
    return FloorDiv(t.Ticks, TimeSpan::TicksPerSecond) - kUnixEpochDays * 86400;
}
int64_t SubSecondTicks(const DateTime& t) {
    return t.Ticks - FloorDiv(t.Ticks, TimeSpan::TicksPerSecond) * TimeSpan::TicksPerSecond;
}

}  // namespace

TimeSpan TimeSpan::FromDays(double d) {
    return SpanOf(d, double(TicksPerDay));
}
TimeSpan TimeSpan::FromHours(double h) {
    return SpanOf(h, double(TicksPerHour));
}
TimeSpan TimeSpan::FromMinutes(double m) {
    return SpanOf(m, double(TicksPerMinute));
}
TimeSpan TimeSpan::FromSeconds(double s) {
    return SpanOf(s, double(TicksPerSecond));
}

std::optional<DateTime> DateTime::TryMake(int year, int month, int day, int hour, int minute, int second,
                                          int millisecond) {
    // The order matters: the month is tested before DaysInMonth uses it as an index. A second of
    // 60 is rejected, so leap seconds can't be represented.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return std::nullopt;
    const int64_t days = DaysFromCivil(year, unsigned(month), unsigned(day));
    return DateTime{days * kTicksPerDay + hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
                    second * TimeSpan::TicksPerSecond + millisecond * TimeSpan::TicksPerMillisecond};
}

// An impossible date silently becomes a default DateTime; use TryMake where the caller must tell
// the difference.
DateTime DateTime::Make(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    return TryMake(year, month, day, hour, minute, second, millisecond).value_or(DateTime{});
}

double DateTime::JulianDate() const {
    // 0001-01-01 00:00 is JD 1721425.5; split so the day fraction keeps its precision.
    const int64_t days = FloorDiv(Ticks, kTicksPerDay);
    // For 2000-01-01 12:00 there are 730119 whole days and a fraction of 0.5, which gives
    // 2451544.5 + 0.5 = 2451545.0.
    const double frac = double(Ticks - days * kTicksPerDay) / double(kTicksPerDay);
    return (double(days) + 1721425.5) + frac;
}

// A double near 2.4 million days resolves about 40 microseconds, so a round trip through a Julian
// date doesn't keep every tick.
std::optional<DateTime> DateTime::FromJulianDate(double jd) {
    if (!std::isfinite(jd)) return std::nullopt;
    const double d = jd - 1721425.5;
    const double whole = std::floor(d);
    const double ticks = whole * double(kTicksPerDay) + std::nearbyint((d - whole) * double(kTicksPerDay));
    // The range is tested while the value is still a double, because casting one that doesn't fit
    // in int64_t is undefined.
    if (ticks < 0 || ticks > double(MaxTicks)) return std::nullopt;
    return DateTime{static_cast<int64_t>(ticks)};
}

int DateTime::Year() const {
    int y, m, d;
    CivilFromDays(Ticks / kTicksPerDay, y, m, d);
    return y;
}
int DateTime::Month() const {
    int y, m, d;
    CivilFromDays(Ticks / kTicksPerDay, y, m, d);
    return m;
}
int DateTime::Day() const {
    int y, m, d;
    CivilFromDays(Ticks / kTicksPerDay, y, m, d);
    return d;
}
int DateTime::Hour() const {
    return int((Ticks % kTicksPerDay) / TimeSpan::TicksPerHour);
}
int DateTime::Minute() const {
    return int((Ticks % TimeSpan::TicksPerHour) / TimeSpan::TicksPerMinute);
}
int DateTime::Second() const {
    return int((Ticks % TimeSpan::TicksPerMinute) / TimeSpan::TicksPerSecond);
}
int DateTime::Millisecond() const {
    return int((Ticks % TimeSpan::TicksPerSecond) / TimeSpan::TicksPerMillisecond);
}
int DateTime::DayOfWeek() const {
    // Sunday is 0 and Saturday 6. For 1970-01-01, (719162 + 1) % 7 = 4, a Thursday.
    return int((Ticks / kTicksPerDay + 1) % 7);
}  // 0001-01-01 was a Monday
DateTime DateTime::Date() const {
    return DateTime{Ticks - Ticks % kTicksPerDay};
}

std::optional<DateTime> DateTime::TryAdd(TimeSpan s) const {
    int64_t r;
    // The overflow test has to come first: only when the sum fits in 64 bits does comparing r with
    // the limits mean anything.
    if (__builtin_add_overflow(Ticks, s.Ticks, &r) || r < 0 || r > MaxTicks) return std::nullopt;
    return DateTime{r};
}

std::optional<DateTime> DateTime::AddMonths(int months) const {
    // Counts months from year 0 so that one floor division handles both directions: January 2024
    // minus one month is 24287, which splits into 2023 and month 12.
    const int64_t total = int64_t(Year()) * 12 + (Month() - 1) + months;
    const int64_t y = FloorDiv(total, 12);
    const int m = int(total - y * 12) + 1;
    if (y < 1 || y > 9999) return std::nullopt;
    // The day is cut to the target month's length, so 2024-01-31 plus one month is 2024-02-29. The
    // cut is not undone by later calls: another month gives 29 March.
    const int d = std::min(Day(), DaysInMonth(int(y), m));
    const auto base = TryMake(int(y), m, d);
    if (!base) return std::nullopt;
    return DateTime{base->Ticks + Ticks % kTicksPerDay};
}

DateTime DateTime::operator+(TimeSpan s) const {
    auto r = TryAdd(s);
    // Callers whose span may lead out of range and who don't want an exception should use TryAdd.
    if (!r) throw std::out_of_range("date-time arithmetic left the range of date-times");
    return *r;
}

DateTime DateTime::operator-(TimeSpan s) const {
    return *this + TimeSpan{-s.Ticks};
}

DateTime DateTime::UtcNow() {
    using namespace std::chrono;
    // The system clock counts from 1970, so the tick count of that date is added; dividing by 100
    // turns nanoseconds into ticks.
    const int64_t ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return DateTime{kUnixEpochDays * kTicksPerDay + ns / 100};
}

DateTime DateTime::Now() {
    return UtcToLocal(UtcNow());
}

TimeSpan DateTime::UtcOffset(DateTime utc) {
    // localtime_r isn't required to read the zone settings itself, so tzset is called first. The
    // offset belongs to this instant, as daylight saving changes it through the year.
    tzset();
    const time_t t = static_cast<time_t>(UnixSeconds(utc));
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return {};
    return TimeSpan::FromSeconds(double(tm.tm_gmtoff));
}

DateTime DateTime::UtcToLocal(DateTime utc) {
    // Near the ends of the range, where the shift doesn't fit, the value comes back unshifted.
    return utc.TryAdd(UtcOffset(utc)).value_or(utc);
}

DateTime DateTime::LocalToUtc(DateTime local) {
    tzset();
    std::tm tm{};
    tm.tm_year = local.Year() - 1900;
    tm.tm_mon = local.Month() - 1;
    tm.tm_mday = local.Day();
    tm.tm_hour = local.Hour();
    tm.tm_min = local.Minute();
    tm.tm_sec = local.Second();
    // A negative flag leaves it to mktime to decide whether daylight saving applies at that local
    // time.
    tm.tm_isdst = -1;
    const time_t t = mktime(&tm);
    // mktime returns -1 both for failure and for the real second before 1970 UTC; a 1969 year
    // field is taken as the real one.
    if (t == time_t(-1) && tm.tm_year != 69) {
        // Outside what the C library handles: fall back to the offset at that instant read as UTC.
        return local.TryAdd(-UtcOffset(local)).value_or(local);
    }
    // mktime works in whole seconds, so the part below a second is added back from the input.
    const int64_t ticks =
        (int64_t(t) + kUnixEpochDays * 86400) * TimeSpan::TicksPerSecond + SubSecondTicks(local);
    if (ticks < 0 || ticks > MaxTicks) return local;
    return DateTime{ticks};
}

// Accepts a date, optionally a time with seconds and fraction, then optionally Z or an offset.
// Text without a zone is returned as written; text with an offset is moved to UTC.
std::optional<DateTime> DateTime::Parse(std::string_view s) {
    auto num = [&](size_t pos, size_t len, int& out) {
        if (pos + len > s.size()) return false;
        for (size_t i = pos; i < pos + len; ++i)
            if (s[i] < '0' || s[i] > '9') return false;
        // The digits were checked above, so from_chars can't meet a sign or stop early.
        std::from_chars(s.data() + pos, s.data() + pos + len, out);
        return true;
    };
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    int y, mo, d, h = 0, mi = 0, sec = 0;
    // The length test stands before the separators are read, so the fixed positions are inside the
    // text.
    if (!num(0, 4, y) || s.size() < 10 || s[4] != '-' || !num(5, 2, mo) || s[7] != '-' || !num(8, 2, d))
        return std::nullopt;
    size_t p = 10;
    int64_t fracTicks = 0;
    if (p < s.size() && (s[p] == 'T' || s[p] == ' ')) {
        if (!num(p + 1, 2, h) || p + 3 >= s.size() || s[p + 3] != ':' || !num(p + 4, 2, mi))
            return std::nullopt;
        p += 6;
        if (p < s.size() && s[p] == ':') {
            if (!num(p + 1, 2, sec)) return std::nullopt;
            p += 3;
            if (p < s.size() && (s[p] == '.' || s[p] == ',')) {
                ++p;
                int64_t scale = TimeSpan::TicksPerSecond / 10;
                size_t start = p;
                while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
                    // Each digit is worth a tenth of the one before: .789012 adds 7,890,120 ticks.
                    // After seven digits the scale is 0, so further digits are consumed but add
                    // nothing.
                    fracTicks += (s[p] - '0') * scale;
                    scale /= 10;
                    ++p;
                }
                if (p == start) return std::nullopt;
            }
        }
    }
    auto base = TryMake(y, mo, d, h, mi, sec);
    if (!base) return std::nullopt;
    DateTime t{base->Ticks + fracTicks};
    if (p == s.size()) return t;
    if ((s[p] == 'Z' || s[p] == 'z') && p + 1 == s.size()) return t;
    if (s[p] == '+' || s[p] == '-') {
        int oh = 0, om = 0;
        const int sign = s[p] == '+' ? 1 : -1;
        if (!num(p + 1, 2, oh)) return std::nullopt;
        size_t q = p + 3;
        if (q < s.size() && s[q] == ':') ++q;
        if (q < s.size() && !num(q, 2, om)) return std::nullopt;
        if (q < s.size() && q + 2 != s.size()) return std::nullopt;
        // A positive offset means local time is ahead of UTC, so it is subtracted: 08:00+08:00
        // becomes 00:00.
        return t.TryAdd(TimeSpan{-sign * (oh * TimeSpan::TicksPerHour + om * TimeSpan::TicksPerMinute)});
    }
    // Leftover text that is no zone suffix makes the whole input invalid.
    return std::nullopt;
}

std::string DateTime::ToString(std::string_view pat) const {
    std::string out;
    auto put = [&](int v, int width) {
        std::string n = std::to_string(v);
        if (int(n.size()) < width) out.append(size_t(width) - n.size(), '0');
        out += n;
    };
    size_t i = 0;
    while (i < pat.size()) {
        const char c = pat[i];
        // The length of a run of one letter selects the format, as in yyyy for four digits and yy
        // for the last two.
        size_t n = 1;
        while (i + n < pat.size() && pat[i + n] == c) ++n;
        switch (c) {
            case 'y':
                put(n >= 4 ? Year() : Year() % 100, int(n >= 4 ? 4 : 2));
                break;
            case 'M':
                put(Month(), int(n >= 2 ? 2 : 1));
                break;
            case 'd':
                put(Day(), int(n >= 2 ? 2 : 1));
                break;
            case 'H':
                put(Hour(), int(n >= 2 ? 2 : 1));
                break;
            case 'm':
                put(Minute(), int(n >= 2 ? 2 : 1));
                break;
            case 's':
                put(Second(), int(n >= 2 ? 2 : 1));
                break;
            case 'f': {
                const int64_t sub = Ticks % TimeSpan::TicksPerSecond;
                std::string digits = std::to_string(sub);
                // Leading zeros must be restored before cutting: 50 ms is 500000 ticks, padded to
                // 0500000, so fff prints 050. Digits are cut, not rounded.
                digits.insert(0, 7 - digits.size(), '0');
                out += digits.substr(0, std::min<size_t>(n, 7));
                break;
            }
            case '\'': {
                size_t j = i + 1;
                while (j < pat.size() && pat[j] != '\'') out += pat[j++];
                // Moves past the closing quote and skips the common advance below. An unclosed
                // quote copies the rest of the pattern and ends the loop.
                i = j + 1;
                continue;
            }
            default:
                // Separators are copied as they are, and so are the bytes of UTF-8 text such as 年,
                // which never equal an ASCII letter.
                out.append(n, c);
                break;
        }
        i += n;
    }
    return out;
}
