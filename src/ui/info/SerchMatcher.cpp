/*
 * Turns the lists of constellations, planets, nebulas and stars into flat rows for a result list.
 * TextSearch matches a typed text and adds no headings, KindListing lists the chosen kinds under
 * title rows, and DefaultPanel builds a fixed selection without any text. They read the sources
 * through Or, so an absent list counts as empty. Rows refer to the objects instead of copying
 * them, so the objects must outlive the rows.
 */
#include "ui/info/SerchMatcher.h"

#include <algorithm>

namespace SerchMatcher {

namespace {

// Changes A to Z alone, so the bytes of Chinese UTF-8 text pass through untouched and the locale
// plays no part.
char LowerChar(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Contains(Lower(text), lowerPart) without making the lower-cased copy: every keystroke walks
// the whole star list.
bool ContainsNoCase(std::string_view text, std::string_view lowerPart) {
    // lowerPart must already be lower case, since only the text side is lowered: a capital in it
    // would never match. An empty part matches every text.
    if (lowerPart.empty()) return true;
    // Also keeps the unsigned subtraction below from wrapping round. For "Sirius" and "ri", last
    // is 6 - 2 = 4 and the match is found at i = 2.
    if (lowerPart.size() > text.size()) return false;
    const size_t last = text.size() - lowerPart.size();
    for (size_t i = 0; i <= last; ++i) {
        size_t k = 0;
        while (k < lowerPart.size() && LowerChar(text[i + k]) == lowerPart[k]) ++k;
        if (k == lowerPart.size()) return true;
    }
    return false;
}

template <class T>
const std::vector<T>& Or(const std::vector<T>* v) {
    // Static, so the returned reference stays valid after the call.
    static const std::vector<T> none;
    return v ? *v : none;
}

SerchData Title(std::string text) {
    SerchData d;
    d.type = InfoType::Title;
    d.titleName = std::move(text);
    return d;
}
// The Row overloads read fields of their object, so callers drop null entries first.
SerchData Row(ConstellationObject* co) {
    SerchData d;
    d.type = InfoType::Constellation;
    d.constallationObject = co;
    d.iconName = co->name;
    return d;
}
SerchData Row(PlanetObject* po) {
    SerchData d;
    d.type = InfoType::Planet;
    d.planetObject = po;
    d.iconName = po->name_ch;
    return d;
}
SerchData Row(NebulaObject* no) {
    SerchData d;
    d.type = InfoType::Nebula;
    d.nebulaObject = no;
    d.iconName = no->path;
    return d;
}
SerchData Row(StarObject* so, std::string iconName, std::string starType, std::string child) {
    SerchData d;
    d.type = InfoType::Star;
    d.starObject = so;
    d.iconName = std::move(iconName);
    d.starType = std::move(starType);
    d.starTypeChild = std::move(child);
    return d;
}

// name is compared exactly as typed, name_en without regard to case; lower must be the lowered
// content.
bool ConstellationMatches(const ConstellationObject* co, std::string_view content, std::string_view lower) {
    return Contains(co->name, content) || ContainsNoCase(co->name_en, lower);
}

// An empty type marks an ordinary star, so it is not a minor kind.
bool IsMinorKind(const std::string& t) {
    return !t.empty() && t != "comet" && t != "satellite";
}

}  // namespace

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = LowerChar(c);
    return out;
}

std::vector<SerchData> TextSearch(const SerchSources& src, std::string_view content) {
    std::vector<SerchData> rows;
    const std::string lower = Lower(content);
    for (ConstellationObject* co : Or(src.constellations))
        if (co && ConstellationMatches(co, content, lower)) rows.push_back(Row(co));
    for (PlanetObject* po : Or(src.planets)) {
        if (!po) continue;
        // The last two tests add everyday names that the stored one cannot contain: "日" is shorter
        // than "太阳". They need the whole word, so "太" alone does not pass them.
        if (Contains(po->name_ch, content) || (!po->alias.empty() && Contains(po->alias, content)) ||
            (po->name_ch == "日" && content == "太阳") || (po->name_ch == "月" && content == "月亮"))
            rows.push_back(Row(po));
    }
    int count = 0;
    for (const auto& [key, no] : Or(src.nebulas)) {
        if (!no) continue;
        if (ContainsNoCase(key, lower) || (!no->name.empty() && ContainsNoCase(no->name, lower))) {
            // Counting before the push and breaking only above the limit gives exactly
            // kTextNebulaLimit rows; the star loop counts after its push and therefore breaks at
            // the limit.
            if (++count > kTextNebulaLimit) break;
            rows.push_back(Row(no));
        }
    }
    count = 0;
    for (StarObject* so : Or(src.stars)) {
        if (!so) continue;
        if (ContainsNoCase(so->name, lower) || (!so->alias.empty() && Contains(so->alias, content))) {
            rows.push_back(Row(so, "star", so->starType, ""));
            if (++count >= kStarLimit) break;
        }
    }
    return rows;
}

// content filters the constellations alone; the other kinds are listed whatever was typed, up to
// their limits where they have one.
std::vector<SerchData> KindListing(const SerchSources& src, const SerchKinds& kinds,
                                   std::string_view content) {
    std::vector<SerchData> rows;
    const std::string lower = Lower(content);
    if (kinds.constellation) {
        bool first = true;
        for (ConstellationObject* co : Or(src.constellations)) {
            if (!co || !ConstellationMatches(co, content, lower)) continue;
            // The title waits for the first match, so no heading stands over an empty group.
            if (first) rows.push_back(Title("星座"));
            first = false;
            rows.push_back(Row(co));
        }
    }
    if (kinds.planet) {
        rows.push_back(Title("太阳系"));
        for (PlanetObject* po : Or(src.planets))
            if (po) rows.push_back(Row(po));
        for (StarObject* so : Or(src.stars))
            if (so && IsMinorKind(so->starType)) rows.push_back(Row(so, "star", so->starType, ""));
    }
    if (kinds.nebula) {
        int count = 0;
        for (const auto& entry : Or(src.nebulas)) {
            if (!entry.second) continue;
            if (++count > kListNebulaLimit) break;
            if (count == 1) rows.push_back(Title("深空天体"));
            rows.push_back(Row(entry.second));
        }
    }
    // One count serves all kinds in this loop, so they share a single heading, taken from the
    // first row's kind, and a single limit.
    int count = 0;
    for (StarObject* so : Or(src.stars)) {
        if (!so) continue;
        const std::string& t = so->starType;
        const char* heading = nullptr;
        std::string child;
        if (kinds.star && t.empty()) {
            heading = "恒星";
        } else if (kinds.comet && t == "comet") {
            heading = "彗星";
        } else if (kinds.satellite && t == "satellite") {
            heading = "人造卫星";
            child = so->satelliteType;
        } else if (kinds.asteroid && IsMinorKind(t)) {
            heading = "小行星";
        }
        // A type whose kind was not chosen ends here: with only kinds.comet on, "comet" gets a
        // heading while an empty type is skipped.
        if (!heading) continue;
        if (count == 0) rows.push_back(Title(heading));
        rows.push_back(Row(so, "star", t, std::move(child)));
        if (++count >= kStarLimit) break;
    }
    return rows;
}

// pick receives the number of constellations and returns an index; when it is unset, the
// constellation title stands alone.
std::vector<SerchData> DefaultPanel(const SerchSources& src, const std::function<int(int)>& pick) {
    std::vector<SerchData> rows;
    std::vector<StarObject*> mine;
    for (StarObject* so : Or(src.starsAdd))
        if (so && so->isMyStar) mine.push_back(so);
    if (!mine.empty()) {
        rows.push_back(Title("我的星星"));
        for (StarObject* so : mine) rows.push_back(Row(so, "star", "", ""));
    }
    rows.push_back(Title("太阳系"));
    // Searching by name in this order gives Moon, Sun, Saturn however the source list is sorted;
    // one that is missing is left out.
    for (PlanetName want : {PlanetName::MOON, PlanetName::SUN, PlanetName::SATURN}) {
        const auto& planets = Or(src.planets);
        auto it = std::find_if(planets.begin(), planets.end(),
                               [&](PlanetObject* p) { return p && p->name == want; });
        if (it != planets.end()) rows.push_back(Row(*it));
    }
    rows.push_back(Title("恒星"));
    // Featured stars use their own name as icon name, where other star rows use "star".
    for (StarObject* so : Or(src.featured))
        if (so) rows.push_back(Row(so, so->name, "", ""));
    rows.push_back(Title("星座"));
    const auto& cons = Or(src.constellations);
    const int n = int(cons.size());
    // With n = 0 the clamp below would have an upper bound of -1 under its lower bound 0, which is
    // undefined.
    if (n > 0 && pick) {
        for (int i = 0; i < 5; ++i) {
            // An index outside the list is pulled to its ends: with n = 88, a pick of 88 becomes
            // 87. The five picks are independent, so a constellation can appear more than once.
            const int k = std::clamp(pick(n), 0, n - 1);
            if (cons[k]) rows.push_back(Row(cons[k]));
        }
    }
    return rows;
}

}  // namespace SerchMatcher
