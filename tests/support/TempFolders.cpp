#include "TempFolders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempFolders::TempFolders() : TempFolders(std::filesystem::temp_directory_path().string()) {}

TempFolders::TempFolders(const std::string& parent) {
    std::filesystem::create_directories(parent);
    std::string tmpl = (std::filesystem::path(parent) / "planora-test-XXXXXX").string();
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

ScopedEnvironment& ScopedEnvironment::Set(const std::string& name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
    return *this;
}

ScopedEnvironment::~ScopedEnvironment() {
    // Newest first, so a variable set twice ends as it was before the first.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
        else unsetenv(it->first.c_str());
    }
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // A file that is not all there (a full disk, a missing folder) stops the
    // test here, not in some later check that reads it.
    auto fail = [&](int err) {
        throw std::runtime_error("WriteFile: cannot write " + path + ": " + std::strerror(err));
    };
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) fail(errno);
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = n < 0 ? errno : EIO;
            ::close(fd);
            fail(err);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) fail(errno);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
