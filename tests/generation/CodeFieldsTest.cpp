// Code fields (accounts, invoice numbers, tax ids) read from number cells:
// a format's grouping, decimals or exponent must not become another code,
// and a number that is no code stops the generation where it is. Invoices
// in .xlsx, .xls (Excel 97-2003), .ods and their text export; the journal,
// the chart of accounts and the tax-number lookup in .xlsx.
#include <gtest/gtest.h>

#include "ApuntesA3.h"
#include "InvoiceConversions.h"
#include "JournalTestFixture.h"
#include "OneCellBookFixture.h"

namespace {

const char* const kBookHeader[] = {"Fecha", "Factura", "Cuenta", "Contrapartida", "NIF",
                                   "Total", "Base",    "Tipo",   "Cuota"};
// No account: the lookup gives it by the tax id.
const char* const kBookRow[] = {"15/01/2025", "F-1", "", "6000000000", "B12345678", "121", "100", "21", "21"};
const char* const kCaptions[] = {"FECHA",         "Nº FACTURA",       "CUENTA CONTABLE", "CONTRAPARTIDA", "NIF/CIF",
                                 "IMPORTE TOTAL", "BASE IMPONIBLE 1", "% IVA 1",         "CUOTA IVA 1"};
constexpr int kColumns = 9;
enum Column { InvoiceNumber = 1, Account = 2, Counterpart = 3, TaxId = 4 };

// LibreOffice's number styles: `decimals` places (none: General), at least
// `digits` integer digits, with or without grouping.
std::string OdsNumber(int decimals, int digits = 1, bool grouping = false) {
    return std::string("<number:number-style style:name=\"N\"><number:number") +
           (decimals >= 0 ? " number:decimal-places=\"" + std::to_string(decimals) + "\"" : "") +
           " number:min-integer-digits=\"" + std::to_string(digits) + "\"" +
           (grouping ? " number:grouping=\"true\"" : "") + "/></number:number-style>";
}
const std::string kOdsGeneral = OdsNumber(-1);
const std::string kOdsScientific =
    "<number:number-style style:name=\"N\"><number:scientific-number number:decimal-places=\"2\" "
    "number:min-integer-digits=\"1\" number:min-exponent-digits=\"2\"/></number:number-style>";
const std::string kOdsDate =
    "<number:date-style style:name=\"N\"><number:day number:style=\"long\"/><number:text>/</number:text>"
    "<number:month number:style=\"long\"/><number:text>/</number:text><number:year number:style=\"long\"/>"
    "</number:date-style>";
const std::string kOdsTime =
    "<number:time-style style:name=\"N\"><number:hours number:style=\"long\"/><number:text>:</number:text>"
    "<number:minutes number:style=\"long\"/></number:time-style>";
const std::string kOdsPercent =
    "<number:percentage-style style:name=\"N\"><number:number number:decimal-places=\"0\" "
    "number:min-integer-digits=\"1\"/><number:text>%</number:text></number:percentage-style>";

class CodeFieldsTest : public OneInvoiceBookTest {
protected:
    CodeFieldsTest() : OneInvoiceBookTest({{kBookHeader, kBookHeader + kColumns}, {kBookRow, kBookRow + kColumns}}) {}

    void SetUp() override {
        OneInvoiceBookTest::SetUp();
        for (const auto& [taxId, account] : {std::pair{"B12345678", "4000000001"}, {"12345678", "4000000077"}}) {
            lookup.TaxIds.Add(taxId);
            lookup.SubAccounts.Add(account);
        }
        lookupOpen = true;
        for (int c = 0; c < kColumns; ++c)
            env.data->ConfigIni->WriteString("RECIBIDAS", kCaptions[c], std::string("'") + kBookHeader[c] + "'");
    }
};

}  // namespace

