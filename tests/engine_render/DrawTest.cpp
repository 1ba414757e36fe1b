// Known geometry drawn headless, checked at the pixels where it must fall.
#include <gtest/gtest.h>

#include "RenderTestScene.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Gl.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"

namespace {

using engine::testing::Pixel;
using rt::Px;
using rt::RenderTest;

// The background where nothing is drawn; several checks below use it as the sign of an absent or
// hidden object.
const Pixel kBlack = Px(0, 0, 0);
const Pixel kRed = Px(255, 0, 0);
const Pixel kGreen = Px(0, 255, 0);

TEST_F(RenderTest, QuadLandsWhereTheCameraProjectsIt) {
    auto* m = MakeMaterial("engine/Unlit", {1, 0, 0, 1});
    // 2 units wide at depth 10, off to the upper right.
    auto* quad = Quad({4, 2, 10}, 2, m);
    // The quad spans x 3 to 5 and y 1 to 3 in world units. Extents are half sizes, so a quad 2
    // units wide gives 1.
    EXPECT_FLOAT_EQ(quad->bounds().center.x, 4.0f);
    EXPECT_FLOAT_EQ(quad->bounds().extents.y, 1.0f);
    app->Step();
    EXPECT_EQ(At({4, 2, 10}), kRed);
    EXPECT_EQ(At({4.9f, 2.9f, 10}), kRed);  // inside, near the corner
    EXPECT_EQ(At({5.2f, 2, 10}), kBlack);   // just right of it
    EXPECT_EQ(At({-4, 2, 10}), kBlack);     // mirrored: nothing
    EXPECT_EQ(app->ReadPixel(100, 50), kBlack);
    // Its screen rectangle matches the projection within a pixel.
    const glm::vec3 lo = camera->WorldToScreenPoint({3, 1, 10}), hi = camera->WorldToScreenPoint({5, 3, 10});
    // One unit at depth 10 is about 8.66 pixels in this view of 200 by 100. The lower corner falls
    // at (125.98, 58.66) and the upper at (143.3, 75.98). The pixel one step up and right of the
    // first is inside the quad, and the same step from the second is outside.
    EXPECT_EQ(app->ReadPixel(static_cast<int>(lo.x) + 1, static_cast<int>(lo.y) + 1), kRed);
    EXPECT_EQ(app->ReadPixel(static_cast<int>(hi.x) + 1, static_cast<int>(hi.y) + 1), kBlack);
}

TEST_F(RenderTest, DisabledRenderersAndInactiveObjectsAreNotDrawn) {
    auto* r = Quad({0, 0, 10}, 2, MakeMaterial("engine/Unlit", {1, 0, 0, 1}));
    r->SetEnabled(false);
    app->Step();
    EXPECT_EQ(At({0, 0, 10}), kBlack);
    r->SetEnabled(true);
    app->Step();
    EXPECT_EQ(At({0, 0, 10}), kRed);
    r->gameObject()->SetActive(false);
    app->Step();
    EXPECT_EQ(At({0, 0, 10}), kBlack);
    // Made active again first, so that the last two checks depend on `Destroy` alone.
    r->gameObject()->SetActive(true);
    engine::Destroy(r->gameObject());
    app->Step();  // gone at the end of this frame: still drawn in it
    EXPECT_EQ(At({0, 0, 10}), kRed);
    app->Step();
    EXPECT_EQ(At({0, 0, 10}), kBlack);
}

TEST_F(RenderTest, BackFacesAreCulledAndSpheresFaceOutward) {
    auto* m = MakeMaterial("engine/Unlit", {1, 0, 0, 1});
    auto* r = Quad({0, 0, 10}, 2, m);
    // Half a turn about the y axis leaves the quad in the same place and of the same size, so a
    // black pixel can only come from culling.
    r->transform()->SetRotation(engine::Quat::Euler(0, 180, 0));  // its front now faces away
    auto* go = engine::GameObject::Create("ball");
    go->transform()->SetPosition({-4, 0, 10});
    go->transform()->SetLocalScale(glm::vec3(2));
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::SharedSphereMesh());
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(MakeMaterial("engine/Unlit", {0, 1, 0, 1}));
    app->Step();
    EXPECT_EQ(At({0, 0, 10}), kBlack);
    EXPECT_EQ(At({-4, 0, 10}), kGreen);
}

TEST_F(RenderTest, RenderQueueOrdersTransparentDrawsNotEnablingOrder) {
    // Two overlapping blended quads at the same depth: the later queue is drawn on top.
    auto* green = MakeMaterial("engine/UnlitTransparent", {0, 1, 0, 1});
    auto* red = MakeMaterial("engine/UnlitTransparent", {1, 0, 0, 1});
    // Green is created and enabled first but has the later queue. With alpha 1 a blended quad
    // hides what is under it, so the pixel shows which one was drawn last.
    green->renderQueue = 3001;
    red->renderQueue = 3000;
    Quad({0, 0, 10}, 4, green, "green");
    Quad({0, 0, 10}, 4, red, "red");
    app->Step();
    EXPECT_EQ(At({0, 0, 10}), kGreen);
    // Now green comes before red's 3000, so red covers it, although neither quad has moved or been
    // enabled again.
    green->renderQueue = 2999;
    app->Step();
    EXPECT_EQ(At({0, 0, 10}), kRed);
}

