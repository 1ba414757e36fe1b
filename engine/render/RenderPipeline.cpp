/*
 * Draws a frame through OpenGL. RenderFrame resets the per-frame state, passes the cameras to
 * RenderCamera in turn, then runs the overlays on the screen. RenderCamera clears its target,
 * culls the renderers, turns the rest into a sorted list with one item per material, and draws
 * sky, underlays, opaque items and blended items, with the camera's command buffers run around the
 * item draws. Items and built-in draw commands go through ForPasses, which binds the shader passes
 * and counts the draws. The counters, overlays, underlays and skybox are shared by all cameras.
 */
#include "engine/render/RenderPipeline.h"

#include <algorithm>
#include <map>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/ComputeShader.h"
#include "engine/render/Culling.h"
#include "engine/render/Gl.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/InstanceGroup.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/RenderTexturePool.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureStreamer.h"

namespace engine {
namespace {

// Zeroed at the start of RenderFrame and then added to by each camera, so the numbers are totals
// for the frame.
RenderPipeline::Stats g_stats;
// The map's key order is the drawing order: lower `order` first, and equal orders as they were
// added, since ids grow.
std::map<std::pair<int, int>, RenderPipeline::Overlay>& Overlays() {
    static std::map<std::pair<int, int>, RenderPipeline::Overlay> overlays;  // (order, id) → overlay
    return overlays;
}
// One counter serves overlays and underlays, so an id from one list does not match an entry in the
// other.
int g_nextOverlayId = 1;
std::vector<std::pair<int, RenderPipeline::Underlay>>& Underlays() {
    static std::vector<std::pair<int, RenderPipeline::Underlay>> underlays;
    return underlays;
}

// One renderer paired with one of its materials. The pointers own nothing, and the list lives only
// for one RenderCamera call.
struct Item {
    Renderer* renderer;
    Material* material;
    int queue;
    int sortingOrder;
    float distance;
    std::uint64_t sequence;
};

// A core-profile context refuses to draw with no vertex array bound, even when the shader makes
// its vertices from their index alone. The object is made again when the device generation
// changes, because the old name belongs to the earlier device.
GLuint EmptyVertexArray() {
    static GLuint vao = 0;
    static unsigned generation = 0;
    if (!vao || generation != GraphicsDevice::Generation()) {
        glGenVertexArrays(1, &vao);
        generation = GraphicsDevice::Generation();
    }
    return vao;
}

GLenum GlTopology(MeshTopology t) {
    switch (t) {
        case MeshTopology::Lines:
            return GL_LINES;
        case MeshTopology::Points:
            return GL_POINTS;
        default:
            return GL_TRIANGLES;
    }
}

Shader::BuiltIns BuiltInsFor(const DrawContext& ctx, const glm::mat4& objectToWorld) {
    Shader::BuiltIns b;
    b.objectToWorld = objectToWorld;
    b.view = ctx.view;
    b.projection = ctx.projection;
    b.cameraPosition = ctx.cameraPosition;
    b.screenParams = ctx.screenParams;
    b.time = ctx.time;
    return b;
}

// Draws `draw` once per selected pass of the material; counts draw calls. `instanced`: the
// shader's instanced variant, `block` holding the instances' rows.
template <class DrawFn>
void ForPasses(Material* material, int pass, const Shader::BuiltIns& b, const ShaderProperties* block,
               DrawFn draw, bool instanced = false) {
    Shader* shader = material ? material->shader() : nullptr;
    if (!shader) return;
    // A negative `pass` selects all passes. Otherwise the range holds one: pass 1 gives 1..2, and
    // pass 5 of a two-pass shader gives 5..2, which draws nothing.
    const int first = pass >= 0 ? pass : 0;
    const int last = pass >= 0 ? std::min(pass + 1, shader->passCount()) : shader->passCount();
    for (int p = first; p < last; ++p) {
        if (!shader->Bind(p, b, block, &material->properties(), material->StateOfPass(p), instanced))
            continue;
        draw();
        // Counts calls of `draw`, so a procedural command with several ranges still adds one per
        // pass.
        ++g_stats.drawCalls;
    }
}

void RunCommands(Camera& camera, CameraEvent event, const DrawContext& ctx) {
    // Static to reuse its memory between commands; it is cleared before each filling.
    static std::vector<glm::ivec2> ranges;
    for (CommandBuffer* cb : camera.GetCommandBuffers(event)) {
        for (const auto& c : cb->commands()) {
            switch (c.kind) {
                case CommandBuffer::Command::Kind::Procedural: {
                    // Leaves the switch and not the loop, so an incomplete command is skipped and
                    // those after it still run.
                    if (!c.material) break;
                    if (c.ranges) {
                        ranges.clear();
                        c.ranges(ctx, ranges);
                        // Filtered before ForPasses, so a command with nothing to draw binds no
                        // shader and counts no draw.
                        std::erase_if(ranges, [](const glm::ivec2& r) { return r.y <= 0; });
                        if (ranges.empty()) break;
                    } else if (c.vertexCount <= 0) {
                        break;
                    }
                    ForPasses(c.material.get(), c.pass, BuiltInsFor(ctx, c.matrix), nullptr, [&] {
                        glBindVertexArray(EmptyVertexArray());
                        // Ranges are drawn once each and ignore instanceCount; without ranges, an
                        // instanceCount below 1 is drawn as one instance.
                        if (c.ranges)
                            for (const glm::ivec2& r : ranges) glDrawArrays(GlTopology(c.topology), r.x, r.y);
                        else
                            glDrawArraysInstanced(GlTopology(c.topology), 0, c.vertexCount,
                                                  std::max(c.instanceCount, 1));
                        glBindVertexArray(0);
                    });
                    break;
                }
                case CommandBuffer::Command::Kind::Mesh: {
                    if (!c.material || !c.mesh) break;
                    Mesh* mesh = c.mesh.get();
                    ForPasses(c.material.get(), c.pass, BuiltInsFor(ctx, c.matrix), nullptr,
                              [&] { mesh->Draw(); });
                    break;
                }
                case CommandBuffer::Command::Kind::Callback: {
                    if (c.callback) c.callback(ctx);
                    break;
                }
                case CommandBuffer::Command::Kind::Renderer: {
                    Renderer* r = c.renderer.get();
                    // Prepared here as well, because the camera's own loop skips renderers that
                    // are disabled, masked out or off screen. This command applies none of those
                    // tests.
                    if (!r || !r->PrepareForCamera(ctx)) break;
                    // The command's material replaces the renderer's own; if both are null,
                    // ForPasses draws nothing.
                    Material* m = c.material ? c.material.get() : r->sharedMaterial();
                    ForPasses(m, c.pass, BuiltInsFor(ctx, r->localToWorld()), r->propertyBlock(),
                              [&] { r->DrawGeometry(ctx); });
                    break;
                }
            }
        }
    }
}

// Fewer renderers than this draw one by one: filling the instance buffer would cost more.
constexpr size_t kMinInstances = 4;

// Instance buffers of this frame, kept until the next so that no draw waits on a buffer update.
std::vector<std::shared_ptr<ComputeBuffer>>& FrameInstanceBuffers() {
    static std::vector<std::shared_ptr<ComputeBuffer>> buffers;
    return buffers;
}

// The mesh of a renderer that an instanced draw can take (one material, a mesh, a property
// block holding only the shader's instanced properties), else null.
Mesh* InstanceableMesh(const Item& it, const std::vector<int>& instanced) {
    // Other kinds of renderer, such as ParticleSystem, fail this cast and are drawn one by one.
    auto* mr = dynamic_cast<MeshRenderer*>(it.renderer);
    if (!mr || mr->materialRefs().size() != 1) return nullptr;
    const ShaderProperties* block = it.renderer->propertyBlock();
    // Other properties in the block have no place in an instance row, so their values would be
    // lost in a shared draw.
    if (block && !block->HoldsOnly(instanced)) return nullptr;
    return mr->CurrentMesh();
}

// How many items from `i` on one instanced draw can take: the same material, whose shader has an
// instanced variant, and the same mesh, next to each other in the sorted order (so the result
// is drawn in the same order as one draw each).
size_t InstancedRun(const std::vector<Item>& items, size_t i, size_t end, Mesh*& mesh) {
    // Neither the material nor its shader is tested for null: RenderCamera lists only items that
    // have both.
    Material* m = items[i].material;
    Shader* shader = m->shader();
    if (end - i < kMinInstances || shader->instancedProperties().empty() || !shader->SupportsInstancing())
        return 1;
    const auto& ids = shader->instancedProperties();
    mesh = InstanceableMesh(items[i], ids);
    if (!mesh) return 1;
    // Only neighbours join. If seven items share a mesh and their materials run A A A A A B A, the
    // result is a run of five and then two single draws.
    size_t j = i + 1;
    while (j < end && items[j].material == m && InstanceableMesh(items[j], ids) == mesh) ++j;
    return j - i;
}

// Packs one row per renderer into a buffer and draws the mesh once per pass with n instances. The
// sheet takes the property block's slot, so a renderer's own block reaches the shader only through
// its row.
void DrawInstanced(const std::vector<Item>& items, size_t i, size_t n, Mesh* mesh, const DrawContext& ctx) {
    Material* m = items[i].material;
    std::vector<glm::vec4> data;
    // Room for four vectors of matrix and one per instanced property: 10 renderers with 2
    // properties reserve 60.
    data.reserve(n * (4 + m->shader()->instancedProperties().size()));
    for (size_t k = 0; k < n; ++k) {
        const Item& it = items[i + k];
        AppendInstanceRow(data, it.renderer->localToWorld(), *m, it.renderer->propertyBlock());
    }
    // The element is one vec4 of 16 bytes, so the count is the number of vectors and not of
    // instances.
    auto buffer = std::make_shared<ComputeBuffer>(static_cast<int>(data.size()), 16);
    buffer->SetData(data);
    FrameInstanceBuffers().push_back(buffer);
    ShaderProperties sheet;
    sheet.Set("engine_Instances", buffer);
    // The object matrix is the identity because each row already carries its renderer's world
    // matrix.
    ForPasses(
        m, -1, BuiltInsFor(ctx, glm::mat4(1.0f)), &sheet, [&] { mesh->DrawInstanced(static_cast<int>(n)); },
        true);
}

void DrawItems(const std::vector<Item>& items, size_t begin, size_t end, const DrawContext& ctx) {
    for (size_t i = begin; i < end;) {
        Mesh* mesh = nullptr;
        const size_t run = InstancedRun(items, i, end, mesh);
        // A run of 1 falls through to the single draws below, and `mesh` is then not used.
        if (run > 1) {
            DrawInstanced(items, i, run, mesh, ctx);
            i += run;
            continue;
        }
        const Item& it = items[i];
        if (const ShaderProperties* sheet = it.renderer->instanceSheet()) {
            // A renderer drawing its own instances (InstanceGroup), whose rows hold world matrices:
            // the shader's instanced variant, as for the runs above.
            ForPasses(
                it.material, -1, BuiltInsFor(ctx, glm::mat4(1.0f)), sheet,
                [&] { it.renderer->DrawGeometry(ctx); }, true);
            ++i;
            continue;
        }
        ForPasses(it.material, -1, BuiltInsFor(ctx, it.renderer->localToWorld()),
                  it.renderer->propertyBlock(), [&] { it.renderer->DrawGeometry(ctx); });
        ++i;
    }
}

}  // namespace

const RenderPipeline::Stats& RenderPipeline::lastStats() {
    return g_stats;
}

namespace {
Ref<Material> g_skybox;

void DrawSkybox(const DrawContext& ctx, float farPlane) {
    Material* sky = g_skybox.get();
    if (!sky || !sky->shader()) return;
    Mesh* sphere = SharedSphereMesh();
    // Radius 0.5 scaled to most of the far distance, centred on the camera.
    glm::mat4 m(farPlane * 1.8f);
    // glm::mat4(s) puts s in all four diagonal places, so this column also sets w back to 1;
    // otherwise the perspective divide would cancel the scale. With a far plane of 1000 the scale
    // is 1800 and the radius 900, inside the far plane.
    m[3] = glm::vec4(ctx.cameraPosition, 1.0f);
    Shader* shader = sky->shader();
    for (int p = 0; p < shader->passCount(); ++p) {
        RenderState st = sky->StateOfPass(p);
        // The camera is inside the sphere and sees its back faces, so the front ones are culled
        // whatever the material says.
        st.cull = CullMode::Front;
        // The sky is drawn before the scene, so depth written here could hide objects further away
        // than the sphere.
        st.zWrite = false;
        if (!shader->Bind(p, BuiltInsFor(ctx, m), nullptr, &sky->properties(), st)) continue;
        sphere->Draw();
        ++g_stats.drawCalls;
    }
}
}  // namespace

Material* RenderSettings::skybox() {
    return g_skybox.get();
}
void RenderSettings::SetSkybox(Material* material) {
    g_skybox = Ref<Material>(material);
}

// The id counter keeps running, so an id handed out before a reset cannot remove something added
// after it.
void RenderPipeline::Reset() {
    Overlays().clear();
    Underlays().clear();
    Shader::Globals().Clear();
    g_skybox.reset();
    RenderTexturePool::Clear();
    g_stats = {};
}

int RenderPipeline::AddScreenOverlay(int order, Overlay overlay) {
    const int id = g_nextOverlayId++;
    Overlays()[{order, id}] = std::move(overlay);
    return id;
}

int RenderPipeline::AddCameraUnderlay(Underlay underlay) {
    const int id = g_nextOverlayId++;
    Underlays().emplace_back(id, std::move(underlay));
    return id;
}

void RenderPipeline::RemoveCameraUnderlay(int id) {
    auto& u = Underlays();
    // Erasing in place keeps the others in the order they were added, which is the order they are
    // drawn in.
    u.erase(std::remove_if(u.begin(), u.end(), [&](const auto& e) { return e.first == id; }), u.end());
}

void RenderPipeline::RemoveScreenOverlay(int id) {
    auto& o = Overlays();
    // The map is sorted by order first, so finding an id alone takes a walk through it; ids are
    // unique, so the first match ends the search.
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it->first.second == id) {
            o.erase(it);
            return;
        }
}

