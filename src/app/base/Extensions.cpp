#include "app/base/Extensions.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include <SDL2/SDL_clipboard.h>
#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace ColorExtension {

namespace {
int HexByte(std::string_view s, size_t at) {
    if (at + 2 > s.size()) throw std::invalid_argument("colour text too short");
    int v = 0;
    auto r = std::from_chars(s.data() + at, s.data() + at + 2, v, 16);
    if (r.ec != std::errc() || r.ptr != s.data() + at + 2)
        throw std::invalid_argument("not a hexadecimal colour");
    return v;
}
std::string Strip(std::string_view hex) {
    std::string s(hex);
    for (const char* token : {"0x", "#"})
        for (size_t at; (at = s.find(token)) != std::string::npos;)
            s.erase(at, std::char_traits<char>::length(token));
    return s;
}
glm::vec3 Scaled(glm::vec4 c, float intensity) {
    return glm::vec3(c) * std::pow(2.0f, intensity);
}
}  // namespace

glm::vec4 HexToColor(std::string_view hex) {
    const std::string s = Strip(hex);
    const float r = HexByte(s, 0) / 255.0f, g = HexByte(s, 2) / 255.0f, b = HexByte(s, 4) / 255.0f;
    const float a = s.size() == 8 ? HexByte(s, 6) / 255.0f : 1.0f;
    return {r, g, b, a};
}

glm::vec4 HexToColor(std::string_view hex, float intensity) {
    return {Scaled(HexToColor(hex), intensity), 1.0f};
}
glm::vec4 ComposeHDRColor(glm::vec4 c, float intensity) {
    return {Scaled(c, intensity), 1.0f};
}
glm::vec4 HDRIntensity(glm::vec4 c, float intensity) {
    return ComposeHDRColor(c, intensity);
}

namespace {
uint8_t ToByte(float v) {
    return uint8_t(engine::Mathf::RoundToEven(engine::Mathf::Clamp01(v) * 255.0f));
}
}  // namespace

std::string ColorToHex(glm::vec4 c) {
    return fmt::format("{:02X}{:02X}{:02X}{:02X}", ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
}

void DecomposeHdrColor(glm::vec4 c, glm::u8vec4& base, float& exposure) {
    constexpr float kMaxByteForOverexposed = 191.0f;  // keeps head-room in the base colour
    const float m = std::fmax(c.r, std::fmax(c.g, c.b));
    base.a = ToByte(c.a);
    if (m == 0.0f || (m >= 1.0f / 255.0f && m <= 1.0f)) {
        exposure = 0;
        base.r = ToByte(c.r);
        base.g = ToByte(c.g);
        base.b = ToByte(c.b);
        return;
    }
    const float s = kMaxByteForOverexposed / m;
    exposure = std::log2(255.0f / s);
    base.r = uint8_t(std::fmin(kMaxByteForOverexposed, std::ceil(c.r * s)));
    base.g = uint8_t(std::fmin(kMaxByteForOverexposed, std::ceil(c.g * s)));
    base.b = uint8_t(std::fmin(kMaxByteForOverexposed, std::ceil(c.b * s)));
}

}  // namespace ColorExtension

glm::vec3 ListVector3Extension::ToVector3(const std::vector<float>& v) {
    if (v.size() == 3) return {v[0], v[1], v[2]};
    engine::Log::Error("转换Vector3失败");
    return glm::vec3(0);
}

float MathExtension::ToFloat(std::string_view content) {
    size_t b = 0, e = content.size();
    while (b < e && std::isspace((unsigned char)content[b])) ++b;
    while (e > b && std::isspace((unsigned char)content[e - 1])) --e;
    if (b < e && content[b] == '+') ++b;
    float v = 0;
    auto r = std::from_chars(content.data() + b, content.data() + e, v);
    return (r.ec == std::errc() && r.ptr == content.data() + e) ? v : 0.0f;
}

namespace MatrixExtensions {

glm::vec3 ExtractPosition(const glm::mat4& m) {
    return glm::vec3(m[3]);
}

glm::quat ExtractRotation(const glm::mat4& m) {
    return engine::Quat::LookRotation(glm::vec3(m[2]), glm::vec3(m[1]));
}

glm::vec3 ExtractScale(const glm::mat4& m) {
    return {glm::length(m[0]), glm::length(m[1]), glm::length(m[2])};
}

namespace {
glm::mat4 Trs(glm::vec3 p, glm::quat q, glm::vec3 s) {
    return glm::translate(glm::mat4(1), p) * glm::mat4_cast(q) * glm::scale(glm::mat4(1), s);
}
}  // namespace

glm::mat4 toMtxWorld(const engine::Transform& t) {
    return Trs(t.position(), t.rotation(), t.localScale());
}
glm::mat4 toMtxLocal(const engine::Transform& t) {
    return Trs(t.localPosition(), t.localRotation(), t.localScale());
}

void setMtx(engine::Transform& t, const glm::mat4& m) {
    t.SetLocalPosition(ExtractPosition(m));
    t.SetLocalRotation(ExtractRotation(m));
    t.SetLocalScale(ExtractScale(m));
}

void setMtxWorld(engine::Transform& t, const glm::mat4& m) {
    t.SetPosition(ExtractPosition(m));
    t.SetRotation(ExtractRotation(m));
    t.SetLocalScale(ExtractScale(m));
}

glm::mat4 GetMatrix4x4(std::string_view text) {
    std::vector<float> n;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace((unsigned char)text[i])) ++i;
        size_t j = i;
        while (j < text.size() && !std::isspace((unsigned char)text[j])) ++j;
        if (j > i) {
            float v;
            auto r = std::from_chars(text.data() + i, text.data() + j, v);
            if (r.ec == std::errc() && r.ptr == text.data() + j) n.push_back(v);
        }
        i = j;
    }
    if (n.size() < 16) return glm::mat4(1);
    glm::mat4 m;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) m[col][row] = n[size_t(row * 4 + col)];
    return m;
}

namespace {
std::string MatrixText(const glm::mat4& m) {
    std::string s;
    for (int row = 0; row < 4; ++row)
        s += fmt::format("{:.5f}\t{:.5f}\t{:.5f}\t{:.5f}\n", m[0][row], m[1][row], m[2][row], m[3][row]);
    return s;
}
std::string ToClipboard(std::string s) {
    // A leading minus would be read as a formula by spreadsheets.
    if (!s.empty() && s[0] == '-') s.insert(0, "'");
    SDL_SetClipboardText(s.c_str());
    return s;
}
}  // namespace

std::string CopyToClipboard(const glm::mat4& m) {
    return ToClipboard(MatrixText(m) + " 1");
}

std::string CopyToClipboard(const std::vector<glm::mat4>& ms) {
    std::string s;
    for (size_t i = 0; i < ms.size(); ++i) s += (i ? ";" : "") + MatrixText(ms[i]);
    return ToClipboard(std::move(s));
}

}  // namespace MatrixExtensions
