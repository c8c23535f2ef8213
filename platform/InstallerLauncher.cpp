/*
 * Starts an installer through a launcher held in a function-local static, or through
 * LaunchInstaller when none is set. By default a program is spawned detached and any other file is
 * handed to the shell.
 */
#include "InstallerLauncher.h"

#include <spawn.h>
#include <sys/stat.h>

#include <fstream>

#include "Shell.h"

extern char** environ;

namespace {
std::function<bool(const std::string&)>& Launcher() {
    static std::function<bool(const std::string&)> launcher;
    return launcher;
}

bool IsProgram(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    in.read(head, sizeof head);
    std::streamsize n = in.gcount();
    // Files shorter than the magic bytes count as not programs.
    return (n >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') ||
           (n >= 2 && head[0] == '#' && head[1] == '!');
}
}  // namespace

bool StartInstaller(const std::string& path) { return Launcher() ? Launcher()(path) : LaunchInstaller(path); }

void SetInstallerLauncher(std::function<bool(const std::string&)> launcher) { Launcher() = std::move(launcher); }

bool LaunchInstaller(const std::string& path) {
    struct stat st {};
    // Missing paths and non-regular files fail before any bytes are read.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (!IsProgram(path)) return ShellOpen(path);
    // The owner's execute bit is added only when missing; a failed chmod gives false.
    if ((st.st_mode & S_IXUSR) == 0 && ::chmod(path.c_str(), st.st_mode | S_IXUSR) != 0) return false;
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    // argv needs mutable char pointers, so the path is copied.
    std::string program = path;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, path.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    // Zero only means the process started, not that the installation succeeded.
    return rc == 0;
}
