// Image effects on cameras and the temporary render targets they use, checked by reading back
// what was drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "RenderTestScene.h"
#include "engine/core/Log.h"
#include "engine/render/Graphics.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/RenderTexturePool.h"
#include "engine/render/Texture.h"

namespace {

using engine::RenderTexture;
using engine::RenderTexturePool;
using rt::Px;
using rt::RenderTest;

// A bloom of four passes, as an app writes one: bright part, blur across, blur up, composite.
constexpr const char* kBloomShader = R"(
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform sampler2D _BloomTex;
uniform float _Threshold = 0.5;
uniform float _Intensity = 1.0;
#include "engine/BlitVertex.inc"
#ifdef FRAGMENT
in vec2 v_uv;
out vec4 fragColor;
vec4 Blur(vec2 step) {
  return (texture(_MainTex, v_uv - step) + texture(_MainTex, v_uv) + texture(_MainTex, v_uv + step)) / 3.0;
}
#endif
#pragma pass bright
#ifdef FRAGMENT
void main() { vec4 c = texture(_MainTex, v_uv); fragColor = vec4(max(c.rgb - _Threshold, 0.0), 1.0); }
#endif
#pragma pass across
#ifdef FRAGMENT
void main() { fragColor = Blur(vec2(_MainTex_TexelSize.x, 0.0)); }
#endif
#pragma pass up
#ifdef FRAGMENT
void main() { fragColor = Blur(vec2(0.0, _MainTex_TexelSize.y)); }
#endif
#pragma pass composite
#ifdef FRAGMENT
void main() { fragColor = vec4(texture(_MainTex, v_uv).rgb + texture(_BloomTex, v_uv).rgb * _Intensity, 1.0); }
#endif
)";

class Bloom : public engine::Behaviour<Bloom, engine::ImageEffect> {
public:
    // Must be set before the effect first runs, because OnRenderImage uses it without a null
    // check.
    engine::Ref<engine::Material> material;
    void OnRenderImage(RenderTexture* src, RenderTexture* dst) override {
        engine::Material* m = material.get();
        m->SetFloat("_Threshold", 0.5f);
        m->SetFloat("_Intensity", 2.0f);
        // Two targets are needed because a blur pass cannot read the target it is writing. They
        // take the source's size and format, and need no depth since only full-target blits go
        // into them.
        RenderTexture* a = RenderTexture::GetTemporary(src->width(), src->height(), 0, src->format());
        RenderTexture* b = RenderTexture::GetTemporary(src->width(), src->height(), 0, src->format());
        engine::Graphics::Blit(src, a, m, 0);
        engine::Graphics::Blit(a, b, m, 1);
        // The second blur writes back into a, overwriting the bright part, which nothing reads any
        // more. From here a holds the finished glow.
        engine::Graphics::Blit(b, a, m, 2);
        m->SetTexture("_BloomTex", a);
        engine::Graphics::Blit(src, dst, m, 3);
        // Released only after the composite, which still samples a. Every call has to give both
        // back, or the pool's in-use count would grow each frame.
        RenderTexture::ReleaseTemporary(a);
        RenderTexture::ReleaseTemporary(b);
    }
};

// c × scale + offset, one pass.
class Affine : public engine::Behaviour<Affine, engine::ImageEffect> {
public:
    engine::Ref<engine::Material> material;
    float scale = 1.0f, offset = 0.0f;
    // When set, the effect throws before touching dst, so the camera has to cope with an effect
    // that produced nothing.
    bool fail = false;
    void OnRenderImage(RenderTexture* src, RenderTexture* dst) override {
        if (fail) throw std::runtime_error("broken effect");
        material->SetFloat("_Scale", scale);
        material->SetFloat("_Offset", offset);
        engine::Graphics::Blit(src, dst, material.get());
    }
};

// A single pass, which is why Affine calls Blit without a pass number.
constexpr const char* kAffineShader = R"(
uniform sampler2D _MainTex;
uniform float _Scale;
uniform float _Offset;
#include "engine/BlitVertex.inc"
#ifdef FRAGMENT
in vec2 v_uv;
out vec4 fragColor;
void main() { fragColor = vec4(texture(_MainTex, v_uv).rgb * _Scale + _Offset, 1.0); }
#endif
)";

engine::Material* ShaderMaterial(const char* name, const char* source) {
    return engine::NewObject<engine::Material>(engine::Shader::FromSource(name, source));
}

