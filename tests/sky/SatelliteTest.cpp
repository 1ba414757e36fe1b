// Satellites from the loopback server's answer (element sets made from gpredict's TLEs) stand
// where python-sgp4 puts them for the observer, at their first placement and as the sky time
// runs at a narrow view; one damaged set leaves all the others in the sky.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/base/Global.h"
#include "app/base/LoginURL.h"
#include "engine/net/WebClient.h"
#include "sky/SatelliteManager.h"
#include "sky/SkyMath.h"
#include "sky/StarManager.h"
#include "support/LoopbackServer.h"
#include "support/SkyHarness.h"

namespace {

std::string ReadFixture(const std::string& name) {
    std::ifstream f(std::string(ORVANTA_TEST_DIR) + "/fixtures/" + name);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct Place {
    double alt, az;
};
// uuid -> minutes after the fixture's moment -> python-sgp4's place.
std::map<int, std::map<int, Place>> ReferencePlaces() {
    std::map<int, std::map<int, Place>> out;
    std::istringstream in(ReadFixture("satellite_places.csv"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("uuid", 0) == 0) continue;
        std::vector<std::string> f;
        std::stringstream ls(line);
        for (std::string c; std::getline(ls, c, ',');) f.push_back(c);
        out[std::stoi(f[0])][std::stoi(f[2])] = {std::stod(f[3]), std::stod(f[4])};
    }
    return out;
}

const DateTime kT0 = DateTime::Make(2018, 1, 21, 14, 0, 0);  // the fixture's moment (UTC)
DateTime now = kT0;

std::vector<std::string> Names(const std::vector<SatelliteData>& v) {
    std::vector<std::string> out;
    for (const auto& s : v) out.push_back(s.OBJECT_NAME);
    return out;
}

TEST(SatelliteManager, ARequestThatCannotBeMadeIsReportedAtOnce) {
    const std::string saved = LoginURL::ServerBase;
    LoginURL::ServerBase.clear();  // offline: the request fails before it is sent
    StarManager::SatelliteInitFinish = false;
    SatelliteManager::Instance().Init();
    EXPECT_EQ(SatelliteManager::initFailure, "no server address is set");
    EXPECT_FALSE(StarManager::SatelliteInitFinish);
    LoginURL::ServerBase = saved;
}

TEST(SatelliteDataParser, FirstOfEachCategoryComesFirst) {
    const std::string answer = R"({"code":0,"msg":"","data":{
        "habo":[{"OBJECT_NAME":"A"}],"kjz":[{"OBJECT_NAME":"B"},{"OBJECT_NAME":"C"}],
        "gps":[{"OBJECT_NAME":"D"},{"OBJECT_NAME":"E"}]}})";
    const auto sats = SatelliteDataParser::ParseFromJson(answer);
    EXPECT_EQ(Names(sats), (std::vector<std::string>{"A", "B", "D", "C", "E"}));
    ASSERT_EQ(sats.size(), 5u);
    EXPECT_EQ(sats[2].SatelliteType, "gps") << "the category key overwrites the set's own";

    EXPECT_TRUE(SatelliteDataParser::ParseFromJson(R"({"code":1,"msg":"no","data":{"habo":[{}]}})").empty());
    EXPECT_TRUE(SatelliteDataParser::ParseFromJson(R"({"code":0,"msg":""})").empty());
    EXPECT_TRUE(SatelliteDataParser::ParseFromJson("<html>gateway error</html>").empty());
    EXPECT_TRUE(SatelliteDataParser::ParseFromJson("{\"code\":0,\"data\":{\"habo\":[").empty());
    // A set of the wrong form is left out; the others stay.
    EXPECT_EQ(
        Names(SatelliteDataParser::ParseFromJson(
            R"({"code":0,"data":{"kjz":[{"OBJECT_NAME":"B","MEAN_MOTION":"fast"},{"OBJECT_NAME":"C"}]}})")),
        std::vector<std::string>{"C"});
    // A whole number past its type is not wrapped into a small one: 2^32 read as int was 0, so
    // such a code passed for success and such a catalogue number for 1.
    EXPECT_TRUE(
        SatelliteDataParser::ParseFromJson(R"({"code":4294967296,"data":{"habo":[{"OBJECT_NAME":"A"}]}})")
            .empty());
    EXPECT_EQ(Names(SatelliteDataParser::ParseFromJson(
                  R"({"code":0,"data":{"habo":[{"OBJECT_NAME":"A","NORAD_CAT_ID":4294967297},
                  {"OBJECT_NAME":"B","NORAD_CAT_ID":-18446744073709551615},{"OBJECT_NAME":"C","NORAD_CAT_ID":25544}]}})")),
              std::vector<std::string>{"C"});
}