void RenderPipeline::RenderCamera(Camera& camera) {
    if (!GraphicsDevice::Current() || !camera.gameObject()) return;
    // Returns before the camera is counted or any GL state is set here.
    if (ImageEffect::RenderCamera(camera)) return;  // drawn through its effects
    ++g_stats.cameras;
    RenderTexture* target = camera.targetTexture.get();
    const GLuint fbo = target ? target->Framebuffer() : GraphicsDevice::Current()->screenFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    const glm::ivec4 r = camera.pixelRect();
    glViewport(r.x, r.y, r.z, r.w);
    // glClear ignores the viewport but obeys the scissor box. Without it, a camera covering part
    // of the target would wipe the rest too.
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, r.y, r.z, r.w);
    // Clockwise front faces, as the left-handed scene winds them.
    glFrontFace(GL_CW);
    glEnable(GL_PROGRAM_POINT_SIZE);
    // glClear also obeys the write masks, so a mask left off by an earlier draw would leave old
    // depth or colour in place.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    switch (camera.clearFlags) {
        // The colour is cleared for Skybox too, so the background colour shows when no skybox is
        // set.
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor: {
            const glm::vec4 c = camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    glDisable(GL_SCISSOR_TEST);

    DrawContext ctx;
    ctx.camera = &camera;
    ctx.view = camera.worldToCameraMatrix();
    ctx.projection = camera.projectionMatrix();
    ctx.cameraPosition = camera.transform()->position();
    ctx.cameraForward = camera.transform()->forward();
    ctx.screenParams = {static_cast<float>(r.z), static_cast<float>(r.w), 1.0f / r.z, 1.0f / r.w};
    ctx.time = static_cast<float>(Time::time());

    glm::vec4 planes[6];
    // Taken from projection times view, the planes are in world space, like the bounds tested
    // against them.
    FrustumPlanes(ctx.projection * ctx.view, planes);
    std::vector<Item> items;
    items.reserve(Renderer::All().size());
    for (Renderer* rend : Renderer::All()) {
        GameObject* go = rend->gameObject();
        if (!go || !rend->isActiveAndEnabled()) continue;
        // The range test comes first because shifting by a negative count or by 32 or more is
        // undefined. A mask of 5 shows layers 0 and 2.
        if (go->layer < 0 || go->layer > 31 || !((camera.cullingMask >> go->layer) & 1u)) continue;
        // Cull before preparing: a line off screen need not rebuild its strip.
        bool hasBounds = false;
        const Bounds b = rend->worldBounds(hasBounds);
        // A renderer that reports no bounds is not culled; PrepareForCamera can still turn it
        // down.
        if (hasBounds && Outside(planes, b)) {
            ++g_stats.renderersCulled;
            continue;
        }
        if (!rend->PrepareForCamera(ctx)) continue;
        // Without bounds, the translation column of the world matrix stands in for the centre.
        const glm::vec3 centre = hasBounds ? b.center : glm::vec3(rend->localToWorld()[3]);
        // Depth along the view direction, not straight-line distance: from the origin looking
        // along +z, a centre at (3, 0, 4) gives 4 and not 5.
        const float distance = glm::dot(centre - ctx.cameraPosition, ctx.cameraForward);
        bool any = false;
        for (const Ref<Material>& ref : rend->materialRefs()) {
            Material* m = ref.get();
            if (!m || !m->shader()) continue;
            items.push_back({rend, m, m->renderQueue, rend->sortingOrder, distance, rend->enableSequence()});
            any = true;
        }
        if (any) ++g_stats.renderersDrawn;
    }
    // Opaque items go near to far, so the depth test can reject hidden pixels early; blended ones
    // go far to near, so each mixes with what lies behind it. At distances 2 and 9, opaque draws 2
    // first and blended draws 9 first. The sequence settles ties between renderers, as std::sort
    // does not keep equal items in order.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.distance != b.distance) {
            return a.queue <= kRenderQueueGeometryLast ? a.distance < b.distance : a.distance > b.distance;
        }
        return a.sequence < b.sequence;
    });
    // Finds the first blended item by binary search, which works only while the queue is the first
    // sort key.
    const size_t split = static_cast<size_t>(
        std::partition_point(items.begin(), items.end(),
                             [](const Item& i) { return i.queue <= kRenderQueueGeometryLast; }) -
        items.begin());

    if (camera.clearFlags == CameraClearFlags::Skybox) DrawSkybox(ctx, camera.farClipPlane);
    for (auto& [id, underlay] : Underlays()) {
        if (!underlay) continue;
        underlay(camera, r.z, r.w);
        // An underlay may bind its own framebuffer or change the viewport and winding, so these
        // are set again after each one.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(r.x, r.y, r.z, r.w);
        glFrontFace(GL_CW);
    }
    RunCommands(camera, CameraEvent::BeforeForwardOpaque, ctx);
    DrawItems(items, 0, split, ctx);
    RunCommands(camera, CameraEvent::AfterForwardOpaque, ctx);
    RunCommands(camera, CameraEvent::BeforeForwardAlpha, ctx);
    DrawItems(items, split, items.size(), ctx);
    RunCommands(camera, CameraEvent::AfterForwardAlpha, ctx);
    RunCommands(camera, CameraEvent::AfterEverything, ctx);
    glUseProgram(0);
    // Blended passes can leave blending on and depth writes off; both are put back for whatever
    // draws next.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void RenderPipeline::RenderFrame() {
    // Reset before the device test, so a frame without a device reports zeros instead of the
    // previous frame's numbers.
    g_stats = {};
    if (!GraphicsDevice::Current()) return;
    TextureStreamer::BeginFrame();
    // Releases the previous frame's instance buffers. It must come before the cameras, whose draws
    // fill the list again.
    FrameInstanceBuffers().clear();
    const auto cameras = Camera::allCameras();
    const bool screenCamera =
        std::any_of(cameras.begin(), cameras.end(), [](const Camera* c) { return !c->targetTexture; });
    const GLuint screen = GraphicsDevice::Current()->screenFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
    // With no camera drawing to the screen, nothing else here would clear it, and old contents
    // would show under the overlays.
    if (!screenCamera) {
        glViewport(0, 0, Screen::width(), Screen::height());
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    for (Camera* c : cameras) RenderCamera(*c);
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
    glViewport(0, 0, Screen::width(), Screen::height());
    for (auto& [key, overlay] : Overlays()) {
        if (overlay) overlay(Screen::width(), Screen::height());
        // Restored after each overlay, so one that binds another target does not redirect the
        // next.
        glBindFramebuffer(GL_FRAMEBUFFER, screen);
        glViewport(0, 0, Screen::width(), Screen::height());
    }
    RenderTexturePool::EndFrame();
}

}  // namespace engine
