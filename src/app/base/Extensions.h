#pragma once

// Small conversions: colours from hexadecimal text and HDR colours, three floats to a vector,
// text to float, matrices to and from transforms and text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {
class Transform;
}

namespace ColorExtension {
// "#RRGGBB", "0xRRGGBB" or "RRGGBBAA" (every "0x" and "#" removed). Alpha from the fourth pair
// only when exactly eight characters remain. Throws std::invalid_argument on fewer than six
// hexadecimal digits or a character that is not one.
glm::vec4 HexToColor(std::string_view hex);
glm::vec4 HexToColor(std::string_view hex, float intensity);  // rgb times 2^intensity, alpha 1
glm::vec4 ComposeHDRColor(glm::vec4 baseLinearColor, float intensity);
glm::vec4 HDRIntensity(glm::vec4 baseLinearColor, float intensity);
// Eight upper-case hexadecimal digits RRGGBBAA (channels clamped, times 255, rounded half to even).
std::string ColorToHex(glm::vec4 color);
// The 8-bit base colour and exposure (in stops) of an HDR colour.
void DecomposeHdrColor(glm::vec4 linearColorHdr, glm::u8vec4& baseLinearColor, float& exposure);
}  // namespace ColorExtension

namespace ListVector3Extension {
glm::vec3 ToVector3(const std::vector<float>& vec);  // zero vector (and an error line) unless exactly three
}

namespace MathExtension {
float ToFloat(std::string_view content);  // 0 when the text is no number
}

namespace MatrixExtensions {
glm::vec3 ExtractPosition(const glm::mat4& m);
glm::quat ExtractRotation(const glm::mat4& m);
glm::vec3 ExtractScale(const glm::mat4& m);
glm::mat4 toMtxWorld(const engine::Transform& t);
glm::mat4 toMtxLocal(const engine::Transform& t);
void setMtx(engine::Transform& t, const glm::mat4& m);
void setMtxWorld(engine::Transform& t, const glm::mat4& m);
// Numbers separated by white space, row by row; fewer than 16 give the identity.
glm::mat4 GetMatrix4x4(std::string_view text);
// The matrix in text form, rows on lines, tab-separated; also put on the system clipboard.
std::string CopyToClipboard(const glm::mat4& m);
std::string CopyToClipboard(const std::vector<glm::mat4>& ms);
}  // namespace MatrixExtensions
