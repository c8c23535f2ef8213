#include "TempFolders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempFolders::TempFolders() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "planora-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    root_ = tmpl;
    for (const std::string& d : {AppData(), CommonAppData(), Documents(), CommonDocuments()})
        std::filesystem::create_directories(d);
    setenv("PLANORA_APPDATA", AppData().c_str(), 1);
    setenv("PLANORA_COMMON_APPDATA", CommonAppData().c_str(), 1);
    setenv("PLANORA_DOCUMENTS", Documents().c_str(), 1);
    setenv("PLANORA_COMMON_DOCUMENTS", CommonDocuments().c_str(), 1);
}

TempFolders::~TempFolders() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
