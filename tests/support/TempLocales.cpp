#include "TempLocales.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "ChildProcess.h"

namespace {
// localedef's absolute path (the child is started without a PATH search).
std::string Localedef() {
    std::string dirs = std::getenv("PATH") ? std::getenv("PATH") : "";
    dirs += ":/usr/bin:/usr/sbin:/bin:/sbin";
    std::istringstream in(dirs);
    for (std::string dir; std::getline(in, dir, ':');) {
        if (dir.empty()) continue;
        std::string path = dir + "/localedef";
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}
}  // namespace

TempLocales::TempLocales() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "planora-locales-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    root_ = tmpl;
}

TempLocales::~TempLocales() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

bool TempLocales::Make(const std::string& name, std::string* why) {
    const std::string dir = root_ + "/" + name;
    if (std::filesystem::exists(dir + "/LC_CTYPE")) return true;  // made already
    const std::string localedef = Localedef();
    std::string reason;
    if (localedef.empty()) {
        reason = "no localedef on this machine";
    } else {
        const std::size_t dot = name.find('.');
        const std::string source = name.substr(0, dot);
        const std::string charmap = dot == std::string::npos ? "UTF-8" : name.substr(dot + 1);
        // The environment's own locale plays no part in what is compiled.
        ChildResult r = RunChild(localedef, {"-i", source, "-f", charmap, dir}, {"LOCPATH", "LANG", "LANGUAGE"},
                                 {"LC_ALL=C"}, 120000);
        if (r.Exited(0) && std::filesystem::exists(dir + "/LC_CTYPE")) return true;
        reason = "localedef -i " + source + " -f " + charmap + ": " + r.Describe();
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);  // a half-made locale must not be taken for a whole one
    const char* required = std::getenv("PLANORA_REQUIRE_LOCALES");
    if (required && *required) ADD_FAILURE() << name << " cannot be made: " << reason;
    if (why) *why = reason;
    return false;
}
