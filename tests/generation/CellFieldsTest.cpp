// Date and amount fields read from number cells, whatever their format shows:
// one purchase invoice per book, the cell under test written as a number under
// a format in .xlsx, .xls (Excel 97-2003) and .ods, in either date system.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ApuntesA3.h"
#include "OneCellBookFixture.h"
#include "SysUtils.h"
#include "WorkbookFixtures.h"

namespace {

const char* const kHeader[] = {"Fecha", "Factura", "Total", "Base", "Tipo", "Cuota"};
const char* const kTyped[] = {"15/01/2025", "F-1", "121", "100", "21", "21"};
constexpr int kColumns = 6;
enum Column { DateColumn = 0, Base = 3, Rate = 4 };

class CellFieldsTest : public OneInvoiceBookTest {
protected:
    CellFieldsTest() : OneInvoiceBookTest({{kHeader, kHeader + kColumns}, {kTyped, kTyped + kColumns}}) {}

    void SetUp() override {
        OneInvoiceBookTest::SetUp();
        for (const auto& [caption, header] :
             std::vector<std::pair<const char*, const char*>>{{"FECHA", "Fecha"},
                                                              {"Nº FACTURA", "Factura"},
                                                              {"IMPORTE TOTAL", "Total"},
                                                              {"BASE IMPONIBLE 1", "Base"},
                                                              {"% IVA 1", "Tipo"},
                                                              {"CUOTA IVA 1", "Cuota"}})
            env.data->ConfigIni->WriteString("RECIBIDAS", caption, std::string("'") + header + "'");
    }
};

std::string OdsDate(const std::string& pieces, const std::string& maps = {}) {
    return "<number:date-style style:name=\"N\">" + pieces + maps + "</number:date-style>";
}
std::string P(const std::string& name, bool longForm = false) {
    return "<number:" + name + (longForm ? " number:style=\"long\"" : "") + "/>";
}
std::string T(const std::string& text) { return "<number:text>" + text + "</number:text>"; }

const std::string kOdsDate = "office:value-type=\"date\" office:date-value=\"2025-03-05\"";
const std::string kDmy = P("day", true) + T("/") + P("month", true) + T("/") + P("year", true);
const std::string kMdy = P("month", true) + T("/") + P("day", true) + T("/") + P("year", true);
// A style that shows zero as nothing, as LibreOffice writes a "[=0]" section.
const std::string kZeroHidden =
    "<number:number-style style:name=\"Z\"><number:text></number:text></number:number-style>";
const std::string kMapZero = "<style:map style:condition=\"value()=0\" style:apply-style-name=\"Z\"/>";

}  // namespace

