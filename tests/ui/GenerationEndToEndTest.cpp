// One whole generation through the replay of the main window: sales (one
// invoice over three rows, one completed through the lookup, one
// rectifying), a purchase with retention, a capital-goods invoice, a
// two-sheet journal with an opening and a closing entry and a two-row chart,
// compared byte for byte with golden/expected_suenlace.dat. That file is not
// the program's output: golden/make_expected.py lays every line out field by
// field from the record layouts, with each value worked out by hand from the
// rows below (its comments say how).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "FileUtils.h"
#include "GenerationReplay.h"
#include "GoldenCase.h"
#include "SysUtils.h"
#include "UiTestEnvironment.h"
#include "Workbook.h"
#include "WorkbookFixtures.h"

namespace {

// Runs the replay program on a script without a shell (the paths may hold any
// character), its output and errors into outputFile; its exit status, or -1
// when it did not start or did not end by itself.
int RunReplayProgram(const std::string& script, const std::string& outputFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string program = PLANORA_REPLAY_PROGRAM;
    std::string argument = script;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Golden(const std::string& name = "expected_suenlace.dat") {
    return ReadFile(std::string(PLANORA_GOLDEN_DIR) + "/" + name);
}

// Compares line by line first, so that a difference names its line and position.
void ExpectSameLines(const std::string& actual, const std::string& expected) {
    EXPECT_EQ(actual.size(), expected.size());
    for (std::size_t l = 0; l * 512 < std::min(actual.size(), expected.size()); ++l) {
        std::string a = actual.substr(l * 512, 512), e = expected.substr(l * 512, 512);
        if (a == e) continue;
        std::size_t p = 0;
        while (p < a.size() && a[p] == e[p]) ++p;
        ADD_FAILURE() << "line " << l + 1 << " differs at position " << p + 1 << "\n  got:      " << a.substr(0, 260)
                      << "\n  expected: " << e.substr(0, 260);
    }
    EXPECT_TRUE(actual == expected);
}

class GenerationEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = env.folders.Path("case");
        ForceDirectories(dir + "/out");
        WriteGoldenCase(dir);
    }

    const char* Script() const { return GoldenScript(); }

    UiEnvironment env;
    std::string dir;
};

}  // namespace

TEST_F(GenerationEndToEndTest, GoldenFile) {
    TReplayScript script = ParseReplayScript(Script(), dir);
    TReplayResult result = RunReplay(script);
    EXPECT_TRUE(result.Problems.empty()) << result.Problems.front();
    ASSERT_FALSE(result.Boxes.empty());
    EXPECT_EQ(result.Boxes.back().Caption, "Proceso finalizado");
    EXPECT_EQ(result.Boxes.back().Text, "El fichero se ha generado correctamente en la ruta " + dir + "/out");
    EXPECT_EQ(result.Boxes.size(), 4u);  // three warnings and the end message
    EXPECT_EQ(result.OutputFile, dir + "/out//suenlace.dat");

    const std::string expected = Golden();
    ASSERT_EQ(expected.size(), 20u * 512u);
    ExpectSameLines(ReadFile(result.OutputFile), expected);

    // Replayed again, the same case gives the same file.
    TReplayResult again = RunReplay(script);
    EXPECT_TRUE(again.Generated);
    EXPECT_TRUE(ReadFile(again.OutputFile) == expected);
}

TEST_F(GenerationEndToEndTest, TheReplayProgramWritesTheSameFile) {
    WriteFile(dir + "/case.json", Script());
    const std::string output = dir + "/boxes.txt";
    EXPECT_EQ(RunReplayProgram(dir + "/case.json", output), 0) << ReadFile(output);
    EXPECT_NE(ReadFile(output).find("Proceso finalizado | El fichero se ha generado correctamente en la ruta " + dir +
                                    "/out"),
              std::string::npos)
        << ReadFile(output);
    EXPECT_TRUE(ReadFile(dir + "/out/suenlace.dat") == Golden());

    // A cancelled column dialog: exit status 1, the file left as it was.
    WriteFile(dir + "/out/suenlace.dat", "OLD");
    std::string cancelled = Script();
    const std::size_t from = cancelled.find("{\"SUBCUENTA\"");
    const std::string last = "\"MUNICIPIO\": \"Municipio\"}";
    cancelled.replace(from, cancelled.find(last) + last.size() - from, "\"cancel\"");
    WriteFile(dir + "/cancel.json", cancelled);
    auto run = [&](const std::string& script) { return RunReplayProgram(script, "/dev/null"); };
    EXPECT_EQ(run(dir + "/cancel.json"), 1);
    // A script that is not valid: status 2.
    WriteFile(dir + "/bad.json", "{\"workbooks\": {\"ledger\": \"x.xlsx\"}}");
    EXPECT_EQ(run(dir + "/bad.json"), 2);
    EXPECT_EQ(ReadFile(dir + "/out/suenlace.dat"), "OLD");
}

