#pragma once

// The information page: what the bridge and the frame loop need of it.

#include <string>

#include "ui/frame/DlgBase.h"

class DlgStarInfo : public DlgBase<DlgStarInfo> {
public:
    static constexpr const char* kClassName = "DlgStarInfo";
    Anchor anchor() const override { return Anchor::Full(); }

    void Update() {}
    // The spoken-introduction text from the host; empty switches the audio control off.
    void ShowVoiceTips(const std::string& tips);
    void OnClickExit();
    bool voiceOn = false;
    std::string voiceTips;
};
