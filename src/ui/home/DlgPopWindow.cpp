#include "ui/home/DlgPopWindow.h"

#include "app/base/AppEntry.h"
#include "engine/core/Log.h"
#include "ui/frame/UIFind.h"

void DlgPopWindow::Init() {
    UIFind::OnClick(*this, "Button", [this] { OnClickButton(); });
}

void DlgPopWindow::ShowPop(const std::string& tips, const std::string& buttonName,
                           std::function<void()> action) {
    queue_.push_back(PopupRequest{tips, buttonName, std::move(action)});
    if (!loopRunning_) QueueLoop().Forget();
}

void DlgPopWindow::CloseAndDestroyAsset() {
    DlgBaseCore::CloseAndDestroyAsset();
    queue_.clear();
    current_.reset();
}

void DlgPopWindow::OnClickButton() {
    std::function<void()> action = current_ ? current_->action : nullptr;
    SetVisible(false);
    current_.reset();
    if (action) action();
}

engine::Task<> DlgPopWindow::QueueLoop() {
    loopRunning_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{loopRunning_};
    while (AppEntry::Alive()) {
        if (!IsVisible()) {
            current_.reset();
            if (!queue_.empty()) {
                current_ = std::move(queue_.front());
                queue_.pop_front();
                SetVisible(true);
                UIFind::SetText(*this, "Tips", current_->tips);
                UIFind::SetText(*this, "Button", current_->buttonName);
                engine::Log::Debug("Pop-up: " + current_->tips);
            }
        }
        co_await engine::NextFrame();
    }
}
