#include "ui/info/DlgStarInfo.h"

#include "sky/ClickStar.h"
#include "ui/frame/UIFind.h"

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
