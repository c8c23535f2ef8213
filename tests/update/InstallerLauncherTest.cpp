#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "FileUtils.h"
#include "InstallerLauncher.h"
#include "Shell.h"
#include "TempFolders.h"

TEST(InstallerLauncher, ProgramsRunDetachedOtherFilesGoToTheShell) {
    TempFolders folders(PLANORA_TEST_PROGRAMS_DIR);  // the script must run where it is written
    std::vector<std::string> opened;
    SetShellOpenHandler([&](const std::string& path) {
        opened.push_back(path);
        return true;
    });

    // A script as downloaded (not executable), in a folder whose name a shell would split or end at:
    // made executable and started without arguments. It finds its marker file in the environment it inherits.
    std::string folder = folders.Path("it's a \"dir\" $(x)");
    ASSERT_TRUE(ForceDirectories(folder));
    std::string script = folder + "/setup 1.4.9.0.sh";
    std::string marker = folders.Path("ran");
    ::setenv("PLANORA_TEST_MARKER", marker.c_str(), 1);
    WriteFile(script, "#!/bin/sh\necho \"$#\" > \"$PLANORA_TEST_MARKER\"\n");
    ::chmod(script.c_str(), 0644);
    EXPECT_TRUE(LaunchInstaller(script));
    for (int i = 0; i < 200 && ReadFile(marker).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFile(marker), "0\n");
    struct stat st {};
    ::stat(script.c_str(), &st);
    EXPECT_TRUE(st.st_mode & S_IXUSR);

    ::unsetenv("PLANORA_TEST_MARKER");

    std::string package = folder + "/planora 1.4.9.0.deb";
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