TEST_F(RenderTest, OpaqueDepthWinsOverDrawOrderAndTransparentSortsBackToFront) {
    auto* nearM = MakeMaterial("engine/Unlit", {0, 1, 0, 1});
    auto* farM = MakeMaterial("engine/Unlit", {1, 0, 0, 1});
    farM->renderQueue = 2100;  // drawn after the near one, still hidden by depth
    Quad({0, 0, 10}, 2, nearM);
    // The far quad reaches from -4 to 4 at depth 20, while the near one hides -2 to 2 there as
    // seen from the camera. The point (3, 3, 20) is therefore on the part that stays visible.
    Quad({0, 0, 20}, 8, farM);
    // Transparent pair in one queue: the far one must be drawn first.
    auto* tFar = MakeMaterial("engine/UnlitTransparent", {1, 0, 0, 1});
    auto* tNear = MakeMaterial("engine/UnlitTransparent", {0, 0, 1, 1});
    // Both quads lie on one line of sight: position and size of the far one are twice those of the
    // near one, so they cover the same pixels. The near one is added first, and blue shows only if
    // sorting by depth puts it last.
    Quad({-2, 2, 5}, 1, tNear);
    Quad({-4, 4, 10}, 2, tFar);
    app->Step();
    EXPECT_EQ(At({0, 0, 10}), kGreen);
    EXPECT_EQ(At({3, 3, 20}), kRed);
    EXPECT_EQ(At({-2, 2, 5}), Px(0, 0, 255));
}

TEST_F(RenderTest, BlendModes) {
    Quad({0, 0, 20}, 40, MakeMaterial("engine/Unlit", {1, 0, 0, 1}), "background");
    // Half-transparent white over red.
    auto* half = MakeMaterial("engine/UnlitTransparent", {1, 1, 1, 1});
    // Half white over red gives 0.5 + 0.5 × 1 = 1 in red and 0.5 in green and blue, that is (255,
    // 128, 128).
    half->SetFloat("_Alpha", 0.5f);
    Quad({-3, 0, 10}, 2, half);
    // Additive green over red gives yellow.
    auto* add = MakeMaterial("engine/UnlitTransparent", {0, 1, 0, 1});
    // With both factors One the colours add up: (0, 1, 0) + (1, 0, 0) = (1, 1, 0). The alpha sum
    // of 2 is clamped to 1.
    add->SetBlend(engine::BlendFactor::One, engine::BlendFactor::One);
    Quad({3, 0, 10}, 2, add);
    app->Step();
    // Alpha blends like colour: 0.5 × 0.5 + 1 × 0.5 = 0.75.
    EXPECT_TRUE(At({-3, 0, 10}).Near(Px(255, 128, 128, 191), 2)) << At({-3, 0, 10});
    EXPECT_EQ(At({3, 0, 10}), Px(255, 255, 0));
    EXPECT_EQ(At({0, 0, 10}), kRed);
}

TEST_F(RenderTest, PropertyBlocksOverrideOnlyTheirRenderer) {
    auto* shared = MakeMaterial("engine/Unlit", {1, 0, 0, 1});
    auto* a = Quad({-3, 0, 10}, 2, shared, "a");
    auto* b = Quad({0, 0, 10}, 2, shared, "b");
    Quad({3, 0, 10}, 2, shared, "c");
    // One block serves both renderers and is changed between the two calls. The first quad must
    // stay green, so a renderer keeps the values it was given and not a link to the block.
    engine::MaterialPropertyBlock block;
    block.SetColor("_Color", {0, 1, 0, 1});
    a->SetPropertyBlock(block);
    block.SetColor("_Color", {0, 0, 1, 1});
    b->SetPropertyBlock(block);
    app->Step();
    EXPECT_EQ(At({-3, 0, 10}), kGreen);
    EXPECT_EQ(At({0, 0, 10}), Px(0, 0, 255));
    EXPECT_EQ(At({3, 0, 10}), kRed);  // no block: the material's value, not the last block's
    // A renderer's own material instance leaves the shared one alone.
    b->SetPropertyBlock(engine::MaterialPropertyBlock());
    // The empty block set just above removes the override; otherwise its blue would still hide the
    // colour of the new material instance.
    b->material()->SetColor("_Color", {1, 1, 1, 1});
    app->Step();
    EXPECT_EQ(At({0, 0, 10}), Px(255, 255, 255));
    EXPECT_EQ(At({3, 0, 10}), kRed);
}

TEST_F(RenderTest, UnsetPropertiesReadTheShaderInitialiser) {
    // `_Tint` has a value in the shader text itself. A material that does not set it must read
    // that value, green here.
    auto* shader = engine::Shader::FromSource("test/Init", R"(
uniform mat4 engine_MatrixMVP;
uniform vec4 _Tint = vec4(0.0, 1.0, 0.0, 1.0);
#ifdef VERTEX
in vec3 a_position;
void main() { gl_Position = engine_MatrixMVP * vec4(a_position, 1.0); }
#endif
#ifdef FRAGMENT
out vec4 c;
void main() { c = _Tint; }
#endif
)");
    // Both materials use one shader, so the red set for one must not carry over to the other when
    // they are drawn in the same frame.
    auto* set = engine::NewObject<engine::Material>(shader);
    set->SetColor("_Tint", {1, 0, 0, 1});
    auto* unset = engine::NewObject<engine::Material>(shader);
    Quad({-3, 0, 10}, 2, set);
    Quad({3, 0, 10}, 2, unset);
    app->Step();
    EXPECT_EQ(At({-3, 0, 10}), kRed);
    EXPECT_EQ(At({3, 0, 10}), kGreen);
}

