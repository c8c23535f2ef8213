#include "KiroTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace {
// A self-signed certificate for 127.0.0.1, made at test time by openssl, started without a shell so that any
// folder name reaches it as it is.
std::string MakeCertificate() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "planora-cert-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    std::string key = tmpl + "/key.pem", cert = tmpl + "/cert.pem";
    std::vector<std::string> args = {"openssl", "req",   "-x509",         "-newkey", "rsa:2048", "-nodes", "-days",
                                     "1",       "-subj", "/CN=127.0.0.1", "-keyout", key,        "-out",   cert};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, "openssl", &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    int status = 0;
    pid_t waited = -1;
    if (rc == 0)
        while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {}
    if (rc != 0 || waited != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::error_code ec;
        std::filesystem::remove_all(tmpl, ec);
        throw std::runtime_error("openssl could not make a certificate");
    }
    return tmpl;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
}  // namespace

KiroTestServer::KiroTestServer(bool ssl) : ssl_(ssl) {
    if (ssl) {
        certDir_ = MakeCertificate();
        server_ =
            std::make_unique<httplib::SSLServer>((certDir_ + "/cert.pem").c_str(), (certDir_ + "/key.pem").c_str());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    server_->set_keep_alive_max_count(1);
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back({req.path, req.target, req.get_header_value("Accept")});
        }
        KiroReply reply;
        if (!Find(req.path, reply)) {
            res.status = 404;
            res.set_content("Not Found", "text/plain");
            return;
        }
        for (int waited = 0; waited < reply.DelayMs && !stopping_; waited += 10) Sleep(10);
        res.status = reply.Status;
        for (auto& [k, v] : reply.Headers) res.set_header(k, v);
        if (reply.DripBytes <= 0) {
            res.set_content(reply.Body, reply.ContentType);
            return;
        }
        auto body = std::make_shared<std::string>(reply.Body);
        res.set_chunked_content_provider(
            reply.ContentType, [this, body, reply](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= body->size() || stopping_) {
                    sink.done();
                    return true;
                }
                for (int waited = 0; waited < reply.DripDelayMs && !stopping_; waited += 5) Sleep(5);
                std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(reply.DripBytes), body->size() - offset);
                return sink.write(body->data() + offset, n);
            });
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the test server could not bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 500 && !server_->is_running(); ++i) Sleep(2);
}

KiroTestServer::~KiroTestServer() {
    stopping_ = true;
    server_->stop();
    if (thread_.joinable()) thread_.join();
    if (!certDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(certDir_, ec);
    }
}

std::string KiroTestServer::Url(const std::string& path) const {
    return std::string(ssl_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void KiroTestServer::WriteKiroIni(const std::string& folder, const std::string& extra) const {
    std::ofstream out(folder + "/kiro.ini", std::ios::binary);
    out << "[Server]\r\nHostName=127.0.0.1\r\nPort=" << port_ << "\r\nURL=" << Url(MethodPath("IsAlive")) << "\r\n";
    if (ssl_) out << "CommunicationProtocol=https\r\n";
    out << extra;
}

void KiroTestServer::Route(const std::string& path, KiroReply reply) { RouteSequence(path, {std::move(reply)}); }

void KiroTestServer::RouteSequence(const std::string& path, std::vector<KiroReply> replies) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(replies);
}

void KiroTestServer::Alive(bool alive) {
    KiroReply r;
    r.Status = alive ? 200 : 503;
    r.Body = alive ? "{\"result\":[true]}" : "";
    Route(MethodPath("IsAlive"), r);
}

void KiroTestServer::Result(const std::string& method, const std::string& jsonValue) {
    KiroReply r;
    r.Body = "{\"result\":[" + jsonValue + "]}";
    MethodReply(method, r);
}

void KiroTestServer::MethodReply(const std::string& method, KiroReply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    methods_[method] = std::move(reply);
}

bool KiroTestServer::Find(const std::string& path, KiroReply& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto r = routes_.find(path);
    if (r != routes_.end() && !r->second.empty()) {
        reply = r->second.front();
        if (r->second.size() > 1) r->second.erase(r->second.begin());
        return true;
    }
    const std::string prefix = MethodPath("");
    if (path.rfind(prefix, 0) == 0) {
        std::string method = path.substr(prefix.size());
        method = method.substr(0, method.find('/'));
        auto m = methods_.find(method);
        if (m != methods_.end()) {
            reply = m->second;
            return true;
        }
    }
    return false;
}

std::vector<KiroRequest> KiroTestServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

int KiroTestServer::Count(const std::string& prefix) const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (auto& r : requests_)
        if (r.Path.rfind(prefix, 0) == 0) ++n;
    return n;
}

void KiroTestServer::ClearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

// ------------------------------------------------------------------ raw ----

RawTestServer::RawTestServer(Script script) : script_(std::move(script)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 8) != 0)
        throw std::runtime_error("the raw test server could not listen");
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

RawTestServer::~RawTestServer() {
    stop_ = true;
    ::shutdown(listen_, SHUT_RDWR);
    ::close(listen_);
    if (thread_.joinable()) thread_.join();
}

std::string RawTestServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void RawTestServer::Serve() {
    while (!stop_) {
        int c = ::accept(listen_, nullptr, nullptr);
        if (c < 0) return;
        ++connections_;
        // Reads the request head, then answers.
        std::string head;
        char buf[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            head.append(buf, static_cast<std::size_t>(n));
        }
        for (std::size_t i = 0; i < script_.Writes.size() && !stop_; ++i) {
            if (i > 0)
                for (int w = 0; w < script_.PauseMs && !stop_; w += 5) Sleep(5);
            const std::string& p = script_.Writes[i];
            ::send(c, p.data(), p.size(), MSG_NOSIGNAL);
        }
        for (int w = 0; w < script_.HoldMs && !stop_; w += 5) Sleep(5);
        ::shutdown(c, SHUT_RDWR);
        ::close(c);
    }
}

int UnusedLoopbackPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    int port = ntohs(a.sin_port);
    ::close(s);
    return port;
}
