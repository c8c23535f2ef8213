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

// The first level of the chooser's order, as Explorer shows names: symbols
// first, then numbers by their value, then letters.
constexpr std::uint32_t kNumber = 0x1000'0000;
constexpr std::uint32_t kLetter = 0x2000'0000;

// The ASCII symbols in the order Windows sorts them. "'" and "-" are missing
// on purpose: Windows' word sort passes over them, so "co-op" stays by "coop".
constexpr std::string_view kSymbols = " !\"#$%&()*,./:;?@[\\]^_`{|}~+<=>";

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Accents: combining marks only weigh where everything else is equal.
bool IsCombiningMark(char32_t c) { return c >= 0x300 && c <= 0x36F; }

// Symbols beyond ASCII: the Latin-1 ones (but "ª", "µ" and "º", letters),
// spacing modifiers, and the punctuation, currency and other symbol blocks.
bool IsOtherSymbol(char32_t c) {
    return (c >= 0x80 && c <= 0xBF && c != 0xAA && c != 0xB5 && c != 0xBA) || c == 0xD7 || c == 0xF7 ||
           (c >= 0x2B0 && c <= 0x2FF) || (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F);
}

// Upper-case Latin letters with an accent, folded to the letter without it.
// "Ñ" is no accented "N" but a letter of its own, after "N", as Spanish sorts
// it; "Æ", "Þ", "Œ" and the like stay letters of their own as well.
struct TFoldRange {
    char32_t first, last, base;
};
constexpr TFoldRange kFolds[] = {
    {0xC0, 0xC5, U'A'},   {0xC7, 0xC7, U'C'},   {0xC8, 0xCB, U'E'},   {0xCC, 0xCF, U'I'},   {0xD0, 0xD0, U'D'},
    {0xD2, 0xD6, U'O'},   {0xD8, 0xD8, U'O'},   {0xD9, 0xDC, U'U'},   {0xDD, 0xDD, U'Y'},   {0x100, 0x105, U'A'},
    {0x106, 0x10D, U'C'}, {0x10E, 0x111, U'D'}, {0x112, 0x11B, U'E'}, {0x11C, 0x123, U'G'}, {0x124, 0x127, U'H'},
    {0x128, 0x131, U'I'}, {0x134, 0x135, U'J'}, {0x136, 0x137, U'K'}, {0x139, 0x142, U'L'}, {0x143, 0x148, U'N'},
    {0x14C, 0x151, U'O'}, {0x154, 0x159, U'R'}, {0x15A, 0x161, U'S'}, {0x162, 0x167, U'T'}, {0x168, 0x173, U'U'},
    {0x174, 0x175, U'W'}, {0x176, 0x178, U'Y'}, {0x179, 0x17E, U'Z'},
};

char32_t Unaccented(char32_t c) {
    for (const TFoldRange& r : kFolds)
        if (c >= r.first && c <= r.last) return r.base;
    return c;
}

std::uint32_t LetterWeight(char32_t c) {
    c = Unaccented(c);
    return kLetter + (c == U'Ñ' ? U'N' * 2 + 1 : c * 2);
}

// The first level of a name, upper-cased: one weight per symbol or letter,
// and for a run of digits the number marker, how many digits it has without
// its leading zeros, then those digits: numbers compare by value, "9" before
// "10" and "007" as "7", however long.
std::vector<std::uint32_t> SortKey(const std::u32string& upper) {
    std::vector<std::uint32_t> key;
    for (std::size_t i = 0; i < upper.size();) {
        const char32_t c = upper[i];
        if (IsDigit(c)) {
            while (i < upper.size() && upper[i] == U'0') ++i;
            std::size_t end = i;
            while (end < upper.size() && IsDigit(upper[end])) ++end;
            key.push_back(kNumber);
            key.push_back(static_cast<std::uint32_t>(end - i));
            for (; i < end; ++i) key.push_back(upper[i]);
            continue;
        }
        ++i;
        if (c == U'\'' || c == U'-' || IsCombiningMark(c)) continue;
        if (c < 0x80 && !(c >= U'A' && c <= U'Z')) {
            const std::size_t at = kSymbols.find(static_cast<char>(c));
            // Controls, which only a file made by hand carries, before the other symbols.
            key.push_back(at != std::string_view::npos ? static_cast<std::uint32_t>(at + 0x80) : c);
        } else if (IsOtherSymbol(c)) {
            key.push_back(0x80 + static_cast<std::uint32_t>(kSymbols.size()) + c);
        } else {
            key.push_back(LetterWeight(c));
        }
    }
    return key;
}

std::u32string UpperCodePoints(const std::string& name) {
    const std::string upper = AnsiUpperCase(name);
    std::u32string out;
    for (std::size_t i = 0; i < upper.size();) out.push_back(utf8::Next(upper, i));
    return out;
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

// The configuration files of the folder: the extension ".ini" in any letter
// case, as Windows matches it; the program's own "Planora.ini" exactly, so a
// configuration "planora" made earlier stays listed.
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
        if (!SameText(ExtractFileExt(fileName), ".ini") || fileName == "Planora.ini") continue;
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
    const std::u32string ua = UpperCodePoints(a), ub = UpperCodePoints(b);
    if (const auto ka = SortKey(ua), kb = SortKey(ub); ka != kb) return ka < kb;
    // Equal so far: the letters without accent first (an accented letter's
    // code is above its base letter's), then the bytes, upper case first.
    if (ua != ub) return ua < ub;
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
    if (name == "Planora")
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
