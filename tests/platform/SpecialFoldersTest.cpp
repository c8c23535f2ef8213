/*
 * Checks that ResolveSpecialFolder returns the folders a TempFolders object sets up, and that it
 * falls back to the XDG folders under HOME when the program's own variables are unset. The second
 * test changes process-wide environment variables and sets HOME back at its end.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "FileUtils.h"
#include "SpecialFolders.h"
#include "TempFolders.h"

TEST(SpecialFolders, VariablesNameEachFolderAndAreCreated) {
    TempFolders t;
    EXPECT_EQ(ResolveSpecialFolder(SpecialFolder::AppData), t.AppData());
    EXPECT_EQ(ResolveSpecialFolder(SpecialFolder::CommonAppData), t.CommonAppData());
    EXPECT_EQ(ResolveSpecialFolder(SpecialFolder::Personal), t.Documents());
    EXPECT_EQ(ResolveSpecialFolder(SpecialFolder::CommonDocuments), t.CommonDocuments());
    EXPECT_TRUE(DirectoryExists(t.CommonDocuments()));
}

TEST(SpecialFolders, FallBackToTheXdgFoldersOfHome) {
    TempFolders t;
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("PLANORA_COMMON_APPDATA");
    unsetenv("PLANORA_DOCUMENTS");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", (t.Root() + "/home/").c_str(), 1);
    // The trailing slash of HOME is dropped: HOME set to Root()+"/home/" gives
    // Root()+"/home/.local/share", with no doubled slash.
    EXPECT_EQ(ResolveSpecialFolder(SpecialFolder::CommonAppData), t.Root() + "/home/.local/share");
    EXPECT_EQ(ResolveSpecialFolder(SpecialFolder::Personal), t.Root() + "/home/Documents");
    // When XDG_DATA_HOME is set, it takes precedence over the HOME fallback, and its trailing
    // slash is dropped as well.
    setenv("XDG_DATA_HOME", (t.Root() + "/data/").c_str(), 1);
    EXPECT_EQ(ResolveSpecialFolder(SpecialFolder::CommonAppData), t.Root() + "/data");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", oldHome.c_str(), 1);
}
