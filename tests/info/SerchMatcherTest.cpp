// The search matcher on hand-made records: the rules of each source, the limits, the default panel.
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/info/SerchMatcher.h"

namespace {

// A small sky: records owned here, listed as the scene lists them.
struct Sky {
    // Records live in deques because emplace_back on a deque leaves earlier elements where they
    // are, and the lists below hold raw pointers into them. Tests add up to 80 more records after
    // construction; in a vector, growth would leave those pointers dangling. A copied Sky would
    // still point at the records of the one it was copied from.
    std::deque<ConstellationObject> cons;
    std::deque<PlanetObject> bodies;
    std::deque<NebulaObject> nebulae;
    std::deque<StarObject> starRecs;
    std::vector<ConstellationObject*> consList;
    std::vector<PlanetObject*> planetList;
    std::vector<std::pair<std::string, NebulaObject*>> nebulaList;
    // Star() fills only the first of these; starsAdd and featured stay empty until a test assigns
    // them.
    std::vector<StarObject*> stars, starsAdd, featured;

    // The order here is the order of the lists, and the tests rely on it: stars[0] is 天狼星,
    // planetList[1] is Jupiter, and expected rows follow it within each source.
    Sky() {
        Con("猎户座", "orion");
        Con("大犬座", "canis major");
        Con("天琴座", "lyra");
        Body(PlanetName::SUN, "日", "Sun");
        Body(PlanetName::JUPITER, "木星", "Jupiter");
        Body(PlanetName::SATURN, "土星", "Saturn");
        Body(PlanetName::MOON, "月", "Moon");
        Neb("M42", "m42", "猎户座星云");
        Neb("M1dumont", "m1dumont", "蟹状星云");
        Star("天狼星", "Sirius");
        Star("织女星", "Vega");
        Star("参宿四", "Betelgeuse");
        // From here on the records carry a star type. The three above have none, which is what
        // puts them in the plain star listing.
        Star("木卫一", "Io", "moon");
        Star("哈雷彗星", "Halley", "comet");
        Star("天宫", "Tiangong", "satellite", "kjz");
        Star("谷神星", "Ceres", "asteroid");
    }
    ConstellationObject* Con(std::string zh, std::string en) {
        auto& c = cons.emplace_back();
        c.name = std::move(zh);
        c.name_en = std::move(en);
        consList.push_back(&c);
        return &c;
    }
    PlanetObject* Body(PlanetName n, std::string zh, std::string alias) {
        auto& p = bodies.emplace_back();
        p.name = n;
        p.name_ch = std::move(zh);
        p.alias = std::move(alias);
        planetList.push_back(&p);
        return &p;
    }
    // The key is kept beside the pointer in the list, not in the record. It is what a search for
    // "m42" matches, while the path is what a row returns as its picture key.
    NebulaObject* Neb(std::string key, std::string path, std::string name) {
        auto& n = nebulae.emplace_back();
        n.path = std::move(path);
        n.name = std::move(name);
        nebulaList.emplace_back(std::move(key), &n);
        return &n;
    }
    StarObject* Star(std::string name, std::string alias, std::string type = "", std::string sat = "") {
        auto& s = starRecs.emplace_back();
        s.name = std::move(name);
        s.alias = std::move(alias);
        s.starType = std::move(type);
        s.satelliteType = std::move(sat);
        stars.push_back(&s);
        return &s;
    }
    // Hands out the addresses of the lists, not copies, so the Sky must outlive the result. The
    // initialisers are positional and have to stay in the field order of SerchSources.
    SerchSources Sources() const {
        return {&consList, &planetList, &nebulaList, &stars, &starsAdd, &featured};
    }
};

// A row as one text: kind letter and name (or heading).
std::string Show(const SerchData& d) {
    // The type decides which object pointer is followed, so a row must carry the object that
    // belongs to its type.
    switch (d.type) {
        case InfoType::Title:
            return "#" + d.titleName;
        case InfoType::Constellation:
            return "C:" + d.constallationObject->name;
        case InfoType::Planet:
            return "P:" + d.planetObject->name_ch;
        case InfoType::Nebula:
            return "N:" + d.nebulaObject->name;
        case InfoType::Star:
            return "S:" + d.starObject->name;
    }
    return "?";
}
// Keeps the row order, so comparing two lists checks order and count as well as names.
std::vector<std::string> Show(const std::vector<SerchData>& rows) {
    std::vector<std::string> out;
    for (auto& r : rows) out.push_back(Show(r));
    return out;
}
using Names = std::vector<std::string>;

TEST(SerchMatcher, TextSearchFollowsEachSourcesRules) {
    const Sky sky;
    // Whole lists are compared, so a surplus row fails too. "天" gives 天琴座 from the constellations,
    // then 天狼星 and 天宫 in star order; a space finds 大犬座 only through its English name "canis
    // major".
    const struct {
        const char* text;
        Names rows;
    } cases[] = {
        {"天狼", {"S:天狼星"}},
        {"Sirius", {"S:天狼星"}},  // star alias, with case
        {"sirius", {}},            // an alias in another case is not found
        {"天狼星", {"S:天狼星"}},
        {"木星", {"P:木星"}},
        {"M42", {"N:猎户座星云"}},  // nebula key without case
        {"m42", {"N:猎户座星云"}},
        {"猎户", {"C:猎户座", "N:猎户座星云"}},  // sources in order: constellations first
        {"ORION", {"C:猎户座"}},                 // English names without case
        {"太阳", {"P:日"}},                      // the Sun by its other name
        {"月亮", {"P:月"}},
        {"日", {"P:日"}},         // by substring
        {"Jupiter", {"P:木星"}},  // body alias
        {"jupiter", {}},          // body aliases with case
        {"vega", {}},             // star aliases with case, names without
        {"天", {"C:天琴座", "S:天狼星", "S:天宫"}},
        {" ", {"C:大犬座"}},  // a space is a text search too
        {"彗星", {"S:哈雷彗星"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Show(SerchMatcher::TextSearch(sky.Sources(), c.text)), c.rows) << c.text;
}

TEST(SerchMatcher, TextSearchRowsCarryKindAndPictureKey) {
    const Sky sky;
    auto rows = SerchMatcher::TextSearch(sky.Sources(), "天宫");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].iconName, "star");
    EXPECT_EQ(rows[0].starType, "satellite");
    EXPECT_EQ(rows[0].starTypeChild, "");  // only the satellite listing copies the category
    // "M1" is part of the key "M1dumont" but not of "M42", hence one row. Key and path differ only
    // in case, so the lower-case picture key shows that the path was taken.
    rows = SerchMatcher::TextSearch(sky.Sources(), "M1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].iconName, "m1dumont");
    // For a body the picture key is its Chinese name, not the alias "Jupiter".
    EXPECT_EQ(SerchMatcher::TextSearch(sky.Sources(), "木星")[0].iconName, "木星");
}

TEST(SerchMatcher, TextSearchLimits) {
    Sky sky;
    for (int i = 0; i < 60; ++i) sky.Star("测试" + std::to_string(i), "");
    for (int i = 0; i < 25; ++i) sky.Neb("Ngc" + std::to_string(i), "ngc", "测试星云");
    auto rows = SerchMatcher::TextSearch(sky.Sources(), "测试");
    int stars = 0, nebulae = 0;
    // The conditional yields the counter itself, so ++ raises the chosen one. Whatever is not a
    // star counts as a nebula, so a row of another kind would upset the exact count.
    for (auto& r : rows) (r.type == InfoType::Star ? stars : nebulae)++;
    EXPECT_EQ(nebulae, 20);
    EXPECT_EQ(stars, 51);
    // The last row is a star because stars are listed after nebulae.
    EXPECT_EQ(rows.back().starObject->name, "测试50");  // the 52nd match is left out
}

TEST(SerchMatcher, KindListings) {
    Sky sky;
    const struct {
        SerchKinds kinds;
        Names rows;
    } cases[] = {
        {{.star = true}, {"#恒星", "S:天狼星", "S:织女星", "S:参宿四"}},
        {{.planet = true}, {"#太阳系", "P:日", "P:木星", "P:土星", "P:月", "S:木卫一", "S:谷神星"}},
        {{.constellation = true}, {"#星座", "C:猎户座", "C:大犬座", "C:天琴座"}},
        {{.nebula = true}, {"#深空天体", "N:猎户座星云", "N:蟹状星云"}},
        {{.comet = true}, {"#彗星", "S:哈雷彗星"}},
        {{.asteroid = true}, {"#小行星", "S:木卫一", "S:谷神星"}},  // natural moons too
        {{.satellite = true}, {"#人造卫星", "S:天宫"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Show(SerchMatcher::KindListing(sky.Sources(), c.kinds, "")), c.rows);
    // Row 0 is the heading, so the satellite itself is row 1.
    auto sat = SerchMatcher::KindListing(sky.Sources(), {.satellite = true}, "");
    EXPECT_EQ(sat[1].starTypeChild, "kjz");

    // Added only after the table has run, since these records would change its expected rows. Now
    // 82 nebulae give 71 rows, the heading and 70 entries; 63 untyped stars give 52, the heading
    // and 51.
    for (int i = 0; i < 80; ++i) sky.Neb("N" + std::to_string(i), "n", "n");
    for (int i = 0; i < 60; ++i) sky.Star("s" + std::to_string(i), "");
    EXPECT_EQ(SerchMatcher::KindListing(sky.Sources(), {.nebula = true}, "").size(), 71u);
    EXPECT_EQ(SerchMatcher::KindListing(sky.Sources(), {.star = true}, "").size(), 52u);
}

TEST(SerchMatcher, DefaultPanel) {
    Sky sky;
    sky.featured = {sky.stars[0], sky.stars[1]};
    std::vector<int> bounds;
    int next = 0;
    auto pick = [&](int n) {
        bounds.push_back(n);
        return next++ % n;
    };
    auto rows = SerchMatcher::DefaultPanel(sky.Sources(), pick);
    // The bodies come as Moon, Sun, Saturn whatever their list order, and Jupiter is not among
    // them.
    EXPECT_EQ(Show(rows), (Names{"#太阳系", "P:月", "P:日", "P:土星", "#恒星", "S:天狼星", "S:织女星",
                                 "#星座", "C:猎户座", "C:大犬座", "C:天琴座", "C:猎户座", "C:大犬座"}));
    // Every constellation can be drawn, the last one too.
    EXPECT_EQ(bounds, std::vector<int>(5, 3));
    // A featured star's row has its own name as picture key, where a text search gives "star".
    EXPECT_EQ(rows[5].iconName, "天狼星");

    // The own star comes first under its heading.
    StarObject mine;
    mine.name = "我的";
    mine.isMyStar = true;
    StarObject other;
    // The own star is placed second, so it has to be found by isMyStar and not by position. The
    // other star gets no row: the next heading follows directly.
    sky.starsAdd = {&other, &mine};
    rows = SerchMatcher::DefaultPanel(sky.Sources(), pick);
    EXPECT_EQ(Show(rows[0]), "#我的星星");
    EXPECT_EQ(Show(rows[1]), "S:我的");
    EXPECT_EQ(rows[2].titleName, "太阳系");
}

TEST(SerchMatcher, DefaultPanelWithoutBodiesOrWithOneConstellation) {
    Sky sky;
    sky.planetList = {sky.planetList[1]};  // only Jupiter: Moon, Sun and Saturn left out
    sky.consList.resize(1);
    // Returns the highest index allowed. With one constellation that is 0 each time, so the five
    // draws repeat it; with no featured stars the star heading stands alone.
    auto rows = SerchMatcher::DefaultPanel(sky.Sources(), [](int n) { return n - 1; });
    EXPECT_EQ(Show(rows), (Names{"#太阳系", "#恒星", "#星座", "C:猎户座", "C:猎户座", "C:猎户座", "C:猎户座",
                                 "C:猎户座"}));
    // With no constellation to draw from, index 0 would already be out of range, so the heading
    // must end the panel.
    sky.consList.clear();
    rows = SerchMatcher::DefaultPanel(sky.Sources(), [](int) { return 0; });
    EXPECT_EQ(Show(rows.back()), "#星座");
    // The picker is empty too, so the panel has to come out without a single draw.
    EXPECT_TRUE(SerchMatcher::DefaultPanel({}, {}).size() == 3u);  // nothing at all: the headings
}

}  // namespace
