#pragma once
// Records shared by the astronomy routines and the sky scene.
#include <optional>
#include <string>
#include <string_view>

// The ten solar-system bodies, in the order the data tables use.
enum class PlanetName : int {
    SUN = 0,
    MERCURY = 1,
    VENUS = 2,
    MARS = 3,
    JUPITER = 4,
    SATURN = 5,
    URANUS = 6,
    NEPTUNE = 7,
    PLUTO = 8,
    MOON = 9,
};

// "MARS" -> PlanetName::MARS (ASCII case ignored); nothing for an unknown name.
std::optional<PlanetName> PlanetNameFromString(std::string_view name);
const char* PlanetNameToString(PlanetName name);

// One body's place for a time and an observer. Degrees unless noted.
//  ra, dec   apparent topocentric right ascension (0..360) and declination, true equator and
//            equinox of date (what the observer sees, without refraction)
//  distance  from the observer, astronomical units
//  az        azimuth from north through east (0..360); alt altitude above the horizon plane
//  ha        local hour angle (0..360), westward from the meridian
struct PlanetPosData {
    double ra = 0;
    double dec = 0;
    double distance = 0;
    double az = 0;
    double alt = 0;
    double ha = 0;
};

// One satellite element set as the server sends it (field names are the JSON keys, in their
// order). EPOCH is UTC text ("2025-01-01T12:34:56.789012"); angles in degrees; MEAN_MOTION in
// revolutions per day, its derivatives in revolutions per day² and per day³ (divided by 2 and 6
// as element sets carry them); BSTAR in inverse Earth radii.
struct SatelliteData {
    std::string OBJECT_NAME;
    std::string OBJECT_ID;
    std::string EPOCH;
    double MEAN_MOTION = 0;
    double ECCENTRICITY = 0;
    double INCLINATION = 0;
    double RA_OF_ASC_NODE = 0;
    double ARG_OF_PERICENTER = 0;
    double MEAN_ANOMALY = 0;
    int EPHEMERIS_TYPE = 0;
    std::string CLASSIFICATION_TYPE;
    int NORAD_CAT_ID = 0;
    int ELEMENT_SET_NO = 0;
    int REV_AT_EPOCH = 0;
    double BSTAR = 0;
    double MEAN_MOTION_DOT = 0;
    double MEAN_MOTION_DDOT = 0;
    int INFO_ID = 0;
    std::string SatelliteType;
    int UUID = 0;
    std::string IMG_NAME;
};
