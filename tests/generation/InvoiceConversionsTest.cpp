// The tax-number lookup and the invoice conversions, without the window:
// workbooks written at test time, a column section in the configuration, a
// window-less progress dialog and a builder whose entries are inspected.
#include <gtest/gtest.h>

#include "ApuntesA3.h"
#include "EnlacePlanora.h"
#include "Exceptions.h"
#include "InvoiceConversions.h"
#include "MsOffice.h"
#include "ProgressDialog.h"
#include "SysUtils.h"
#include "UiTestEnvironment.h"

namespace {

class InvoiceConversionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetClockForTests(EncodeDate(2025, 3, 31) + 0.5);
        builder = std::make_unique<TEnlacePlanora>();
    }
    void TearDown() override { SetClockForTests(std::nullopt); }

    TExcel& Open(const SheetRows& rows) {
        std::string path = env.folders.Path("book" + std::to_string(books.size()) + ".xlsx");
        WriteWorkbook(path, {rows});
        books.push_back(std::make_unique<TExcel>());
        EXPECT_TRUE(books.back()->Open(AnsiString::FromUtf8(path)));
        return *books.back();
    }
    void Map(const std::string& section, const std::vector<std::pair<std::string, std::string>>& fields) {
        for (const auto& [caption, header] : fields)
            env.data->ConfigIni->WriteString(section, caption, "'" + header + "'");
    }
    void Set(const std::string& key, const std::string& value) {
        env.data->ConfigIni->WriteString("GENERAL", key, value);
    }

    TInvoiceConversionInput Input(TExcel& book, std::string first = "2", std::string trailing = "0") {
        TInvoiceConversionInput in;
        in.Ticked = true;
        in.Workbook = &book;
        in.FirstDataRow = std::move(first);
        in.TrailingRows = std::move(trailing);
        in.Company = "1";
        return in;
    }
    void Convert(TInvoiceKind kind, const TInvoiceConversionInput& in) {
        ConvertInvoices(kind, in, lookup.TaxIds, lookup.SubAccounts, *builder, progress);
    }
    TApunteConIva& Invoice(std::size_t i) {
        EXPECT_LT(i, builder->Entries.size());
        return dynamic_cast<TApunteConIva&>(*builder->Entries.at(i));
    }
    std::string Message(const std::function<void()>& f) {
        try {
            f();
        } catch (const Exception& e) {
            return e.Message();
        }
        return "(nothing raised)";
    }

    UiEnvironment env;
    std::vector<std::unique_ptr<TExcel>> books;
    std::unique_ptr<TEnlacePlanora> builder;
    TAccountLookupLists lookup;
    TProgressDialog progress;
};

const std::vector<std::pair<std::string, std::string>> kSalesColumns = {{"FECHA", "Fecha"},
                                                                        {"Nº FACTURA", "Factura"},
                                                                        {"CUENTA CONTABLE", "Cuenta"},
                                                                        {"NIF/CIF", "NIF"},
                                                                        {"NOMBRE CLIENTE", "Cliente"},
                                                                        {"IMPORTE TOTAL", "Total"},
                                                                        {"BASE IMPONIBLE 1", "Base"},
                                                                        {"% IVA 1", "Tipo"},
                                                                        {"CUOTA IVA 1", "Cuota"},
                                                                        {"% RECARGO 1", "Rec"},
                                                                        {"CUOTA RECARGO 1", "Cuota rec"}};
const std::vector<std::string> kSalesHeader = {"Fecha", "Factura", "Cuenta", "NIF", "Cliente",  "Total",
                                               "Base",  "Tipo",    "Cuota",  "Rec", "Cuota rec"};

SheetRows Sheet(std::vector<std::vector<std::string>> data) {
    SheetRows rows{kSalesHeader};
    for (auto& r : data) rows.push_back(std::move(r));
    return rows;
}

}  // namespace

