#include "net/DlgWeb.h"

#include "ui/frame/UIFind.h"

void DlgWeb::LoadUrl(const std::string& url) {
    if (!IsVisible()) history_.clear();
    history_.push_back(url);
    SetVisible(true);
    UIFind::SetText(*this, "Url", url);
}

void DlgWeb::HandleBackNavigation() {
    if (!IsVisible()) return;
    if (history_.size() <= 1) {
        SetVisible(false);
        return;
    }
    history_.pop_back();
    UIFind::SetText(*this, "Url", history_.back());
    if (history_.size() == 1) SetVisible(false);
}
