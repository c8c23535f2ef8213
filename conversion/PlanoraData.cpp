#include "PlanoraData.h"

#include "Exceptions.h"
#include "FileUtils.h"
#include "Prompt.h"
#include "SysUtils.h"
#include "VistaPaths.h"

TPlanoraData* PlanoraData = nullptr;

namespace {
void ShowError(const std::string& message) { ShowMessageBox(message, "Error", TMsgDlgType::mtError); }

void EnsureFolder(const std::string& path) {
    if (!DirectoryExists(path) && !ForceDirectories(path))
        throw EInOutError("No se ha podido crear la carpeta " + path);
}
}  // namespace

TPlanoraData::TPlanoraData(const std::string& programFolder) {
    VersionInfo1 = std::make_unique<TAppVersionInfo>();
    VersionInfo1->SetEnabled(true);
    std::string common = TVistaPaths::GetInstance()->GetCommonAppDataPath();
    std::string base = common + "/Brivon Zodudevidez/";
    ConfigFolder = base + "Planora/Configuraciones";
    std::string folder = programFolder.empty() ? ApplicationFolder() : programFolder;
    try {
        ProductCode = "QTRV";
        EnsureFolder(base);
        EnsureFolder(ConfigFolder);
    } catch (const Exception& e) {
        ShowError(e.Message());
    }
    // Both ini objects exist whatever happened above, so no later reader meets
    // a missing one; reads then give the defaults and writes report their failure.
    try {
        ProgramIni = std::make_unique<TIniFile>(IncludeTrailingPathDelimiter(folder) + "Planora.ini");
        std::string name = ProgramIni->ReadString("GENERAL", "DEFECTO", "ConfigPlanora.ini");
        ConfigIni = std::make_unique<TIniFile>(ConfigFolder + "/" + name);
    } catch (const Exception& e) {
        ShowError(e.Message());
    }
    if (!ProgramIni) ProgramIni = std::make_unique<TIniFile>(IncludeTrailingPathDelimiter(folder) + "Planora.ini");
    if (!ConfigIni) ConfigIni = std::make_unique<TIniFile>(ConfigFolder + "/ConfigPlanora.ini");
    try {
        SetUpAppFolder();
    } catch (const Exception& e) {
        ShowError(e.Message());
    }
}

TPlanoraData::~TPlanoraData() = default;

void TPlanoraData::SetUpAppFolder() {
    AppFolder = TVistaPaths::GetInstance()->GetCommonAppDataPath() + "/Brivon Zodudevidez/Planora/";
    EnsureFolder(AppFolder);
}

double TPlanoraData::ParseAmountText(const std::string& text) {
    std::string s = StringReplaceAll(text, std::string(1, FormatSettings().ThousandSeparator), "");
    s = StringReplaceAll(s, "€", "");
    if (s.empty()) s = "0";
    s = Trim(s);
    return StrToFloat(s);
}

int TPlanoraData::FindItemPosition(const TStringList& list, int start, const std::string& text) {
    for (int i = start < 0 ? 0 : start; i < list.Count(); ++i)
        if (SameText(list[i], text)) return i - start + 1;
    return -1;
}

std::string TPlanoraData::CleanTaxId(const std::string& text) {
    std::string s = Trim(text);
    for (const char* c : {".", "/", "\"", "-"}) s = StringReplaceAll(s, c, "");
    return s;
}

void TPlanoraData::RunUpdateCheck() {}
