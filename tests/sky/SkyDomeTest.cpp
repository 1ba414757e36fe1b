// The sky dome drawn in two parts: where the Milky Way picture is black the picture is not read,
// and the pixels stay what one dome reading it everywhere draws.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "SunScene.h"
#include "sky/SkyDome.h"

namespace {

using skydome::LitMask;

// A black picture of w × h with the given texels lit.
std::vector<std::uint8_t> Picture(int w, int h, std::initializer_list<std::pair<int, int>> lit) {
    std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    for (auto [x, y] : lit) px[(static_cast<size_t>(y) * w + x) * 4] = 200;
    return px;
}

TEST(SkyDomeMask, AnsweringForRectanglesThatWrapRoundTheEdges) {
    const auto px = Picture(256, 128, {{100, 50}, {255, 127}});
    const LitMask mask(px.data(), 256, 128);
    ASSERT_TRUE(mask.known());
    const struct {
        long x0, y0, x1, y1;
        bool lit;
    } cases[] = {
        {100, 50, 100, 50, true},     // the texel itself
        {96, 48, 103, 55, true},      // its cell
        {104, 50, 120, 60, false},    // the next cells along
        {0, 0, 90, 40, false},        // well away
        {-300, 60, -200, 70, false},  // to the left, repeated: x 212..312 wraps to 212..255, 0..56
        {-160, 48, -150, 52, true},   // x -160 is 96: the lit cell, one turn round
        {250, 120, 260, 130, true},   // over the corner: (255, 127) and the wrap to (0..4, 0..2)
        {1, 1, 6, 6, false},          // the corner cell at (0, 0) holds nothing
        {-3, -3, -1, -1, true},       // (253..255, 125..127): the lit corner texel, reached round both edges
        {0, 0, 1000, 0, false},       // a whole row with no lit texel
        {0, 0, 1000, 1000, true},     // everything
    };
    for (const auto& c : cases)
        EXPECT_EQ(mask.AnyLit(c.x0, c.y0, c.x1, c.y1), c.lit)
            << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    EXPECT_TRUE(LitMask().AnyLit(0, 0, 1, 1)) << "an unknown picture may show anywhere";
}

TEST(SkyDomeMask, ATriangleReadsAsFarAsItsMipmapLevelsReach) {
    // 2048 × 1024 as the Milky Way picture; one lit texel at (1030, 512), in the mask's cell 1024..1031.
    const auto px = Picture(2048, 1024, {{1030, 512}});
    const LitMask mask(px.data(), 2048, 1024);
    const float texel = 1.0f / 2048.0f;
    // A triangle 8 texels wide, `gap` texels left of the lit one, 3 degrees high on the sky.
    const auto tri = [&](float gap) {
        const float x1 = 1030.0f - gap, x0 = x1 - 8.0f;
        return std::array<glm::vec2, 3>{glm::vec2(x0 * texel, 0.5f), glm::vec2(x1 * texel, 0.5f),
                                        glm::vec2(x0 * texel, 0.5f + 4.0f / 1024.0f)};
    };
    const float h = glm::radians(3.0f);
    const struct {
        float gap, pixelsPerRadian;
        bool may;
    } cases[] = {
        {40.0f, 1663.0f, false},  // 1080 × 1920 at 60 degrees: bilinear at level 0 reaches a texel or two
        {1.0f, 1663.0f, true},    // next to it
        {8.0f, 1663.0f, true},    // its reach ends in the lit texel's cell of the mask
        {40.0f, 5.0f, true},      // a tiny view: a pixel spans many texels, coarse levels reach far
        {40.0f, 0.0f, true},      // no scale known
    };
    for (const auto& c : cases) {
        const auto uv = tri(c.gap);
        EXPECT_EQ(skydome::MayShowMilkyWay(mask, uv.data(), h, c.pixelsPerRadian), c.may)
            << "gap " << c.gap << " scale " << c.pixelsPerRadian;
    }
    // Across the seam the shader's choice of u may read any u of its rows.
    const std::array<glm::vec2, 3> seam{glm::vec2(0.999f, 0.5f), glm::vec2(0.001f, 0.5f),
                                        glm::vec2(0.999f, 0.504f)};
    EXPECT_TRUE(skydome::MayShowMilkyWay(mask, seam.data(), h, 1663.0f));
    const std::array<glm::vec2, 3> farRows{glm::vec2(0.999f, 0.05f), glm::vec2(0.001f, 0.05f),
                                           glm::vec2(0.999f, 0.054f)};
    EXPECT_FALSE(skydome::MayShowMilkyWay(mask, farRows.data(), h, 1663.0f)) << "rows far from the lit one";
}

TEST(SkyDomeMask, PictureCoordinatesFollowTheShader) {
    const struct {
        glm::vec3 e;
        glm::vec2 uv;
    } cases[] = {
        {{1, 0, 0}, {0.0f, 0.5f}},    // right ascension 0 on the equator
        {{0, 1, 0}, {0.25f, 0.5f}},   // 6 h
        {{-1, 0, 0}, {0.5f, 0.5f}},   // 12 h
        {{0, -1, 0}, {0.75f, 0.5f}},  // 18 h
        {{0, 0, 1}, {0.0f, 1.0f}},    // north pole
        {{0, 0, -1}, {0.0f, 0.0f}},   // south pole
    };
    for (const auto& c : cases) {
        const glm::vec2 uv = skydome::PictureUv(c.e);
        EXPECT_NEAR(uv.x, c.uv.x, 1e-6f);
        EXPECT_NEAR(uv.y, c.uv.y, 1e-6f);
    }
}

}  // namespace

