#include "engine/web/HeadlessWebView.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace engine::web {
namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The few entities a title or address is likely to hold.
std::string Unescape(std::string s) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}};
    for (const auto& [from, to] : kEntities) {
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
            s.replace(at, std::string_view(from).size(), to);
    }
    return s;
}

}  // namespace

HeadlessWebBackend::HeadlessWebBackend(HeadlessWebOptions options) : options_(std::move(options)) {}

HeadlessWebBackend::~HeadlessWebBackend() = default;

WebViewBackendFactory HeadlessWebBackend::Factory(HeadlessWebOptions options) {
    return [options] { return std::make_unique<HeadlessWebBackend>(options); };
}

void HeadlessWebBackend::Load(const std::string& url) {
    if (!history_.empty()) history_.resize(index_ + 1);
    history_.push_back(url);
    index_ = history_.size() - 1;
    Fetch(url);
}

void HeadlessWebBackend::GoBack() {
    if (index_ == 0) return;
    --index_;
    Fetch(history_[index_]);
}

std::string HeadlessWebBackend::Url() const {
    return history_.empty() ? std::string() : history_[index_];
}

void HeadlessWebBackend::Fetch(const std::string& url) {
    if (request_) client_.Cancel(request_);
    finishIn_ = -1;
    html_.clear();
    if (events.loadStarted) events.loadStarted(url);
    if (events.urlChanged) events.urlChanged(url);
    request_ = client_.Get(url, [this, url](const WebResponse& r) {
        request_ = 0;
        // An HTTP error page is still a page, as in a browser; no answer at all is a failed load.
        const bool arrived = r.statusCode != 0;
        if (arrived) html_ = r.body;
        finishOk_ = arrived && !options_.failLoads;
        finishUrl_ = url;
        finishError_ = options_.failLoads ? "load failed (as the test asked)" : arrived ? "" : r.error;
        finishIn_ = std::max(0, options_.delayFrames);
    });
}

void HeadlessWebBackend::RunScript(const std::string& script, ScriptDone done) {
    scripts_.push_back({script, std::move(done)});
}

void HeadlessWebBackend::Place(const WindowRect& rect, bool visible) {
    rect_ = rect;
    visible_ = visible;
}

void HeadlessWebBackend::Poll() {
    ++polls_;
    client_.Poll();
    if (finishIn_ > 0) {
        --finishIn_;
    } else if (finishIn_ == 0) {
        finishIn_ = -1;
        if (events.loadFinished) events.loadFinished(finishOk_, finishUrl_, finishError_);
    }
    auto scripts = std::move(scripts_);
    scripts_.clear();
    for (auto& s : scripts) {
        if (auto it = options_.scriptAnswers.find(s.script); it != options_.scriptAnswers.end())
            s.done(true, it->second, "");
        else if (s.script == "document.title")
            s.done(true, Title(), "");
        else if (s.script == "location.href" || s.script == "window.location.href")
            s.done(true, Url(), "");
        else
            s.done(false, "", "no answer for this script");
    }
}

std::string HeadlessWebBackend::Title() const {
    static const std::regex title(R"(<title[^>]*>([\s\S]*?)</title>)", std::regex::icase);
    std::smatch m;
    if (!std::regex_search(html_, m, title)) return {};
    std::string t = Unescape(m[1].str());
    const auto first = t.find_first_not_of(" \t\r\n");
    const auto last = t.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : t.substr(first, last - first + 1);
}

std::vector<std::string> HeadlessWebBackend::Links() const {
    static const std::regex link(R"(<a\s[^>]*href\s*=\s*["']([^"']*)["'])", std::regex::icase);
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(html_.begin(), html_.end(), link); it != std::sregex_iterator(); ++it)
        out.push_back(Resolve(Url(), Unescape((*it)[1].str())));
    return out;
}

bool HeadlessWebBackend::FollowLink(size_t index) {
    const auto links = Links();
    if (index >= links.size()) return false;
    Load(links[index]);
    return true;
}

std::string HeadlessWebBackend::Resolve(const std::string& base, const std::string& href) {
    const std::string lower = Lower(href);
    if (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0) return href;
    const auto scheme = base.find("://");
    if (scheme == std::string::npos) return href;
    const auto pathStart = base.find('/', scheme + 3);
    const std::string origin = pathStart == std::string::npos ? base : base.substr(0, pathStart);
    if (href.rfind("//", 0) == 0) return base.substr(0, scheme + 1) + href;
    std::string path;
    if (!href.empty() && href[0] == '/') {
        path = href;
    } else {
        std::string dir = pathStart == std::string::npos ? "/" : base.substr(pathStart);
        dir = dir.substr(0, dir.find_first_of("?#"));
        dir = dir.substr(0, dir.rfind('/') + 1);
        path = dir + href;
    }
    // Dot segments out.
    std::vector<std::string> parts;
    size_t at = 1;
    std::string rest = path.substr(0, path.find_first_of("?#"));
    const std::string tail = path.substr(rest.size());
    while (at <= rest.size()) {
        size_t next = rest.find('/', at);
        if (next == std::string::npos) next = rest.size();
        std::string seg = rest.substr(at, next - at);
        if (seg == "..") {
            if (!parts.empty()) parts.pop_back();
            if (next == rest.size()) parts.emplace_back();
        } else if (seg == ".") {
            if (next == rest.size()) parts.emplace_back();
        } else {
            parts.push_back(seg);
        }
        at = next + 1;
    }
    std::string out = origin;
    for (const auto& p : parts) out += "/" + p;
    if (parts.empty()) out += "/";
    return out + tail;
}

}  // namespace engine::web
