// The tax-number lookup and the invoice conversions, without the window:
// workbooks written at test time, a column section in the configuration, a
// window-less progress dialog and a builder whose entries are inspected.
#include <gtest/gtest.h>

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>

#include "../benchmarks/PeakMemory.h"
#include "ApuntesA3.h"
#include "EnlacePlanora.h"
#include "Exceptions.h"
#include "InvoiceConversions.h"
#include "MsOffice.h"
#include "ProgressDialog.h"
#include "SysUtils.h"
#include "UiTestEnvironment.h"
#include "WorkbookFixtures.h"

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

    // A joined row's total that no field holds is named where it stands.
    TExcel& huge = Open(Sheet({{"15/01/2025", "F-1", "", "", "", "121", "100", "21", "21"},
                               {"15/01/2025", "F-1", "", "", "", "10000000000000", "100", "10", "10"}}));
    builder->ClearEntries();
    EXPECT_EQ(Message([&] { Convert(TInvoiceKind::Sales, Input(huge)); }),
              "El valor 10000000000000 no cabe en un campo de 14 caracteres del fichero de enlace (fila 3, columna "
              "Total).");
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
        {"15/03/2024", "", "121", " x %", "'x %' no es un número válido (fila 3, columna Tipo)."},
        // A rate typed with its sign is the number before it.
        {"15/03/2024", "", "121", " 21 %", "20240315"},
        // So is one in a row gathered into the invoice above it.
        {"15/03/2024", "", "121", "21", "'100.5' no es un número válido (fila 3, columna Base).", "F-0", "100.5"},
        // A rate below zero has no field in the file, in a gathered row too.
        {"15/03/2024", "", "121", "-21",
         "El porcentaje -21 es negativo: los porcentajes del fichero de enlace no llevan signo (fila 3, columna Tipo).",
         "F-0"},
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

// A VAT or surcharge amount on a second or third line without a base would
// count in the total and in no line of the file: the entry would not balance.
TEST_F(InvoiceConversionsTest, AnAmountOnAVatLineWithoutABaseStopsTheConversion) {
    Map("EMITIDAS", {{"Nº FACTURA", "Factura"},
                     {"IMPORTE TOTAL", "Total"},
                     {"BASE IMPONIBLE 1", "Base"},
                     {"% IVA 1", "Tipo"},
                     {"CUOTA IVA 1", "Cuota"},
                     {"CUOTA RECARGO 1", "Cuota rec"},
                     {"BASE IMPONIBLE 2", "Base 2"},
                     {"% IVA 2", "Tipo 2"},
                     {"CUOTA IVA 2", "Cuota 2"},
                     {"CUOTA RECARGO 3", "Cuota rec 3"}});
    Set("Facturas Multiples Filas", "1");
    const std::vector<std::string> header = {"Factura", "Total",  "Base",    "Tipo",      "Cuota",
                                             "Base 2",  "Tipo 2", "Cuota 2", "Cuota rec", "Cuota rec 3"};
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> rows;
        std::string outcome;  // the message, or the number of VAT lines written
    } cases[] = {
        {"a second line with its base", {{"F-1", "231", "100", "21", "21", "100", "10", "10"}}, "2"},
        {"a second line without base or VAT", {{"F-1", "121", "100", "21", "21", "", "10", "0"}}, "1"},
        {"a second line's VAT without its base",
         {{"F-1", "131", "100", "21", "21", "", "10", "10"}},
         "La cuota de IVA 10,00 no tiene base imponible en su línea, y el fichero de enlace no lleva líneas de IVA "
         "sin base (fila 2, columna Cuota 2)."},
        {"a third line's surcharge without its base",
         {{"F-1", "125", "100", "21", "21", "", "", "", "", "4"}},
         "La cuota de recargo 4,00 no tiene base imponible en su línea, y el fichero de enlace no lleva líneas de "
         "IVA sin base (fila 2, columna Cuota rec 3)."},
        {"a gathered row's VAT without its base",
         {{"F-1", "121", "100", "21", "21"}, {"F-1", "-0,5", "", "21", "-0,5"}},
         "La cuota de IVA -0,50 no tiene base imponible en su línea, y el fichero de enlace no lleva líneas de IVA "
         "sin base (fila 3, columna Cuota)."},
        {"a gathered row's surcharge without its base",
         {{"F-1", "121", "100", "21", "21"}, {"F-1", "1", "", "", "", "", "", "", "1"}},
         "La cuota de recargo 1,00 no tiene base imponible en su línea, y el fichero de enlace no lleva líneas de "
         "IVA sin base (fila 3, columna Cuota rec)."},
    };
    for (const Case& c : cases) {
        SheetRows rows{header};
        for (const auto& r : c.rows) rows.push_back(r);
        TExcel& book = Open(rows);
        builder->ClearEntries();
        std::string got = Message([&] { Convert(TInvoiceKind::Sales, Input(book)); });
        if (got == "(nothing raised)") {
            ASSERT_EQ(builder->Entries.size(), 1u) << c.name;
            got = std::to_string(Invoice(0).VatLines.size());
        } else {
            EXPECT_TRUE(builder->Entries.empty()) << c.name;
        }
        EXPECT_EQ(got, c.outcome) << c.name;
    }
}