// A date field takes a date only from a cell whose format draws its value as a
// date: the section that applies decides, a time alone is no date, a cell
// drawn empty is empty, and a day outside 1900-9999 (or Excel's 29/02/1900) is
// refused with the text the cell shows.
TEST_F(CellFieldsTest, ADateFieldTakesTheDateOnlyWhereTheApplyingSectionDrawsOne) {
    const std::string refused = "' no es una fecha válida (fila 2).";
    const struct {
        NumberCell cell;
        std::string expected;  // the record's date, or the message
    } cases[] = {
        // A date in the second section, behind a hidden zero.
        {{DateColumn, 45667, "[=0]\"\";mm/dd/yyyy", kZeroHidden + OdsDate(kMdy, kMapZero)}, "20250110"},
        {{DateColumn, 45667, "[=0]\"-\";[$-409]mmmm d, yyyy", ""}, "20250110"},
        // ... and the zero it hides: an empty date is today's, as ever.
        {{DateColumn, 0, "[=0]\"\";mm/dd/yyyy", kZeroHidden + OdsDate(kMdy, kMapZero)}, "20250331"},
        // A number section drawing the value: the text rules refuse what it shows.
        {{DateColumn, 50, "[>=100]dd/mm/yyyy;0.00", ""}, "'50,00" + refused},
        // A time alone is no date, in either date system.
        {{DateColumn, 0.5, "hh:mm",
          "<number:time-style style:name=\"N\">" + P("hours", true) + T(":") + P("minutes", true) +
              "</number:time-style>"},
         "'12:00" + refused},
        {{DateColumn, 0.5, "hh:mm", "", "", true}, "'12:00" + refused},
        {{DateColumn, 1.5, "[h]:mm:ss", "", "", true}, "'36:00:00" + refused},
        {{DateColumn, 45000.5, "[h]:mm", ""}, "'1080012:00" + refused},
        {{DateColumn, 0.5, "mm:ss", ""}, "'00:00" + refused},
        {{DateColumn, 2.5, "[h]:mm:ss",
          "<number:time-style style:name=\"N\" number:truncate-on-overflow=\"false\">" + P("hours", true) + T(":") +
              P("minutes", true) + T(":") + P("seconds", true) + "</number:time-style>",
          "office:value-type=\"time\" office:time-value=\"PT60H\""},
         "'60:00:00" + refused},
        // Drawn empty: an empty cell, in either date system.
        {{DateColumn, 0, "dd/mm/yyyy;;", ""}, "20250331"},
        {{DateColumn, 0, "dd/mm/yyyy;;", "", "", true}, "20250331"},
        {{DateColumn, 0, ";;;", ""}, "20250331"},
        // A time whose text reads as a date (1 February 2003) is still a time.
        {{DateColumn, 0.043090277777777776, "hh-mm-ss", ""}, "'01-02-03" + refused},
        // Excel's 29/02/1900 is no day, nor is what lies before 1900; with a
        // short year it would read as 29/02/2000.
        {{DateColumn, 60, "dd/mm/yyyy", ""}, "'29/02/1900" + refused},
        {{DateColumn, 60, "dd/mm/yy", ""}, "'29/02/00" + refused},
        {{DateColumn, 60.99999, "mm/dd/yyyy", ""}, "'02/29/1900" + refused},
        {{DateColumn, -1, "dd/mm/yyyy", ""}, "'########" + refused},
        {{DateColumn, 0, "", OdsDate(P("day", true) + T("/") + P("month", true) + T("/") + P("year")),
          "office:value-type=\"date\" office:date-value=\"0025-01-15\""},
         "'15/01/25" + refused},
        // Seconds are rounded, not cut: 45666 plus 0.1 ten times is 10 January.
        {{DateColumn, 45666.999999999985, "dd/mm/yyyy", OdsDate(kDmy)}, "20250110"},
        // An .ods date cell takes its date whatever its style shows: a quarter,
        // a week, an era, a weekday alone, another calendar.
        {{DateColumn, 0, "", OdsDate(P("quarter") + T(" ") + P("year", true)), kOdsDate}, "20250305"},
        {{DateColumn, 0, "", OdsDate(P("week-of-year") + T("/") + P("year", true)), kOdsDate}, "20250305"},
        {{DateColumn, 0, "", OdsDate(P("era") + T(" ") + P("year", true)), kOdsDate}, "20250305"},
        {{DateColumn, 0, "", OdsDate(P("day-of-week", true)), kOdsDate}, "20250305"},
        {{DateColumn, 0, "",
          OdsDate("<number:day number:calendar=\"hijri\"/>" + T("/") + "<number:month number:calendar=\"hijri\"/>" +
                  T("/") + "<number:year number:calendar=\"hijri\"/>"),
          kOdsDate},
         "20250305"},
        // ... and whatever the value's form LibreOffice opens: the date as written.
        {{DateColumn, 0, "", OdsDate(kDmy),
          "office:value-type=\"date\" office:date-value=\"2025-01-10T23:30:00+01:00\""},
         "20250110"},
        {{DateColumn, 0, "", OdsDate(kDmy), "office:value-type=\"date\" office:date-value=\"2025-01-10T00:30:00Z\""},
         "20250110"},
        {{DateColumn, 0, "", OdsDate(kDmy), "office:value-type=\"date\" office:date-value=\"2025-01-09T24:00:00\""},
         "20250110"},
        {{DateColumn, 0, "", OdsDate(kDmy), "office:value-type=\"date\" office:date-value=\"2025-01-10T10:00:00,5\""},
         "20250110"},
        // A value that cannot be read costs its cell, which shows its text.
        {{DateColumn, 0, "", OdsDate(kDmy), "office:value-type=\"date\" office:date-value=\"2025-13-45\""},
         "'?" + refused},
        // The 1904 system counts its own days.
        {{DateColumn, 42808, "mm/dd/yyyy", OdsDate(kMdy), "", true}, "20210315"},
    };
    for (const auto& c : cases) {
        for (const auto& [kind, path] : Books(c.cell)) {
            TApunteConIva* invoice = nullptr;
            std::string got = Convert(path, &invoice);
            if (invoice) got = FormatDateTime("yyyymmdd", invoice->Header->GetDate());
            EXPECT_EQ(got, c.expected) << kind << " " << c.cell.code << " " << Num(c.cell.value);
        }
    }
}

