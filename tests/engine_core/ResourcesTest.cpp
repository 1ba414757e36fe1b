/*
 * Checks resource loading against real files in a temporary folder. Each test writes its files,
 * loads them by a path without extension and compares the resulting objects, the log and the
 * scene. JSON templates become asset objects through the component readers registered in SetUp,
 * and Instantiate turns such an asset into live scene objects. Loaded resources are cached until
 * destroyed, which the tests see by comparing pointers and counting loader calls.
 */
#include "EngineFixture.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {
// Counts Awake calls over all Label instances; SetUp zeroes it, so each test starts from 0.
int g_awakes = 0;

class Label : public Behaviour<Label> {
public:
    std::string text;
    float size = 10;
    Ref<GameObject> buddy;
    void Awake() override { ++g_awakes; }
    // Without this a clone's buddy would still point into the template; the map leads it to the
    // matching object in the clone.
    void RemapReferences(const CloneMap& m) override { buddy = m.Map(buddy); }
};

class FancyTransform : public Behaviour<FancyTransform, Transform> {
public:
    float width = 0;
};

class Blob : public Object {
public:
    std::string bytes;
};

struct ResourcesFixture : EngineTest {
    fs::path dir, dir2;
    void SetUp() override {
        EngineTest::SetUp();
        g_awakes = 0;
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("orvanta_res_" + std::to_string(::getpid()));
        dir2 = dir / "second";
        fs::create_directories(dir / "UI" / "Dlg");
        fs::create_directories(dir2 / "UI" / "Dlg");
        // Order matters: a file found in dir hides one with the same path in dir2.
        Resources::SetFolders({dir, dir2});
        ComponentRegistry::Register<Label>(
            "Label", [](Label& c, const nlohmann::json& j, TemplateContext& ctx) {
                c.text = j.value("text", "");
                c.size = j.value("size", 10.f);
                // The path may name a child that isn't built yet when the component is read, so
                // the lookup is deferred. The path is captured by value because the local string
                // would be gone by then.
                if (j.contains("buddy"))
                    ctx.Defer([&c, &ctx, p = j["buddy"].get<std::string>()] { c.buddy = ctx.Find(p); });
            });
        ComponentRegistry::Register<FancyTransform>(
            "FancyTransform", [](FancyTransform& t, const nlohmann::json& j, TemplateContext&) {
                t.width = j.value("width", 0.f);
            });
    }
    void TearDown() override {
        EngineTest::TearDown();
        Resources::SetFolders({});
        fs::remove_all(dir);
    }
    // Creates missing parent folders and replaces an existing file. The temporary stream closes at
    // the end of the statement, so the text is on disk before a test loads it.
    void Write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
};
}  // namespace

TEST_F(ResourcesFixture, TemplateLoadsAsAssetAndInstantiatesIntoTheScene) {
    Write(dir / "UI/Dlg/Dlg.json", R"({
      "name": "Dlg", "layer": 5,
      "transform": {"type": "FancyTransform", "position": [1, 2, 3], "euler": [0, 90, 0], "width": 300},
      "components": [{"type": "Label", "text": "标题", "size": 24, "buddy": "Panel/Ok"},
                     {"type": "NoSuchThing"}],
      "children": [{"name": "Panel", "children": [{"name": "Ok", "active": false}]}]
    })");
    GameObject* tmpl = Resources::Load<GameObject>("UI/Dlg/Dlg");
    ASSERT_TRUE(tmpl);
    EXPECT_TRUE(tmpl->isAsset());
    EXPECT_EQ(Resources::Load<GameObject>("UI/Dlg/Dlg"), tmpl);  // cached
    EXPECT_EQ(GameObject::Find("Dlg"), nullptr);                 // assets are not in the scene
    EXPECT_EQ(Scene::objectCount(), 0);
    EXPECT_EQ(g_awakes, 0);                    // no lifecycle on assets
    EXPECT_TRUE(log.Contains("NoSuchThing"));  // unknown type logged, rest loaded

    auto* ft = dynamic_cast<FancyTransform*>(tmpl->transform());
    ASSERT_TRUE(ft);
    EXPECT_EQ(ft->width, 300);
    EXPECT_EQ(ft->localPosition(), glm::vec3(1, 2, 3));
    Label* label = tmpl->GetComponent<Label>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "标题");
    EXPECT_EQ(label->size, 24);
    EXPECT_EQ(label->buddy.get(), tmpl->transform()->Find("Panel/Ok")->gameObject());

    GameObject* ui = Instantiate(tmpl);
    // Find goes by name, so the name is set here rather than relying on what the clone was given.
    ui->name = "Dlg";
    EXPECT_FALSE(ui->isAsset());
    EXPECT_EQ(GameObject::Find("Dlg"), ui);
    EXPECT_EQ(g_awakes, 1);
    auto* cft = dynamic_cast<FancyTransform*>(ui->transform());
    ASSERT_TRUE(cft);  // the clone keeps the transform's type and fields
    EXPECT_EQ(cft->width, 300);
    Label* cl = ui->GetComponent<Label>();
    // The clone's buddy is its own Ok object, not the template's.
    EXPECT_EQ(cl->buddy.get(), ui->transform()->Find("Panel/Ok")->gameObject());
    EXPECT_FALSE(cl->buddy->activeSelf());
    // Dlg, Panel and Ok make 3; the inactive Ok counts as well, and the template still doesn't.
    EXPECT_EQ(Scene::objectCount(), 3);
}

