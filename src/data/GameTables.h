#pragma once
// The eight tables of the packed table file "csv.byte". Columns in file order.
// Units: RA is in hours in Constellation, in degrees in ConstellationLine, ConstellationName
// and Nebula; declinations in degrees; Constellation.Distance in light-years.
#include <cstdint>
#include <string>
#include <vector>

#include "data/DataTable.h"

namespace Game {

using IntList = std::vector<int32_t>;
using FloatList = std::vector<float>;

// App-wide texts; the information page reads the row with SettingID 1.
#define ORV_COLUMNS_Config(C)                          \
    C(int32_t, SettingID, settingID)                   \
    C(std::string, UpdateURL, updateURL)               \
    C(bool, IsKestrimo, isKestrimo)                    \
    C(std::string, StarInfo, starInfo)                 \
    C(std::string, CometInfo, cometInfo)               \
    C(std::string, AsteroidInfo, asteroidInfo)         \
    C(std::string, Satellite_hobo, satellite_hobo)     \
    C(std::string, Satellite_kjz_us, satellite_kjz_us) \
    C(std::string, Satellite_kjz_cn, satellite_kjz_cn) \
    C(std::string, Satellite_gps, satellite_gps)       \
    C(std::string, Satellite_beidou, satellite_beidou) \
    C(std::string, Satellite_jd, satellite_jd)

// The named-star catalogue, one star of the star field per row. RA hours, DEC degrees.
#define ORV_COLUMNS_Constellation(C)               \
    C(std::string, FixedName, fixedName)           \
    C(std::string, HDID, hDID)                     \
    C(float, RA, rA)                               \
    C(float, DEC, dEC)                             \
    C(float, ApparentMagnitude, apparentMagnitude) \
    C(float, Distance, distance)                   \
    C(std::string, Spectrum, spectrum)             \
    C(std::string, Properties, properties)         \
    C(int32_t, Uuid, uuid)                         \
    C(std::string, Tips, tips)                     \
    C(int32_t, DATAID, dATAID)                     \
    C(std::string, ALIAS, aLIAS)

// One segment of a constellation figure; RA and RA_2 in degrees.
#define ORV_COLUMNS_ConstellationLine(C) \
    C(int32_t, Id, id)                   \
    C(float, RA, rA)                     \
    C(float, DEC, dEC)                   \
    C(float, RA_2, rA_2)                 \
    C(float, DEC_2, dEC_2)

// One constellation; RA and every RA of the float lists in degrees. TexturePosN are pixels
// from the artwork's top-left corner; RaDecN the sky points they register to.
#define ORV_COLUMNS_ConstellationName(C) \
    C(int32_t, ID, iD)                   \
    C(float, RA, rA)                     \
    C(float, DEC, dEC)                   \
    C(std::string, EN, eN)               \
    C(std::string, JP, jP)               \
    C(std::string, CH, cH)               \
    C(std::string, Trans, trans)         \
    C(std::string, Trans2, trans2)       \
    C(std::string, Tips, tips)           \
    C(int32_t, Uuid, uuid)               \
    C(int32_t, DATAID, dATAID)           \
    C(std::string, ALIAS, aLIAS)         \
    C(std::string, FileName, fileName)   \
    C(IntList, TextureSize, textureSize) \
    C(IntList, TexturePos1, texturePos1) \
    C(IntList, TexturePos2, texturePos2) \
    C(IntList, TexturePos3, texturePos3) \
    C(FloatList, RaDec1, raDec1)         \
    C(FloatList, RaDec2, raDec2)         \
    C(FloatList, RaDec3, raDec3)         \
    C(FloatList, Pos2, pos2)             \
    C(FloatList, Pos3, pos3)

#define ORV_COLUMNS_HdStar(C)                      \
    C(float, ApparentMagnitude, apparentMagnitude) \
    C(std::string, SpectralType, spectralType)     \
    C(float, Ra, ra)                               \
    C(float, Dec, dec)

// One nebula picture; RD1..RD4 are (RA degrees, Dec degrees) of its corners; Tips its description.
#define ORV_COLUMNS_Nebula(C)          \
    C(int32_t, Id, id)                 \
    C(std::string, ImageURL, imageURL) \
    C(FloatList, RD1, rD1)             \
    C(FloatList, RD2, rD2)             \
    C(FloatList, RD3, rD3)             \
    C(FloatList, RD4, rD4)             \
    C(int32_t, Uuid, uuid)             \
    C(std::string, Name, name)         \
    C(std::string, Tips, tips)

#define ORV_COLUMNS_StarLevel(C) \
    C(int32_t, Level, level)     \
    C(std::string, Path, path)   \
    C(float, ViewMax, viewMax)   \
    C(float, ViewMin, viewMin)   \
    C(float, Distance, distance) \
    C(bool, IsScale, isScale)

// One solar-system body, found by its Chinese name.
#define ORV_COLUMNS_SunSystem(C) \
    C(std::string, Name, name)   \
    C(std::string, Tips, tips)   \
    C(int32_t, DATAID, dATAID)   \
    C(std::string, ALIAS, aLIAS) \
    C(int32_t, Uuid, uuid)

ORV_DECLARE_TABLE(Config, ORV_COLUMNS_Config)
ORV_DECLARE_TABLE(Constellation, ORV_COLUMNS_Constellation)
ORV_DECLARE_TABLE(ConstellationLine, ORV_COLUMNS_ConstellationLine)
ORV_DECLARE_TABLE(ConstellationName, ORV_COLUMNS_ConstellationName)
ORV_DECLARE_TABLE(HdStar, ORV_COLUMNS_HdStar)
ORV_DECLARE_TABLE(Nebula, ORV_COLUMNS_Nebula)
ORV_DECLARE_TABLE(StarLevel, ORV_COLUMNS_StarLevel)
ORV_DECLARE_TABLE(SunSystem, ORV_COLUMNS_SunSystem)

}  // namespace Game
