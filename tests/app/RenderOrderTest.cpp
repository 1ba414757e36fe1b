// The sky draws in the order of one table (sky/RenderOrder.h): every sky shader and template
// takes its queue from it by name, the running scene holds no other queue, and after the queues
// the HD stars are drawn and then the bodies and the ground once more over them.
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/AppScene.h"
#include "app/ClientMain.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/host/RecordingHost.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/testing/App.h"
#include "sky/HdStarManager.h"
#include "sky/RenderOrder.h"
#include "sky/SkyAtmosphereManager.h"
#include "sky/SkyScene.h"
#include "sky/SunSystemManager.h"

namespace {

using namespace renderorder;

// Each step tolerates a null: a template that does not load, or one without a renderer, gives null
// instead of a crash, and the caller's ASSERT_NE turns that into a failure naming the path.
engine::Material* TemplateMaterial(const std::string& path) {
    engine::GameObject* t = skyscene::LoadTemplate(path);
    auto* r = t ? t->GetComponentInChildren<engine::Renderer>(true) : nullptr;
    return r ? r->sharedMaterial() : nullptr;
}

TEST(RenderOrder, EverySkyDrawTakesItsQueueFromTheTable) {
    engine::Prefs::Close();
    engine::testing::AppOptions o;  // the packaged tables, no server
    auto app =
        std::make_unique<engine::testing::App>(o, AppScene::Hooks(std::make_shared<engine::RecordingHost>()));
    ASSERT_TRUE(app->ok()) << "no GL context";
    // Steps until both the client has started and the star count is above zero, for at most 400
    // frames. The two asserts after the loop repeat the conditions one by one, so a timeout shows
    // which of them was not met.
    for (int frames = 0;
         (!ClientMain::Instance().initSucceed || C_StarPositionCalculator::Instance().StarCount() == 0) &&
         frames < 400;
         ++frames)
        app->Step();
    ASSERT_TRUE(ClientMain::Instance().initSucceed);
    ASSERT_GT(C_StarPositionCalculator::Instance().StarCount(), 0) << "HD stars not up";
    app->Step(2);
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);

    std::set<std::string> names;
    std::set<int> values;
    // The names must be unique, as insert().second is false for a repeat. The values are also kept
    // for the scan of the running scene further down.
    for (size_t i = 0; i < std::size(kQueues); ++i) {
        EXPECT_TRUE(names.insert(kQueues[i].name).second) << kQueues[i].name;
        values.insert(kQueues[i].value);
        // The first row has no predecessor, so the comparison starts at the second. It is strict:
        // two rows with the same value fail as well as two in the wrong order, which makes the
        // values unique too.
        if (i > 0) {
            EXPECT_LT(kQueues[i - 1].value, kQueues[i].value) << kQueues[i].name;
        }
        // Parsing a row's name must give that row's value, or a shader that names its queue would
        // land in another place than the table says.
        EXPECT_EQ(engine::ParseRenderQueue(kQueues[i].name), kQueues[i].value) << kQueues[i].name;
    }

    const struct {
        const char* shader;
        int queue;
    } shaders[] = {
        {"sun/Sky", kSky},
        {"sun/SkyPlain", kSky},
        {"sun/Ground", kGround},
        {"sky/Picture", kPictures},
        {"sky/Line", kLines},
        {"sky/Star", kStars},
        {"sun/Body", kBodies},
        {"sky/HdStar", kHdStars},
        {"sky/HdStarProcedural", kHdStars},
        {"sky/NebulaCircle", kNebulaCircles},
        {"Unlit/StarShader5_BlackBG", kStarPictures},
        {"sky/Aim", kMarks},
    };
    for (const auto& c : shaders) {
        engine::Shader* s = engine::Shader::Find(c.shader);
        ASSERT_NE(s, nullptr) << c.shader;
        EXPECT_EQ(s->renderQueue(), c.queue) << c.shader;
    }

    const struct {
        const char* path;
        int queue;
    } templates[] = {
        {"Models/ConstellationTexture", kPictures},
        {"Models/GridLine", kGrids},
        {"Models/Line", kLines},
        {"Models/Star4", kStars},
        {"Models/Comet", kStars},
        {"Models/Satellite", kStarPictures},
        {"Models/NebulaCircle", kNebulaCircles},
        {"Models/Nebula", kNebulae},
        {"Models/Star5_Pic_BlackBG", kStarPictures},
        {"Models/StarAim", kMarks},
        {"Models/Planet/MOON", kBodies},
        {"Models/Planet/SUN", kBodies},
    };
    for (const auto& c : templates) {
        engine::Material* m = TemplateMaterial(c.path);
        ASSERT_NE(m, nullptr) << c.path;
        // This reads the queue of the material itself, where the loop above read the shader's, so
        // a material with a queue of its own that differs from the table is caught here.
        EXPECT_EQ(m->renderQueue, c.queue) << c.path;
    }

    // The scene as it runs: every sky draw sits in a queue of the table.
    int skyDraws = 0;
    for (engine::Renderer* r : engine::Scene::FindObjectsOfType<engine::Renderer>(true)) {
        engine::Material* m = r->sharedMaterial();
        if (!m || !m->shader()) continue;
        const std::string& shader = m->shader()->name();
        // rfind with position 0 can match only at the start, so this is a prefix test: "sun/Body"
        // is counted, while "Unlit/StarShader5_BlackBG" is passed over and has its queue checked
        // by the shader list above.
        if (shader.rfind("sky/", 0) != 0 && shader.rfind("sun/", 0) != 0) continue;
        ++skyDraws;
        // Membership only: a draw in the wrong row of the table still passes here, and the two
        // lists above are what tie a shader or template to its own row.
        EXPECT_TRUE(values.count(m->renderQueue))
            << r->gameObject()->name << " (" << shader << ") in queue " << m->renderQueue;
    }
    // Without a lower bound the loop would pass with nothing checked, for instance if the prefixes
    // stopped matching the shader names.
    EXPECT_GT(skyDraws, 1000);

    // After the queues: the HD stars, then each body and the ground again, the ground last.
    const auto buffers = camera->GetCommandBuffers(engine::CameraEvent::AfterForwardAlpha);
    const auto& planets = SunSystemManager::Instance().planets;
    // One buffer for the HD stars, one per planet and one for the ground: 9 planets would make 11
    // buffers, with the bodies at 1 to 9. It is an assert because front() and back() below need a
    // buffer to exist.
    ASSERT_EQ(buffers.size(), 1 + planets.size() + 1);
    EXPECT_EQ(buffers.front()->name, "HdStars");
    std::set<const engine::Renderer*> bodies;
    for (PlanetObject* po : planets)
        bodies.insert(po->gameObject->GetComponentInChildren<engine::Renderer>(true));
    // Skips the first and the last buffer. Each command need only draw one of the bodies, so the
    // order among the bodies is left open.
    for (size_t i = 1; i + 1 < buffers.size(); ++i)
        for (const auto& cmd : buffers[i]->commands())
            EXPECT_TRUE(bodies.count(cmd.renderer.get())) << "buffer " << i;
    ASSERT_EQ(buffers.back()->sizeInCommands(), 1);
    EXPECT_EQ(buffers.back()->commands()[0].renderer.get(), SkyAtmosphereManager::Instance().Ground.get());

    app.reset();
    engine::Prefs::Close();
}

}  // namespace
