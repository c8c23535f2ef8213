#pragma once
// Writes a version block in the system's binary form, so that our own
// programs carry the same version information a Windows executable does.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "VersionBlock.h"

namespace versioninfo {

struct StringTable {
    std::uint16_t Language = 0;
    std::uint16_t CodePage = 0;
    // Key and value pairs in UTF-8, in the order written.
    std::vector<std::pair<std::string, std::string>> Strings;
};

struct VersionBlockContents {
    FixedFileInfo Fixed;  // the signature and structure version are filled in when zero
    // One string table per translation; the translation list follows their order.
    std::vector<StringTable> Tables;
};

std::string BuildVersionBlock(const VersionBlockContents& contents);

// "1.2.3.4" (missing parts are 0) as the two fixed-part fields; false when a
// part is not a number from 0 to 65535.
bool ParseVersionNumbers(const std::string& text, std::uint32_t& ms, std::uint32_t& ls);

}  // namespace versioninfo
