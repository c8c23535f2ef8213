#pragma once
// The main of a benchmark that drives the program's windows: the special
// folders and the program's data in `folder` (never the user's), the Qt
// application offscreen; the folder is removed at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "PlanoraData.h"
#include "QtApplication.h"

inline int RunWindowBenchmarks(int argc, char** argv, const std::string& folder) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (const char* var :
         {"PLANORA_APPDATA", "PLANORA_COMMON_APPDATA", "PLANORA_DOCUMENTS", "PLANORA_COMMON_DOCUMENTS"}) {
        std::string f = folder + "/" + var;
        std::filesystem::create_directories(f);
        ::setenv(var, f.c_str(), 1);
    }
    benchmark::Initialize(&argc, argv);
    {
        TQtApplication app(argc, argv);
        InstallQtPlatform();
        std::filesystem::create_directories(folder + "/bin");
        auto data = std::make_unique<TPlanoraData>(folder + "/bin");
        PlanoraData = data.get();
        benchmark::RunSpecifiedBenchmarks();
        PlanoraData = nullptr;
        UninstallQtPlatform();
    }
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
