/*
 * Tests the data module TPlanoraData and its static text helpers. Building a module works out
 * folders under the temporary common application-data folder, creates them, and names its two ini
 * files without writing them; a folder that cannot be created is reported through a box.
 * TVistaPaths is reset around each test so that paths computed in one test do not carry over. The
 * other tests call the static parsers directly: comma-decimal amounts, dates and date-times under
 * a frozen clock, case-blind list search from a start index, and tax-id cleaning.
 */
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

// AppFolder keeps a trailing slash and ConfigFolder has none; neither ini file exists afterwards,
// because construction only names them.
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

// The DEFECTO key under GENERAL in the program ini names the configuration file, which is then
// looked up inside ConfigFolder.
TEST_F(DataModuleTest, ProgramIniNamesTheCurrentConfiguration) {
    std::string programFolder = folders.Path("bin");
    ForceDirectories(programFolder);
    WriteFile(programFolder + "/Planora.ini", "[GENERAL]\r\nDEFECTO=Empresa Dos.ini\r\n");
    TPlanoraData data(programFolder);
    EXPECT_EQ(data.ConfigIni->FileName(), data.ConfigFolder + "/Empresa Dos.ini");
}

// Each folder that cannot be created shows its own box, and two are expected here; construction
// still finishes, leaving both ini objects in place.
TEST_F(DataModuleTest, AFolderThatCannotBeCreatedIsReportedAndTheIniObjectsStillExist) {
    // A file where the base folder should be.
    WriteFile(folders.CommonAppData() + "/Brivon Zodudevidez", "not a folder");
    ScriptedPrompts prompts;
    prompts.ExpectPrefix("Error", "No se ha podido crear la carpeta ");
    prompts.ExpectPrefix("Error", "No se ha podido crear la carpeta ");
    TPlanoraData data(folders.Path("bin"));
    ASSERT_TRUE(data.ConfigIni);
    ASSERT_TRUE(data.ProgramIni);
    // Nothing can be read from the configuration, so ReadString returns the default it was given.
    EXPECT_EQ(data.ConfigIni->ReadString("GENERAL", "Ruta Fichero", "x"), "x");
}

// Points group thousands and the comma is the decimal mark: "1.234.567,89" gives 1234567.89. Outer
// blanks, a euro sign and a leading sign are allowed, and an empty text or a lone "€" gives 0.
TEST(ParseAmountText, DisplayedTextsToNumbers) {
    struct {
        const char* text;
        double value;
    } cases[] = {{"", 0},
                 {" 12,50 ", 12.5},
                 {"1.000", 1000},
                 {"1.234.567,89", 1234567.89},
                 {"1.234,56 €", 1234.56},
                 {"-1.234,56€", -1234.56},
                 {"€", 0},
                 {"0,005", 0.005},
                 {"+12.345", 12345},
                 {"999.999,5", 999999.5}};
    // EXPECT_DOUBLE_EQ allows a few units of rounding, so results such as 0.005 need not match the
    // literal bit for bit.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TPlanoraData::ParseAmountText(c.text), c.value) << c.text;
    // A point that is not between groups of three digits before the decimal
    // comma is another locale's decimal point: not an amount, never 10 times it.
    for (const char* bad : {"abc", "   ", "inf", "nan", "12,5,3", "1e999", "12.5", "1234.5", "1.23", "1.0000",
                            "1234.567", ".500", "1.000.", "1..000", "1.000,5.0", "1,234.56", "1.2a4", "-.5"})
        EXPECT_THROW(TPlanoraData::ParseAmountText(bad), EConvertError) << bad;
}

