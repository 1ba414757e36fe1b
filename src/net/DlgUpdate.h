#pragma once

// The version check; start-up shows it first. Once its template is loaded it asks the server for
// the published version and, when that is newer than the app's own, shows the update prompt.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "ui/frame/DlgBase.h"

namespace engine::ui {
class Text;
}

class DlgUpdate : public DlgBase<DlgUpdate> {
public:
    static constexpr const char* kClassName = "DlgUpdate";
    void SetVisible(bool bIsVisible) override { DlgBaseCore::SetVisible(bIsVisible); }
    void Init() override;
    void Init2() override;

    // The app's own version text.
    static std::string appVersion;
    static constexpr const char* kTips = "Orvanta已发布最新版本，体验更佳，建议您到应用市场进行升级！";

    // Asks once; the answer, when it comes, shows or hides the prompt.
    void GetWebVersion();
    void OnCancelUpdate();

    // A version text as its numbers ("2.10" → {2, 10}), read without the locale; nullopt
    // unless it is digits separated by single points.
    static std::optional<std::vector<int>> ParseVersion(std::string_view text);
    // Whether `server` names a newer version than `app`; false when either does not read.
    static bool IsNewer(std::string_view server, std::string_view app);

    engine::Ref<engine::GameObject> m_Active, m_Download;
    engine::Ref<engine::ui::Text> m_Active_Tips_Text;
};
