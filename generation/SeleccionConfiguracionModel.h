#pragma once
// The life cycle of configuration files, without a window: listing the
// configurations folder, creating a configuration under a name the user
// typed, deleting one and making one current. The chooser and the
// new-configuration dialog only bind these to their controls.
#include <string>
#include <vector>

class TPlanoraData;

class TSeleccionConfiguracionModel {
public:
    // The chooser's caption, also the caption of its delete question.
    static constexpr const char* Caption = "Selección archivo configuración";

    explicit TSeleccionConfiguracionModel(TPlanoraData& data) : data_(data) {}

    // The configuration names of the folder, in the order the file system
    // gives them: regular files whose extension is exactly ".ini", except
    // "Planora.ini", each without its final ".ini". The message loop runs once
    // per file. A folder that cannot be read is reported in an "Error" box and
    // leaves the list empty.
    void RefreshConfigurationList();
    const std::vector<std::string>& Names() const { return names_; }

    // The configuration file of a listed name.
    std::string FileOf(const std::string& name) const;

    // Refuses the configuration in use; otherwise asks, and only on Yes deletes
    // the file (a failure is reported in an "Error" box) and refreshes the list.
    // True when the answer was Yes and the list was read again.
    bool DeleteConfiguration(const std::string& name);

    // Writes name + ".ini" under "DEFECTO" of the program ini (even when it is
    // already current), then points the data module's configuration at that
    // file. The ini file's write error leaves the current configuration as it was.
    void AcceptConfiguration(const std::string& name);

    // "x.ini.ini" -> "x.ini": only the final extension goes.
    static std::string NameFromFileName(const std::string& fileName);

    // The Spanish reason why a typed configuration name cannot be used, or ""
    // when it can: empty or blank, "." or "..", starting with ".", holding "/",
    // "\" or a control character (the name becomes a file of the folder and
    // must stay inside it).
    static std::string CheckConfigurationName(const std::string& name);

    // The new-configuration dialog's accept: a refused name is reported in an
    // "Error" box and nothing is written (false); otherwise the file gets the
    // key "Formato Fecha" empty in section "GENERAL" (created when missing,
    // other contents kept) and the answer is true. The new file does not
    // become current.
    static bool CreateConfiguration(const std::string& configFolder, const std::string& name);

private:
    TPlanoraData& data_;
    std::vector<std::string> names_;
};