TEST_F(RenderTest, IncludedShaderTextIsSharedAndAMissingOneIsLogged) {
    engine::LogCapture log;
    // `StarHue` is not defined in this text, so the shader compiles only if the include is
    // resolved. Its result of 0.4 for this input is 102 of 255.
    auto* shader = engine::Shader::FromSource("test/Include", R"(
uniform mat4 engine_MatrixMVP;
#include "sky/StarSprite.inc"
#ifdef VERTEX
in vec3 a_position;
void main() { gl_Position = engine_MatrixMVP * vec4(a_position, 1.0); }
#endif
#ifdef FRAGMENT
out vec4 c;
void main() { c = vec4(StarHue(vec3(0.75)), 1.0); }  // 1 - 0.25 * 2.4 = 0.4
#endif
)");
    // A missing include still yields a shader object, and the log names the file once.
    auto* missing = engine::Shader::FromSource("test/NoInclude", "#include \"no/such.inc\"\n");
    Quad({0, 0, 10}, 2, engine::NewObject<engine::Material>(shader));
    app->Step();
    EXPECT_EQ(At({0, 0, 10}), Px(102, 102, 102));
    EXPECT_TRUE(shader->isSupported());
    EXPECT_NE(missing, nullptr);
    EXPECT_EQ(log.Count("no/such.inc"), 1);
}

TEST_F(RenderTest, PointSpritesAreRoundDotsOfTheirPixelSize) {
    auto* go = engine::GameObject::Create("points");
    auto* mesh = engine::NewObject<engine::Mesh>();
    const glm::vec3 pts[] = {{-4, 2, 10}, {0, 0, 10}, {4, -2, 10}};
    mesh->SetVertices({pts[0], pts[1], pts[2]});
    // The x of the texture coordinate carries the diameter: 11 pixels for the first two points and
    // 3 for the last.
    mesh->SetUVs({{11, 0}, {11, 0}, {3, 0}});  // diameters in pixels
    mesh->SetColors({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}});
    mesh->SetIndices({0, 1, 2}, engine::MeshTopology::Points);
    mesh->RecalculateBounds();
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
        MakeMaterial("engine/PointSprite", {1, 1, 1, 1}));
    app->Step();
    auto centre = [&](glm::vec3 p) { return camera->WorldToScreenPoint(p); };
    const glm::vec3 s0 = centre(pts[0]), s1 = centre(pts[1]), s2 = centre(pts[2]);
    EXPECT_EQ(app->ReadPixel(int(s0.x), int(s0.y)), kRed);
    EXPECT_EQ(app->ReadPixel(int(s1.x), int(s1.y)), kGreen);
    EXPECT_EQ(app->ReadPixel(int(s2.x), int(s2.y)), Px(0, 0, 255));
    // 11 px across: 4 px from the centre is lit, 7 px is not; corners of the square stay dark.
    EXPECT_EQ(app->ReadPixel(int(s1.x) + 4, int(s1.y)), kGreen);
    // The radius is 5.5 pixels, so 7 is outside. The next check, 5 right and 5 up, is inside the
    // square of the sprite but about 7.07 from its centre, which shows that the corners are cut.
    EXPECT_EQ(app->ReadPixel(int(s1.x) + 7, int(s1.y)), kBlack);
    EXPECT_EQ(app->ReadPixel(int(s1.x) + 5, int(s1.y) + 5), kBlack);
    // The blue dot has a radius of 1.5 pixels. Lit pixels here would mean that the sizes are not
    // taken per point.
    EXPECT_EQ(app->ReadPixel(int(s2.x) + 3, int(s2.y)), kBlack);
}

TEST_F(RenderTest, LinesAreStripsOfTheirWorldWidth) {
    auto* go = engine::GameObject::Create("line");
    auto* line = go->AddComponent<engine::LineRenderer>();
    line->SetPositionCount(2);
    line->SetPosition(0, {-5, 1, 10});
    line->SetPosition(1, {5, 1, 10});
    // Centred on y 1, the strip covers 0.8 to 1.2. The checks at 1.35 and 0.65 are just past its
    // two edges.
    line->startWidth = line->endWidth = 0.4f;
    line->startColor = line->endColor = {1, 1, 0, 1};
    line->SetSharedMaterial(MakeMaterial("engine/Line", {1, 1, 1, 1}));
    // A zero-length line (as constellation lines start) draws nothing and costs no error.
    auto* empty = engine::GameObject::Create("empty")->AddComponent<engine::LineRenderer>();
    // Two equal points give no direction to build a strip along, so this is a case of its own.
    empty->SetPositionCount(2);
    empty->SetPosition(0, {0, -2, 10});
    empty->SetPosition(1, {0, -2, 10});
    empty->SetSharedMaterial(line->sharedMaterial());
    app->Step();
    for (float x : {-4.0f, 0.0f, 4.0f}) EXPECT_EQ(At({x, 1, 10}), Px(255, 255, 0)) << x;
    EXPECT_EQ(At({0, 1.35f, 10}), kBlack);
    EXPECT_EQ(At({0, 0.65f, 10}), kBlack);
    EXPECT_EQ(At({0, -2, 10}), kBlack);
    // Growing the line point by point, as the labels do.
    empty->SetPosition(1, {0, -4, 10});
    // Both lines share one material of white; the yellow of the first comes from its own colours.
    // The second, with no colour set, is expected to be white.
    empty->startWidth = empty->endWidth = 0.4f;
    app->Step();
    EXPECT_EQ(At({0, -3, 10}), Px(255, 255, 255));
}

