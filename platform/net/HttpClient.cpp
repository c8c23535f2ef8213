/*
 * Fetches HTTP and HTTPS resources with libcurl's multi interface, driving the transfer in its own
 * loop rather than blocking inside libcurl. Each redirect hop gets a fresh easy handle and a fresh
 * Transfer, shared by the header and body callbacks and the loop; the scheme and host are checked
 * again on every hop, and Location is followed here instead of inside libcurl. Between waits of up
 * to kPumpMs the loop reports progress, calls the caller's Pump, and checks cancellation, the
 * total deadline and the stall limit. Events OnWorkBegin, OnWork and OnWorkEnd bracket the body.
 * Connect only tests whether a connection can be made, and the free functions handle URLs and
 * Spanish error messages.
 */
#include "HttpClient.h"

#include <curl/curl.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "Exceptions.h"

namespace {
using Clock = std::chrono::steady_clock;
// The longest the loop waits without pumping, checking the cancel and the
// stall limit, and the shortest gap between two progress events.
constexpr long kPumpMs = 40;

// libcurl's global setup runs once per process, before the first easy handle, whichever client or
// Connect call comes first.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Folds ASCII letters only, enough for header names and URL schemes.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Any scheme is accepted during parsing; a URL that cannot be parsed, or lacks the part asked for,
// gives an empty string.
std::string UrlPart(const std::string& url, CURLUPart part, unsigned flags = 0) {
    CURLU* u = curl_url();
    std::string out;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char* v = nullptr;
        if (curl_url_get(u, part, &v, flags) == CURLUE_OK && v) out = v;
        curl_free(v);
    }
    curl_url_cleanup(u);
    return out;
}

int UrlPort(const std::string& url) {
    std::string p = UrlPart(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    return p.empty() ? 0 : std::atoi(p.c_str());
}

// The message names the host and port taken from the URL of the hop that failed.
[[noreturn]] void Fail(int curlCode, const std::string& url) {
    throw TDBXError(NetErrorMessage(curlCode, UrlHost(url), UrlPort(url)), curlCode);
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct SlistDeleter {
    void operator()(curl_slist* s) const { curl_slist_free_all(s); }
};

// What the callbacks of one hop share with the loop.
struct Transfer {
    const THttpOptions* options = nullptr;
    THttpResponse* response = nullptr;
    std::FILE* out = nullptr;
    bool followRedirect = false;  // redirects are followed on this hop
    // Set from Transfer-Encoding; a chunked body marks its own end, which RequireDelimitedBody
    // accepts in place of a length.
    bool chunked = false;
    bool headersDone = false;
    // tooLarge and writeFailed record that a callback itself stopped the transfer, so the loop can
    // tell that apart from a network error.
    bool tooLarge = false;
    bool writeFailed = false;
    // Whether OnWorkBegin has fired; OnWorkEnd and the progress reports depend on it.
    bool begun = false;
    // Updated by every header or body callback; the stall limit is measured from it.
    Clock::time_point lastByte;
    std::function<void(std::int64_t)>* onBegin = nullptr;

    // Only while redirects are still allowed: on the last permitted hop a 3xx answer is the final
    // response, body included.
    bool IsRedirect() const {
        int s = response->Status;
        return followRedirect && (s == 301 || s == 302 || s == 303 || s == 307 || s == 308);
    }
};

// Drops the CR LF and trailing spaces that libcurl leaves on each header line.
std::string TrimLine(const char* data, std::size_t n) {
    std::string s(data, n);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    t->lastByte = Clock::now();
    std::string line = TrimLine(data, n);
    // A status line opens a new header block, since one hop may carry several, such as an interim
    // 100 answer, so the values of earlier blocks are dropped. "HTTP/1.1 404 Not Found" gives 404.
    if (line.rfind("HTTP/", 0) == 0) {
        t->response->StatusLine = line;
        auto sp = line.find(' ');
        t->response->Status = sp == std::string::npos ? 0 : std::atoi(line.c_str() + sp + 1);
        t->response->ContentLength = -1;
        t->response->ContentType.clear();
        t->chunked = false;
        t->headersDone = false;
        return n;
    }
    // The blank line ends a block; a 1xx block is skipped because the real answer follows.
    if (line.empty()) {
        if (t->response->Status >= 100 && t->response->Status < 200) return n;  // an interim answer
        t->headersDone = true;
        if (t->IsRedirect()) return n;
        // A declared length above MaxBytes stops the transfer before any body arrives; returning 0
        // makes libcurl abort.
        if (t->response->ContentLength > t->options->MaxBytes) {
            t->tooLarge = true;
            return 0;
        }
        // The begin event carries the declared length, or -1 when there is none.
        if (!t->begun) {
            t->begun = true;
            if (*t->onBegin) (*t->onBegin)(t->response->ContentLength);
        }
        return n;
    }
    auto colon = line.find(':');
    if (colon == std::string::npos) return n;
    std::string name = Lower(line.substr(0, colon));
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    if (name == "content-length") {
        char* end = nullptr;
        long long v = std::strtoll(value.c_str(), &end, 10);
        // Only a value that starts with digits and is not negative is taken; otherwise the length
        // stays -1, unknown.
        if (end != value.c_str() && v >= 0) t->response->ContentLength = v;
    } else if (name == "content-type") {
        t->response->ContentType = value;
    } else if (name == "transfer-encoding") {
        t->chunked = Lower(value).find("chunked") != std::string::npos;
    }
    return n;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    t->lastByte = Clock::now();
    // The body of a redirect that will be followed is consumed and discarded.
    if (t->IsRedirect()) return n;
    // The running total is checked before writing, so at most MaxBytes are ever kept: with
    // MaxBytes 1000 and 900 received, a 200-byte piece aborts.
    if (t->response->Received + static_cast<std::int64_t>(n) > t->options->MaxBytes) {
        t->tooLarge = true;
        return 0;
    }
    if (t->out) {
        if (std::fwrite(data, 1, n, t->out) != n) {
            t->writeFailed = true;
            return 0;
        }
    } else {
        t->response->Body.append(data, n);
    }
    t->response->Received += static_cast<std::int64_t>(n);
    return n;
}

// Never less than 1, because libcurl reads a timeout of 0 as none at all, and an expired deadline
// must still time out.
long RemainingMs(Clock::time_point deadline) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return ms < 1 ? 1 : static_cast<long>(ms);
}
}  // namespace

