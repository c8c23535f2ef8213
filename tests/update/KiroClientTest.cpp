#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Exceptions.h"
#include "KiroClient.h"
#include "KiroTestServer.h"
#include "SysUtils.h"
#include "TempFolders.h"

namespace {
template <class F>
std::pair<std::string, int> Failure(F f) {
    try {
        f();
    } catch (const TDBXError& e) {
        return {e.Message(), e.ErrorCode()};
    }
    return {"(no error)", 0};
}

struct KiroClientTest : ::testing::Test {
    KiroClientTest() { ::setenv("PLANORA_NETWORK", "loopback", 1); }
    ~KiroClientTest() override { SetClockForTests(std::nullopt); }
    TempFolders folders;
    KiroTestServer server;
};
}  // namespace

TEST(KiroAnswer, Decoding) {
    struct Case {
        int status;
        const char* body;
        bool integer;
        const char* text;  // the result, or the error's message
        bool fails;
    } cases[] = {
        {200, R"({"result":["codigo=7,nombre=Planora"]})", false, "codigo=7,nombre=Planora", false},
        {200, R"({"result":["Espa\u00f1a \u20ac \u4e2d"]})", false, "España € ?", false},
        {200, R"({"result":[42]})", true, "42", false},
        {200, R"({"result":[-2147483648]})", true, "-2147483648", false},
        {200, R"({"result":[2147483648]})", true, "Respuesta no válida del servicio", true},
        {200, R"({"result":[1.5]})", true, "Respuesta no válida del servicio", true},
        {200, R"({"result":["7"]})", true, "Respuesta no válida del servicio", true},
        {200, R"({"result":[7]})", false, "Respuesta no válida del servicio", true},
        {200, R"({"result":["a","b"]})", false, "Respuesta no válida del servicio", true},
        {200, R"({"result":[]})", false, "Respuesta no válida del servicio", true},
        {200, R"({"result":"a"})", false, "Respuesta no válida del servicio", true},
        {200, R"(["a"])", false, "Respuesta no válida del servicio", true},
        {200, R"({"result":["a"])", false, "Respuesta no válida del servicio", true},
        {200, "", false, "Respuesta no válida del servicio", true},
        {200, "{\"result\":[\"\xff\"]}", false, "Respuesta no válida del servicio", true},
        {200, R"({"result":["a"],"x":[[[[[[[1]]]]]]]})", false, "a", false},  // nesting 8
        {200, R"({"result":["a"],"x":[[[[[[[[1]]]]]]]]})", false, "Respuesta no válida del servicio", true},  // 9
        {500, R"({"error":"Fallo interno del servicio"})", false, "Fallo interno del servicio", true},
        {500, R"({"error":""})", false, "HTTP/1.1 500 Internal Server Error", true},
        {404, "Not Found", false, "HTTP/1.1 404 Not Found", true},
        {503, "{\"error\":\"\xff\"}", false, "HTTP/1.1 503 Service Unavailable", true},
    };
    for (const auto& c : cases) {
        std::string line = c.status == 200   ? "HTTP/1.1 200 OK"
                           : c.status == 404 ? "HTTP/1.1 404 Not Found"
                           : c.status == 500 ? "HTTP/1.1 500 Internal Server Error"
                                             : "HTTP/1.1 503 Service Unavailable";
        try {
            TKiroResult r = DecodeKiroAnswer(c.status, line, c.body, c.integer);
            EXPECT_FALSE(c.fails) << c.body;
            std::string got = c.integer ? std::to_string(std::get<int>(r)) : std::get<AnsiString>(r).ToUtf8();
            EXPECT_EQ(got, c.text) << c.body;
        } catch (const TDBXError& e) {
            EXPECT_TRUE(c.fails) << c.body << ": " << e.Message();
            EXPECT_EQ(e.Message(), c.text) << c.body;
            EXPECT_EQ(e.ErrorCode(), c.status);
        }
    }
}

TEST(KiroAnswer, PathSegments) {
    EXPECT_EQ(EncodePathSegment("QTRV"), "QTRV");
    EXPECT_EQ(EncodePathSegment("a b/c?d%e"), "a%20b%2Fc%3Fd%25e");
    EXPECT_EQ(EncodePathSegment("-._~"), "-._~");
    EXPECT_EQ(EncodePathSegment("año"), "a%C3%B1o");
    EXPECT_EQ(EncodePathSegment(""), "");
}