// A number cell in a code field gives the file what its digits typed as text
// give: as it shows them when they are plain digits, else its whole number.
// Anything else is refused, quoting what the cell shows.
TEST_F(CodeFieldsTest, ANumberCellGivesItsDigitsOrStopsTheGeneration) {
    const auto refused = [](const std::string& shown, const std::string& column) {
        return "'" + shown + "' no es un código válido (fila 2, columna " + column + ").";
    };
    using workbook::CellKind;
    const struct {
        NumberCell cell;
        std::string expected;             // the code as typed text, or the message
        std::string exported = {};        // what a text export of the book shows, when it gives the same
        std::string inRecord = expected;  // what shows the code in the record
    } cases[] = {
        // Grouping, decimals and an exponent are the format's, not the code's.
        {{Account, 4300000001, "#,##0", OdsNumber(0, 1, true)}, "4300000001", "4.300.000.001"},
        {{Account, 4300000001, "0.00", OdsNumber(2)}, "4300000001"},
        {{Counterpart, 7000000005, "#,##0.00 \"€\"", ""}, "7000000005"},
        {{TaxId, 12345678, "#,##0.0", OdsNumber(1, 1, true)}, "12345678", "", "4000000077"},
        {{InvoiceNumber, 123456789012, "0.00E+00", kOdsScientific}, "123456789012"},
        {{InvoiceNumber, 999999999999999, "#,##0", OdsNumber(0, 1, true)}, "999999999999999", "999.999.999.999.999"},
        // Plain digits stay as shown, the format's leading zeros included.
        {{Account, 1, "0000000000", OdsNumber(0, 10)}, "0000000001", "0000000001"},
        {{Counterpart, 4300000001, "General", kOdsGeneral}, "4300000001", "4300000001"},
        // A cell its format hides still holds its code.
        {{Account, 4300000001, ";;;", ""}, "4300000001"},
        // A formula's result is the whole number its 15 digits show.
        {{Account, 4300000000.9999995, "#,##0", OdsNumber(0, 1, true)}, "4300000001", "4.300.000.001"},
        // Zero is a code like any other, however it is drawn.
        {{Account, 0, "0.00", OdsNumber(2)}, "0"},
        // No code: a fraction, a sign, 1E+15 or more, a date, a time, a percentage.
        {{Account, 4300000001.5, "0.0", OdsNumber(1)}, refused("4300000001,5", "Cuenta")},
        {{Account, 4300000001.5, "#,##0", OdsNumber(0, 1, true)}, refused("4300000001,5", "Cuenta")},
        {{Account, 4300000001.5, "0", OdsNumber(0)}, refused("4300000001,5", "Cuenta")},
        {{Account, -4300000001, "0", OdsNumber(0)}, refused("-4300000001", "Cuenta")},
        {{Account, -4300000001, ";;;", ""}, refused("-4300000001", "Cuenta")},
        {{InvoiceNumber, 1234567890123456, "General", ""}, refused("1,23457E+15", "Factura")},
        {{InvoiceNumber, 1e15, "#,##0", OdsNumber(0, 1, true)},
         refused("1.000.000.000.000.000", "Factura"),
         "1.000.000.000.000.000"},
        {{InvoiceNumber, 2025000000012341, "0", OdsNumber(0)}, refused("2025000000012340", "Factura")},
        {{TaxId, 45667, "dd/mm/yyyy", kOdsDate, "office:value-type=\"date\" office:date-value=\"2025-01-10\""},
         refused("10/01/2025", "NIF")},
        {{Counterpart, 0.5, "hh:mm", kOdsTime, "office:value-type=\"time\" office:time-value=\"PT12H00M00S\""},
         refused("12:00", "Contrapartida")},
        {{Account, 1, "0%", kOdsPercent, "office:value-type=\"percentage\" office:value=\"1\""},
         refused("100%", "Cuenta")},
        // No number, an error or a truth value: what the cell shows is no code.
        {{Account, std::nan(""), "0", ""}, refused("#NUM!", "Cuenta"), "#NUM!"},
        {{Counterpart, HUGE_VAL, "0", ""}, refused("#NUM!", "Contrapartida"), "#NUM!"},
        {{Account, 0x2A, "General", "", "", false, CellKind::Error}, refused("#N/A", "Cuenta"), "#N/A"},
        {{Counterpart, 0x0F, "General", "", "", false, CellKind::Error},
         refused("#¡VALOR!", "Contrapartida"),
         "#¡VALOR!"},
        {{TaxId, 1, "General", kOdsGeneral, "office:value-type=\"boolean\" office:boolean-value=\"true\"", false,
          CellKind::Boolean},
         refused("VERDADERO", "NIF"),
         "VERDADERO"},
    };
    for (const auto& c : cases) {
        const bool refusal = c.expected[0] == '\'';
        const std::string typed = refusal ? c.expected : Convert(Typed(c.cell.column, c.expected));
        if (!refusal) {
            ASSERT_NE(typed.find(c.inRecord), std::string::npos) << typed;
        }
        auto books = Books(c.cell);
        ASSERT_FALSE(books.empty());
        if (!c.exported.empty()) books.push_back({"csv", TextExport(c.cell.column, c.exported)});
        for (const auto& [kind, path] : books) {
            if (kind == "xls" && !std::isfinite(c.cell.value)) continue;  // a book the .xls reader refuses
            EXPECT_EQ(Convert(path), typed) << kind << " " << c.cell.code << " " << Num(c.cell.value);
        }
    }
}