class SatelliteScene : public ::testing::Test {
protected:
    // Starts the sky and the satellites with `answer` served as the satellite answer.
    void StartWith(const std::string& answer) {
        server.server.Post("/celvane/satellite", [answer](const httplib::Request&, httplib::Response& res) {
            res.set_content(answer, "application/json");
        });
        server.Start();
        LoginURL::ServerBase = server.Base();
        skyharness::Options o;
        o.clock = "2018-01-21T14:00:00Z";
        o.assetsDir = ORVANTA_ASSETS_DIR;
        o.resourcesDir = ORVANTA_RESOURCES_DIR;
        skyharness::pinnedSkyTime = kT0;
        app = skyharness::Start(o, [] {
            StarManager::Instance().hooks.fetchUserStars = [] {};
            StarManager::stepLimitSeconds = 0.5;
        });
        ASSERT_TRUE(app->ok());
        Global::SetClock([] { return now; });
        SatelliteManager::Instance().Init();
        for (int i = 0; i < 3000 && !StarManager::SatelliteInitFinish; ++i) {
            engine::WebClient::Default().Poll();
            app->Step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(StarManager::SatelliteInitFinish) << "no satellite answer";
    }
    void TearDown() override {
        skyharness::pinnedSkyTime.reset();
        app.reset();
    }
    // Runs the sky to `t` at a field of view.
    void RunTo(DateTime t, float fov, int frames = 4) {
        now = t;
        skyharness::pinnedSkyTime = t;
        InputManager::Instance().SetView(fov);
        app->Step(frames);
    }
    // Worst angle (arcminutes) between each satellite's scene place and the reference.
    double WorstArcmin(int minutes, std::string* worst = nullptr) {
        const auto ref = ReferencePlaces();
        double w = 0;
        int checked = 0;
        for (StarObject* so : SatelliteManager::Instance().starObjects) {
            const auto it = ref.find(so->uuid);
            if (it == ref.end() || !it->second.count(minutes)) continue;
            const Place p = it->second.at(minutes);
            const double a =
                skymath::AngleDeg(so->trans->position(), skymath::AltAzToScene(p.alt, p.az, 1)) * 60;
            ++checked;
            if (a > w) {
                w = a;
                if (worst) *worst = so->name;
            }
        }
        EXPECT_EQ(checked, int(SatelliteManager::Instance().starObjects.size()));
        std::printf("satellites at +%d min: worst %.4f arcmin from python-sgp4 (%d checked)\n", minutes, w,
                    checked);
        return w;
    }

    LoopbackServer server;
    std::unique_ptr<engine::testing::App> app;
};

TEST_F(SatelliteScene, EveryServedSatelliteStandsAtItsSgp4Place) {
    StartWith(ReadFixture("satellite_answer.json"));
    auto& sm = SatelliteManager::Instance();
    ASSERT_EQ(sm.starObjects.size(), 13u);
    EXPECT_TRUE(SatelliteManager::IsInit);
    // The first of each category first, in the categories' reading order.
    EXPECT_EQ(
        Names(std::vector<SatelliteData>(sm.satellites.begin(), sm.satellites.begin() + 5)),
        (std::vector<std::string>{"HST", "ISS (ZARYA)", "COMPASS-1", "GPS BIIR-2  (PRN 13)", "NOAA 15"}));
    for (std::size_t i = 0; i < sm.starObjects.size(); ++i) {
        StarObject* so = sm.starObjects[i];
        EXPECT_EQ(so->uuid, sm.satellites[i].UUID);
        EXPECT_EQ(so->dataId, sm.satellites[i].INFO_ID);
        EXPECT_EQ(so->starType, "satellite");
        EXPECT_EQ(so->trans->parent(), StarManager::Instance().SatellitesParentsTrans.get());
        EXPECT_NE(std::find(StarManager::Instance().Stars.begin(), StarManager::Instance().Stars.end(), so),
                  StarManager::Instance().Stars.end());
        EXPECT_FLOAT_EQ(so->fontSize, 59);
        // Pictures: every kind has its own; the one without a name takes "jd" and no HD entry.
        const bool inHd = StarManager::Instance().m_HD.count(so) > 0;
        EXPECT_EQ(inHd, !sm.satellites[i].IMG_NAME.empty()) << so->name;
    }
    EXPECT_EQ(sm.blackBG_meshRenderers.size(), 13u) << "a picture for every satellite";

    std::string worst;
    EXPECT_LT(WorstArcmin(0, &worst), 1.0) << worst;

    // The sky turns on; the satellites follow their orbits at a narrow view.
    RunTo(kT0 + TimeSpan::FromMinutes(10), 5);
    EXPECT_LT(WorstArcmin(10, &worst), 1.0) << worst;
    EXPECT_TRUE(std::all_of(sm.starObjects.begin(), sm.starObjects.end(), [](StarObject* so) {
        return glm::distance(so->GetCurrentStarPosition(), so->trans->position()) < 0.01f;
    })) << "records' star-sphere places agree with the objects";

    // At a wide view with no page open they keep the places of their last update.
    RunTo(kT0 + TimeSpan::FromMinutes(10), 50);
    const int updates = sm.updateCount;
    std::vector<glm::vec3> before;
    for (StarObject* so : sm.starObjects) before.push_back(so->trans->localPosition());
    RunTo(kT0 + TimeSpan::FromMinutes(20), 50);
    EXPECT_EQ(sm.updateCount, updates);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(sm.starObjects[i]->trans->localPosition(), before[i]);
    sm.pageVisible = [] { return true; };
    app->Step(3);
    EXPECT_GT(sm.updateCount, updates) << "an open page keeps them moving";
    sm.pageVisible = nullptr;
}

TEST_F(SatelliteScene, ADamagedSetLeavesAllTheOthersShown) {
    auto answer = nlohmann::json::parse(ReadFixture("satellite_answer.json"));
    answer["data"]["gps"][1]["EPOCH"] = "21 Jan 2018, some time";
    answer["data"]["jd"][2]["MEAN_MOTION"] = 0.0;
    answer["data"]["kjz"][1]["ECCENTRICITY"] = 1.7;
    StartWith(answer.dump());
    auto& sm = SatelliteManager::Instance();
    EXPECT_EQ(sm.starObjects.size(), 10u);
    EXPECT_EQ(sm.satellites.size(), sm.starObjects.size()) << "sets and objects stay paired";
    for (std::size_t i = 0; i < sm.starObjects.size(); ++i)
        EXPECT_EQ(sm.starObjects[i]->uuid, sm.satellites[i].UUID);
    std::string worst;
    EXPECT_LT(WorstArcmin(0, &worst), 1.0) << worst;
    RunTo(kT0 + TimeSpan::FromMinutes(10), 5);
    EXPECT_LT(WorstArcmin(10, &worst), 1.0) << worst;
}

}  // namespace
