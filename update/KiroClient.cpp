/*
 * Reads the update service's connection settings, builds REST URLs of the form
 * /datasnap/rest/TKIRO/method/segment..., sends GET requests through THttpClient and decodes the
 * JSON answer into text or an integer. TdmKIROClient holds the connection data and a TKIROClient
 * that points at it, so the proxy lives only as long as its owner. Proxy() is null until
 * OpenRemoteConnection succeeds. IsServiceAlive probes a separate URL with its own short time-outs
 * and remembers the result for 15 minutes. One global TdmKIROClient is created on demand and
 * deleted by ReleaseKiroClient.
 */
#include "KiroClient.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "Exceptions.h"
#include "FileUtils.h"
#include "IniFiles.h"

#ifndef PLANORA_KIRO_HOST
#define PLANORA_KIRO_HOST "kiro.brivon.example"
#endif

TdmKIROClient* dmKIROClient = nullptr;

namespace {
const char* const kInvalidAnswer = "Respuesta no válida del servicio";
constexpr long kMaxTimeoutMs = 60000;
// 1 MiB for method answers and 64 KiB for the probe, passed as THttpOptions::MaxBytes.
constexpr std::int64_t kMaxAnswerBytes = 1 << 20;
constexpr std::int64_t kMaxProbeBytes = 64 << 10;
constexpr int kMaxNesting = 8;

// Only plain digits are accepted, at most 12 of them so std::stoll cannot overflow: "90000" gives
// 60000, "0" and "-5" give def, and " 250 " gives 250 after trimming.
long TimeoutValue(const TIniFile& ini, const char* key, long def) {
    std::string text = Trim(ini.ReadString("Server", key, ""));
    long long v = 0;
    bool digits = !text.empty();
    for (char c : text) digits = digits && c >= '0' && c <= '9';
    if (!digits || text.size() > 12) return def;
    v = std::stoll(text);
    if (v <= 0) return def;
    return v > kMaxTimeoutMs ? kMaxTimeoutMs : static_cast<long>(v);
}

[[noreturn]] void InvalidAnswer(int code) { throw TDBXError(kInvalidAnswer, code); }

nlohmann::json ParseLimited(const std::string& body) {
    if (!utf8::IsValid(body)) InvalidAnswer(200);
    try {
        // The callback throws when an object or array opens where depth + 1 exceeds kMaxNesting,
        // which aborts the parse.
        return nlohmann::json::parse(body, [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
            if ((event == nlohmann::json::parse_event_t::object_start ||
                 event == nlohmann::json::parse_event_t::array_start) &&
                depth + 1 > kMaxNesting)
                throw std::length_error("nesting");
            return true;
        });
    } catch (const std::exception&) {
        InvalidAnswer(200);
    }
}

// Days between two instants, counted in whole minutes.
long long WholeMinutesBetween(TDateTime a, TDateTime b) {
    // TDateTime counts days, so the difference times 1440 is minutes, and the 1e-6 keeps a
    // difference of exactly 15 minutes from flooring to 14 after the floating-point multiply.
    return static_cast<long long>(std::floor(std::fabs(a - b) * 24 * 60 + 1e-6));
}
}  // namespace

std::string BuiltInKiroHost() { return PLANORA_KIRO_HOST; }
// The probe always uses https and port 8081, independent of the Port and CommunicationProtocol
// settings.
std::string BuiltInProbeUrl() { return "https://" + BuiltInKiroHost() + ":8081/datasnap/rest/TKIRO/IsAlive"; }

TKiroSettings ReadKiroSettings(const std::string& folder) {
    TKiroSettings s;
    s.HostName = BuiltInKiroHost();
    s.Url = BuiltInProbeUrl();
    std::string path = IncludeTrailingPathDelimiter(folder) + "kiro.ini";
    // With no folder or no kiro.ini, the built-in host and probe URL and the struct defaults are
    // returned.
    if (folder.empty() || !FileExists(path)) return s;
    TIniFile ini(path);
    s.HostName = ini.ReadString("Server", "HostName", s.HostName);
    s.Port = ini.ReadString("Server", "Port", s.Port);
    s.ConnectTimeoutMs = TimeoutValue(ini, "ConnectTimeout", s.ConnectTimeoutMs);
    s.CommunicationTimeoutMs = TimeoutValue(ini, "CommunicationTimeout", s.CommunicationTimeoutMs);
    s.Url = ini.ReadString("Server", "URL", s.Url);
    // Anything but "https" (trimmed, any case) means plain http, including a missing key.
    s.Https = SameText(Trim(ini.ReadString("Server", "CommunicationProtocol", "")), "https");
    return s;
}