// A header row of one cell's longest text repeated over 15,000 columns (a
// book of a kilobyte): the conversion finds its columns without making every
// column's header, which would take a gigabyte.
TEST_F(InvoiceConversionsTest, AWideHeaderRowOfLongTextsIsHeldOnce) {
    const std::string longText(32767, 'x');
    Map("EMITIDAS", {{"Nº FACTURA", "Factura"},
                     {"IMPORTE TOTAL", longText},
                     {"BASE IMPONIBLE 1", longText + " (C)"},
                     {"CUOTA IVA 1", longText + " (D)"}});
    auto cell = [](const std::string& text, const std::string& repeated = "") {
        return "<table:table-cell" + repeated + " office:value-type=\"string\"><text:p>" + text +
               "</text:p></table:table-cell>";
    };
    const std::string path = env.folders.Path("wide.ods");
    wbfix::WriteOds(path, "<table:table table:name=\"Ventas\"><table:table-row>" + cell("Factura") +
                              cell(longText, " table:number-columns-repeated=\"15000\"") +
                              "</table:table-row><table:table-row>" + cell("F-1") +
                              "<table:table-cell office:value-type=\"float\" office:value=\"121\"/>"
                              "<table:table-cell office:value-type=\"float\" office:value=\"100\"/>"
                              "<table:table-cell office:value-type=\"float\" office:value=\"21\"/>"
                              "</table:table-row></table:table>");
    books.push_back(std::make_unique<TExcel>());
    ASSERT_TRUE(books.back()->Open(AnsiString::FromUtf8(path)));
    Convert(TInvoiceKind::Sales, Input(*books.back()));
    ASSERT_EQ(builder->Entries.size(), 1u);
    EXPECT_DOUBLE_EQ(Invoice(0).Header->GetAmount(), 121);
    EXPECT_DOUBLE_EQ(Invoice(0).VatLines[0]->GetTaxBase(), 100);
    EXPECT_DOUBLE_EQ(Invoice(0).VatLines[0]->GetVatAmount(), 21);
    if (kPeakMemoryIsTheProgramsOwn) {
        EXPECT_LT(PeakResidentKiB(), 512 * 1024) << "KiB at peak";
    }
}

