#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "FileUtils.h"
#include "InstallerLauncher.h"
#include "Shell.h"
#include "TempFolders.h"

TEST(InstallerLauncher, ProgramsRunDetachedOtherFilesGoToTheShell) {
    TempFolders folders;
    std::vector<std::string> opened;
    SetShellOpenHandler([&](const std::string& path) {
        opened.push_back(path);
        return true;
    });

    // A script as downloaded (not executable): made executable and started without arguments.
    std::string script = folders.Path("setup 1.4.9.0.sh");
    std::string marker = folders.Path("ran");
    WriteFile(script, "#!/bin/sh\necho \"$#\" > '" + marker + "'\n");
    ::chmod(script.c_str(), 0644);
    EXPECT_TRUE(LaunchInstaller(script));
    for (int i = 0; i < 200 && ReadFile(marker).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFile(marker), "0\n");
    struct stat st {};
    ::stat(script.c_str(), &st);
    EXPECT_TRUE(st.st_mode & S_IXUSR);

    std::string package = folders.Path("planora 1.4.9.0.deb");
    WriteFile(package, "!<arch>\n");
    EXPECT_TRUE(LaunchInstaller(package));
    EXPECT_EQ(opened, std::vector<std::string>{package});

    std::string broken = folders.Path("broken");
    WriteFile(broken, std::string("\x7f"
                                  "ELF",
                                  4) +
                          "not a program");
    EXPECT_FALSE(LaunchInstaller(broken));
    EXPECT_FALSE(LaunchInstaller(folders.Path("missing.exe")));
    EXPECT_FALSE(LaunchInstaller(folders.Root()));
    EXPECT_EQ(opened.size(), 1u);
    SetShellOpenHandler({});
}
