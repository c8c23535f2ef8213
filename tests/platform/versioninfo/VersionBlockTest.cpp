#include <gtest/gtest.h>

#include <unistd.h>

#include "FileUtils.h"
#include "TempFolders.h"
#include "VersionBlock.h"
#include "VersionBlockWriter.h"
#include "VersionFixtures.h"

using namespace versioninfo;

namespace {

VersionBlockContents SampleContents() {
    VersionBlockContents c;
    c.Fixed.FileVersionMS = 0x00010002;
    c.Fixed.FileVersionLS = 0x00030004;
    c.Fixed.FileType = 1;
    c.Tables.push_back({0x0409, 1200, {{"CompanyName", "ABCDEF"}, {"ProductName", "Caño & Cía"}, {"Empty", ""}}});
    c.Tables.push_back({0x0C0A, 1252, {{"CompanyName", "Segunda"}}});
    return c;
}

std::string Text(std::string_view block, std::string_view path) {
    auto v = QueryValue(block, path);
    return v ? ValueText(*v) : std::string("<none>");
}

std::string FileBlock(const std::string& path) {
    auto block = ReadFileVersionBlock(path);
    return block ? *block : std::string();
}

// The byte offset of a UTF-16 key inside a block.
std::size_t FindKey(const std::string& block, const std::string& key) {
    std::string wide;
    for (char ch : key) {
        wide += ch;
        wide += '\0';
    }
    return block.find(wide);
}

}  // namespace

TEST(VersionBlock, QueriesTheBlockOurWriterMakes) {
    std::string block = BuildVersionBlock(SampleContents());
    auto fixed = QueryValue(block, "\\");
    ASSERT_TRUE(fixed);
    EXPECT_FALSE(fixed->IsText);
    FixedFileInfo f = ToFixedFileInfo(fixed->Bytes);
    EXPECT_EQ(f.Signature, kFixedFileInfoSignature);
    EXPECT_EQ(f.FileVersionMS, 0x00010002u);
    EXPECT_EQ(f.FileVersionLS, 0x00030004u);
    EXPECT_TRUE(QueryValue(block, ""));  // an empty path is the root too

    auto translation = QueryValue(block, "\\VarFileInfo\\Translation");
    ASSERT_TRUE(translation);
    EXPECT_EQ(translation->Bytes, std::string_view("\x09\x04\xB0\x04\x0A\x0C\xE4\x04", 8));

    EXPECT_EQ(Text(block, "\\StringFileInfo\\040904B0\\CompanyName"), "ABCDEF");
    EXPECT_EQ(Text(block, "\\stringfileinfo\\040904b0\\COMPANYNAME"), "ABCDEF");  // names without regard to case
    EXPECT_EQ(Text(block, "\\StringFileInfo\\040904B0\\ProductName"), "Caño & Cía");
    EXPECT_EQ(Text(block, "\\StringFileInfo\\040904B0\\Empty"), "");
    EXPECT_EQ(Text(block, "\\StringFileInfo\\0C0A04E4\\CompanyName"), "Segunda");
    EXPECT_EQ(Text(block, "\\StringFileInfo\\0C0A04E4\\ProductName"), "<none>");
    EXPECT_EQ(Text(block, "\\StringFileInfo\\041604B0\\CompanyName"), "<none>");
    EXPECT_EQ(Text(block, "\\Nothing"), "<none>");
}