std::string EncodeUrl(const std::string& url) {
    auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    auto sep = url.find("://");
    if (sep == std::string::npos) return url;
    std::size_t start = url.find_first_of("/?#", sep + 3);
    if (start == std::string::npos) return url;
    const std::size_t end = url.size();
    static const char* hex = "0123456789ABCDEF";
    std::string out = url.substr(0, start);
    for (std::size_t i = start; i < end; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        bool escapeStart = c == '%' && i + 2 < end && isHex(url[i + 1]) && isHex(url[i + 2]);
        if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>^`{|}", c) != nullptr || (c == '%' && !escapeStart)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string UrlHost(const std::string& url) { return UrlPart(url, CURLUPART_HOST); }
std::string UrlScheme(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string s = url.substr(0, colon);
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return {};
    return Lower(s);
}

namespace {
// Set PLANORA_NETWORK=loopback to confine every connection to this machine.
bool LoopbackOnly() {
    const char* mode = std::getenv("PLANORA_NETWORK");
    return mode && std::strcmp(mode, "loopback") == 0;
}

// Where the host check holds: with a proxy from the environment (http_proxy,
// https_proxy, ALL_PROXY) the connection would go to the proxy, not to the
// host checked. Elsewhere the user's proxy stays in use.
void UseNoProxyWhenLoopbackOnly(CURL* e) {
    if (!LoopbackOnly()) return;
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
}
}  // namespace

void CheckHostAllowed(const std::string& host) {
    if (LoopbackOnly() && host != "127.0.0.1")
        throw TDBXError("Conexión no permitida en este entorno: " + host, THttpClient::RefusedAddressCode);
}

// Turns libcurl codes into Spanish messages for the user; unlisted codes keep libcurl's own
// description after a Spanish prefix.
std::string NetErrorMessage(int code, const std::string& host, int port) {
    switch (code) {
        case CURLE_COULDNT_CONNECT: return "No se puede conectar con " + host + ":" + std::to_string(port);
        case CURLE_OPERATION_TIMEDOUT: return "Tiempo de espera agotado";
        case CURLE_COULDNT_RESOLVE_HOST: return "No se encuentra el servidor " + host;
        case CURLE_PARTIAL_FILE: return "La conexión se cerró antes de recibir la respuesta completa";
        case CURLE_GOT_NOTHING: return "El servidor cerró la conexión sin responder";
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR: return "Error de comunicación con " + host;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING: return "Respuesta no válida del servidor " + host;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE: return "No se puede establecer una conexión segura con " + host;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: return "Dirección no válida";
        case CURLE_TOO_MANY_REDIRECTS: return "Demasiadas redirecciones";
        case CURLE_WRITE_ERROR: return "No se puede escribir lo recibido";
        default: return std::string("Error de red: ") + curl_easy_strerror(static_cast<CURLcode>(code));
    }
}

THttpClient::THttpClient() { GlobalInit(); }
THttpClient::~THttpClient() = default;

THttpResponse THttpClient::Get(const std::string& url, const THttpOptions& options) {
    return Run(url, nullptr, options);
}

THttpResponse THttpClient::GetToFile(const std::string& url, std::FILE* out, const THttpOptions& options) {
    return Run(url, out, options);
}

// Resetting cancel_ at the start means a cancel request from an earlier transfer does not stop
// this one.
THttpResponse THttpClient::Run(const std::string& firstUrl, std::FILE* out, const THttpOptions& options) {
    cancel_ = false;
    running_ = true;
    Transfer t;
    // The end event follows a begin however the transfer ends.
    struct Guard {
        THttpClient* self;
        Transfer* t;
        ~Guard() {
            self->running_ = false;
            if (t->begun && self->OnWorkEnd) self->OnWorkEnd();
        }
    } guard{this, &t};

    THttpResponse response;
    std::string url = EncodeUrl(firstUrl);
    auto start = Clock::now();
    // One deadline covers all hops together; without a total timeout it is the farthest time point
    // and never passes.
    auto deadline = options.TotalTimeoutMs > 0 ? start + std::chrono::milliseconds(options.TotalTimeoutMs)
                                               : Clock::time_point::max();
    // One multi handle serves every hop; only the easy handle is made anew for each.
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    for (int hop = 0;; ++hop) {
        // Checking each hop keeps a redirect from leaving HTTP/HTTPS or reaching a host the
        // environment forbids.
        std::string scheme = UrlScheme(url);
        if (scheme != "http" && scheme != "https")
            throw TDBXError("Dirección no válida: " + url, CURLE_UNSUPPORTED_PROTOCOL);
        CheckHostAllowed(UrlHost(url));

        // Each hop starts from an empty response, so only the last hop's status, headers and body
        // are returned.
        response = THttpResponse();
        t = Transfer();
        t.options = &options;
        t.response = &response;
        t.out = out;
        // With MaxRedirects 2, hops 0 and 1 follow a redirect, and a 3xx on hop 2 is returned as
        // it is.
        t.followRedirect = hop < options.MaxRedirects;
        t.onBegin = &OnWorkBegin;
        t.lastByte = Clock::now();

        std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
        std::unique_ptr<curl_slist, SlistDeleter> headers(
            curl_slist_append(nullptr, ("Accept: " + options.Accept).c_str()));
        CURL* e = easy.get();
        curl_easy_setopt(e, CURLOPT_URL, url.c_str());
        UseNoProxyWhenLoopbackOnly(e);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // libcurl must not follow Location itself, since the checks above run only here.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        // Signals are off so that timeouts work when the transfer runs outside the main thread.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.ConnectTimeoutMs);
        // Each hop gets only what remains of the total, so redirects cannot stretch it.
        if (options.TotalTimeoutMs > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, RemainingMs(deadline));
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, options.VerifyTls ? 1L : 0L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, options.VerifyTls ? 2L : 0L);
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
        // An empty file name turns on libcurl's cookie engine for this handle without reading
        // cookies from disk.
        curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_multi_add_handle(multi.get(), e);
        // Declared after easy so that it is destroyed first: the handle leaves the multi handle
        // before it is cleaned up.
        struct Remove {
            CURLM* m;
            CURL* e;
            ~Remove() { curl_multi_remove_handle(m, e); }
        } remove{multi.get(), e};

        auto lastPump = Clock::now();
        auto lastWork = Clock::now();
        std::int64_t reported = -1;
        CURLcode result = CURLE_OK;
        for (;;) {
            int running = 0;
            curl_multi_perform(multi.get(), &running);
            int queued = 0;
            bool done = false;
            // Every queued message is drained; only the completion of this hop's handle ends the
            // loop.
            while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
                    result = msg->data.result;
                    done = true;
                }
            }
            if (done || running == 0) break;
            auto now = Clock::now();
            // Progress is reported at most every kPumpMs, only after the begin event, and only
            // when the byte count has changed.
            if (t.begun && OnWork && now - lastWork >= std::chrono::milliseconds(kPumpMs) &&
                reported != response.Received) {
                lastWork = now;
                reported = response.Received;
                OnWork(response.Received);
            }
            if (options.Pump && now - lastPump >= std::chrono::milliseconds(kPumpMs)) {
                lastPump = now;
                options.Pump();
            }
            // A cancel raises from inside the loop; the guards then remove the handle and fire
            // OnWorkEnd.
            if (cancel_) throw TDBXError("Operación cancelada", CancelledCode);
            now = Clock::now();
            if (now >= deadline)
                throw TDBXError(NetErrorMessage(CURLE_OPERATION_TIMEDOUT, "", 0), CURLE_OPERATION_TIMEDOUT);
            // Waiting too long since the last header or body byte counts as a timeout even within
            // the total deadline.
            if (options.StallTimeoutMs > 0 && now - t.lastByte >= std::chrono::milliseconds(options.StallTimeoutMs))
                throw TDBXError(NetErrorMessage(CURLE_OPERATION_TIMEDOUT, "", 0), CURLE_OPERATION_TIMEDOUT);
            // Sleeps until there is socket activity or kPumpMs passes, so the checks above run at
            // least that often.
            curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(kPumpMs), nullptr);
        }
        // Checked again because a cancel may come in during the final perform.
        if (cancel_) throw TDBXError("Operación cancelada", CancelledCode);
        // These flags are checked before the libcurl result, since a callback returning 0 surfaces
        // as a generic write error; this way the user gets the specific reason.
        if (t.tooLarge) throw TDBXError(options.TooLargeMessage, TooLargeCode);
        if (t.writeFailed) throw TDBXError("No se puede escribir el fichero de la descarga", CURLE_WRITE_ERROR);
        if (result != CURLE_OK) Fail(result, url);
        if (t.IsRedirect()) {
            char* location = nullptr;
            // libcurl resolves the redirect target against the current URL even with automatic
            // following off; a redirect without a usable Location is returned as the final
            // response.
            curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &location);
            if (location && *location) {
                url = EncodeUrl(location);
                continue;
            }
        }
        // Reports the final count if the throttling held it back.
        if (t.begun && OnWork && reported != response.Received) OnWork(response.Received);
        // A body with neither a length nor chunking ends only when the connection closes, so an
        // early close cannot be told apart from the true end.
        if (options.RequireDelimitedBody && response.ContentLength < 0 && !t.chunked)
            throw TDBXError("La respuesta del servidor no indica su tamaño y puede estar incompleta", IncompleteCode);
        return response;
    }
}

// A reachability check: with CONNECT_ONLY, libcurl resolves, connects and, for https, completes
// the TLS handshake without sending a request, and cleaning up the handle closes the connection.
void THttpClient::Connect(const std::string& scheme, const std::string& host, int port, long timeoutMs,
                          bool verifyTls) {
    GlobalInit();
    CheckHostAllowed(host);
    std::string url = scheme + "://" + host + ":" + std::to_string(port) + "/";
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    UseNoProxyWhenLoopbackOnly(e);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, verifyTls ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, verifyTls ? 2L : 0L);
    CURLcode rc = curl_easy_perform(e);
    if (rc != CURLE_OK) throw TDBXError(NetErrorMessage(rc, host, port), rc);
}
