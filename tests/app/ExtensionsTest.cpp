// Colour, vector, number and matrix helpers.
#include <cmath>

#include <gtest/gtest.h>

#include "app/base/Extensions.h"

namespace {

TEST(ColorExtensionTest, HexTable) {
    struct Case {
        const char* hex;
        glm::vec4 want;
    } cases[] = {
        {"#FF800040", {1, 128 / 255.0f, 0, 64 / 255.0f}},  // eight digits: alpha from the last two
        {"0x336699", {0.2f, 0.4f, 0.6f, 1}},               // six digits: alpha 1
        {"#1234567", {0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f, 1}},  // seventh digit ignored
        {"ffffff", {1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        const glm::vec4 got = ColorExtension::HexToColor(c.hex);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.want[i], 1e-6) << c.hex << " channel " << i;
    }
    // Malformed input throws instead of falling back to a colour: five digits are too few, and G
    // is not a hex digit.
    EXPECT_THROW(ColorExtension::HexToColor("#12345"), std::invalid_argument);
    EXPECT_THROW(ColorExtension::HexToColor("#12G456"), std::invalid_argument);
    // The second argument is an exposure in stops: 2 multiplies the colour channels by 2^2 = 4, so
    // they may pass 1, while alpha stays unscaled.
    const glm::vec4 hdr = ColorExtension::HexToColor("#404040", 2.0f);
    EXPECT_NEAR(hdr.r, 4 * 64 / 255.0f, 1e-6);
    EXPECT_EQ(hdr.a, 1.0f);
    EXPECT_EQ(ColorExtension::ColorToHex({1, 0.5f, 0, 1}), "FF8000FF");
}

TEST(ColorExtensionTest, DecomposeHdr) {
    glm::u8vec4 base;
    float exposure;
    // The largest channel, 2, is brought to 191, a scale of 95.5: 1 gives 95.5, rounded to 96, and
    // 0.5 gives 47.75, rounded to 48. The exposure is the log2 of 255 / 95.5.
    ColorExtension::DecomposeHdrColor({2, 1, 0.5f, 1}, base, exposure);
    EXPECT_EQ(glm::ivec3(base), glm::ivec3(191, 96, 48));
    EXPECT_NEAR(exposure, std::log2(255 / 95.5f), 1e-6);
    // No channel exceeds 1, so the bytes are plain multiples of 255 and the exposure is exactly 0.
    ColorExtension::DecomposeHdrColor({0.5f, 0.25f, 0, 1}, base, exposure);
    EXPECT_EQ(exposure, 0.0f);
    EXPECT_EQ(glm::ivec4(base), glm::ivec4(128, 64, 0, 255));  // 127.5 rounds to even
}

TEST(MiscExtensions, VectorNumberAndMatrix) {
    EXPECT_EQ(ListVector3Extension::ToVector3({1, 2, 3}), glm::vec3(1, 2, 3));
    // A list that is too short gives the zero vector, not a partly filled one.
    EXPECT_EQ(ListVector3Extension::ToVector3({1, 2}), glm::vec3(0));
    EXPECT_FLOAT_EQ(MathExtension::ToFloat("2.5"), 2.5f);
    EXPECT_FLOAT_EQ(MathExtension::ToFloat("-1e3"), -1000.0f);
    EXPECT_FLOAT_EQ(MathExtension::ToFloat("abc"), 0.0f);
    // Trailing characters void the whole number; the leading 2.5 is not kept.
    EXPECT_FLOAT_EQ(MathExtension::ToFloat("2.5x"), 0.0f);

    std::string fifteen, seventeen;
    for (int i = 1; i <= 17; ++i) {
        if (i <= 15) fifteen += std::to_string(i) + " ";
        seventeen += std::to_string(i) + (i % 4 ? " " : "\n");
    }
    // Fewer than 16 numbers give the identity; in the longer text the 17th is ignored.
    EXPECT_EQ(MatrixExtensions::GetMatrix4x4(fifteen), glm::mat4(1));
    const glm::mat4 m = MatrixExtensions::GetMatrix4x4(seventeen);
    EXPECT_EQ(m[0][0], 1.0f);  // row by row
    // glm indexes column first, so m[1][0] is row 0, column 1: the second number read.
    EXPECT_EQ(m[1][0], 2.0f);
    EXPECT_EQ(m[0][1], 5.0f);
    EXPECT_EQ(m[3][3], 16.0f);
    EXPECT_EQ(MatrixExtensions::ExtractPosition(m), glm::vec3(4, 8, 12));
}

}  // namespace
