// The search dialog, the information page and the favourites list in the whole app, headless,
// driven by pointer and text events as a user drives them; positions and times against the
// PyEphem tables in fixtures/ (tools/fixtures/make_info_fixtures.py).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/AppScene.h"
#include "app/ClientMain.h"
#include "app/base/Global.h"
#include "app/base/LoginURL.h"
#include "astro/UtilsAstro.h"
#include "data/GameTables.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"
#include "engine/host/RecordingHost.h"
#include "engine/render/Image.h"
#include "engine/testing/App.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LoopScrollRect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/web/HeadlessWebView.h"
#include "engine/web/WebView.h"
#include "net/DlgVIP.h"
#include "sky/ConstellationLine.h"
#include "sky/NebulaManager.h"
#include "sky/SkyScene.h"
#include "sky/StarManager.h"
#include "sky/SunSystemManager.h"
#include "ui/info/DlgCollect.h"
#include "ui/info/DlgSerch.h"
#include "ui/info/DlgStarInfo.h"
#include "ui/info/DlgStarInfoWebView.h"
#include "ui/info/UtilsSkyMap.h"
#include "view/DlgCompass.h"
#include "view/InputManager.h"

#include "../app/ApiServer.h"
#include "../app/TestSupport.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

struct Fixture {
    std::map<std::string, std::string> f;
    double d(const std::string& k) const { return std::stod(f.at(k)); }
    std::optional<DateTime> t(const std::string& k) const {
        if (f.at(k).empty()) return std::nullopt;
        return DateTime::Parse(f.at(k));
    }
    const std::string& s(const std::string& k) const { return f.at(k); }
};

std::vector<Fixture> ReadFixtures() {
    std::ifstream in(std::string(ORVANTA_TEST_DIR) + "/fixtures/info_objects.csv");
    std::vector<Fixture> rows;
    std::string line;
    std::vector<std::string> header;
    auto split = [](const std::string& l) {
        std::vector<std::string> out;
        std::string cell;
        std::stringstream ss(l);
        while (std::getline(ss, cell, ',')) out.push_back(cell);
        if (!l.empty() && l.back() == ',') out.emplace_back();
        return out;
    };
    while (std::getline(in, line)) {
        if (header.empty()) {
            header = split(line);
            continue;
        }
        auto cells = split(line);
        Fixture r;
        for (size_t i = 0; i < header.size() && i < cells.size(); ++i) r.f[header[i]] = cells[i];
        rows.push_back(r);
    }
    return rows;
}

// "21h 35m 14.8s" -> hours; "6h 45m 8s    -16° 42' 57.96\"" -> (hours, degrees); angle texts -> degrees.
double Hours(const std::string& s) {
    std::smatch m;
    EXPECT_TRUE(std::regex_search(s, m, std::regex(R"((\d+)h (\d+)m ([\d.]+)s)"))) << s;
    return std::stod(m[1]) + std::stod(m[2]) / 60 + std::stod(m[3]) / 3600;
}
std::vector<double> Angles(const std::string& s) {
    std::vector<double> out;
    std::regex re(R"(([+-]?)(\d+)° (\d+)' ([\d.]+)\")");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        const double v = std::stod(m[2]) + std::stod(m[3]) / 60 + std::stod(m[4]) / 3600;
        out.push_back(m[1] == "-" ? -v : v);
    }
    return out;
}
double Separation(double alt1, double az1, double alt2, double az2) {
    const double c = std::sin(alt1 * kDeg) * std::sin(alt2 * kDeg) +
                     std::cos(alt1 * kDeg) * std::cos(alt2 * kDeg) * std::cos((az1 - az2) * kDeg);
    return std::acos(std::clamp(c, -1.0, 1.0)) / kDeg;
}

