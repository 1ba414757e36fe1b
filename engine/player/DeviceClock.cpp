/*
 * Gives the current time as Unix seconds, from the system clock or from a chosen start that then
 * runs on with the engine's real time, and reads ISO 8601 text into the same kind of number. The
 * fixed mode lives in three file-wide values without a lock; the parser uses none of them.
 */
#include "engine/player/DeviceClock.h"

#include <charconv>
#include <chrono>

#include "engine/core/Time.h"

namespace engine {
namespace {
bool g_fixed = false;
double g_start = 0.0;
double g_realAtStart = 0.0;

// Accepts exactly n digits at pos, with no sign or space; the length test comes first to keep the
// reads inside s. On failure out is left as it was.
bool Digits(std::string_view s, size_t pos, size_t n, int& out) {
    if (pos + n > s.size()) return false;
    for (size_t i = pos; i < pos + n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    out = 0;
    std::from_chars(s.data() + pos, s.data() + pos + n, out);
    return true;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
long long DaysFromCivil(int y, int m, int d) {
    // Years are counted from March, so a leap day falls at the end of its year. 1970-01-01 thus
    // belongs to year 1969: era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468
    // = 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

int DaysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}
}  // namespace

double DeviceClock::UnixSecondsUtc() {
    // Started at 1000 when real time stood at 5, the clock reads 1003 when real time is 8.
    if (g_fixed) return g_start + (Time::realtimeSinceStartup() - g_realAtStart);
    using namespace std::chrono;
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

bool DeviceClock::isFixed() {
    return g_fixed;
}

void DeviceClock::SetFixedStart(double unixSeconds) {
    g_fixed = true;
    g_start = unixSeconds;
    g_realAtStart = Time::realtimeSinceStartup();
}

void DeviceClock::UseSystemClock() {
    g_fixed = false;
}

std::optional<double> DeviceClock::ParseIso8601(std::string_view s) {
    int y, mo, d, h = 0, mi = 0, sec = 0;
    if (!Digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
        !Digits(s, 8, 2, d))
        return std::nullopt;
    // The month is checked first because DaysInMonth uses it as an index.
    if (mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo)) return std::nullopt;
    size_t pos = 10;
    double fraction = 0.0;
    if (pos < s.size()) {
        if (s[pos] != 'T' && s[pos] != ' ') return std::nullopt;
        if (!Digits(s, pos + 1, 2, h) || pos + 3 >= s.size() || s[pos + 3] != ':' ||
            !Digits(s, pos + 4, 2, mi))
            return std::nullopt;
        pos += 6;
        // Seconds may be missing, and a fraction is read only after them.
        if (pos < s.size() && s[pos] == ':') {
            if (!Digits(s, pos + 1, 2, sec)) return std::nullopt;
            pos += 3;
            if (pos < s.size() && s[pos] == '.') {
                size_t end = pos + 1;
                double scale = 0.1;
                while (end < s.size() && s[end] >= '0' && s[end] <= '9') {
                    fraction += (s[end] - '0') * scale;
                    scale *= 0.1;
                    ++end;
                }
                if (end == pos + 1) return std::nullopt;
                pos = end;
            }
        }
        if (h > 23 || mi > 59 || sec > 59) return std::nullopt;
    }
    int offsetMinutes = 0;
    if (pos < s.size()) {
        if (s[pos] == 'Z' && pos + 1 == s.size()) {
            pos += 1;
        } else if ((s[pos] == '+' || s[pos] == '-') && pos + 6 == s.size() && s[pos + 3] == ':') {
            int oh, om;
            if (!Digits(s, pos + 1, 2, oh) || !Digits(s, pos + 4, 2, om) || oh > 23 || om > 59)
                return std::nullopt;
            offsetMinutes = (oh * 60 + om) * (s[pos] == '-' ? -1 : 1);
            pos = s.size();
        } else {
            return std::nullopt;
        }
    }
    const double days = static_cast<double>(DaysFromCivil(y, mo, d));
    // The offset is subtracted to reach UTC, and text without a zone counts as UTC:
    // 2024-03-01T00:30+01:00 is 23:30 on 29 February.
    return days * 86400.0 + h * 3600.0 + mi * 60.0 + sec + fraction - offsetMinutes * 60.0;
}

}  // namespace engine
