#pragma once
// Starts a downloaded installer, replaceable in tests.
#include <functional>
#include <string>

// Starts the installer through the launcher in use; false when it could not be started.
bool StartInstaller(const std::string& path);
// Installs a launcher (a test's recorder); empty restores the default.
void SetInstallerLauncher(std::function<bool(const std::string&)> launcher);

// The default: a program (an ELF file or a "#!" script) is made executable by
// its owner and started detached, in a session of its own and without
// arguments; any other file (a package, ...) is opened through the shell.
bool LaunchInstaller(const std::string& path);
