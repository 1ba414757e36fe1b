#pragma once
// A web-view back-end without a display, for tests: pages are fetched over HTTP (the tests'
// loopback server), kept in a history stack, and read for their title and links; page scripts
// are answered from a table. Loads can be delayed and made to fail.
//
//   engine::web::HeadlessWebOptions o;
//   o.scriptAnswers["document.body.style.backgroundColor"] = "rgb(255, 255, 255)";
//   engine::web::WebView::SetBackendFactory(engine::web::HeadlessWebBackend::Factory(o));
//   ...
//   auto* page = dynamic_cast<engine::web::HeadlessWebBackend*>(view->backend());
//   page->FollowLink(0);                       // as if the user clicked the page's first link
//
// Scripts answered without the table: "document.title" (the page's <title>), "location.href"
// and "window.location.href" (the address). Any other script fails ("no answer").

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/WebClient.h"
#include "engine/web/WebViewBackend.h"

namespace engine::web {

struct HeadlessWebOptions {
    int initFrames = 1;      // polls before the view reports itself initialised
    int delayFrames = 0;     // polls between a page's arrival and the end of its load
    bool failLoads = false;  // every load ends as failed (after the delay)
    std::map<std::string, std::string> scriptAnswers;
};

class HeadlessWebBackend : public IWebViewBackend {
public:
    explicit HeadlessWebBackend(HeadlessWebOptions options = {});
    ~HeadlessWebBackend() override;

    static WebViewBackendFactory Factory(HeadlessWebOptions options = {});

    bool Initialized() const override { return polls_ >= options_.initFrames; }
    void Load(const std::string& url) override;
    void RunScript(const std::string& script, ScriptDone done) override;
    bool CanGoBack() const override { return index_ > 0; }
    void GoBack() override;
    std::string Url() const override;
    void Place(const WindowRect& rect, bool visible) override;
    void Poll() override;

    // What a test can steer and read.
    HeadlessWebOptions& options() { return options_; }
    const std::string& html() const { return html_; }
    std::string Title() const;
    // The href of every <a> of the current page, resolved against its address.
    std::vector<std::string> Links() const;
    // Navigates to the page's `index`-th link, as a click on it; false when there is none.
    bool FollowLink(size_t index);
    const std::vector<std::string>& history() const { return history_; }
    bool shown() const { return visible_; }
    const WindowRect& rect() const { return rect_; }

    // "http://h:1/a/b.html" with "../c" -> "http://h:1/c"; absolute addresses are kept.
    static std::string Resolve(const std::string& base, const std::string& href);

private:
    void Fetch(const std::string& url);

    HeadlessWebOptions options_;
    WebClient client_;
    int polls_ = 0;
    std::vector<std::string> history_;
    size_t index_ = 0;
    std::string html_;
    WebRequestId request_ = 0;
    // A finished fetch waiting out the delay: frames left, result.
    int finishIn_ = -1;
    bool finishOk_ = false;
    std::string finishUrl_, finishError_;
    struct PendingScript {
        std::string script;
        ScriptDone done;
    };
    std::vector<PendingScript> scripts_;
    WindowRect rect_;
    bool visible_ = false;
};

}  // namespace engine::web
