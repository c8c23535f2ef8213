#pragma once
// The shell's "open" verb for a file or an address, replaceable in tests.
#include <functional>
#include <string>

// Opens the file or address with the program the desktop associates with it;
// false when that failed. Without a handler it only notes the request.
bool ShellOpen(const std::string& fileOrAddress);
// Installs the handler (the Qt layer's desktop services, or a test's recorder); empty restores the default.
void SetShellOpenHandler(std::function<bool(const std::string&)> handler);
