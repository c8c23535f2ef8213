#pragma once
// The client of the update service K.I.R.O.: its server methods called as
// REST requests (one path segment per argument, answer {"result":[R]}), the
// connection settings of the optional "kiro.ini", and the availability probe
// with its 15-minute memory.
#include <memory>
#include <string>
#include <variant>

#include "AnsiString.h"
#include "HttpClient.h"
#include "SysUtils.h"

// The service host built into the program (CMake cache PLANORA_KIRO_HOST).
std::string BuiltInKiroHost();
// "https://" + the built-in host + ":8081/datasnap/rest/TKIRO/IsAlive".
std::string BuiltInProbeUrl();

// The connection settings as read: "kiro.ini" beside "Planora.ini", section Server.
struct TKiroSettings {
    std::string HostName;
    std::string Port = "2112";
    long ConnectTimeoutMs = 2000;
    long CommunicationTimeoutMs = 3000;
    std::string Url;     // the probe
    bool Https = false;  // CommunicationProtocol=https: methods over checked TLS
};
// A missing file or section gives the built-in values; time-outs that are not
// positive integers take their default, and more than 60000 ms count as 60000.
TKiroSettings ReadKiroSettings(const std::string& folder);

// One segment of a method's path: UTF-8, percent-encoded except A-Z a-z 0-9 - . _ ~.
std::string EncodePathSegment(const std::string& utf8);

// A decoded answer: the text (Windows-1252) or the integer of InsertLOG.
using TKiroResult = std::variant<AnsiString, int>;
// 200 with {"result":[R]}: R; another status: TDBXError with the body's
// {"error":"..."} text, else the status line; anything else (bad JSON or
// UTF-8, nesting over 8, another shape): TDBXError "Respuesta no válida del servicio".
TKiroResult DecodeKiroAnswer(int status, const std::string& statusLine, const std::string& body, bool integerResult);

// The open connection the proxy calls through.
struct TKiroConnection {
    std::string Scheme, Host;
    int Port = 0;
    long ConnectTimeoutMs = 2000, CommunicationTimeoutMs = 3000;
    bool VerifyTls = false;
};

class TKIROClient {
public:
    // A null connection raises EInvalidOperation.
    explicit TKIROClient(const TKiroConnection* connection);

    AnsiString GetDatosAPP(const AnsiString& applicationCode);
    AnsiString GetActualizaciones(const AnsiString& applicationCode);
    AnsiString GetActualizaciones2(const AnsiString& applicationCode, int customerNumber);
    int InsertLOG(const AnsiString& hostName, const AnsiString& machine, const AnsiString& event, int value);

private:
    TKiroResult Call(const std::string& method, const std::string& segments, bool integerResult);
    const TKiroConnection* connection_;
};

class TdmKIROClient {
public:
    // programFolder: where "kiro.ini" may lie (beside "Planora.ini").
    explicit TdmKIROClient(std::string programFolder);
    ~TdmKIROClient();

    // Reads the settings and connects once; on an open connection nothing
    // changes. Failures: TDBXError "Error abriendo conexión remota:\r\n" + reason.
    bool OpenRemoteConnection();
    void CloseRemoteConnection();
    // The probe, answered from memory for 15 minutes.
    bool IsServiceAlive();

    TKIROClient* Proxy() const { return proxy_.get(); }
    bool Connected() const { return proxy_ != nullptr; }
    const TKiroConnection& Connection() const { return connection_; }

private:
    std::string folder_;
    TKiroConnection connection_;
    std::unique_ptr<TKIROClient> proxy_;
    TDateTime lastProbe_ = 0;
    bool alive_ = false;
};

// Created by the first update check and kept until the program ends.
extern TdmKIROClient* dmKIROClient;
TdmKIROClient* EnsureKiroClient(const std::string& programFolder);
// Deletes it (the program's end, and tests between cases).
void ReleaseKiroClient();