// The user chose the workbooks, then saved the sales and journal books again
// (here: they held only a note when chosen) before pressing generate: the
// file is made from what they hold now, byte for byte the golden file.
TEST_F(GenerationEndToEndTest, WorkbooksSavedAgainAfterTheyWereChosenAreReadAgain) {
    for (const char* name : {"ventas", "diario"}) {
        ASSERT_TRUE(RenameFile(dir + "/" + name + ".xlsx", dir + "/" + name + "_guardado.xlsx"));
        WriteWorkbook(dir + "/" + name + ".xlsx", {{{"Pendiente de revisar"}, {"sin datos"}}});
    }
    nlohmann::ordered_json script = nlohmann::ordered_json::parse(Script());
    script["replace_before_generate"] = {{"sales", "ventas_guardado.xlsx"}, {"journal", "diario_guardado.xlsx"}};
    TReplayResult result = RunReplay(ParseReplayScript(script.dump(), dir));
    EXPECT_TRUE(result.Problems.empty()) << result.Problems.front();
    ASSERT_TRUE(result.Generated) << result.Boxes.back().Text;
    ExpectSameLines(ReadFile(result.OutputFile), Golden());
}

// The same books typed under English settings: dates and amounts are
// numbers, the dates shown month first ("01/10/25" is 10 January; the
// purchase's "02/03/25" and "02/05/25" are both under 13), the journal's with
// a time and also carried to the row below. Two kinds: .xlsx books written
// here with English formats, and .ods books that LibreOffice wrote under
// en-US settings (data/en-US, made by its make.sh), whose dates carry its
// default date styles in "the locale's order" and so show day first here. The
// replay script of the golden case gives the same file from each.
TEST_F(GenerationEndToEndTest, BooksWithDatesShownMonthFirstGiveTheSameFile) {
    // "15/01/2025" to its serial and "1.210,00" to 1210.00, as the cells hold them.
    auto asNumbers = [](SheetRows rows, const ColumnFormats& columns) {
        for (std::size_t r = 1; r < rows.size(); ++r)
            for (const auto& [c, code] : columns) {
                std::string& text = rows[r][c];
                if (text.empty()) continue;
                // The journal's at 10:30, its opening rows too.
                if (code.find('h') != std::string::npos) text = std::to_string(StrToDate(text) + 0.4375);
                else if (code.find('y') != std::string::npos) text = std::to_string(static_cast<int>(StrToDate(text)));
                else text = StringReplaceAll(StringReplaceAll(text, ".", ""), ",", ".");
            }
        return rows;
    };
    const ColumnFormats sales = {{0, "mm/dd/yy"}, {1, "mm/dd/yy"}, {6, "#,##0.00"}, {7, "#,##0.00"}, {9, "#,##0.00"}};
    WriteWorkbook(dir + "/ventas_us.xlsx", {asNumbers(GoldenSales(), sales)}, sales);
    const ColumnFormats purchases = {{0, "[$-409]m/d/yyyy"}, {1, "[$-409]m/d/yyyy"}, {6, "#,##0.00"}, {7, "#,##0.00"},
                                     {9, "#,##0.00"},        {10, "#,##0.00"},       {12, "#,##0.00"}};
    WriteWorkbook(dir + "/compras_us.xlsx", {asNumbers(GoldenPurchases(), purchases)}, purchases);
    const ColumnFormats journal = {{2, "m/d/yyyy h:mm"}, {6, "#,##0.00"}, {7, "#,##0.00"}};
    std::vector<SheetRows> sheets = GoldenJournal();
    for (SheetRows& sheet : sheets) sheet = asNumbers(sheet, journal);
    WriteWorkbook(dir + "/diario_us.xlsx", sheets, journal);
    for (const char* name : {"ventas", "compras", "diario"})
        ASSERT_TRUE(
            CopyFile(std::string(PLANORA_UI_TEST_DATA) + "/en-US/" + name + ".ods", dir + "/" + name + "_us.ods"));

    // As a Spanish spreadsheet shows LibreOffice's dates: "2/5/2025", typed
    // in the United States, is 5 February.
    auto shown = [&](const std::string& file, std::size_t sheet, std::uint32_t row, std::uint32_t column) {
        auto book = workbook::LoadWorkbook(dir + "/" + file);
        return book->DisplayText(book->sheets.at(sheet), row, column);
    };
    EXPECT_EQ(shown("ventas_us.ods", 0, 2, 1), "15/01/25");
    EXPECT_EQ(shown("compras_us.ods", 0, 2, 1), "05/02/25");
    EXPECT_EQ(shown("diario_us.ods", 0, 4, 3).substr(0, 16), "10/01/2025 10:30");
    EXPECT_EQ(shown("diario_us.ods", 1, 4, 3).substr(0, 16), "31/12/2025 10:30");

    // Each kind on its own: a failure in one still replays the other.
    auto replay = [&](const std::string& kind) {
        SCOPED_TRACE(kind);
        nlohmann::ordered_json script = nlohmann::ordered_json::parse(Script());
        script["workbooks"]["sales"] = "ventas_us." + kind;
        script["workbooks"]["purchases"] = "compras_us." + kind;
        script["workbooks"]["journal"] = "diario_us." + kind;
        TReplayResult result = RunReplay(ParseReplayScript(script.dump(), dir));
        EXPECT_TRUE(result.Problems.empty()) << result.Problems.front();
        ASSERT_TRUE(result.Generated) << result.Boxes.back().Text;
        ExpectSameLines(ReadFile(result.OutputFile), Golden());
    };
    for (const char* kind : {"xlsx", "ods"}) replay(kind);
}

