#pragma once

// The favourites' rows: a favourite is an object id whose range gives its kind; the object is
// the first record of that kind's scene list with that uuid. Pure: it reads the lists it is given.

#include <string>
#include <utility>
#include <vector>

#include "ui/info/SerchMatcher.h"

struct CollectData {
    ConstellationObject* constallationObject = nullptr;
    PlanetObject* planetObject = nullptr;
    StarObject* starObject = nullptr;
    NebulaObject* nebulaObject = nullptr;
    InfoType type = InfoType::Star;
    std::string iconName;
};

namespace CollectRows {
// The kind an id names (Star for star-list objects).
InfoType KindOfId(int32_t id);
// Rows in the id list's order; ids that name no object are left out.
std::vector<CollectData> Build(const std::vector<int32_t>& ids, const SerchSources& src);
// The row's object is still in the scene's lists (it may have been removed since the rows were built).
bool StillThere(const CollectData& row, const SerchSources& src);
}  // namespace CollectRows
