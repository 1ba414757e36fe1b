#pragma once

// The information page: what the bridge, the frame loop and touch picking need of it. Until
// the page itself is built it shows the object's name and kind and can be closed.

#include <string>

#include "sky/SceneRecords.h"
#include "ui/frame/DlgBase.h"

class DlgStarInfo : public DlgBase<DlgStarInfo> {
public:
    static constexpr const char* kClassName = "DlgStarInfo";
    Anchor anchor() const override { return Anchor::Full(); }
    void Init() override;

    void Update() {}
    // The spoken-introduction text from the host; empty switches the audio control off.
    void ShowVoiceTips(const std::string& tips);
    void OnClickExit();
    bool voiceOn = false;
    std::string voiceTips;

    // Fill the page with an object's data (the page is made visible first).
    void ShowData(PlanetObject* po);
    void ShowData(StarObject* so);
    void ShowData(NebulaObject* no);
    void ShowDataHip(StarObject* so);

    // What the page shows: the object's name and its kind ("planet", "star", "hip", "nebula").
    std::string shownName, shownKind;
    int shownUuid = 0;

private:
    void Show(const std::string& name, const std::string& kind, const std::string& kindText, int uuid);
};
