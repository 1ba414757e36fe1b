/*
 * Runs the UI's share of a frame and turns canvases into OpenGL draw calls. Update stores the
 * input, lays the canvases out, routes pointers and keys to the EventSystem and steps the tweens
 * last; Render and RenderForCamera choose root canvases and hand them to one shared Renderer. The
 * Renderer walks each canvas tree, appends the graphics' quads to a single vertex list cut into
 * batches, then uploads that list and draws it batch by batch. Canvases, input, clock and counters
 * live in one State that is created on first use.
 */
#include "engine/ui/UISystem.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/player/Player.h"
#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Tween.h"
#include "engine/ui/UITemplates.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {

struct State {
    // An entry can turn null while it is listed; CanvasesInDrawOrder and UnregisterCanvas sweep
    // such entries out.
    std::vector<Ref<Canvas>> canvases;
    UIInput input;
    float now = 0;
    // Render zeroes drawCalls and Flush adds to it, whereas Flush overwrites quads.
    int drawCalls = 0, quads = 0;
};
State& S() {
    static State s;
    return s;
}

// ---------------------------------------------------------------- batching

struct Batch {
    Texture* texture = nullptr;  // null: white
    Material* material = nullptr;
    Rect clip;  // pixels
    // Kept apart from clip because an empty rectangle is a real clip that hides the batch, while
    // false here means no clipping.
    bool clipped = false;
    // Counted in quads: quad q owns vertices 4q to 4q + 3 and indices 6q to 6q + 5.
    size_t firstQuad = 0, quadCount = 0;
};

class Renderer {
public:
    void Draw(const std::vector<Canvas*>& canvases, int w, int h);

private:
    void Walk(Transform* t, float alpha, const Rect* clip);
    void Emit(Graphic& g, float alpha, const Rect* clip);
    void Flush(int w, int h);
    bool EnsureGl();
    Texture* WhiteTexture();

    std::vector<UIVertex> verts_;
    std::vector<Batch> batches_;
    VertexHelper vh_;
    // Paint position given to the next graphic; Draw restarts it at 0 for each canvas.
    int depth_ = 0;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0, generation_ = 0;
    // Room reserved in the GL buffers, in quads for the indices and bytes for the vertices. Flush
    // reallocates when a frame needs more.
    size_t iboQuads_ = 0, vboBytes_ = 0;
    Ref<Texture2D> white_;
};

Renderer& R() {
    static Renderer r;
    return r;
}

// Made on first use and kept. Sampling white leaves the vertex colour as it is, so untextured
// graphics can use the same shader as pictures.
Texture* Renderer::WhiteTexture() {
    if (!white_) {
        white_ = NewObject<Texture2D>(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) white_->SetPixel(x, y, {1, 1, 1, 1});
        white_->Apply();
    }
    return white_.get();
}

// Appends the graphic's mesh, moved to world space, and joins it to the last batch if clip,
// material and texture allow. Earlier batches are not considered: joining one would paint this
// graphic beneath what came in between.
void Renderer::Emit(Graphic& g, float alpha, const Rect* clip) {
    // Numbered before the early returns, so a graphic that yields no quads still has its place in
    // the order.
    g.depth_ = depth_++;
    vh_.Clear();
    g.PopulateMesh(vh_);
    if (vh_.vertices.empty()) return;
    const glm::mat4& m = g.transform()->localToWorldMatrix();
    const glm::vec4 mul = g.tint * glm::vec4(1, 1, 1, alpha);
    Texture* tex = g.mainTexture();
    Material* mat = g.materialForRendering();
    // Text quads read the font atlas only, so they join a batch of any texture; a batch of text alone has
    // no texture yet (null) and takes the first picture that joins it. A picture without a texture is white.
    const bool textOnly = tex == FontAtlasTexture() && !mat;
    // The default shader multiplies by the vertex colour and blends by alpha, so a quad whose
    // corners are all transparent leaves the target as it was: skip it (an invisible full-screen
    // panel would otherwise cost a full-screen blend). A material's shader may draw otherwise.
    if (!mat) {
        auto& vs = vh_.vertices;
        // Compacts in place, with q reading and kept writing. If the middle one of three quads is
        // transparent, vertices 8 to 11 move to 4 to 7 and the list shrinks from 12 to 8.
        size_t kept = 0;
        for (size_t q = 0; q + 3 < vs.size(); q += 4) {
            bool seen = false;
            for (size_t k = q; k < q + 4; ++k) seen |= vs[k].color.a * mul.a > 0.0f;
            if (!seen) continue;
            if (kept != q) std::copy_n(vs.begin() + std::ptrdiff_t(q), 4, vs.begin() + std::ptrdiff_t(kept));
            kept += 4;
        }
        vs.resize(kept);
        if (vs.empty()) return;
    }
    // From here a null texture without a material means "text so far, no picture yet", which is
    // why a plain picture must be given the white one.
    if (textOnly)
        tex = nullptr;
    else if (!tex && !mat)
        tex = WhiteTexture();
    Batch* b = batches_.empty() ? nullptr : &batches_.back();
    // Clips are compared by value, since the pointer leads to a local of some Walk call. With
    // equal clips and no material, the sequence text, picture A, text, picture B makes two
    // batches: A claims the batch the first text opened, the second text joins it, and B opens
    // another.
    const bool sameClip = b && b->clipped == (clip != nullptr) && (!clip || b->clip == *clip);
    const bool compatible =
        b && sameClip && b->material == mat && (textOnly || b->texture == tex || b->texture == nullptr);
    if (!compatible) {
        batches_.push_back({tex, mat, clip ? *clip : Rect{}, clip != nullptr, verts_.size() / 4, 0});
        // Fetched again because push_back may have moved the batches.
        b = &batches_.back();
    } else if (!textOnly && b->texture == nullptr) {
        b->texture = tex;
    }
    for (const UIVertex& v : vh_.vertices) {
        // Transforming here rather than in the shader lets quads of differently placed graphics
        // share one draw call.
        const glm::vec4 p = m * glm::vec4(v.position, 0, 1);
        verts_.push_back({{p.x, p.y}, v.uv, v.color * mul, v.mode});
    }
    b->quadCount += vh_.vertices.size() / 4;
}

