#pragma once

// The web-page dialog: shows the page's address and keeps the page history the back key walks.

#include <string>
#include <vector>

#include "ui/frame/DlgBase.h"

class DlgWeb : public DlgBase<DlgWeb> {
public:
    static constexpr const char* kClassName = "DlgWeb";
    Anchor anchor() const override { return Anchor::Full(); }

    void LoadUrl(const std::string& url);
    // Back one page; hides the dialog when it cannot go back or is back at its first address.
    void HandleBackNavigation();
    const std::vector<std::string>& History() const { return history_; }

private:
    std::vector<std::string> history_;
};
