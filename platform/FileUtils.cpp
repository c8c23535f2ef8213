/*
 * Existence checks, folder creation, copying, renaming and path splitting over POSIX calls and
 * std::filesystem, with "/" as the only delimiter. Existence checks and stamps go through stat, so
 * symbolic links are followed. Failures come back as false, empty or absent results.
 */
#include "FileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool FileExists(const std::string& path) {
    struct stat st {};
    // An empty path is refused before stat. Anything that is not a directory counts as a file,
    // devices and pipes included.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    // The error code is ignored: success is judged by checking afterwards, so a folder that
    // already existed also gives true.
    fs::create_directories(fs::path(path), ec);
    return DirectoryExists(path);
}

bool DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::optional<TFileStamp> FileStamp(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    // The nanosecond part tells apart two saves made within the same second.
    return TFileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      static_cast<std::int64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
                      static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

bool CopyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec;
}

bool RenameFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

std::string ExtractFilePath(const std::string& path) {
    auto k = path.rfind('/');
    // "/a/b.txt" gives "/a/", and "b.txt" gives "".
    return k == std::string::npos ? std::string() : path.substr(0, k + 1);
}

std::string ExtractFileName(const std::string& path) {
    auto k = path.rfind('/');
    return k == std::string::npos ? path : path.substr(k + 1);
}

std::string ExtractFileExt(const std::string& path) {
    std::string name = ExtractFileName(path);
    auto k = name.rfind('.');
    // The name is taken first, so "v1.2/file" gives "" and "x.tar.gz" gives ".gz".
    return k == std::string::npos ? std::string() : name.substr(k);
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
    // An empty path becomes "/".
    return (!path.empty() && path.back() == '/') ? path : path + "/";
}

std::string ApplicationExeName() {
    std::error_code ec;
    // Linux's link to the running executable; the result is empty when it cannot be read.
    auto p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string ApplicationFolder() {
    std::string exe = ApplicationExeName();
    auto k = exe.rfind('/');
    // "/app" (slash at index 0) and an unreadable executable both give "/".
    return k == std::string::npos || k == 0 ? std::string("/") : exe.substr(0, k);
}
