// Whole generations through the core's one entry point, with no window: the
// golden case gives golden/expected_suenlace.dat byte for byte, as the main
// window does, and a generation with nothing to write gives no file.
#include <gtest/gtest.h>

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