std::string EncodePathSegment(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            // Every other byte becomes %XX in uppercase hex, so "a b/ñ" (ñ being UTF-8 C3 B1)
            // gives "a%20b%2F%C3%B1".
            out += hex[c & 15];
        }
    }
    return out;
}

TKiroResult DecodeKiroAnswer(int status, const std::string& statusLine, const std::string& body, bool integerResult) {
    if (status != 200) {
        // Without a status line the message is the bare code, as in "HTTP 404".
        std::string message = statusLine.empty() ? "HTTP " + std::to_string(status) : statusLine;
        if (utf8::IsValid(body)) {
            try {
                auto j = ParseLimited(body);
                if (j.is_object() && j.contains("error") && j["error"].is_string() &&
                    !j["error"].get<std::string>().empty())
                    message = AnsiString::FromUtf8(j["error"].get<std::string>()).ToUtf8();
            } catch (const TDBXError&) {}
        }
        throw TDBXError(message, status);
    }
    auto j = ParseLimited(body);
    if (!j.is_object() || !j.contains("result")) InvalidAnswer(status);
    const auto& r = j["result"];
    // The answer must be an object whose result is an array of exactly one element, so
    // {"result":[]} or a two-element array is rejected.
    if (!r.is_array() || r.size() != 1) InvalidAnswer(status);
    const auto& v = r[0];
    if (integerResult) {
        if (!v.is_number_integer()) InvalidAnswer(status);
        // The parser stores non-negative integers as unsigned, so they are range-checked as
        // uint64, and 3000000000 exceeds the int maximum and is rejected.
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) InvalidAnswer(status);
            return static_cast<int>(u);
        }
        auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) InvalidAnswer(status);
        return static_cast<int>(i);
    }
    if (!v.is_string()) InvalidAnswer(status);
    return AnsiString::FromUtf8(v.get<std::string>());
}

// ------------------------------------------------------------ TKIROClient ----

TKIROClient::TKIROClient(const TKiroConnection* connection) : connection_(connection) {
    // The connection is not owned, so the caller keeps it alive at least as long as this client.
    if (!connection) throw EInvalidOperation("Connection cannot be nil.  Make sure the connection has been opened.");
}

TKiroResult TKIROClient::Call(const std::string& method, const std::string& segments, bool integerResult) {
    const TKiroConnection& c = *connection_;
    std::string url =
        c.Scheme + "://" + c.Host + ":" + std::to_string(c.Port) + "/datasnap/rest/TKIRO/" + method + segments;
    THttpOptions o;
    o.ConnectTimeoutMs = c.ConnectTimeoutMs;
    // The total limit covers connecting and the exchange, which with the defaults is 2000 + 3000 =
    // 5000 ms.
    o.TotalTimeoutMs = c.ConnectTimeoutMs + c.CommunicationTimeoutMs;
    o.MaxBytes = kMaxAnswerBytes;
    o.TooLargeMessage = kInvalidAnswer;
    o.VerifyTls = c.VerifyTls;
    o.Accept = "application/json";
    THttpClient http;
    THttpResponse r = http.Get(url, o);
    return DecodeKiroAnswer(r.Status, r.StatusLine, r.Body, integerResult);
}

namespace {
std::string Seg(const AnsiString& text) { return "/" + EncodePathSegment(text.ToUtf8()); }
std::string Seg(int value) { return "/" + std::to_string(value); }
}  // namespace

AnsiString TKIROClient::GetDatosAPP(const AnsiString& code) {
    // With integerResult false, DecodeKiroAnswer returns only the AnsiString alternative, so this
    // std::get matches.
    return std::get<AnsiString>(Call("GetDatosAPP", Seg(code), false));
}

