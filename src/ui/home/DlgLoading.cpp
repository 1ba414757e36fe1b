#include "ui/home/DlgLoading.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "sky/StarManager.h"
#include "ui/frame/UIFind.h"

void DlgLoading::Init() {
    ApplyProgress();
}

void DlgLoading::SetProgress(float v) {
    progress_ = v;
    ApplyProgress();
    engine::Log::Debug(fmt::format("Loading bar {}", v));
}

void DlgLoading::ApplyProgress() {
    if (auto* bar = UIFind::Get<engine::ui::Image>(*this, "Bar")) bar->fillAmount = progress_;
}

engine::Task<> DlgLoading::GetNetStar() {
    // The named-star list comes from the account's downloads, which this build does not hold
    // yet: with nothing to wait for, the start-up chain's step ends now instead of at its limit.
    engine::Log::Error("获取星星数据失败，找不到对应文件");
    StarManager::UserStarFinish = true;
    co_return;
}
