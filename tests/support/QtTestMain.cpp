// The main of GUI tests: a TQtApplication on the offscreen platform (never a
// real display) with the Qt message-loop hooks installed, then every test.
#include <gtest/gtest.h>

#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Choosers.h"
#include "Prompt.h"
#include "QtApplication.h"
#include "Shell.h"

namespace {
// Qt keeps the file chooser's history and other settings in the user's
// configuration folder: the tests get a home of their own, removed at the end,
// so the user's files are never touched.
std::string MakePrivateHome() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/planora-home-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    ::setenv("HOME", pattern.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (pattern + "/.cache").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (pattern + "/.local/state").c_str(), 1);
    return pattern;
}
}  // namespace

int main(int argc, char** argv) {
    const std::string home = MakePrivateHome();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A language other than "C", as on a desktop, so that what Qt hands the
    // C library from the environment shows in the tests.
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::testing::InitGoogleTest(&argc, argv);
    TQtApplication app(argc, argv);
    InstallQtPlatform();
    // No modal box, file dialog or desktop program in a test: the scripted
    // doubles answer, and anything unscripted gets the non-blocking fallbacks.
    SetPromptService(nullptr);
    SetChooserService(nullptr);
    SetShellOpenHandler({});
    int result = RUN_ALL_TESTS();
    UninstallQtPlatform();
    QDir(QString::fromStdString(home)).removeRecursively();
    return result;
}