TEST_F(RenderTest, TemporaryTargetsAreReusedByKindAndFreedWhenIdle) {
    RenderTexture* a = RenderTexture::GetTemporary(64, 32);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width(), 64);
    EXPECT_EQ(a->depthBits(), 0);
    RenderTexture::ReleaseTemporary(a);
    // This call also takes a out again, so it counts among the five targets in use below.
    EXPECT_EQ(RenderTexture::GetTemporary(64, 32), a);           // the released one again
    RenderTexture* b = RenderTexture::GetTemporary(64, 32);      // a is taken: another
    RenderTexture* c = RenderTexture::GetTemporary(64, 32, 24);  // with depth: another kind
    RenderTexture* d = RenderTexture::GetTemporary(32, 64);      // another size
    // Same size and depth as a, but another format, which also makes it a different kind.
    RenderTexture* f = RenderTexture::GetTemporary(64, 32, 0, engine::RenderTextureFormat::ARGBFloat);
    for (RenderTexture* t : {b, c, d, f}) {
        ASSERT_NE(t, nullptr);
        EXPECT_NE(t, a);
    }
    EXPECT_NE(b, c);
    EXPECT_EQ(c->depthBits(), 24);
    EXPECT_EQ(RenderTexturePool::inUse(), 5);
    // All but f go back; f stays out to show that idle time only counts for released targets.
    for (RenderTexture* t : {a, b, c, d}) RenderTexture::ReleaseTemporary(t);
    // These references do not keep their targets alive: they turn false once the pool has
    // destroyed the object, which is what the checks below rely on.
    engine::Ref<RenderTexture> released(a), held(f);
    // Exactly the idle limit, so the released targets must still exist; the single step after it
    // crosses the limit.
    app->Step(RenderTexturePool::kIdleFrames);
    EXPECT_TRUE(released);  // idle, not yet long enough
    EXPECT_EQ(RenderTexturePool::size(), 5);
    app->Step();
    EXPECT_FALSE(released);
    EXPECT_TRUE(held);  // never released: still its holder's
    EXPECT_EQ(RenderTexturePool::size(), 1);

    engine::LogCapture log;
    // The first release is valid, as f was still held. Only the second one should be logged.
    RenderTexture::ReleaseTemporary(f);
    RenderTexture::ReleaseTemporary(f);
    EXPECT_TRUE(log.Contains("released twice"));
    // Created directly rather than through GetTemporary, so the pool does not know it.
    RenderTexture::ReleaseTemporary(engine::NewObject<RenderTexture>(8, 8));
    EXPECT_TRUE(log.Contains("not a temporary target"));
    EXPECT_EQ(RenderTexture::GetTemporary(0, 32), nullptr);
}

TEST_F(RenderTest, BloomPassesBlurAndCompositeLikeTheCpuReference) {
    auto* target = engine::NewObject<RenderTexture>(80, 60);
    camera->targetTexture = target;
    // White and dim-red quads: only the white passes the threshold.
    Quad({-1, 0, 10}, 2, MakeMaterial("engine/Unlit", {1, 1, 1, 1}));
    Quad({2.5f, 0, 10}, 2, MakeMaterial("engine/Unlit", {0.4f, 0, 0, 1}));
    auto* bloom = camera->gameObject()->AddComponent<Bloom>();
    bloom->material = ShaderMaterial("test/Bloom", kBloomShader);
    // The first frame is drawn without the effect, giving the exact picture the bloom will receive
    // as its source. The CPU reference starts from it.
    bloom->SetEnabled(false);
    app->Step();
    const engine::Image scene = target->ReadPixels();
    bloom->SetEnabled(true);
    app->Step();
    const engine::Image out = target->ReadPixels();
    ASSERT_EQ(out.width, 80);
    EXPECT_EQ(RenderTexturePool::inUse(), 0);

    // The same four steps on the CPU, in 0..1, clamping at the edges as the targets sample.
    const int w = scene.width, h = scene.height;
    // Reads one channel of an image stored row by row, three floats per pixel. With w = 80, pixel
    // (2, 1) channel 0 is at (80 + 2) * 3 = 246, and x = -1 reads column 0.
    auto at = [&](const std::vector<float>& img, int x, int y, int ch) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return img[(static_cast<size_t>(y) * w + x) * 3 + ch];
    };
    std::vector<float> src(static_cast<size_t>(w) * h * 3), bright(src.size()), across(src.size()),
        up(src.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                const size_t i = (static_cast<size_t>(y) * w + x) * 3 + ch;
                src[i] = scene.Pixel(x, y)[ch] / 255.0f;
                bright[i] = std::max(src[i] - 0.5f, 0.0f);
            }
    // The GPU targets hold 8 bits between passes: round as they do.
    auto quantise = [](float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f; };
    // White leaves 1.0 - 0.5 = 0.5, which is 127.5 of 255 and rounds to 128. The dim red's 0.4
    // falls below the threshold and becomes 0.
    for (float& v : bright) v = quantise(v);
    // Each blur reads one finished buffer and writes another, like the two GPU targets. Just
    // outside a vertical edge of the white quad the result is 128 / 3, rounded to 43.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int ch = 0; ch < 3; ++ch)
                across[(static_cast<size_t>(y) * w + x) * 3 + ch] = quantise(
                    (at(bright, x - 1, y, ch) + at(bright, x, y, ch) + at(bright, x + 1, y, ch)) / 3.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int ch = 0; ch < 3; ++ch)
                up[(static_cast<size_t>(y) * w + x) * 3 + ch] = quantise(
                    (at(across, x, y - 1, ch) + at(across, x, y, ch) + at(across, x, y + 1, ch)) / 3.0f);
    int worst = 0, glowing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            for (int ch = 0; ch < 3; ++ch) {
                // The factor 2 matches the _Intensity set in Bloom and must change with it. Beside
                // the white quad's edge, away from its corners, black becomes 2 * 43 = 86; inside
                // the quad the sum is capped at 1.
                const float expect = std::min(at(src, x, y, ch) + 2.0f * at(up, x, y, ch), 1.0f);
                worst = std::max(worst,
                                 std::abs(out.Pixel(x, y)[ch] - static_cast<int>(std::lround(expect * 255))));
            }
            // A glow: light where the scene had none.
            if (scene.Pixel(x, y)[1] == 0 && out.Pixel(x, y)[1] > 0) ++glowing;
        }
    // Two steps of 255 are allowed for rounding differences between GPU and CPU.
    EXPECT_LE(worst, 2);
    // Guards against a bloom that adds nothing outside the quads. Green is counted because the red
    // quad has none, so it can only come from the white one.
    EXPECT_GT(glowing, 0);
    // The dim red quad passes through untouched; black far away stays black.
    const glm::vec3 red = camera->WorldToScreenPoint({2.5f, 0, 10});
    EXPECT_EQ(out.Pixel(static_cast<int>(red.x), static_cast<int>(red.y))[0],
              scene.Pixel(static_cast<int>(red.x), static_cast<int>(red.y))[0]);
    EXPECT_EQ(out.Pixel(0, 0)[1], 0);
}

