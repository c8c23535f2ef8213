// kiro_test_server SCRIPT.json [FOLDER]: serves the update service, its
// installers and release notes from a script on 127.0.0.1, for trying the
// real program by hand; with FOLDER, writes FOLDER/kiro.ini pointing there.
// Runs until interrupted.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "KiroTestServer.h"

namespace {
volatile std::sig_atomic_t stop = 0;

const char* const kHelp = R"(usage: kiro_test_server SCRIPT.json [FOLDER]

SCRIPT.json:
  {
    "ssl": false,                      https with a certificate made now
    "alive": true,                     the probe answers 200 (else 503)
    "methods": {                       each method's result, any arguments
      "GetDatosAPP": "codigo=7,nombre=Planora",
      "GetActualizaciones2": "\"fecha=12/03/2026 09:00:00\",urlInstalacion=$URL/dl/setup.exe,major=1,minor=4,release=9,build=0",
      "GetActualizaciones": "...",
      "InsertLOG": 0
    },
    "routes": [                        installers, notes, anything else
      {"path": "/dl/setup.exe", "file": "setup.exe"},          the file's bytes
      {"path": "/big.exe", "size": 500000000},                 that many bytes
      {"path": "/notas.html", "body": "<h1>Novedades</h1>", "contentType": "text/html",
       "status": 200, "delayMs": 0, "dripBytes": 0, "dripDelayMs": 0}
    ]
  }
"$URL" in any text stands for the server's address (http://127.0.0.1:PORT).
)";

std::string Replace(std::string s, const std::string& url) {
    for (auto p = s.find("$URL"); p != std::string::npos; p = s.find("$URL", p + url.size())) s.replace(p, 4, url);
    return s;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help") {
        std::cout << kHelp;
        return argc < 2 ? 2 : 0;
    }
    nlohmann::json script;
    try {
        std::ifstream in(argv[1]);
        script = nlohmann::json::parse(in);
        KiroTestServer server(script.value("ssl", false));
        std::string url = server.Url("");
        server.Alive(script.value("alive", true));
        // items() refers to the object it walks: it must outlive the loop.
        const nlohmann::json methods = script.value("methods", nlohmann::json::object());
        for (const auto& [method, value] : methods.items())
            server.Result(method, value.is_string() ? nlohmann::json(Replace(value.get<std::string>(), url)).dump()
                                                    : value.dump());
        for (auto& route : script.value("routes", nlohmann::json::array())) {
            KiroReply r(route.value("status", 200), route.value("contentType", "application/octet-stream"));
            if (route.contains("file")) {
                std::ifstream f(route["file"].get<std::string>(), std::ios::binary);
                std::ostringstream s;
                s << f.rdbuf();
                r.Body = s.str();
            } else if (route.contains("size")) {
                r.Body.assign(route["size"].get<std::size_t>(), 'P');
            } else {
                r.Body = Replace(route.value("body", ""), url);
            }
            r.DelayMs = route.value("delayMs", 0);
            r.DripBytes = route.value("dripBytes", 0);
            r.DripDelayMs = route.value("dripDelayMs", 0);
            server.Route(route.at("path").get<std::string>(), r);
        }
        if (argc > 2) server.WriteKiroIni(argv[2]);
        // Before the address is shown: whoever reads it may stop the server at once.
        std::signal(SIGINT, [](int) { stop = 1; });
        std::signal(SIGTERM, [](int) { stop = 1; });
        std::cout << "serving on " << url << std::endl;
        while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } catch (const std::exception& e) {
        std::cerr << "kiro_test_server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
