#include "Shell.h"

#include <iostream>

namespace {
std::function<bool(const std::string&)>& Handler() {
    static std::function<bool(const std::string&)> handler;
    return handler;
}
}  // namespace

bool ShellOpen(const std::string& target) {
    if (Handler()) return Handler()(target);
    std::cerr << "[open] " << target << "\n";
    return false;
}

void SetShellOpenHandler(std::function<bool(const std::string&)> handler) { Handler() = std::move(handler); }
