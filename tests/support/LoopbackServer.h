#pragma once
// The tests' one HTTP server: on 127.0.0.1 with an ephemeral port, serving on its own thread
// while a test drives the client from the main thread. Set the routes on `server`, then Start.
// BasicLoopbackServer<httplib::SSLServer> serves TLS (with CPPHTTPLIB_OPENSSL_SUPPORT).
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

template <class Server>
class BasicLoopbackServer {
public:
    Server server;

    template <class... A>
    explicit BasicLoopbackServer(A&&... serverArgs) : server(std::forward<A>(serverArgs)...) {
        // One request per connection, so that idle kept-alive connections do not hold the
        // server's worker threads while many requests are queued, and stop() need not wait.
        server.set_keep_alive_max_count(1);
    }
    ~BasicLoopbackServer() {
        server.stop();
        if (thread_.joinable()) thread_.join();
    }
    BasicLoopbackServer(const BasicLoopbackServer&) = delete;
    BasicLoopbackServer& operator=(const BasicLoopbackServer&) = delete;

    // Call after the routes are set; returns once the server accepts.
    void Start() {
        port_ = server.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("loopback server: no port");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    int Port() const { return port_; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string Url(const std::string& path) const { return Base() + path; }

private:
    int port_ = 0;
    std::thread thread_;
};

using LoopbackServer = BasicLoopbackServer<httplib::Server>;

// A TCP socket on 127.0.0.1 that is bound (so no one else takes the port) and, depending on
// `listen`, either refuses connections or accepts them into its backlog and never answers.
class SilentSocket {
public:
    explicit SilentSocket(bool listen) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            throw std::runtime_error("silent socket: bind");
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        if (listen && ::listen(fd_, 64) != 0) throw std::runtime_error("silent socket: listen");
    }
    ~SilentSocket() { ::close(fd_); }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};