namespace {

// An invoice row of number cells as spreadsheets write them: the 17 digits
// that give the double back (=3*0,415 is 1.2449999999999999); NaN leaves the
// cell empty.
struct HeldAmounts {
    const char* name;
    double total, base, rate, vat, base2, rate2, vat2, retentionRate, retention;
    // What the file must say, in cents: the header's amount and each line's VAT.
    long long amount;
    std::vector<long long> vats;
};
const std::vector<std::string> kHeldHeader = {"Factura", "Total",  "Base",    "Tipo",     "Cuota",
                                              "Base 2",  "Tipo 2", "Cuota 2", "Tipo ret", "Retención"};

void WriteHeldAmounts(const std::string& xlsx, const std::string& ods, const std::vector<HeldAmounts>& cases) {
    auto number = [](double v) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", v);
        return std::string(text);
    };
    std::string sheet = "<row r=\"1\">", table = "<table:table table:name=\"Compras\"><table:table-row>";
    for (std::size_t c = 0; c < kHeldHeader.size(); ++c) {
        sheet += "<c r=\"" + std::string(1, static_cast<char>('A' + c)) + "1\" t=\"inlineStr\"><is><t>" +
                 kHeldHeader[c] + "</t></is></c>";
        table +=
            "<table:table-cell office:value-type=\"string\"><text:p>" + kHeldHeader[c] + "</text:p></table:table-cell>";
    }
    sheet += "</row>";
    table += "</table:table-row>";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const HeldAmounts& c = cases[i];
        const std::string r = std::to_string(i + 2);
        sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"inlineStr\"><is><t>F-" + r + "</t></is></c>";
        table += "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>F-" + r +
                 "</text:p></table:table-cell>";
        const double values[] = {c.total, c.base, c.rate,          c.vat,      c.base2,
                                 c.rate2, c.vat2, c.retentionRate, c.retention};
        char column = 'B';
        for (double v : values) {
            if (std::isnan(v)) {
                table += "<table:table-cell/>";
            } else {
                sheet += "<c r=\"" + std::string(1, column) + r + "\"><v>" + number(v) + "</v></c>";
                table += "<table:table-cell office:value-type=\"float\" office:value=\"" + number(v) +
                         "\"><text:p>?</text:p></table:table-cell>";
            }
            ++column;
        }
        sheet += "</row>";
        table += "</table:table-row>";
    }
    wbfix::WriteXlsx(xlsx, {wbfix::SheetXml(sheet)});
    wbfix::WriteOds(ods, table + "</table:table>");
}

long long Cents(double written) { return std::llround(written * 100); }

}  // namespace

// Amounts as spreadsheets hold them, several half cents among them: the file
// takes each on the 15 digits the cell shows, rounded to the cent, and the
// entry it writes balances in those cents (total = bases + VAT - retention);
// a total the written parts make is kept, one they do not make is their sum,
// and a VAT recomputed is the rate of the written base.
TEST_F(InvoiceConversionsTest, AmountsAsSpreadsheetsHoldThemGiveEntriesThatBalanceInTheirCents) {
    Map("RECIBIDAS", {{"Nº FACTURA", "Factura"},
                      {"IMPORTE TOTAL", "Total"},
                      {"BASE IMPONIBLE 1", "Base"},
                      {"% IVA 1", "Tipo"},
                      {"CUOTA IVA 1", "Cuota"},
                      {"BASE IMPONIBLE 2", "Base 2"},
                      {"% IVA 2", "Tipo 2"},
                      {"CUOTA IVA 2", "Cuota 2"},
                      {"% RETENCION", "Tipo ret"},
                      {"CUOTA RETENCION", "Retención"}});
    const double none = std::nan("");
    const std::vector<HeldAmounts> cases = {
        {"1,25 + 0,26 twice: the total 3,02 they make stays",
         3.02,
         3 * 0.415,
         21,
         0.26,
         3 * 0.415,
         21,
         0.26,
         none,
         none,
         302,
         {26, 26}},
        {"the same a cent off: their written sum",
         3.03,
         3 * 0.415,
         21,
         0.26,
         3 * 0.415,
         21,
         0.26,
         none,
         none,
         302,
         {26, 26}},
        {"no VAT, no total: 10 % of the written 1,25",
         none,
         3 * 0.415,
         10,
         none,
         none,
         none,
         none,
         none,
         none,
         138,
         {13}},
        {"=477,5*0,21 with its VAT and their sum, each shown to the cent: 100,28 + 21,06",
         477.5 * 0.21 * 1.21,
         477.5 * 0.21,
         21,
         477.5 * 0.21 * 0.21,
         none,
         none,
         none,
         none,
         none,
         12134,
         {2106}},
        {"a retention of 1,25 shown: the 119,75 it leaves stays",
         119.75,
         100,
         21,
         21,
         none,
         none,
         none,
         1.245,
         3 * 0.415,
         11975,
         {2100}},
        {"0,1 + 0,2 as a base",
         0.1 * 1.21 + 0.2 * 1.21,
         0.1 + 0.2,
         21,
         (0.1 + 0.2) * 0.21,
         none,
         none,
         none,
         none,
         none,
         36,
         {6}},
    };
    const std::string xlsx = env.folders.Path("held.xlsx"), ods = env.folders.Path("held.ods");
    WriteHeldAmounts(xlsx, ods, cases);
    for (const std::string& path : {xlsx, ods}) {
        books.push_back(std::make_unique<TExcel>());
        ASSERT_TRUE(books.back()->Open(AnsiString::FromUtf8(path)));
        builder->ClearEntries();
        Convert(TInvoiceKind::Purchases, Input(*books.back()));
        ASSERT_EQ(builder->Entries.size(), cases.size()) << path;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(path + ": " + cases[i].name);
            TApunteConIva& invoice = Invoice(i);
            const long long amount = Cents(invoice.Header->GetAmount());
            long long sum = 0;
            std::vector<long long> vats;
            for (const auto& line : invoice.VatLines) {
                sum += Cents(line->GetTaxBase()) + Cents(line->GetVatAmount()) + Cents(line->GetSurchargeAmount()) -
                       Cents(line->GetRetentionAmount());
                vats.push_back(Cents(line->GetVatAmount()));
            }
            EXPECT_EQ(amount, sum);
            EXPECT_EQ(amount, cases[i].amount);
            EXPECT_EQ(vats, cases[i].vats);
        }
    }
}