TEST_F(RenderTest, ALineStripIsKeptWhileItsSkyTurnsRoundTheCameraAndMadeAnewOnAnyChange) {
    // A line in its own space under a parent turning round the camera, as the sky's lines are.
    auto* parent = engine::GameObject::Create("sky");
    auto* go = engine::GameObject::Create("line");
    go->transform()->SetParent(parent->transform());
    auto* line = go->AddComponent<engine::LineRenderer>();
    // The points are in the object's own space, so turning the parent moves the line on screen
    // without changing the points.
    line->useWorldSpace = false;
    line->SetPositionCount(2);
    line->SetPosition(0, {-5, 1, 10});
    line->SetPosition(1, {5, 1, 10});
    line->startWidth = line->endWidth = 0.4f;
    line->startColor = line->endColor = {1, 1, 0, 1};
    line->SetSharedMaterial(MakeMaterial("engine/Line", {1, 1, 1, 1}));
    app->Step();
    ASSERT_NE(line->stripMesh(), nullptr);
    // A copy of the vertices, to compare with after the strip may have been rebuilt.
    const std::vector<glm::vec3> built = line->stripMesh()->vertices();
    EXPECT_EQ(At({0, 1, 10}), Px(255, 255, 0));
    // Turned 10 degrees round the camera: the same strip, drawn where the line went.
    const glm::quat turn = glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 0, 1));
    parent->transform()->SetRotation(turn);
    app->Step();
    // The turn is about an axis through the camera, so the camera's place relative to the line is
    // unchanged and the strip still faces it. Equal vertices show that they were kept; the two
    // pixel checks below show that the drawing did follow the turn.
    EXPECT_EQ(line->stripMesh()->vertices(), built);
    EXPECT_EQ(At(turn * glm::vec3(4, 1, 10)), Px(255, 255, 0));
    EXPECT_EQ(At({4, 1, 10}), kBlack);
    // Each change of what the strip is made of makes it anew.
    line->startColor = line->endColor = {0, 1, 1, 1};
    app->Step();
    EXPECT_EQ(At(turn * glm::vec3(4, 1, 10)), Px(0, 255, 255));
    // The width becomes 0.4 × 4 = 1.6, so the strip reaches from 0.2 to 1.8 before the turn. The
    // point at 1.6 was outside the old edge at 1.2.
    line->widthMultiplier = 4.0f;
    app->Step();
    EXPECT_EQ(At(turn * glm::vec3(4, 1.6f, 10)), Px(0, 255, 255)) << "wider";
    // Moves one end only. The check reads a point 2 percent in from that end, so that it does not
    // fall on the very edge of the strip.
    line->SetPosition(1, {5, 3, 10});
    app->Step();
    EXPECT_EQ(At(turn * glm::vec3(5, 3, 10) * 0.98f + turn * glm::vec3(-5, 1, 10) * 0.02f), Px(0, 255, 255));
    // The camera stepping aside turns the strip to face it.
    const std::vector<glm::vec3> before = line->stripMesh()->vertices();
    // This changes the camera's place relative to the line, unlike the turn above, so the old
    // strip would no longer face it.
    camera->transform()->SetPosition({0, 3, 0});
    app->Step();
    EXPECT_NE(line->stripMesh()->vertices(), before);
}

TEST_F(RenderTest, CamerasDrawInDepthOrderAndIntoRenderTextures) {
    Quad({0, 0, 10}, 2, MakeMaterial("engine/Unlit", {1, 0, 0, 1}));
    auto* target = engine::NewObject<engine::RenderTexture>(64, 32);
    auto* offGo = engine::GameObject::Create("offscreen");
    auto* off = offGo->AddComponent<engine::Camera>();
    // This camera draws into the 64 by 32 texture and not to the screen, so its blue background
    // must not appear in the window's pixels.
    off->targetTexture = engine::Ref<engine::RenderTexture>(target);
    off->backgroundColor = {0, 0, 1, 1};
    // An overlay camera that only clears depth draws over the main one.
    auto* overlayGo = engine::GameObject::Create("overlay");
    overlayGo->layer = 5;
    auto* overlay = overlayGo->AddComponent<engine::Camera>();
    overlay->depth = 1;
    // The higher depth makes this camera draw after the main one. Clearing colour as well would
    // erase the red quad that the first check expects.
    overlay->clearFlags = engine::CameraClearFlags::Depth;
    // One bit per layer: this camera takes layer 5 alone, while the other two take all layers but
    // that one. The green quad can therefore reach the screen only through the overlay.
    overlay->cullingMask = 1u << 5;
    camera->cullingMask = ~(1u << 5);
    off->cullingMask = ~(1u << 5);
    auto* ui = Quad({3, 0, 10}, 2, MakeMaterial("engine/Unlit", {0, 1, 0, 1}), "ui");
    ui->gameObject()->layer = 5;
    app->Step();
    EXPECT_EQ(At({0, 0, 10}), kRed);
    EXPECT_EQ(At({3, 0, 10}), kGreen);
    const engine::Image img = target->ReadPixels();
    ASSERT_EQ(img.width, 64);
    const std::uint8_t* c = img.Pixel(32, 16);
    EXPECT_EQ(Px(c[0], c[1], c[2], c[3]), kRed);
    const std::uint8_t* corner = img.Pixel(1, 1);
    EXPECT_EQ(Px(corner[0], corner[1], corner[2], corner[3]), Px(0, 0, 255));
    // The layer-5 quad is not in the offscreen view.
    const glm::vec3 s = off->WorldToScreenPoint({3, 0, 10});
    // The place where the layer-5 quad would appear in the texture. It shows the blue background,
    // so the mask applies to offscreen cameras too.
    const std::uint8_t* u = img.Pixel(int(s.x), int(s.y));
    EXPECT_EQ(Px(u[0], u[1], u[2], u[3]), Px(0, 0, 255));
}