TEST_F(RenderTest, EffectsRunInComponentOrderInsideTheViewportOverWhatLiesBelow) {
    // A camera below fills the screen with blue; the effect camera draws the right half over it.
    auto* below = engine::GameObject::Create("below")->AddComponent<engine::Camera>();
    below->depth = -1;
    below->backgroundColor = {0, 0, 1, 1};
    // Clearing depth alone keeps the blue already drawn, which then becomes the input of the
    // effects.
    camera->clearFlags = engine::CameraClearFlags::Depth;
    camera->rect = {0.5f, 0.0f, 0.5f, 1.0f};
    engine::Material* affine = ShaderMaterial("test/Affine", kAffineShader);
    // Added first, so it must run first. In the other order red would be (0 + 0.25) * 0.5 = 0.125
    // instead of 0.25.
    auto* halve = camera->gameObject()->AddComponent<Affine>();
    halve->material = affine;
    halve->scale = 0.5f;
    auto* lift = camera->gameObject()->AddComponent<Affine>();
    // A copy of the material, so the two effects do not share their scale and offset values.
    lift->material = engine::NewObject<engine::Material>(*affine);
    lift->offset = 0.25f;
    app->Step();
    // Blue halved then lifted: (0.25, 0.25, 0.75).
    EXPECT_TRUE(app->ReadPixel(150, 50).Near(Px(64, 64, 191), 1)) << app->ReadPixel(150, 50);
    // Outside the effect camera's rect, so the blue must be unchanged.
    EXPECT_EQ(app->ReadPixel(50, 50), Px(0, 0, 255));
    EXPECT_EQ(RenderTexturePool::inUse(), 0);

    halve->SetEnabled(false);  // a disabled effect is left out
    app->Step();
    // Only the lift remains: 0 + 0.25 gives 64, and blue's 1.25 is capped at 255.
    EXPECT_TRUE(app->ReadPixel(150, 50).Near(Px(64, 64, 255), 1)) << app->ReadPixel(150, 50);

    halve->SetEnabled(true);
    halve->fail = true;  // a throwing effect is logged and passed over
    engine::LogCapture log;
    app->Step();
    EXPECT_TRUE(log.Contains("OnRenderImage: broken effect"));
    // Same colours as with halve disabled: the lift still receives the unaltered picture.
    EXPECT_TRUE(app->ReadPixel(150, 50).Near(Px(64, 64, 255), 1)) << app->ReadPixel(150, 50);
    // The throw must not leave any temporary target checked out.
    EXPECT_EQ(RenderTexturePool::inUse(), 0);
}

}  // namespace
