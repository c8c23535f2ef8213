// replay_generation SCRIPT.json: runs one generation of "suenlace.dat" on the
// real main window, offscreen, as a script describes it (configuration,
// workbooks, options, column choices, answers to the message boxes). Prints
// every message box; exits 0 when the file was generated, 1 when the
// generation ended otherwise, 2 for a bad script or usage.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "Classes.h"
#include "Exceptions.h"
#include "GenerationReplay.h"
#include "PlanoraData.h"
#include "QtApplication.h"

namespace {
std::string Visible(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

void Usage(std::ostream& os) {
    os << "Usage: replay_generation SCRIPT.json\n\n"
          "Runs the main window's generation offscreen and writes \"suenlace.dat\" where the\n"
          "configuration says. The link writer's own files go to a scratch folder that is\n"
          "removed afterwards.\n\n"
       << ReplayScriptHelp();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        Usage(argc == 2 ? std::cout : std::cerr);
        return argc == 2 ? 0 : 2;
    }
    const std::string scriptPath = argv[1];

    // Never a real display, never the user's own folders.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string scratch = (std::filesystem::temp_directory_path() / "planora-replay-XXXXXX").string();
    if (!::mkdtemp(scratch.data())) {
        std::cerr << "No se puede crear la carpeta temporal\n";
        return 2;
    }
    for (const char* var :
         {"PLANORA_APPDATA", "PLANORA_COMMON_APPDATA", "PLANORA_DOCUMENTS", "PLANORA_COMMON_DOCUMENTS"}) {
        std::string folder = scratch + "/" + var;
        std::filesystem::create_directories(folder);
        ::setenv(var, folder.c_str(), 1);
    }

    int rc = 2;
    {
        TQtApplication app(argc, argv);
        InstallQtPlatform();
        try {
            std::filesystem::path script = std::filesystem::absolute(scriptPath);
            TReplayScript s = ParseReplayScript(ReadFileBytes(script.string()), script.parent_path().string());
            if (!s.AppFolder) s.AppFolder = std::filesystem::current_path().string();
            std::filesystem::create_directories(scratch + "/bin");
            TPlanoraData data(scratch + "/bin");
            PlanoraData = &data;
            TReplayResult r = RunReplay(s);
            PlanoraData = nullptr;
            for (const PromptRequest& box : r.Boxes) std::cout << box.Caption << " | " << Visible(box.Text) << "\n";
            for (const std::string& p : r.Problems) std::cerr << "aviso: " << p << "\n";
            if (r.Generated) std::cout << "suenlace.dat: " << r.OutputFile << "\n";
            rc = r.Generated ? 0 : 1;
        } catch (const Exception& e) {
            std::cerr << e.Message() << "\n";
            rc = 2;
        }
        UninstallQtPlatform();
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return rc;
}