TEST_F(RenderTest, CommandBuffersDrawAfterTheTransparentQueue) {
    // A procedural quad from gl_VertexID (as the HD stars are drawn), over a transparent quad.
    auto* shader = engine::Shader::FromSource("test/Procedural", R"(
#pragma zwrite off
#pragma ztest always
#pragma cull off
#ifdef VERTEX
void main() {
  vec2 c[6] = vec2[](vec2(-0.2,-0.2), vec2(0.2,-0.2), vec2(0.2,0.2), vec2(-0.2,-0.2), vec2(0.2,0.2), vec2(-0.2,0.2));
  gl_Position = vec4(c[gl_VertexID], 0.5, 1.0);
}
#endif
#ifdef FRAGMENT
out vec4 o;
void main() { o = vec4(0.0, 1.0, 1.0, 1.0); }
#endif
)");
    Quad({0, 0, 10}, 4, MakeMaterial("engine/UnlitTransparent", {1, 0, 0, 1}));
    auto* cb = engine::NewObject<engine::CommandBuffer>();
    // No mesh is given; six vertex numbers make two triangles. The shader places them directly in
    // clip space from -0.2 to 0.2, which is 80 to 120 across and 40 to 60 up on the screen, so the
    // matrix has no effect.
    cb->DrawProcedural(glm::mat4(1.0f), engine::NewObject<engine::Material>(shader), 0,
                       engine::MeshTopology::Triangles, 6);
    camera->AddCommandBuffer(engine::CameraEvent::AfterForwardAlpha, cb);
    app->Step();
    EXPECT_EQ(app->ReadPixel(100, 50), Px(0, 255, 255));
    // The red quad returns in the next frame, so it was covered by the command and not replaced.
    camera->RemoveCommandBuffer(engine::CameraEvent::AfterForwardAlpha, cb);
    app->Step();
    EXPECT_EQ(app->ReadPixel(100, 50), kRed);
    // A switched-off renderer drawn by a command list after the transparent queue (as the
    // planets are drawn over the HD stars).
    auto* planet = Quad({3, 0, 10}, 2, MakeMaterial("engine/Unlit", {0, 0, 1, 1}), "planet");
    // Disabled, the renderer is left out of the normal pass, so the blue pixel can come only from
    // the command list.
    planet->SetEnabled(false);
    auto* late = engine::NewObject<engine::CommandBuffer>();
    late->DrawRenderer(planet, planet->sharedMaterial());
    camera->AddCommandBuffer(engine::CameraEvent::AfterForwardAlpha, late);
    app->Step();
    EXPECT_EQ(At({3, 0, 10}), Px(0, 0, 255));
    // The list still names the destroyed renderer and stays attached to the camera. The next frame
    // must notice that and pass over the command.
    engine::DestroyImmediate(planet->gameObject());
    app->Step();  // the command's renderer is gone: skipped
    EXPECT_EQ(At({3, 0, 10}), kBlack);
}

TEST_F(RenderTest, CullingSkipsWhatIsBehindTheCamera) {
    auto* m = MakeMaterial("engine/Unlit", {1, 0, 0, 1});
    Quad({0, 0, 10}, 2, m);
    Quad({0, 0, -10}, 2, m);
    app->Step();
    // The two quads differ only in the sign of their depth, so the counts show that the one behind
    // was dropped before drawing.
    EXPECT_EQ(engine::RenderPipeline::lastStats().renderersDrawn, 1);
    EXPECT_EQ(engine::RenderPipeline::lastStats().renderersCulled, 1);
}

