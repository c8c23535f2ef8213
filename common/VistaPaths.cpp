#include "VistaPaths.h"

#include "FileUtils.h"
#include "SpecialFolders.h"

namespace {
TVistaPaths* instance = nullptr;

std::string OrFallback(std::string resolved, const std::string& fallback) {
    return resolved.empty() ? fallback : resolved;
}
}  // namespace

TVistaPaths* TVistaPaths::GetInstance() {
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
    if (DirectoryExists(path)) return false;
    return ForceDirectories(path);
}

bool TVistaPaths::CreateAppDataSubfolder() { return CreateSubfolder(appData_, AppSubfolder); }
bool TVistaPaths::CreateCommonAppDataSubfolder() { return CreateSubfolder(commonAppData_, AppSubfolder); }
