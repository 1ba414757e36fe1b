#include "ui/info/DlgStarInfo.h"

#include "sky/ClickStar.h"
#include "ui/frame/UIFind.h"

void DlgStarInfo::Init() {
    UIFind::OnClick(*this, "Close", [this] { OnClickExit(); });
}

void DlgStarInfo::ShowVoiceTips(const std::string& tips) {
    if (!Prepared) return;
    voiceTips = tips;
    voiceOn = !tips.empty();
    UIFind::SetText(*this, "VoiceTips", tips);
    if (auto* audio = UIFind::Node(*this, "Audio")) audio->SetActive(voiceOn);
}

void DlgStarInfo::OnClickExit() {
    if (!IsVisible()) return;
    SetVisible(false);
    ClickStar::Instance().Cancel();
}

void DlgStarInfo::Show(const std::string& name, const std::string& kind, const std::string& kindText,
                       int uuid) {
    SetVisible(true);
    shownName = name;
    shownKind = kind;
    shownUuid = uuid;
    UIFind::SetText(*this, "Title", name);
    UIFind::SetText(*this, "Type", kindText);
}

void DlgStarInfo::ShowData(PlanetObject* po) {
    if (po) Show(po->name_ch, "planet", "行星", po->uuid);
}

void DlgStarInfo::ShowData(StarObject* so) {
    if (!so) return;
    const bool satellite = so->starType == "satellite";
    Show(so->name, satellite ? "satellite" : "star", satellite ? "人造卫星" : "恒星", so->uuid);
}

void DlgStarInfo::ShowData(NebulaObject* no) {
    if (no) Show(no->name, "nebula", "星云", no->uuid);
}

void DlgStarInfo::ShowDataHip(StarObject* so) {
    if (so) Show(so->name, "hip", "恒星", so->uuid);
}