// A long strip of small quads round the camera (each with its own colour), drawn whole and by
// the groups of triangles in view, at several headings: the same pixels, with fewer triangles
// sent whenever part of the strip is out of view.
TEST_F(RenderTest, DrawingOnlyTheTrianglesInViewKeepsThePicture) {
    constexpr int kQuads = 400;
    std::vector<glm::vec3> v;
    std::vector<glm::vec4> c;
    std::vector<std::uint32_t> idx;
    for (int q = 0; q < kQuads; ++q) {
        // Round the camera at 10 units, facing it.
        const float a0 = 6.2831853f * q / kQuads, a1 = 6.2831853f * (q + 1) / kQuads;
        const glm::vec3 p0(10 * std::sin(a0), 0, 10 * std::cos(a0)),
            p1(10 * std::sin(a1), 0, 10 * std::cos(a1));
        // Every quad gets its own four vertices. Neighbours share positions but not colours, so
        // shared corners would blend the colours across their edges.
        const auto base = static_cast<std::uint32_t>(v.size());
        v.insert(v.end(), {p0 - glm::vec3(0, 1, 0), p1 - glm::vec3(0, 1, 0), p1 + glm::vec3(0, 1, 0),
                           p0 + glm::vec3(0, 1, 0)});
        const glm::vec4 colour(float(q % 7) / 6, float(q % 5) / 4, float(q % 3) / 2, 1);
        c.insert(c.end(), 4, colour);
        // This winding makes the quads face inward, to the camera at the centre; the other way
        // round they would be culled.
        idx.insert(idx.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    auto* mesh = engine::NewObject<engine::Mesh>();
    mesh->SetVertices(std::move(v));
    mesh->SetColors(std::move(c));
    mesh->SetTriangles(std::move(idx));
    mesh->RecalculateBounds();
    auto* go = engine::GameObject::Create("strip");
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterial(MakeMaterial("engine/Unlit", {1, 1, 1, 1}));
    // The strip starts and ends straight ahead at heading 0, so the quads in view there come from
    // both ends of the index list. At the other headings they lie in one run between the ends.
    for (const float heading : {0.0f, 37.0f, 100.0f, -150.0f, 180.0f}) {
        SCOPED_TRACE(heading);
        camera->transform()->SetRotation(engine::Quat::Euler(0, heading, 0));
        r->drawInView = false;
        app->Step();
        // Two triangles for each of the 400 quads, 800 in all: the whole strip is sent even though
        // part of it is out of view.
        EXPECT_EQ(mesh->lastTrianglesDrawn(), 2 * kQuads);
        const engine::Image whole = app->ReadPixels();
        r->drawInView = true;
        app->Step();
        EXPECT_GT(mesh->lastTrianglesDrawn(), 0);
        // The view is about 98 degrees wide and the strip goes all the way round, so roughly 220
        // of the 800 triangles are in view. The bound of 400 leaves room for groups that are only
        // partly visible.
        EXPECT_LT(mesh->lastTrianglesDrawn(), kQuads);
        // Compares all bytes of both pictures. Leaving out a triangle that touches the view at its
        // edge would show here.
        EXPECT_TRUE(app->ReadPixels().rgba == whole.rgba);
    }
    // Looking straight up nothing of the strip is in view, and nothing is sent.
    camera->transform()->SetRotation(engine::Quat::Euler(-90, 0, 0));
    // `drawInView` is still on from the last heading. The count must be 0 for this frame and not
    // the number left from the frame before.
    app->Step();
    EXPECT_EQ(mesh->lastTrianglesDrawn(), 0);
}

TEST_F(RenderTest, BrokenShaderOrMeshIsLoggedAndDrawsNothing) {
    engine::LogCapture log;
    // `nope` is not declared, so the shader cannot compile, and the quad using it must stay
    // invisible.
    auto* bad = engine::Shader::FromSource("test/Broken",
                                           "#ifdef VERTEX\nvoid main() { gl_Position = nope; }\n#endif\n");
    Quad({0, 0, 10}, 2, engine::NewObject<engine::Material>(bad));
    auto* go = engine::GameObject::Create("badmesh");
    auto* mesh = engine::NewObject<engine::Mesh>();
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Index 7 points past the three vertices. Drawing it would read outside the vertex data, so
    // the mesh must be refused as a whole.
    mesh->SetTriangles({0, 1, 7});
    mesh->RecalculateBounds();
    go->transform()->SetPosition({3, 0, 10});
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(MakeMaterial("engine/Unlit", {1, 0, 0, 1}));
    // Two frames, so that a message repeated per frame would be counted twice below.
    app->Step(2);
    EXPECT_EQ(At({0, 0, 10}), kBlack);
    EXPECT_EQ(At({3.2f, 0.2f, 10}), kBlack);
    EXPECT_EQ(log.Count("test/Broken"), 1);  // once, not every frame
    EXPECT_EQ(log.Count("beyond its 3 vertices"), 1);
}

TEST_F(RenderTest, DestroyedTextureReadsAsWhite) {
    auto* tex = engine::NewObject<engine::Texture2D>(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) tex->SetPixel(x, y, {0, 0, 1, 1});
    tex->Apply();
    // The white material leaves the texture's colour as it is: blue while the texture lives, white
    // once it is gone.
    auto* m = MakeMaterial("engine/Unlit", {1, 1, 1, 1});
    m->SetMainTexture(tex);
    Quad({0, 0, 10}, 2, m);
    app->Step();
    EXPECT_EQ(At({0, 0, 10}), Px(0, 0, 255));
    // The material still refers to the texture at this moment. Afterwards it must read as null and
    // draw as if it had no texture.
    engine::DestroyImmediate(tex);
    EXPECT_EQ(m->mainTexture(), nullptr);
    app->Step();
    EXPECT_EQ(At({0, 0, 10}), Px(255, 255, 255));
}

}  // namespace

namespace {

using rt::Px;
using rt::RenderTest;

TEST_F(RenderTest, PhotographOfTheMainCameraThroughARenderTarget) {
    Quad({0, 0, 10}, 2, MakeMaterial("engine/UnlitTransparent", {1, 0, 0, 0.5f}));
    app->Step();
    // The photograph's steps: a screen-sized target, render once, copy into an RGB picture.
    engine::RenderTexture* previous = engine::RenderTexture::active();
    auto* target =
        engine::NewObject<engine::RenderTexture>(engine::Screen::width(), engine::Screen::height(), 24);
    ASSERT_TRUE(target->Create());
    camera->targetTexture = engine::Ref<engine::RenderTexture>(target);
    // `ReadPixels` on a texture copies from the active target, so the target must be active as
    // well as being the camera's.
    engine::RenderTexture::SetActive(target);
    // Draws at once, outside the normal frame. Without it the copy below would not contain the
    // scene.
    camera->Render();
    auto* photo = engine::NewObject<engine::Texture2D>(target->width(), target->height(),
                                                       engine::TextureFormat::RGB24, false);
    // The copy must come before the target is released. The checks further down read the picture
    // after the target is destroyed, so they rely on the copy alone.
    photo->ReadPixels(0, 0, target->width(), target->height(), 0, 0);
    photo->Apply();
    // The camera lets go of the target before it is destroyed, and goes back to drawing on the
    // screen.
    camera->targetTexture = nullptr;
    engine::RenderTexture::SetActive(previous);
    target->Release();
    engine::DestroyImmediate(target);
    const glm::vec4 c = photo->GetPixel(rt::kWidth / 2, rt::kHeight / 2);
    // Red with alpha 0.5 over the black background gives half red.
    EXPECT_NEAR(c.r, 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);  // RGB pictures are opaque
    EXPECT_FLOAT_EQ(photo->GetPixel(1, 1).r, 0.0f);
    const auto png = engine::DecodeImage(photo->EncodeToPNG());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, rt::kWidth);
    app->Step();  // the camera draws to the screen again
    // On the screen the alpha is kept: 0.5 × 0.5 + 1 × 0.5 = 0.75, or 191, where the RGB picture
    // reads 1.
    EXPECT_EQ(At({0, 0, 10}), Px(128, 0, 0, 191));
}

}  // namespace