TEST_F(KiroClientTest, SettingsFile) {
    std::string dir = folders.Path("bin");
    ASSERT_TRUE(std::filesystem::create_directories(dir));
    struct Case {
        const char* ini;  // nullptr: no file
        std::string host, port;
        long connect, communication;
        std::string url;
        bool https;
    } cases[] = {
        {nullptr, "kiro.brivon.example", "2112", 2000, 3000,
         "https://kiro.brivon.example:8081/datasnap/rest/TKIRO/IsAlive", false},
        {"[Otra]\nHostName=x\n", "kiro.brivon.example", "2112", 2000, 3000, BuiltInProbeUrl(), false},
        {"[Server]\nURL=http://127.0.0.1:9/IsAlive\n", "kiro.brivon.example", "2112", 2000, 3000,
         "http://127.0.0.1:9/IsAlive", false},
        {"[server]\nHostName=h\nPort=abc\nConnectTimeout=1500\nCommunicationTimeout=70000\nCommunicationProtocol="
         "HTTPS\n",
         "h", "abc", 1500, 60000, BuiltInProbeUrl(), true},
        {"[Server]\nConnectTimeout=-5\nCommunicationTimeout=0\n", "kiro.brivon.example", "2112", 2000, 3000,
         BuiltInProbeUrl(), false},
        {"[Server]\nConnectTimeout=abc\nCommunicationTimeout=99999999999999999\nCommunicationProtocol=tcp/ip\n",
         "kiro.brivon.example", "2112", 2000, 3000, BuiltInProbeUrl(), false},
    };
    for (const auto& c : cases) {
        std::remove((dir + "/kiro.ini").c_str());
        if (c.ini) WriteFile(dir + "/kiro.ini", c.ini);
        TKiroSettings s = ReadKiroSettings(dir);
        EXPECT_EQ(s.HostName, c.host) << (c.ini ? c.ini : "no file");
        EXPECT_EQ(s.Port, c.port);
        EXPECT_EQ(s.ConnectTimeoutMs, c.connect);
        EXPECT_EQ(s.CommunicationTimeoutMs, c.communication);
        EXPECT_EQ(s.Url, c.url);
        EXPECT_EQ(s.Https, c.https);
    }
}

TEST_F(KiroClientTest, OneRequestPerMethod) {
    server.WriteKiroIni(folders.Root());
    server.Result("GetDatosAPP", R"("codigo=7,nombre=Planora")");
    server.Result("GetActualizaciones", R"("major=1")");
    server.Result("GetActualizaciones2", R"("major=2")");
    server.Result("InsertLOG", "17");
    TdmKIROClient module(folders.Root());
    ASSERT_TRUE(module.OpenRemoteConnection());
    TKIROClient& p = *module.Proxy();
    EXPECT_EQ(p.GetDatosAPP("QTRV").ToUtf8(), "codigo=7,nombre=Planora");
    EXPECT_EQ(p.GetActualizaciones("QTRV").ToUtf8(), "major=1");
    EXPECT_EQ(p.GetActualizaciones2("QTRV", -42).ToUtf8(), "major=2");
    EXPECT_EQ(p.InsertLOG("pc-1", AnsiString("Debian 12 (build 6.1), 64-bit"), "sendUpdate::http://h/setup.exe", 0),
              17);
    std::vector<std::string> targets;
    for (auto& r : server.Requests()) targets.push_back(r.Target);
    EXPECT_EQ(targets, (std::vector<std::string>{
                           "/datasnap/rest/TKIRO/GetDatosAPP/QTRV",
                           "/datasnap/rest/TKIRO/GetActualizaciones/QTRV",
                           "/datasnap/rest/TKIRO/GetActualizaciones2/QTRV/-42",
                           "/datasnap/rest/TKIRO/InsertLOG/pc-1/Debian%2012%20%28build%206.1%29%2C%2064-bit/"
                           "sendUpdate%3A%3Ahttp%3A%2F%2Fh%2Fsetup.exe/0",
                       }));
}

TEST_F(KiroClientTest, ServiceFailures) {
    server.WriteKiroIni(folders.Root(), "ConnectTimeout=300\r\nCommunicationTimeout=300\r\n");
    TdmKIROClient module(folders.Root());
    module.OpenRemoteConnection();
    TKIROClient& p = *module.Proxy();
    struct Case {
        KiroReply reply;
        std::string message;
    } cases[] = {
        {{500, "application/json", R"({"error":"Aplicación desconocida"})"}, "Aplicación desconocida"},
        {{404, "text/plain", "no"}, "HTTP/1.1 404 Not Found"},
        {{200, "application/json", "{result:"}, "Respuesta no válida del servicio"},
        {{200, "application/json", std::string(2 << 20, ' ')}, "Respuesta no válida del servicio"},
        {{200, "application/json", R"({"result":["x"]})", {}, 1500}, "Tiempo de espera agotado"},
    };
    for (auto& c : cases) {
        server.MethodReply("GetDatosAPP", c.reply);
        EXPECT_EQ(Failure([&] { p.GetDatosAPP("QTRV"); }).first, c.message);
    }
}