// The same books with their amounts and rates as numbers, the way the common
// spreadsheet's format dialog lays them out: negatives in red without their
// sign (the credit note V-003R shows "60,50"), rates as percentages (0,21
// shows "21%"). The file is the golden one, as with the signs typed.
TEST_F(GenerationEndToEndTest, ACreditNoteShownInRedWithoutItsSignGivesTheSameFile) {
    const std::string red = "#,##0.00;[Red]#,##0.00";
    auto asNumbers = [](SheetRows rows, const ColumnFormats& columns) {
        for (std::size_t r = 1; r < rows.size(); ++r)
            for (const auto& [c, code] : columns) {
                std::string& text = rows[r][c];
                if (text.empty()) continue;
                text = StringReplaceAll(StringReplaceAll(text, ".", ""), ",", ".");
                if (code == "0%") text = std::to_string(std::stoi(text)) + "e-2";
            }
        return rows;
    };
    const ColumnFormats sales = {{6, red}, {7, red}, {8, "0%"}, {9, red}};
    WriteWorkbook(dir + "/ventas_rojo.xlsx", {asNumbers(GoldenSales(), sales)}, sales);
    const ColumnFormats purchases = {{6, red}, {7, red}, {8, "0%"}, {9, red}, {10, red}, {11, "0%"}, {12, red}};
    WriteWorkbook(dir + "/compras_rojo.xlsx", {asNumbers(GoldenPurchases(), purchases)}, purchases);
    auto book = workbook::LoadWorkbook(dir + "/ventas_rojo.xlsx");
    EXPECT_EQ(book->DisplayText(book->sheets.at(0), 6, 7), "60,50");
    EXPECT_EQ(book->DisplayText(book->sheets.at(0), 6, 9), "21%");

    nlohmann::ordered_json script = nlohmann::ordered_json::parse(Script());
    script["workbooks"]["sales"] = "ventas_rojo.xlsx";
    script["workbooks"]["purchases"] = "compras_rojo.xlsx";
    TReplayResult result = RunReplay(ParseReplayScript(script.dump(), dir));
    EXPECT_TRUE(result.Problems.empty()) << result.Problems.front();
    ASSERT_TRUE(result.Generated) << result.Boxes.back().Text;
    ExpectSameLines(ReadFile(result.OutputFile), Golden());
}