namespace {

using rt::RenderTest;

TEST_F(RenderTest, SkyboxFillsWhatNothingCovers) {
    Quad({0, 0, 10}, 2, MakeMaterial("engine/Unlit", {1, 0, 0, 1}));
    // The skybox is an ordinary material, and the pixel near the corner is one that the quad does
    // not reach.
    engine::RenderSettings::SetSkybox(MakeMaterial("engine/Unlit", {0, 0, 1, 1}));
    camera->clearFlags = engine::CameraClearFlags::Skybox;
    app->Step();
    EXPECT_EQ(At({0, 0, 10}), rt::Px(255, 0, 0));
    EXPECT_EQ(app->ReadPixel(2, 2), rt::Px(0, 0, 255));
    // The clear flag still asks for a skybox, but with none set the background must be black, not
    // the blue of the previous frame.
    engine::RenderSettings::SetSkybox(nullptr);
    app->Step();
    EXPECT_EQ(app->ReadPixel(2, 2), rt::Px(0, 0, 0));
}

}  // namespace

namespace {

using rt::RenderTest;

TEST_F(RenderTest, CameraUnderlaysDrawBehindTheScene) {
    Quad({0, 0, 10}, 2, MakeMaterial("engine/Unlit", {1, 0, 0, 1}));
    std::vector<engine::Camera*> seen;
    const int id = engine::RenderPipeline::AddCameraUnderlay([&](engine::Camera& cam, int w, int h) {
        seen.push_back(&cam);
        EXPECT_EQ(w, rt::kWidth);
        EXPECT_EQ(h, rt::kHeight);
        // The green survives only if the underlay runs after the camera's own clear and before the
        // scene is drawn.
        glClearColor(0, 1, 0, 1);  // stands in for a picture behind the sky
        glClear(GL_COLOR_BUFFER_BIT);
    });
    app->Step();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], camera);
    EXPECT_EQ(At({0, 0, 10}), rt::Px(255, 0, 0));  // the scene is drawn over it
    EXPECT_EQ(app->ReadPixel(2, 2), rt::Px(0, 255, 0));
    // The callback refers to the local `seen`, so it must not stay registered once this test
    // returns. The unchanged count at the end shows that it was not called again.
    engine::RenderPipeline::RemoveCameraUnderlay(id);
    app->Step();
    EXPECT_EQ(app->ReadPixel(2, 2), rt::Px(0, 0, 0));
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace

