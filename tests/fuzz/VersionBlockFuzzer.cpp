// Feeds arbitrary bytes to the version-block reader twice: as a file image
// (PE or ELF, whose block is then queried) and as a block itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "VersionBlock.h"

namespace {

void Probe(std::string_view block) {
    using namespace versioninfo;
    for (const char* path :
         {"\\", "", "\\VarFileInfo\\Translation", "\\StringFileInfo", "\\StringFileInfo\\000004B0\\ProductName",
          "\\StringFileInfo\\040904B0\\CompanyName", "\\StringFileInfo\\0C0A04E4\\FileVersion"}) {
        if (auto v = QueryValue(block, path)) {
            ValueText(*v);
            ToFixedFileInfo(v->Bytes);
        }
    }
    // Every translation the block lists, as the component reads them.
    auto t = QueryValue(block, "\\VarFileInfo\\Translation");
    if (!t) return;
    for (std::size_t i = 0; i + 4 <= t->Bytes.size() && i < 64; i += 4) {
        auto b = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(t->Bytes[i + k])); };
        char line[9];
        std::snprintf(line, sizeof line, "%.4X%.4X", b(0) | (b(1) << 8), b(2) | (b(3) << 8));
        for (const char* key : {"CompanyName", "ProductName", "Comments"})
            if (auto v = QueryValue(block, std::string("\\StringFileInfo\\") + line + "\\" + key)) ValueText(*v);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto block = versioninfo::FindVersionBlock(versioninfo::MemorySource(bytes))) Probe(*block);
    Probe(bytes);
    return 0;
}