// ------------------------------------------------------------ dated cells ----

namespace {

// A purchase's two date cells, each holding a date under a format that shows
// it otherwise than Spain does: the entry date and, five days before, the
// invoice's own date. `ods` is the same format as an OpenDocument date style's
// pieces.
struct DatedCase {
    double serial;
    std::string code;
    std::string ods;
    std::string expected;  // the entry date the record takes
};

const std::string kPurchaseHeader[] = {"Fecha", "Fecha factura", "Factura", "Total", "Base", "Tipo", "Cuota"};
const char* const kPurchaseAmounts[] = {"121", "100", "21", "21"};
constexpr double kIssuedBefore = 5;

std::string OdsPart(const std::string& name, const std::string& attributes = {}) {
    return "<number:" + name + attributes + "/>";
}
std::string OdsText(const std::string& text) { return "<number:text>" + text + "</number:text>"; }
const std::string kLong = " number:style=\"long\"";

// The serial of the 1900 date system as the ISO text an .ods date cell stores.
std::string IsoOf(double serial) {
    int y = 0, m = 0, d = 0, h = 0, n = 0, sec = 0, ms = 0;
    DecodeDate(serial, y, m, d);
    DecodeTime(serial, h, n, sec, ms);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", y, m, d, h, n, sec);
    return text;
}

std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

std::string OdsCell(const std::string& attributes, const std::string& shown) {
    return "<table:table-cell" + attributes + "><text:p>" + shown + "</text:p></table:table-cell>";
}

// The book as .ods: the dates as date cells, or as float cells under the date style.
void WriteOdsPurchases(const std::string& path, const std::vector<DatedCase>& cases, bool floats) {
    std::string styles, rows = "<table:table-row>";
    for (const std::string& h : kPurchaseHeader) rows += OdsCell(" office:value-type=\"string\"", h);
    rows += "</table:table-row>";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string n = std::to_string(i);
        styles += "<number:date-style style:name=\"D" + n + "\">" + cases[i].ods + "</number:date-style>" +
                  "<style:style style:name=\"ce" + n + "\" style:family=\"table-cell\" style:data-style-name=\"D" + n +
                  "\"/>";
        rows += "<table:table-row>";
        for (double serial : {cases[i].serial, cases[i].serial - kIssuedBefore}) {
            std::string value = floats ? " office:value-type=\"float\" office:value=\"" + Num(serial) + "\""
                                       : " office:value-type=\"date\" office:date-value=\"" + IsoOf(serial) + "\"";
            rows += OdsCell(" table:style-name=\"ce" + n + "\"" + value, "otro");
        }
        rows += OdsCell(" office:value-type=\"string\"", "F-" + n);
        for (const char* a : kPurchaseAmounts) rows += OdsCell(" office:value-type=\"string\"", a);
        rows += "</table:table-row>";
    }
    wbfix::WriteOds(path, "<table:table table:name=\"Compras\">" + rows + "</table:table>", styles);
}