TEST(VersionBlock, ReadsAResourceTheWindowsToolsMade) {
    std::string block = FileBlock(versionfixtures::Path("two_translations.dll"));
    ASSERT_FALSE(block.empty());
    FixedFileInfo f = ToFixedFileInfo(QueryValue(block, "\\")->Bytes);
    EXPECT_EQ(f.Signature, kFixedFileInfoSignature);
    EXPECT_EQ(f.FileVersionMS, 0x00010004u);
    EXPECT_EQ(f.FileVersionLS, 0x00080004u);
    EXPECT_EQ(f.ProductVersionMS, 0x00020003u);
    EXPECT_EQ(f.ProductVersionLS, 0x00040005u);
    EXPECT_EQ(f.FileFlagsMask, 0x3Fu);
    EXPECT_EQ(f.FileFlags, 0x2Fu);
    EXPECT_EQ(f.FileType, 2u);
    EXPECT_EQ(QueryValue(block, "\\VarFileInfo\\Translation")->Bytes,
              std::string_view("\x09\x04\xB0\x04\x0A\x0C\xE4\x04", 8));
    EXPECT_EQ(Text(block, "\\StringFileInfo\\040904B0\\ProductName"), "Prueba ñandú");
    EXPECT_EQ(Text(block, "\\StringFileInfo\\040904B0\\OriginalFileName"), "two.dll");
    EXPECT_EQ(Text(block, "\\StringFileInfo\\0C0A04E4\\CompanyName"), "Acme España");

    std::string exe = FileBlock(versionfixtures::Path("no_translation.exe"));
    ASSERT_FALSE(exe.empty());
    EXPECT_FALSE(QueryValue(exe, "\\VarFileInfo\\Translation"));
    EXPECT_EQ(Text(exe, "\\StringFileInfo\\000004B0\\ProductName"), "Sin traducciones");
}

TEST(VersionBlock, FilesWithoutABlockGiveNothing) {
    TempFolders temp;
    std::string stub(64, '\0');  // a 16-bit program: "MZ" and no PE header
    stub[0] = 'M';
    stub[1] = 'Z';
    WriteFile(temp.Path("old.exe"), stub);
    WriteFile(temp.Path("notes.txt"), "MZ is not enough\r\n");
    WriteFile(temp.Path("other.elf"), versionfixtures::MakeElfImage(".data", "x"));
    WriteFile(temp.Path("empty"), "");
    for (const std::string& path :
         {versionfixtures::Path("no_version.exe"), temp.Path("old.exe"), temp.Path("notes.txt"), temp.Path("other.elf"),
          temp.Path("empty"), temp.Path("missing.exe"), temp.Root(), std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(ReadFileVersionBlock(path));
    }
}

TEST(VersionBlock, ElfSectionHoldsTheBlock) {
    std::string block = BuildVersionBlock(SampleContents());
    EXPECT_EQ(FindVersionBlock(MemorySource(versionfixtures::MakeElfImage(".planora_version", block))), block);
    EXPECT_FALSE(FindVersionBlock(MemorySource(versionfixtures::MakeElfImage(".planora_versions", block))));
    EXPECT_FALSE(FindVersionBlock(MemorySource(versionfixtures::MakeElfImage(".planora_versio", block))));
}

TEST(VersionBlock, OwnProgramsCarryTheProjectBlock) {
    std::vector<std::string> programs{ApplicationExeName()};
    if (!versionfixtures::UiProgram().empty()) programs.push_back(versionfixtures::UiProgram());
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        std::string block = FileBlock(program);
        ASSERT_FALSE(block.empty());
        const std::string table = "\\StringFileInfo\\0C0A04E4\\";
        EXPECT_EQ(Text(block, table + "CompanyName"), PLANORA_EXPECTED_COMPANY);
        EXPECT_EQ(Text(block, table + "ProductName"), PLANORA_EXPECTED_PRODUCT);
        EXPECT_EQ(Text(block, table + "ProductVersion"), PLANORA_EXPECTED_VERSION);
        EXPECT_EQ(Text(block, table + "FileVersion"), PLANORA_EXPECTED_VERSION);
        EXPECT_EQ(Text(block, table + "LegalCopyright"), PLANORA_EXPECTED_COPYRIGHT);
        EXPECT_EQ(Text(block, table + "FileDescription"), PLANORA_EXPECTED_DESCRIPTION);
        EXPECT_EQ(Text(block, table + "Telefono"), PLANORA_EXPECTED_TELEPHONE);
        EXPECT_EQ(Text(block, table + "WWW"), PLANORA_EXPECTED_WWW);
        std::uint32_t ms = 0, ls = 0;
        ASSERT_TRUE(ParseVersionNumbers(PLANORA_EXPECTED_VERSION, ms, ls));
        FixedFileInfo f = ToFixedFileInfo(QueryValue(block, "\\")->Bytes);
        EXPECT_EQ(f.ProductVersionMS, ms);
        EXPECT_EQ(f.ProductVersionLS, ls);
        EXPECT_EQ(f.FileType, 1u);
    }
}

