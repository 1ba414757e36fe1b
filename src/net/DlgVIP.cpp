/*
 * Keeps the server's settings and page addresses, and lays out a column whose height depends on
 * the account. SetData takes an answer over field by field, then waits for the page and the client
 * before it sets the weather. InitVIP rebuilds the layout from the account flags, the own star and
 * the delivery record, with bottomOffset as the running height that pushes later blocks down.
 * After the frame's late updates, the scroll content is stretched to the marker in the bottom
 * block. The buttons open their pages through the hooks.
 */
#include "net/DlgVIP.h"

#include <algorithm>

#include <fmt/format.h>

#include "app/base/AppEntry.h"
#include "app/base/Global.h"
#include "engine/core/Log.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "sky/SkyAtmosphereManager.h"
#include "sky/StarManager.h"
#include "ui/frame/UIFind.h"

namespace {

// Null for a null transform as well as for one that is not a RectTransform, so callers test this
// one result.
engine::ui::RectTransform* Rect(engine::Transform* t) {
    return dynamic_cast<engine::ui::RectTransform*>(t);
}

void Place(engine::Transform* t, glm::vec2 at) {
    if (auto* r = Rect(t)) r->SetAnchoredPosition(at);
}

void SetActive(engine::Transform* t, bool on) {
    if (t) t->gameObject()->SetActive(on);
}

// A server of its own wins over the login server. Trailing slashes go because the paths joined to
// it begin with one; an empty result means no server is known.
std::string Base(const std::string& server) {
    std::string base = server.empty() ? LoginURL::ServerBase : server;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

// Lines joined by two line breaks, the last one without.
std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n\n" : "") + lines[i];
    return out;
}

}  // namespace

void DlgVIP::ResetAddresses() {
    // Without a server these are empty, and opening them does nothing.
    const std::string pages = Base(staticPageServer), api = Base(apiServer);
    auto at = [](const std::string& base, const char* path) {
        return base.empty() ? std::string() : base + path;
    };
    // This address has no default: until an answer brings one, OnGetStarClick only logs a warning.
    getStarURL.clear();
    contactUrl = feedbackPage;
    aboutUsUrl = at(pages, "/static/orvanta/about/index.html");
    userAgreementUrl = at(pages, "/static/orvanta/about/user.html");
    privateAgreementUrl = at(pages, "/static/orvanta/agreement/private.html");
    shippAddUrl = at(api, "/static/orvanta/orderadress/add.html");
    baiKeUrl = at(pages, "/static/orvanta/baike/index.html");
}

// Puts back the class-wide settings only; the page addresses belong to the instance and are reset
// by ResetAddresses.
void DlgVIP::ResetSettings() {
    tempOpenLogin = 1;
    shieldGpu.clear();
    gpuState = 0;
    weather = -1;
    tagDetailUrl.clear();
    starUpdateVersion = 0;
    settingsApplied = false;
}

bool DlgVIP::IsGpuBlocked(const std::string& gpuName, const std::vector<std::string>& blocked) {
    return std::find(blocked.begin(), blocked.end(), gpuName) != blocked.end();
}

void DlgVIP::SetGPUState() {
    gpuState = 1;
    // An empty block list leaves the state at 1, allowed, without asking for the renderer's name.
    if (!shieldGpu.empty() && IsGpuBlocked(engine::GraphicsDevice::Caps().renderer, shieldGpu)) gpuState = 2;
}

void DlgVIP::SetData(const LoginURL::StarSystem& ss) {
    SetDataAsync(ss).Forget();
}

