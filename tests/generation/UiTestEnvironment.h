#pragma once
// What the form tests share: temporary special folders, a data module on
// them, and small workbooks written at test time.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FileUtils.h"
#include "PlanoraData.h"
#include "TempFolders.h"
#include "VistaPaths.h"

struct UiEnvironment {
    UiEnvironment() {
        TVistaPaths::ResetForTests();
        ForceDirectories(folders.Path("bin"));
        data = std::make_unique<TPlanoraData>(folders.Path("bin"));
        PlanoraData = data.get();
    }
    ~UiEnvironment() {
        PlanoraData = nullptr;
        data.reset();
        TVistaPaths::ResetForTests();
    }
    // The text of the current configuration file.
    std::string ConfigText() const { return ReadFile(data->ConfigIni->FileName()); }

    TempFolders folders;
    std::unique_ptr<TPlanoraData> data;
};

// One worksheet per item, each a list of rows of cell texts ("" leaves the cell empty).
using SheetRows = std::vector<std::vector<std::string>>;
void WriteWorkbook(const std::string& path, const std::vector<SheetRows>& sheets);
// The same with the cells of some columns, below the header row, written as
// numbers under a format code: column (from 0) -> code ("mm/dd/yy"); such a
// cell's text is the number in C notation ("45667.4375").
using ColumnFormats = std::map<std::size_t, std::string>;
void WriteWorkbook(const std::string& path, const std::vector<SheetRows>& sheets, const ColumnFormats& numbers);