struct InfoRun {
    explicit InfoRun(const std::string& clock = "2026-12-30T14:00:00Z", std::string server = "",
                     std::string assetsDir = "") {
        engine::Prefs::Close();
        engine::testing::AppOptions options;
        options.clock = clock;
        options.server = std::move(server);
        options.assetsDir = std::move(assetsDir);
        app = std::make_unique<engine::testing::App>(options, AppScene::Hooks(host));
    }
    ~InfoRun() {
        app.reset();
        engine::Prefs::Close();
    }
    bool StartUp() { return apptest::StartUp(*app, 300); }
    static glm::vec2 Centre(engine::Transform* t) {
        auto r = engine::ui::RectOf(t)->WorldRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    void ClickNode(engine::Transform* t) {
        ASSERT_NE(t, nullptr);
        app->Click(Centre(t));
        app->Step();
    }
    static std::string TextOf(engine::Transform* t) {
        if (!t) return "<none>";
        auto* text = t->gameObject()->GetComponent<engine::ui::Text>();
        return text ? text->text : "<no text>";
    }
    // Opens the search panel with the mouse and types `text` into its field.
    void Search(const std::string& text) {
        auto& s = DlgSerch::Instance();
        if (!s.panelOpen) ClickNode(s.Find("SerchButton"));
        ClickNode(s.Find("InputField"));
        app->TypeText(text);
        app->Step(2);
    }
    // The view's direction now (scene frame).
    static glm::vec3 ViewDirection() { return Global::GetCameraRoot()->rotation() * glm::vec3(0, 0, 1); }
    static std::string Row(const char* root, int panel) {
        return TextOf(DlgStarInfo::Instance().UIAsset->transform()->Find(
            std::string("Grid/") + root + "/panel" + std::to_string(panel) + "/Content"));
    }
    engine::LogCapture log;
    apptest::ScopedTz tz{"UTC"};
    std::shared_ptr<engine::RecordingHost> host = std::make_shared<engine::RecordingHost>();
    std::unique_ptr<engine::testing::App> app;
};

double AngleDeg(glm::vec3 a, glm::vec3 b) {
    const double c = glm::dot(glm::normalize(glm::dvec3(a)), glm::normalize(glm::dvec3(b)));
    return std::acos(std::clamp(c, -1.0, 1.0)) / kDeg;
}

// Where the row's object stands in the scene now.
glm::vec3 ObjectPosition(const SerchData& row) {
    switch (row.type) {
        case InfoType::Star:
            return row.starObject->trans->position();
        case InfoType::Nebula:
            return StarManager::Instance().GetPosByVec(row.nebulaObject->pos);
        case InfoType::Planet:
            return row.planetObject->gameObject->transform()->position();
        case InfoType::Constellation:
            return row.constallationObject->position->position();
        default:
            return {};
    }
}
std::string RowName(const SerchData& row) {
    switch (row.type) {
        case InfoType::Star:
            return row.starObject->name;
        case InfoType::Nebula:
            return row.nebulaObject->name;
        case InfoType::Planet:
            return row.planetObject->name_ch;
        case InfoType::Constellation:
            return row.constallationObject->name;
        default:
            return "#" + row.titleName;
    }
}

TEST(InfoApp, TypingListsTheRightObjectFirstAndChoosingItTurnsTheViewAndOpensItsPage) {
    InfoRun run;
    ASSERT_TRUE(run.StartUp());
    const struct {
        const char* text;
        const char* first;
        InfoType type;
        const char* title;
    } cases[] = {
        {"天狼", "天狼星", InfoType::Star, "天狼星"},
        {"Sirius", "天狼星", InfoType::Star, "天狼星"},
        {"木星", "木星", InfoType::Planet, "木星"},
        {"M42", "猎户座星云", InfoType::Nebula, "M42 (猎户座星云)"},
        {"M51", "M51", InfoType::Nebula, "M51"},  // no other name; its picture's credit mark left off
        {"猎户", "猎户座", InfoType::Constellation, "猎户座"},
    };
    auto& s = DlgSerch::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        run.Search(c.text);
        ASSERT_FALSE(s.curSerchData.empty());
        const SerchData first = s.curSerchData[0];
        EXPECT_EQ(first.type, c.type);
        EXPECT_EQ(RowName(first), c.first);
        engine::Transform* cell = s.loop->CellAt(0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(InfoRun::TextOf(cell->Find("BG/Name")), c.first);
        run.ClickNode(cell->Find("BG"));
        EXPECT_FALSE(s.panelOpen);
        EXPECT_TRUE(DlgStarInfo::Instance().IsVisible());
        EXPECT_EQ(InfoRun::TextOf(DlgStarInfo::Instance().Find("Name")), c.title);
        // The view eases onto the object (and follows a star as the sky turns).
        EXPECT_TRUE(run.app->StepUntil(
            [&] { return AngleDeg(InfoRun::ViewDirection(), ObjectPosition(first)) < 0.1; }, 240))
            << AngleDeg(InfoRun::ViewDirection(), ObjectPosition(first));
        run.ClickNode(DlgStarInfo::Instance().Find("DownButton"));
        EXPECT_FALSE(DlgStarInfo::Instance().IsVisible());
    }
    EXPECT_EQ(std::count_if(run.host->Calls().begin(), run.host->Calls().end(),
                            [](const engine::HostCall& h) { return h.method == "searchCount"; }),
              6);
}

TEST(InfoApp, KindButtonsListAndTheSkyClosesThePanel) {
    InfoRun run;
    ASSERT_TRUE(run.StartUp());
    auto& s = DlgSerch::Instance();
    run.ClickNode(s.Find("SerchButton"));
    ASSERT_TRUE(s.panelOpen);
    ASSERT_FALSE(s.curSerchData.empty());
    EXPECT_EQ(s.curSerchData[0].titleName, "太阳系");  // the default panel (no own star)
    run.ClickNode(s.Find("Constellation"));
    EXPECT_TRUE(s.m_IsSelectTypeAll);
    EXPECT_EQ(s.curSerchData[0].titleName, "星座");
    EXPECT_EQ(int(s.curSerchData.size()), int(ConstellationLine::Instance().Stars.size()) + 1);
    run.ClickNode(s.Find("Constellation"));  // pressed again: the default panel
    EXPECT_FALSE(s.m_IsSelectTypeAll);
    EXPECT_EQ(s.curSerchData[0].titleName, "太阳系");
    // A tap on the sky below the panel (above the home screen's bar) closes it.
    run.app->Click({270, 150});
    run.app->Step();
    EXPECT_FALSE(s.panelOpen);
}

// In compass mode a chosen row points the compass's aim marker at the object; the view stays.
TEST(InfoApp, InCompassModeAChosenRowAimsTheMarkerInsteadOfTurningTheView) {
    InfoRun run;
    ASSERT_TRUE(run.StartUp());
    auto& compass = DlgCompass::Instance();
    compass.m_compassState = true;
    auto& s = DlgSerch::Instance();
    for (const char* text : {"木星", "M42", "天狼", "猎户"}) {
        SCOPED_TRACE(text);
        compass.CloseAim();
        run.Search(text);
        ASSERT_FALSE(s.curSerchData.empty());
        const SerchData first = s.curSerchData[0];
        const glm::vec3 before = InfoRun::ViewDirection();
        run.ClickNode(s.loop->CellAt(0)->Find("BG"));
        run.app->Step(60);
        EXPECT_LT(AngleDeg(InfoRun::ViewDirection(), before), 0.01);
        EXPECT_TRUE(compass.AimActive());
        EXPECT_LT(AngleDeg(compass.GetAimPos(), ObjectPosition(first)), 0.1);
        EXPECT_TRUE(DlgStarInfo::Instance().IsVisible());
        run.ClickNode(DlgStarInfo::Instance().Find("DownButton"));
    }
    compass.m_compassState = false;
}

// Where the set-up made no pictures, the Sun and the Moon show their own marks, not the planets'
// ringed default.
TEST(InfoApp, WithoutTheirPicturesTheSunAndTheMoonShowTheirOwnMarks) {
    engine::testing::TempDir assets("orvanta-assets");
    for (const char* f : {"csv.byte", "hip_data.bin", "ssystem_major.ini", "ssystem_minor.ini"})
        std::filesystem::copy_file(std::filesystem::path(ORVANTA_ASSETS_DIR) / f, assets / f);
    InfoRun run("2026-12-30T14:00:00Z", "", assets.path());
    ASSERT_TRUE(run.StartUp());
    auto& s = DlgSerch::Instance();
    ASSERT_EQ(s.LoadPicture("SerchIcon/日"), nullptr);
    engine::ui::Sprite* sun = s.LoadPicture("SerchIcon/sun");
    ASSERT_NE(sun, nullptr);
    run.ClickNode(s.Find("SerchButton"));
    int sunRow = -1;
    for (int i = 0; i < int(s.curSerchData.size()); ++i)
        if (s.curSerchData[i].type == InfoType::Planet && s.curSerchData[i].planetObject->name_ch == "日")
            sunRow = i;
    ASSERT_GE(sunRow, 0);
    engine::Transform* cell = s.loop->CellAt(sunRow);
    ASSERT_NE(cell, nullptr);
    auto* pic = cell->Find("BG/Pic")->gameObject();
    EXPECT_TRUE(pic->activeSelf());
    EXPECT_EQ(pic->GetComponent<engine::ui::Image>()->sprite.get(), sun);
    EXPECT_NE(sun, s.LoadPicture(DlgSerch::DefaultPicPath(InfoType::Planet)));

    // The pages of the Sun and the Moon.
    const struct {
        PlanetName body;
        engine::ui::Sprite* want;
    } pages[] = {{PlanetName::SUN, sun}, {PlanetName::MOON, s.LoadPicture("MoonPhase/7")}};
    for (const auto& p : pages) {
        ASSERT_NE(p.want, nullptr);
        DlgStarInfo::OpenPlanet(SunSystemManager::Instance().Find(p.body));
        auto* page = DlgStarInfo::Instance().UIAsset->transform()->Find("Grid/Info/ScrollView/Content/Pic");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->gameObject()->GetComponent<engine::ui::Image>()->sprite.get(), p.want);
        DlgStarInfo::Instance().OnClickExit();
    }
}

