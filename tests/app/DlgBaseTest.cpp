// The dialog base: first-show order, show twice, hide unshown, missing template, placement.
#include <gtest/gtest.h>

#include "app/base/Singleton.h"
#include "engine/core/Frame.h"
#include "engine/core/Resources.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITemplates.h"
#include "ui/frame/DlgBase.h"

namespace {

std::vector<std::string> g_calls;

template <class Self>
class Probe : public DlgBase<Self> {
public:
    void OnShow() override { g_calls.push_back("OnShow"); }
    void SetUIAsset() override {
        g_calls.push_back("SetUIAsset");
        DlgBase<Self>::SetUIAsset();
    }
    void Init() override { g_calls.push_back(this->Prepared ? "Init" : "Init(unprepared)"); }
    void Init2() override { g_calls.push_back("Init2"); }
    void LoadUI() override {
        g_calls.push_back("LoadUI");
        DlgBase<Self>::LoadUI();
    }
};

class ProbeDlg : public Probe<ProbeDlg> {
public:
    static constexpr const char* kClassName = "ProbeDlg";
    Anchor anchor() const override { return Anchor{{0, 1}, {0, 1}, {0, 1, 0}, {20, -30, 5}, {300, 400}}; }
};
class MissingDlg : public Probe<MissingDlg> {
public:
    static constexpr const char* kClassName = "MissingDlg";
};
class OtherFolderDlg : public Probe<OtherFolderDlg> {
public:
    static constexpr const char* kClassName = "OtherFolderDlg";
    std::string folderName() const override { return "Probes"; }
    std::string fileName() const override { return "Second"; }
};

class DlgBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Frame::ResetEngine();
        engine::ui::RegisterUIComponents();
        engine::Resources::SetFolders({std::string(ORVANTA_TEST_DIR) + "/fixtures"});
        g_calls.clear();
    }
    void TearDown() override {
        for (DlgBaseCore* d : DlgBaseCore::All()) d->CloseAndDestroyAsset();
        engine::Frame::ResetEngine();
    }
};

TEST_F(DlgBaseTest, FirstShowLoadsPlacesAndInitialisesInOrder) {
    auto& d = ProbeDlg::Instance();
    EXPECT_EQ(&d, &ProbeDlg::Instance());
    EXPECT_EQ(&d.GetSingle(), static_cast<DlgBaseCore*>(&d));
    d.SetVisible(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"LoadUI", "SetUIAsset", "Init", "Init2", "OnShow"}));
    ASSERT_TRUE(d.UIAsset);
    EXPECT_TRUE(d.Prepared);
    EXPECT_TRUE(d.IsVisible());
    EXPECT_EQ(d.UIAsset->name, "ProbeDlg");  // named after its folder
    auto* rt = dynamic_cast<engine::ui::RectTransform*>(d.UIAsset->transform());
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->anchorMin(), glm::vec2(0, 1));
    EXPECT_EQ(rt->pivot(), glm::vec2(0, 1));
    EXPECT_EQ(rt->anchoredPosition(), glm::vec2(20, -30));
    EXPECT_EQ(rt->sizeDelta(), glm::vec2(300, 400));

    // Shown again while visible: nothing.
    g_calls.clear();
    d.SetVisible(true);
    EXPECT_TRUE(g_calls.empty());
    // Hidden, then shown: OnShow only, the same object.
    engine::GameObject* first = d.UIAsset.get();
    d.SetVisible(false);
    EXPECT_FALSE(d.IsVisible());
    EXPECT_FALSE(first->activeSelf());
    d.SetVisible(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"OnShow"}));
    EXPECT_EQ(d.UIAsset.get(), first);
    EXPECT_TRUE(first->activeSelf());

    // Closed and destroyed: the next show loads again.
    d.CloseAndDestroyAsset();
    EXPECT_FALSE(d.Prepared);
    engine::Frame::Step();
    g_calls.clear();
    d.SetVisible(true);
    EXPECT_EQ(g_calls.front(), "LoadUI");
    EXPECT_NE(d.UIAsset.get(), nullptr);
}

TEST_F(DlgBaseTest, HideUnshownAndShowHideLeaveItLoadedButHidden) {
    auto& d = ProbeDlg::Instance();
    d.SetVisible(false);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(d.Prepared);
    d.SetVisible(true);
    d.SetVisible(false);
    EXPECT_TRUE(d.Prepared);
    EXPECT_FALSE(d.IsVisible());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"LoadUI", "SetUIAsset", "Init", "Init2", "OnShow"}));
}

TEST_F(DlgBaseTest, MissingTemplateStaysUnpreparedAndTriesAgain) {
    auto& d = MissingDlg::Instance();
    d.SetVisible(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"LoadUI", "OnShow"}));  // OnShow still runs
    EXPECT_FALSE(d.Prepared);
    EXPECT_FALSE(d.IsVisible());
    d.SetVisible(true);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "LoadUI"), 2);
}

TEST_F(DlgBaseTest, FolderAndFileNamesAndFindChildByName) {
    auto& d = OtherFolderDlg::Instance();
    d.SetVisible(true);
    ASSERT_TRUE(d.Prepared);
    EXPECT_EQ(d.UIAsset->name, "Probes");
    engine::Transform* root = d.UIAsset->transform();
    EXPECT_EQ(DlgBaseCore::FindChildByName(root, "Probes"), root);  // the root itself
    engine::Transform* deep = DlgBaseCore::FindChildByName(root, "Deep");
    ASSERT_TRUE(deep);  // below an inactive child
    EXPECT_FALSE(deep->parent()->gameObject()->activeSelf());
    EXPECT_EQ(DlgBaseCore::FindChildByName(root, "Nowhere"), nullptr);
    EXPECT_EQ(DlgBaseCore::FindChildByName(nullptr, "Deep"), nullptr);
}

struct Counted {
    Counted() { ++made; }
    static inline int made = 0;
};

TEST(SingletonTest, CreatedOnceOnFirstUse) {
    struct Lazy : Singleton<Lazy>, Counted {};
    EXPECT_EQ(Counted::made, 0);
    Lazy& a = Lazy::Instance();
    Lazy& b = Lazy::Instance();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(Counted::made, 1);
}

}  // namespace
