#include "SeleccionConfiguracionModel.h"

#include <filesystem>
#include <memory>

#include "Application.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "GeneralSettings.h"
#include "IniFiles.h"
#include "PlanoraData.h"
#include "Prompt.h"
#include "SysUtils.h"

namespace fs = std::filesystem;

namespace {
void ShowError(const std::string& text) { ShowMessageBox(text, "Error", TMsgDlgType::mtError); }

std::vector<std::string> ListConfigurationFiles(const std::string& folder) {
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    if (ec) throw EInOutError("No se puede leer la carpeta de configuraciones " + folder);
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        Application().ProcessMessages();
        std::string fileName = it->path().filename().string();
        // Re-checked here: a file may have gone while the loop ran.
        if (!FileExists(folder + "/" + fileName)) continue;
        if (ExtractFileExt(fileName) != ".ini" || fileName == "Planora.ini") continue;
        names.push_back(TSeleccionConfiguracionModel::NameFromFileName(fileName));
    }
    if (ec) throw EInOutError("No se puede leer la carpeta de configuraciones " + folder);
    return names;
}
}  // namespace

void TSeleccionConfiguracionModel::RefreshConfigurationList() {
    names_.clear();
    try {
        names_ = ListConfigurationFiles(data_.ConfigFolder);
    } catch (const Exception& e) {
        ShowError(e.Message());
    }
}

std::string TSeleccionConfiguracionModel::FileOf(const std::string& name) const {
    return data_.ConfigFolder + "/" + name + ".ini";
}

bool TSeleccionConfiguracionModel::DeleteConfiguration(const std::string& name) {
    if (name + ".ini" == ExtractFileName(data_.ConfigIni->FileName())) {
        ShowError(
            "No es posible eliminar un fichero de configuración que tenemos previamente cargado.\n"
            "Debemos de cargar otro fichero de configuración y proceder a eliminar el fichero.");
        return false;
    }
    TMsgDlgBtn answer = ShowMessageBox(
        "¿Está seguro de eliminar la configuración seleccionada?\nEl archivo será irrecuperable", Caption,
        TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}, TMsgDlgBtn::mbNo);
    if (answer != TMsgDlgBtn::mbYes) return false;
    std::string file = FileOf(name);
    if (!DeleteFile(file)) ShowError("No se ha podido eliminar el fichero de configuración " + file);
    RefreshConfigurationList();
    return true;
}

void TSeleccionConfiguracionModel::AcceptConfiguration(const std::string& name) {
    data_.ProgramIni->WriteString("GENERAL", "DEFECTO", name + ".ini");
    data_.ConfigIni = std::make_unique<TIniFile>(FileOf(name));
}

std::string TSeleccionConfiguracionModel::NameFromFileName(const std::string& fileName) {
    const std::string ext = ".ini";
    if (fileName.size() >= ext.size() && fileName.compare(fileName.size() - ext.size(), ext.size(), ext) == 0)
        return fileName.substr(0, fileName.size() - ext.size());
    return fileName;
}

std::string TSeleccionConfiguracionModel::CheckConfigurationName(const std::string& name) {
    if (Trim(name).empty()) return "Debe indicar el nombre de la configuración.";
    bool control = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // C0 controls, DEL, and the C1 controls U+0080-U+009F in UTF-8.
        if (c < 0x20 || c == 0x7F ||
            (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
             static_cast<unsigned char>(name[i + 1]) <= 0x9F))
            control = true;
    }
    if (name[0] == '.' || name.find_first_of("/\\") != std::string::npos || control)
        return "El nombre de la configuración no es válido.\n"
               "No puede empezar por un punto ni contener los caracteres / o \\ ni caracteres de control.";
    return {};
}

bool TSeleccionConfiguracionModel::CreateConfiguration(const std::string& configFolder, const std::string& name) {
    std::string reason = CheckConfigurationName(name);
    if (!reason.empty()) {
        ShowError(reason);
        return false;
    }
    TIniFile ini(configFolder + "/" + name + ".ini");
    WriteGeneralText(ini, TGeneralKey::FormatoFecha, "");
    return true;
}
