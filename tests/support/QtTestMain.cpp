// The main of GUI tests: a TQtApplication on the offscreen platform (never a
// real display) with the Qt message-loop hooks installed, then every test.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Choosers.h"
#include "Prompt.h"
#include "QtApplication.h"
#include "Shell.h"

int main(int argc, char** argv) {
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
    return result;
}