// A string value is read within the length its node declares, never on to
// the next node or past the block's end.
TEST(VersionBlock, TextStaysWithinItsDeclaredLength) {
    std::string block = BuildVersionBlock(SampleContents());
    std::size_t key = FindKey(block, "CompanyName");
    ASSERT_NE(key, std::string::npos);
    std::size_t node = key - 6;
    block[node + 2] = 2;  // two characters of "ABCDEF", no terminating zero among them
    block[node + 3] = 0;
    EXPECT_EQ(Text(block, "\\StringFileInfo\\040904B0\\CompanyName"), "AB");
    block[node + 2] = static_cast<char>(0xFF);  // far more than the node holds
    block[node + 3] = 0x7F;
    EXPECT_EQ(Text(block, "\\StringFileInfo\\040904B0\\CompanyName"), "ABCDEF");
}

// Every shortened or damaged block answers within its own bytes (the
// sanitizer build checks the reads).
TEST(VersionBlock, TruncatedOrDamagedBlocksAreSafe) {
    const std::vector<std::string> paths{"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904B0\\CompanyName",
                                         "\\StringFileInfo\\040904B0\\ProductName",
                                         "\\StringFileInfo\\0C0A04E4\\CompanyName"};
    for (const std::string& whole :
         {BuildVersionBlock(SampleContents()), FileBlock(versionfixtures::Path("two_translations.dll"))}) {
        ASSERT_FALSE(whole.empty());
        std::string full = Text(whole, paths[2]);
        for (std::size_t n = 0; n <= whole.size(); ++n) {
            std::string cut = whole.substr(0, n);  // its own buffer, so a read past it is caught
            for (const std::string& p : paths) {
                auto v = QueryValue(cut, p);
                if (!v) continue;
                ASSERT_GE(v->Bytes.data(), cut.data());
                ASSERT_LE(v->Bytes.data() + v->Bytes.size(), cut.data() + cut.size());
                ValueText(*v);
            }
            std::string company = Text(cut, paths[2]);
            if (company != "<none>") {
                EXPECT_EQ(full.compare(0, company.size(), company), 0) << n;
            }
        }
        for (std::size_t i = 0; i < whole.size(); ++i) {
            for (char b : {'\0', '\xFF', '\x07'}) {
                std::string damaged = whole;
                damaged[i] = b;
                for (const std::string& p : paths)
                    if (auto v = QueryValue(damaged, p)) ValueText(*v);
            }
        }
    }
}

TEST(VersionBlock, TruncatedImagesAreSafe) {
    std::string block = BuildVersionBlock(SampleContents());
    for (const std::string& image : {versionfixtures::MakeElfImage(".planora_version", block),
                                     versionfixtures::ReadAll(versionfixtures::Path("two_translations.dll"))}) {
        for (std::size_t n = 0; n < image.size(); n += 3) {
            std::string cut = image.substr(0, n);
            auto found = FindVersionBlock(MemorySource(cut));
            if (found) {
                EXPECT_LE(found->size(), n);
            }
        }
    }
}

TEST(VersionBlock, VersionNumbersFromText) {
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t ms, ls;
    } cases[] = {{"1.2.3.4", true, 0x00010002, 0x00030004},
                 {"7", true, 0x00070000, 0},
                 {"65535.0.1", true, 0xFFFF0000, 0x00010000},
                 {"65536.0.0.0", false, 0, 0},
                 {"1.2.3.4.5", false, 0, 0},
                 {"1..2", false, 0, 0},
                 {"", false, 0, 0},
                 {"1.a", false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::uint32_t ms = 0, ls = 0;
        EXPECT_EQ(ParseVersionNumbers(c.text, ms, ls), c.ok);
        if (c.ok) {
            EXPECT_EQ(ms, c.ms);
            EXPECT_EQ(ls, c.ls);
        }
    }
}