// Emits a node's own graphics before its children, so children paint over their parent. An
// inactive node ends the walk for its whole subtree; alpha and clip are handed down and do not
// affect siblings.
void Renderer::Walk(Transform* t, float alpha, const Rect* clip) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return;
    if (auto* cg = go->GetComponent<CanvasGroup>(); cg && cg->enabled())
        alpha = cg->ignoreParentGroups ? cg->alpha : alpha * cg->alpha;
    auto* mask = go->GetComponent<Mask>();
    // A mask that hides its graphic still clips the children, and its graphics still take a depth
    // number although nothing is emitted.
    const bool hideSelf = mask && mask->enabled() && !mask->showMaskGraphic;
    for (auto& c : go->components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (!g || !g->enabled()) continue;
        if (hideSelf) {
            g->depth_ = depth_++;
            continue;
        }
        Emit(*g, alpha, clip);
    }
    // Lives in this call's frame, which outlasts the recursion below; Emit copies the rectangle
    // into the batch.
    Rect inner;
    const Rect* childClip = clip;
    if (ClipsChildren(go)) {
        if (auto* rt = RectOf(go)) {
            inner = rt->WorldRect();
            if (clip) {
                const glm::vec2 mn = glm::max(inner.min(), clip->min()),
                                mx = glm::min(inner.max(), clip->max());
                // Rectangles that do not overlap give a maximum below the minimum. Raising it
                // makes the clip empty instead of negative: a left edge of 100 and a right edge of
                // 80 become width 0, and Flush skips the batch.
                inner = Rect::MinMax(mn, glm::max(mn, mx));
            }
            childClip = &inner;
        }
    }
    for (Transform* c : t->children()) Walk(c, alpha, childClip);
}

// Creates the vertex array and buffers on first use and again when the device generation has
// changed. Returns false without a current device, and Flush then draws nothing.
bool Renderer::EnsureGl() {
    if (!GraphicsDevice::Current()) return false;
    if (vao_ && generation_ == GraphicsDevice::Generation()) return true;
    generation_ = GraphicsDevice::Generation();
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(UIVertex);
    // The locations 0 position, 1 mode, 2 uv and 3 colour must match the inputs of the shaders
    // drawn with. The vertex array records them together with the index buffer binding.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UIVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UIVertex, mode)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UIVertex, color)));
    glBindVertexArray(0);
    // The new buffers have no storage yet; zero sizes make the next Flush allocate it.
    iboQuads_ = 0;
    vboBytes_ = 0;
    return true;
}

