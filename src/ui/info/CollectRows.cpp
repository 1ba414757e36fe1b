/*
 * Turns a list of favourite ids into display rows and later tells whether a row's object still
 * exists. Build takes the kind from the id's range, searches that kind's list and stores a plain
 * pointer to the scene's record. Rows therefore own nothing, and a caller that keeps them must ask
 * StillThere before it follows a pointer.
 */
#include "ui/info/CollectRows.h"

#include <algorithm>

namespace CollectRows {

// Both ends of a range are included: 90000 is a Nebula and 90001 a Planet. An id outside the
// ranges, such as 80000, counts as a Star.
InfoType KindOfId(int32_t id) {
    if (id >= 80001 && id <= 90000) return InfoType::Nebula;
    if (id >= 90001 && id <= 100000) return InfoType::Planet;
    if (id >= 100001 && id <= 1000099) return InfoType::Constellation;
    return InfoType::Star;
}

namespace {
template <class T>
T* FindIn(const std::vector<T*>* list, int32_t id) {
    if (!list) return nullptr;
    for (T* p : *list)
        if (p && p->uuid == id) return p;
    return nullptr;
}
NebulaObject* FindNebula(const SerchSources& src, int32_t id) {
    if (!src.nebulas) return nullptr;
    for (const auto& [key, n] : *src.nebulas)
        if (n && n->uuid == id) return n;
    return nullptr;
}
}  // namespace

std::vector<CollectData> Build(const std::vector<int32_t>& ids, const SerchSources& src) {
    std::vector<CollectData> rows;
    for (int32_t id : ids) {
        CollectData d;
        d.type = KindOfId(id);
        switch (d.type) {
            case InfoType::Nebula:
                d.nebulaObject = FindNebula(src, id);
                // Here continue belongs to the for loop, not the switch, so it skips the push_back
                // below and the id yields no row.
                if (!d.nebulaObject) continue;
                d.iconName = d.nebulaObject->path;
                break;
            case InfoType::Planet:
                d.planetObject = FindIn(src.planets, id);
                if (!d.planetObject) continue;
                d.iconName = d.planetObject->name_ch;
                break;
            case InfoType::Constellation:
                d.constallationObject = FindIn(src.constellations, id);
                if (!d.constallationObject) continue;
                d.iconName = d.constallationObject->name;
                break;
            default:
                d.starObject = FindIn(src.stars, id);
                if (!d.starObject) continue;
                d.iconName = "star";
                break;
        }
        rows.push_back(std::move(d));
    }
    return rows;
}

// Compares addresses only and does not read through the row's pointer, so it can be asked about an
// object that has been destroyed. A null pointer or a null list gives false.
bool StillThere(const CollectData& row, const SerchSources& src) {
    auto in = [](const auto* list, const auto* p) {
        return p && list && std::find(list->begin(), list->end(), p) != list->end();
    };
    switch (row.type) {
        case InfoType::Nebula:
            if (!src.nebulas || !row.nebulaObject) return false;
            for (const auto& e : *src.nebulas)
                if (e.second == row.nebulaObject) return true;
            return false;
        case InfoType::Planet:
            return in(src.planets, row.planetObject);
        case InfoType::Constellation:
            return in(src.constellations, row.constallationObject);
        default:
            return in(src.stars, row.starObject);
    }
}

}  // namespace CollectRows
