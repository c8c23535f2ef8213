#pragma once
// A data module on temporary folders, reachable through PlanoraData, for the
// tests of the configuration screens; and the expected file of a dialog saved
// with every default.
#include <memory>
#include <string>

#include "AnsiString.h"
#include "FileUtils.h"
#include "PlanoraData.h"
#include "SysUtils.h"
#include "TempFolders.h"
#include "VistaPaths.h"

class ConfigFixture {
public:
    ConfigFixture() {
        TVistaPaths::ResetForTests();
        ForceDirectories(folders.Path("bin"));
        data = std::make_unique<TPlanoraData>(folders.Path("bin"));
        PlanoraData = data.get();
    }
    ~ConfigFixture() {
        PlanoraData = nullptr;
        data.reset();
        TVistaPaths::ResetForTests();
    }
    std::string Config(const std::string& fileName) const { return data->ConfigFolder + "/" + fileName; }
    // The text of the current configuration file.
    std::string ConfigText() const { return ReadFile(data->ConfigIni->FileName()); }

    // The settings file written from all defaults, line ends as LF.
    std::string DefaultsGolden() const {
        std::string text = ReadFile(std::string(PLANORA_UI_TEST_DATA) + "/configuracion_por_defecto.ini");
        // The file holds Windows-1252, whatever letters the temporary folder's name has.
        return StringReplaceAll(text, "@COMMON_APPDATA@", AnsiString::FromUtf8(folders.CommonAppData()).Bytes());
    }
    // A written ini file with CR LF turned into LF; fails when a line lacks its CR.
    static std::string Lf(const std::string& crlf) {
        std::string lf = StringReplaceAll(crlf, "\r\n", "\n");
        return Count(crlf, '\r') == Count(crlf, '\n') && lf.find('\r') == std::string::npos ? lf : "bad line ends";
    }

    TempFolders folders;
    std::unique_ptr<TPlanoraData> data;

private:
    static std::size_t Count(const std::string& s, char c) {
        std::size_t n = 0;
        for (char x : s) n += x == c;
        return n;
    }
};
