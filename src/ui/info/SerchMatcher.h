#pragma once

// The search dialog's result rows and the three ways of filling them (text search, kind
// listing, default panel). Pure: it reads the sky's record lists it is handed and nothing else,
// so it runs the same on a test's hand-made records as on the scene's.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sky/SceneRecords.h"

// Kind of a shown object; also the kind of a search or favourites row.
enum class InfoType : int32_t { Star = 0, Nebula = 1, Planet = 2, Constellation = 3, Title = 4 };

struct SerchData {
    ConstellationObject* constallationObject = nullptr;
    PlanetObject* planetObject = nullptr;
    StarObject* starObject = nullptr;
    NebulaObject* nebulaObject = nullptr;
    InfoType type = InfoType::Title;
    std::string titleName;
    std::string iconName;
    std::string starType;
    std::string starTypeChild;
};

// The lists searched, as the sky scene holds them. A missing list counts as empty.
struct SerchSources {
    const std::vector<ConstellationObject*>* constellations = nullptr;
    const std::vector<PlanetObject*>* planets = nullptr;
    const std::vector<std::pair<std::string, NebulaObject*>>* nebulas = nullptr;  // key: picture name
    const std::vector<StarObject*>* stars = nullptr;     // brightest first, later objects appended
    const std::vector<StarObject*>* starsAdd = nullptr;  // user-named stars
    const std::vector<StarObject*>* featured = nullptr;  // StarObject::starList
};

// Which kind button is lit (at most one).
struct SerchKinds {
    bool star = false, planet = false, constellation = false, nebula = false, comet = false, asteroid = false,
         satellite = false;
};

namespace SerchMatcher {

inline constexpr int kTextNebulaLimit = 20;
inline constexpr int kListNebulaLimit = 70;
inline constexpr int kStarLimit = 51;

// ASCII capitals to small letters; other characters unchanged.
std::string Lower(std::string_view s);
// Ordinal substring test; the empty text is in every text.
inline bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::vector<SerchData> TextSearch(const SerchSources& src, std::string_view content);
std::vector<SerchData> KindListing(const SerchSources& src, const SerchKinds& kinds,
                                   std::string_view content);
// `pick(n)` returns a uniform index in [0, n). Five constellations are drawn from the whole list;
// with none there is no constellation row (the heading stays). A missing Moon, Sun or Saturn is left out.
std::vector<SerchData> DefaultPanel(const SerchSources& src, const std::function<int(int)>& pick);

}  // namespace SerchMatcher