AnsiString TKIROClient::GetActualizaciones(const AnsiString& code) {
    return std::get<AnsiString>(Call("GetActualizaciones", Seg(code), false));
}

AnsiString TKIROClient::GetActualizaciones2(const AnsiString& code, int customer) {
    return std::get<AnsiString>(Call("GetActualizaciones2", Seg(code) + Seg(customer), false));
}

int TKIROClient::InsertLOG(const AnsiString& host, const AnsiString& machine, const AnsiString& event, int value) {
    return std::get<int>(Call("InsertLOG", Seg(host) + Seg(machine) + Seg(event) + Seg(value), true));
}

// ---------------------------------------------------------- TdmKIROClient ----

TdmKIROClient::TdmKIROClient(std::string programFolder) : folder_(std::move(programFolder)) {}
TdmKIROClient::~TdmKIROClient() { CloseRemoteConnection(); }

bool TdmKIROClient::OpenRemoteConnection() {
    // An open connection returns at once without rereading kiro.ini, so changed settings apply
    // only after CloseRemoteConnection.
    if (Connected()) return true;
    try {
        TKiroSettings s = ReadKiroSettings(folder_);
        int port = 0;
        // The port is kept as text in the settings and checked here, so "70000" or "abc" raise
        // TDBXError "Puerto no válido: ...".
        if (!TryStrToInt(Trim(s.Port), port) || port < 1 || port > 65535)
            throw TDBXError("Puerto no válido: " + s.Port, 0);
        TKiroConnection c;
        c.Scheme = s.Https ? "https" : "http";
        c.Host = s.HostName;
        c.Port = port;
        c.ConnectTimeoutMs = s.ConnectTimeoutMs;
        c.CommunicationTimeoutMs = s.CommunicationTimeoutMs;
        c.VerifyTls = s.Https;
        THttpClient::Connect(c.Scheme, c.Host, c.Port, c.ConnectTimeoutMs, c.VerifyTls);
        // connection_ and proxy_ are set only after Connect returns, so a failure leaves
        // Connected() false and the next call tries again.
        connection_ = c;
        proxy_ = std::make_unique<TKIROClient>(&connection_);
    } catch (const TDBXError& e) {
        // Only TDBXError gets the prefix, and other exceptions pass through unchanged.
        throw TDBXError("Error abriendo conexión remota:\r\n" + e.Message(), e.ErrorCode());
    }
    return true;
}

void TdmKIROClient::CloseRemoteConnection() { proxy_.reset(); }

bool TdmKIROClient::IsServiceAlive() {
    TDateTime now = Now();
    // lastProbe_ starts at 0, far in the past, so the first call always probes.
    if (WholeMinutesBetween(now, lastProbe_) < 15) return alive_;
    try {
        std::string url = ReadKiroSettings(folder_).Url;
        THttpOptions o;
        o.ConnectTimeoutMs = 2000;
        o.TotalTimeoutMs = 5000;
        o.MaxBytes = kMaxProbeBytes;
        o.MaxRedirects = 5;
        o.VerifyTls = false;
        alive_ = false;
        // There are up to two attempts, stopping at the first 2xx answer; each attempt moves
        // lastProbe_, so the result, true or false, is reused for the next 15 minutes.
        for (int attempt = 0; attempt < 2 && !alive_; ++attempt) {
            try {
                THttpClient http;
                THttpResponse r = http.Get(url, o);
                alive_ = r.Status >= 200 && r.Status < 300;
            } catch (const Exception&) {
                alive_ = false;
            }
            lastProbe_ = Now();
        }
    } catch (...) {
        // A failure outside the attempts, such as reading the settings, reports false without
        // moving lastProbe_, so the next call probes again.
        alive_ = false;
    }
    return alive_;
}

TdmKIROClient* EnsureKiroClient(const std::string& programFolder) {
    // Only the first call uses the folder, and later calls return the existing client whatever
    // folder they pass.
    if (!dmKIROClient) dmKIROClient = new TdmKIROClient(programFolder);
    return dmKIROClient;
}

void ReleaseKiroClient() {
    delete dmKIROClient;
    // Once cleared, a second call deletes a null pointer, which does nothing, and EnsureKiroClient
    // then creates a fresh client.
    dmKIROClient = nullptr;
}
