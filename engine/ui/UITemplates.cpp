/*
 * Fills UI components from the JSON of a template. RegisterUIComponents ties each component name
 * to a loader, which reads its keys through small typed helpers; a missing key or one of the wrong
 * type leaves the field at the value it had. Links to other nodes, and values that should wait for
 * them, go through TemplateContext::Defer and are applied once the tree exists. Deferred functions
 * hold references to the component and the context, so both must still be alive when they run.
 */
#include "engine/ui/UITemplates.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LoopScrollRect.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/SnapScrollView.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <unordered_map>

namespace engine::ui {

namespace {

using json = nlohmann::json;

// Like the helpers after it, returns true only when it wrote to out. Callers pass a member
// directly and rely on it keeping its default: an alpha given as the string "0.5" is ignored, not
// converted. If j is not an object, find yields end() and the key counts as missing.
bool Num(const json& j, const char* key, float& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return false;
    out = it->get<float>();
    return true;
}
bool Int(const json& j, const char* key, int& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return false;
    // Read as a double first, so 3.0 is accepted as 3; a fraction is cut towards zero, 2.9
    // becoming 2 and -2.9 becoming -2.
    out = static_cast<int>(it->get<double>());
    return true;
}
bool Bool(const json& j, const char* key, bool& out) {
    auto it = j.find(key);
    // Takes true and false alone; 0 and 1 are numbers and leave out as it was.
    if (it == j.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}
bool Str(const json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return false;
    // An empty string counts as found. Loaders for which empty means "none given" test for that
    // themselves.
    out = it->get<std::string>();
    return true;
}
bool Vec2(const json& j, const char* key, glm::vec2& out) {
    auto it = j.find(key);
    // Both entries are checked before either is stored, so a bad pair cannot change just one
    // coordinate.
    if (it == j.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
        return false;
    out = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    return true;
}
// "#RRGGBB", "#RRGGBBAA" or [r, g, b, a] with components 0..1.
bool Color(const json& j, const char* key, glm::vec4& out) {
    auto it = j.find(key);
    if (it == j.end()) return false;
    if (it->is_array() && (it->size() == 3 || it->size() == 4)) {
        // Starting from 1 makes the colour opaque when three components are given; an entry that
        // is not a number also stays 1.
        glm::vec4 c(1);
        for (size_t i = 0; i < it->size(); ++i)
            if ((*it)[i].is_number()) c[static_cast<int>(i)] = (*it)[i].get<float>();
        out = c;
        return true;
    }
    if (it->is_string()) {
        std::string s = it->get<std::string>();
        // The leading # is optional. What remains must be six or eight characters, or the colour
        // is left unchanged.
        if (!s.empty() && s[0] == '#') s = s.substr(1);
        if (s.size() != 6 && s.size() != 8) return false;
        glm::vec4 c(1);
        // Takes two hex digits per component: "#FF8000" gives 255, 128 and 0, stored as 1, about
        // 0.502 and 0, with alpha staying 1.
        for (size_t k = 0; k < s.size() / 2; ++k) {
            unsigned v = 0;
            auto r = std::from_chars(s.data() + 2 * k, s.data() + 2 * k + 2, v, 16);
            // Leaves before out is assigned, so a bad digit pair does not produce a half-read
            // colour.
            if (r.ec != std::errc()) return false;
            c[static_cast<int>(k)] = v / 255.0f;
        }
        out = c;
        return true;
    }
    return false;
}
// Looks the string up in the name table, matching case exactly. An absent key is silent, since the
// default is meant to stand; a name not in the table is logged with the template's path and also
// keeps the default.
template <class E>
bool Enum(const json& j, const char* key, E& out, std::initializer_list<std::pair<const char*, E>> names,
          TemplateContext& ctx) {
    std::string s;
    if (!Str(j, key, s)) return false;
    for (auto& [n, v] : names)
        if (s == n) {
            out = v;
            return true;
        }
    Log::Warning("Template {}: unknown {} \"{}\"", ctx.resourcePath(), key, s);
    return false;
}
// A reference to another node's component, resolved once the tree exists.
template <class T, class R>
void Reference(const json& j, const char* key, R& target, TemplateContext& ctx) {
    // Without the key the target stays untouched and nothing is deferred.
    std::string path;
    if (!Str(j, key, path)) return;
    // The path and key are copied because this function has returned by the time the lambda runs.
    // The target is captured by reference and must not move before then.
    ctx.Defer([&target, &ctx, path, key = std::string(key)] {
        GameObject* go = ctx.Find(path);
        // Transform types are taken from the node's transform() and cast, other components are
        // found with GetComponent. A node whose transform is of another type gives null, the same
        // as a missing node.
        T* c =
            go ? (std::is_base_of_v<Transform, T> ? dynamic_cast<T*>(go->transform()) : go->GetComponent<T>())
               : nullptr;
        if (!c) Log::Warning("Template {}: {} \"{}\" not found", ctx.resourcePath(), key, path);
        // Assigned even when nothing was found, so a wrong path clears the target instead of
        // leaving an earlier link.
        target = c;
    });
}

// Shared by the layout groups and Text. The array behind the list lives as long as this object, so
// handing the list to Enum by value copies no entries.
const std::initializer_list<std::pair<const char*, TextAnchor>> kAnchors = {
    {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight}};
// Shared by Slider and Scrollbar.
const std::initializer_list<std::pair<const char*, SliderDirection>> kDirections = {
    {"LeftToRight", SliderDirection::LeftToRight},
    {"RightToLeft", SliderDirection::RightToLeft},
    {"BottomToTop", SliderDirection::BottomToTop},
    {"TopToBottom", SliderDirection::TopToBottom}};

// The keys common to Image, RawImage and Text; their loaders call this first.
void LoadGraphic(Graphic& g, const json& j) {
    Color(j, "color", g.color);
    Bool(j, "raycastTarget", g.raycastTarget);
}

// The part shared by Button, Toggle, Slider, Scrollbar and InputField. Their loaders run it before
// reading their own keys.
void LoadSelectable(Selectable& s, const json& j, TemplateContext& ctx) {
    bool b;
    // b has no initial value, so it may be read only after Bool has returned true.
    if (Bool(j, "interactable", b)) s.SetInteractable(b);
    Enum(j, "transition", s.transition,
         {{"None", Selectable::Transition::None}, {"ColorTint", Selectable::Transition::ColorTint}}, ctx);
    // Each state colour is optional: giving "pressed" alone leaves the other four at their
    // defaults.
    if (auto c = j.find("colors"); c != j.end() && c->is_object()) {
        Color(*c, "normal", s.colors.normalColor);
        Color(*c, "highlighted", s.colors.highlightedColor);
        Color(*c, "pressed", s.colors.pressedColor);
        Color(*c, "selected", s.colors.selectedColor);
        Color(*c, "disabled", s.colors.disabledColor);
    }
    // Naming a targetGraphic, even one that is not found, rules out the fallback below.
    if (j.contains("targetGraphic"))
        Reference<Graphic>(j, "targetGraphic", s.targetGraphic, ctx);
    else
        ctx.Defer([&s] {
            // Looks on the selectable's own node. Waiting until the tree exists means the graphic
            // may be listed after the selectable in the template.
            if (!s.targetGraphic) s.targetGraphic = s.GetComponent<Graphic>();
        });
}

// Accepts four numbers, in the member order of RectOffset, or one number for all sides: 8 gives
// {8, 8, 8, 8}. An array of another length is ignored.
void LoadPadding(RectOffset& p, const json& j) {
    auto it = j.find("padding");
    if (it == j.end()) return;
    if (it->is_array() && it->size() == 4) {
        p = {(*it)[0].get<int>(), (*it)[1].get<int>(), (*it)[2].get<int>(), (*it)[3].get<int>()};
    } else if (it->is_number()) {
        const int v = it->get<int>();
        p = {v, v, v, v};
    }
}

// Serves both ScrollRect and LoopVerticalScrollRect. The four links are resolved later, while the
// plain settings are stored at once, so nothing here may depend on content or viewport being set.
void LoadScrollRect(ScrollRect& s, const json& j, TemplateContext& ctx) {
    Reference<RectTransform>(j, "content", s.content, ctx);
    Reference<RectTransform>(j, "viewport", s.viewport, ctx);
    Reference<Scrollbar>(j, "horizontalScrollbar", s.horizontalScrollbar, ctx);
    Reference<Scrollbar>(j, "verticalScrollbar", s.verticalScrollbar, ctx);
    Bool(j, "horizontal", s.horizontal);
    Bool(j, "vertical", s.vertical);
    Enum(j, "movementType", s.movementType,
         {{"Unrestricted", ScrollRect::MovementType::Unrestricted},
          {"Elastic", ScrollRect::MovementType::Elastic},
          {"Clamped", ScrollRect::MovementType::Clamped}},
         ctx);
    Num(j, "elasticity", s.elasticity);
    Bool(j, "inertia", s.inertia);
    Num(j, "decelerationRate", s.decelerationRate);
    Num(j, "scrollSensitivity", s.scrollSensitivity);
}

// Rows and columns take the same keys, so both register with this loader. Here spacing is a single
// number, unlike in the grid.
void LoadGroup(HorizontalOrVerticalLayoutGroup& g, const json& j, TemplateContext& ctx) {
    LoadPadding(g.padding, j);
    Enum(j, "childAlignment", g.childAlignment, kAnchors, ctx);
    Num(j, "spacing", g.spacing);
    Bool(j, "childForceExpandWidth", g.childForceExpandWidth);
    Bool(j, "childForceExpandHeight", g.childForceExpandHeight);
    Bool(j, "childControlWidth", g.childControlWidth);
    Bool(j, "childControlHeight", g.childControlHeight);
    Bool(j, "reverseArrangement", g.reverseArrangement);
}

}  // namespace

// Must have run before a template with UI components is built. UISystem calls it from Install and
// from Update; the flag makes later calls return at once.
void RegisterUIComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    using CR = ComponentRegistry;

    CR::Register<RectTransform>("RectTransform", [](RectTransform& r, const json& j, TemplateContext&) {
        // Starts from the current layout, so a template that gives just sizeDelta keeps its
        // anchors, pivot and position. The five values are then applied in one SetLayout call.
        glm::vec2 aMin = r.anchorMin(), aMax = r.anchorMax(), pivot = r.pivot(), pos = r.anchoredPosition(),
                  size = r.sizeDelta();
        Vec2(j, "anchorMin", aMin);
        Vec2(j, "anchorMax", aMax);
        Vec2(j, "pivot", pivot);
        Vec2(j, "anchoredPosition", pos);
        Vec2(j, "sizeDelta", size);
        r.SetLayout(aMin, aMax, pivot, pos, size);
    });
    // No camera is read from the template. A ScreenSpaceCamera canvas is drawn with the overlays
    // until it has one.
    CR::Register<Canvas>("Canvas", [](Canvas& c, const json& j, TemplateContext& ctx) {
        Enum(j, "renderMode", c.renderMode,
             {{"ScreenSpaceOverlay", Canvas::RenderMode::ScreenSpaceOverlay},
              {"ScreenSpaceCamera", Canvas::RenderMode::ScreenSpaceCamera}},
             ctx);
        Int(j, "sortingOrder", c.sortingOrder);
        Bool(j, "overrideSorting", c.overrideSorting);
        Num(j, "planeDistance", c.planeDistance);
    });
    CR::Register<CanvasScaler>("CanvasScaler", [](CanvasScaler& s, const json& j, TemplateContext& ctx) {
        Enum(j, "uiScaleMode", s.uiScaleMode,
             {{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
              {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize}},
             ctx);
        Vec2(j, "referenceResolution", s.referenceResolution);
        Num(j, "matchWidthOrHeight", s.matchWidthOrHeight);
        Num(j, "scaleFactor", s.scaleFactor);
    });
    CR::Register<CanvasGroup>("CanvasGroup", [](CanvasGroup& g, const json& j, TemplateContext&) {
        // During drawing this multiplies with the alpha of the groups above: 0.5 inside 0.5 shows
        // at 0.25, unless ignoreParentGroups is set.
        Num(j, "alpha", g.alpha);
        Bool(j, "interactable", g.interactable);
        Bool(j, "blocksRaycasts", g.blocksRaycasts);
        Bool(j, "ignoreParentGroups", g.ignoreParentGroups);
    });
    CR::Register<Image>("Image", [](Image& im, const json& j, TemplateContext& ctx) {
        LoadGraphic(im, j);
        std::string sprite;
        // An empty name is treated like a missing one and keeps the sprite the image already has.
        if (Str(j, "sprite", sprite) && !sprite.empty()) im.sprite = LoadSprite(sprite);
        Enum(j, "imageType", im.type,
             {{"Simple", Image::Type::Simple},
              {"Sliced", Image::Type::Sliced},
              {"Filled", Image::Type::Filled}},
             ctx);
        Enum(j, "fillMethod", im.fillMethod,
             {{"Horizontal", Image::FillMethod::Horizontal},
              {"Vertical", Image::FillMethod::Vertical},
              {"Radial360", Image::FillMethod::Radial360}},
             ctx);
        Num(j, "fillAmount", im.fillAmount);
        Int(j, "fillOrigin", im.fillOrigin);
        Bool(j, "fillClockwise", im.fillClockwise);
        Bool(j, "preserveAspect", im.preserveAspect);
        Bool(j, "fillCenter", im.fillCenter);
        Num(j, "pixelsPerUnitMultiplier", im.pixelsPerUnitMultiplier);
    });
    CR::Register<RawImage>("RawImage", [](RawImage& im, const json& j, TemplateContext&) {
        LoadGraphic(im, j);
        std::string tex;
        if (Str(j, "texture", tex) && !tex.empty()) im.texture = Resources::Load<Texture2D>(tex);
        // Taken only as an array of four; other shapes leave the whole texture rectangle as it
        // was.
        if (auto it = j.find("uvRect"); it != j.end() && it->is_array() && it->size() == 4)
            im.uvRect = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
                         (*it)[3].get<float>()};
        std::string shader;
        if (Str(j, "shader", shader) && !shader.empty()) {
            // The material is created only if the shader is found, otherwise the graphic keeps the
            // one it had. Each RawImage gets a Material of its own, so changing its properties
            // does not affect another image.
            if (Shader* s = Shader::Find(shader)) im.material = NewObject<Material>(s);
        }
    });
    CR::Register<Text>("Text", [](Text& t, const json& j, TemplateContext& ctx) {
        LoadGraphic(t, j);
        Str(j, "text", t.text);
        Int(j, "fontSize", t.fontSize);
        Num(j, "lineSpacing", t.lineSpacing);
        Enum(j, "alignment", t.alignment, kAnchors, ctx);
        Enum(j, "horizontalOverflow", t.horizontalOverflow,
             {{"Wrap", Text::HorizontalWrapMode::Wrap}, {"Overflow", Text::HorizontalWrapMode::Overflow}},
             ctx);
        Enum(j, "verticalOverflow", t.verticalOverflow,
             {{"Truncate", Text::VerticalWrapMode::Truncate}, {"Overflow", Text::VerticalWrapMode::Overflow}},
             ctx);
        // The key and the member differ in name: templates write richText.
        Bool(j, "richText", t.supportRichText);
        std::string font;
        if (Str(j, "font", font) && !font.empty()) {
            // One face per pattern, so every text of it shares the atlas's glyphs.
            static std::unordered_map<std::string, std::shared_ptr<Font>> loaded;
            auto it = loaded.find(font);
            if (it == loaded.end()) {
                auto where = FindFont(font);
                // A failed lookup is stored as null too, so a pattern that matches nothing is
                // searched for and reported once, not for each text that names it. The warning
                // therefore carries the path of the first template that asked.
                it = loaded.emplace(font, where ? Font::Load(*where) : nullptr).first;
                if (!it->second)
                    Log::Warning("Template {}: no font matches \"{}\"; the default font is used",
                                 ctx.resourcePath(), font);
            }
            // Null after a failed lookup, which leaves the text on the default font.
            t.font = it->second;
        }
    });
    // A button has no keys beyond those of a selectable.
    CR::Register<Button>("Button",
                         [](Button& b, const json& j, TemplateContext& ctx) { LoadSelectable(b, j, ctx); });
    CR::Register<Toggle>("Toggle", [](Toggle& t, const json& j, TemplateContext& ctx) {
        LoadSelectable(t, j, ctx);
        bool on;
        // Uses the variant without notification, as loading a template is not a change made by the
        // user.
        if (Bool(j, "isOn", on)) t.SetIsOnWithoutNotify(on);
        Reference<Graphic>(j, "graphic", t.graphic, ctx);
        std::string group;
        if (Str(j, "group", group)) {
            // Not done with Reference because joining goes through SetGroup rather than a plain
            // field. A path that leads to no ToggleGroup is logged and the toggle is given no
            // group.
            ctx.Defer([&t, &ctx, group] {
                GameObject* go = ctx.Find(group);
                ToggleGroup* g = go ? go->GetComponent<ToggleGroup>() : nullptr;
                if (!g) Log::Warning("Template {}: toggle group \"{}\" not found", ctx.resourcePath(), group);
                t.SetGroup(g);
            });
        }
    });
    CR::Register<ToggleGroup>("ToggleGroup", [](ToggleGroup& g, const json& j, TemplateContext&) {
        Bool(j, "allowSwitchOff", g.allowSwitchOff);
    });
    CR::Register<Slider>("Slider", [](Slider& s, const json& j, TemplateContext& ctx) {
        LoadSelectable(s, j, ctx);
        Reference<RectTransform>(j, "fillRect", s.fillRect, ctx);
        Reference<RectTransform>(j, "handleRect", s.handleRect, ctx);
        Enum(j, "direction", s.direction, kDirections, ctx);
        Num(j, "minValue", s.minValue);
        Num(j, "maxValue", s.maxValue);
        Bool(j, "wholeNumbers", s.wholeNumbers);
        // Defaults to the slider's present value, so the deferred call below is harmless when the
        // key is missing.
        float v = s.value();
        Num(j, "value", v);
        // Put off until the tree exists; by then minValue, maxValue and wholeNumbers have been
        // read, wherever they stand in the JSON. v is copied because the loader has returned by
        // that time.
        ctx.Defer([&s, v] { s.SetValueWithoutNotify(v); });
    });
    CR::Register<Scrollbar>("Scrollbar", [](Scrollbar& s, const json& j, TemplateContext& ctx) {
        LoadSelectable(s, j, ctx);
        Reference<RectTransform>(j, "handleRect", s.handleRect, ctx);
        Enum(j, "direction", s.direction, kDirections, ctx);
        Int(j, "numberOfSteps", s.numberOfSteps);
        // Both begin at the scrollbar's present values, so a template may give either one alone.
        float size = s.size(), v = s.value();
        Num(j, "size", size);
        Num(j, "value", v);
        // Size and value are set together once the tree exists, with the size first.
        ctx.Defer([&s, size, v] {
            s.SetSize(size);
            s.SetValueWithoutNotify(v);
        });
    });
    CR::Register<ScrollRect>(
        "ScrollRect", [](ScrollRect& s, const json& j, TemplateContext& ctx) { LoadScrollRect(s, j, ctx); });
    CR::Register<LoopVerticalScrollRect>("LoopVerticalScrollRect",
                                         [](LoopVerticalScrollRect& s, const json& j, TemplateContext& ctx) {
                                             LoadScrollRect(s, j, ctx);
                                             // Must come after LoadScrollRect, which would
                                             // otherwise let "horizontal": true in the template
                                             // turn sideways scrolling on.
                                             s.horizontal = false;
                                             Int(j, "totalCount", s.totalCount);
                                             Num(j, "cellHeight", s.cellHeight);
                                             Num(j, "spacing", s.spacing);
                                             LoadPadding(s.padding, j);
                                         });
    CR::Register<InputField>("InputField", [](InputField& f, const json& j, TemplateContext& ctx) {
        LoadSelectable(f, j, ctx);
        Reference<Text>(j, "textComponent", f.textComponent, ctx);
        Reference<Graphic>(j, "placeholder", f.placeholder, ctx);
        Enum(j, "contentType", f.contentType,
             {{"Standard", InputField::ContentType::Standard},
              {"IntegerNumber", InputField::ContentType::IntegerNumber},
              {"DecimalNumber", InputField::ContentType::DecimalNumber},
              {"Alphanumeric", InputField::ContentType::Alphanumeric},
              {"Name", InputField::ContentType::Name},
              {"EmailAddress", InputField::ContentType::EmailAddress},
              {"Password", InputField::ContentType::Password},
              {"Pin", InputField::ContentType::Pin}},
             ctx);
        Enum(j, "lineType", f.lineType,
             {{"SingleLine", InputField::LineType::SingleLine},
              {"MultiLineSubmit", InputField::LineType::MultiLineSubmit},
              {"MultiLineNewline", InputField::LineType::MultiLineNewline}},
             ctx);
        Int(j, "characterLimit", f.characterLimit);
        Bool(j, "readOnly", f.readOnly);
        std::string text;
        // Waits until the tree exists, so the text arrives after contentType, lineType and
        // characterLimit have been read.
        if (Str(j, "text", text)) ctx.Defer([&f, text] { f.SetTextWithoutNotify(text); });
    });
    CR::Register<Mask>("Mask", [](Mask& m, const json& j, TemplateContext&) {
        // With false the mask's own graphics are not drawn, but its children are still clipped to
        // its rectangle.
        Bool(j, "showMaskGraphic", m.showMaskGraphic);
    });
    // Registered without a loader: the component can be named in a template but takes no keys.
    CR::Register<RectMask2D>("RectMask2D");
    CR::Register<LayoutElement>("LayoutElement", [](LayoutElement& e, const json& j, TemplateContext&) {
        // Sizes left out of the template keep the component's own defaults, so an element may set
        // just one of them.
        Bool(j, "ignoreLayout", e.ignoreLayout);
        Num(j, "minWidth", e.minWidth);
        Num(j, "minHeight", e.minHeight);
        Num(j, "preferredWidth", e.preferredWidth);
        Num(j, "preferredHeight", e.preferredHeight);
        Num(j, "flexibleWidth", e.flexibleWidth);
        Num(j, "flexibleHeight", e.flexibleHeight);
    });
    CR::Register<HorizontalLayoutGroup>(
        "HorizontalLayoutGroup",
        [](HorizontalLayoutGroup& g, const json& j, TemplateContext& ctx) { LoadGroup(g, j, ctx); });
    CR::Register<VerticalLayoutGroup>(
        "VerticalLayoutGroup",
        [](VerticalLayoutGroup& g, const json& j, TemplateContext& ctx) { LoadGroup(g, j, ctx); });
    CR::Register<GridLayoutGroup>(
        "GridLayoutGroup", [](GridLayoutGroup& g, const json& j, TemplateContext& ctx) {
            LoadPadding(g.padding, j);
            Enum(j, "childAlignment", g.childAlignment, kAnchors, ctx);
            Vec2(j, "cellSize", g.cellSize);
            // A pair here, horizontal and vertical; a single number, as the row and column groups
            // take, is ignored.
            Vec2(j, "spacing", g.spacing);
            Enum(j, "constraint", g.constraint,
                 {{"Flexible", GridLayoutGroup::Constraint::Flexible},
                  {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
                  {"FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount}},
                 ctx);
            Int(j, "constraintCount", g.constraintCount);
        });
    CR::Register<ContentSizeFitter>(
        "ContentSizeFitter", [](ContentSizeFitter& f, const json& j, TemplateContext& ctx) {
            // One table for both axes. Being a named local, it keeps its entries alive through
            // both Enum calls.
            const std::initializer_list<std::pair<const char*, ContentSizeFitter::FitMode>> modes = {
                {"Unconstrained", ContentSizeFitter::FitMode::Unconstrained},
                {"MinSize", ContentSizeFitter::FitMode::MinSize},
                {"PreferredSize", ContentSizeFitter::FitMode::PreferredSize}};
            Enum(j, "horizontalFit", f.horizontalFit, modes, ctx);
            Enum(j, "verticalFit", f.verticalFit, modes, ctx);
        });
    CR::Register<EventTrigger>("EventTrigger");
    // Reads its own keys rather than using LoadScrollRect: it takes a viewport but no content or
    // scrollbars, and one scrollDirection in place of the horizontal and vertical switches.
    CR::Register<SnapScroller>("SnapScroller", [](SnapScroller& s, const json& j, TemplateContext& ctx) {
        Reference<RectTransform>(j, "viewport", s.viewport, ctx);
        Enum(j, "scrollDirection", s.scrollDirection,
             {{"Vertical", SnapScroller::Direction::Vertical},
              {"Horizontal", SnapScroller::Direction::Horizontal}},
             ctx);
        // The key is snap although the member is snapEnabled.
        Bool(j, "snap", s.snapEnabled);
        Num(j, "snapDuration", s.snapDuration);
        Num(j, "decelerationRate", s.decelerationRate);
        Num(j, "scrollSensitivity", s.scrollSensitivity);
        Bool(j, "inertia", s.inertia);
        Bool(j, "draggable", s.draggable);
    });
}

}  // namespace engine::ui