TEST_F(InvoiceConversionsTest, LookUpTakesTheFirstMatchThatSuitsTheKind) {
    for (const char* t : {"B12345678", "b12345678", "A11111111", "C22222222", ""}) lookup.TaxIds.Add(t);
    for (const char* s : {"4000001", "4300007", "4000009", "43", "4300099"}) lookup.SubAccounts.Add(s);
    struct Case {
        TInvoiceKind kind;
        const char* key;
        const char* expected;
    } cases[] = {
        {TInvoiceKind::Sales, "B12345678", "4300007"},  // the second match, case ignored
        {TInvoiceKind::Purchases, "B12345678", "4000001"},
        {TInvoiceKind::CapitalGoods, "b12345678", "4000001"},
        {TInvoiceKind::Sales, "A11111111", ""},        // no sub-account beginning with 430
        {TInvoiceKind::Purchases, "C22222222", "43"},  // a short one is not a customer's
        {TInvoiceKind::Sales, "Z99999999", ""},
        {TInvoiceKind::Sales, "", ""},  // an empty tax number is never looked up
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookUpSubAccount(c.kind, c.key, lookup.TaxIds, lookup.SubAccounts), c.expected) << c.key;
}

TEST_F(InvoiceConversionsTest, LookupLoadsCleanedTaxNumbersAndSkipsRowsWithoutSubAccount) {
    Set("Columna NIF", "b");
    Set("Columna Subcuenta", "C");
    // The used range starts at row 3: its last row is 3 + 4 - 1, not 4.
    TExcel& book = Open(
        {{}, {}, {"", " B-12.345.678 ", "4300007 "}, {"", "X1", ""}, {"", "", "4000002"}, {"", "c/33", "4000003"}});
    LoadAccountLookup(&book, "3", true, lookup.TaxIds, lookup.SubAccounts, progress);
    EXPECT_EQ(lookup.TaxIds.CommaText(), "B12345678,,c33");
    EXPECT_EQ(lookup.SubAccounts.CommaText(), "4300007,4000002,4000003");
    EXPECT_FALSE(progress.Visible());
    EXPECT_EQ(progress.Text(), "Cargando datos del Plan Contable... (6/5)");
}

TEST_F(InvoiceConversionsTest, LookupErrors) {
    TExcel& book = Open({{"NIF", "Cuenta"}, {"B1", "4300001"}});
    const std::string notConfigured =
        "No es posible generar el fichero suenlace.\nNo se han configurado las columnas de NIF/CIF y/o Subcuenta en "
        "configuración.";
    // Anything but column letters is not a column.
    for (const char* nif : {"-1", "", "1", "A1", "Ñ"}) {
        Set("Columna NIF", nif);
        Set("Columna Subcuenta", "B");
        EXPECT_EQ(Message([&] { LoadAccountLookup(&book, "2", true, lookup.TaxIds, lookup.SubAccounts, progress); }),
                  notConfigured)
            << nif;
    }
    Set("Columna NIF", "A");
    EXPECT_EQ(Message([&] { LoadAccountLookup(&book, "", true, lookup.TaxIds, lookup.SubAccounts, progress); }),
              "Es necesario indicar la primera fila con datos del Plan Contable.");
    EXPECT_EQ(lookup.TaxIds.Count(), 0);

    SheetRows wide{std::vector<std::string>(16001, "")};
    wide[0].front() = wide[0].back() = "x";
    TExcel& merged = Open(wide);
    EXPECT_EQ(Message([&] { LoadAccountLookup(&merged, "2", true, lookup.TaxIds, lookup.SubAccounts, progress); }),
              "La primera fila del Excel del Plan Contable parece que está combinada. No se puede continuar el "
              "proceso ya que no se puede calcular el número de columnas a procesar.\n\rProceda a descombinar la fila "
              "y repita la importación.");
}

TEST_F(InvoiceConversionsTest, RowsBecomeInvoicesWithTheLookedUpAccount) {
    Map("EMITIDAS", kSalesColumns);
    lookup.TaxIds.Add("B12345678");
    lookup.SubAccounts.Add("4300007");
    TExcel& book = Open(Sheet({{"15/01/2025", "F-1", "", "B-12.345.678", "Ana", "121,00", "100", "21", "21"},
                               {},
                               {"16/01/2025", "F-2", "4300001", "B12345678", "Luis", "242,00", "200", "21", "42"}}));
    TInvoiceConversionInput in = Input(book);
    in.LookupOpen = true;
    Convert(TInvoiceKind::Sales, in);
    ASSERT_EQ(builder->Entries.size(), 2u);  // the empty row is no invoice
    EXPECT_EQ(Invoice(0).Header->Account().ToUtf8().substr(0, 7), "4300007");
    EXPECT_EQ(Invoice(1).Header->Account().ToUtf8().substr(0, 7), "4300001");  // its own account stays
    EXPECT_DOUBLE_EQ(Invoice(1).Header->GetAmount(), 242);
    EXPECT_EQ(Invoice(0).Header->Company().ToUtf8(), "00001");
    EXPECT_EQ(progress.Text(), "Creando el fichero suenlace.dat con facturas de venta...\n (4/3)");
    EXPECT_FALSE(progress.Visible());

    // Without the lookup workbook open nothing is looked up.
    builder->ClearEntries();
    in.LookupOpen = false;
    Convert(TInvoiceKind::Sales, in);
    EXPECT_EQ(Invoice(0).Header->Account().ToUtf8().substr(0, 10), "4300000000");
}

