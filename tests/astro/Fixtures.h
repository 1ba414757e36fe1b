/*
 * Loads a reference table into rows keyed by column name and measures the angle between two sky
 * directions. ReadCsv takes the first line as the header and turns each later non-empty line into
 * a Row, whose accessors convert a cell only when asked.
 */
#pragma once
// Reading the reference tables in fixtures/ (CSV with a header row, no quoted commas).
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "astro/DateTime.h"

namespace fixtures {

// An unknown column throws from at(), and d() throws on an empty cell, so test s(k).empty() first
// where a cell may be blank. t() needs a cell that parses as a date.
struct Row {
    std::map<std::string, std::string> f;
    const std::string& s(const std::string& k) const { return f.at(k); }
    double d(const std::string& k) const { return std::stod(f.at(k)); }
    DateTime t(const std::string& k) const { return *DateTime::Parse(f.at(k)); }
};

inline std::string Path(const std::string& name) {
    return std::string(ORVANTA_TEST_DIR) + "/fixtures/" + name;
}

inline std::vector<Row> ReadCsv(const std::string& name) {
    std::ifstream in(Path(name));
    std::vector<Row> rows;
    std::string line;
    std::vector<std::string> header;
    auto split = [](const std::string& l) {
        std::vector<std::string> out;
        std::string cell;
        std::stringstream ss(l);
        while (std::getline(ss, cell, ',')) out.push_back(cell);
        // getline gives no last cell after a trailing comma: "a,b," yields a and b, and this adds
        // the empty third.
        if (!l.empty() && l.back() == ',') out.emplace_back();
        return out;
    };
    auto chomp = [](std::string& l) {
        while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.pop_back();
    };
    // A file that can't be opened also ends here with no rows and no error, so callers should
    // count what they compared.
    if (!std::getline(in, line)) return rows;
    chomp(line);
    header = split(line);
    while (std::getline(in, line)) {
        chomp(line);
        if (line.empty()) continue;
        auto cells = split(line);
        Row r;
        // Short lines are filled up with "", so each header name is a key in every row; surplus
        // cells are dropped.
        for (size_t i = 0; i < header.size(); ++i) r.f[header[i]] = i < cells.size() ? cells[i] : "";
        rows.push_back(std::move(r));
    }
    return rows;
}

// Angle between two (altitude, azimuth) directions, degrees.
inline double Separation(double alt1, double az1, double alt2, double az2) {
    constexpr double k = 3.14159265358979323846 / 180.0;
    const double a1 = alt1 * k, a2 = alt2 * k, dz = (az1 - az2) * k;
    const double x = std::cos(a1) * std::sin(dz);
    const double y = std::cos(a2) * std::sin(a1) - std::sin(a2) * std::cos(a1) * std::cos(dz);
    const double z = std::sin(a2) * std::sin(a1) + std::cos(a2) * std::cos(a1) * std::cos(dz);
    // atan2 keeps its precision for tiny angles, where acos of a value near 1 loses digits. For
    // (0, 0) and (0, 90): x = -1, y = 0, z = 0, giving 90.
    return std::atan2(std::hypot(x, y), z) / k;
}

}  // namespace fixtures
