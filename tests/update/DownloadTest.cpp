#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "FileUtils.h"
#include "HttpClient.h"
#include "KiroTestServer.h"
#include "TempFolders.h"
#include "UpdateRecords.h"
#include "VistaPaths.h"

namespace {
using Lines = std::vector<std::pair<std::string, short>>;

struct DownloadTest : ::testing::Test {
    DownloadTest() {
        ::setenv("PLANORA_NETWORK", "loopback", 1);
        TVistaPaths::ResetForTests();
        program.ApplicationCode = "QTRV";
        update.Program = &program;
        update.Connection = &client;
        update.major = 1;
        update.minor = 4;
        update.release = 9;
        update.build = 0;
        update.Status = [this](const AnsiString& text, short icon) { lines.emplace_back(text.ToUtf8(), icon); };
    }
    ~DownloadTest() override {
        TVistaPaths::ResetForTests();
        TActualizacion::StallTimeoutMs = 30000;
        TActualizacion::MaxInstallerBytes = std::int64_t(2) << 30;
    }
    std::string Folder() const { return folders.AppData() + "/Brivon Zodudevidez/BVupdates/QTRV/"; }
    std::string Target() const { return Folder() + "setup 1.4.9.0.exe"; }
    std::vector<std::string> FolderFiles() const {
        std::vector<std::string> names;
        if (!DirectoryExists(Folder())) return names;
        for (auto& e : std::filesystem::directory_iterator(Folder())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // An older installer of the same name that every failure must leave alone.
    void PlaceOlderInstaller() {
        ForceDirectories(Folder());
        WriteFile(Target(), "older installer");
    }

    TempFolders folders;
    KiroTestServer server;
    THttpClient client;
    TPrograma program;
    TActualizacion update;
    Lines lines;
};
}  // namespace

TEST_F(DownloadTest, StoresTheInstallerUnderItsVersion) {
    std::string bytes(300000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    server.Route("/dl/setup.exe", {200, "application/octet-stream", bytes});
    update.urlInstalacion = AnsiString(server.Url("/dl/setup.exe").c_str());
    PlaceOlderInstaller();
    std::string path = "untouched";
    ASSERT_TRUE(update.Download(path));
    EXPECT_EQ(path, Target());
    EXPECT_EQ(ReadFile(Target()), bytes);
    EXPECT_EQ(lines, (Lines{{"Descarga completa", 0}}));
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"setup 1.4.9.0.exe"});
    EXPECT_EQ(TVistaPaths::GetInstance()->AppSubfolder, "/Brivon Zodudevidez/BVupdates/QTRV/");
    EXPECT_TRUE(DirectoryExists(folders.CommonAppData() + "/Brivon Zodudevidez/BVupdates/QTRV"));
    EXPECT_EQ(server.Requests().at(0).Accept, "text/html, */*");
}

TEST_F(DownloadTest, FailuresKeepTheOlderInstaller) {
    TActualizacion::StallTimeoutMs = 300;
    TActualizacion::MaxInstallerBytes = 1000;
    struct Case {
        const char* what;
        KiroReply reply;  // served at /dl/setup.exe unless raw is set
        RawTestServer::Script raw;
        std::string url;  // when set, the address as it stands
        std::string reason;
        int requests;  // to the scripted server
    } cases[] = {
        {"404", {404, "text/plain", "no"}, {}, "", "HTTP/1.1 404 Not Found", 1},
        {"500", {500, "application/json", R"({"error":"x"})"}, {}, "", "HTTP/1.1 500 Internal Server Error", 1},
        {"redirect", {302, "text/plain", "", {{"Location", "/dl/other.exe"}}}, {}, "", "HTTP/1.1 302 Found", 1},
        {"empty", {200, "application/octet-stream", ""}, {}, "", "El instalador descargado está vacío", 1},
        {"declared oversize",
         {200, "application/octet-stream", std::string(1001, 'x')},
         {},
         "",
         "El instalador supera el tamaño máximo",
         1},
        {"received oversize",
         {200, "application/octet-stream", std::string(1500, 'x'), {}, 0, 500},
         {},
         "",
         "El instalador supera el tamaño máximo",
         1},
        {"slow start", {200, "application/octet-stream", "abc", {}, 1000}, {}, "", "Tiempo de espera agotado", 1},
        {"length above body",
         {},
         {{"HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n", std::string(100, 'x')}},
         "",
         "La conexión se cerró antes de recibir la respuesta completa",
         0},
        {"bad chunk",
         {},
         {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nQ\r\n"}},
         "",
         "Error de comunicación con 127.0.0.1",
         0},
        {"no length",
         {},
         {{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nabc"}},
         "",
         "La respuesta del servidor no indica su tamaño y puede estar incompleta",
         0},
        {"stall",
         {},
         {{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", "abc"}, 0, 3000},
         "",
         "Tiempo de espera agotado",
         0},
        {"ftp", {}, {}, "ftp://127.0.0.1/setup.exe", "Dirección de instalador no válida: ftp://127.0.0.1/setup.exe", 0},
        {"a path in the name", {}, {}, "http://127.0.0.1:1/a%2Fb.exe", "Nombre de instalador no válido: a%2Fb.exe", 0},
        {"foreign host",
         {},
         {},
         "http://update.example.invalid/setup.exe",
         "Conexión no permitida en este entorno: update.example.invalid",
         0},
    };
    for (auto& c : cases) {
        lines.clear();
        server.ClearRequests();
        PlaceOlderInstaller();
        std::unique_ptr<RawTestServer> raw;
        std::string url = c.url;
        if (!c.raw.Writes.empty()) {
            raw = std::make_unique<RawTestServer>(c.raw);
            url = raw->Url("/dl/setup.exe");
        } else if (url.empty()) {
            server.Route("/dl/setup.exe", c.reply);
            url = server.Url("/dl/setup.exe");
        }
        update.urlInstalacion = AnsiString(url.c_str());
        std::string path = "untouched";
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(update.Download(path)) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.what;
        EXPECT_EQ(path, "untouched") << c.what;
        EXPECT_EQ(lines, (Lines{{"Error descargando actualización:", 1}, {c.reason, -1}})) << c.what;
        EXPECT_EQ(ReadFile(Target()), "older installer") << c.what;
        EXPECT_EQ(FolderFiles(), std::vector<std::string>{"setup 1.4.9.0.exe"}) << c.what;
        EXPECT_EQ(server.Count("/dl/"), c.requests) << c.what;
    }
}

TEST_F(DownloadTest, CancelMidDrip) {
    server.Route("/dl/setup.exe", {200, "application/octet-stream", std::string(100000, 'x'), {}, 0, 1000, 50});
    update.urlInstalacion = AnsiString(server.Url("/dl/setup.exe").c_str());
    PlaceOlderInstaller();
    std::chrono::steady_clock::time_point cancelled{};
    client.OnWork = [&](std::int64_t n) {
        if (n >= 3000 && cancelled == std::chrono::steady_clock::time_point{}) {
            cancelled = std::chrono::steady_clock::now();
            update.Cancel();
        }
    };
    std::string path = "untouched";
    EXPECT_FALSE(update.Download(path));
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::milliseconds(100));
    EXPECT_TRUE(update.Cancelled());
    EXPECT_EQ(path, "untouched");
    EXPECT_EQ(lines, (Lines{{"Descarga cancelada", 1}}));
    EXPECT_EQ(ReadFile(Target()), "older installer");
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"setup 1.4.9.0.exe"});
}
