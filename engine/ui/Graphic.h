#pragma once
// Drawable UI elements: Image (sprite, colour, fill), RawImage (a texture or a material of its own,
// with a UV rectangle), Text. Each builds a small mesh in its rectangle's local coordinates; the UI
// renderer turns it to screen pixels and batches it. Fields are plain members: the mesh is rebuilt
// from them when drawn (text layout is cached until its inputs change).

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine::ui {

// A picture of a texture: a pixel rectangle of it and a nine-slice border (left, bottom, right, top pixels).
class Sprite : public Object {
public:
    Ref<Texture2D> texture;
    Rect rect;            // pixels in the texture, origin lower left
    glm::vec4 border{0};  // left, bottom, right, top in pixels
    float pixelsPerUnit = 100;
    static Sprite* Create(Texture2D* texture, glm::vec4 border = glm::vec4(0));
    glm::vec4 uv() const;  // u0, v0, u1, v1
};

// Loads "path" as a sprite from a picture resource; a sibling "path.sprite.json" may give
// {"border": [l, b, r, t]}. Null and a log line when the picture is missing.
Sprite* LoadSprite(std::string_view path);

struct UIVertex {
    glm::vec2 position;  // local coordinates, then screen pixels
    glm::vec2 uv;
    glm::vec4 color;
    float mode;  // 0: colour texture, 1: glyph coverage from the font atlas
};

class VertexHelper {
public:
    std::vector<UIVertex>
        vertices;  // quads: 4 vertices each (lower left, upper left, upper right, lower right)
    void Clear() { vertices.clear(); }
    void AddQuad(glm::vec2 mn, glm::vec2 mx, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color,
                 float mode = 0);
    // A triangle as a degenerate quad (the last vertex repeated).
    void AddTriangle(const UIVertex& a, const UIVertex& b, const UIVertex& c);
};

class Canvas;

class Graphic : public Component {
public:
    glm::vec4 color{1, 1, 1, 1};
    bool raycastTarget = true;
    // Extra colour multiplier owned by the selectables' colour transitions (not by the dialog code).
    glm::vec4 tint{1, 1, 1, 1};

    RectTransform* rectTransform() const { return RectOf(gameObject()); }
    Canvas* canvas() const;
    // The texture the mesh samples; null for white.
    virtual Texture* mainTexture() const { return nullptr; }
    // A material of its own (RawImage); null for the UI default.
    virtual Material* materialForRendering() const { return nullptr; }
    // Fills `vh` with the mesh in local coordinates (colour without tint and group alpha).
    virtual void PopulateMesh(VertexHelper& vh) = 0;
    // Whether a screen point (pixels) hits it, beyond lying in its rectangle.
    virtual bool Raycast(glm::vec2 screenPoint) const { return true; }

    // Preferred size for layout groups (canvas units).
    virtual float preferredWidth() const { return 0; }
    virtual float preferredHeight() const { return 0; }

    // Draw order within its canvas, from the last render (or -1 when not drawn).
    int depth() const { return depth_; }

    void CrossFadeColor(glm::vec4 target) { tint = target; }

public:
    int depth_ = -1;  // written by the renderer
};

class Image : public Behaviour<Image, Graphic> {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    enum class OriginHorizontal { Left, Right };
    enum class OriginVertical { Bottom, Top };

    Ref<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    int fillOrigin = 0;  // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial360: 0 bottom, 1
                         // right, 2 top, 3 left
    bool fillClockwise = true;
    bool preserveAspect = false;
    bool fillCenter = true;
    // Nine-slice borders are divided by this: 0.5 draws them twice as large (rounder ends on a tall bar).
    float pixelsPerUnitMultiplier = 1;

    Texture* mainTexture() const override;
    void PopulateMesh(VertexHelper& vh) override;
    void SetNativeSize();
    float preferredWidth() const override;
    float preferredHeight() const override;
};

class RawImage : public Behaviour<RawImage, Graphic> {
public:
    Ref<Texture> texture;
    Rect uvRect{0, 0, 1, 1};
    Ref<Material>
        material;  // drawn with this material when set ("_MainTex" is set to `texture` when that is set)

    Texture* mainTexture() const override;
    Material* materialForRendering() const override { return material.get(); }
    void PopulateMesh(VertexHelper& vh) override;
    void SetNativeSize();
};

class Text : public Behaviour<Text, Graphic> {
public:
    enum class HorizontalWrapMode { Wrap, Overflow };
    enum class VerticalWrapMode { Truncate, Overflow };

    std::string text;
    std::shared_ptr<Font> font;  // the default font (fontconfig's Chinese face) when null
    int fontSize = 30;
    float lineSpacing = 1;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool supportRichText = true;

    Text() { raycastTarget = true; }

    Texture* mainTexture() const override;
    void PopulateMesh(VertexHelper& vh) override;
    float preferredWidth() const override;
    float preferredHeight() const override;  // wrapped at the current width
    // The laid-out glyphs for the current inputs (cached).
    const TextLayoutResult& Layout();
    Font* ResolvedFont() const;

private:
    struct Cache {
        std::string text;
        int fontSize = -1;
        float lineSpacing = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool wrap = false, rich = false;
        Rect rect;
        glm::vec4 color{-1};
        const Font* font = nullptr;
        TextLayoutResult result;
    };
    Cache cache_;
    // Layout groups ask for the preferred size of every text on every layout pass; shaping
    // and breaking the same text again each time is what they would otherwise cost.
    struct SizeCache {
        uint64_t fontId = 0;
        std::string text;
        int fontSize = -1;
        float lineSpacing = 0;
        bool wrap = false, rich = false;
        float wrapWidth = -1;
        glm::vec2 size{0};
    };
    mutable SizeCache widthCache_, heightCache_;
    glm::vec2 PreferredSize(SizeCache& cache, bool wrap, float wrapWidth) const;
    TextSettings Settings() const;
};

// The font atlas as a texture (single channel), shared by every Text.
Texture* FontAtlasTexture();

}  // namespace engine::ui
