#include "VersionFixtures.h"

#include "Classes.h"

namespace versionfixtures {
namespace {
void Put(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
}  // namespace

std::string Path(const std::string& fileName) { return std::string(PLANORA_VERSIONINFO_FIXTURES) + "/" + fileName; }

std::string ReadAll(const std::string& path) { return ReadFileBytes(path); }

std::string UiProgram() { return PLANORA_UI_PROGRAM; }

std::string MakeElfImage(std::string_view sectionName, std::string_view contents) {
    std::string names;
    names += '\0';
    std::size_t dataName = names.size();
    names += sectionName;
    names += '\0';
    std::size_t namesName = names.size();
    names += ".shstrtab";
    names += '\0';

    std::size_t dataAt = 64;
    std::size_t namesAt = dataAt + contents.size();
    std::size_t headersAt = (namesAt + names.size() + 7) & ~std::size_t{7};

    std::string out;
    out +=
        "\x7F"
        "ELF";
    out += '\x02';  // 64-bit
    out += '\x01';  // little-endian
    out += '\x01';  // version
    out.append(9, '\0');
    Put(out, 1, 2);          // relocatable
    Put(out, 62, 2);         // x86-64
    Put(out, 1, 4);          // version
    Put(out, 0, 8);          // entry
    Put(out, 0, 8);          // program headers
    Put(out, headersAt, 8);  // section headers
    Put(out, 0, 4);          // flags
    Put(out, 64, 2);         // header size
    Put(out, 0, 2);
    Put(out, 0, 2);
    Put(out, 64, 2);  // section header size
    Put(out, 3, 2);   // section count
    Put(out, 2, 2);   // names section
    out += contents;
    out += names;
    out.resize(headersAt, '\0');
    auto header = [&out](std::size_t name, std::uint32_t type, std::size_t offset, std::size_t size) {
        Put(out, name, 4);
        Put(out, type, 4);
        Put(out, 0, 8);  // flags
        Put(out, 0, 8);  // address
        Put(out, offset, 8);
        Put(out, size, 8);
        Put(out, 0, 4);  // link
        Put(out, 0, 4);  // info
        Put(out, 1, 8);  // alignment
        Put(out, 0, 8);  // entry size
    };
    header(0, 0, 0, 0);
    header(dataName, 1, dataAt, contents.size());
    header(namesName, 3, namesAt, names.size());
    return out;
}

}  // namespace versionfixtures
