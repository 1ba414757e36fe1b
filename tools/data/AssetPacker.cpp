/*
 * Turns the CSV sources into finished byte buffers and ini text. Number and flag cells go through
 * ParseNumber and the ParseCell overloads, which throw on a value they cannot read in full, so a
 * bad cell ends the whole pack instead of becoming a default. Game tables are filled from
 * column-list macros and handed to DataManager, star records are laid out byte by byte, and the
 * ini files follow key maps through IniWriter. The functions share no changing state and may run
 * in any order; they only return their result, and WriteWhole alone puts data on disk.
 */
#include "AssetPacker.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <stdexcept>

#include "SourceCsv.h"
#include "data/ConstellationBounds.h"
#include "data/DataManager.h"
#include "data/GameTables.h"

namespace AssetPacker {
namespace {

// The whole text must be one number: an empty cell, a space before or after the digits, trailing
// letters or a value out of range for T all throw. from_chars ignores the locale, so the decimal
// sign is a point on every build machine.
template <typename T>
T ParseNumber(const std::string& text, const std::string& what) {
    T v{};
    const char* b = text.data();
    const char* e = b + text.size();
    // from_chars takes a leading minus but not a plus, so "+4.5" is read from the 4. The b != e
    // test keeps an empty text from being dereferenced.
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p != e) throw std::runtime_error("bad number '" + text + "' in " + what);
    return v;
}

void ParseCell(const std::string& s, int32_t& v, const std::string& what) {
    v = ParseNumber<int32_t>(s, what);
}
void ParseCell(const std::string& s, float& v, const std::string& what) {
    v = ParseNumber<float>(s, what);
}
// Text is taken as it stands, empty or with spaces, so nothing can fail and the place name goes
// unused.
void ParseCell(const std::string& s, std::string& v, const std::string&) {
    v = s;
}
// An empty cell counts as false, so sources may leave flags blank. The match is exact: "TRUE" or
// "yes" throws.
void ParseCell(const std::string& s, bool& v, const std::string& what) {
    if (s == "true" || s == "1")
        v = true;
    else if (s == "false" || s == "0" || s.empty())
        v = false;
    else
        throw std::runtime_error("bad flag '" + s + "' in " + what);
}
// Lists are separated by semicolons, since the comma already separates cells: "1;2;3" gives three
// elements and an empty cell gives an empty list. A trailing semicolon, as in "1;2;", leaves an
// empty last piece, which ParseNumber refuses.
template <typename T>
void ParseCell(const std::string& s, std::vector<T>& v, const std::string& what) {
    v.clear();
    if (s.empty()) return;
    std::size_t start = 0;
    while (true) {
        const auto semi = s.find(';', start);
        // For the last piece semi is npos; npos - start is still at least the length that remains,
        // and substr cuts the count at the end of the text.
        v.push_back(ParseNumber<T>(s.substr(start, semi - start), what));
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
}

// Expanded once for each entry of a table's column list. The field name doubles as the CSV header
// name, so renaming a field means renaming the source column too. It relies on csv, cells, row and
// where being in scope at the point of expansion, and overload choice on the field's type picks
// the parser.
#define ORV_FROM_CELL(type, Column, column) \
    ParseCell(csv.Cell(cells, #Column), row->Column, where + " " #Column);

// Rows are appended in file order. The number in messages is r + 2 because the header is row 1 and
// r starts at 0, so the first data row of Config.csv is reported as "Config.csv row 2". It counts
// parsed rows; blank lines, which Parse drops, are not included.
template <typename Manager, typename Fill>
void LoadTable(Manager& manager, const std::filesystem::path& file, Fill fill) {
    const auto csv = SourceCsv::Read(file);
    for (std::size_t r = 0; r < csv.rows.size(); ++r) {
        auto row = std::make_shared<typename Manager::Row>();
        fill(csv, csv.rows[r], *row, file.filename().string() + " row " + std::to_string(r + 2));
        manager.DataList->push_back(std::move(row));
    }
}

// One loader per table, generated from the same column list as the row itself.
#define ORV_TABLE_LOADER(Name)                                                            \
    void Load##Name(Game::Data##Name##Manager& m, const std::filesystem::path& sources) { \
        LoadTable(m, sources / (#Name ".csv"),                                            \
                  [](const SourceCsv::Table& csv, const std::vector<std::string>& cells,  \
                     Game::Data##Name& r, const std::string& where) {                     \
                      auto* row = &r;                                                     \
                      ORV_COLUMNS_##Name(ORV_FROM_CELL)                                   \
                  });                                                                     \
    }
// The name given here fixes four things at once: the manager and row types, the column list and
// the CSV file name. A new table needs all of them, and also a load call and an entry in
// PackTables.
ORV_TABLE_LOADER(Config)
ORV_TABLE_LOADER(Constellation)
ORV_TABLE_LOADER(ConstellationLine)
ORV_TABLE_LOADER(ConstellationName)
ORV_TABLE_LOADER(HdStar)
ORV_TABLE_LOADER(Nebula)
ORV_TABLE_LOADER(StarLevel)
ORV_TABLE_LOADER(SunSystem)
#undef ORV_TABLE_LOADER

class IniWriter {
public:
    explicit IniWriter(std::string heading) : m_text(std::move(heading)) {}
    // A ']' would close the header early, and a repeated name would give two bodies the same
    // section, so both throw. insert().second is false when the name is already in the set. The
    // set belongs to one writer, so names must be unique over all the sources written through it.
    void Section(const std::string& name) {
        if (name.find(']') != std::string::npos || !m_sections.insert(name).second)
            throw std::runtime_error("bad or repeated ini section " + name);
        m_text += "\n[" + name + "]\n";
    }
    // The format is one key a line; a line break inside a quoted CSV cell would spill the rest of
    // the value onto a line of its own.
    void Key(const std::string& key, const std::string& value) {
        if (value.find_first_of("\r\n") != std::string::npos)
            throw std::runtime_error("line break in " + key);
        m_text += key + " = " + value + "\n";
    }
    const std::string& Text() const { return m_text; }

private:
    // Only ever appended to, so a key belongs to the section begun last and Section must come
    // before its keys.
    std::string m_text;
    std::set<std::string> m_sections;
};

}  // namespace

// The managers are locals and BuildCSV gets pointers to them, so all must be loaded before that
// call; they live until it has returned its bytes.
std::vector<uint8_t> PackTables(const std::filesystem::path& sources) {
    Game::DataConfigManager config;
    Game::DataConstellationManager stars;
    Game::DataConstellationLineManager lines;
    Game::DataConstellationNameManager names;
    Game::DataHdStarManager hdStars;
    Game::DataNebulaManager nebulae;
    Game::DataStarLevelManager levels;
    Game::DataSunSystemManager sunSystem;
    LoadConfig(config, sources);
    LoadConstellation(stars, sources);
    LoadConstellationLine(lines, sources);
    LoadConstellationName(names, sources);
    LoadHdStar(hdStars, sources);
    LoadNebula(nebulae, sources);
    LoadStarLevel(levels, sources);
    LoadSunSystem(sunSystem, sources);
    return DataManager::BuildCSV({{"Config.csv", &config},
                                  {"Constellation.csv", &stars},
                                  {"ConstellationLine.csv", &lines},
                                  {"ConstellationName.csv", &names},
                                  {"HdStar.csv", &hdStars},
                                  {"Nebula.csv", &nebulae},
                                  {"StarLevel.csv", &levels},
                                  {"SunSystem.csv", &sunSystem}});
}

// Consecutive rows with the same RING value make one closed group of corners, kept in file order.
// RING values 7, 7, 8 give two rings, with two corners and one. Rows of a ring must stay together:
// a value that comes back after another one starts a new ring.
std::vector<uint8_t> PackConstellationBounds(const std::filesystem::path& sources) {
    const auto csv = SourceCsv::Read(sources / "ConstellationBoundary.csv");
    std::vector<ConstellationBounds::Ring> rings;
    std::string lastRing;
    for (std::size_t r = 0; r < csv.rows.size(); ++r) {
        const auto& row = csv.rows[r];
        const std::string where = "ConstellationBoundary.csv row " + std::to_string(r + 2);
        // The empty test makes the first row open a ring whatever its RING cell holds; otherwise
        // back() below could run on an empty vector.
        if (rings.empty() || csv.Cell(row, "RING") != lastRing) {
            lastRing = csv.Cell(row, "RING");
            rings.push_back({csv.Cell(row, "ALIAS"), {}});
        }
        rings.back().corners.emplace_back(ParseNumber<double>(csv.Cell(row, "RA1875"), where),
                                          ParseNumber<double>(csv.Cell(row, "DEC1875"), where));
    }
    const auto bytes = ConstellationBounds(std::move(rings)).Serialize();
    // What the app will read must read back.
    std::string error;
    if (!ConstellationBounds::Parse(bytes, error))
        throw std::runtime_error("ConstellationBoundary.csv: " + error);
    return bytes;
}

// Each star becomes 20 bytes with no header or padding: an int32 number, then right ascension in
// hours, declination, magnitude and B-V as floats, in the byte order of the machine that packs.
// The star count is therefore the size divided by 20, and a change of field order or width changes
// the file format.
std::vector<uint8_t> PackHipCatalogue(const std::filesystem::path& sources) {
    const auto csv = SourceCsv::Read(sources / "hip_stars.csv");
    std::vector<uint8_t> out;
    out.reserve(csv.rows.size() * 20);
    // Copies exactly four bytes from any address, so only four-byte values may be passed; the
    // compiler cannot check this through the void pointer.
    auto put = [&](const void* p) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + 4);
    };
    for (const auto& row : csv.rows) {
        const std::string where = "hip_stars.csv hip " + csv.Cell(row, "hip");
        // The raw cell is already in the message text, so a number that fails to parse still names
        // its star.
        const int32_t id = ParseNumber<int32_t>(csv.Cell(row, "hip"), where);
        // Convert in double, then round once to the stored single precision.
        const float raHours = static_cast<float>(ParseNumber<double>(csv.Cell(row, "ra_deg"), where) / 15.0);
        const float dec = ParseNumber<float>(csv.Cell(row, "dec_deg"), where);
        const float mag = ParseNumber<float>(csv.Cell(row, "vmag"), where);
        const std::string& bvText = csv.Cell(row, "bv");
        // Colour is the one cell that may be empty; a blank in the others throws.
        const float bv = bvText.empty() ? kDefaultBv : ParseNumber<float>(bvText, where);
        put(&id);
        put(&raHours);
        put(&dec);
        put(&mag);
        put(&bv);
    }
    return out;
}

namespace {

// One ini key per source column; a fixed value when the column name starts with "=".
// Optional keys (marked "?") are left out when their cell is empty.
using KeyMap = std::vector<std::pair<const char*, const char*>>;

// Written for every body ahead of the keys of its kind. The entry "=0" gives the line "desc_id =
// 0" without looking at the source.
const KeyMap kCommonKeys = {{"name", "name"}, {"id", "id"}, {"desc_test", "desc"}, {"desc_id", "=0"}};
const KeyMap kPlanetKeys = {{"orbit_SemiMajorAxis", "a_au"},
                            {"orbit_Eccentricity", "e"},
                            {"orbit_Inclination", "i_deg"},
                            {"orbit_AscendingNode", "node_deg"},
                            {"orbit_LongOfPericenter", "peri_long_deg"},
                            {"orbit_MeanLongitude", "mean_long_deg"},
                            {"orbit_Period", "period_days"},
                            {"orbit_Epoch", "epoch_jd"},
                            {"rot_obliquity", "obliquity_deg"},
                            {"radius", "radius_km"},
                            {"tex_map", "tex_map"}};
// Moons share the orbit key names with planets but fill them from other columns:
// orbit_SemiMajorAxis comes from a_km here and from a_au there, so a reader must look at the
// body's type to know the unit.
const KeyMap kMoonKeys = {{"name_en", "name_en"},
                          {"parent", "parent"},
                          {"orbit_SemiMajorAxis", "a_km"},
                          {"orbit_Eccentricity", "e"},
                          {"orbit_Inclination", "i_deg"},
                          {"orbit_AscendingNode", "node_deg"},
                          {"orbit_LongOfPericenter", "peri_long_deg"},
                          {"orbit_MeanLongitude", "mean_long_deg"},
                          {"orbit_Period", "period_days"},
                          {"orbit_Epoch", "epoch_jd"},
                          {"absolute_magnitude", "abs_mag"},
                          {"radius", "radius_km"}};
const KeyMap kCometKeys = {{"designation", "designation"},      {"orbit_PericenterDistance", "q_au"},
                           {"orbit_Eccentricity", "e"},         {"orbit_Inclination", "i_deg"},
                           {"orbit_AscendingNode", "node_deg"}, {"orbit_ArgOfPericenter", "arg_peri_deg"},
                           {"orbit_TimeAtPericenter", "tp_jd"}, {"absolute_magnitude", "m1"}};
// With "?g", a row whose g cell is empty gets no slope_parameter line at all.
const KeyMap kAsteroidKeys = {{"designation", "designation"},
                              {"orbit_SemiMajorAxis", "a_au"},
                              {"orbit_Eccentricity", "e"},
                              {"orbit_Inclination", "i_deg"},
                              {"orbit_AscendingNode", "node_deg"},
                              {"orbit_ArgOfPericenter", "arg_peri_deg"},
                              {"orbit_MeanAnomaly", "mean_anomaly_deg"},
                              {"orbit_Epoch", "epoch_jd"},
                              {"absolute_magnitude", "h"},
                              {"slope_parameter", "?g"}};

// Makes one section per row. Values are copied as text and not parsed, so the digits reach the ini
// just as the source has them.
void WriteBodies(IniWriter& ini, const std::filesystem::path& file, const char* type,
                 const char* sectionColumn, const KeyMap& keys) {
    const auto csv = SourceCsv::Read(file);
    for (const auto& row : csv.rows) {
        ini.Section(csv.Cell(row, sectionColumn));
        ini.Key("type", type);
        for (const KeyMap* map : {&kCommonKeys, &keys})
            for (const auto& [key, column] : *map) {
                if (column[0] == '=') {
                    ini.Key(key, column + 1);
                    continue;
                }
                const bool optional = column[0] == '?';
                // The "?" is a mark, not part of the column name, so it is skipped for the lookup.
                // A required key is written even when its cell is empty, and a column missing from
                // the file throws in either case.
                const std::string& value = csv.Cell(row, optional ? column + 1 : column);
                if (!optional || !value.empty()) ini.Key(key, value);
            }
    }
}

}  // namespace

// Both sources go through one writer, so a moon cannot reuse a planet's section name.
std::string MajorIni(const std::filesystem::path& sources) {
    IniWriter ini(
        "# Planets and their moons, made by the asset packer from assets/sources (planets.csv, moons.csv).\n"
        "# Planets: orbit_SemiMajorAxis in AU; moons: in kilometres, about their planet.\n"
        "# Angles in degrees, periods in days (negative: retrograde), epochs as Julian dates.\n");
    WriteBodies(ini, sources / "planets.csv", "planet", "section", kPlanetKeys);
    WriteBodies(ini, sources / "moons.csv", "moon", "section", kMoonKeys);
    return ini.Text();
}

// The designation serves as the section name and is also written as a key. It must be unique
// across comets and asteroids together.
std::string MinorIni(const std::filesystem::path& sources) {
    IniWriter ini(
        "# Comets and asteroids, made by the asset packer from assets/sources (comets.csv, asteroids.csv).\n"
        "# Distances in AU, angles in degrees (J2000 ecliptic), times and epochs as Julian dates (TDB).\n");
    WriteBodies(ini, sources / "comets.csv", "comet", "designation", kCometKeys);
    WriteBodies(ini, sources / "asteroids.csv", "asteroid", "designation", kAsteroidKeys);
    return ini.Text();
}

// The file under its final name is replaced only once all bytes are written. A failure before the
// rename throws and leaves the earlier file as it was, though the temporary one may remain.
void WriteWhole(const std::filesystem::path& file, const void* data, std::size_t size) {
    const auto tmp = std::filesystem::path(file.string() + ".tmp");
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        // Closing flushes what is still buffered, so a full disk may show only here; that is why
        // the stream is tested after close. The block also ends the stream before the rename.
        out.close();
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    std::filesystem::rename(tmp, file);
}

}  // namespace AssetPacker