// An amount or rate field from a number cell takes the cell's number, not the
// text its format shows, and gives the file the same number typed as text gives.
TEST_F(CellFieldsTest, AnAmountFieldTakesTheNumberTheCellHolds) {
    const std::string kNumberStyle =
        "<number:number-style style:name=\"N\"><number:number number:decimal-places=\"0\" "
        "number:min-integer-digits=\"1\" number:grouping=\"true\"/></number:number-style>";
    const std::string kRedNegative =
        "<number:number-style style:name=\"N0\"><number:number number:decimal-places=\"2\" "
        "number:min-integer-digits=\"1\" number:grouping=\"true\"/></number:number-style>"
        "<number:number-style style:name=\"N\"><style:text-properties fo:color=\"#ff0000\"/><number:number "
        "number:decimal-places=\"2\" number:min-integer-digits=\"1\" number:grouping=\"true\"/>"
        "<style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"N0\"/></number:number-style>";
    const std::string kPercent =
        "<number:percentage-style style:name=\"N\"><number:number "
        "number:decimal-places=\"0\" number:min-integer-digits=\"1\"/><number:text>%</"
        "number:text></number:percentage-style>";
    const std::string kTwoDecimals =
        "<number:number-style style:name=\"N\"><number:number number:decimal-places=\"2\" "
        "number:min-integer-digits=\"1\" number:grouping=\"true\"/></number:number-style>";
    // The surcharge and its rate are read from the VAT's cells.
    env.data->ConfigIni->WriteString("RECIBIDAS", "% RECARGO 1", "'Tipo'");
    env.data->ConfigIni->WriteString("RECIBIDAS", "CUOTA RECARGO 1", "'Cuota'");
    const struct {
        NumberCell cell;
        std::string typed;  // the same number typed as text
        double expected;    // the field's value in the records
    } cases[] = {
        // Hidden cents.
        {{Base, 1234.56, "#,##0", kNumberStyle}, "1234,56", 1234.56},
        // A credit note's sign shown only by colour or parentheses.
        {{Base, -1234.56, "#,##0.00;[Red]#,##0.00", kRedNegative}, "-1234,56", -1234.56},
        {{Base, -1234.56, "#,##0.00 \"€\";(#,##0.00 \"€\")", ""}, "-1234,56", -1234.56},
        // More decimals than the format shows: the record rounds the base, the
        // VAT is computed from the number itself.
        {{Base, 9.995, "0.00", ""}, "9,995", 10},
        {{Base, 15001.247, "#,##0.00", ""}, "15001,247", 15001.25},
        // A rate under a percentage is the number shown.
        {{Rate, 0.21, "0%", kPercent, "office:value-type=\"percentage\" office:value=\"0.21\""}, "21", 21},
        {{Rate, 0.1, "0.00%", ""}, "10", 10},
        {{Rate, 0.055, "0%", ""}, "5,5", 5.5},
        {{Rate, 0.052, "0.0%", ""}, "5,2", 5.2},
        // ... and a rate in General stays the number it is.
        {{Rate, 21, "0", ""}, "21", 21},
        // An amount under a percentage is the number, not the one shown.
        {{Base, 0.5, "0%", kPercent, "office:value-type=\"percentage\" office:value=\"0.5\""}, "0,5", 0.5},
        // Drawn empty, the usual way to hide a value: still the amount.
        {{Base, 100, ";;;", ""}, "100", 100},
        // A formula's result as spreadsheets hold and show it, on 15
        // significant digits: =3*0,415 shows 1,25 (the total does not match,
        // so the totals check works from the base), =477,5*21% shows 100,28.
        {{Base, 3 * 0.415, "0.00", kTwoDecimals}, "1,25", 1.25},
        {{Base, 477.5 * 0.21, "#,##0.00", kTwoDecimals}, "100,28", 100.28},
    };
    for (const auto& c : cases) {
        const std::string typed = Convert(Typed(c.cell.column, c.typed));
        for (const auto& [kind, path] : Books(c.cell)) {
            TApunteConIva* invoice = nullptr;
            EXPECT_EQ(Convert(path, &invoice), typed) << kind << " " << c.cell.code << " " << Num(c.cell.value);
            if (!invoice) continue;
            const TRegLineaIva& line = *invoice->VatLines.at(0);
            const double got = c.cell.column == Base ? line.GetTaxBase() : line.GetVatPercent();
            EXPECT_DOUBLE_EQ(got, c.expected) << kind << " " << c.cell.code << " " << Num(c.cell.value);
            if (c.cell.column == Rate) {
                EXPECT_DOUBLE_EQ(line.GetSurchargePercent(), c.expected) << kind << " " << c.cell.code;
            }
        }
    }
}