// Takes `ss` by value because the work goes on after SetData has returned; a reference could
// outlive the caller's object.
engine::Task<> DlgVIP::SetDataAsync(LoginURL::StarSystem ss) {
    if (!ss.hasData) co_return;
    const LoginURL::SystemData& d = ss.data;
    // A field the answer lacks keeps the value it had: a partial answer must not blank a page.
    auto take = [&d](const char* key, auto& field, const auto& value) {
        if (d.Has(key)) field = value;
    };
    take("nameStarUrl", getStarURL, d.nameStarUrl);
    take("privateAgreementUrl", privateAgreementUrl, d.privateAgreementUrl);
    take("userAgreementUrl", userAgreementUrl, d.userAgreementUrl);
    take("aboutUsUrl", aboutUsUrl, d.aboutUsUrl);
    take("contactUrl", contactUrl, d.contactUrl);
    take("shippAddUrl", shippAddUrl, d.shippAddUrl);
    take("baiKeUrl", baiKeUrl, d.baiKeUrl);
    take("openLogin", tempOpenLogin, d.openLogin);
    take("tagDetailUrl", tagDetailUrl, d.tagDetailUrl);
    take("starUpdateVersion", starUpdateVersion, d.starUpdateVersion);
    take("shieldGpu", shieldGpu, d.shieldGpu);
    // Has to follow the shieldGpu line above, or the state would be judged by the old block list.
    SetGPUState();
    weather = 1;  // the answer's own weather number is not used
    // Set before the wait below, so the settings count as applied even while the page or the
    // client is not ready; only the weather call is held back.
    settingsApplied = true;
    // An unset clientReady hook counts as ready, so then the page's own preparation is all that is
    // waited for.
    auto ready =
        engine::WaitUntil([] { return Instance().Prepared && (!hooks.clientReady || hooks.clientReady()); });
    co_await ready;
    SkyAtmosphereManager::Instance().SetWeather(weather);
    engine::Log::Debug(fmt::format("设置天气:{}", weather));
}

void DlgVIP::Init() {
    engine::GameObject* root = UIAsset.get();
    // A path that is not found leaves its control null; the layout helpers and the click wiring
    // test for that, so a template without one of these parts still works.
    auto t = [root](std::string_view path) { return root ? root->transform()->Find(path) : nullptr; };
    m_Return = t("Return");
    m_Tips_Text = UIFind::AtPath<engine::ui::Text>(root, "Tips");
    m_ScrollRoot_Viewport_Content = t("ScrollRoot/Viewport/Content");
    m_Title2 = t("ScrollRoot/Viewport/Content/Title2");
    m_GetStar = t("ScrollRoot/Viewport/Content/GetStar");
    m_GetAdress = t("ScrollRoot/Viewport/Content/GetAdress");
    m_StarInfo = t("ScrollRoot/Viewport/Content/StarInfo");
    m_AddressInfo = t("ScrollRoot/Viewport/Content/AddressInfo");
    m_Bottom = t("ScrollRoot/Viewport/Content/Bottom");
    m_Bottom_point = t("ScrollRoot/Viewport/Content/Bottom/point");
    m_StarInfo_Tips3_Text =
        UIFind::AtPath<engine::ui::Text>(root, "ScrollRoot/Viewport/Content/StarInfo/Tips3");
    m_AddressInfo_Tips3_Text =
        UIFind::AtPath<engine::ui::Text>(root, "ScrollRoot/Viewport/Content/AddressInfo/Tips3");
}

void DlgVIP::Init2() {
    if (auto* r = UIAsset ? Rect(UIAsset->transform()) : nullptr) {
        const float reserved = AppEntry::Current ? AppEntry::Current->reservedSpace : 0.0f;
        // Moves the top edge only and keeps the right one. With a reserved space of 80 the top
        // offset is 120 - 80 = 40.
        r->SetOffsetMax({r->offsetMax().x, 120 - reserved});
    }
    auto click = [this](engine::Transform* t, void (DlgVIP::*fn)()) {
        if (auto* b = t ? t->gameObject()->GetComponent<engine::ui::Button>() : nullptr)
            b->onClick.Add([this, fn] { (this->*fn)(); });
    };
    click(m_Return.get(), &DlgVIP::OnClickReturn);
    click(m_GetStar.get(), &DlgVIP::OnGetStarClick);
    click(m_GetAdress.get(), &DlgVIP::OnGetAdressClick);
}