// Awkward rows through the whole road, compared with
// golden/expected_awkward_suenlace.dat (laid out by golden/make_expected.py):
// dates in every accepted form, amounts with thousands points, a DEL in a
// name, empty rows and a stray note far below the data, a gathered row
// without surcharge columns, a sum that only one rounding keeps, and chart
// rows without an account.
TEST_F(GenerationEndToEndTest, AwkwardRows) {
    WriteFile(dir + "/awkward.ini", "[GENERAL]\r\nRuta Fichero=" + dir + "/out\r\nFacturas Multiples Filas=1\r\n");
    SheetRows sales{
        {"Fecha", "Factura", "Cliente", "Total", "Base", "% IVA", "Cuota", "% Rec 2", "Cuota rec 2", "Nota"},
        {"2025-01-15", "V-1", "Pescadería\x7FNúñez", "1.234.567,89", "1.020.304,04", "21", "214.263,85", "5,2", "5,20",
         ""},
        {"2025-01-15", "V-1", "", "110,00", "100,00", "10", "10,00", "", "", ""},
        {},
        {"15-ene-25", "V-2", "Comercial Ana SL", "12,10", "10,0049996", "21", "2,10", "", "", ""},
        {"16.01.2025", "V-3", "Comercial Ana SL", "1.000", "1.000", "0", "0", "", "", ""}};
    sales.resize(60);
    sales.back() = {"", "", "", "", "", "", "", "", "", "revisar"};
    WriteWorkbook(dir + "/awkward_sales.xlsx", {sales});
    WriteWorkbook(
        dir + "/awkward_purchases.xlsx",
        {{{"Fecha", "Fecha factura", "Factura", "Cuenta", "Proveedor", "Total", "Base", "% IVA", "Cuota", "Retención"},
          {"05/02/2025", "03-FEB-2025", "C-1", "4000002", "Asesores Luis SL", "1.190,00", "1.000,00", "21", "210,00",
           "20,00"}}});
    WriteWorkbook(dir + "/awkward_chart.xlsx", {{{"Subcuenta", "Nombre", "NIF"},
                                                 {"4300001", "Comercial Ana SL", "B-12.345.678"},
                                                 {},
                                                 {"", "Sin cuenta", "X-1"}}});
    WriteFile(dir + "/awkward.json", R"({
  "configuration": "awkward.ini",
  "today": "2025-03-31",
  "workbooks": {"sales": "awkward_sales.xlsx", "purchases": "awkward_purchases.xlsx", "chart": "awkward_chart.xlsx"},
  "options": {"eA3_NumeroEmpresa": "1", "edEjercicioPlanContable": "2025"},
  "columns": {
    "sales": {"FECHA": "Fecha", "Nº FACTURA": "Factura", "NOMBRE CLIENTE": "Cliente", "IMPORTE TOTAL": "Total",
              "BASE IMPONIBLE 1": "Base", "% IVA 1": "% IVA", "CUOTA IVA 1": "Cuota", "% RECARGO 2": "% Rec 2",
              "CUOTA RECARGO 2": "Cuota rec 2"},
    "purchases": {"FECHA": "Fecha", "FECHA FACTURA": "Fecha factura", "Nº FACTURA": "Factura",
                  "CUENTA CONTABLE": "Cuenta", "NOMBRE PROVEEDOR": "Proveedor", "IMPORTE TOTAL": "Total",
                  "BASE IMPONIBLE 1": "Base", "% IVA 1": "% IVA", "CUOTA IVA 1": "Cuota",
                  "CUOTA RETENCION": "Retención"},
    "chart": {"SUBCUENTA": "Subcuenta", "DECRIPCION SUBCUENTA": "Nombre", "NIF": "NIF"}
  },
  "answers": [{"caption": "Planora ", "text": "No existe plan contable seleccionado.", "answer": "Yes"}]
})");
    TReplayResult result = RunReplay(ParseReplayScript(ReadFile(dir + "/awkward.json"), dir));
    EXPECT_TRUE(result.Problems.empty()) << result.Problems.front();
    ASSERT_TRUE(result.Generated) << result.Boxes.back().Text;
    const std::string expected = Golden("expected_awkward_suenlace.dat");
    ASSERT_EQ(expected.size(), 10u * 512u);
    ExpectSameLines(ReadFile(result.OutputFile), expected);
}

