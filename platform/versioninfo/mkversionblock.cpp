// Build-time tool: writes the version block that the build embeds in a program.
//   planora_mkversionblock OUT --file-version 1.2.3.4 --product-version 1.2.3.4
//       [--translation 0C0A04E4] [--file-type 1] [KEY=VALUE ...]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "VersionBlockWriter.h"

namespace {
// Reports to standard error and answers exit status 2, which main returns on every failure.
int Fail(const std::string& why) {
    std::cerr << "planora_mkversionblock: " << why << "\n";
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Fail("usage: planora_mkversionblock OUT [options] [KEY=VALUE ...]");
    std::string outPath = argv[1];
    versioninfo::VersionBlockContents contents;
    // The operating-system field stays 0 (unknown): these are not Windows programs.
    contents.Fixed.FileType = 1;  // an application
    // A single string table, Spanish with code page 1252 unless --translation replaces them.
    // KEY=VALUE arguments fill it in order.
    versioninfo::StringTable table;
    table.Language = 0x0C0A;
    table.CodePage = 1252;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the following argument and moves past it. When none is left it answers an empty
        // string, which the version and translation checks then refuse.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "--file-version" || arg == "--product-version") {
            std::string v = next();
            std::uint32_t ms, ls;
            if (!versioninfo::ParseVersionNumbers(v, ms, ls)) return Fail("bad version: " + v);
            if (arg == "--file-version") {
                contents.Fixed.FileVersionMS = ms;
                contents.Fixed.FileVersionLS = ls;
            } else {
                contents.Fixed.ProductVersionMS = ms;
                contents.Fixed.ProductVersionLS = ls;
            }
        } else if (arg == "--translation") {
            std::string v = next();
            char* end = nullptr;
            unsigned long t = std::strtoul(v.c_str(), &end, 16);
            // Needs exactly eight hex digits, all consumed: "0C0A04E4" sets language 0x0C0A and
            // code page 0x04E4.
            if (v.size() != 8 || *end) return Fail("bad translation: " + v);
            table.Language = static_cast<std::uint16_t>(t >> 16);
            table.CodePage = static_cast<std::uint16_t>(t & 0xFFFF);
        } else if (arg == "--file-type") {
            contents.Fixed.FileType = static_cast<std::uint32_t>(std::strtoul(next().c_str(), nullptr, 10));
        } else if (auto eq = arg.find('='); eq != std::string::npos && eq > 0) {
            table.Strings.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
        } else {
            return Fail("unknown argument: " + arg);
        }
    }
    // The table is always added, so the block always carries string and translation parts, even
    // with no strings.
    contents.Tables.push_back(table);
    std::string block;
    try {
        block = versioninfo::BuildVersionBlock(contents);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    out.close();
    // Checked after close, so a failure to open, write or flush the file ends here.
    if (!out) return Fail("cannot write " + outPath);
    return 0;
}
