#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Exceptions.h"
#include "FileUtils.h"
#include "PlanoraData.h"
#include "ScriptedPrompts.h"
#include "TempFolders.h"
#include "VistaPaths.h"

namespace {
class DataModuleTest : public ::testing::Test {
protected:
    void SetUp() override { TVistaPaths::ResetForTests(); }
    void TearDown() override { TVistaPaths::ResetForTests(); }
    TempFolders folders;
};
}  // namespace

TEST_F(DataModuleTest, FirstStartCreatesTheFoldersAndNamesTheDefaultConfiguration) {
    std::string programFolder = folders.Path("bin");
    ForceDirectories(programFolder);
    TPlanoraData data(programFolder);
    std::string base = folders.CommonAppData() + "/Brivon Zodudevidez";
    EXPECT_TRUE(DirectoryExists(base + "/Planora/Configuraciones"));
    EXPECT_EQ(data.ConfigFolder, base + "/Planora/Configuraciones");
    EXPECT_EQ(data.AppFolder, base + "/Planora/");
    EXPECT_EQ(data.ProductCode, "QTRV");
    EXPECT_EQ(data.ConfigIni->FileName(), data.ConfigFolder + "/ConfigPlanora.ini");
    EXPECT_EQ(data.ProgramIni->FileName(), programFolder + "/Planora.ini");
    EXPECT_FALSE(FileExists(data.ConfigIni->FileName()));
    EXPECT_FALSE(FileExists(data.ProgramIni->FileName()));
    EXPECT_TRUE(data.VersionInfo1->Enabled());
}

TEST_F(DataModuleTest, ProgramIniNamesTheCurrentConfiguration) {
    std::string programFolder = folders.Path("bin");
    ForceDirectories(programFolder);
    WriteFile(programFolder + "/Planora.ini", "[GENERAL]\r\nDEFECTO=Empresa Dos.ini\r\n");
    TPlanoraData data(programFolder);
    EXPECT_EQ(data.ConfigIni->FileName(), data.ConfigFolder + "/Empresa Dos.ini");
}

TEST_F(DataModuleTest, AFolderThatCannotBeCreatedIsReportedAndTheIniObjectsStillExist) {
    // A file where the base folder should be.
    WriteFile(folders.CommonAppData() + "/Brivon Zodudevidez", "not a folder");
    ScriptedPrompts prompts;
    prompts.ExpectPrefix("Error", "No se ha podido crear la carpeta ");
    prompts.ExpectPrefix("Error", "No se ha podido crear la carpeta ");
    TPlanoraData data(folders.Path("bin"));
    ASSERT_TRUE(data.ConfigIni);
    ASSERT_TRUE(data.ProgramIni);
    EXPECT_EQ(data.ConfigIni->ReadString("GENERAL", "Ruta Fichero", "x"), "x");
}

TEST(ParseAmountText, DisplayedTextsToNumbers) {
    struct {
        const char* text;
        double value;
    } cases[] = {{"", 0},          {" 12,50 ", 12.5},   {"1.000", 1000},       {"12.5", 125},
                 {"1.234,56 €", 1234.56}, {"-1.234,56€", -1234.56}, {"€", 0}, {"0,005", 0.005}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TPlanoraData::ParseAmountText(c.text), c.value) << c.text;
    for (const char* bad : {"abc", "   ", "inf", "nan", "12,5,3", "1e999"})
        EXPECT_THROW(TPlanoraData::ParseAmountText(bad), EConvertError) << bad;
}

TEST(FindItemPosition, FromTheStartIndexCaseIgnored) {
    TStringList l;
    for (const char* s : {"A", "B", "a"}) l.Add(s);
    struct {
        int start;
        const char* text;
        int result;
    } cases[] = {{1, "A", 2}, {3, "A", -1}, {0, "A", 1}, {0, "b", 2}, {0, "x", -1}, {2, "A", 1}, {9, "A", -1}};
    for (const auto& c : cases) EXPECT_EQ(TPlanoraData::FindItemPosition(l, c.start, c.text), c.result) << c.start;
}

TEST(CleanTaxId, RemovesPunctuationButNotInnerBlanks) {
    EXPECT_EQ(TPlanoraData::CleanTaxId("  B-12.345.678 "), "B12345678");
    EXPECT_EQ(TPlanoraData::CleanTaxId("./\"-"), "");
    EXPECT_EQ(TPlanoraData::CleanTaxId("X 12/3"), "X 123");
}