// A planet's page shows the body's picture under its description, inside the page; the Moon's is
// the full Moon, lit face-on and bright (it was a dim grey ball, shaded like the planets from its
// dark albedo map).
TEST(InfoApp, BodyPagesShowTheBodyUnderTheTextAndTheMoonFull) {
    InfoRun run("2025-01-06T11:00:00Z");  // a first-quarter Moon in the sky
    ASSERT_TRUE(run.StartUp());
    const struct {
        PlanetName body;
        const char* picture;
    } bodies[] = {{PlanetName::MOON, "SerchIcon/月1"},
                  {PlanetName::JUPITER, "SerchIcon/木星"},
                  {PlanetName::MARS, "SerchIcon/火星"},
                  {PlanetName::SATURN, "SerchIcon/土星"}};
    int drawn = 0;
    for (const auto& b : bodies) {
        SCOPED_TRACE(b.picture);
        if (!engine::Resources::FindFile(b.picture, {".png"})) continue;
        DlgStarInfo::OpenPlanet(SunSystemManager::Instance().Find(b.body));
        run.app->Step(3);
        auto* root = DlgStarInfo::Instance().UIAsset->transform();
        auto* pic = engine::ui::RectOf(root->Find("Grid/Info/ScrollView/Content/Pic"));
        auto* tips = engine::ui::RectOf(root->Find("Grid/Info/ScrollView/Content/Tips"));
        auto* view = engine::ui::RectOf(root->Find("Grid/Info/ScrollView"));
        ASSERT_TRUE(pic && tips && view);
        ASSERT_TRUE(pic->gameObject()->activeInHierarchy());
        // Screen pixels, origin lower left.
        const auto p = pic->GetWorldCorners(), t = tips->GetWorldCorners(), v = view->GetWorldCorners();
        const float scale = (t[2].y - t[0].y) / tips->rect().height;
        const float textBottom =
            t[2].y - scale * tips->gameObject()->GetComponent<engine::ui::Text>()->preferredHeight();
        EXPECT_LE(p[2].y, textBottom + 1) << "the picture over the text";
        EXPECT_GE(p[0].y, v[0].y - 1) << "the picture below the page's info area";

        // The disc's core, its inner half.
        const engine::Image shot = run.app->ReadPixels();
        const float cx = (p[0].x + p[2].x) / 2, cy = (p[0].y + p[2].y) / 2, r = (p[2].x - p[0].x) / 4;
        auto mean = [&](float x0, float y0, float x1, float y1) {
            double sum = 0;
            int n = 0;
            for (int y = int(y0); y < int(y1); ++y)
                for (int x = int(x0); x < int(x1); ++x) {
                    const auto* px = shot.Pixel(x, y);
                    sum += (px[0] + px[1] + px[2]) / (3 * 255.0);
                    ++n;
                }
            return n ? sum / n : 0.0;
        };
        const double whole = mean(cx - r, cy - r, cx + r, cy + r);
        EXPECT_GT(whole, 0.2) << "no body drawn";
        if (b.body == PlanetName::MOON) {
            EXPECT_GT(whole, 0.4) << "a dim Moon";
            const double left = mean(cx - r, cy - r, cx, cy + r), right = mean(cx, cy - r, cx + r, cy + r),
                         top = mean(cx - r, cy, cx + r, cy + r), bottom = mean(cx - r, cy - r, cx + r, cy);
            EXPECT_GT(std::min(left, right) / std::max(left, right), 0.75) << left << " " << right;
            EXPECT_GT(std::min(top, bottom) / std::max(top, bottom), 0.75) << top << " " << bottom;
        }
        DlgStarInfo::Instance().OnClickExit();
        ++drawn;
    }
    if (drawn == 0) GTEST_SKIP() << "no body pictures in this build (tools/art/fetch_art.sh)";
}

