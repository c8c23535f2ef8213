#include <gtest/gtest.h>

#include "ColumnAssignment.h"
#include "ColumnHeaders.h"
#include "IniFiles.h"
#include "MsOffice.h"
#include "PrincipalLogic.h"
#include "TempFolders.h"
#include "UiTestEnvironment.h"

using namespace columns;

TEST(ColumnHeaders, OffersNormaliseNameEmptyColumnsAndSetRepeatsApart) {
    struct Case {
        std::vector<std::string> cells;
        std::vector<std::string> offers;
    } cases[] = {
        {{"Fecha", "", "Importe"}, {"Fecha", "Columna B", "Importe"}},
        {{"Base\r\nimponible", "Tipo\tIVA", "a\nb"}, {"Base  imponible", "Tipo IVA", "a b"}},
        // The second and third "Importe" (case ignored) carry their column.
        {{"Importe", "Cuenta", "IMPORTE", "importe"}, {"Importe", "Cuenta", "IMPORTE (C)", "importe (D)"}},
        // A header split over lines repeats the same header typed on one line.
        {{"Base imponible", "Base\nimponible"}, {"Base imponible", "Base imponible (B)"}},
        {{"Ñandú", "ñANDÚ"}, {"Ñandú", "ñANDÚ (B)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(HeaderOffers(c.cells), c.offers) << c.cells[0];

    std::vector<std::string> many(28, "x");
    auto offers = HeaderOffers(many);
    EXPECT_EQ(offers[26], "x (AA)");
    EXPECT_EQ(offers[27], "x (AB)");
}

TEST(ColumnHeaders, FindColumnIndexIgnoresCaseAndMapsARepeatToItsColumn) {
    std::vector<std::string> headers = HeaderOffers({"Fecha", "Importe", "Cuenta", "Importe"});
    struct Case {
        std::string saved;
        int index;
    } cases[] = {{"Fecha", 0},       {"fecha", 0},    {"IMPORTE", 1}, {"Importe (D)", 3},
                 {"importe (d)", 3}, {"Cuenta ", -1}, {"Total", -1},  {"", -1}};
    for (const Case& c : cases) EXPECT_EQ(FindColumnIndex(headers, c.saved), c.index) << c.saved;
}

TEST(ColumnHeaders, QuotingKeepsApostrophesThroughTheIniFile) {
    TempFolders folders;
    TIniFile ini(folders.Path("c.ini"));
    for (std::string header : {"O'Brien", "", "'", "a''b", "Nº FACTURA", "'quoted'"}) {
        ini.WriteString("EMITIDAS", "NOMBRE CLIENTE", QuoteColumnValue(header));
        EXPECT_EQ(UnquoteColumnValue(ini.ReadString("EMITIDAS", "NOMBRE CLIENTE", "?")), header) << header;
    }
    EXPECT_EQ(QuoteColumnValue("O'Brien"), "'O''Brien'");
    EXPECT_EQ(QuoteColumnValue(""), "''");
    EXPECT_NE(ReadFile(folders.Path("c.ini")).find("NOMBRE CLIENTE='''quoted'''"), std::string::npos);
}

TEST(ColumnHeaders, SectionLinesSkipUnchosenFieldsAndUndoDoubledQuotes) {
    TempFolders folders;
    WriteFile(folders.Path("c.ini"),
              "[EMITIDAS]\r\nFECHA=''\r\nFECHA='Fecha'\r\nNIF/CIF='O''Brien'\r\nsin igual\r\nTOTAL=\r\nBASE=x=y\r\n");
    TIniFile ini(folders.Path("c.ini"));
    auto lines = ReadColumnSection(ini, "emitidas");
    // As the class library reads a section: a repeated key gives its first
    // value, a line without "=" is a key without value.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Key, "NIF/CIF");
    EXPECT_EQ(lines[0].Value, "O'Brien");
    EXPECT_EQ(lines[1].Key, "BASE");
    EXPECT_EQ(lines[1].Value, "x=y");
}

TEST(ColumnHeaders, ColumnLettersToNumbers) {
    struct Case {
        std::string text;
        int index;
    } cases[] = {{"A", 1},   {"b", 2},    {"Z", 26}, {"AA", 27}, {"az", 52}, {"ZZ", 702}, {"AAA", 703}, {"XFD", 16384},
                 {"XFE", 0}, {"AAAA", 0}, {"", 0},   {"1", 0},   {"A1", 0},  {" A", 0},   {"Ñ", 0}};
    for (const Case& c : cases) EXPECT_EQ(ColumnLetterToIndex(c.text), c.index) << c.text;
    for (int i : {0, 25, 26, 701, 702}) EXPECT_EQ(ColumnLetterToIndex(ColumnIndexToLetters(i)), i + 1) << i;
    EXPECT_EQ(ColumnIndexToLetters(26), "AA");
}

TEST(ColumnAssignmentLogic, HidesTheAccountRowOnlyForItsTypesSeparateRegister) {
    struct Case {
        const char* name;
        TVatRegisterBoxes boxes;
        bool hidden;
    } cases[] = {
        {"EMITIDAS", {true, false, false}, true},        {"EMITIDAS", {false, true, true}, false},
        {"RECIBIDAS", {false, true, false}, true},       {"RECIBIDAS", {true, false, true}, false},
        {"BIENESINVERSION", {false, false, true}, true}, {"BIENESINVERSION", {true, true, false}, false},
        {"LIBRODIARIO", {true, true, true}, false},      {"PLANCONTABLE", {true, true, true}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TColumnAssignment::RowHidden(c.name, 3, c.boxes), c.hidden) << c.name;
        for (int other : {0, 2, 4}) EXPECT_FALSE(TColumnAssignment::RowHidden(c.name, other, c.boxes)) << c.name;
    }
}

TEST(ColumnAssignmentLogic, ProposesTheFirstSavedHeaderThatExists) {
    TColumnAssignment a("EMITIDAS", {"FECHA", "TOTAL", "NIF/CIF", "CUENTA"}, {"", "Fecha", "IMPORTE", "Nif", "Cuenta"},
                        {});
    a.Propose({{"FECHA", "No existe"},
               {"FECHA", "fecha"},
               {"FECHA", "Nif"},
               {"TOTAL", "importe"},
               {"nif/cif", "Nif"},
               {"", "Cuenta"}});
    std::vector<int> selected;
    for (const auto& r : a.Rows()) selected.push_back(r.Selected);
    // Keys compare exactly: "nif/cif" is not the caption "NIF/CIF".
    EXPECT_EQ(selected, (std::vector<int>{1, 2, -1, -1}));
}

TEST(CountLabel, RecordsForOneSheetSheetsForMore) {
    EXPECT_EQ(CountLabelText(1, 101), "100 Registros");
    EXPECT_EQ(CountLabelText(0, 1), "0 Registros");
    EXPECT_EQ(CountLabelText(3, 500), "3 Hojas");
    EXPECT_EQ(CountLabelText(2, 0), "2 Hojas");
}

TEST(ColumnHeaders, HeaderRowOfAWorkbook) {
    TempFolders folders;
    std::string path = folders.Path("h.xlsx");
    WriteWorkbook(path, {{{"título"}, {"Fecha", "", "Importe\nneto", "IMPORTE NETO", "Cuenta"}, {"1", "2", "3"}}});
    TExcel book;
    ASSERT_TRUE(book.Open(AnsiString::FromUtf8(path)));
    EXPECT_EQ(ReadHeaderRow(book, 2, 6), (std::vector<std::string>{"Fecha", "Columna B", "Importe neto",
                                                                   "IMPORTE NETO (D)", "Cuenta", "Columna F"}));
    // The column of a saved header, as a conversion finds it.
    EXPECT_EQ(FindColumnIndex(ReadHeaderRow(book, 2, 5), "importe neto (d)"), 3);
}