void DlgVIP::SetVisible(bool bIsVisible) {
    DlgBaseCore::SetVisible(bIsVisible);
    InitVIP();
}

// Puts a section below what is already laid out, fills it and returns its text height, which the
// caller adds to bottomOffset. Without a text control the section is still shown and counts as
// height 0.
float DlgVIP::PlaceSection(engine::Transform* section, engine::ui::Text* text, const std::string& lines) {
    Place(section, {540, -975 - bottomOffset});
    SetActive(section, true);
    if (!text) return 0;
    text->text = lines;
    // The text's rectangle takes the height its lines need, at once.
    auto* r = Rect(text->transform());
    // Measured after the new text is set; the other way round, the height would belong to the
    // previous text.
    const float h = text->preferredHeight();
    if (r) r->SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Vertical, h);
    return h;
}

std::string DlgVIP::StarInfoText() const {
    return m_StarInfo_Tips3_Text ? m_StarInfo_Tips3_Text->text : std::string();
}

std::string DlgVIP::AddressInfoText() const {
    return m_AddressInfo_Tips3_Text ? m_AddressInfo_Tips3_Text->text : std::string();
}

// Needs myStar to be set; InitVIP checks that before the call. The name comes from the star's
// scene object when it has one, else from its record.
void DlgVIP::SetupVIPState() {
    StarObject* star = StarManager::Instance().myStar;
    const std::string name = star->trans ? star->trans->gameObject()->name : star->name;
    const std::string text = Lines({"我的星星：" + name, "星星描述：" + star->tipsAddStar,
                                    "星星位置：" + Global::RaDecToString2(star->ra, star->dec),
                                    "星座：" + star->constellationAddStar});
    // PlaceSection reads bottomOffset while placing, and the height plus a gap of 130 is added
    // afterwards. With an offset of 460 and a text 300 high, the section stands at -1435 and the
    // offset becomes 890.
    bottomOffset += PlaceSection(m_StarInfo.get(), m_StarInfo_Tips3_Text.get(), text) + 130;
}

// Needs shippingInfo to hold a record, which InitVIP makes sure of. The two courier lines appear
// only when they have a value; the other lines are written even if empty.
void DlgVIP::SetupAddressState() {
    const auto& s = *shippingInfo;
    std::vector<std::string> lines{"商品名称：" + s.goodsName, "收件人姓名：" + s.name,
                                   "收件人手机号：" + s.mobile, "收件人地址：" + s.address};
    if (!s.expressSn.empty()) lines.push_back("快递单号：" + s.expressSn);
    if (!s.expressName.empty()) lines.push_back("快递公司：" + s.expressName);
    lines.push_back("物流状态：" + s.status);
    bottomOffset += PlaceSection(m_AddressInfo.get(), m_AddressInfo_Tips3_Text.get(), Lines(lines)) + 130;
}

void DlgVIP::InitVIP() {
    // Starts from zero on each run; otherwise the heights would add up and the column would sink
    // further with each show and hide.
    bottomOffset = 0;
    if (UIAsset) UIAsset->transform()->SetAsLastSibling();
    if (hooks.closeSearchPanel) hooks.closeSearchPanel();
    if (!UIAsset) return;
    // All four blocks are hidden first, so one that was shown for an earlier state does not stay
    // behind when its condition no longer holds.
    for (auto* t : {m_GetStar.get(), m_GetAdress.get(), m_StarInfo.get(), m_AddressInfo.get()})
        SetActive(t, false);
    // One button takes 460 of height and two take 920. The address button stands at -850 when
    // alone and at -1314 under the get-star button, which is not moved here and keeps its own
    // place.
    if (needShowGetStar && needExpressAddress) {
        bottomOffset += 920;
        Place(m_GetAdress.get(), {540, -1314});
        SetActive(m_GetAdress.get(), true);
        SetActive(m_GetStar.get(), true);
    } else if (needExpressAddress) {
        bottomOffset += 460;
        Place(m_GetAdress.get(), {540, -850});
        SetActive(m_GetAdress.get(), true);
    } else if (needShowGetStar) {
        bottomOffset += 460;
        SetActive(m_GetStar.get(), true);
    }
    // The star section comes before the delivery section because its height decides where the
    // latter goes.
    if (StarManager::Instance().myStar) SetupVIPState();
    if (shippingStatus == 2 && shippingInfo && !shippingInfo->goodsName.empty()) SetupAddressState();
    // Placed last, when the offset is final: with one button and a 300 high star section (offset
    // 890), the title stands at -1590 and the bottom block at -1690.
    Place(m_Title2.get(), {540, -700 - bottomOffset});
    Place(m_Bottom.get(), {0, -800 - bottomOffset});
    SetBottomPointAgain();
}

