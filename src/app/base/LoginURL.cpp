/*
 * Sends the app's requests as form posts and turns the JSON answers into records. A request method
 * gathers its fields with BuildForm and hands them to Post, which logs the masked address, sends
 * the form and later runs the method's handler on the body. Apart from the satellite request,
 * which passes the raw text on, and the log out, which only logs it, handlers read the answer
 * through the parsing functions here. Results stay behind in `collectList` and
 * `starSystemFailure`, which are reset before their request goes out.
 */
#include "app/base/LoginURL.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/base/DebugEx.h"
#include "app/base/Global.h"
#include "app/base/JsonNumber.h"
#include "app/base/LaunchParams.h"
#include "engine/core/Log.h"
#include "engine/net/WebClient.h"

using nlohmann::json;

namespace {

const glm::vec4 kRequestColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};

// Field readers by name: an absent key (or null) keeps the default; a key of another kind
// makes the whole answer malformed.
struct Malformed {};

// Throws Malformed, which ParseAnswer catches, so call it only from inside a ParseAnswer body. A
// type without a branch here compiles but reads nothing: a record field of a new type needs its
// own branch.
template <class T>
void Read(const json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) throw Malformed{};
        out = it->template get<std::string>();
    } else if constexpr (std::is_same_v<T, int>) {
        // Whole refuses fractions and values outside int, so 1.5, 1.0 and 3000000000 each make the
        // answer malformed instead of being rounded or wrapped.
        const auto v = jsonnumber::Whole<int>(*it);
        if (!v) throw Malformed{};
        out = *v;
    } else if constexpr (std::is_same_v<T, double>) {
        if (!it->is_number()) throw Malformed{};
        out = it->template get<double>();
    } else if constexpr (std::is_same_v<T, std::vector<int>>) {
        if (!it->is_array()) throw Malformed{};
        // The list replaces the default instead of adding to it. If a later element is of the
        // wrong kind, the half-filled list is dropped with the whole record.
        out.clear();
        for (const auto& v : *it) {
            const auto n = jsonnumber::Whole<int>(v);
            if (!n) throw Malformed{};
            out.push_back(*n);
        }
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        if (!it->is_array()) throw Malformed{};
        out.clear();
        for (const auto& v : *it) {
            if (!v.is_string()) throw Malformed{};
            out.push_back(v.get<std::string>());
        }
    }
}

// The returned pointer refers into `j` and is valid only while that document lives. Null stands
// for an absent or null key; another kind of value, such as an array, throws.
const json* Object(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return nullptr;
    if (!it->is_object()) throw Malformed{};
    return &*it;
}

LoginURL::StarInfo ReadStarInfo(const json& j) {
    LoginURL::StarInfo s;
    Read(j, "mag", s.mag);
    Read(j, "constellation", s.constellation);
    Read(j, "starName", s.starName);
    Read(j, "starDesc", s.starDesc);
    Read(j, "ra", s.ra);
    Read(j, "dec", s.dec);
    return s;
}

// R needs the members `code` and `msg`; `body` reads the rest. The text "{}" is accepted and
// leaves `code` at its default 0, so a zero there does not prove that the server sent one. A
// Malformed thrown at any depth discards the whole record, so callers never see a partly read
// answer.
template <class R, class Body>
std::optional<R> ParseAnswer(std::string_view text, Body body) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    try {
        R r;
        Read(j, "code", r.code);
        Read(j, "msg", r.msg);
        body(j, r);
        return r;
    } catch (const Malformed&) {
        return std::nullopt;
    }
}

