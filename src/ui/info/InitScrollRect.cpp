/*
 * Fills the cells of the two pooled lists by handing each cell and its index to the search or
 * favourites dialog, and registers the list components under the names templates use.
 */
#include "ui/info/InitScrollRect.h"

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "ui/info/DlgCollect.h"
#include "ui/info/DlgSerch.h"

void InitScrollRect_Serch::ProvideData(engine::Transform* cell, int idx) {
    DlgSerch::Instance().RefreshCell(cell, idx);
}

void InitScrollRect_Collect::ProvideData(engine::Transform* cell, int idx) {
    DlgCollect::Instance().RefreshCell(cell, idx);
}

namespace {
template <class T>
void RegisterList(const char* name) {
    engine::ComponentRegistry::Register<T>(name,
                                           [](T& c, const nlohmann::json& j, engine::TemplateContext& ctx) {
                                               c.totalCount = j.value("totalCount", 0);
                                               // The lambda refers to c and ctx, so both must still
                                               // exist when the deferred lookup runs; path is a
                                               // copy and does not depend on j. Without "item" the
                                               // path is empty.
                                               ctx.Defer([&c, &ctx, path = j.value("item", std::string())] {
                                                   c.item = engine::Ref<engine::GameObject>(ctx.Find(path));
                                               });
                                           });
}
}  // namespace

void RegisterInfoComponents() {
    RegisterList<InitScrollRect_Serch>("InitScrollRect_Serch");
    RegisterList<InitScrollRect_Collect>("InitScrollRect_Collect");
    engine::ComponentRegistry::Register<ScrollRectController>("ScrollRectController");
}
