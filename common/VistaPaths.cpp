/*
 * Resolves the machine's standard folders once, when the single lazily created instance is built,
 * and keeps them for the rest of the run. Each resolver is given "" as its fallback, so a folder
 * that cannot be resolved is stored as an empty string, which CreateSubfolder then refuses.
 * SetAppSubfolder stores the sub-folder and creates it under the per-user and all-users
 * application data folders. CheckStoredFolders reports the first all-users folder whose name the
 * settings files could not keep.
 */
#include "VistaPaths.h"

#include "AnsiString.h"
#include "FileUtils.h"
#include "SpecialFolders.h"

namespace {
TVistaPaths* instance = nullptr;

std::string OrFallback(std::string resolved, const std::string& fallback) {
    return resolved.empty() ? fallback : resolved;
}
}  // namespace

std::string UnstorableFolderReason(const std::string& folder) {
    // FirstUnmappable gives "" when every letter maps, and the reason is then empty too.
    const std::string letter = cp1252::FirstUnmappable(folder);
    if (letter.empty()) return {};
    return "La carpeta \"" + folder + "\" contiene la letra \"" + letter +
           "\", que no se puede guardar en la configuración.";
}

TVistaPaths* TVistaPaths::GetInstance() {
    // The instance is created on the first call and lives until ResetForTests deletes it.
    if (!instance) instance = new TVistaPaths();
    return instance;
}

void TVistaPaths::ResetForTests() {
    delete instance;
    instance = nullptr;
}

TVistaPaths::TVistaPaths() {
    appData_ = ResolveAppDataPath("");
    commonAppData_ = ResolveCommonAppDataPath("");
    personal_ = ResolvePersonalPath("");
    commonDocuments_ = ResolveCommonDocumentsPath("");
}

std::string TVistaPaths::ResolveAppDataPath(const std::string& fallback) {
    return OrFallback(ResolveSpecialFolder(SpecialFolder::AppData), fallback);
}
std::string TVistaPaths::ResolveCommonAppDataPath(const std::string& fallback) {
    return OrFallback(ResolveSpecialFolder(SpecialFolder::CommonAppData), fallback);
}
std::string TVistaPaths::ResolvePersonalPath(const std::string& fallback) {
    return OrFallback(ResolveSpecialFolder(SpecialFolder::Personal), fallback);
}
std::string TVistaPaths::ResolveCommonDocumentsPath(const std::string& fallback) {
    return OrFallback(ResolveSpecialFolder(SpecialFolder::CommonDocuments), fallback);
}

void TVistaPaths::SetAppSubfolder(const std::string& subfolder) {
    AppSubfolder = subfolder;
    CreateAppDataSubfolder();
    CreateCommonAppDataSubfolder();
}

bool TVistaPaths::CreateSubfolder(const std::string& base, const std::string& sub) {
    // An unresolved folder must not turn the sub-folder into one at the root.
    if (base.empty()) return false;
    std::string path = base + sub;
    // An existing folder returns false without calling ForceDirectories, which otherwise also
    // creates any missing parent folders.
    if (DirectoryExists(path)) return false;
    return ForceDirectories(path);
}

std::string TVistaPaths::CheckStoredFolders() const {
    const struct {
        const std::string& folder;
        const char* variable;
    } stored[] = {{commonAppData_, "PLANORA_COMMON_APPDATA"}, {commonDocuments_, "PLANORA_COMMON_DOCUMENTS"}};
    for (const auto& s : stored) {
        std::string reason = UnstorableFolderReason(s.folder);
        if (!reason.empty()) return reason + "\nIndique otra carpeta en la variable de entorno " + s.variable + ".";
    }
    return {};
}

bool TVistaPaths::CreateAppDataSubfolder() { return CreateSubfolder(appData_, AppSubfolder); }
bool TVistaPaths::CreateCommonAppDataSubfolder() { return CreateSubfolder(commonAppData_, AppSubfolder); }