// Rates typed with their sign, and what is still no number.
TEST_F(CellFieldsTest, ARateTypedWithItsSignIsTheNumberBeforeIt) {
    const struct {
        std::string typed;
        std::string outcome;  // the rate, or the message
    } cases[] = {
        {"21%", "21"},
        {"21,00 %", "21"},
        {" 4 % ", "4"},
        {"%", "'%' no es un número válido (fila 2, columna Tipo)."},
        {"21%%", "'21%%' no es un número válido (fila 2, columna Tipo)."},
        {"veintiuno %", "'veintiuno %' no es un número válido (fila 2, columna Tipo)."},
        // No rate of the file carries a sign: 21 % would be another rate.
        {"-21,00 %",
         "El porcentaje -21,00 % es negativo: los porcentajes del fichero de enlace no llevan signo (fila "
         "2, columna Tipo)."},
        {"-0,5",
         "El porcentaje -0,5 es negativo: los porcentajes del fichero de enlace no llevan signo (fila 2, "
         "columna Tipo)."},
        // ... but one that is zero in its field has none to lose.
        {"-0,001 %", "0"},
    };
    for (const auto& c : cases) {
        TApunteConIva* invoice = nullptr;
        std::string got = Convert(Typed(Rate, c.typed), &invoice);
        if (invoice) got = Num(invoice->VatLines.at(0)->GetVatPercent());
        EXPECT_EQ(got, c.outcome) << c.typed;
    }
}

