#pragma once
// A scripted HTTP server on 127.0.0.1 for the update's tests: the probe, the
// service's methods, installers and release notes, each route answered as the
// test says (status, headers, body, delay, chunked drip, 404, 500 with an
// error text, malformed JSON, oversize). Runs on its own thread on a free
// port and records every request. RawTestServer writes exact bytes instead,
// for replies no well-behaved server sends.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

struct KiroReply {
    using HeaderList = std::vector<std::pair<std::string, std::string>>;
    KiroReply(int status = 200, std::string contentType = "application/json", std::string body = {},
              HeaderList headers = {}, int delayMs = 0, int dripBytes = 0, int dripDelayMs = 0)
        : Status(status),
          ContentType(std::move(contentType)),
          Body(std::move(body)),
          Headers(std::move(headers)),
          DelayMs(delayMs),
          DripBytes(dripBytes),
          DripDelayMs(dripDelayMs) {}
    int Status = 200;
    std::string ContentType = "application/json";
    std::string Body;
    std::vector<std::pair<std::string, std::string>> Headers;
    int DelayMs = 0;      // before the answer
    int DripBytes = 0;    // > 0: the body goes chunked, this many bytes at a time
    int DripDelayMs = 0;  // pause before each write
};

struct KiroRequest {
    std::string Path;    // decoded
    std::string Target;  // as sent, percent-encoding kept
    std::string Accept;
};

class KiroTestServer {
public:
    // ssl: https with a certificate made for this server (see MakeCertificate).
    explicit KiroTestServer(bool ssl = false);
    ~KiroTestServer();

    int Port() const { return port_; }
    std::string Url(const std::string& path) const;
    // Writes a kiro.ini into folder that points the service and the probe here.
    void WriteKiroIni(const std::string& folder, const std::string& extra = {}) const;

    // A reply for an exact path; later calls replace it. Unscripted paths get 404.
    void Route(const std::string& path, KiroReply reply);
    // Replies given in turn, one per request; the last one stays.
    void RouteSequence(const std::string& path, std::vector<KiroReply> replies);
    // The probe answers 200 ("/datasnap/rest/TKIRO/IsAlive").
    void Alive(bool alive = true);
    // A method answers {"result":[json]} for any arguments.
    void Result(const std::string& method, const std::string& jsonValue);
    // A method answers with this reply for any arguments.
    void MethodReply(const std::string& method, KiroReply reply);

    std::vector<KiroRequest> Requests() const;
    // Requests whose decoded path starts with the prefix.
    int Count(const std::string& pathPrefix) const;
    void ClearRequests();

    static std::string MethodPath(const std::string& method) { return "/datasnap/rest/TKIRO/" + method; }

private:
    bool Find(const std::string& path, KiroReply& reply);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    bool ssl_ = false;
    std::string certDir_;
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<KiroReply>> routes_;
    std::map<std::string, KiroReply> methods_;
    std::vector<KiroRequest> requests_;
    std::atomic<bool> stopping_{false};
};

// Answers every connection with the same bytes, written in several writes with a pause
// between them, then closes (or waits HoldMs before closing: a stall).
class RawTestServer {
public:
    struct Script {
        std::vector<std::string> Writes;
        int PauseMs = 0;
        int HoldMs = 0;
    };
    explicit RawTestServer(Script script);
    ~RawTestServer();
    std::string Url(const std::string& path) const;
    int Connections() const { return connections_; }

private:
    void Serve();
    Script script_;
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
};

// A port on 127.0.0.1 that nobody listens on (bound, then closed).
int UnusedLoopbackPort();