// A long title (a nebula with its other name, a comet's designation) is set smaller so that it
// ends before the voice icon; a short one keeps the template's size.
TEST(InfoApp, PageTitlesEndBeforeTheVoiceIcon) {
    InfoRun run;
    ASSERT_TRUE(run.StartUp());
    auto& page = DlgStarInfo::Instance();
    auto& s = DlgSerch::Instance();
    int templateSize = 0;
    const struct {
        const char* typed;
        bool shrunk;
    } cases[] = {{"日", false}, {"奥米茄星团", true}, {"C/2015", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        run.Search(c.typed);
        ASSERT_FALSE(s.curSerchData.empty());
        engine::Transform* row = s.loop->CellAt(s.curSerchData[0].type == InfoType::Title ? 1 : 0);
        ASSERT_NE(row, nullptr);
        run.ClickNode(row->Find("BG"));
        ASSERT_TRUE(page.IsVisible());
        run.app->Step();
        auto* nameT = page.UIAsset->transform()->Find("Grid/Title/TitleName/Name");
        auto* icon = page.UIAsset->transform()->Find("Grid/Title/TitleName/AudioIcon");
        ASSERT_TRUE(nameT && icon);
        auto* name = nameT->gameObject()->GetComponent<engine::ui::Text>();
        if (!templateSize) templateSize = name->fontSize;
        EXPECT_EQ(name->fontSize < templateSize, c.shrunk) << name->text << " at " << name->fontSize;
        const auto n = engine::ui::RectOf(nameT)->GetWorldCorners(),
                   i = engine::ui::RectOf(icon)->GetWorldCorners();
        const float scale = (n[2].x - n[0].x) / engine::ui::RectOf(nameT)->rect().width;
        EXPECT_LE(n[0].x + scale * name->preferredWidth(), i[0].x + 1) << name->text;
        page.OnClickExit();
    }
}

// One moment per run of the app (the sky's managers live for the whole process).
void CheckPageRows(const std::string& utc) {
    std::vector<Fixture> fixtures;
    for (const auto& f : ReadFixtures())
        if (f.s("utc") == utc) fixtures.push_back(f);
    ASSERT_EQ(fixtures.size(), 8u);
    std::string lastClock;
    std::unique_ptr<InfoRun> run;
    // Fixed objects within 1'; the planet rows show the solar system's own positions, which come
    // from the approximate orbital elements (a few arcminutes for Jupiter in these years).
    double worstPos = 0, worstHa = 0, worstRiseSet = 0, worstPlanet = 0;
    for (const auto& fx : fixtures) {
        const std::string where = fx.s("name") + " " + fx.s("utc") + " " + fx.s("lat");
        SCOPED_TRACE(where);
        if (fx.s("utc") != lastClock) {
            run.reset();
            run = std::make_unique<InfoRun>(fx.s("utc"));
            ASSERT_TRUE(run->StartUp());
            lastClock = fx.s("utc");
        }
        UtilsAstro::SetLatLon(float(fx.d("lat")), float(fx.d("lon")));
        run->app->Step(2);
        auto& page = DlgStarInfo::Instance();
        auto& serch = DlgSerch::Instance();
        const std::string kind = fx.s("kind");
        const char* root = "RootOther";
        std::pair<std::string, std::string> riseSet;
        const DateTime moment = *fx.t("utc");
        auto atMoment = [&] { UtilsAstro::_TimeOffset = moment - UtilsAstro::_Time; };
        if (kind == "star") {
            StarObject* so = nullptr;
            for (StarObject* s : StarManager::Instance().Stars)
                if (s->name == "天狼星") so = s;
            ASSERT_NE(so, nullptr);
            DlgStarInfo::OpenStar(so);
            root = "RootStar";
            atMoment();
            run->app->Step();
            atMoment();
            riseSet = UtilsAstro::GetIntersectionTime(so->trans->position());
            serch.OnValueChanged("天狼星");
        } else if (kind == "nebula") {
            NebulaObject* no = nullptr;
            for (auto& [k, n] : NebulaManager::Instance().nebulas)
                if (k == "M42") no = n;
            ASSERT_NE(no, nullptr);
            DlgStarInfo::OpenNebula(no);
            atMoment();
            run->app->Step();
            atMoment();
            riseSet = UtilsAstro::GetIntersectionTime(StarManager::Instance().GetPosByVec(no->pos));
            // Named by the IAU boundaries: the nearest label point would say 天兔座.
            EXPECT_EQ(InfoRun::Row("RootOther", 2), "猎户座");
        } else if (kind == "constellation") {
            ConstellationObject* co = nullptr;
            for (ConstellationObject* c : ConstellationLine::Instance().Stars)
                if (c->name == "猎户座") co = c;
            ASSERT_NE(co, nullptr);
            page.SetVisible(true);
            page.ShowData(co);
            atMoment();
            run->app->Step();
            atMoment();
            riseSet = UtilsAstro::GetIntersectionTime(StarManager::Instance().GetPosByVec(co->pos));
        } else {
            PlanetObject* po = SunSystemManager::Instance().Find(PlanetName::JUPITER);
            ASSERT_NE(po, nullptr);
            DlgStarInfo::OpenPlanet(po);
            atMoment();
            run->app->Step(2);
            atMoment();
            riseSet = UtilsAstro::GetPlantsIntersectionTime(PlanetName::JUPITER);
        }
        page.RefreshLiveRows();
        // Every row of the layout, named as listed, each with its content.
        const std::vector<std::string> starRows = {"名称",     "星座", "视星等", "绝对星等", "距离",
                                                   "光谱类型", "时角", "Ra/Dec", "Az/Alt"};
        const std::vector<std::string> otherRows = {"名称", "星座", "时角", "Ra/Dec", "Az/Alt"};
        const auto& rows = std::string(root) == "RootStar" ? starRows : otherRows;
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string panel = std::string("Grid/") + root + "/panel" + std::to_string(i + 1);
            EXPECT_EQ(InfoRun::TextOf(page.UIAsset->transform()->Find(panel + "/Tips")), rows[i]) << panel;
            EXPECT_FALSE(InfoRun::Row(root, int(i) + 1).empty()) << panel;
        }
        // Above the horizon or not, as the object stands.
        EXPECT_EQ(InfoRun::TextOf(page.UIAsset->transform()->Find("Grid/Title/Visible")),
                  fx.d("alt") > 0 ? "当前可见" : "当前不可见");
        const int off = std::string(root) == "RootStar" ? 4 : 0;
        const std::string ha = InfoRun::Row(root, 3 + off), radec = InfoRun::Row(root, 4 + off),
                          azalt = InfoRun::Row(root, 5 + off);
        const auto rd = Angles(radec);
        const auto aa = Angles(azalt);
        ASSERT_EQ(rd.size(), 1u) << radec;
        ASSERT_EQ(aa.size(), 2u) << azalt;
        // Ra/Dec: the J2000 place for fixed objects, the apparent place of date for a planet.
        const double raRow = Hours(radec);
        const double dRa = std::remainder(raRow - fx.d("ra_h"), 24.0) * 15 * std::cos(fx.d("dec_deg") * kDeg);
        const double pos = std::max({std::abs(dRa) * 60, std::abs(rd[0] - fx.d("dec_deg")) * 60,
                                     Separation(aa[1], aa[0], fx.d("alt"), fx.d("az")) * 60});
        const double haErr = std::abs(std::remainder(Hours(ha) - fx.d("ha_h"), 24.0)) * 15 * 60;
        if (kind == "planet") {
            worstPlanet = std::max({worstPlanet, pos, haErr});
        } else {
            worstPos = std::max(worstPos, pos);
            worstHa = std::max(worstHa, haErr);
        }
        // Rise and set: "落下：MM-dd HH:mm   升起：MM-dd HH:mm" in the machine's zone (UTC here).
        std::smatch m;
        std::string details = riseSet.second;
        for (const auto& [word, key] : {std::pair{"升起：", "rise"}, std::pair{"落下：", "set"}}) {
            const auto want = fx.t(key);
            const auto at = details.find(word);
            if (!want) {
                EXPECT_EQ(at, std::string::npos) << details;
                continue;
            }
            ASSERT_NE(at, std::string::npos) << details;
            const std::string hhmm = details.substr(at + std::string(word).size(), 11);
            const DateTime shown = *DateTime::Parse(
                fmt::format("{}-{}T{}:00Z", want->Year(), hhmm.substr(0, 5), hhmm.substr(6)));
            worstRiseSet = std::max(worstRiseSet, std::abs((shown - *want).TotalMinutes()));
        }
    }
    std::printf("page rows at %s: position %.2f', hour angle %.2f', planet %.2f', rise/set %.1f min\n",
                utc.c_str(), worstPos, worstHa, worstPlanet, worstRiseSet);
    EXPECT_LE(worstPos, 1.0);
    EXPECT_LE(worstHa, 1.0);
    EXPECT_LE(worstPlanet, 3.0);
    EXPECT_LE(worstRiseSet, 2.0);
}

