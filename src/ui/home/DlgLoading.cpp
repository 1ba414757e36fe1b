/*
 * Drives the loading bar and replaces the user-named stars with a downloaded list. Progress is
 * kept apart from the bar, so a value set before the bar exists is applied by Init.
 */
#include "ui/home/DlgLoading.h"

#include <exception>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/ui/Selectable.h"
#include "sky/StarManager.h"
#include "ui/frame/UIFind.h"

void DlgLoading::Init() {
    m_Scrollbar_Scrollbar = UIFind::AtPath<engine::ui::Scrollbar>(UIAsset.get(), "Scrollbar");
    ApplyProgress();
}

void DlgLoading::SetProgress(float v) {
    progress_ = v;
    ApplyProgress();
    engine::Log::Debug(fmt::format("Loading bar {}", v));
}

void DlgLoading::ApplyProgress() {
    if (auto* bar = m_Scrollbar_Scrollbar.get()) bar->SetSize(progress_);
}

engine::Task<> DlgLoading::GetNetStar() {
    struct Finish {
        // Runs when the coroutine ends by any route, an exception from ParseData included.
        ~Finish() { StarManager::UserStarFinish = true; }
    } finish;
    std::optional<UserStarRoot> root;
    if (hooks.getStarData) {
        try {
            root = co_await hooks.getStarData();
        } catch (const std::exception& e) {
            engine::Log::Error(fmt::format("获取星星数据失败: {}", e.what()));
            co_return;
        }
    }
    // An unset hook also ends here, with the stars already in the sky left alone.
    if (!root) {
        engine::Log::Error("获取星星数据失败，找不到对应文件");
        co_return;
    }
    ParseData(*root);
}

void DlgLoading::ParseData(const UserStarRoot& root) {
    auto& stars = StarManager::Instance();
    stars.RemoveAddStars();
    if (!root.data) {
        engine::Log::Error("用户星星数据缺少 data，未放置任何星星");
        return;
    }
    for (const UserStarItem& item : root.data->allStar) {
        // RemoveAddStars keeps the user's own star, so placing its entry again would double it.
        if (stars.myStarAdd && stars.myStarAdd->uuid == item.id) continue;
        stars.InstantiateStarAdd(item.id, float(item.ra), float(item.dec), item.starName, item.starDesc,
                                 float(item.mag), false, item.constellation);
    }
    engine::Log::Debug(fmt::format("自定义星星数量：{}", root.data->allStar.size()));
}
