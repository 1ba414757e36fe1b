#pragma once
// The "/celvane/" API on the shared loopback server, for the app's tests. It records every
// request (path, raw body, fields in the order sent) and answers each path with a set reply,
// or wrongly on demand (see Reply::fault). With an account set, "login" accepts the test's SMS
// code and refuses any other.

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/LoopbackServer.h"

namespace apptest {

struct Received {
    std::string path;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> fields;  // in the order sent

    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (auto& f : fields) n.push_back(f.first);
        return n;
    }
    std::string Field(const std::string& name) const {
        for (auto& f : fields)
            if (f.first == name) return f.second;
        return "<absent>";
    }
};

struct Reply {
    int status = 200;
    std::string body = R"({"code":0,"msg":"ok"})";
    // Ways of answering wrongly besides a status or a body of the test's choice: the body one
    // byte every 20 ms, or half of it and then the connection closed.
    enum class Fault { None, Trickle, Drop } fault = Fault::None;

    static Reply Http500() { return {500, "Internal Server Error"}; }
    static Reply Garbage() { return {200, "\x01<html>not json"}; }
    static Reply Empty() { return {200, ""}; }
    static Reply Refused(int code = 1, const std::string& msg = "refused") {
        return {200, R"({"code":)" + std::to_string(code) + R"(,"msg":")" + msg + R"("})"};
    }
    static Reply Trickle(std::string body) { return {200, std::move(body), Fault::Trickle}; }
    static Reply Drop(std::string body = R"({"code":0,"msg":"ok","data":{"uid":1}})") {
        return {200, std::move(body), Fault::Drop};
    }
};

// Base64 (standard alphabet, padded), as the server sends its downloads.
inline std::string Base64(std::string_view in) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        uint32_t n = uint8_t(in[i]) << 16;
        if (i + 1 < in.size()) n |= uint8_t(in[i + 1]) << 8;
        if (i + 2 < in.size()) n |= uint8_t(in[i + 2]);
        out += abc[n >> 18 & 63];
        out += abc[n >> 12 & 63];
        out += i + 1 < in.size() ? abc[n >> 6 & 63] : '=';
        out += i + 2 < in.size() ? abc[n & 63] : '=';
    }
    return out;
}

// Every way a download's answer can go wrong, by name: `good` is the answer the dropped
// connection cuts in half.
struct NamedReply {
    const char* what;
    Reply reply;
};
inline std::vector<NamedReply> FailedDownloads(const std::string& good) {
    return {
        {"HTTP 500", Reply::Http500()},
        {"garbage", Reply::Garbage()},
        {"empty body", Reply::Empty()},
        {"code other than 0", Reply::Refused(5, "no")},
        {"dropped connection", Reply::Drop(good)},
        {"slow trickle of garbage", Reply::Trickle("<not json at all>")},
    };
}

// The account that "login" knows: the SMS code it accepts and the data it answers with.
struct Account {
    std::string smsCode;
    std::string data;  // the JSON object of the answer's `data`
};

class ApiServer {
public:
    ApiServer() {
        // A server's system settings always carry their data (a test sets its own fields).
        replies_["system"] = Reply{200, R"({"code":0,"msg":"ok","data":{}})"};
        // GET requests (the downloads, pages, pictures) are answered from the same replies, keyed
        // by the whole path; their query is recorded as the fields.
        loopback_.server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Received r;
            r.path = req.path;
            r.body = req.target;
            const auto q = req.target.find('?');
            if (q != std::string::npos) r.fields = ParseForm(req.target.substr(q + 1));
            Reply reply{404, "not found"};
            {
                std::lock_guard lock(mutex_);
                received_.push_back(r);
                if (auto c = computed_.find(req.path); c != computed_.end())
                    reply = c->second(r);
                else if (auto it = replies_.find(req.path); it != replies_.end())
                    reply = it->second;
            }
            Answer(reply, res);
        });
        loopback_.server.Post(
            R"(/celvane/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
                Received r;
                r.path = req.path;
                r.contentType = req.get_header_value("Content-Type");
                r.body = req.body;
                r.fields = ParseForm(req.body);
                Reply reply;
                {
                    std::lock_guard lock(mutex_);
                    received_.push_back(r);
                    auto it = replies_.find(req.matches[1]);
                    if (it != replies_.end())
                        reply = it->second;
                    else if (account_ && req.matches[1] == "login")
                        reply = r.Field("captcha") == account_->smsCode
                                    ? Reply{200, R"({"code":0,"msg":"ok","data":)" + account_->data + "}"}
                                    : Reply::Refused(1, "验证码错误");
                }
                Answer(reply, res);
            });
        loopback_.Start();
    }

    std::string Base() const { return loopback_.Base(); }
    void SetAccount(Account a) {
        std::lock_guard lock(mutex_);
        account_ = std::move(a);
    }
    void ClearReply(const std::string& name) {
        std::lock_guard lock(mutex_);
        replies_.erase(name);
    }
    size_t CountOf(const std::string& path) const {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (auto& r : received_) n += r.path == path;
        return n;
    }

    static void Answer(const Reply& reply, httplib::Response& res) {
        res.status = reply.status;
        if (reply.fault == Reply::Fault::None) {
            res.set_content(reply.body, "application/json");
            return;
        }
        const std::string body = reply.body;
        const bool drop = reply.fault == Reply::Fault::Drop;
        res.set_content_provider(body.size(), "application/json",
                                 [body, drop](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (drop) {
                                         if (offset > 0) return false;  // closes mid-answer
                                         sink.write(body.data(), body.size() / 2);
                                         return true;
                                     }
                                     std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                     sink.write(body.data() + offset, 1);
                                     return true;
                                 });
    }
    void SetReply(const std::string& name, Reply r) {
        std::lock_guard lock(mutex_);
        replies_[name] = std::move(r);
    }
    // A GET path answered by `fn` from each request (called on the server's thread, under the
    // records' lock: it must not call back into this server).
    void SetComputedReply(const std::string& path, std::function<Reply(const Received&)> fn) {
        std::lock_guard lock(mutex_);
        computed_[path] = std::move(fn);
    }
    std::vector<Received> ReceivedAll() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    size_t Count() const {
        std::lock_guard lock(mutex_);
        return received_.size();
    }

    static std::vector<std::pair<std::string, std::string>> ParseForm(const std::string& body) {
        std::vector<std::pair<std::string, std::string>> out;
        size_t start = 0;
        while (start <= body.size() && !body.empty()) {
            size_t end = body.find('&', start);
            if (end == std::string::npos) end = body.size();
            const std::string piece = body.substr(start, end - start);
            const size_t eq = piece.find('=');
            out.emplace_back(
                httplib::detail::decode_url(piece.substr(0, eq), true),
                eq == std::string::npos ? "" : httplib::detail::decode_url(piece.substr(eq + 1), true));
            start = end + 1;
        }
        return out;
    }

private:
    // Declared last, so the server stops before the records its handler writes go.
    mutable std::mutex mutex_;
    std::vector<Received> received_;
    std::map<std::string, Reply> replies_;
    std::map<std::string, std::function<Reply(const Received&)>> computed_;
    std::optional<Account> account_;
    LoopbackServer loopback_;
};

}  // namespace apptest