// A text cell is taken as it stands, whatever it looks like.
TEST_F(CodeFieldsTest, ATextCellKeepsItsText) {
    const struct {
        int column;
        const char* text;
        const char* inRecord;  // the text cut to its width, or the account its tax id looks up
    } cases[] = {
        {Account, "4.300.000.001", "4.300.000.00"},    {Account, "4300000001,5", "4300000001,5"},
        {InvoiceNumber, "1,23457E+15", "1,23457E+15"}, {InvoiceNumber, "00042", "00042"},
        {Counterpart, "10/01/2025", "10/01/2025"},     {TaxId, "12.345.678", "4000000077"},
    };
    for (const auto& c : cases) {
        const std::string lines = Convert(Typed(c.column, c.text));
        EXPECT_NE(lines.find(c.inRecord), std::string::npos) << c.text << "\n" << lines;
        EXPECT_EQ(lines.find("no es un"), std::string::npos) << lines;
    }
}

// A text export holds what each cell showed: a number grouped with "." as
// Spanish settings group it is the number a spreadsheet reads there; any
// other field is a text, but for an error or truth value.
TEST_F(CodeFieldsTest, AFieldOfATextExportIsTheCodeItShows) {
    const auto refused = [](const std::string& shown) {
        return "'" + shown + "' no es un código válido (fila 2, columna Cuenta).";
    };
    const struct {
        const char* exported;
        std::string outcome;  // the code as typed text, or the message
    } cases[] = {
        {"4.300.000.001", "4300000001"},
        {"430", "430"},
        {"1.234", "1234"},
        {"B12345678", "B12345678"},
        {"0012", "0012"},
        {"4300000001,5", "4300000001,5"},
        {"0.012", "0.012"},
        {"4.300.00.001", "4.300.00.001"},
        {"4300.000.001", "4300.000.001"},
        {"4.3000", "4.3000"},
        {"A-4.300", "A-4.300"},
        {"4.300.000.001,5", refused("4.300.000.001,5")},
        {"4.300.000.001,00", refused("4.300.000.001,00")},
        {"1.000.000.000.000.000", refused("1.000.000.000.000.000")},
        {"#¡DIV/0!", refused("#¡DIV/0!")},
        {"FALSO", refused("FALSO")},
    };
    for (const auto& c : cases) {
        const bool refusal = c.outcome[0] == '\'';
        const std::string expected = refusal ? c.outcome : Convert(Typed(Account, c.outcome));
        EXPECT_EQ(Convert(TextExport(Account, c.exported)), expected) << c.exported;
    }
}

