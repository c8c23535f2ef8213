#include "SeleccionConfiguracionModel.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>

#include "AnsiString.h"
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

// The letter without its accent, for letters already in upper case; "Ñ" is
// a letter of its own, after "N", as Spanish sorts it.
std::uint32_t SortWeight(char32_t c) {
    static const std::u32string_view kLatin1 = U"AAAAAAÆCEEEEIIIIDÑOOOOO×OUUUUYÞ";  // U+00C0 to U+00DE
    if (c >= 0xC0 && c <= 0xDE) c = kLatin1[c - 0xC0];
    else if (c == U'Š') c = U'S';
    else if (c == U'Ž') c = U'Z';
    else if (c == U'Ÿ') c = U'Y';
    return c == U'Ñ' ? U'N' * 2 + 1 : c * 2;
}

std::vector<std::uint32_t> SortKey(const std::string& name) {
    const std::string upper = AnsiUpperCase(name);
    std::vector<std::uint32_t> key;
    for (std::size_t i = 0; i < upper.size();) key.push_back(SortWeight(utf8::Next(upper, i)));
    return key;
}

// The entry of the folder that a new configuration of this name would be
// (in any letter case), without its ".ini"; "" when there is none.
std::string ExistingConfiguration(const std::string& folder, const std::string& name) {
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(folder), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (SameText(entry, name + ".ini")) return entry.substr(0, entry.size() - 4);
    }
    return {};
}

std::string UnstorableLetterMessage(const std::string& letter) {
    return "El nombre de la configuración contiene la letra \"" + letter +
           "\", que no se puede guardar.\n"
           "Elija otro nombre.";
}

// The configuration files of the folder, as Windows matches names: the
// extension ".ini" and the program's own "Planora.ini" in any letter case.
std::vector<std::string> ListConfigurationFiles(const std::string& folder) {
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    if (ec) throw EInOutError("No se puede leer la carpeta de configuraciones " + folder);
    std::vector<std::string> files;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        Application().ProcessMessages();
        std::string fileName = it->path().filename().string();
        // Re-checked here: a file may have gone while the loop ran.
        if (!FileExists(folder + "/" + fileName)) continue;
        if (!SameText(ExtractFileExt(fileName), ".ini") || SameText(fileName, "Planora.ini")) continue;
        files.push_back(fileName);
    }
    if (ec) throw EInOutError("No se puede leer la carpeta de configuraciones " + folder);
    return files;
}
}  // namespace

void TSeleccionConfiguracionModel::RefreshConfigurationList() {
    names_.clear();
    files_.clear();
    try {
        std::map<std::string, std::string> fileOfName;
        for (const std::string& file : ListConfigurationFiles(data_.ConfigFolder)) {
            // "x.ini" beside "x.INI" (one file on Windows): one name, whose
            // file is the one with the usual extension, else the first by bytes.
            auto [at, added] = fileOfName.emplace(NameFromFileName(file), file);
            const auto usual = [](const std::string& f) { return f.ends_with(".ini"); };
            if (!added && (usual(file) > usual(at->second) || (usual(file) == usual(at->second) && file < at->second)))
                at->second = file;
        }
        std::vector<std::pair<std::string, std::string>> listed(fileOfName.begin(), fileOfName.end());
        std::sort(listed.begin(), listed.end(),
                  [](const auto& a, const auto& b) { return ListsBefore(a.first, b.first); });
        for (auto& [name, file] : listed) {
            names_.push_back(name);
            files_.push_back(file);
        }
    } catch (const Exception& e) {
        names_.clear();
        files_.clear();
        ShowError(e.Message());
    }
}

std::string TSeleccionConfiguracionModel::FileOf(const std::string& name) const {
    const auto at = std::find(names_.begin(), names_.end(), name);
    const std::string file = at != names_.end() ? files_[at - names_.begin()] : name + ".ini";
    return data_.ConfigFolder + "/" + file;
}

bool TSeleccionConfiguracionModel::DeleteConfiguration(const std::string& name) {
    if (ExtractFileName(FileOf(name)) == ExtractFileName(data_.ConfigIni->FileName())) {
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

bool TSeleccionConfiguracionModel::AcceptConfiguration(const std::string& name) {
    // A file made by hand may bear a name a new configuration could not.
    if (const std::string letter = cp1252::FirstUnmappable(name); !letter.empty()) {
        ShowError(UnstorableLetterMessage(letter));
        return false;
    }
    const std::string file = FileOf(name);
    data_.ProgramIni->WriteString("GENERAL", "DEFECTO", ExtractFileName(file));
    data_.ConfigIni = std::make_unique<TIniFile>(file);
    return true;
}

bool TSeleccionConfiguracionModel::ListsBefore(const std::string& a, const std::string& b) {
    const std::vector<std::uint32_t> ka = SortKey(a), kb = SortKey(b);
    if (ka != kb) return ka < kb;
    const std::string ua = AnsiUpperCase(a), ub = AnsiUpperCase(b);
    if (ua != ub) return AnsiString::FromUtf8(ua) < AnsiString::FromUtf8(ub);
    return a < b;
}

std::string TSeleccionConfiguracionModel::NameFromFileName(const std::string& fileName) {
    const std::size_t n = fileName.size();
    if (n >= 4 && SameText(std::string_view(fileName).substr(n - 4), ".ini")) return fileName.substr(0, n - 4);
    return fileName;
}

std::string TSeleccionConfiguracionModel::CheckConfigurationName(const std::string& typed) {
    const std::string name = TrimUnicodeBlanks(typed);
    if (name.empty()) return "Debe indicar el nombre de la configuración.";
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
    if (const std::string letter = cp1252::FirstUnmappable(name); !letter.empty())
        return UnstorableLetterMessage(letter);
    // Its file would be taken for the program ini and never listed.
    if (SameText(name, "Planora"))
        return "El nombre \"Planora\" está reservado para el programa.\n"
               "Elija otro nombre.";
    return {};
}

bool TSeleccionConfiguracionModel::CreateConfiguration(const std::string& configFolder, const std::string& typed) {
    // " Ventas " (or "Ventas" and a no-break space) would list beside
    // "Ventas" and look the same.
    const std::string name = TrimUnicodeBlanks(typed);
    std::string reason = CheckConfigurationName(name);
    if (reason.empty()) {
        if (std::string existing = ExistingConfiguration(configFolder, name); !existing.empty())
            reason = "La configuración \"" + existing + "\" ya existe.";
    }
    if (!reason.empty()) {
        ShowError(reason);
        return false;
    }
    TIniFile ini(configFolder + "/" + name + ".ini");
    WriteGeneralText(ini, TGeneralKey::FormatoFecha, "");
    return true;
}
