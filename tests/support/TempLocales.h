#pragma once
// Locales the machine may lack (tr_TR.UTF-8, say), compiled with localedef
// into a temporary folder, for child processes run with LOCPATH set to it.
// No root is needed: the sources come with Debian's "locales" package.
#include <string>

class TempLocales {
public:
    TempLocales();   // an empty folder
    ~TempLocales();  // removes it
    TempLocales(const TempLocales&) = delete;
    TempLocales& operator=(const TempLocales&) = delete;

    // Compiles NAME ("xx_XX.UTF-8") into the folder, once. False, with
    // localedef's reason in *why, when it cannot be made here; then, when
    // PLANORA_REQUIRE_LOCALES is set (scripts/test.sh sets it after installing
    // the locales' sources), the running test fails as well, so a machine
    // without them is not taken for one where the locale tests passed.
    bool Make(const std::string& name, std::string* why = nullptr);
    // The value for LOCPATH.
    const std::string& LocPath() const { return root_; }

private:
    std::string root_;
};
