#pragma once
// A fresh temporary folder per test, with the four special folders pointed
// into it, so no test touches the user's home folder.
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TempFolders {
public:
    TempFolders();
    // Made in PARENT (made if missing) instead of the temporary folder: a test
    // that starts programs it writes needs a folder where programs may run, and
    // the temporary folder may be mounted noexec.
    explicit TempFolders(const std::string& parent);
    ~TempFolders();
    const std::string& Root() const { return root_; }
    std::string Path(const std::string& rel) const { return root_ + "/" + rel; }
    // What each special-folder variable points at.
    std::string AppData() const { return root_ + "/appdata"; }
    std::string CommonAppData() const { return root_ + "/common-appdata"; }
    std::string Documents() const { return root_ + "/documents"; }
    std::string CommonDocuments() const { return root_ + "/common-documents"; }

private:
    std::string root_;
};

// Environment variables set or removed (nullopt) for its lifetime; each gets
// its former value, or its absence, back at the end.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment();
    ScopedEnvironment& Set(const std::string& name, const std::optional<std::string>& value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Raises std::runtime_error (the path and the system's reason) when the bytes
// cannot all be written.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
