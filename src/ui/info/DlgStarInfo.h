#pragma once

// The information page of one object: title row (name, kind word, visibility, voice icon,
// favourite star, close), two tabs (description or encyclopedia page; data table with live
// coordinate rows and the altitude chart) and zoom buttons. Five ShowData entry points, one per
// kind of object, fill it; the openers (touch picking, search, favourites) show it first.

#include <string>

#include <glm/glm.hpp>

#include "astro/DateTime.h"
#include "engine/core/Object.h"
#include "engine/task/Task.h"
#include "ui/frame/DlgBase.h"
#include "ui/info/SerchMatcher.h"

namespace engine::ui {
class Text;
}
namespace Game {
struct DataConstellation;
}

class DlgStarInfo : public DlgBase<DlgStarInfo> {
public:
    static constexpr const char* kClassName = "DlgStarInfo";
    using InfoType = ::InfoType;
    // A full 1080 x 1920 page standing on the bottom centre.
    Anchor anchor() const override {
        return Anchor{{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f, 0}, {0, 960, 0}, {1080, 1920}};
    }
    void OnShow() override {}
    void SetVisible(bool bIsVisible) override;
    void Init() override;
    void Init2() override;

    void ShowData(NebulaObject* no);
    void ShowData(ConstellationObject* co);
    void ShowData(PlanetObject* po);
    void ShowData(StarObject* so);
    void ShowDataHip(StarObject* so);

    // The page shown, then filled: what the sky's picking (ClickStar's hooks) calls.
    static void OpenStar(StarObject* so);
    static void OpenStarHip(StarObject* so);
    static void OpenPlanet(PlanetObject* po);
    static void OpenNebula(NebulaObject* no);
    static void OpenConstellation(ConstellationObject* co);

    void OnClickExit();
    bool GetVisible() const { return IsVisible(); }
    void SetShowInfoState(bool showInfo) { isShowInfo = showInfo; }
    void OnClickAdd();
    void OnClickMinus();
    void OnClickInfoButton();
    void OnClickInfoButton2();
    void OnClickDataButton();

    // Live rows, favourites and voice.
    void Update();
    void GetCollectState(int dataId);
    void OnClickCollect();
    void OnClickCollectCancel();
    void OnClickPlayAudio();
    void OnClickAudioStart();
    void OnClickAudioPause();
    void OnClickAudioClose();
    void OnClickAudioStartForce();
    void SetAudioActive(bool active, const std::string& content);
    void SetAudioActiveTrue();
    // The sentence the host is reading; empty when it has ended.
    void ShowVoiceTips(const std::string& tips);
    // One pass of the live rows for the sky time (also what the per-frame loop runs).
    void RefreshLiveRows();

    // --- pure pieces ---
    static std::string GetStarTypeText(const StarObject& so);
    // The description of a star-like object: its row's Tips (else tipsAddStar), else its kind's
    // default from configuration row 1, and its own starDesc over all of these.
    static std::string StarDescription(const StarObject& so);
    // A nebula's description: its table row's Tips.
    static std::string NebulaDescription(const NebulaObject& n);
    // Absolute magnitude from the apparent one and the distance in light years; "--" without a distance.
    static std::string AbsoluteMagnitudeText(float apparent, float distanceLy);
    static std::string VisibleWord(glm::vec3 scenePos) { return scenePos.y > 0 ? "当前可见" : "当前不可见"; }
    // The Ra/Dec, hour-angle and Az/Alt texts of a fixed J2000 direction at a UTC moment.
    struct LiveTexts {
        std::string ha, radec, azalt;
    };
    static LiveTexts LiveFor(float raHours, float decDeg, DateTime utc);
    static LiveTexts LiveForPlanet(const PlanetPosData& d);

    static inline bool isShowInfo = true;
    int uuid = 0;
    InfoType infoType = InfoType::Title;
    StarObject* so = nullptr;
    PlanetObject* po = nullptr;
    NebulaObject* no = nullptr;
    ConstellationObject* co = nullptr;
    bool islockToggle = false;
    bool isShowInfo2 = false;
    bool isStarInfo = false;
    glm::vec4 defaultButtonColor[2]{{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}};
    std::string tempVoice;
    bool isPlaying = false;
    float pauseTime = 0;
    bool pauseTimeStart = false;
    bool isCollecting = false;
    // A favourites request with no answer after this many seconds frees the star again.
    static inline float collectTimeLimit = 10.0f;
    bool voiceIconShown = false;
    std::string description;  // the text of the info tab (what the voice reads)
    int collectRequests = 0;  // requests sent (each tap that went out)

private:
    void ShowStarInfo(const std::string& name, const std::string& constellation, float magnitude,
                      const std::string& absolute, float distance, const std::string& type);
    void ShowOtherInfo(const std::string& name, const std::string& constellation);
    void SetTips(const std::string& tips);
    void SetTitle(const std::string& name, const std::string& kind, glm::vec3 scenePos);
    void SetVoice(const std::string& text);
    void FirstTab(bool info, int dataId);
    void Finish();
    void LoadEncyclopedia(int dataId);
    void SetRow(const char* root, int panel, const std::string& tips, const std::string& content);
    void SetContent(const char* root, int panel, const std::string& content);
    void Show(const char* path, bool on);
    void SendCollect(const char* type);
    engine::Task<> UpdateVisible();
    engine::Task<> CollectTimeout(int request);
    engine::Task<> liveLoop_;
    int collectSerial_ = 0;
    int titleFontSize_ = 0;  // the template's size of the title name
};