// An amount no field of the file holds stops the generation at its cell,
// quoted as the cell shows it: too many digits, or no number at all.
TEST_F(CellFieldsTest, AnAmountNoFieldHoldsIsRefusedWhereItStands) {
    const std::string kFileField = " no cabe en un campo de 14 caracteres del fichero de enlace (fila 2, columna ";
    const struct {
        NumberCell cell;
        std::string expected;
    } cases[] = {
        {{Base, 99999999999.99, "#,##0.00", ""}, "El valor 99.999.999.999,99" + kFileField + "Base)."},
        {{Base, 9999999999.995, "0.000", ""}, "El valor 9999999999,995" + kFileField + "Base)."},
        {{Base, 1e13, "General", ""}, "El valor 10000000000000" + kFileField + "Base)."},
        {{Base, 1e15, "General", ""}, "El valor 1E+15" + kFileField + "Base)."},
        // A hidden amount is quoted by its number.
        {{Base, 1e13, ";;;", ""}, "El valor 10000000000000" + kFileField + "Base)."},
        {{Base, std::nan(""), "0.00", ""}, "El valor #NUM!" + kFileField + "Base)."},
        // A rate field is five characters wide, and has no sign.
        {{Rate, 1, "0%", ""},
         "El valor 100% no cabe en un campo de 5 caracteres del fichero de enlace (fila 2, columna Tipo)."},
        {{Rate, -0.21, "0.00%", ""},
         "El porcentaje -21,00% es negativo: los porcentajes del fichero de enlace no llevan signo (fila 2, columna "
         "Tipo)."},
    };
    for (const auto& c : cases)
        for (const auto& [kind, path] : Books(c.cell)) {
            if (kind == "xls" && std::isnan(c.cell.value)) continue;  // a book the .xls reader refuses
            EXPECT_EQ(Convert(path), c.expected) << kind << " " << c.cell.code << " " << Num(c.cell.value);
        }
    // The largest amount that fits is read (a VAT amount that the totals
    // check then recomputes from the base, which keeps the total in its field).
    for (const auto& [kind, path] : Books({5, 9999999999.99, "0.00", ""})) {
        TApunteConIva* invoice = nullptr;
        EXPECT_EQ(Convert(path, &invoice).find("no cabe"), std::string::npos) << kind;
        EXPECT_NE(invoice, nullptr) << kind;
    }
}

// Text exports write a no-break space (or a narrow one) where a blank stands:
// before "%" and "€" and around the text. Read as blanks, in UTF-8 and, where
// it holds them, Windows-1252 text.
TEST_F(CellFieldsTest, NoBreakSpacesAreBlanks) {
    const std::string nbsp = "\xC2\xA0", narrow = "\xE2\x80\xAF";
    const struct {
        int column;
        std::string text;
    } cases[] = {
        {Rate, "21,00" + nbsp + "%"},
        {Rate, "21,00" + narrow + "%"},
        {Base, "100,00" + nbsp + "€"},
        {Base, "1.000,00" + narrow + "€"},
        {Base, nbsp + "100" + nbsp},
        {Rate, nbsp + "21" + nbsp + "%" + nbsp},
        {DateColumn, nbsp + "15/01/2025" + nbsp},
        {DateColumn, narrow + "15/01/2025"},
        {DateColumn, nbsp},
    };
    const auto csv = [](int column, const std::string& text) {
        std::string rows;
        for (int c = 0; c < kColumns; ++c) rows += std::string(c ? ";" : "") + kHeader[c];
        rows += "\r\n";
        for (int c = 0; c < kColumns; ++c) rows += std::string(c ? ";" : "") + (c == column ? text : kTyped[c]);
        return rows + "\r\n";
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string blanks = StringReplaceAll(StringReplaceAll(c.text, "\xC2\xA0", " "), "\xE2\x80\xAF", " ");
        const std::string plainPath = env.folders.Path("plain" + std::to_string(n) + ".csv");
        wbfix::WriteFile(plainPath, csv(c.column, blanks));
        TApunteConIva* invoice = nullptr;
        const std::string plain = Convert(plainPath, &invoice);
        ASSERT_NE(invoice, nullptr) << blanks << ": " << plain;

        std::vector<std::pair<std::string, std::string>> books = {{"utf-8", csv(c.column, c.text)}};
        const std::string ansi = AnsiString::FromUtf8(csv(c.column, c.text)).Bytes();
        if (ansi.find('?') == std::string::npos) books.push_back({"windows-1252", ansi});
        for (const auto& [encoding, bytes] : books) {
            const std::string path = env.folders.Path("nbsp" + std::to_string(n++) + ".csv");
            wbfix::WriteFile(path, bytes);
            EXPECT_EQ(Convert(path), plain) << encoding << " " << blanks;
        }
    }
}
