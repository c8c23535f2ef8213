#pragma once
// The life cycle of configuration files, without a window: listing the
// configurations folder, creating a configuration under a name the user
// typed (with its rules: what a name may hold, and never over an existing
// one), deleting one and making one current. The chooser and the
// new-configuration dialog only bind these to their controls.
#include <string>
#include <vector>

class TPlanoraData;

class TSeleccionConfiguracionModel {
public:
    // The chooser's caption, also the caption of its delete question.
    static constexpr const char* Caption = "Selección archivo configuración";

    explicit TSeleccionConfiguracionModel(TPlanoraData& data) : data_(data) {}

    // The configuration names of the folder: regular files whose extension is
    // ".ini" in any letter case, as Windows matches it, except "Planora.ini",
    // each without its final extension; sorted as a Windows folder lists them
    // (ListsBefore). Where two files give one name ("x.ini" and "x.INI", one
    // file on Windows), the one ending in ".ini" is listed. The message loop
    // runs once per file. A folder that cannot be read is reported in an
    // "Error" box and leaves the list empty.
    void RefreshConfigurationList();
    const std::vector<std::string>& Names() const { return names_; }

    // The configuration file of a name: the listed one with its own letter
    // case ("Compras.INI"), else name + ".ini".
    std::string FileOf(const std::string& name) const;

    // Refuses the configuration in use; otherwise asks, and only on Yes deletes
    // the file (a failure is reported in an "Error" box) and refreshes the list.
    // True when the answer was Yes and the list was read again.
    bool DeleteConfiguration(const std::string& name);

    // Writes the name's file name (FileOf) under "DEFECTO" of the program ini
    // (even when it is already current), then points the data module's
    // configuration at that file, and answers true. The ini file's write
    // error leaves the current configuration as it was. A name the program
    // ini cannot hold (a letter Windows-1252 lacks, which would be stored as
    // "?" and open another file next time) is reported in an "Error" box and
    // changes nothing (false).
    bool AcceptConfiguration(const std::string& name);

    // The chooser's order, Explorer's: symbols ("_Plantilla") before numbers,
    // numbers by their value ("empresa 2" before "empresa 10") before letters;
    // letter case and accents ignored ("ş" is an "s"), "ñ" after "n" as a
    // Spanish Windows sorts, "'" and "-" passed over. Names equal so are
    // ordered unaccented first, then by their bytes, so the order never
    // depends on the folder's.
    static bool ListsBefore(const std::string& a, const std::string& b);

    // "x.ini.ini" -> "x.ini", "Compras.INI" -> "Compras": only the final
    // extension goes, in any letter case.
    static std::string NameFromFileName(const std::string& fileName);

    // The Spanish reason why a typed configuration name cannot be used, or ""
    // when it can. The name is taken without the blanks around it
    // (TrimUnicodeBlanks: spaces, tabs, no-break spaces): empty, "." or "..",
    // starting with ".", holding "/", "\" or a control character (the name
    // becomes a file of the folder and must stay inside it), a letter
    // Windows-1252 lacks (the program ini could not hold it), or "Planora"
    // (its file bears the program ini's name and is never listed).
    static std::string CheckConfigurationName(const std::string& name);

    // The new-configuration dialog's accept, for the name without the blanks
    // around it: a refused name, or one whose file exists in the folder in any
    // letter case (it would be rewritten, and on Windows "ventas.ini" is
    // "Ventas.ini"; accents do count, as there), is reported in an "Error" box
    // and nothing is written (false); otherwise the new file holds the key
    // "Formato Fecha" empty in section "GENERAL" and the answer is true. The
    // new file does not become current.
    static bool CreateConfiguration(const std::string& configFolder, const std::string& name);

private:
    TPlanoraData& data_;
    std::vector<std::string> names_;
    std::vector<std::string> files_;  // the file of each name, as on disk
};