std::string EscapeForLog(std::string_view s) {
    // The platform's URL escape: unreserved characters stay, everything else is %XX.
    std::string out;
    // The unsigned type matters: isalnum is undefined for negative values, and a byte above 0x7F
    // must give exactly two hex digits. A space becomes %20.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '*')
            out += char(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

// Malformed escapes pass through unchanged: "%41" gives "A", while "%4" at the end or "%zz" stays
// as written. The two isxdigit tests also guarantee that stoi gets valid digits and does not
// throw.
std::string UrlDecode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit((unsigned char)s[i + 1]) &&
                   std::isxdigit((unsigned char)s[i + 2])) {
            out += char(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The parsed answer; when the text was not the expected JSON, also a warning naming the request.
template <class R>
std::optional<R> Expected(std::string_view path, std::optional<R> answer) {
    if (!answer) engine::Log::Warning(fmt::format("{}: the answer is not the expected JSON", path));
    return answer;
}

// What of a server's answer may go into the log: at most kExcerptBytes, valid UTF-8 kept,
// control characters and broken bytes as \xNN, and the whole size when it was cut.
constexpr size_t kExcerptBytes = 300;

std::string Excerpt(std::string_view text) {
    std::string out;
    size_t i = 0;
    // The size is tested before each piece is added, so a character or escape is never split. The
    // last piece may therefore carry the text a little past the limit: 299 bytes plus a four-byte
    // piece make 303.
    while (i < text.size() && out.size() < kExcerptBytes) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The leading bits give the length of the UTF-8 sequence: 0xE7 >> 4 is 14, so three bytes
        // are expected. Zero marks a byte that cannot start a character.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Each following byte must exist and have the form 10xxxxxx. If one does not, only the
        // first byte is escaped and reading resumes at the next one, so a valid character after a
        // broken sequence is not lost.
        for (size_t k = 1; len && k < len; ++k)
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) >> 6) != 2) len = 0;
        // Line breaks are escaped as well, which keeps an excerpt on one log line.
        if (len == 1 && (c < 0x20 || c == 0x7f) && c != ' ') len = 0;
        if (len) {
            out.append(text.substr(i, len));
            i += len;
        } else {
            out += fmt::format("\\x{:02x}", c);
            ++i;
        }
    }
    if (i < text.size()) out += fmt::format("... ({} bytes)", text.size());
    return out;
}

// Only the two top-level fields are taken, so nothing under "data" gets into the log. The code is
// dumped as JSON: a string keeps its quotes and can be told from a number. Both go through Excerpt
// because their content and length are the server's choice.
std::string AnswerSummary(std::string_view text) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return "(not JSON)";
    std::string code = j.contains("code") ? j["code"].dump() : "-";
    std::string msg = j.contains("msg") && j["msg"].is_string() ? j["msg"].get<std::string>() : "";
    return fmt::format("code={} msg={}", Excerpt(code), Excerpt(msg));
}

}  // namespace

// The match is exact and case-sensitive, on the decoded name. Both GetFullUrl and
// PostSendCollectAsync rely on it, so a new secret form field must be added here before it is
// sent.
bool LoginURL::IsSecretField(std::string_view name) {
    return name == "mobile" || name == "captcha" || name == "uid" || name == "deviceCode";
}

// The values are copied when the form is built, so later launch parameters affect only later
// requests. The initialiser is positional and must follow the member order of Common.
LoginURL::Common LoginURL::CurrentCommon() {
    return Common{Global::GetUID(), Global::GetDeviceCode(), LaunchParams::app_channel,
                  LaunchParams::versioncode, LaunchParams::app_version};
}

// Nothing is deduplicated, so a name passed in `head`, `mid` or `tail` must not repeat a common
// one. A login with only app_channel set gives mobile, captcha, uid, deviceCode, app_channel.
engine::WebForm LoginURL::BuildForm(const Common& c, const engine::WebForm& head, const engine::WebForm& mid,
                                    const engine::WebForm& tail) {
    engine::WebForm form = head;
    form.emplace_back("uid", c.uid);
    form.emplace_back("deviceCode", c.deviceCode);
    form.insert(form.end(), mid.begin(), mid.end());
    if (!c.app_channel.empty()) form.emplace_back("app_channel", c.app_channel);
    if (!c.versioncode.empty()) form.emplace_back("versioncode", c.versioncode);
    if (!c.app_version.empty()) form.emplace_back("app_version", c.app_version);
    form.insert(form.end(), tail.begin(), tail.end());
    return form;
}