namespace suntest {

// Views with the Milky Way, without it, at the pole, near the horizon, zoomed in and out: each
// drawn split and then by one dome reading the picture everywhere, pixel for pixel the same.
TEST_F(SunScene, SkyDomeInTwoPartsDrawsWhatOneDomeDraws) {
    At(Utc("2025-07-01T12:00:00Z"), -33.87f, 151.21f);  // a winter night in Sydney
    auto* dome = SkyAtmosphereManager::Instance().Atmosphere.get();
    ASSERT_NE(dome, nullptr);
    ASSERT_NE(dome->split, nullptr);
    const struct {
        double alt, az;
        float fov;
    } views[] = {
        {60, 180, 60},   // the galactic centre's side
        {60, 180, 120},  // zoomed out
        {60, 180, 5},    // zoomed in
        {34, 180, 30},   // the south celestial pole
        {5, 0, 60},      // low in the north, away from the band
        {89, 0, 90},     // the zenith
    };
    size_t plainSeen = 0, milkySeen = 0;
    for (const auto& v : views) {
        Aim(v.alt, v.az, v.fov);
        dome->split->SetSplitting(true);
        app->Step();
        const engine::Image split = app->ReadPixels();
        plainSeen = std::max(plainSeen, dome->split->triangleCount(false));
        milkySeen = std::max(milkySeen, dome->split->triangleCount(true));
        dome->split->SetSplitting(false);
        app->Step();
        EXPECT_EQ(dome->split->triangleCount(false), 0u);
        const engine::Image whole = app->ReadPixels();
        ASSERT_EQ(split.rgba.size(), whole.rgba.size());
        size_t differ = 0;
        for (size_t i = 0; i < split.rgba.size(); ++i) differ += split.rgba[i] != whole.rgba[i];
        EXPECT_EQ(differ, 0u) << "view alt " << v.alt << " az " << v.az << " fov " << v.fov;
    }
    EXPECT_GT(plainSeen, 1000u) << "most of the picture is black: most triangles skip it";
    EXPECT_GT(milkySeen, 100u) << "the band's triangles read it";
}

}  // namespace suntest