TEST(InfoApp, PageRowsFollowTheEphemerisInWinter) {
    CheckPageRows("2026-12-30T14:00:00Z");
}

TEST(InfoApp, PageRowsFollowTheEphemerisInSummer) {
    CheckPageRows("2027-06-15T03:30:00Z");
}

// A second start of the app in one process lays the nebulae out for its own time: M42's record
// is the new picture's and stands where its coordinates put it (a kept record had the first
// start's places, half an hour off in rise and set half a year later).
TEST(InfoApp, EachStartLaysTheNebulaeOutAfresh) {
    for (const char* clock : {"2026-12-30T14:00:00Z", "2027-06-15T03:30:00Z"}) {
        SCOPED_TRACE(clock);
        InfoRun run(clock);
        ASSERT_TRUE(run.StartUp());
        NebulaObject* m42 = NebulaManager::Instance().Find("M42");
        ASSERT_NE(m42, nullptr);
        EXPECT_TRUE(m42->trans);
        EXPECT_LT(AngleDeg(StarManager::Instance().GetPosByVec(m42->pos),
                           skyscene::ScenePositionNow(m42->ra, m42->dec)),
                  0.2);
        EXPECT_EQ(
            std::count_if(NebulaManager::Instance().nebulas.begin(), NebulaManager::Instance().nebulas.end(),
                          [](const auto& n) { return n.first == "M42"; }),
            1);
    }
}

TEST(InfoApp, LiveRowsFollowTheSkyTime) {
    InfoRun run;
    ASSERT_TRUE(run.StartUp());
    StarObject* so = nullptr;
    for (StarObject* s : StarManager::Instance().Stars)
        if (s->name == "天狼星") so = s;
    ASSERT_NE(so, nullptr);
    DlgStarInfo::OpenStar(so);
    run.app->Step();
    const std::string before = InfoRun::Row("RootStar", 9);
    run.app->Step(120);  // two seconds of sky time
    EXPECT_NE(InfoRun::Row("RootStar", 9), before);
    EXPECT_EQ(InfoRun::Row("RootStar", 3), "-1.44");
    EXPECT_EQ(InfoRun::Row("RootStar", 4), "1.45");  // absolute, from 8.6 ly
    EXPECT_EQ(InfoRun::Row("RootStar", 5), "8.6  ly");
    EXPECT_EQ(InfoRun::Row("RootStar", 2), "大犬座");
}