void Renderer::Flush(int w, int h) {
    S().quads = static_cast<int>(verts_.size() / 4);
    if (verts_.empty() || !EnsureGl()) return;
    Shader* shader = Shader::Find("ui/Default");
    if (!shader) return;
    const size_t quads = verts_.size() / 4;
    // This also brings back the index buffer filled below. The GL_ARRAY_BUFFER binding is not part
    // of a vertex array, so it is bound separately.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const size_t bytes = verts_.size() * sizeof(UIVertex);
    if (bytes > vboBytes_) {
        // Reserving twice the need keeps a slowly growing UI from reallocating on each frame.
        vboBytes_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts_.data());
    // The index pattern is the same for every quad, so the buffer is rewritten only when it is too
    // short. Quad 1 gets 4, 5, 6 and 4, 6, 7, which requires its corners to be listed in order
    // around the quad.
    if (quads > iboQuads_) {
        iboQuads_ = quads * 2;
        std::vector<uint32_t> idx(iboQuads_ * 6);
        for (size_t q = 0; q < iboQuads_; ++q) {
            const uint32_t b = static_cast<uint32_t>(q * 4);
            const uint32_t k[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            std::copy(k, k + 6, idx.begin() + static_cast<std::ptrdiff_t>(q * 6));
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
                     GL_STATIC_DRAW);
    }
    // The canvases are laid out for the screen; a target of another size (a camera's texture) gets the same
    // picture scaled to it.
    const glm::vec2 screen = Canvas::ScreenSize();
    // A 1080 × 1920 screen drawn into a 540 × 960 target gives 0.5 for both; the projection then
    // spans 540 / 0.5 = 1080 units, so the whole layout fits.
    const float sx = screen.x > 0 ? w / screen.x : 1.0f, sy = screen.y > 0 ? h / screen.y : 1.0f;
    Shader::BuiltIns builtIns;
    builtIns.projection = glm::ortho(0.0f, w / sx, 0.0f, h / sy, -1.0f, 1.0f);
    builtIns.screenParams = {static_cast<float>(w), static_cast<float>(h), 1.0f / w, 1.0f / h};
    ShaderProperties block;
    block.Set("_FontTex", Ref<Texture>(FontAtlasTexture()));
    for (const Batch& b : batches_) {
        if (b.quadCount == 0) continue;
        if (b.clipped) {
            if (b.clip.width <= 0 || b.clip.height <= 0) continue;
            glEnable(GL_SCISSOR_TEST);
            // Clips are in screen pixels but glScissor takes target pixels: at sx = 0.5 a clip at
            // x = 101 of width 50 starts at 50 and is 25 wide.
            glScissor(static_cast<GLint>(std::floor(b.clip.x * sx)),
                      static_cast<GLint>(std::floor(b.clip.y * sy)),
                      static_cast<GLsizei>(std::ceil(b.clip.width * sx)),
                      static_cast<GLsizei>(std::ceil(b.clip.height * sy)));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        Shader* s = shader;
        const ShaderProperties* matProps = nullptr;
        RenderState state = shader->pass(0).state;
        if (b.material && b.material->shader()) {
            s = b.material->shader();
            matProps = &b.material->properties();
            state = b.material->StateOfPass(0);
            // A material keeps its other state, but depth and culling are overridden: paint order
            // alone decides what covers what, and a mirrored quad still shows.
            state.zTest = CompareFunction::Always;
            state.zWrite = false;
            state.cull = CullMode::Off;
        }
        block.Set("_MainTex", Ref<Texture>(b.texture ? b.texture
                                                     : (b.material && b.material->mainTexture()
                                                            ? b.material->mainTexture()
                                                            : WhiteTexture())));
        // A batch whose shader does not bind is skipped and not counted as a draw call.
        if (!s->Bind(0, builtIns, &block, matProps, state)) continue;
        glBindVertexArray(vao_);
        // The last argument is a byte offset into the index buffer: a batch starting at quad 10
        // begins at 10 × 6 × 4 = 240.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(b.firstQuad * 6 * sizeof(uint32_t)));
        ++S().drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    // Leave the usual state behind (blending off, depth test and writes on) for whatever draws next.
    ApplyRenderState(RenderState{});
}

void Renderer::Draw(const std::vector<Canvas*>& canvases, int w, int h) {
    // The atlas may start over while meshes are built; then build once more so no quad points at lost glyphs.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const uint32_t gen = GlyphAtlas::Shared().Generation();
        verts_.clear();
        batches_.clear();
        for (Canvas* c : canvases) {
            depth_ = 0;
            Walk(c->transform(), 1.0f, nullptr);
        }
        if (GlyphAtlas::Shared().Generation() == gen) break;
    }
    Flush(w, h);
}

}  // namespace

void UISystem::RegisterCanvas(Canvas* c) {
    auto& v = S().canvases;
    // Registering a canvas twice keeps one entry, so it is not drawn twice.
    if (std::none_of(v.begin(), v.end(), [&](const Ref<Canvas>& r) { return r.get() == c; }))
        v.emplace_back(c);
}

void UISystem::UnregisterCanvas(Canvas* c) {
    std::erase_if(S().canvases, [&](const Ref<Canvas>& r) { return !r || r.get() == c; });
}

std::vector<Canvas*> UISystem::CanvasesInDrawOrder() {
    std::vector<Canvas*> out;
    std::erase_if(S().canvases, [](const Ref<Canvas>& r) { return !r; });
    // Nested canvases are left out because Walk reaches them through their root.
    for (auto& r : S().canvases)
        if (r->isActiveAndEnabled() && r->isRootCanvas()) out.push_back(r.get());
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        const bool ca = a->renderMode == Canvas::RenderMode::ScreenSpaceCamera;
        const bool cb = b->renderMode == Canvas::RenderMode::ScreenSpaceCamera;
        // The mode outranks sortingOrder: an overlay of order -5 still follows a camera canvas of
        // order 10. Equal orders keep their registration order through the stable sort.
        if (ca != cb) return ca;
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

void UISystem::UpdateLayout() {
    const glm::vec2 screen = Canvas::ScreenSize();
    for (Canvas* c : CanvasesInDrawOrder()) {
        // The screen size goes in first, as the layout below the canvas depends on its size.
        c->ApplyScreen(screen);
        LayoutRebuilder::RebuildAllBelow(c->transform());
    }
}

// The order matters: layout comes before the pointers, so they are tested against this frame's
// rectangles, and the input is stored before event handlers can ask for it through CurrentInput.
void UISystem::Update(const UIInput& input, float deltaTime, float unscaledDeltaTime) {
    RegisterUIComponents();
    State& s = S();
    s.input = input;
    s.now += std::max(0.0f, unscaledDeltaTime);
    Canvas::SetScreenSize(input.screenSize);
    UpdateLayout();
    EventSystem& es = EventSystem::Current();
    std::vector<int> present;
    for (const UIPointer& p : input.pointers) {
        present.push_back(p.id);
        // The wheel goes to pointer 0 alone, so several touches do not multiply one scroll.
        es.ProcessPointer(p.id, p.position, p.pressed, p.id == 0 ? input.scrollDelta : glm::vec2(0), s.now);
    }
    es.ReleaseMissingPointers(present, s.now);
    es.ProcessKeys(input.keys);
    es.UpdateSelected();
    TweenRunner::Default().Update(deltaTime, unscaledDeltaTime);
}

void UISystem::UpdateFromEngineInput() {
    UIInput in;
    in.screenSize = {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    bool mouseListed = false;
    for (const Touch& t : Input::touches()) {
        // An ended touch is still passed on, as not pressed, so its release is seen at its last
        // position.
        const bool down = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        in.pointers.push_back({t.fingerId, t.position, down});
        mouseListed |= t.fingerId == 0;
    }
    // The mouse hovers as pointer 0 while no button is held.
    if (!mouseListed) in.pointers.push_back({0, glm::vec2(Input::mousePosition()), false});
    in.scrollDelta = Input::mouseScrollDelta();
    in.text = Input::inputString();
    for (KeyCode k : Input::keysPressedThisFrame()) in.keys.push_back(static_cast<int>(k));
    Update(in, Time::deltaTime(), Time::unscaledDeltaTime());
}

void UISystem::Install(Player& player) {
    // Done here as well as in Update, so templates can be built before the first frame; repeated
    // calls return at once.
    RegisterUIComponents();
    player.AddAfterInput([] { UpdateFromEngineInput(); });
    // Tweens end with the scene they animate: the tasks awaiting them are cancelled and run to
    // their end instead of staying suspended, and none steps the next run's scene.
    player.AddShutdown([] { TweenRunner::Default().KillAll(); });
    RenderPipeline::AddScreenOverlay(100, [](int w, int h) { Render(w, h); });
    RenderPipeline::AddCameraUnderlay([](Camera& camera, int w, int h) { RenderForCamera(camera, w, h); });
}

void UISystem::Render(int w, int h) {
    // What the frame's update changed (texts, new cells, shown panels) is laid out before it is drawn.
    UpdateLayout();
    S().drawCalls = 0;
    std::vector<Canvas*> overlays;
    // A camera canvas without a camera is drawn here, as RenderForCamera would not pick it up.
    for (Canvas* c : CanvasesInDrawOrder())
        if (c->renderMode == Canvas::RenderMode::ScreenSpaceOverlay || !c->worldCamera())
            overlays.push_back(c);
    R().Draw(overlays, w, h);
}

// Does no layout of its own, so it draws with the rectangles of the latest UpdateLayout.
void UISystem::RenderForCamera(const Camera& camera, int w, int h) {
    std::vector<Canvas*> mine;
    for (Canvas* c : CanvasesInDrawOrder())
        if (c->renderMode == Canvas::RenderMode::ScreenSpaceCamera && c->worldCamera() == &camera)
            mine.push_back(c);
    if (!mine.empty()) R().Draw(mine, w, h);
}

const UIInput& UISystem::CurrentInput() {
    return S().input;
}
float UISystem::Now() {
    return S().now;
}
int UISystem::LastDrawCalls() {
    return S().drawCalls;
}
int UISystem::LastQuads() {
    return S().quads;
}

void UISystem::Reset() {
    S().canvases.clear();
    S().input = {};
    EventSystem::Current().Reset();
    TweenRunner::Default().KillAll();
}

}  // namespace engine::ui
