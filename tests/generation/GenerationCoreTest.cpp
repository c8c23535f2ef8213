// Whole generations through the core's one entry point, with no window: the
// golden case gives golden/expected_suenlace.dat byte for byte, as the main
// window does, and a generation with nothing to write gives no file.
#include <gtest/gtest.h>

#include <xlsxwriter.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "ColumnHeaders.h"
#include "EnlacePlanora.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "Generation.h"
#include "GoldenCase.h"
#include "IniFiles.h"
#include "MsOffice.h"
#include "ProgressDialog.h"
#include "SysUtils.h"
#include "UiTestEnvironment.h"

namespace {

class GenerationCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = env.folders.Path("case");
        ForceDirectories(dir + "/out");
        WriteGoldenCase(dir);
        env.data->ConfigIni = std::make_unique<TIniFile>(dir + "/config.ini");
        SetClockForTests(EncodeDate(2025, 3, 31) + 0.5);
    }
    void TearDown() override { SetClockForTests(std::nullopt); }

    // The column sections as the column dialog would write them for the script's choices.
    void MapColumns() {
        const auto script = nlohmann::ordered_json::parse(GoldenScript());
        const std::pair<const char*, const char*> sections[] = {{"sales", "EMITIDAS"},
                                                                {"purchases", "RECIBIDAS"},
                                                                {"capital_goods", "BIENESINVERSION"},
                                                                {"journal", "LIBRODIARIO"},
                                                                {"chart", "PLANCONTABLE"}};
        for (const auto& [kind, section] : sections)
            for (const auto& [caption, header] : script["columns"][kind].items())
                env.data->ConfigIni->WriteString(section, caption,
                                                 columns::QuoteColumnValue(header.get<std::string>()));
    }

    TExcel& Open(TExcel& book, const char* name) {
        EXPECT_TRUE(book.Open(AnsiString::FromUtf8(dir + "/" + name))) << name;
        return book;
    }

    void OpenGoldenBooks() {
        Open(sales, "ventas.xlsx");
        Open(purchases, "compras.xlsx");
        Open(capitalGoods, "bienes.xlsx");
        Open(journal, "diario.xlsx");
        Open(chart, "cuentas.xlsx");
        Open(lookup, "plan.xlsx");
    }

    // Every type ticked, as the golden script leaves the window's edits.
    TGenerationInput Input() {
        TGenerationInput in;
        TExcel* invoiceBooks[] = {&sales, &purchases, &capitalGoods};
        for (int k = 0; k < 3; ++k) {
            in.Invoices[k].Ticked = true;
            in.Invoices[k].Workbook = invoiceBooks[k];
            in.Invoices[k].FirstDataRow = "2";
            in.Invoices[k].TrailingRows = "0";
            in.Invoices[k].Company = "1";
            in.Invoices[k].LookupOpen = lookup.IsOpen();
        }
        in.Journal.JournalTicked = true;
        in.Journal.JournalWorkbook = &journal;
        in.Journal.JournalFirstDataRow = "2";
        in.Journal.JournalTrailingRows = "0";
        in.Journal.OpeningText = "apertura";
        in.Journal.OpeningColumn = "B";
        in.Journal.ClosingTexts = {"CIERRE"};
        in.Journal.ClosingColumns = {"B"};
        in.Journal.ChartTicked = true;
        in.Journal.ChartWorkbook = &chart;
        in.Journal.ChartFirstDataRow = "2";
        in.Journal.ChartTrailingRows = "0";
        in.Journal.FiscalYear = "2025";
        in.Journal.Company = "1";
        in.Lookup = &lookup;
        in.LookupFirstDataRow = "2";
        return in;
    }

    UiEnvironment env;
    std::string dir;
    TExcel sales, purchases, capitalGoods, journal, chart, lookup;
    TProgressDialog progress;
};

}  // namespace

TEST_F(GenerationCoreTest, TheGoldenCaseGivesTheGoldenFileWithoutAWindow) {
    MapColumns();
    OpenGoldenBooks();
    const std::string expected = ReadFile(std::string(PLANORA_GOLDEN_DIR) + "/expected_suenlace.dat");

    // Twice: a second generation on the same holders gives the same bytes.
    for (int generation = 0; generation < 2; ++generation) {
        TEnlacePlanora builder;
        const std::string bytes = GenerateLinkFileBytes(Input(), builder, progress);
        EXPECT_TRUE(bytes == expected) << generation;
        EXPECT_FALSE(progress.Visible());
    }

    EXPECT_EQ(LinkFileFolder(), dir + "/out");
    const std::string path = WriteLinkFile(LinkFileFolder(), expected);
    EXPECT_EQ(path, dir + "/out//suenlace.dat");
    EXPECT_TRUE(ReadFile(path) == expected);
}