// The cursor's height over one day, scanned along the scale: its highest point is the transit.
TEST(InfoApp, AltitudeChartPeaksAtTheMeridianTransit) {
    const auto fixtures = ReadFixtures();
    InfoRun run;
    ASSERT_TRUE(run.StartUp());
    StarObject* so = nullptr;
    for (StarObject* s : StarManager::Instance().Stars)
        if (s->name == "天狼星") so = s;
    ASSERT_NE(so, nullptr);
    UtilsAstro::SetLatLon(39.9f, 116.38f);
    run.app->Step();
    DlgStarInfo::OpenStar(so);
    run.ClickNode(DlgStarInfo::Instance().Find("Button2"));  // the data tab
    run.app->Step();
    auto& chart = UtilsSkyMap::Instance();
    ASSERT_TRUE(chart.m_State);
    ASSERT_TRUE(chart.m_sr);
    EXPECT_NEAR(UtilsAstro::_TimeOffset.TotalSeconds(), 0, 1);  // the cursor stands at the sky time
    float bestY = -1e9f;
    DateTime bestTime{};
    for (int x = -250; x <= 250; ++x) {
        chart.m_sr->content->SetAnchoredPosition({float(x), 0});
        chart.OnScroll();
        const float y = chart.m_point->anchoredPosition().y;
        if (y > bestY) {
            bestY = y;
            bestTime = chart.CursorTime();
        }
    }
    const Fixture* fx = nullptr;
    for (const auto& f : fixtures)
        if (f.s("name") == "Sirius" && f.s("utc") == "2026-12-30T14:00:00Z" && f.s("lat") == "39.9") fx = &f;
    ASSERT_NE(fx, nullptr);
    const double minutes = (bestTime - *fx->t("transit")).TotalMinutes();
    std::printf("chart peak %.1f min from the transit\n", minutes);
    EXPECT_LE(std::abs(minutes), 5.0);
    // The curve texture is highest in its middle column, which stands under the cursor there.
    const int mid = UtilsSkyMap::CurveRow(256, chart.m_alt.x, chart.m_alt.y, Global::SphereRadius);
    EXPECT_GT(mid, UtilsSkyMap::CurveRow(0, chart.m_alt.x, chart.m_alt.y, Global::SphereRadius));
}

// Every opened page draws the chart's curve into a new texture: the one it replaces is freed,
// and the last goes with the app.
TEST(InfoApp, TheChartKeepsOneCurveTextureAndFreesItWithTheApp) {
    InfoRun run;
    ASSERT_TRUE(run.StartUp());
    const auto& stars = StarManager::Instance().Stars;
    const auto it =
        std::find_if(stars.begin(), stars.end(), [](StarObject* s) { return s->name == "天狼星"; });
    ASSERT_NE(it, stars.end());
    StarObject* so = *it;
    DlgStarInfo::OpenStar(so);
    auto& chart = UtilsSkyMap::Instance();
    for (int page = 0; page < 3; ++page) {
        const engine::Ref<engine::Texture2D> before = chart.m_tex;
        ASSERT_TRUE(before);
        chart.ShowByRaDec(so->ra, so->dec);
        EXPECT_FALSE(before) << "the replaced curve texture is still alive";
        ASSERT_TRUE(chart.m_tex);
    }
    const engine::Ref<engine::Texture2D> last = chart.m_tex;
    run.app.reset();
    EXPECT_FALSE(last) << "the last curve texture outlived the app";
}

TEST(InfoApp, DraggingTheScaleByOneHourMovesTheSkyByOneHour) {
    InfoRun run;
    ASSERT_TRUE(run.StartUp());
    StarObject* so = nullptr;
    for (StarObject* s : StarManager::Instance().Stars)
        if (s->name == "天狼星") so = s;
    ASSERT_NE(so, nullptr);
    DlgStarInfo::OpenStar(so);
    run.ClickNode(DlgStarInfo::Instance().Find("Button2"));
    run.app->Step();
    auto& chart = UtilsSkyMap::Instance();
    chart.m_sr->inertia = false;
    const glm::vec3 starBefore = so->trans->position();
    const DateTime skyBefore = UtilsAstro::SkyTime();
    const float xBefore = chart.m_sr->content->anchoredPosition().x;
    // One hour is 500 / 24 units of the scale: that many screen pixels at this window's scale, leftwards.
    const auto r = engine::ui::RectOf(chart.m_sr->transform())->WorldRect();
    const float pxPerUnit = r.width / 1000.0f;
    const glm::vec2 from{r.x + r.width / 2, r.y + r.height / 2};
    const float hourPx = 500.0f / 24.0f * pxPerUnit;
    run.app->MouseDown(from);
    run.app->Step();
    run.app->MouseMove(from + glm::vec2(-hourPx * 0.5f, 0));  // past the drag threshold
    run.app->Step();
    run.app->MouseMove(from + glm::vec2(-hourPx, 0));
    run.app->Step();
    const float moved = chart.m_sr->content->anchoredPosition().x - xBefore;
    const DateTime skyAfter = UtilsAstro::SkyTime();
    run.app->MouseUp(from + glm::vec2(-hourPx, 0));
    run.app->Step(2);
    const double frames = 3.0 / 60.0 / 3600.0;  // the sky clock runs on a little meanwhile
    EXPECT_NEAR(moved, -500.0 / 24.0, 1.0);     // the scale followed the pointer
    EXPECT_NEAR((skyAfter - skyBefore).TotalHours(), -moved / 500.0 * 24.0 + frames, 1.0 / 3600);
    EXPECT_NEAR((skyAfter - skyBefore).TotalHours(), 1.0, 0.05);
    // The whole sky moved with it: the star turned about the axis by about 15 degrees.
    run.app->Step();
    const double turned = AngleDeg(starBefore, so->trans->position());
    const double halfTurn = (skyAfter - skyBefore).TotalHours() * 15.041 / 2;  // sidereal degrees
    const double expected = 2 * std::asin(std::cos(so->dec * kDeg) * std::sin(halfTurn * kDeg)) / kDeg;
    EXPECT_NEAR(turned, expected, 0.05);
    // Closing the page puts the sky back at the sky time.
    run.ClickNode(DlgStarInfo::Instance().Find("DownButton"));
    EXPECT_EQ(UtilsAstro::_TimeOffset.Ticks, 0);
}

}  // namespace

