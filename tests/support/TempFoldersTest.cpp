// The test folders' own helpers: a write that does not reach the disk stops
// the test at once, naming the file and the reason.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "TempFolders.h"

TEST(TempFoldersWriteFile, FailsAtOnceWithThePathAndTheReason) {
    TempFolders folders;
    const struct {
        std::string path;
        int err;
    } cases[] = {
        {"/dev/full", ENOSPC},  // a full disk
        {folders.Path("falta/a.txt"), ENOENT},
        {folders.Root(), EISDIR},
    };
    for (const auto& c : cases) {
        try {
            WriteFile(c.path, "datos");
            ADD_FAILURE() << c.path << " was written";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "WriteFile: cannot write " + c.path + ": " + std::strerror(c.err));
        }
    }
    WriteFile(folders.Path("a.txt"), std::string("con\0nulo", 8));
    EXPECT_EQ(ReadFile(folders.Path("a.txt")), std::string("con\0nulo", 8));
}
