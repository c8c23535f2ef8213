#include "SpecialFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "Classes.h"
#include "FileUtils.h"

namespace {
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string StripTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::string Home() {
    std::string h = StripTrailingSlash(Env("HOME"));
    if (!h.empty()) return h;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return StripTrailingSlash(pw->pw_dir);
    return {};
}

std::string DataHome() {
    std::string x = Env("XDG_DATA_HOME");
    if (!x.empty()) return x;
    std::string h = Home();
    return h.empty() ? std::string() : h + "/.local/share";
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs, with $HOME expanded.
std::string DocumentsHome() {
    std::string h = Home();
    if (h.empty()) return {};
    std::string cfg = Env("XDG_CONFIG_HOME");
    if (cfg.empty()) cfg = h + "/.config";
    std::ifstream in(cfg + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = h + v.substr(5);
        if (!v.empty() && v[0] == '/') return v;
    }
    return h + "/Documents";
}
}  // namespace

std::string ResolveSpecialFolder(SpecialFolder which) {
    std::string p;
    switch (which) {
        case SpecialFolder::AppData:
            p = Env("PLANORA_APPDATA");
            if (p.empty()) p = DataHome();
            break;
        case SpecialFolder::CommonAppData:
            p = Env("PLANORA_COMMON_APPDATA");
            if (p.empty()) p = DataHome();
            break;
        case SpecialFolder::Personal:
            p = Env("PLANORA_DOCUMENTS");
            if (p.empty()) p = DocumentsHome();
            break;
        case SpecialFolder::CommonDocuments:
            p = Env("PLANORA_COMMON_DOCUMENTS");
            if (p.empty()) p = DocumentsHome();
            break;
    }
    p = StripTrailingSlash(p);
    if (!p.empty()) ForceDirectories(p);
    return p;
}