TEST_F(ResourcesFixture, MissingOrDamagedResourcesGiveNullAndALogLine) {
    EXPECT_EQ(Resources::Load<GameObject>("UI/Nothing/Nothing"), nullptr);
    EXPECT_TRUE(log.Contains("UI/Nothing/Nothing"));
    Write(dir / "UI/Bad.json", "{ \"name\": ");
    EXPECT_EQ(Resources::Load<GameObject>("UI/Bad"), nullptr);
    EXPECT_TRUE(log.Contains("not readable JSON"));
    Write(dir / "UI/Typed.json", R"({"name": "T", "components": [{"type": "Label", "size": "big"}]})");
    GameObject* t = Resources::Load<GameObject>("UI/Typed");
    ASSERT_TRUE(t);  // a bad field keeps the component's defaults
    // The string "big" can't be read as a float, so size stays at its initial 10.
    EXPECT_EQ(t->GetComponent<Label>()->size, 10);
    EXPECT_TRUE(log.Contains("bad field"));
    // Paths never leave the resource folders.
    Write(dir / "secret.txt", "s");
    // The file does exist at that place, as the plain name below shows, so it is the ".." that
    // gets refused.
    EXPECT_FALSE(Resources::ReadText("UI/../secret.txt"));
    EXPECT_FALSE(Resources::ReadText("/etc/passwd"));
    EXPECT_TRUE(Resources::ReadText("secret.txt"));
}

TEST_F(ResourcesFixture, TextFoldersInOrderAndRegisteredLoaders) {
    Write(dir2 / "Data/info.txt", "second");
    Write(dir2 / "Data/only.csv", "a,b");
    Write(dir / "Data/info.txt", "first");
    auto* t = Resources::Load<TextAsset>("Data/info");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text, "first");
    EXPECT_EQ(Resources::Load<TextAsset>("Data/only")->text, "a,b");
    EXPECT_EQ(*Resources::ReadText("Data/info"), "first");
    EXPECT_EQ(*Resources::ReadBytes("Data/only.csv"), "a,b");

    int loads = 0;
    Resources::RegisterLoader<Blob>({".blob"}, [&](const ResourceRequest& r) {
        ++loads;
        auto b = std::make_unique<Blob>();
        b->bytes = r.resourcePath + "|" + r.file.filename().string();
        return b;
    });
    Write(dir2 / "Stuff/x.blob", "");
    Blob* b = Resources::Load<Blob>("Stuff/x");
    ASSERT_TRUE(b);
    // The loader receives the path as asked for, without extension, and the file actually found,
    // with it.
    EXPECT_EQ(b->bytes, "Stuff/x|x.blob");
    EXPECT_EQ(Resources::Load<Blob>("Stuff/x"), b);
    EXPECT_EQ(loads, 1);
    // A destroyed resource tests absent and the next load reads the file again.
    Ref<Blob> h(b);
    Destroy(b);
    // Destroy takes effect during the frame step, so the handle is tested only after it.
    Step();
    EXPECT_FALSE(h);
    EXPECT_TRUE(Resources::Load<Blob>("Stuff/x"));
    EXPECT_EQ(loads, 2);
}