bool LoginURL::CollectSucceeded(std::string_view answer) {
    json j = json::parse(answer, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    auto it = j.find("code");
    // An empty optional never equals 0, so a code of "0" or 0.0 counts as failure. So does a
    // missing code, unlike in ParseAnswer, where it would read as 0.
    return it != j.end() && jsonnumber::Whole<int64_t>(*it) == 0;
}

std::vector<int32_t> LoginURL::DistinctIds(const std::vector<int32_t>& ids) {
    std::vector<int32_t> out;
    std::unordered_set<int32_t> seen;
    // The set decides whether an id is new and the vector keeps the order: {5, 3, 5} gives {5, 3}.
    for (int32_t id : ids)
        if (seen.insert(id).second) out.push_back(id);
    return out;
}

// An answer without "data" is still valid and leaves the captcha at 0.
std::optional<LoginURL::Sendsms> LoginURL::ParseSendsms(std::string_view text) {
    return ParseAnswer<Sendsms>(text, [](const json& j, Sendsms& r) {
        if (const json* d = Object(j, "data")) Read(*d, "captcha", r.data.captcha);
    });
}

// A missing or null "data" gives a valid record with `hasData` false. The optional parts stay
// empty when their objects are absent, but one wrong type inside them rejects the whole login.
std::optional<LoginURL::Login> LoginURL::ParseLogin(std::string_view text) {
    return ParseAnswer<Login>(text, [](const json& j, Login& r) {
        const json* d = Object(j, "data");
        if (!d) return;
        r.hasData = true;
        Read(*d, "uid", r.data.uid);
        Read(*d, "starId", r.data.starId);
        Read(*d, "shippingStatus", r.data.shippingStatus);
        Read(*d, "isBingMobile", r.data.isBingMobile);
        Read(*d, "collect", r.data.collect);
        if (const json* s = Object(*d, "starInfo")) r.data.starInfo = ReadStarInfo(*s);
        if (const json* s = Object(*d, "shippingInfo")) {
            ShippingInfo si;
            Read(*s, "goodsName", si.goodsName);
            Read(*s, "name", si.name);
            Read(*s, "mobile", si.mobile);
            Read(*s, "address", si.address);
            Read(*s, "expressSn", si.expressSn);
            Read(*s, "expressName", si.expressName);
            Read(*s, "status", si.status);
            r.data.shippingInfo = std::move(si);
        }
    });
}

std::optional<LoginURL::StarSystem> LoginURL::ParseStarSystem(std::string_view text) {
    return ParseAnswer<StarSystem>(text, [](const json& j, StarSystem& r) {
        const json* d = Object(j, "data");
        if (!d) return;
        SystemData& s = r.data;
        Read(*d, "privateAgreementUrl", s.privateAgreementUrl);
        Read(*d, "userAgreementUrl", s.userAgreementUrl);
        Read(*d, "aboutUsUrl", s.aboutUsUrl);
        Read(*d, "contactUrl", s.contactUrl);
        Read(*d, "nameStarUrl", s.nameStarUrl);
        Read(*d, "shippAddUrl", s.shippAddUrl);
        Read(*d, "baiKeUrl", s.baiKeUrl);
        Read(*d, "openLogin", s.openLogin);
        Read(*d, "weather", s.weather);
        Read(*d, "tagDetailUrl", s.tagDetailUrl);
        Read(*d, "starUpdateVersion", s.starUpdateVersion);
        Read(*d, "shieldGpu", s.shieldGpu);
        r.hasData = true;
        // Null values are left out because Read keeps the default for them, so Has must not report
        // them as sent. Names that no Read line above asks for are recorded too.
        for (const auto& [key, value] : d->items())
            if (!value.is_null()) s.present.insert(key);
    });
}

std::optional<LoginURL::CollectList> LoginURL::ParseCollectList(std::string_view text) {
    // Here "data" is itself the array of ids, so it is read straight from the top level; an object
    // in its place makes the answer malformed.
    return ParseAnswer<CollectList>(text, [](const json& j, CollectList& r) { Read(j, "data", r.data); });
}

// `onAnswer` is called without a check and must be set; `onFail` may be empty. Both handlers are
// moved into the request and can run after the calling method has returned, so they must own what
// they capture.
void LoginURL::Post(const char* name, const engine::WebForm& form, TextHandler onAnswer, FailHandler onFail) {
    const std::string path = std::string("/celvane/") + name;
    // This failure is reported before Post returns, so callers must have their state ready before
    // they call.
    if (ServerBase.empty()) {
        engine::Log::Warning(fmt::format("{}: no server address is set; working offline", path));
        if (onFail) onFail("no server address is set");
        return;
    }
    // The path starts with a slash, so those at the end of the base are dropped: "host//" and
    // "host" give the same address.
    std::string base = ServerBase;
    while (!base.empty() && base.back() == '/') base.pop_back();
    const std::string url = base + path;
    // The log gets the masked form of the address; the real fields travel only in the body of the
    // post.
    DebugEx::Log("请求URL: " + VorelWebRequestExtensions::GetFullUrl("POST", url, engine::EncodeForm(form)),
                 kRequestColor);
    engine::WebClient::Default().PostForm(
        url, form,
        [path, onAnswer = std::move(onAnswer), onFail = std::move(onFail)](const engine::WebResponse& r) {
            if (!r.success) {
                // A response may fail without an error text, in which case the HTTP status serves
                // as the reason.
                const std::string why = r.error.empty() ? fmt::format("HTTP {}", r.statusCode) : r.error;
                engine::Log::Debug(fmt::format("{}: {}", path, why));
                if (onFail) onFail(why);
                return;
            }
            // This also covers exceptions from the callbacks that the handler runs: they are
            // logged here and do not reach the web client, and `onFail` is not called for them.
            try {
                onAnswer(r.body);
            } catch (const std::exception& e) {
                engine::Log::Warning(fmt::format("{}: answer not handled: {}", path, e.what()));
            }
        });
}

void LoginURL::PostStarSystemAsync() {
    const engine::WebForm tail{{"lat", std::to_string(Global::GetLat())},
                               {"lon", std::to_string(Global::GetLon())}};
    // Must come before Post, which can fail at once and store its reason; clearing afterwards
    // would erase it. The failure handler replaces an empty reason with a fixed text because empty
    // means "no failure".
    starSystemFailure.clear();
    Post(
        "system", BuildForm(CurrentCommon(), {}, {}, tail),
        [this](const std::string& text) {
            engine::Log::Debug("<color=yellow>系统信息:" + Excerpt(text) + "</color>");
            auto answer = Expected("/celvane/system", ParseStarSystem(text));
            if (!answer) {
                starSystemFailure = "the answer is not the expected JSON";
                return;
            }
            if (onStarSystem) onStarSystem(*answer);
        },
        [](const std::string& why) { starSystemFailure = why.empty() ? "request failed" : why; });
}

// The body is handed over unparsed, so the callback has to judge its form itself.
void LoginURL::PostSatelliteAsync(std::function<void(const std::string&)> callBack,
                                  std::function<void(const std::string&)> onFail) {
    Post(
        "satellite", BuildForm(CurrentCommon(), {}, {}, {}),
        [callBack = std::move(callBack)](const std::string& text) {
            if (callBack) callBack(text);
        },
        std::move(onFail));
}

// A server refusal and an unreadable answer both arrive as callBack(false); `onFail` hears only of
// requests that brought no answer.
void LoginURL::PostSendCollectAsync(int32_t starId, const std::string& type,
                                    std::function<void(bool)> callBack,
                                    std::function<void(const std::string& why)> onFail) {
    const auto form =
        BuildForm(CurrentCommon(), {}, {{"type", type}, {"starId", std::to_string(starId)}}, {});
    const std::string body = engine::EncodeForm(form);
    // The log line is built from the name and value pairs, not from the encoded body, so secret
    // values can be masked by name.
    std::string shown;
    for (const auto& [k, v] : form)
        shown += (shown.empty() ? "" : "&") + k + "=" + (IsSecretField(k) ? "***" : v);
    engine::Log::Debug(body.empty() ? std::string("Empty form data") : shown);
    Post(
        "collect", form,
        [callBack = std::move(callBack)](const std::string& text) {
            engine::Log::Debug(Excerpt(text));
            if (callBack) callBack(CollectSucceeded(text));
        },
        std::move(onFail));
}

void LoginURL::PostSendCollectListAsync() {
    // Emptied before the request, so the list is empty while it is pending and stays so after a
    // failure or an empty answer.
    collectList = {};
    Post("collectList", BuildForm(CurrentCommon(), {}, {{"page", "0"}}, {}), [this](const std::string& text) {
        engine::Log::Debug("收藏列表:" + Excerpt(text));
        auto answer = Expected("/celvane/collectList", ParseCollectList(text));
        if (answer && !answer->data.empty()) collectList = DistinctIds(answer->data);
    });
}

// `onFail` is copied, not moved, because it serves two cases: Post calls it when no answer came,
// and the handler calls it when the answer cannot be read. One request reaches at most one of
// these.
void LoginURL::PostSendsmsAsync(const std::string& mobile, std::function<void(const Sendsms&)> callBack,
                                std::function<void(const std::string&)> onFail) {
    Post(
        "sendsms", BuildForm(CurrentCommon(), {{"mobile", mobile}}, {}, {}),
        [callBack = std::move(callBack), onFail](const std::string& text) {
            // The answer carries the code itself: only its code and message are logged.
            engine::Log::Debug("/celvane/sendsms: " + AnswerSummary(text));
            auto answer = Expected("/celvane/sendsms", ParseSendsms(text));
            if (answer && callBack) callBack(*answer);
            if (!answer && onFail) onFail("the answer is not the expected JSON");
        },
        onFail);
}

// A refused login that comes as well-formed JSON still reaches `callBack`, so the receiver must
// look at `code` and `hasData` before using the data.
void LoginURL::PostCaptchaAsync(const std::string& mobile, const std::string& captcha,
                                std::function<void(const Login&)> callBack,
                                std::function<void(const std::string&)> onFail) {
    Post(
        "login", BuildForm(CurrentCommon(), {{"mobile", mobile}, {"captcha", captcha}}, {}, {}),
        [callBack = std::move(callBack), onFail](const std::string& text) {
            engine::Log::Debug("登录:" + AnswerSummary(text));
            auto answer = Expected("/celvane/login", ParseLogin(text));
            if (answer && callBack) callBack(*answer);
            if (!answer && onFail) onFail("the answer is not the expected JSON");
        },
        onFail);
}

void LoginURL::PostLoginOutAsync(const std::string& /*uid: the form carries the usual one*/) {
    // The favourites are dropped at once, whatever the server answers.
    collectList = {};
    Post("loginOut", BuildForm(CurrentCommon(), {}, {}, {}),
         [](const std::string& text) { engine::Log::Debug(Excerpt(text)); });
}

// Each name is decoded before the secrecy test, so an escaped spelling is masked too, and then
// both sides are escaped again. The body "mobile=123&page=0" is shown as "?mobile=***&page=0"; the
// asterisks survive because EscapeForLog leaves them as they are.
std::string VorelWebRequestExtensions::GetFullUrl(std::string_view method, std::string_view url,
                                                  std::string_view body) {
    std::string out(url);
    if (method != "POST" || body.empty()) return out;
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t i = 0; i <= body.size(); ++i) {
        if (i == body.size() || body[i] == '&') {
            pieces.push_back(body.substr(start, i - start));
            start = i + 1;
        }
    }
    out += "?";
    for (size_t i = 0; i < pieces.size(); ++i) {
        const size_t eq = pieces[i].find('=');
        if (eq == std::string_view::npos) continue;
        const std::string name = UrlDecode(pieces[i].substr(0, eq));
        const std::string value = LoginURL::IsSecretField(name) ? "***" : UrlDecode(pieces[i].substr(eq + 1));
        out += EscapeForLog(name) + "=" + EscapeForLog(value);
        if (i + 1 < pieces.size()) out += "&";
    }
    return out;
}