namespace {
// A sheet as Excel writes it: texts inline, numbers as the 17 digits that
// give the double back (=3*0,415 is 1.2449999999999999) under "#,##0.00".
// In the data rows, the cells of `numbers` hold numbers; NaN leaves one empty.
struct HeldRow {
    std::vector<std::string> texts;
    std::vector<double> numbers;
};
void WriteHeldBook(const std::string& path, const std::vector<std::string>& header, const std::vector<HeldRow>& rows) {
    auto ref = [](std::size_t column, std::size_t row) {
        return std::string(1, static_cast<char>('A' + column)) + std::to_string(row);
    };
    auto text = [&](std::size_t column, std::size_t row, const std::string& t) {
        return "<c r=\"" + ref(column, row) + "\" t=\"inlineStr\"><is><t>" + t + "</t></is></c>";
    };
    std::string xml = "<row r=\"1\">";
    for (std::size_t c = 0; c < header.size(); ++c) xml += text(c, 1, header[c]);
    xml += "</row>";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        xml += "<row r=\"" + std::to_string(r + 2) + "\">";
        std::size_t c = 0;
        for (; c < rows[r].texts.size(); ++c) xml += text(c, r + 2, rows[r].texts[c]);
        for (double v : rows[r].numbers) {
            char digits[40];
            std::snprintf(digits, sizeof digits, "%.17g", v);
            if (!std::isnan(v)) xml += "<c r=\"" + ref(c, r + 2) + "\" s=\"1\"><v>" + digits + "</v></c>";
            ++c;
        }
        xml += "</row>";
    }
    wbfix::WriteXlsx(
        path, {wbfix::SheetXml(xml)}, "",
        "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.00\"/></numFmts>"
        "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\" applyNumberFormat=\"1\"/></cellXfs>");
}
}  // namespace

// Invoices whose amounts are formula results as Excel saves them, half cents
// among them: every entry of the file balances in the cents it writes. Two
// lines of 1,25 + 0,26 keep the 3,02 they make; =477,5*0,21, its VAT and
// their sum give 100,28 + 21,06 = 121,34; a missing VAT is 10 % of the
// written 1,25; a retention of 1,25 leaves the 119,75 typed.
TEST_F(GenerationEndToEndTest, AmountsAsExcelHoldsThemGiveEntriesThatBalance) {
    WriteFile(dir + "/held.ini", "[GENERAL]\r\nRuta Fichero=" + dir + "/out\r\n");
    const double none = std::nan("");
    WriteHeldBook(dir + "/held_sales.xlsx",
                  {"Fecha", "Factura", "Cliente", "Total", "Base", "% IVA", "Cuota", "Base 2", "% IVA 2", "Cuota 2"},
                  {{{"15/01/2025", "V-1", "Comercial Ana SL"}, {3.02, 3 * 0.415, 21, 0.26, 3 * 0.415, 21, 0.26}},
                   {{"15/01/2025", "V-2", "Comercial Ana SL"},
                    {477.5 * 0.21 * 1.21, 477.5 * 0.21, 21, 477.5 * 0.21 * 0.21, none, none, none}},
                   {{"16/01/2025", "V-3", "Comercial Ana SL"}, {none, 3 * 0.415, 10, none, none, none, none}}});
    WriteHeldBook(dir + "/held_purchases.xlsx",
                  {"Fecha", "Factura", "Proveedor", "Total", "Base", "% IVA", "Cuota", "% ret.", "Retención"},
                  {{{"05/02/2025", "C-1", "Asesores Luis SL"}, {119.75, 100, 21, 21, 1.245, 3 * 0.415}}});
    WriteFile(dir + "/held.json", R"({
  "configuration": "held.ini",
  "today": "2025-03-31",
  "workbooks": {"sales": "held_sales.xlsx", "purchases": "held_purchases.xlsx"},
  "options": {"eA3_NumeroEmpresa": "1"},
  "columns": {
    "sales": {"FECHA": "Fecha", "Nº FACTURA": "Factura", "NOMBRE CLIENTE": "Cliente", "IMPORTE TOTAL": "Total",
              "BASE IMPONIBLE 1": "Base", "% IVA 1": "% IVA", "CUOTA IVA 1": "Cuota",
              "BASE IMPONIBLE 2": "Base 2", "% IVA 2": "% IVA 2", "CUOTA IVA 2": "Cuota 2"},
    "purchases": {"FECHA": "Fecha", "Nº FACTURA": "Factura", "NOMBRE PROVEEDOR": "Proveedor",
                  "IMPORTE TOTAL": "Total", "BASE IMPONIBLE 1": "Base", "% IVA 1": "% IVA", "CUOTA IVA 1": "Cuota",
                  "% RETENCION": "% ret.", "CUOTA RETENCION": "Retención"}
  },
  "answers": [{"caption": "Planora ", "text": "No existe plan contable seleccionado.", "answer": "Yes"}]
})");
    const std::string output = dir + "/held_boxes.txt";
    EXPECT_EQ(RunReplayProgram(dir + "/held.json", output), 0) << ReadFile(output);
    const std::string expected = Golden("expected_held_suenlace.dat");
    ASSERT_EQ(expected.size(), 9u * 512u);
    ExpectSameLines(ReadFile(dir + "/out/suenlace.dat"), expected);
}