// The book as Excel 97-2003 or, without biff8, Excel 95 (8-bit texts).
void WriteXlsPurchases(const std::string& path, const std::vector<DatedCase>& cases, bool biff8) {
    using namespace wbfix;
    auto text = [&](unsigned r, unsigned c, const std::string& t) {
        if (biff8) return Label(r, c, 0, t);
        const std::string bytes = cp1252::FromUtf8(t);
        return Rec(0x0204, Le16(r) + Le16(c) + Le16(0) + Le16(static_cast<unsigned>(bytes.size())) + bytes);
    };
    XlsBook book;
    book.biff8 = biff8;
    book.globals = biff8 ? Xf(0) : Rec(0x00E0, Le16(0) + Le16(0) + std::string(12, '\0'));
    std::string cells;
    for (unsigned c = 0; c < 7; ++c) cells += text(0, c, kPurchaseHeader[c]);
    for (unsigned i = 0; i < cases.size(); ++i) {
        const unsigned id = 164 + i, row = i + 1;
        const std::string code = biff8 ? cases[i].code : cp1252::FromUtf8(cases[i].code);
        book.globals +=
            biff8 ? Format(id, code) : Rec(0x041E, Le16(id) + std::string(1, static_cast<char>(code.size())) + code);
        book.globals += biff8 ? Xf(id) : Rec(0x00E0, Le16(0) + Le16(id) + std::string(12, '\0'));
        cells += Number(row, 0, i + 1, cases[i].serial) + Number(row, 1, i + 1, cases[i].serial - kIssuedBefore);
        cells += text(row, 2, "F-" + std::to_string(i));
        for (unsigned c = 0; c < 4; ++c) cells += text(row, 3 + c, kPurchaseAmounts[c]);
    }
    book.sheets = {{"Compras", cells}};
    wbfix::WriteFile(path, XlsBytes(book));
}

// The book as .xlsx, each date cell under its own format.
void WriteXlsxPurchases(const std::string& path, const std::vector<DatedCase>& cases) {
    lxw_workbook* wb = workbook_new(path.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    for (lxw_col_t c = 0; c < 7; ++c) worksheet_write_string(ws, 0, c, kPurchaseHeader[c].c_str(), nullptr);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto row = static_cast<lxw_row_t>(i + 1);
        lxw_format* format = workbook_add_format(wb);
        format_set_num_format(format, cases[i].code.c_str());
        worksheet_write_number(ws, row, 0, cases[i].serial, format);
        worksheet_write_number(ws, row, 1, cases[i].serial - kIssuedBefore, format);
        worksheet_write_string(ws, row, 2, ("F-" + std::to_string(i)).c_str(), nullptr);
        for (lxw_col_t c = 0; c < 4; ++c) worksheet_write_string(ws, row, 3 + c, kPurchaseAmounts[c], nullptr);
    }
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

}  // namespace