namespace {

// Every object of the shipped sky has an introduction of its own: catalogue stars and nebulae
// from their facts, bodies and constellations as before; the page reads that one aloud.
TEST(InfoApp, EveryObjectWithFactsHasItsOwnIntroduction) {
    InfoRun run;
    ASSERT_TRUE(run.StartUp());
    int stars = 0;
    for (StarObject* so : StarManager::Instance().Stars) {
        if (!so->data) continue;
        ++stars;
        ASSERT_FALSE(so->data->Tips.empty()) << so->name;
        ASSERT_NE(so->data->Tips.find(so->name), std::string::npos) << so->data->Tips;
    }
    EXPECT_GT(stars, 8000);
    for (const auto& [key, no] : NebulaManager::Instance().nebulas)
        ASSERT_FALSE(DlgStarInfo::NebulaDescription(*no).empty()) << key;
    for (PlanetObject* po : SunSystemManager::Instance().planets)
        EXPECT_FALSE(po->planetTips.empty()) << po->name_ch;
    for (ConstellationObject* co : ConstellationLine::Instance().Stars)
        EXPECT_FALSE(co->tips.empty()) << co->name;

    // The voice icon speaks the shown object's text; a page without one has no icon.
    auto& page = DlgStarInfo::Instance();
    StarObject* sirius = nullptr;
    for (StarObject* s : StarManager::Instance().Stars)
        if (s->name == "天狼星") sirius = s;
    ASSERT_NE(sirius, nullptr);
    DlgStarInfo::OpenStar(sirius);
    run.app->Step();
    EXPECT_TRUE(page.voiceIconShown);
    EXPECT_NE(page.tempVoice.find("大犬座"), std::string::npos) << page.tempVoice;
    NebulaObject* m42 = nullptr;
    for (auto& [k, n] : NebulaManager::Instance().nebulas)
        if (k == "M42") m42 = n;
    ASSERT_NE(m42, nullptr);
    DlgStarInfo::OpenNebula(m42);
    run.app->Step();
    EXPECT_NE(page.tempVoice.find("猎户座"), std::string::npos) << page.tempVoice;
    run.host->Clear();
    run.ClickNode(page.Find("AudioIcon")->Find("Icon"));
    ASSERT_FALSE(run.host->Calls().empty());
    EXPECT_EQ(run.host->Calls().back().method, "playVoice");
    EXPECT_EQ(run.host->Calls().back().arg.value_or(""), DlgStarInfo::NebulaDescription(*m42));
    EXPECT_FALSE(page.IsVisible());  // the sky and the audio panel remain

    // A constellation without a description would neither speak nor show the icon: the
    // previous object's text is not kept for it.
    ConstellationObject* orion = nullptr;
    for (ConstellationObject* c : ConstellationLine::Instance().Stars)
        if (c->name == "猎户座") orion = c;
    ASSERT_NE(orion, nullptr);
    const std::string tips = orion->tips;
    orion->tips.clear();
    DlgStarInfo::OpenConstellation(orion);
    run.app->Step();
    EXPECT_FALSE(page.voiceIconShown);
    EXPECT_TRUE(page.tempVoice.empty());
    orion->tips = tips;
}

}  // namespace

namespace {

// The favourites from the loopback server's collectList: one row per kind that the ids name,
// each with its visibility and times; a row opens its object; the star on the page adds and
// removes a favourite, and its flag never stays stuck.
TEST(InfoApp, FavouritesFromTheServerOpenTheirObjects) {
    apptest::ApiServer server;
    server.SetReply("collectList", {200, R"({"code":0,"msg":"ok","data":[1,80040,90005,100060,5000000]})"});
    InfoRun run("2026-12-30T14:00:00Z", server.Base());
    ASSERT_TRUE(run.StartUp());
    engine::Prefs::SetInt("uid", 77);
    auto& login = LoginURL::Instance();
    login.PostSendCollectListAsync();
    ASSERT_TRUE(run.app->StepUntil([&] { return login.collectList.size() == 5; }, 300));

    auto& list = DlgCollect::Instance();
    list.SetVisible(true);
    ASSERT_TRUE(run.app->StepUntil([&] { return list.loop && list.loop->visibleCount() == 4; }, 60));
    ASSERT_EQ(list.curCollectData.size(), 4u);  // the unknown id is left out
    const std::pair<const char*, InfoType> want[] = {{"天狼星", InfoType::Star},
                                                     {"猎户座星云", InfoType::Nebula},
                                                     {"木星", InfoType::Planet},
                                                     {"猎户座", InfoType::Constellation}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(want[i].first);
        engine::Transform* cell = list.loop->CellAt(i);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(list.curCollectData[i].type, want[i].second);
        EXPECT_EQ(InfoRun::TextOf(cell->Find("BG/Name")), want[i].first);
        const std::string visible = InfoRun::TextOf(cell->Find("BG/Visible"));
        EXPECT_TRUE(visible == "当前可见" || visible == "当前不可见") << visible;
        EXPECT_NE(InfoRun::TextOf(cell->Find("BG/Details")).find("12-3"), std::string::npos);
        EXPECT_EQ(cell->Find("BG/Line")->gameObject()->activeSelf(), i != 3);
        EXPECT_TRUE(cell->Find("BG/Pic")->gameObject()->activeSelf());  // the kind's default at least
    }
    // Choosing Jupiter turns to it, opens its page and hides the list.
    run.ClickNode(list.loop->CellAt(2)->Find("BG"));
    EXPECT_FALSE(list.IsVisible());
    EXPECT_TRUE(DlgStarInfo::Instance().IsVisible());
    EXPECT_EQ(InfoRun::TextOf(DlgStarInfo::Instance().Find("Name")), "木星");

    // A row whose object went away after the list was built is skipped, not followed.
    list.SetVisible(true);
    ASSERT_TRUE(run.app->StepUntil([&] { return list.loop->visibleCount() == 4; }, 60));
    auto& stars = StarManager::Instance().Stars;
    StarObject* sirius = list.curCollectData[0].starObject;
    const auto at = std::find(stars.begin(), stars.end(), sirius);
    ASSERT_NE(at, stars.end());
    stars.erase(at);
    list.loop->RefreshCells();
    EXPECT_FALSE(list.loop->CellAt(0)->Find("BG")->gameObject()->activeSelf());
    DlgStarInfo::Instance().OnClickExit();
    list.ChooseRow(0);
    EXPECT_FALSE(DlgStarInfo::Instance().IsVisible());
    stars.insert(stars.begin(), sirius);
    list.SetVisible(false);

    // The favourite star of the page: the answer, not the tap, fills it.
    auto& page = DlgStarInfo::Instance();
    NebulaObject* m42 = list.curCollectData[1].nebulaObject;
    login.collectList = {};
    DlgStarInfo::OpenNebula(m42);
    run.app->Step();
    EXPECT_TRUE(page.Find("Collection")->gameObject()->activeSelf());
    EXPECT_FALSE(page.Find("CollectionCancel")->gameObject()->activeSelf());
    server.SetReply("collect", {200, R"({"code":0,"msg":"ok"})"});
    const size_t before = server.Count();
    page.OnClickCollect();
    page.OnClickCollect();  // a second tap while the first is out sends nothing
    ASSERT_TRUE(run.app->StepUntil([&] { return !page.isCollecting; }, 300));
    ASSERT_EQ(server.Count(), before + 1);
    const auto sent = server.ReceivedAll().back();
    EXPECT_EQ(sent.path, "/celvane/collect");
    EXPECT_EQ(sent.Field("starId"), "80040");
    EXPECT_EQ(sent.Field("type"), "1");
    EXPECT_TRUE(page.Find("CollectionCancel")->gameObject()->activeSelf());
    EXPECT_EQ(login.collectList, std::vector<int32_t>{80040});

    // A failed removal (HTTP error) frees the star and changes nothing.
    server.SetReply("collect", {500, "broken"});
    run.ClickNode(page.Find("CollectionCancel"));  // the filled star, with the mouse
    ASSERT_TRUE(run.app->StepUntil([&] { return !page.isCollecting; }, 300));
    EXPECT_TRUE(page.Find("CollectionCancel")->gameObject()->activeSelf());
    // An answer without the success code changes nothing either.
    server.SetReply("collect", {200, R"({"code":"0","msg":"text code"})"});
    run.ClickNode(page.Find("CollectionCancel"));
    ASSERT_TRUE(run.app->StepUntil([&] { return !page.isCollecting; }, 300));
    EXPECT_EQ(login.collectList, std::vector<int32_t>{80040});
    // A server that never answers: the time limit frees the star.
    SilentSocket silent(true);
    const std::string base = LoginURL::ServerBase;
    LoginURL::ServerBase = silent.Url("");
    DlgStarInfo::collectTimeLimit = 1.0f;
    run.ClickNode(page.Find("CollectionCancel"));
    EXPECT_TRUE(page.isCollecting);
    EXPECT_TRUE(run.app->StepUntil([&] { return !page.isCollecting; }, 120));
    LoginURL::ServerBase = base;
    // The successful removal.
    server.SetReply("collect", {200, R"({"code":0,"msg":"ok"})"});
    run.ClickNode(page.Find("CollectionCancel"));
    ASSERT_TRUE(run.app->StepUntil([&] { return !page.isCollecting; }, 300));
    EXPECT_FALSE(page.Find("CollectionCancel")->gameObject()->activeSelf());
    EXPECT_TRUE(login.collectList.empty());

    // Nobody logged in: only the pop-up, nothing sent.
    engine::Prefs::SetInt("uid", 0);
    engine::Prefs::DeleteKey("uid");
    const size_t sentBefore = server.Count();
    run.ClickNode(page.Find("Collection"));
    run.app->Step(5);
    EXPECT_EQ(server.Count(), sentBefore);
    EXPECT_TRUE(run.log.Contains("请登录后收藏") || !page.isCollecting);
}

}  // namespace