TEST_F(KiroClientTest, Opening) {
    EXPECT_THROW(
        try { TKIROClient client(nullptr); } catch (const EInvalidOperation& e) {
            EXPECT_EQ(e.Message(), "Connection cannot be nil.  Make sure the connection has been opened.");
            throw;
        },
        EInvalidOperation);

    for (const char* port : {"0", "65536", "abc", ""}) {
        WriteFile(folders.Root() + "/kiro.ini", std::string("[Server]\nHostName=127.0.0.1\nPort=") + port + "\n");
        TdmKIROClient module(folders.Root());
        EXPECT_EQ(Failure([&] { module.OpenRemoteConnection(); }).first,
                  std::string("Error abriendo conexión remota:\r\nPuerto no válido: ") + port);
        EXPECT_FALSE(module.Connected());
    }

    int unused = UnusedLoopbackPort();
    WriteFile(folders.Root() + "/kiro.ini", "[Server]\nHostName=127.0.0.1\nPort=" + std::to_string(unused) + "\n");
    TdmKIROClient refused(folders.Root());
    auto [message, code] = Failure([&] { refused.OpenRemoteConnection(); });
    EXPECT_EQ(message,
              "Error abriendo conexión remota:\r\nNo se puede conectar con 127.0.0.1:" + std::to_string(unused));
    EXPECT_EQ(code, 7);

    // Open once: a later change of the settings or the server's end changes nothing.
    server.WriteKiroIni(folders.Root());
    TdmKIROClient module(folders.Root());
    EXPECT_TRUE(module.OpenRemoteConnection());
    WriteFile(folders.Root() + "/kiro.ini", "[Server]\nPort=0\n");
    EXPECT_TRUE(module.OpenRemoteConnection());
    EXPECT_EQ(module.Connection().Port, server.Port());
}

TEST_F(KiroClientTest, ProbeMemory) {
    server.WriteKiroIni(folders.Root());
    const std::string alive = KiroTestServer::MethodPath("IsAlive");
    TDateTime t0 = EncodeDate(2026, 3, 12) + EncodeTime(10, 0, 0, 0);
    SetClockForTests(t0);
    server.Alive(true);
    TdmKIROClient module(folders.Root());
    struct Step {
        int minutes;  // after t0
        bool serverAlive;
        bool expected;
        int requests;  // probe requests so far
    } steps[] = {
        {0, true, true, 1},    {14, false, true, 1},  // remembered
        {-14, false, true, 1},                        // the difference counts either way
        {15, false, false, 3},                        // two attempts, both failed
        {29, true, false, 3},                         // the failure is remembered too
        {30, true, true, 4},
    };
    for (const auto& s : steps) {
        server.Alive(s.serverAlive);
        SetClockForTests(t0 + s.minutes / 1440.0);
        EXPECT_EQ(module.IsServiceAlive(), s.expected) << s.minutes;
        EXPECT_EQ(server.Count(alive), s.requests) << s.minutes;
    }
}

TEST_F(KiroClientTest, ProbeSecondAttemptAndLimits) {
    server.WriteKiroIni(folders.Root());
    const std::string alive = KiroTestServer::MethodPath("IsAlive");
    server.RouteSequence(alive, {{500, "text/plain", "no"}, {200, "text/plain", "ok"}});
    TdmKIROClient module(folders.Root());
    EXPECT_TRUE(module.IsServiceAlive());
    EXPECT_EQ(server.Count(alive), 2);

    // Redirects are followed; an oversize answer fails.
    server.Route("/moved", {302, "text/plain", "", {{"Location", alive}}});
    server.Route(alive, {200, "text/plain", "ok"});
    WriteFile(folders.Root() + "/kiro.ini", "[Server]\nURL=" + server.Url("/moved") + "\n");
    TdmKIROClient redirected(folders.Root());
    EXPECT_TRUE(redirected.IsServiceAlive());

    server.Route(alive, {200, "text/plain", std::string(65 << 10, 'x')});
    WriteFile(folders.Root() + "/kiro.ini", "[Server]\nURL=" + server.Url(alive) + "\n");
    TdmKIROClient oversize(folders.Root());
    EXPECT_FALSE(oversize.IsServiceAlive());
}

TEST(KiroProbe, SkipsCertificateChecks) {
    ::setenv("PLANORA_NETWORK", "loopback", 1);
    TempFolders folders;
    KiroTestServer server(true);
    server.Alive(true);
    server.Result("GetDatosAPP", R"("codigo=1")");
    server.WriteKiroIni(folders.Root());
    TdmKIROClient module(folders.Root());
    EXPECT_TRUE(module.IsServiceAlive());
    // The methods over https check the certificate, which this server's fails.
    auto [message, code] = Failure([&] { module.OpenRemoteConnection(); });
    EXPECT_EQ(message, "Error abriendo conexión remota:\r\nNo se puede establecer una conexión segura con 127.0.0.1");
}
