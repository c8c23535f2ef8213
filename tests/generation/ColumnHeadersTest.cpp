#include <gtest/gtest.h>

#include <optional>

#include "AssignedColumns.h"
#include "ColumnAssignment.h"
#include "ColumnHeaders.h"
#include "IniFiles.h"
#include "MsOffice.h"
#include "PrincipalLogic.h"
#include "RecordKinds.h"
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

// The dialog's list finds a saved header where the list of offers does,
// without making each offer: the empty choice first, then one per column.
TEST(ColumnHeaders, FindColumnIndexIgnoresCaseAndMapsARepeatToItsColumn) {
    const std::vector<std::string> cells = {"Fecha", "Importe",   "Cuenta",  "Importe",
                                            "",      "Columna E", "importe", "a (B)"};
    std::vector<std::string> headers = HeaderOffers(cells);
    const THeaderList list(THeaderRow(cells), true);
    struct Case {
        std::string saved;
        int index;
    } cases[] = {{"Fecha", 0},       {"fecha", 0},        {"IMPORTE", 1},    {"Importe (D)", 3}, {"importe (d)", 3},
                 {"Cuenta ", -1},    {"Total", -1},       {"", -1},          {"columna e", 4},   {"Columna F", -1},
                 {"Importe (G)", 6}, {"Importe (B)", -1}, {"Importe (", -1}, {"a (B)", 7},       {"Cuenta (C)", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(FindColumnIndex(headers, c.saved), c.index) << c.saved;
        EXPECT_EQ(list.Find(c.saved), c.index < 0 ? -1 : c.index + 1) << c.saved;
    }
    ASSERT_EQ(list.size(), headers.size() + 1);
    EXPECT_EQ(list[0], "");
    for (std::size_t i = 0; i < headers.size(); ++i) EXPECT_EQ(list[i + 1], headers[i]) << i;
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
    // A conversion keeps the offers of the columns it found alone.
    TConversionHeaders conversion(book, 2, 6);
    for (const char* saved : {"importe neto (d)", "columna b", "Cuenta", "Nombre"})
        EXPECT_EQ(conversion.Find(saved), FindColumnIndex(ReadHeaderRow(book, 2, 6), saved)) << saved;
    EXPECT_EQ(conversion.Names(), (std::vector<std::string>{"", "Columna B", "", "IMPORTE NETO (D)", "Cuenta", ""}));
}

// A header chosen in the column dialog, checked against the header row read
// again: a header one column alone has follows that column; one several
// columns share (before or after), or an empty one, must still lead to the
// very column chosen.
TEST(AssignedColumns, AChoiceStillLeadsToTheColumnChosenOrSaysWhatBecameOfIt) {
    using Cells = std::vector<std::string>;
    // C holds the customer's name, E its code: both headed "Cliente" (the
    // dialog offers "Cliente" and "Cliente (E)"); F is the column after the used range.
    const Cells twins = {"Fecha", "Factura", "Cliente", "Total", "Cliente", ""};
    const Cells single = {"Fecha", "Factura", "Cliente", "Total", "Código", ""};
    const auto gone = TColumnChange::Gone;
    const auto moved = TColumnChange::Moved;
    const auto repointed = TColumnChange::Repointed;
    const auto unclear = TColumnChange::Unclear;
    // Past 3,000 columns the columns are not followed.
    Cells wide(3001, "Importe");
    wide.insert(wide.begin(), "Fecha");
    wide.push_back("");
    Cells wider = wide;
    wider.insert(wider.begin(), "Nota");
    struct Case {
        const char* what;
        Cells dialog, now;
        std::string header;  // chosen for NOMBRE CLIENTE
        std::optional<TColumnChange> change;
    } cases[] = {
        {"sin cambios, la primera", twins, twins, "Cliente", std::nullopt},
        {"sin cambios, la segunda", twins, twins, "Cliente (E)", std::nullopt},
        // The code would be booked as the name.
        {"la primera quitada", twins, {"Fecha", "Factura", "Total", "Cliente", ""}, "Cliente", gone},
        {"la primera quitada, la segunda elegida",
         twins,
         {"Fecha", "Factura", "Total", "Cliente", ""},
         "Cliente (E)",
         moved},
        {"la segunda quitada, la primera elegida",
         twins,
         {"Fecha", "Factura", "Cliente", "Total", ""},
         "Cliente",
         std::nullopt},
        {"la segunda quitada", twins, {"Fecha", "Factura", "Cliente", "Total", ""}, "Cliente (E)", gone},
        {"columna insertada antes de la segunda",
         twins,
         {"Fecha", "Factura", "Cliente", "Total", "Nota", "Cliente", ""},
         "Cliente (E)",
         moved},
        // The first still leads to the column chosen, wherever it went.
        {"columna insertada antes de las dos",
         twins,
         {"Fecha", "Nota", "Factura", "Cliente", "Total", "Cliente", ""},
         "Cliente",
         std::nullopt},
        {"columna insertada antes de las dos, la segunda elegida",
         twins,
         {"Fecha", "Nota", "Factura", "Cliente", "Total", "Cliente", ""},
         "Cliente (E)",
         moved},
        {"columnas quitada e insertada",
         twins,
         {"Fecha", "Cliente", "Nota", "Total", "Cliente", "Otra", ""},
         "Cliente (E)",
         std::nullopt},
        {"la primera renombrada, la segunda elegida",
         twins,
         {"Fecha", "Factura", "Nombre", "Total", "Cliente", ""},
         "Cliente (E)",
         repointed},
        {"repetida en mayúsculas",
         {"Fecha", "Cliente", "CLIENTE", ""},
         {"Nota", "Fecha", "Cliente", "CLIENTE", ""},
         "CLIENTE (C)",
         moved},
        // Repeated only after the dialog.
        {"otra Cliente antes",
         single,
         {"Cliente", "Fecha", "Factura", "Cliente", "Total", "Código", ""},
         "Cliente",
         moved},
        // "Nombre" renamed, or deleted and a "Cliente" inserted after the one chosen.
        {"otra Cliente renombrada antes",
         {"Fecha", "Nombre", "Cliente", ""},
         {"Fecha", "Cliente", "Cliente", ""},
         "Cliente",
         unclear},
        // A copy inserted before the one chosen (what inserting copied cells
        // does) or after it: the headers cannot tell which is the original.
        {"copia insertada junto a la elegida",
         single,
         {"Fecha", "Factura", "Cliente", "Cliente", "Total", "Código", ""},
         "Cliente",
         unclear},
        // One of two neighbours deleted: which one the headers cannot tell.
        {"dos juntas, una quitada, la primera elegida",
         {"Fecha", "Cliente", "Cliente", "Total", ""},
         {"Fecha", "Cliente", "Total", ""},
         "Cliente",
         unclear},
        {"dos juntas, una quitada, la segunda elegida",
         {"Fecha", "Cliente", "Cliente", "Total", ""},
         {"Fecha", "Cliente", "Total", ""},
         "Cliente (C)",
         unclear},
        {"dos pares, uno quitado",
         {"Fecha", "Base", "Cuota", "Base", "Cuota", ""},
         {"Fecha", "Base", "Cuota", ""},
         "Base",
         unclear},
        {"dos pares, uno quitado, la segunda elegida",
         {"Fecha", "Base", "Cuota", "Base", "Cuota", ""},
         {"Fecha", "Base", "Cuota", ""},
         "Base (D)",
         unclear},
        {"dos vacías juntas, una quitada",
         {"Fecha", "", "", "Total", ""},
         {"Fecha", "", "Total", ""},
         "Columna B",
         unclear},
        // The first dragged after the second: the second is now either.
        {"la primera llevada al final, la segunda elegida",
         twins,
         {"Fecha", "Factura", "Total", "Cliente", "Cliente", ""},
         "Cliente (E)",
         unclear},
        // Two equal ways of matching that both leave the chosen column where it was.
        {"dos juntas al final, una quitada, la primera elegida",
         {"Fecha", "Cliente", "Total", "Cliente", "Cliente", ""},
         {"Fecha", "Cliente", "Total", "Cliente", ""},
         "Cliente",
         std::nullopt},
        {"dos juntas al final, una quitada, la última elegida",
         {"Fecha", "Cliente", "Total", "Cliente", "Cliente", ""},
         {"Fecha", "Cliente", "Total", "Cliente", ""},
         "Cliente (E)",
         unclear},
        {"más de 3.000 columnas, sin cambios", wide, wide, "Importe (C)", std::nullopt},
        {"más de 3.000 columnas, una insertada", wide, wider, "Importe (C)", TColumnChange::Unchecked},
        {"otra Cliente después",
         single,
         {"Fecha", "Factura", "Cliente", "Total", "Cliente", ""},
         "Cliente",
         std::nullopt},
        // One column alone has it: found by its text wherever it went.
        {"única movida", single, {"cliente", "Código", "Fecha", "Total", "Factura", ""}, "Cliente", std::nullopt},
        {"única renombrada", single, {"Fecha", "Factura", "Nombre", "Total", "Código", ""}, "Cliente", gone},
        // An empty header names its position.
        {"vacía, columna insertada antes",
         {"Fecha", "", "Total", ""},
         {"Fecha", "Nota", "", "Total", ""},
         "Columna B",
         moved},
        // The column after the used range, empty and alone: it too names its position.
        {"vacía tras las usadas, columna insertada antes",
         {"Fecha", "Total", ""},
         {"Fecha", "Nota", "Total", ""},
         "Columna C",
         moved},
        {"vacía, ahora con encabezado",
         {"Fecha", "", "Total", ""},
         {"Fecha", "Nombre", "Total", ""},
         "Columna B",
         gone},
        // Without the dialog's row only whether it is offered counts.
        {"sin la fila del diálogo, ofrecida", {}, {"Fecha", "Cliente", "Cliente", ""}, "Cliente (C)", std::nullopt},
        {"sin la fila del diálogo, no ofrecida", {}, {"Fecha", "Cliente", ""}, "Cliente (C)", gone},
    };
    TempFolders folders;
    TIniFile ini(folders.Path("c.ini"));
    ini.WriteString("EMITIDAS", "FECHA", QuoteColumnValue("Fecha"));
    ini.WriteString("EMITIDAS", "NOTA", QuoteColumnValue("No es un campo"));
    for (const Case& c : cases) {
        ini.WriteString("EMITIDAS", "NOMBRE CLIENTE", QuoteColumnValue(c.header));
        const std::optional<TAssignedColumn> changed = FirstAssignedColumnChanged(ini, rtFactVenta, c.dialog, c.now);
        ASSERT_EQ(changed.has_value(), c.change.has_value()) << c.what;
        if (!changed) continue;
        EXPECT_EQ(changed->Field, "NOMBRE CLIENTE") << c.what;
        EXPECT_EQ(changed->Header, c.header) << c.what;
        EXPECT_EQ(changed->Change, *c.change) << c.what;
    }
}

TEST(AssignedColumns, MessagesSayWhatBecameOfTheColumn) {
    const std::string tail =
        " en el Excel del libro diario: se ha guardado de nuevo mientras se asignaban las columnas.\nNo se ha "
        "generado el fichero. Vuelva a generarlo para asignar las columnas de nuevo.";
    struct Case {
        TColumnChange change;
        std::string text;
    } cases[] = {
        {TColumnChange::Gone, "La columna \"Haber (H)\" asignada al campo IMPORTE HABER ya no está" + tail},
        {TColumnChange::Moved, "La columna \"Haber (H)\" asignada al campo IMPORTE HABER se ha movido" + tail},
        {TColumnChange::Repointed,
         "El encabezado \"Haber (H)\" asignado al campo IMPORTE HABER ya no señala la misma columna" + tail},
        {TColumnChange::Unclear,
         "Ya no se puede saber cuál es la columna \"Haber (H)\" asignada al campo IMPORTE HABER, entre varias con el "
         "mismo encabezado," +
             tail},
        {TColumnChange::Unchecked,
         "No se puede comprobar la columna \"Haber (H)\" asignada al campo IMPORTE HABER en el Excel del libro "
         "diario, de más de 3.000 columnas" +
             tail.substr(std::string(" en el Excel del libro diario").size())},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AssignedColumnMessage(rtLibroDiario, {"IMPORTE HABER", "Haber (H)", c.change}), c.text);
}