// Rows continue an invoice by the code of their number, not by what it shows:
// two numbers drawn alike are two invoices, one number drawn alike is one.
TEST_F(CodeFieldsTest, RowsOfOneInvoiceAreGatheredByTheirNumbersCode) {
    env.data->ConfigIni->WriteString("GENERAL", "Facturas Multiples Filas", "1");
    SheetRows rows{{kBookHeader, kBookHeader + kColumns}};
    for (const char* number : {"123456789012", "123456789012", "123456789013"}) {
        rows.push_back({kBookRow, kBookRow + kColumns});
        rows.back()[InvoiceNumber] = number;
    }
    const std::string path = env.folders.Path("varias.xlsx");
    WriteWorkbook(path, {rows}, {{InvoiceNumber, "0.00E+00"}});
    TExcel book;
    ASSERT_TRUE(book.Open(AnsiString::FromUtf8(path)));
    TEnlacePlanora builder;
    TAccountLookupLists noLookup;
    TProgressDialog progress;
    ConvertInvoices(TInvoiceKind::Purchases, PurchasesInput(book), noLookup.TaxIds, noLookup.SubAccounts, builder,
                    progress);
    ASSERT_EQ(builder.Entries.size(), 2u);
    EXPECT_EQ(dynamic_cast<TApunteConIva&>(*builder.Entries[0]).VatLines.size(), 2u);
    EXPECT_EQ(dynamic_cast<TApunteConIva&>(*builder.Entries[1]).VatLines.size(), 1u);
}

namespace {
// The journal, the chart of accounts and the lookup on the journal tests' fixture.
class CodeJournalTest : public JournalConversionTest {
protected:
    // `book` written with the cells of `numbers`' columns as numbers under their formats.
    void OpenBook(TExcel& book, const SheetRows& rows, const ColumnFormats& numbers) {
        book.Close();
        const std::string path = env.folders.Path("libro" + std::to_string(count_++) + ".xlsx");
        WriteWorkbook(path, {rows}, numbers);
        ASSERT_TRUE(book.Open(AnsiString::FromUtf8(path)));
        builder = std::make_unique<TEnlacePlanora>();
    }

private:
    int count_ = 0;
};
constexpr std::size_t kJournalAccount = 3;
}  // namespace

// A journal row's account, an opening balance's included, is a code like an
// invoice's; it is refused only where the row is booked.
TEST_F(CodeJournalTest, AJournalAccountFromANumberCellIsItsCode) {
    const auto book = [](const std::string& debitAccount, const std::string& creditAccount) {
        return SheetRows{kHeader, J("1", debitAccount, "10,00", ""), J("1", creditAccount, "", "10,00"),
                         J("2", "1000000001", "5,00", "", "Apertura")};
    };
    TJournalConversionInput in = Input();
    in.OpeningText = "Apertura";
    in.OpeningColumn = "C";
    OpenBook(journal, book("5720000001", "4300000001"), {});
    in.Builder = builder.get();
    ConvertJournal(in);
    const std::vector<std::string> typed = RawLines();
    ASSERT_EQ(Lines(), (Lines_{"5720000001 DI", "4300000001 HU", "C 1000000001 S 5"}));
    for (const char* code : {"#,##0", "0.00", "#,##0.00 \"€\""}) {
        OpenBook(journal, book("5720000001", "4300000001"), {{kJournalAccount, code}});
        in.Builder = builder.get();
        ConvertJournal(in);
        EXPECT_EQ(RawLines(), typed) << code;
    }

    // The credit account from its own column ("Tipo"): a row is refused for
    // the account of the side it is booked on, never for the other one.
    Map("LIBRODIARIO", "CUENTA HABER", "Tipo");
    const auto refused = [](const std::string& shown, int row, const std::string& column) {
        return "'" + shown + "' no es un código válido (fila " + std::to_string(row) + ", columna " + column + ").";
    };
    const struct {
        std::string debitRow[2], creditRow[2];  // the debit and credit accounts of a debit and of a credit row
        std::string outcome;
    } cases[] = {
        {{"5720000001", "0.5"}, {"0.5", "4300000001"}, "(nothing raised)"},
        {{"5720000001", ""}, {"", "4300000001.5"}, refused("4300000001,5", 3, "Tipo")},
        {{"-5720000001", ""}, {"", "4300000001"}, refused("-5720000001,0", 2, "Cuenta")},
        // A zero row books nothing: its accounts are not read.
        {{"0.5", "0.5"}, {"", "4300000001"}, "(nothing raised)"},
    };
    for (const auto& c : cases) {
        const bool zero = &c == &cases[3];
        OpenBook(journal,
                 {kHeader, J("1", c.debitRow[0], zero ? "" : "10,00", "", "Pago", "01/03/2024", c.debitRow[1]),
                  J("1", c.creditRow[0], "", "10,00", "Pago", "01/03/2024", c.creditRow[1])},
                 {{kJournalAccount, "0.0"}, {6, "0.0"}});
        in.Builder = builder.get();
        EXPECT_EQ(Refusal(in), c.outcome) << c.debitRow[0] << " " << c.creditRow[1];
        if (&c == &cases[0]) {
            EXPECT_EQ(Lines(), (Lines_{"5720000001 DI", "4300000001 HU"}));
        }
    }
    // An opening balance books its account too.
    OpenBook(journal, {kHeader, J("1", "5720000001", "10,00", ""), J("2", "1000000001.5", "5,00", "", "Apertura")},
             {{kJournalAccount, "0.0"}});
    in.Builder = builder.get();
    EXPECT_EQ(Refusal(in), refused("1000000001,5", 3, "Cuenta"));
}