namespace {

// With the encyclopedia prefix of the loopback server's system settings, the shipped catalogue's
// star, planet and constellation open their page (prefix + their id) instead of the text; a
// nebula keeps its text.
TEST(InfoApp, TheServersEncyclopediaPrefixOpensTheShippedObjectsPages) {
    apptest::ApiServer server;
    const std::string prefix = server.Base() + "/tag/";
    server.SetReply("system", {200, R"({"code":0,"msg":"ok","data":{"tagDetailUrl":")" + prefix + R"("}})"});
    const struct {
        const char* text;
        const char* id;
        const char* title;
    } cases[] = {
        {"天狼", "1", "天狼星百科"}, {"木星", "90005", "木星百科"}, {"猎户", "100060", "猎户座百科"}};
    for (const auto& c : cases)
        server.SetReply(std::string("/tag/") + c.id, {200, std::string("<title>") + c.title + "</title>"});
    engine::web::WebView::SetBackendFactory(engine::web::HeadlessWebBackend::Factory());
    struct Restore {
        ~Restore() { engine::web::WebView::SetBackendFactory({}); }
    } restore;
    InfoRun run("2026-12-30T14:00:00Z", server.Base());
    ASSERT_TRUE(run.StartUp());
    ASSERT_TRUE(run.app->StepUntil([&] { return DlgVIP::tagDetailUrl == prefix; }, 300));

    auto& s = DlgSerch::Instance();
    auto& page = DlgStarInfo::Instance();
    auto& web = DlgStarInfoWebView::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        run.Search(c.text);
        ASSERT_FALSE(s.curSerchData.empty());
        run.ClickNode(s.loop->CellAt(0)->Find("BG"));
        ASSERT_TRUE(page.IsVisible());
        ASSERT_TRUE(run.app->StepUntil([&] { return web.IsVisible(); }, 300)) << "no page for " << c.text;
        auto* backend = dynamic_cast<engine::web::HeadlessWebBackend*>(web.webView->backend());
        ASSERT_NE(backend, nullptr);
        EXPECT_EQ(backend->Url(), prefix + c.id);
        EXPECT_EQ(backend->Title(), c.title);
        EXPECT_FALSE(page.Find("ScrollView")->gameObject()->activeSelf());
        run.ClickNode(page.Find("DownButton"));
        EXPECT_FALSE(web.webViewObject);
    }
    EXPECT_EQ(server.CountOf("/tag/1"), 1u);

    // The Orion Nebula has no page of its own: its description is shown.
    run.Search("M42");
    run.ClickNode(s.loop->CellAt(0)->Find("BG"));
    run.app->Step(10);
    EXPECT_FALSE(web.webViewObject);
    EXPECT_TRUE(page.Find("ScrollView")->gameObject()->activeSelf());
    run.ClickNode(page.Find("DownButton"));
}

}  // namespace