TEST_F(InvoiceConversionsTest, DataAwayFromA1IsReadWhole) {
    // Header on row 3 from column B: the last row and column come from the
    // used range's start plus its counts.
    Map("EMITIDAS", kSalesColumns);
    SheetRows rows{{}, {}, {""}};
    for (const std::string& h : kSalesHeader) rows[2].push_back(h);
    rows.push_back({"", "15/01/2025", "F-1", "", "", "", "121", "100", "21", "21", "", ""});
    rows.push_back({"", "15/01/2025", "F-2", "", "", "", "110", "100", "10", "10", "1", "1"});
    TExcel& book = Open(rows);
    Convert(TInvoiceKind::Sales, Input(book, "4"));
    ASSERT_EQ(builder->Entries.size(), 2u);
    EXPECT_DOUBLE_EQ(Invoice(1).VatLines[0]->GetSurchargeAmount(), 1);  // the last column
}

TEST_F(InvoiceConversionsTest, MultiRowInvoicesGatherUpToThreeRowsOfTheSameNumber) {
    Map("EMITIDAS", kSalesColumns);
    Set("Facturas Multiples Filas", "1");
    struct Case {
        const char* name;
        std::vector<std::string> numbers;
        std::string trailing;
        std::vector<std::size_t> linesPerInvoice;
    } cases[] = {
        {"three rows", {"F-1", "F-1", "F-1", "F-9"}, "0", {3, 1}},
        {"interrupted", {"F-1", "F-2", "F-1"}, "0", {1, 1, 1}},
        {"a fourth row starts anew", {"F-1", "F-1", "F-1", "F-1"}, "0", {3, 1}},
        {"never into the excluded rows", {"F-1", "F-1", "F-1"}, "1", {2}},
        {"no number, no gathering", {"", "", ""}, "0", {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SheetRows data;
        const char* bases[] = {"100", "100", "100", "100"};
        const char* rates[] = {"21", "10", "5", "4"};
        const char* vats[] = {"21", "10", "5", "4"};
        const char* totals[] = {"121", "110", "105", "104"};
        for (std::size_t i = 0; i < c.numbers.size(); ++i)
            data.push_back({"15/01/2025", c.numbers[i], "", "", "", totals[i], bases[i], rates[i], vats[i]});
        TExcel& book = Open(Sheet(data));
        builder->ClearEntries();
        Convert(TInvoiceKind::Sales, Input(book, "2", c.trailing));
        ASSERT_EQ(builder->Entries.size(), c.linesPerInvoice.size()) << c.name;
        for (std::size_t i = 0; i < c.linesPerInvoice.size(); ++i)
            EXPECT_EQ(Invoice(i).VatLines.size(), c.linesPerInvoice[i]) << c.name << " " << i;
        if (std::string(c.name) == "three rows") {
            EXPECT_DOUBLE_EQ(Invoice(0).Header->GetAmount(), 336);
            EXPECT_DOUBLE_EQ(Invoice(0).VatLines[1]->GetVatPercent(), 10);
            EXPECT_DOUBLE_EQ(Invoice(0).VatLines[2]->GetVatAmount(), 5);
            EXPECT_EQ(progress.Text(), "Creando el fichero suenlace.dat con facturas de venta...\n (5/4)");
        }
    }
}

TEST_F(InvoiceConversionsTest, GatheredRowsCarryTheirOwnSurchargeAndTotals) {
    Map("EMITIDAS", kSalesColumns);
    Set("Facturas Multiples Filas", "1");
    TExcel& book = Open(Sheet({{"15/01/2025", "F-1", "", "", "", "126,20", "100", "21", "21", "5,2", "5,2"},
                               {"15/01/2025", "F-1", "", "", "", "n/a", "100", "10", "10", "1,4", "1,4"}}));
    Convert(TInvoiceKind::Sales, Input(book));
    ASSERT_EQ(builder->Entries.size(), 1u);
    TApunteConIva& inv = Invoice(0);
    ASSERT_EQ(inv.VatLines.size(), 2u);
    EXPECT_DOUBLE_EQ(inv.VatLines[0]->GetSurchargeAmount(), 5.2);
    EXPECT_DOUBLE_EQ(inv.VatLines[1]->GetSurchargePercent(), 1.4);
    EXPECT_DOUBLE_EQ(inv.VatLines[1]->GetSurchargeAmount(), 1.4);
    // The joined row's total is not a number: it adds nothing, and the
    // builder's check then rebuilds the total from the lines.
    EXPECT_DOUBLE_EQ(inv.Header->GetAmount(), 237.6);

    // The same text in a joined row's base stops the conversion.
    TExcel& bad = Open(Sheet({{"15/01/2025", "F-1", "", "", "", "121", "100", "21", "21"},
                              {"15/01/2025", "F-1", "", "", "", "110", "abc", "10", "10"}}));
    builder->ClearEntries();
    EXPECT_NE(Message([&] { Convert(TInvoiceKind::Sales, Input(bad)); }), "(nothing raised)");
    EXPECT_TRUE(builder->Entries.empty());
}

TEST_F(InvoiceConversionsTest, FirstAndTrailingRowEdits) {
    Map("RECIBIDAS", {{"Nº FACTURA", "Factura"}});
    TExcel& book = Open(Sheet({{"", "A"}, {"", "B"}, {"", "C"}}));
    struct Case {
        const char* first;
        const char* trailing;
        std::string outcome;  // entries added, or the message
    } cases[] = {
        {"2", "", "3"},
        {"2", "x", "3"},
        {"2", "2", "1"},
        {"5", "0", "0"},
        {"", "0", "Es necesario indicar la primera fila con datos para facturas de compra."},
        {"1", "0",
         "La primera fila con datos para facturas de compra debe ser mayor que 1: la fila anterior contiene las "
         "cabeceras de las columnas."},
    };
    for (const Case& c : cases) {
        builder->ClearEntries();
        std::string got = Message([&] { Convert(TInvoiceKind::Purchases, Input(book, c.first, c.trailing)); });
        if (got == "(nothing raised)") got = std::to_string(builder->Entries.size());
        EXPECT_EQ(got, c.outcome) << c.first << "/" << c.trailing;
    }
    EXPECT_EQ(Message([&] { Convert(TInvoiceKind::Purchases, Input(book, "dos")); }).empty(), false);

    TInvoiceConversionInput closed;
    closed.Ticked = true;
    EXPECT_EQ(Message([&] { Convert(TInvoiceKind::CapitalGoods, closed); }),
              "Es necesario seleccionar un excel para bienes de inversión.");
    closed.Ticked = false;
    EXPECT_EQ(Message([&] { Convert(TInvoiceKind::CapitalGoods, closed); }), "(nothing raised)");
}

TEST_F(InvoiceConversionsTest, RowsWithNothingInTheirMappedCellsAreNoInvoices) {
    Map("EMITIDAS", kSalesColumns);
    Set("Facturas Multiples Filas", "1");
    // A stray value far below, in a column no field reads, stretches the used
    // range; blank rows (blanks only, too) and that row give nothing, and a
    // blank row ends a gathering.
    SheetRows rows = Sheet({{"15/01/2025", "F-1", "", "", "", "121", "100", "21", "21"},
                            {},
                            {" ", "  ", "", "", "", "", "", "", "", "", ""},
                            {"15/01/2025", "F-1", "", "", "", "110", "100", "10", "10"}});
    rows.resize(3000);
    rows.back() = std::vector<std::string>(12, "");
    rows.back().back() = "nota suelta";
    TExcel& book = Open(rows);
    Convert(TInvoiceKind::Sales, Input(book));
    ASSERT_EQ(builder->Entries.size(), 2u);
    EXPECT_EQ(Invoice(0).VatLines.size(), 1u);
    EXPECT_DOUBLE_EQ(Invoice(1).Header->GetAmount(), 110);
    EXPECT_EQ(progress.Text(), "Creando el fichero suenlace.dat con facturas de venta...\n (3000/2999)");
}

TEST_F(InvoiceConversionsTest, DateAndAmountTextsThatAreNotWhatTheySeemStopTheConversion) {
    Map("EMITIDAS", kSalesColumns);
    Map("EMITIDAS", {{"FECHA FACTURA", "Fecha factura"}});
    SheetRows header{kSalesHeader};
    header[0].push_back("Fecha factura");
    // Rows of one invoice number are gathered into one invoice.
    Set("Facturas Multiples Filas", "1");
    struct Case {
        std::string date, invoiceDate, total, rate;
        std::string outcome;  // the message, or the header's date
        std::string number = "F-1", base = "100";
    } cases[] = {
        {"2024-03-15", "", "121", "21", "20240315"},
        {"15-mar-24", "15.03.2024", "121", "21", "20240315"},
        {"", "", "1.000,00", "21", "20250331"},  // empty: today, as ever
        {"15-mar", "", "121", "21", "'15-mar' no es una fecha válida (fila 3)."},
        {"15/03/2024", "pendiente", "121", "21", "'pendiente' no es una fecha válida (fila 3)."},
        // No spreadsheet date lies before 1900.
        {"15/01/0025", "", "121", "21", "'15/01/0025' no es una fecha válida (fila 3)."},
        {"15/03/2024", "1899-12-31", "121", "21", "'1899-12-31' no es una fecha válida (fila 3)."},
        // An amount or a percentage that is not a number is named by its row and column.
        {"15/03/2024", "", "1234.5", "21", "'1234.5' no es un número válido (fila 3, columna Total)."},
        {"15/03/2024", "", "121", " 21 %", "'21 %' no es un número válido (fila 3, columna Tipo)."},
        // So is one in a row gathered into the invoice above it.
        {"15/03/2024", "", "121", "21", "'100.5' no es un número válido (fila 3, columna Base).", "F-0", "100.5"},
    };
    for (const Case& c : cases) {
        SheetRows rows = header;
        rows.push_back({"15/01/2025", "F-0", "", "", "", "121", "100", "21", "21", "", "", ""});
        std::vector<std::string> row = {c.date, c.number, "",   "", "", c.total,
                                        c.base, c.rate,   "21", "", "", c.invoiceDate};
        rows.push_back(row);
        TExcel& book = Open(rows);
        builder->ClearEntries();
        std::string got = Message([&] { Convert(TInvoiceKind::Sales, Input(book)); });
        if (got == "(nothing raised)") {
            ASSERT_EQ(builder->Entries.size(), 2u) << c.date;
            got = Invoice(1).Header->BuildLine().Bytes().substr(6, 8);
        } else {
            // The invoice before stays (not one the bad row belongs to); the generation is dropped.
            EXPECT_EQ(builder->Entries.size(), c.number == "F-0" ? 0u : 1u) << c.date;
        }
        EXPECT_EQ(got, c.outcome) << c.date;
    }
}

TEST_F(InvoiceConversionsTest, AGatheredRowSetsItsWholeVatLine) {
    // No column for the line-1 surcharge: the first row's line-2 surcharge
    // cells must not stay on the line the second row sets.
    Map("EMITIDAS", {{"Nº FACTURA", "Factura"},
                     {"IMPORTE TOTAL", "Total"},
                     {"BASE IMPONIBLE 1", "Base"},
                     {"% IVA 1", "Tipo"},
                     {"CUOTA IVA 1", "Cuota"},
                     {"% RECARGO 2", "Rec"},
                     {"CUOTA RECARGO 2", "Cuota rec"}});
    Set("Facturas Multiples Filas", "1");
    TExcel& book = Open(Sheet({{"", "F-1", "", "", "", "121", "100", "21", "21", "4", "4"},
                               {"", "F-1", "", "", "", "110", "100", "10", "10", "", ""}}));
    Convert(TInvoiceKind::Sales, Input(book));
    ASSERT_EQ(builder->Entries.size(), 1u);
    ASSERT_EQ(Invoice(0).VatLines.size(), 2u);
    EXPECT_DOUBLE_EQ(Invoice(0).VatLines[1]->GetVatPercent(), 10);
    EXPECT_DOUBLE_EQ(Invoice(0).VatLines[1]->GetSurchargePercent(), 0);
    EXPECT_DOUBLE_EQ(Invoice(0).VatLines[1]->GetSurchargeAmount(), 0);
    EXPECT_DOUBLE_EQ(Invoice(0).Header->GetAmount(), 231);
}