// The chart's account and tax id, and the lookup's, are codes too; a refused
// lookup code is named by the column letters of the settings.
TEST_F(CodeJournalTest, ChartAndLookupCodesFromNumberCells) {
    Ini().EraseSection("PLANCONTABLE");
    Map("PLANCONTABLE", "SUBCUENTA", "Cuenta");
    Map("PLANCONTABLE", "DECRIPCION SUBCUENTA", "Nombre");
    Map("PLANCONTABLE", "NIF", "NIF");
    const std::vector<std::string> header = {"Cuenta", "Nombre", "NIF"};
    // A row without an account gives no record, whatever its tax id holds.
    OpenBook(chart, {header, {"5720000001", "Banco", "12345678"}, {"", "Nada", "1.5"}}, {{0, "#,##0"}, {2, "0.0"}});
    TJournalConversionInput in = Input();
    ConvertChartOfAccounts(in);
    const std::vector<std::string> lines = RawLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Trim(lines[0].substr(15, 12)), "5720000001");
    EXPECT_EQ(Trim(lines[0].substr(77, 14)), "12345678");
    OpenBook(chart, {header, {"5720000001.5", "Banco", "12345678"}}, {{0, "0.0"}});
    in.Builder = builder.get();
    try {
        ConvertChartOfAccounts(in);
        ADD_FAILURE() << "a fraction was taken for an account";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "'5720000001,5' no es un código válido (fila 2, columna Cuenta).");
    }

    Ini().WriteString("GENERAL", "Columna NIF", "a");
    Ini().WriteString("GENERAL", "Columna Subcuenta", "b");
    TAccountLookupLists lookup;
    OpenBook(chart, {{"NIF", "Cuenta"}, {"B12345678", "4300000001"}}, {{1, "#,##0"}});
    LoadAccountLookup(&chart, "2", true, lookup.TaxIds, lookup.SubAccounts, progress);
    EXPECT_EQ(lookup.SubAccounts.CommaText(), "4300000001");
    // The lookup's tax id is read as a code too: "12345678,0" would find no invoice.
    TAccountLookupLists byNumber;
    OpenBook(chart, {{"NIF", "Cuenta"}, {"12345678", "4300000001"}}, {{0, "0.0"}});
    LoadAccountLookup(&chart, "2", true, byNumber.TaxIds, byNumber.SubAccounts, progress);
    EXPECT_EQ(byNumber.TaxIds.CommaText(), "12345678");
    OpenBook(chart, {{"NIF", "Cuenta"}, {"B12345678", "4300000001.5"}}, {{1, "0.0"}});
    try {
        LoadAccountLookup(&chart, "2", true, lookup.TaxIds, lookup.SubAccounts, progress);
        ADD_FAILURE() << "a fraction was taken for a sub-account";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "'4300000001,5' no es un código válido (fila 2, columna B).");
    }
}
