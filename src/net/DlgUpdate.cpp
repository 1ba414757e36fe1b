/*
 * Compares the app's version with the text the server publishes and shows the prompt by the
 * result. Init finds the controls, and Init2 wires both buttons, hides the prompt and starts the
 * request if a server address is known. The answer comes later in a callback, where IsNewer has
 * ParseVersion read both texts. Init has to run before Init2, which uses the controls it found.
 */
#include "net/DlgUpdate.h"

#include <algorithm>

#include "app/base/AppEntry.h"
#include "app/base/LoginURL.h"
#include "engine/core/Log.h"
#include "engine/net/WebClient.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "ui/frame/UIFind.h"

using UIFind::AtPath;
using UIFind::NodeAtPath;

std::string DlgUpdate::appVersion = ORVANTA_APP_VERSION;

std::optional<std::vector<int>> DlgUpdate::ParseVersion(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    std::vector<int> parts;
    size_t i = 0;
    while (true) {
        size_t start = i;
        long v = 0;
        // At most nine digits go into a part, so the value fits an int. A tenth digit is left
        // standing, is not a point, and makes the whole text unreadable.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 9)
            v = v * 10 + (text[i++] - '0');
        // A part without digits is refused, so "", "2." and "2..5" all give nullopt.
        if (i == start) return std::nullopt;
        parts.push_back(int(v));
        if (i == text.size()) return parts;
        if (text[i] != '.') return std::nullopt;
        ++i;
    }
}

bool DlgUpdate::IsNewer(std::string_view server, std::string_view app) {
    auto s = ParseVersion(server);
    auto a = ParseVersion(app);
    if (!s || !a) return false;
    // Missing trailing parts count as 0: "2.5" equals "2.5.0".
    const size_t n = std::max(s->size(), a->size());
    s->resize(n, 0);
    a->resize(n, 0);
    // Vectors compare part by part as numbers: for app "2.9" and server "2.10", 9 < 10 makes the
    // server newer, where a text comparison would say the opposite.
    return *a < *s;
}

void DlgUpdate::Init() {
    engine::GameObject* root = UIAsset.get();
    m_Active = NodeAtPath(root, "Active");
    m_Download = NodeAtPath(root, "Download");
    m_Active_Tips_Text = AtPath<engine::ui::Text>(root, "Active/Tips");
}

void DlgUpdate::Init2() {
    engine::GameObject* root = UIAsset.get();
    // "Yes" only closes the prompt too: no control of the app starts a package download.
    for (const char* path : {"Active/No", "Active/Yes"})
        if (auto* b = AtPath<engine::ui::Button>(root, path)) b->onClick.Add([this] { OnCancelUpdate(); });
    if (m_Active) m_Active->SetActive(false);
    if (!LoginURL::ServerBase.empty()) GetWebVersion();
}

void DlgUpdate::OnCancelUpdate() {
    if (m_Active) m_Active->SetActive(false);
}

void DlgUpdate::GetWebVersion() {
    std::string base = LoginURL::ServerBase;
    while (!base.empty() && base.back() == '/') base.pop_back();
    engine::WebClient::Default().Get(base + "/static/orvanta/version", [this](const engine::WebResponse& r) {
        if (!AppEntry::Alive()) return;
        if (!r.success) {
            engine::Log::Debug("version check: no answer");
            return;
        }
        engine::Log::Debug("app version: " + appVersion);
        // A body that is not a version gives false, so the prompt stays hidden.
        const bool newer = IsNewer(r.body, appVersion);
        if (newer && m_Active_Tips_Text) m_Active_Tips_Text->text = kTips;
        if (m_Active) m_Active->SetActive(newer);
    });
}
