#pragma once
// What an update check starts from: gathered by the data module, read by the
// update window.
#include <memory>
#include <string>

#include "UpdateRecords.h"

class TIniFile;

struct TUpdateInputs {
    std::string ApplicationCode;                 // the product code, "QTRV"
    std::unique_ptr<TVersion> InstalledVersion;  // the program's own product version
    int CustomerNumber = 0;                      // "Planora.ini" GENERAL/Cliente
    std::string ProgramFolder;                   // where "kiro.ini" may lie
    TIniFile* Configuration = nullptr;           // the current configuration, may be null
};