void DlgVIP::SetBottomPointAgain() {
    SetBottomPointAgainAsync().Forget();
}

engine::Task<> DlgVIP::SetBottomPointAgainAsync() {
    // The marker is a child of the bottom block that InitVIP has just moved; it is measured after
    // the frame's late updates, not in the middle of the layout.
    co_await engine::Yield(engine::Stage::AfterLateUpdate);
    SetBottomBasedOnPoint(m_Bottom_point.get(), m_ScrollRoot_Viewport_Content.get());
    engine::ui::Canvas::ForceUpdateCanvases();
}

void DlgVIP::SetBottomBasedOnPoint(engine::Transform* point, engine::Transform* target) {
    auto* r = Rect(target);
    if (!point || !r) return;
    // The marker in the target's own frame; the lower edge moves there, the upper one stays.
    const glm::vec3 local = target->InverseTransformPoint(point->position());
    const auto rect = r->rect();
    const float bottom = rect.y;  // the lower edge, in the same frame
    // The lower edge moves by the marker's distance from it: with the edge at -1000 and the marker
    // at -1500, the offset drops by 500 and the content grows downwards by that much.
    r->SetOffsetMin({r->offsetMin().x, r->offsetMin().y + (local.y - bottom)});
}

void DlgVIP::OnGetStarClick() {
    if (getStarURL.empty() || !hooks.openUrl) {
        engine::Log::Warning("Own-star page: the server has given no get-star page; nothing opened");
        return;
    }
    const std::string uid = hooks.uid ? hooks.uid() : "0";
    // "0" stands for no user, also when the uid hook is unset; the page is then opened without a
    // uid in its query.
    hooks.openUrl(uid != "0" ? Global::WithQuery(getStarURL, {{"uid", uid}}) : getStarURL);
}

void DlgVIP::OnGetAdressClick() {
    if (shippAddUrl.empty() || !hooks.openUrl) {
        engine::Log::Warning("Own-star page: no delivery address page is known; nothing opened");
        return;
    }
    const std::string uid = hooks.uid ? hooks.uid() : "0";
    // Unlike the get-star page, this one gets the uid even when it is "0", together with the
    // device code.
    hooks.openUrl(Global::WithQuery(shippAddUrl, {{"uid", uid}, {"deviceCode", Global::GetDeviceCode()}}));
}

void DlgVIP::OnClickPrivateUrl() {
    // The address is handed on as it stands, empty included; only the hook is tested.
    if (hooks.openUrl) hooks.openUrl(privateAgreementUrl);
}

void DlgVIP::OnClickBaiKe() {
    if (hooks.openUrl) hooks.openUrl(baiKeUrl);
}

void DlgVIP::ClearAccount() {
    starInfo.reset();
    shippingInfo.reset();
    shippingStatus = 0;
    needShowGetStar = false;
    needExpressAddress = false;
    // A hidden page needs no new layout now, since the next show runs InitVIP anyway.
    if (IsVisible()) InitVIP();
}