// The clock is fixed so that results which may depend on today, such as two-digit years, stay
// stable: here "24" gives 2024 while "99" and "75" give 1999 and 1975. Month names are Spanish
// abbreviations accepted only between '-', mixed separators are refused, and 29/02 passes only in
// a leap year.
TEST(TryParseDateText, AcceptedFormsAndEverythingElse) {
    SetClockForTests(EncodeDate(2025, 3, 31));
    struct {
        const char* text;
        int y, m, d;  // y = 0: not a date
    } cases[] = {
        {"15/03/2024", 2024, 3, 15},
        {"5-3-2024", 2024, 3, 5},
        {"15.03.24", 2024, 3, 15},
        {" 01/02/99 ", 1999, 2, 1},
        {"15-mar-24", 2024, 3, 15},
        {"15-MAR-2024", 2024, 3, 15},
        {"1-Dic-75", 1975, 12, 1},
        {"2024-03-15", 2024, 3, 15},
        {"29/02/2024", 2024, 2, 29},
        {"15-mar", 0, 0, 0},
        {"15/03", 0, 0, 0},
        {"29/02/2023", 0, 0, 0},
        {"2024/03/15", 0, 0, 0},
        {"15/mar/24", 0, 0, 0},
        {"15-marzo-24", 0, 0, 0},
        {"15/03-2024", 0, 0, 0},
        {"15/03/2024 10:30", 0, 0, 0},
        {"mañana", 0, 0, 0},
        {"15/03/202", 0, 0, 0},
        {"", 0, 0, 0},
        {"2024-3-15x", 0, 0, 0},
        {"32/01/2024", 0, 0, 0},
        {"123/01/2024", 0, 0, 0},
        // Years before 1900 are slips, never dates of the accounts.
        {"01/01/1900", 1900, 1, 1},
        {"31/12/9999", 9999, 12, 31},
        {"15/01/0025", 0, 0, 0},
        {"0001-01-15", 0, 0, 0},
        {"1899-12-31", 0, 0, 0},
        {"31-dic-1899", 0, 0, 0},
    };
    for (const auto& c : cases) {
        TDateTime d = -1;
        bool ok = TPlanoraData::TryParseDateText(c.text, d);
        EXPECT_EQ(ok, c.y != 0) << c.text;
        if (ok && c.y) {
            EXPECT_EQ(d, EncodeDate(c.y, c.m, c.d)) << c.text;
        }
    }
    // Restoring the real clock keeps the frozen date out of later tests; a failed EXPECT does not
    // return early, so this line still runs.
    SetClockForTests(std::nullopt);
}

// Blanks separate the time from the date, and an hour alone is accepted; an hour past 23, a fourth
// time field, a trailing colon or words are refused.
TEST(TryParseDateTimeText, ADateOptionallyFollowedByATime) {
    SetClockForTests(EncodeDate(2025, 3, 31));
    struct {
        const char* text;
        bool ok;
        // The default member initialisers let the failing cases give just the text and false.
        int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0;
    } cases[] = {
        {"15/03/2024", true, 2024, 3, 15, 0, 0, 0},
        {"15/03/2024 10:30", true, 2024, 3, 15, 10, 30, 0},
        {" 2024-03-15  7:05:09 ", true, 2024, 3, 15, 7, 5, 9},
        {"15-mar-24 10", true, 2024, 3, 15, 10, 0, 0},
        // No year: the current one must not be made up.
        {"15/03", false},
        {"15/03 10:30", false},
        {"15/03/0024 10:30", false},
        {"15/03/2024 25:00", false},
        {"15/03/2024 10:30:15:01", false},
        {"15/03/2024 10:", false},
        {"15/03/2024 diez", false},
        {"", false},
    };
    for (const auto& c : cases) {
        TDateTime d = -1;
        EXPECT_EQ(TPlanoraData::TryParseDateTimeText(c.text, d), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(d, EncodeDate(c.y, c.m, c.d) + EncodeTime(c.h, c.n, c.s, 0)) << c.text;
        }
    }
    SetClockForTests(std::nullopt);
}

// The list is A, B, a, and the result counts from the start index starting at 1: from start 1 the
// "a" at index 2 is at position 2, and from start 2 it is at position 1. A start at or past the
// end gives -1.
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

// Outer blanks are trimmed and '-', '.', '/' and '"' are dropped, while an inner blank stays: "X
// 12/3" becomes "X 123".
TEST(CleanTaxId, RemovesPunctuationButNotInnerBlanks) {
    EXPECT_EQ(TPlanoraData::CleanTaxId("  B-12.345.678 "), "B12345678");
    EXPECT_EQ(TPlanoraData::CleanTaxId("./\"-"), "");
    EXPECT_EQ(TPlanoraData::CleanTaxId("X 12/3"), "X 123");
}