// A book saved while its column dialog is open, replayed with
// "replace_during_column_dialog": the dialog offers the headers the book had,
// the file is made from what it holds afterwards. The journal saved with its
// credit header renamed stops the replay program with the error box naming
// the field and the header, and the old file stays byte for byte; the sales
// book saved with its rows completed gives the golden file; saved without
// the chosen one of two "Cliente" columns, it stops the same way.
TEST_F(GenerationEndToEndTest, ABookSavedWhileItsColumnDialogIsOpenIsReplayed) {
    std::vector<SheetRows> renamed = GoldenJournal();
    for (SheetRows& sheet : renamed) sheet[0][7] = "Abono";
    WriteWorkbook(dir + "/diario_abono.xlsx", renamed);
    nlohmann::ordered_json script = nlohmann::ordered_json::parse(Script());
    script["replace_during_column_dialog"] = {{"journal", "diario_abono.xlsx"}};
    WriteFile(dir + "/renamed.json", script.dump());
    const std::string old("ANTIGUO\r\n\0\xff", 11);
    WriteFile(dir + "/out/suenlace.dat", old);
    const std::string output = dir + "/boxes.txt";
    EXPECT_EQ(RunReplayProgram(dir + "/renamed.json", output), 1) << ReadFile(output);
    EXPECT_NE(ReadFile(output).find("Error | La columna \"Haber\" asignada al campo IMPORTE HABER ya no está en el "
                                    "Excel del libro diario: se ha guardado de nuevo mientras se asignaban las "
                                    "columnas.\\nNo se ha generado el fichero."),
              std::string::npos)
        << ReadFile(output);
    EXPECT_EQ(ReadFile(output).find("aviso:"), std::string::npos) << ReadFile(output);
    EXPECT_TRUE(ReadFile(dir + "/out/suenlace.dat") == old);
    EXPECT_TRUE(ReadFile(dir + "/diario.xlsx") == ReadFile(dir + "/diario_abono.xlsx"));

    // The sales book held only its first invoice when the dialog opened.
    WriteWorkbook(dir + "/diario.xlsx", GoldenJournal());
    ASSERT_TRUE(RenameFile(dir + "/ventas.xlsx", dir + "/ventas_guardado.xlsx"));
    SheetRows first = GoldenSales();
    first.resize(4);
    WriteWorkbook(dir + "/ventas.xlsx", {first});
    script = nlohmann::ordered_json::parse(Script());
    script["replace_during_column_dialog"] = {{"sales", "ventas_guardado.xlsx"}};
    TReplayResult result = RunReplay(ParseReplayScript(script.dump(), dir));
    EXPECT_TRUE(result.Problems.empty()) << result.Problems.front();
    ASSERT_TRUE(result.Generated) << result.Boxes.back().Text;
    ExpectSameLines(ReadFile(result.OutputFile), Golden());

    // Two "Cliente" columns, the chosen one (the name) deleted meanwhile: the
    // other one, the code, is not taken for it.
    SheetRows twins = GoldenSales();
    for (std::size_t r = 0; r < twins.size(); ++r) twins[r].push_back(r == 0 ? "Cliente" : "4300009");
    WriteWorkbook(dir + "/ventas.xlsx", {twins});
    for (auto& row : twins) row.erase(row.begin() + 5);
    WriteWorkbook(dir + "/ventas_sin_nombre.xlsx", {twins});
    script["replace_during_column_dialog"] = {{"sales", "ventas_sin_nombre.xlsx"}};
    WriteFile(dir + "/twins.json", script.dump());
    WriteFile(dir + "/out/suenlace.dat", old);
    EXPECT_EQ(RunReplayProgram(dir + "/twins.json", output), 1) << ReadFile(output);
    EXPECT_NE(ReadFile(output).find("Error | La columna \"Cliente\" asignada al campo NOMBRE CLIENTE ya no está en "
                                    "el Excel de facturas de venta"),
              std::string::npos)
        << ReadFile(output);
    EXPECT_TRUE(ReadFile(dir + "/out/suenlace.dat") == old);

    // The lookup has no column dialog; the help names the key.
    script["replace_during_column_dialog"] = {{"lookup", "plan.xlsx"}};
    WriteFile(dir + "/lookup.json", script.dump());
    EXPECT_EQ(RunReplayProgram(dir + "/lookup.json", "/dev/null"), 2);
    EXPECT_EQ(RunReplayProgram("--help", output), 0);
    EXPECT_NE(ReadFile(output).find("\"replace_during_column_dialog\""), std::string::npos);
}
