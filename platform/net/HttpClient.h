#pragma once
// One HTTP client for the whole program, on libcurl's multi interface and run
// on the calling thread: a GET into a capped buffer or into a file, with its
// time-outs, stall limit, size cap, schemes, redirects and TLS checks given per
// call. Failures are TDBXError with a Spanish message and the transfer
// library's error number (or the HTTP status).
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

struct THttpOptions {
    long ConnectTimeoutMs = 30000;
    long TotalTimeoutMs = 0;  // 0: no limit for the whole call
    long StallTimeoutMs = 0;  // 0: no limit; otherwise the longest wait for a byte
    std::int64_t MaxBytes = 1 << 20;
    // The message when the declared or received size passes MaxBytes.
    std::string TooLargeMessage = "Respuesta demasiado grande";
    int MaxRedirects = 0;  // 0: a redirect is an answer like any other
    bool VerifyTls = true;
    std::string Accept = "text/html, */*";
    // The body must be delimited (Content-Length reached or the chunked end
    // seen); a body that just stops with the connection is incomplete.
    bool RequireDelimitedBody = false;
    // Called at most every 50 ms while the transfer waits (the message loop);
    // empty: the call blocks.
    std::function<void()> Pump;
};

struct THttpResponse {
    int Status = 0;
    std::string StatusLine;           // "HTTP/1.1 404 Not Found"
    std::int64_t ContentLength = -1;  // declared, -1 when unknown
    std::string ContentType;
    std::string Body;  // empty when the body went to a file
    std::int64_t Received = 0;
};

class THttpClient {
public:
    THttpClient();
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    // Work events of a transfer: begin with the declared size (-1 unknown),
    // progress with the bytes so far (at most every 50 ms, and once at the
    // end), end however the transfer ended.
    std::function<void(std::int64_t)> OnWorkBegin;
    std::function<void(std::int64_t)> OnWork;
    std::function<void()> OnWorkEnd;

    // Any status is an answer; only the transfer itself fails.
    THttpResponse Get(const std::string& url, const THttpOptions& options);
    // The body goes to `out` (not closed here).
    THttpResponse GetToFile(const std::string& url, std::FILE* out, const THttpOptions& options);

    // Ends a running transfer at its next wait (within 50 ms); the call then
    // raises TDBXError with code CancelledCode.
    void Cancel() { cancel_ = true; }
    // True while a transfer runs.
    bool Connected() const { return running_; }

    // Opens one connection to host:port (and the TLS handshake for https) and
    // closes it again.
    static void Connect(const std::string& scheme, const std::string& host, int port, long timeoutMs, bool verifyTls);

    static constexpr int CancelledCode = -1;
    static constexpr int TooLargeCode = -2;
    static constexpr int IncompleteCode = -3;
    static constexpr int RefusedAddressCode = -4;

private:
    THttpResponse Run(const std::string& url, std::FILE* out, const THttpOptions& options);

    std::atomic<bool> cancel_{false};
    bool running_ = false;
};

// The address as it goes on the wire: after the host, blanks, control
// and non-ASCII bytes (UTF-8) and the characters an address may not hold are
// percent-encoded; an escape already there ("%20") is kept as it is, a "%"
// that starts none is encoded. Scheme and host stay as they are.
std::string EncodeUrl(const std::string& url);
// The host of an absolute http or https address ("" when it has none).
std::string UrlHost(const std::string& url);
// The scheme in lower case ("" when the text has none).
std::string UrlScheme(const std::string& url);
// Raises TDBXError when tests restrict the network (PLANORA_NETWORK=loopback)
// and the host is not 127.0.0.1; nothing is resolved or sent before. In that
// mode no proxy is used, so the connection goes to the host checked.
void CheckHostAllowed(const std::string& host);
// The message for a transfer library error.
std::string NetErrorMessage(int curlCode, const std::string& host, int port);