// Every date the conversion reads comes from the cell's value when the cell
// holds a date, whatever order, language or pieces its format shows; the
// text "01/10/25" read day first would be 1 October.
TEST_F(InvoiceConversionsTest, ADateCellGivesTheDateItHoldsInEveryKindOfWorkbook) {
    const std::string dmy =
        OdsPart("day", kLong) + OdsText("/") + OdsPart("month", kLong) + OdsText("/") + OdsPart("year", kLong);
    const std::string mdy =
        OdsPart("month", kLong) + OdsText("/") + OdsPart("day", kLong) + OdsText("/") + OdsPart("year");
    const std::vector<DatedCase> cases = {
        {45667, "dd/mm/yyyy", dmy, "20250110"},
        {45667, "mm/dd/yy", mdy, "20250110"},
        {45667, "[$-409]mm/dd/yy", mdy, "20250110"},
        {45658, "m/d/yyyy", OdsPart("month") + OdsText("/") + OdsPart("day") + OdsText("/") + OdsPart("year", kLong),
         "20250101"},
        {45667, "yy-mm-dd",
         OdsPart("year") + OdsText("-") + OdsPart("month", kLong) + OdsText("-") + OdsPart("day", kLong), "20250110"},
        {45667, "[$-411]m\"月\"d\"日\"", OdsPart("month") + OdsText("月") + OdsPart("day") + OdsText("日"), "20250110"},
        // Without the day: the value's.
        {45672, "mmm-yy", OdsPart("month", " number:textual=\"true\"") + OdsText("-") + OdsPart("year"), "20250115"},
        // A date and time: an invoice takes its day.
        {45667.4375, "m/d/yyyy h:mm", mdy + OdsText(" ") + OdsPart("hours") + OdsText(":") + OdsPart("minutes", kLong),
         "20250110"},
    };
    Map("RECIBIDAS", {{"FECHA", "Fecha"},
                      {"FECHA FACTURA", "Fecha factura"},
                      {"Nº FACTURA", "Factura"},
                      {"IMPORTE TOTAL", "Total"},
                      {"BASE IMPONIBLE 1", "Base"},
                      {"% IVA 1", "Tipo"},
                      {"CUOTA IVA 1", "Cuota"}});
    const std::vector<std::string> kinds = {"xlsx", "xls", "Excel 95", "ods date", "ods float"};
    for (const std::string& kind : kinds) {
        std::vector<DatedCase> written = cases;
        // An Excel 95 book's format codes are 8-bit.
        if (kind == "Excel 95")
            std::erase_if(written, [](const DatedCase& c) { return c.code.find("月") != std::string::npos; });
        const std::string path = env.folders.Path("dated" + std::to_string(books.size()) +
                                                  (kind == "xlsx"            ? ".xlsx"
                                                   : kind.starts_with("ods") ? ".ods"
                                                                             : ".xls"));
        if (kind == "xlsx") WriteXlsxPurchases(path, written);
        else if (kind.starts_with("ods")) WriteOdsPurchases(path, written, kind == "ods float");
        else WriteXlsPurchases(path, written, kind == "xls");
        books.push_back(std::make_unique<TExcel>());
        ASSERT_TRUE(books.back()->Open(AnsiString::FromUtf8(path))) << kind;
        builder->ClearEntries();
        EXPECT_EQ(Message([&] { Convert(TInvoiceKind::Purchases, Input(*books.back())); }), "(nothing raised)") << kind;
        if (builder->Entries.size() != written.size()) {
            ADD_FAILURE() << kind << ": " << builder->Entries.size() << " invoices";
            continue;
        }
        for (std::size_t i = 0; i < written.size(); ++i) {
            const TRegCabeceraIva& header = *Invoice(i).Header;
            EXPECT_EQ(FormatDateTime("yyyymmdd", header.GetDate()), written[i].expected)
                << kind << " " << written[i].code;
            EXPECT_EQ(FormatDateTime("yyyymmdd", header.GetInvoiceDate()),
                      FormatDateTime("yyyymmdd", header.GetDate() - kIssuedBefore))
                << kind << " " << written[i].code;
        }
    }
}

// A number without a date format is read by the text rules, as ever; a date
// outside 1900-9999 is refused with the text the cell shows.
TEST_F(InvoiceConversionsTest, ANumberThatIsNoDateOfTheAccountsIsRefusedAsItShows) {
    Map("RECIBIDAS", {{"FECHA", "Fecha"}, {"Nº FACTURA", "Factura"}, {"BASE IMPONIBLE 1", "Base"}});
    const struct {
        double serial;
        const char* code;
        const char* message;
    } cases[] = {
        {45667, "0", "'45667' no es una fecha válida (fila 2)."},
        {45667, "General", "'45667' no es una fecha válida (fila 2)."},
        {0, "dd/mm/yyyy", "'00/01/1900' no es una fecha válida (fila 2)."},
        {0.5, "mm/dd/yy hh:mm", "'01/00/00 12:00' no es una fecha válida (fila 2)."},
    };
    for (const auto& c : cases) {
        std::vector<DatedCase> one = {{c.serial, c.code, "", ""}};
        const std::string path = env.folders.Path("refused" + std::to_string(books.size()) + ".xlsx");
        WriteXlsxPurchases(path, one);
        books.push_back(std::make_unique<TExcel>());
        ASSERT_TRUE(books.back()->Open(AnsiString::FromUtf8(path)));
        builder->ClearEntries();
        EXPECT_EQ(Message([&] { Convert(TInvoiceKind::Purchases, Input(*books.back())); }), c.message) << c.code;
        EXPECT_TRUE(builder->Entries.empty());
    }
}