namespace {

using rt::RenderTest;

// A single pixel, so sampling at any coordinate gives this colour.
engine::Texture2D* Solid(glm::vec4 c) {
    auto* t = engine::NewObject<engine::Texture2D>(1, 1);
    t->SetPixel(0, 0, c);
    t->Apply();
    return t;
}

TEST_F(RenderTest, EachSamplerReadsItsOwnTexture) {
    auto* shader = engine::Shader::FromSource("test/TwoTextures", R"(
uniform mat4 engine_MatrixMVP;
uniform sampler2D _First;
uniform sampler2D _Second;
uniform float _Pick = 0.0;
#ifdef VERTEX
in vec3 a_position;
void main() { gl_Position = engine_MatrixMVP * vec4(a_position, 1.0); }
#endif
#ifdef FRAGMENT
out vec4 c;
void main() { c = _Pick < 0.5 ? texture(_First, vec2(0.5)) : texture(_Second, vec2(0.5)); }
#endif
)");
    auto* first = engine::NewObject<engine::Material>(shader);
    first->SetTexture("_First", Solid({1, 0, 0, 1}));
    first->SetTexture("_Second", Solid({0, 1, 0, 1}));
    // A copy of the first material, with both textures. Only `_Pick` differs, so the two quads
    // differ in colour only if each sampler is bound to its own texture.
    auto* second = engine::NewObject<engine::Material>(*first);
    second->SetFloat("_Pick", 1.0f);
    Quad({-3, 0, 10}, 2, first);
    Quad({3, 0, 10}, 2, second);
    app->Step();
    EXPECT_EQ(At({-3, 0, 10}), rt::Px(255, 0, 0));
    EXPECT_EQ(At({3, 0, 10}), rt::Px(0, 255, 0));
}

// Procedural draws split into pieces: only the vertex ranges chosen at draw time are drawn, with
// the material bound once, and nothing when none is chosen.
TEST_F(RenderTest, ProceduralRangesDrawWhatTheDrawTimeChoiceLists) {
    auto* shader = engine::Shader::FromSource("test/ProceduralPieces", R"(
#pragma zwrite off
#pragma ztest always
#pragma cull off
#ifdef VERTEX
void main() {
  vec2 c[6] = vec2[](vec2(-0.1,-0.1), vec2(0.1,-0.1), vec2(0.1,0.1), vec2(-0.1,-0.1), vec2(0.1,0.1), vec2(-0.1,0.1));
  float piece = float(gl_VertexID / 6);  // three squares side by side, six vertices each
  gl_Position = vec4(c[gl_VertexID % 6] + vec2(-0.6 + 0.6 * piece, 0.0), 0.5, 1.0);
}
#endif
#ifdef FRAGMENT
out vec4 o;
void main() { o = vec4(0.0, 1.0, 0.0, 1.0); }
#endif
)");
    // Each pair is a first vertex and a count. {0, 6} is the left square and {12, 6} the right
    // one; the middle square, vertices 6 to 11, is left out.
    std::vector<glm::ivec2> chosen = {{0, 6}, {12, 6}};
    int asked = 0;
    auto* cb = engine::NewObject<engine::CommandBuffer>();
    // The function is called while the frame is drawn and reads `chosen` by reference, so a change
    // to the list takes effect in the next frame without recording the command again.
    cb->DrawProceduralRanges(glm::mat4(1.0f), engine::NewObject<engine::Material>(shader), 0,
                             engine::MeshTopology::Triangles,
                             [&](const engine::DrawContext& ctx, std::vector<glm::ivec2>& out) {
                                 EXPECT_EQ(ctx.camera, camera);
                                 ++asked;
                                 out = chosen;
                             });
    camera->AddCommandBuffer(engine::CameraEvent::AfterForwardAlpha, cb);
    // The square's centre in clip space is -0.6 + 0.6i, which is 0.2 + 0.3i of the width: pixels
    // 40, 100 and 160.
    const auto piece = [&](int i) {  // the centre of square i, in pixels
        return app->ReadPixel(int((0.2f + 0.3f * i) * rt::kWidth), int(0.5f * engine::Screen::height()));
    };
    app->Step();
    // One call for the frame although two ranges are drawn, so the choice is made per command and
    // not per range.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(piece(0), kGreen);
    EXPECT_EQ(piece(1), kBlack);
    EXPECT_EQ(piece(2), kGreen);
    chosen = {{6, 6}};
    app->Step();
    EXPECT_EQ(piece(0), kBlack);
    EXPECT_EQ(piece(1), kGreen);
    EXPECT_EQ(piece(2), kBlack);
    // An empty list is a valid answer. The middle square, lit in the previous frame, must now be
    // dark.
    chosen.clear();
    app->Step();
    EXPECT_EQ(piece(1), kBlack);
    // The recorded function refers to locals of this test, so the command is taken off the camera
    // before they go.
    camera->RemoveCommandBuffer(engine::CameraEvent::AfterForwardAlpha, cb);
}

// A texture whose GPU copy keeps the red channel alone samples as (r, 0, 0, 1) in a quarter of
// the memory; switched back, it holds all four channels again.
TEST_F(RenderTest, RedOnlyTexturesSampleTheirRedChannel) {
    auto* shader = engine::Shader::FromSource("test/Sampled", R"(
uniform mat4 engine_MatrixMVP;
uniform sampler2D _Tex;
#ifdef VERTEX
in vec3 a_position;
void main() { gl_Position = engine_MatrixMVP * vec4(a_position, 1.0); }
#endif
#ifdef FRAGMENT
out vec4 c;
void main() { c = texture(_Tex, vec2(0.5)); }
#endif
)");
    auto* tex = engine::NewObject<engine::Texture2D>(8, 8);
    // As bytes, 0.6, 0.2 and 0.8 are 153, 51 and 204. Green and blue are not zero, so their loss
    // in the red-only copy is visible.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) tex->SetPixel(x, y, {0.6f, 0.2f, 0.8f, 1.0f});
    tex->Apply();
    auto* m = engine::NewObject<engine::Material>(shader);
    m->SetTexture("_Tex", tex);
    Quad({0, 0, 10}, 4, m);
    app->Step();
    EXPECT_EQ(At({0, 0, 10}), Px(153, 51, 204));
    const size_t full = tex->gpuBytes();
    tex->SetGpuRedOnly(true);
    // The frame is drawn before the size is read, so that the GPU copy has been made in the new
    // format.
    app->Step();
    EXPECT_EQ(At({0, 0, 10}), Px(153, 0, 0));
    // One byte per pixel instead of four.
    EXPECT_EQ(tex->gpuBytes() * 4, full);
    // Green and blue come back although the pixels are not set again. The texture must still hold
    // all four channels outside the GPU, as the red-only copy could not restore them.
    tex->SetGpuRedOnly(false);
    app->Step();
    EXPECT_EQ(At({0, 0, 10}), Px(153, 51, 204));
}

}  // namespace
