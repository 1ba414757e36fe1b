#include "net/DlgWeb.h"

#include "ui/frame/UIFind.h"

namespace {
// The address as shown: without its query, which carries the user id.
std::string Shown(const std::string& url) {
    return url.substr(0, url.find('?'));
}
}  // namespace

void DlgWeb::LoadUrl(const std::string& url) {
    if (!IsVisible()) history_.clear();
    history_.push_back(url);
    SetVisible(true);
    UIFind::SetText(*this, "Url", Shown(url));
}

void DlgWeb::HandleBackNavigation() {
    if (!IsVisible()) return;
    if (history_.size() <= 1) {
        SetVisible(false);
        return;
    }
    history_.pop_back();
    UIFind::SetText(*this, "Url", Shown(history_.back()));
    if (history_.size() == 1) SetVisible(false);
}
