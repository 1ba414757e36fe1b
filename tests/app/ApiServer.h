#pragma once
// The "/celvane/" API on the shared loopback server, for the app's tests. It records every
// request (path, raw body, fields in the order sent) and answers each path with a set reply.

#include <map>
#include <mutex>
#include <string>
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
};

class ApiServer {
public:
    ApiServer() {
        loopback_.server.Post(R"(/celvane/(\w+))",
                              [this](const httplib::Request& req, httplib::Response& res) {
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
                                      if (it != replies_.end()) reply = it->second;
                                  }
                                  res.status = reply.status;
                                  res.set_content(reply.body, "application/json");
                              });
        loopback_.Start();
    }

    std::string Base() const { return loopback_.Base(); }
    void SetReply(const std::string& name, Reply r) {
        std::lock_guard lock(mutex_);
        replies_[name] = std::move(r);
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
    LoopbackServer loopback_;
};

}  // namespace apptest