TEST_F(GenerationCoreTest, NothingToWriteGivesNoBytesAndTheConversionsMessagesStop) {
    TGenerationInput in;  // nothing ticked
    TEnlacePlanora builder;
    try {
        GenerateLinkFileBytes(in, builder, progress);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "No se ha generado el fichero: los libros seleccionados no tienen ningún registro.");
    }

    // A ticked type without its workbook stops with its message before anything is built.
    in.Invoices[1].Ticked = true;
    in.Invoices[1].FirstDataRow = "2";
    try {
        GenerateLinkFileBytes(in, builder, progress);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Es necesario seleccionar un excel para facturas de compra.");
    }
    EXPECT_TRUE(builder.Entries.empty());
}

TEST_F(GenerationCoreTest, ATickedTypeWhoseColumnsAreAllUnchosenStopsTheGeneration) {
    // Accepting the column dialog with nothing chosen saves every key empty.
    const char* const sections[] = {"EMITIDAS", "RECIBIDAS", "BIENESINVERSION", "LIBRODIARIO", "PLANCONTABLE"};
    const char* const names[] = {"Facturas de Venta", "Facturas de Compra", "Bienes de inversión", "Libro Diario",
                                 "Plan Contable"};
    MapColumns();
    OpenGoldenBooks();
    for (int t = 0; t < 5; ++t) {
        TStringList keys;
        env.data->ConfigIni->ReadSection(sections[t], keys);
        for (int k = 0; k < keys.Count(); ++k) env.data->ConfigIni->WriteString(sections[t], keys[k], "");
        TEnlacePlanora builder;
        try {
            GenerateLinkFileBytes(Input(), builder, progress);
            ADD_FAILURE() << "no exception for " << sections[t];
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), std::string("No se ha generado el fichero: no hay ninguna columna asignada para ") +
                                       names[t] + ".");
        }
        EXPECT_TRUE(builder.Entries.empty()) << sections[t];  // before any conversion
        MapColumns();
    }
}

TEST_F(GenerationCoreTest, NumbersInGeneralReachTheFileWithEveryDigit) {
    // A sales book as a spreadsheet holds what was typed: the account, the
    // invoice number and the amounts are numbers in General.
    lxw_workbook* wb = workbook_new((dir + "/ventas.xlsx").c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    const char* header[] = {"Fecha",   "Fecha factura", "Factura", "Cuenta", "NIF",
                            "Cliente", "Total",         "Base",    "% IVA",  "Cuota"};
    for (lxw_col_t c = 0; c < 10; ++c) worksheet_write_string(ws, 0, c, header[c], nullptr);
    worksheet_write_string(ws, 1, 0, "15/01/2025", nullptr);
    worksheet_write_string(ws, 1, 1, "15/01/2025", nullptr);
    worksheet_write_number(ws, 1, 2, 900001, nullptr);
    worksheet_write_number(ws, 1, 3, 123456789012, nullptr);
    worksheet_write_string(ws, 1, 5, "Grandes Superficies SA", nullptr);
    worksheet_write_number(ws, 1, 6, 123456789.12, nullptr);
    worksheet_write_number(ws, 1, 7, 102030404.23, nullptr);
    worksheet_write_number(ws, 1, 8, 21, nullptr);
    worksheet_write_number(ws, 1, 9, 21426384.89, nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    MapColumns();
    Open(sales, "ventas.xlsx");
    TGenerationInput in = Input();
    in.Invoices[1].Ticked = in.Invoices[2].Ticked = false;
    in.Journal.JournalTicked = in.Journal.ChartTicked = false;

    TEnlacePlanora builder;
    const std::string bytes = GenerateLinkFileBytes(in, builder, progress);
    const std::string header0 = bytes.substr(0, bytes.find('\n'));
    EXPECT_EQ(header0.substr(15, 12), "123456789012") << header0;             // the account field, whole
    EXPECT_NE(header0.find("+0123456789.12"), std::string::npos) << header0;  // the total with its cents
    EXPECT_NE(bytes.find("+0102030404.23"), std::string::npos);
    EXPECT_NE(bytes.find("+0021426384.89"), std::string::npos);
}
