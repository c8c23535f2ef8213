// .ods cells shown from their value and data style, as a Spanish spreadsheet
// shows them, whatever locale saved the file and whatever text it stored.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>

#include "TempLocales.h"
#include "Workbook.h"
#include "WorkbookFixtures.h"

using namespace workbook;

namespace {

// The whole locale set to tr_TR.UTF-8 while the object lives, made with
// localedef into a folder of its own when the machine lacks it.
struct TurkishLocale {
    // Copied into a std::string before anything changes it, because the name setlocale returns may
    // be overwritten by the next setlocale call; the destructor hands this copy back to restore
    // every category.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    // Owner of any locale generated for this object; as a member it is destroyed only after the
    // destructor body has already switched the locale back and removed LOCPATH.
    TempLocales made;
    // Stays false when neither an installed nor a generated tr_TR.UTF-8 can be selected; the test
    // that uses this object then skips its Turkish pass instead of running it.
    bool active = false;
    TurkishLocale() {
        // The installed locale is tried first; when it exists nothing is generated and LOCPATH is
        // left as it was.
        if (std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr) {
            active = true;
            return;
        }
        // When Make reports failure there is nothing to point LOCPATH at, so the constructor gives
        // up with active still false.
        if (!made.Make("tr_TR.UTF-8")) return;
        ::setenv("LOCPATH", made.LocPath().c_str(), 1);
        // With LOCPATH naming the generated folder, the GNU C library looks for locale data there,
        // so this second setlocale can succeed where the first one failed; its result alone
        // decides active.
        active = std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr;
    }
    ~TurkishLocale() {
        // Runs whether or not active became true, so the process returns to the locale it had
        // before, even after a switch that never happened.
        std::setlocale(LC_ALL, saved.c_str());
        ::unsetenv("LOCPATH");
    }
};

// Replaces every occurrence of what, resuming the search just past the inserted text so that a
// replacement containing what is not replaced again; for example Replace("{L} {L}", "{L}", "x")
// finds twice and gives "x x". The string is taken by value, so the caller's copy is untouched.
std::string Replace(std::string s, const std::string& what, const std::string& with) {
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
    return s;
}

// Builds one table-cell element: attrs goes straight after the element name, so it must begin with
// a space; an empty shown leaves out the text:p paragraph, which is how cells without a stored
// text are written.
std::string OdsCell(const std::string& attrs, const std::string& shown) {
    return "<table:table-cell" + attrs + ">" + (shown.empty() ? "" : "<text:p>" + shown + "</text:p>") +
           "</table:table-cell>";
}

// The data styles of the sales book, as the spreadsheet writes them whatever
// the locale ({L}: the language attributes of the locale that saved it).
const std::string kSalesDataStyles =
    "<number:number-style style:name=\"N1\" {L}><number:number number:decimal-places=\"0\" "
    "number:min-decimal-places=\"0\" number:min-integer-digits=\"1\" number:grouping=\"true\"/></number:number-style>"
    "<number:currency-style style:name=\"N2\" {L}><number:currency-symbol number:language=\"en\" "
    "number:country=\"US\">$</number:currency-symbol><number:number number:decimal-places=\"2\" "
    "number:min-decimal-places=\"2\" number:min-integer-digits=\"1\" number:grouping=\"true\"/>"
    "</number:currency-style>"
    "<number:percentage-style style:name=\"N3\" {L}><number:number number:decimal-places=\"1\" "
    "number:min-decimal-places=\"1\" number:min-integer-digits=\"1\"/><number:text>%</number:text>"
    "</number:percentage-style>"
    "<number:date-style style:name=\"N4\" {L}><number:month/><number:text>/</number:text><number:day/>"
    "<number:text>/</number:text><number:year number:style=\"long\"/></number:date-style>"
    // Red negatives: the main style is the negative one, the condition picks the positive one.
    "<number:currency-style style:name=\"N5P0\" style:volatile=\"true\" {L}><number:number "
    "number:decimal-places=\"2\" number:min-decimal-places=\"2\" number:min-integer-digits=\"1\" "
    "number:grouping=\"true\"/><number:text> </number:text><number:currency-symbol>€</number:currency-symbol>"
    "</number:currency-style>"
    "<number:currency-style style:name=\"N5\" {L}><style:text-properties fo:color=\"#ff0000\"/>"
    "<number:text>-</number:text><number:number number:decimal-places=\"2\" number:min-decimal-places=\"2\" "
    "number:min-integer-digits=\"1\" number:grouping=\"true\"/><number:text> </number:text>"
    "<number:currency-symbol>€</number:currency-symbol>"
    "<style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"N5P0\"/></number:currency-style>"
    "<number:date-style style:name=\"N6\" {L}><number:day number:style=\"long\"/><number:text>/</number:text>"
    "<number:month number:style=\"long\"/><number:text>/</number:text><number:year number:style=\"long\"/>"
    "<number:text> </number:text><number:hours number:style=\"long\"/><number:text>:</number:text>"
    "<number:minutes number:style=\"long\"/></number:date-style>"
    "<number:boolean-style style:name=\"N7\" {L}><number:boolean/></number:boolean-style>";

// Six table-cell styles ce1 to ce6, each tying a cell to the data style of the same number; N7 has
// no cell style here, and the boolean cell in the third row names a style "bool" that none of
// these define, yet it is still expected to show VERDADERO.
const std::string kSalesCellStyles =
    "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:parent-style-name=\"Default\" "
    "style:data-style-name=\"N1\"/>"
    "<style:style style:name=\"ce2\" style:family=\"table-cell\" style:parent-style-name=\"Default\" "
    "style:data-style-name=\"N2\"/>"
    "<style:style style:name=\"ce3\" style:family=\"table-cell\" style:parent-style-name=\"Default\" "
    "style:data-style-name=\"N3\"/>"
    "<style:style style:name=\"ce4\" style:family=\"table-cell\" style:parent-style-name=\"Default\" "
    "style:data-style-name=\"N4\"/>"
    "<style:style style:name=\"ce5\" style:family=\"table-cell\" style:parent-style-name=\"Default\" "
    "style:data-style-name=\"N5\"/>"
    "<style:style style:name=\"ce6\" style:family=\"table-cell\" style:parent-style-name=\"Default\" "
    "style:data-style-name=\"N6\"/>";

// The sales book's sheet, with the texts that the saving locale showed: the
// amounts, in order, then the error's text.
std::string SalesTable(const std::vector<std::string>& shown) {
    // The second row's typed cells carry their true values in attributes and take shown[0] to
    // shown[4] as their stored texts; since the expected output is the same whatever texts are
    // passed, a cell that showed its stored text instead of its value and style would fail.
    const std::string row2 =
        "<table:table-row>" + OdsCell(" office:value-type=\"string\"", "Núñez Peña") +
        OdsCell(" table:style-name=\"ce1\" office:value-type=\"float\" office:value=\"1210\"", shown[0]) +
        OdsCell(
            " table:style-name=\"ce2\" office:value-type=\"currency\" office:currency=\"USD\" office:value=\"1210\"",
            shown[1]) +
        OdsCell(" table:style-name=\"ce3\" office:value-type=\"percentage\" office:value=\"0.125\"", shown[2]) +
        OdsCell(" table:style-name=\"ce4\" office:value-type=\"date\" office:date-value=\"2025-01-10\"", shown[3]) +
        OdsCell(" table:style-name=\"ce5\" office:value-type=\"float\" office:value=\"-1234.5\"", shown[4]) +
        "</table:table-row>";
    // The third row takes its formats from the columns' default styles.
    const std::string row3 =
        "<table:table-row>" + OdsCell(" office:value-type=\"string\"", "García") +
        OdsCell(" office:value-type=\"float\" office:value=\"1234567\"", shown[5]) +
        OdsCell(" office:value-type=\"currency\" office:currency=\"USD\" office:value=\"0.5\"", shown[6]) +
        OdsCell(
            " table:formula=\"of:=1/0\" office:value-type=\"float\" office:value=\"0\" calcext:value-type=\"error\"",
            shown[7]) +
        OdsCell(" table:style-name=\"ce6\" office:value-type=\"date\" office:date-value=\"2025-01-10T14:30:00\"",
                shown[8]) +
        OdsCell(" table:style-name=\"ce5\" office:value-type=\"float\" office:value=\"1234.5\"", shown[9]) +
        OdsCell(" table:style-name=\"bool\" office:value-type=\"boolean\" office:boolean-value=\"true\"", shown[10]) +
        "</table:table-row>";
    // The column definitions give column A the Default style, B ce1, C ce2 and the next four
    // Default again; so in the third row the unstyled 1234567 in column B picks up N1 and shows
    // "1.234.567", and the 0.5 in column C picks up the currency style N2 and shows "$0,50".
    return "<table:table table:name=\"Ventas\"><table:table-column table:default-cell-style-name=\"Default\"/>"
           "<table:table-column table:default-cell-style-name=\"ce1\"/>"
           "<table:table-column table:default-cell-style-name=\"ce2\"/>"
           "<table:table-column table:number-columns-repeated=\"4\" table:default-cell-style-name=\"Default\"/>"
           "<table:table-row>" +
           OdsCell(" office:value-type=\"string\"", "Cliente") + OdsCell(" office:value-type=\"string\"", "Unidades") +
           OdsCell(" office:value-type=\"string\"", "Importe") + OdsCell(" office:value-type=\"string\"", "IVA") +
           OdsCell(" office:value-type=\"string\"", "Fecha") + OdsCell(" office:value-type=\"string\"", "Saldo") +
           "</table:table-row>" + row2 + row3 + "</table:table>";
}

// The same sales book as an .xlsx: each xf in cellXfs is a cell style and a cell's s attribute is
// its index into that list, so s=1 means built-in format 3 (grouped integers, 1210 shown as
// "1.210") and s=5 means custom format 167, the euro amount with red negatives.
std::string SalesXlsx() {
    std::string styles =
        "<numFmts><numFmt numFmtId=\"164\" formatCode=\"[$$-409]#,##0.00\"/><numFmt numFmtId=\"165\" "
        "formatCode=\"0.0%\"/><numFmt numFmtId=\"166\" formatCode=\"m/d/yyyy\"/><numFmt numFmtId=\"167\" "
        "formatCode=\"#,##0.00\\ &quot;€&quot;;[Red]\\-#,##0.00\\ &quot;€&quot;\"/><numFmt numFmtId=\"168\" "
        "formatCode=\"dd/mm/yyyy\\ hh:mm\"/></numFmts>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"3\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
        "<xf numFmtId=\"166\"/><xf numFmtId=\"167\"/><xf numFmtId=\"168\"/></cellXfs>";
    // An inline-string cell at the given reference, so the sheet needs no shared-string table.
    auto s = [](const char* ref, const char* text) {
        return std::string("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
    };
    // A number cell at the given reference, with the given cellXfs index and its value as written
    // text.
    auto n = [](const char* ref, int style, const char* v) {
        return std::string("<c r=\"") + ref + "\" s=\"" + std::to_string(style) + "\"><v>" + v + "</v></c>";
    };
    // D3 is written as an error cell (t="e") and G3 as a boolean (t="b", value 1); E3's
    // 45667.6041666667 is 10/01/2025 plus 0.6041666667 of a day, which is 14.5 hours, so format
    // 168 shows "10/01/2025 14:30".
    std::string rows = "<row r=\"1\">" + s("A1", "Cliente") + s("B1", "Unidades") + s("C1", "Importe") +
                       s("D1", "IVA") + s("E1", "Fecha") + s("F1", "Saldo") + "</row><row r=\"2\">" +
                       s("A2", "Núñez Peña") + n("B2", 1, "1210") + n("C2", 2, "1210") + n("D2", 3, "0.125") +
                       n("E2", 4, "45667") + n("F2", 5, "-1234.5") + "</row><row r=\"3\">" + s("A3", "García") +
                       n("B3", 1, "1234567") + n("C3", 2, "0.5") + "<c r=\"D3\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>" +
                       n("E3", 6, "45667.6041666667") + n("F3", 5, "1234.5") + "<c r=\"G3\" t=\"b\"><v>1</v></c></row>";
    // Packs the single sheet and the styles into .xlsx bytes held in memory.
    return wbfix::XlsxBytes({wbfix::SheetXml(rows)}, "", styles);
}

}  // namespace

// The same sales book saved as .xlsx, and as .ods under Spanish and under
// English settings: the .ods files hold the same values and styles but store
// each locale's texts ("1,210" for 1210 under English settings).
TEST(OdsReaderTest, TypedCellsShowTheSameTextsAsTheXlsxWhateverLocaleSavedThem) {
    // The dump lists each cell as sheet, reference and shown text separated by tabs, one per line;
    // all three books must produce exactly this, so the English stored texts ("1,210", "#DIV/0!",
    // "TRUE") must never reach the output and every value shows with Spain's separators, error
    // names and truth words.
    const std::string expected =
        "Ventas\tA1\tCliente\nVentas\tB1\tUnidades\nVentas\tC1\tImporte\nVentas\tD1\tIVA\nVentas\tE1\tFecha\n"
        "Ventas\tF1\tSaldo\n"
        "Ventas\tA2\tNúñez Peña\nVentas\tB2\t1.210\nVentas\tC2\t$1.210,00\nVentas\tD2\t12,5%\n"
        "Ventas\tE2\t1/10/2025\nVentas\tF2\t-1.234,50 €\n"
        "Ventas\tA3\tGarcía\nVentas\tB3\t1.234.567\nVentas\tC3\t$0,50\nVentas\tD3\t#¡DIV/0!\n"
        "Ventas\tE3\t10/01/2025 14:30\nVentas\tF3\t1.234,50 €\nVentas\tG3\tVERDADERO\n";
    // The .xlsx comes first as the reference: its formats are stored as format codes, so nothing
    // in it depends on the locale that saved it.
    auto xlsx = LoadWorkbookFromMemory(SalesXlsx());
    // The sheet's name is set by hand so that the first column of the dump matches the .ods table
    // name "Ventas".
    xlsx->sheets[0].name = "Ventas";
    EXPECT_EQ(wbfix::Dump(*xlsx), expected);

    // Under English settings the data styles sit in content.xml.
    std::string english = wbfix::OdsBytes(
        SalesTable({"1,210", "$1,210.00", "12.5%", "1/10/2025", "-1,234.50 €", "1,234,567", "$0.50", "#DIV/0!",
                    "10/01/2025 14:30", "1,234.50 €", "TRUE"}),
        Replace(kSalesDataStyles, "{L}", "number:language=\"en\" number:country=\"US\"") + kSalesCellStyles);
    // Here the data styles and the ce cell styles travel together among the document's automatic
    // styles, each ce style naming its data style directly.
    EXPECT_EQ(wbfix::Dump(*LoadWorkbookFromMemory(english)), expected);

    // Under Spanish settings, in styles.xml, and the cells' styles only name a common parent.
    std::string commonStyles = Replace(kSalesCellStyles, "style:name=\"ce", "style:name=\"Importe");
    // The automatic cell styles lose their Default parent here, and the loop below swaps each
    // one's data-style-name for a parent, so ce1 ends up with parent Importe1; commonStyles
    // renamed ce to Importe, so Importe1 keeps data style N1, and the reader only finds a cell's
    // format by following the chain ce1, Importe1, N1.
    std::string automatic = Replace(kSalesCellStyles, "style:parent-style-name=\"Default\" ", "");
    // The closing quote in the searched text keeps "N1" from matching a longer name, and k runs to
    // 6 because ce1 to ce6 are the only cell styles.
    for (int k = 1; k <= 6; ++k)
        automatic = Replace(automatic, "style:data-style-name=\"N" + std::to_string(k) + "\"",
                            "style:parent-style-name=\"Importe" + std::to_string(k) + "\"");
    // The third argument carries the common styles, so the Spanish-marked data styles and the
    // Importe styles sit apart from the cell styles that reach them.
    std::string spanish = wbfix::OdsBytes(
        SalesTable({"1.210", "$1.210,00", "12,5%", "1/10/2025", "-1.234,50 €", "1.234.567", "$0,50", "#¡DIV/0!",
                    "10/01/2025 14:30", "1.234,50 €", "VERDADERO"}),
        automatic, Replace(kSalesDataStyles, "{L}", "number:language=\"es\" number:country=\"ES\"") + commonStyles);
    EXPECT_EQ(wbfix::Dump(*LoadWorkbookFromMemory(spanish)), expected);
}

// Each data style piece as the renderer draws it; what cannot be translated
// shows as General, never as the text the file stored.
TEST(OdsReaderTest, DataStylesTranslateIntoFormatCodes) {
    // One cell of the single-column sheet built below, each in a row of its own.
    struct Case {
        // Printed with a failing expectation to name the case.
        const char* what;
        std::string styles;  // "{N}" names the case's data style
        std::string value;   // the cell's value attributes
        // What DisplayText must return for the cell.
        const char* shown;
    };
    // Opening tags with "{N}" in place of the style name; the loop below swaps in a name unique to
    // the case that defines the style, and each case closes the element itself.
    const std::string num = "<number:number-style style:name=\"{N}\">";
    const std::string date = "<number:date-style style:name=\"{N}\">";
    // automatic-order marks a date whose pieces follow the saving locale's order.
    const std::string autoDate = "<number:date-style style:name=\"{N}\" number:automatic-order=\"true\">";
    // format-source="language" on top of that marks the saving locale's own system date.
    const std::string systemDate =
        "<number:date-style style:name=\"{N}\" number:automatic-order=\"true\" number:format-source=\"language\">";
    // Ends at the equals sign, so each case appends its value in quotes.
    const std::string floatValue = " office:value-type=\"float\" office:value=";
    // 10 January 2025 at 14:30:15.5, a Friday; most date and time cases below read this one
    // moment.
    const std::string jan10 = " office:value-type=\"date\" office:date-value=\"2025-01-10T14:30:15.5\"";
    // An empty number: element with optional attributes, so part("day") gives <number:day/>.
    auto part = [](const char* element, const std::string& attrs = {}) {
        return std::string("<number:") + element + attrs + "/>";
    };
    // A literal text piece of a data style.
    auto text = [](const char* t) { return std::string("<number:text>") + t + "</number:text>"; };
    // The order matters: a case with an empty styles string reuses the data style of the nearest
    // styled case above it, so "three sections, zero" is shown by the "three sections" style, and
    // inserting a styled case between such a pair would change what they test.
    std::vector<Case> cases = {
        {"grouped, two decimals",
         num + part("number", " number:decimal-places=\"2\" number:min-integer-digits=\"1\" number:grouping=\"true\"") +
             "</number:number-style>",
         floatValue + "\"1234.5\"", "1.234,50"},
        {"no decimal places: general",
         num + part("number", " number:min-integer-digits=\"1\"") + "</number:number-style>", floatValue + "\"1234.5\"",
         "1234,5"},
        {"optional decimals",
         num +
             part("number",
                  " number:decimal-places=\"3\" number:min-decimal-places=\"1\" number:min-integer-digits=\"1\"") +
             "</number:number-style>",
         floatValue + "\"1.5\"", "1,5"},
        {"minimum integer digits",
         num + part("number", " number:decimal-places=\"0\" number:min-integer-digits=\"5\"") +
             "</number:number-style>",
         floatValue + "\"42\"", "00042"},
        {"thousands factor",
         num +
             part("number",
                  " number:decimal-places=\"0\" number:min-integer-digits=\"1\" number:grouping=\"true\" "
                  "number:display-factor=\"1000\"") +
             text(" mil") + "</number:number-style>",
         floatValue + "\"1234567\"", "1.235 mil"},
        {"scientific",
         num +
             part("scientific-number",
                  " number:decimal-places=\"2\" number:min-integer-digits=\"1\" "
                  "number:min-exponent-digits=\"2\"") +
             "</number:number-style>",
         floatValue + "\"12345\"", "1,23E+04"},
        {"fraction",
         num +
             part("fraction",
                  " number:min-integer-digits=\"0\" number:min-numerator-digits=\"1\" "
                  "number:min-denominator-digits=\"1\"") +
             "</number:number-style>",
         floatValue + "\"1.5\"", "1 1/2"},
        {"fraction in quarters",
         num +
             part("fraction",
                  " number:min-integer-digits=\"1\" number:min-numerator-digits=\"1\" "
                  "number:denominator-value=\"4\"") +
             "</number:number-style>",
         floatValue + "\"2.25\"", "2 1/4"},
        {"quotes in a text",
         num + text("\"a\" ") + part("number", " number:decimal-places=\"0\"") + "</number:number-style>",
         floatValue + "\"7\"", "\"a\" 7"},
        {"percentage keeps its sign",
         "<number:percentage-style style:name=\"{N}\">" +
             part("number", " number:decimal-places=\"0\" number:min-integer-digits=\"1\"") + text("%") +
             "</number:percentage-style>",
         " office:value-type=\"percentage\" office:value=\"0.21\"", "21%"},
        {"three sections",
         "<number:number-style style:name=\"{N}P0\" style:volatile=\"true\">" +
             part("number", " number:decimal-places=\"0\" number:min-integer-digits=\"1\"") +
             "</number:number-style><number:number-style style:name=\"{N}P1\" style:volatile=\"true\">" + text("(") +
             part("number", " number:decimal-places=\"0\" number:min-integer-digits=\"1\"") + text(")") +
             "</number:number-style>" + num + text("cero") +
             "<style:map style:condition=\"value()&gt;0\" style:apply-style-name=\"{N}P0\"/>"
             "<style:map style:condition=\"value()&lt;0\" style:apply-style-name=\"{N}P1\"/></number:number-style>",
         floatValue + "\"-5\"", "(5)"},
        {"three sections, zero", "", floatValue + "\"0\"", "cero"},
        {"text style with number sections",
         "<number:number-style style:name=\"{N}P0\" style:volatile=\"true\">" +
             part("number", " number:decimal-places=\"1\" number:min-integer-digits=\"1\"") +
             "</number:number-style><number:number-style style:name=\"{N}P1\" style:volatile=\"true\">" + text("-") +
             part("number", " number:decimal-places=\"1\" number:min-integer-digits=\"1\"") +
             "</number:number-style><number:number-style style:name=\"{N}P2\" style:volatile=\"true\">" + text("-") +
             "</number:number-style><number:text-style style:name=\"{N}\">" + part("text-content") +
             "<style:map style:condition=\"value()&gt;0\" style:apply-style-name=\"{N}P0\"/>"
             "<style:map style:condition=\"value()&lt;0\" style:apply-style-name=\"{N}P1\"/>"
             "<style:map style:condition=\"value()=0\" style:apply-style-name=\"{N}P2\"/></number:text-style>",
         floatValue + "\"-2.5\"", "-2,5"},
        {"a text style alone shows a number as General",
         "<number:text-style style:name=\"{N}\">" + text("ref. ") + part("text-content") + "</number:text-style>",
         floatValue + "\"2.5\"", "2,5"},
        {"a string cell keeps its text", "", " office:value-type=\"string\"", "texto"},
        {"long date, textual month, weekday",
         date + part("day-of-week", " number:style=\"long\"") + text(", ") + part("day") + text(" de ") +
             part("month", " number:textual=\"true\" number:style=\"long\"") + text(" de ") +
             part("year", " number:style=\"long\"") + "</number:date-style>",
         jan10, "viernes, 10 de enero de 2025"},
        {"short year, short textual month",
         date + part("day", " number:style=\"long\"") + text("-") + part("month", " number:textual=\"true\"") +
             text("-") + part("year") + "</number:date-style>",
         jan10, "10-ene-25"},
        {"seconds with decimals",
         "<number:time-style style:name=\"{N}\">" + part("minutes", " number:style=\"long\"") + text(":") +
             part("seconds", " number:style=\"long\" number:decimal-places=\"1\"") + "</number:time-style>",
         jan10, "30:15,5"},
        {"twelve hours",
         "<number:time-style style:name=\"{N}\">" + part("hours") + text(":") +
             part("minutes", " number:style=\"long\"") + text(" ") + part("am-pm") + "</number:time-style>",
         jan10, "2:30 PM"},
        {"elapsed hours",
         "<number:time-style style:name=\"{N}\" number:truncate-on-overflow=\"false\">" +
             part("hours", " number:style=\"long\"") + text(":") + part("minutes", " number:style=\"long\"") +
             "</number:time-style>",
         " office:value-type=\"time\" office:time-value=\"PT36H30M00S\"", "36:30"},
        {"hours of the day",
         "<number:time-style style:name=\"{N}\">" + part("hours", " number:style=\"long\"") + text(":") +
             part("minutes", " number:style=\"long\"") + "</number:time-style>",
         " office:value-type=\"time\" office:time-value=\"PT36H30M00S\"", "12:30"},
        {"boolean style on a number",
         "<number:boolean-style style:name=\"{N}\">" + part("boolean") + "</number:boolean-style>",
         floatValue + "\"0\"", "FALSO"},
        {"boolean style on a negative", "", floatValue + "\"-3\"", "VERDADERO"},
        {"boolean style over any number", "", " office:value-type=\"boolean\" office:boolean-value=\"5\"", "VERDADERO"},
        {"boolean style over a negative", "", " office:value-type=\"boolean\" office:boolean-value=\"-1\"",
         "VERDADERO"},
        {"boolean style over a fraction", "", " office:value-type=\"boolean\" office:boolean-value=\"0.5\"",
         "VERDADERO"},
        {"boolean style over zero", "", " office:value-type=\"boolean\" office:boolean-value=\"0\"", "FALSO"},
        // A formula's boolean result, stored as such in a number cell.
        {"a formula's true in a number cell",
         num + part("number", " number:decimal-places=\"0\" number:min-integer-digits=\"1\"") +
             "</number:number-style>",
         " table:formula=\"of:=TRUE()\" office:value-type=\"float\" office:value=\"1\" "
         "office:boolean-value=\"true\"",
         "VERDADERO"},
        {"a formula's false in a number cell", "",
         " table:formula=\"of:=1=2\" office:value-type=\"float\" office:boolean-value=\"false\"", "FALSO"},
        {"a boolean mark before the number's type", "",
         " table:formula=\"of:=TRUE()\" calcext:value-type=\"boolean\" office:value-type=\"float\" "
         "office:value=\"1\"",
         "VERDADERO"},
        // A locale's default date, written in its order, shows in Spain's.
        {"the locale's order",
         autoDate + part("month", " number:style=\"long\"") + text("/") + part("day", " number:style=\"long\"") +
             text("/") + part("year") + "</number:date-style>",
         jan10, "10/01/25"},
        {"the locale's order, the time after the date",
         autoDate + part("month") + text("/") + part("day") + text("/") + part("year") + text(" ") +
             part("hours", " number:style=\"long\"") + text(":") + part("minutes", " number:style=\"long\"") +
             "</number:date-style>",
         jan10, "10/1/25 14:30"},
        {"the locale's order, a weekday and a month by name",
         autoDate + part("day-of-week") + text(" ") + part("month", " number:textual=\"true\"") + text(" ") +
             part("day") + text(", ") + part("year", " number:style=\"long\"") + "</number:date-style>",
         jan10, "vie 10 ene, 2025"},
        {"a date in its own order stays so",
         date + part("year") + text("/") + part("month") + text("/") + part("day") + "</number:date-style>", jan10,
         "25/1/10"},
        {"a Japanese system date",
         systemDate + part("year") + text("/") + part("month") + text("/") + part("day") + "</number:date-style>",
         jan10, "10/01/2025"},
        {"an English system date",
         systemDate + part("month") + text("/") + part("day") + text("/") + part("year") + "</number:date-style>",
         jan10, "10/01/2025"},
        // As LibreOffice writes a typed date and time under English and Japanese settings.
        {"an English system date and time",
         systemDate + part("month") + text("/") + part("day") + text("/") + part("year") + text(" ") +
             part("hours", " number:style=\"long\"") + text(":") + part("minutes", " number:style=\"long\"") +
             text(" ") + part("am-pm") + "</number:date-style>",
         jan10, "10/01/2025 02:30 PM"},
        {"a Japanese date and time",
         autoDate + part("year", " number:style=\"long\"") + text("/") + part("month") + text("/") + part("day") +
             text(" ") + part("hours") + text(":") + part("minutes", " number:style=\"long\"") + "</number:date-style>",
         jan10, "10/1/2025 14:30"},
        {"a Spanish system date and time as the spreadsheet shows it",
         systemDate + part("day") + text("/") + part("month") + text("/") + part("year") + text(" ") +
             part("hours", " number:style=\"long\"") + text(":") + part("minutes", " number:style=\"long\"") +
             "</number:date-style>",
         jan10, "10/01/25 14:30"},
        {"a Spanish system long date as the spreadsheet shows it",
         systemDate + part("day-of-week") + text(", ") + part("day", " number:style=\"long\"") + text(" de ") +
             part("month", " number:style=\"long\" number:textual=\"true\"") + text(" de ") +
             part("year", " number:style=\"long\"") + "</number:date-style>",
         jan10, "viernes, 10 de enero de 2025"},
        {"a system date without the automatic order",
         "<number:date-style style:name=\"{N}\" number:format-source=\"language\">" + part("month") + text("/") +
             part("day") + text("/") + part("year") + "</number:date-style>",
         jan10, "10/01/2025"},
        {"a German system date",
         systemDate + part("day", " number:style=\"long\"") + text(".") + part("month", " number:style=\"long\"") +
             text(".") + part("year") + "</number:date-style>",
         jan10, "10/01/2025"},
        {"an English system long date with its time",
         systemDate + part("day-of-week", " number:style=\"long\"") + text(", ") +
             part("month", " number:style=\"long\" number:textual=\"true\"") + text(" ") + part("day") + text(", ") +
             part("year", " number:style=\"long\"") + text(" ") + part("hours") + text(":") +
             part("minutes", " number:style=\"long\"") + "</number:date-style>",
         jan10, "viernes, 10 de enero de 2025 14:30"},
        // Values LibreOffice shows: never a reason to refuse the book.
        {"day 0 of the calendar",
         date + part("day", " number:style=\"long\"") + text("/") + part("month", " number:style=\"long\"") +
             text("/") + part("year", " number:style=\"long\"") + "</number:date-style>",
         floatValue + "\"0\"", "30/12/1899"},
        {"day 1 of the calendar", "", floatValue + "\"1\"", "31/12/1899"},
        {"a date before 1900", "", " office:value-type=\"date\" office:date-value=\"1850-05-15\"", "15/05/1850"},
        {"a negative number under a date and time",
         date + part("day", " number:style=\"long\"") + text("/") + part("month", " number:style=\"long\"") +
             text("/") + part("year", " number:style=\"long\"") + text(" ") + part("hours", " number:style=\"long\"") +
             text(":") + part("minutes", " number:style=\"long\"") + "</number:date-style>",
         floatValue + "\"-0.25\"", "29/12/1899 18:00"},
        {"a negative elapsed time",
         "<number:time-style style:name=\"{N}\" number:truncate-on-overflow=\"false\">" +
             part("hours", " number:style=\"long\"") + text(":") + part("minutes", " number:style=\"long\"") +
             text(":") + part("seconds", " number:style=\"long\"") + "</number:time-style>",
         " office:value-type=\"time\" office:time-value=\"-PT05H00M00S\"", "-05:00:00"},
        {"a negative time of the day",
         "<number:time-style style:name=\"{N}\">" + part("hours", " number:style=\"long\"") + text(":") +
             part("minutes", " number:style=\"long\"") + text(":") + part("seconds", " number:style=\"long\"") +
             "</number:time-style>",
         " office:value-type=\"time\" office:time-value=\"-PT05H00M00S\"", "19:00:00"},
        // Pieces that cannot be translated: General, not the stored text.
        {"embedded text",
         num + "<number:number number:decimal-places=\"0\" number:min-integer-digits=\"1\">"
               "<number:embedded-text number:position=\"3\">-</number:embedded-text></number:number>"
               "</number:number-style>",
         floatValue + "\"1234567\"", "1234567"},
        {"decimal replacement",
         num + part("number", " number:decimal-places=\"2\" number:decimal-replacement=\"--\"") +
             "</number:number-style>",
         floatValue + "\"12\"", "12"},
        // A date style shows the date whatever pieces it holds: Spain's
        // spreadsheet's era, a weekday alone, else the plain date (a quarter,
        // a week, another calendar), the style's time after it.
        {"quarter",
         date + part("quarter") + text(" ") + part("year", " number:style=\"long\"") + "</number:date-style>",
         " office:value-type=\"date\" office:date-value=\"2025-01-10\"", "10/01/2025"},
        {"quarter over a number", "", floatValue + "\"45667\"", "10/01/2025"},
        {"week of the year",
         date + part("week-of-year") + text(" ") + part("year", " number:style=\"long\"") + "</number:date-style>",
         jan10, "10/01/2025"},
        {"era", date + part("era") + text(" ") + part("year", " number:style=\"long\"") + "</number:date-style>", jan10,
         "d.C. 2025"},
        {"era, the time after it",
         date + part("era", " number:style=\"long\"") + text(" ") + part("year", " number:style=\"long\"") + text(" ") +
             part("hours", " number:style=\"long\"") + text(":") + part("minutes", " number:style=\"long\"") +
             "</number:date-style>",
         jan10, "d.C. 2025 14:30"},
        {"a weekday alone", date + part("day-of-week", " number:style=\"long\"") + "</number:date-style>", jan10,
         "viernes"},
        {"a weekday long before 1900", "", " office:value-type=\"date\" office:date-value=\"1850-05-15\"", "miércoles"},
        {"a short weekday alone", date + part("day-of-week") + "</number:date-style>",
         " office:value-type=\"date\" office:date-value=\"2025-03-03\"", "lun"},
        // As LibreOffice writes them under Arabic (Egypt), Thai and Japanese settings.
        {"the Hijri calendar",
         "<number:date-style style:name=\"{N}\" number:language=\"ar\" number:country=\"EG\">" +
             part("day", " number:calendar=\"hijri\"") + text("/") + part("month", " number:calendar=\"hijri\"") +
             text("/") + part("year", " number:style=\"long\" number:calendar=\"hijri\"") + "</number:date-style>",
         jan10, "10/01/2025"},
        {"the Buddhist calendar, the time after it",
         "<number:date-style style:name=\"{N}\" number:language=\"th\" number:country=\"TH\">" +
             part("day", " number:calendar=\"buddhist\"") + text("/") + part("month", " number:calendar=\"buddhist\"") +
             text("/") + part("year", " number:style=\"long\" number:calendar=\"buddhist\"") + text(" ") +
             part("hours", " number:style=\"long\"") + text(":") + part("minutes", " number:style=\"long\"") +
             "</number:date-style>",
         jan10, "10/01/2025 14:30"},
        {"Japanese eras",
         "<number:date-style style:name=\"{N}\" number:language=\"ja\" number:country=\"JP\">" +
             part("era", " number:calendar=\"gengou\"") + part("year", " number:calendar=\"gengou\"") + text("/") +
             part("month", " number:calendar=\"gengou\"") + text("/") + part("day", " number:calendar=\"gengou\"") +
             "</number:date-style>",
         jan10, "10/01/2025"},
        {"another calendar in a number style cannot be translated",
         num + part("number", " number:decimal-places=\"1\"") + part("year", " number:calendar=\"hijri\"") +
             "</number:number-style>",
         floatValue + "\"3\"", "3"},
        // A date style that hides zero or shows a dash for it: the date otherwise.
        {"a date hiding zero",
         "<number:date-style style:name=\"{N}Z\"/>" + date + part("day", " number:style=\"long\"") + text("/") +
             part("month", " number:style=\"long\"") + text("/") + part("year", " number:style=\"long\"") +
             "<style:map style:condition=\"value()=0\" style:apply-style-name=\"{N}Z\"/></number:date-style>",
         " office:value-type=\"date\" office:date-value=\"2025-03-03\"", "03/03/2025"},
        {"a date hiding zero, zero", "", floatValue + "\"0\"", ""},
        {"a date hiding zero, before the null date", "", floatValue + "\"-18126\"", "15/05/1850"},
        {"a dash for zero",
         "<number:date-style style:name=\"{N}Z\">" + text("-") + "</number:date-style>" + date +
             part("day", " number:style=\"long\"") + text("/") + part("month", " number:style=\"long\"") + text("/") +
             part("year", " number:style=\"long\"") +
             "<style:map style:condition=\"value()=0\" style:apply-style-name=\"{N}Z\"/></number:date-style>",
         floatValue + "\"0\"", "-"},
        {"a dash for zero, a date", "", " office:value-type=\"date\" office:date-value=\"2025-03-03\"", "03/03/2025"},
        {"minutes alone would read as the month",
         "<number:time-style style:name=\"{N}\">" + part("minutes") + "</number:time-style>", floatValue + "\"0.5\"",
         "0,5"},
        {"the locale's own currency symbol",
         "<number:currency-style style:name=\"{N}\">" + part("number", " number:decimal-places=\"2\"") +
             "<number:currency-symbol/></number:currency-style>",
         floatValue + "\"3\"", "3"},
        {"a condition that is no comparison",
         num + part("number", " number:decimal-places=\"1\"") +
             "<style:map style:condition=\"cell-content()&gt;0\" "
             "style:apply-style-name=\"{N}\"/></number:number-style>",
         floatValue + "\"3\"", "3"},
        {"a hostile digit count",
         num + part("number", " number:decimal-places=\"0\" number:min-integer-digits=\"2000000000\"") +
             "</number:number-style>",
         floatValue + "\"3\"", "3"},
        // Error cells, whichever locale wrote their text.
        {"error in English", "", " office:value-type=\"float\" office:value=\"0\" calcext:value-type=\"error\"",
         "#¡VALOR!"},
        {"error in Spanish", "", " office:value-type=\"string\" calcext:value-type=\"error\"", "#¿NOMBRE?"},
        {"error of the spreadsheet's own", "", " office:value-type=\"float\" calcext:value-type=\"error\"", "Err:502"},
    };
    // The stored text of each row: another locale's, which must never show for a typed cell.
    const std::vector<std::string> stored = {"#VALUE!", "#¿NOMBRE?", "Err:502"};
    // automatic gathers every data style and one cell style per case; rows gathers one table row
    // per case.
    std::string automatic, rows;
    // errors walks the stored error texts in order; styled is the index of the last case that
    // brought its own styles.
    std::size_t errors = 0, styled = 0;
    // Row i+1 holds case i, so the reads at the end can index cases directly.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // An empty style list reuses the last case that has one.
        if (!c.styles.empty()) styled = i;
        // The data style is named after the index of the case that wrote it: case 11 ("three
        // sections, zero") has no styles, styled is still 10, so its cell style points at N10, and
        // "{N}P0" in case 10 became N10P0.
        std::string name = "N" + std::to_string(styled);
        // Only the defining case adds the style text, so no name is defined twice.
        if (!c.styles.empty()) automatic += Replace(c.styles, "{N}", name);
        // Every case gets its own cell style ce<i>, even when several share one data style.
        automatic += "<style:style style:name=\"ce" + std::to_string(i) +
                     "\" style:family=\"table-cell\" style:data-style-name=\"" + name + "\"/>";
        // The three error cells take stored[0], [1] and [2] in order ("error in Spanish" contains
        // "string" too but is caught by the first test), and a fourth error case would need a
        // fourth entry or at() throws; a string cell stores "texto", which it must show, and every
        // other cell stores "1,234.50 otra", which no expected text equals, so a typed cell
        // falling back to its stored text fails.
        std::string shown = c.value.find("error") != std::string::npos    ? stored.at(errors++)
                            : c.value.find("string") != std::string::npos ? "texto"
                                                                          : "1,234.50 otra";
        // Each case's cell names its own ce style before its value attributes.
        rows += "<table:table-row>" + OdsCell(" table:style-name=\"ce" + std::to_string(i) + "\"" + c.value, shown) +
                "</table:table-row>";
    }
    // All cases are loaded as one book, with every style among the content's automatic styles.
    auto book =
        LoadWorkbookFromMemory(wbfix::OdsBytes("<table:table table:name=\"H\">" + rows + "</table:table>", automatic));
    // Rows and columns are counted from 1 here: case i sits at row i+1, column 1.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(book->DisplayText(book->sheets[0], static_cast<std::uint32_t>(i + 1), 1), cases[i].shown)
            << cases[i].what;
}

// A number value that is no number is refused naming the cell, as in .xlsx.
TEST(OdsReaderTest, BadNumberValuesAreRefused) {
    // A decimal comma, letters, a spelled-out infinity and an empty attribute must each be
    // refused; the stored text "1,5" is the same every time, so only the value attribute decides.
    for (const char* value : {"1,5", "abc", "inf", ""}) {
        std::string table = "<table:table table:name=\"H\"><table:table-row>" +
                            OdsCell(" office:value-type=\"float\" office:value=\"" + std::string(value) + "\"", "1,5") +
                            "</table:table-row></table:table>";
        // A load that returns normally is itself the failure, reported with the value that slipped
        // through.
        try {
            LoadWorkbookFromMemory(wbfix::OdsBytes(table));
            ADD_FAILURE() << value << " loaded";
        } catch (const EWorkbookError& e) {
            // The message is matched by substring, so it may carry more around the Spanish phrase
            // naming the value as invalid in cell A1.
            EXPECT_NE(e.Message().find("valor numérico no válido en la celda A1"), std::string::npos) << e.Message();
        }
    }
}

// Where a number cell's format and value come from, each a place where they
// could be lost: the row's default style, the document's "Default" style, the
// bound on a style's size, and an error mark written before the value's type.
TEST(OdsReaderTest, CellsFindTheirFormatAndValue) {
    // Two data styles for the same value 1234.5: N1 (grouped, two decimals) shows "1.234,50" and
    // N2 (no decimals) shows "1235", so each case's text tells which style the cell reached.
    const std::string twoDecimals =
        "<number:number-style style:name=\"N1\"><number:number number:decimal-places=\"2\" "
        "number:min-integer-digits=\"1\" number:grouping=\"true\"/></number:number-style>"
        "<number:number-style style:name=\"N2\"><number:number number:decimal-places=\"0\" "
        "number:min-integer-digits=\"1\"/></number:number-style>";
    // A table-cell style that names the given data style and no parent.
    auto cellStyle = [](const std::string& name, const std::string& data) {
        return "<style:style style:name=\"" + name + "\" style:family=\"table-cell\" style:data-style-name=\"" + data +
               "\"/>";
    };
    // The automatic styles shared by the cases that use ce1 and ce2.
    const std::string styled = twoDecimals + cellStyle("ce1", "N1") + cellStyle("ce2", "N2");
    // A cell with no style name of its own, so its format must come from somewhere around it; its
    // stored text "1234.5" matches none of the expected texts.
    const std::string value = OdsCell(" office:value-type=\"float\" office:value=\"1234.5\"", "1234.5");
    // automatic and common go to the file's content and styles parts, and table is the sheet's
    // inner XML.
    struct Case {
        const char* what;
        std::string automatic, common, table;
        const char* shown;
    } cases[] = {
        {"the row's default style", styled, "",
         "<table:table-row table:default-cell-style-name=\"ce1\">" + value + "</table:table-row>", "1.234,50"},
        {"the row's default before the column's", styled, "",
         "<table:table-column table:default-cell-style-name=\"ce2\"/>"
         "<table:table-row table:default-cell-style-name=\"ce1\">" +
             value + "</table:table-row>",
         "1.234,50"},
        {"the column's default", styled, "",
         "<table:table-column table:default-cell-style-name=\"ce2\"/><table:table-row>" + value + "</table:table-row>",
         "1235"},
        {"the document's Default style", "", twoDecimals + cellStyle("Default", "N1"),
         "<table:table-row>" + value + "</table:table-row>", "1.234,50"},
        {"a style of 6,000 characters is no real style",
         "<number:number-style style:name=\"N1\"><number:number number:decimal-places=\"2\" "
         "number:min-integer-digits=\"1\"/><number:text>" +
             std::string(6000, 'x') + "</number:text></number:number-style>" + cellStyle("ce1", "N1"),
         "",
         "<table:table-row>" +
             OdsCell(" table:style-name=\"ce1\" office:value-type=\"float\" office:value=\"1234.5\"", "") +
             "</table:table-row>",
         "1234,5"},
        {"an error marked before the value's type", "", "",
         "<table:table-row>" +
             OdsCell(" table:formula=\"of:=1/0\" calcext:value-type=\"error\" office:value-type=\"float\" "
                     "office:value=\"0\"",
                     "#DIV/0!") +
             "</table:table-row>",
         "#¡DIV/0!"},
    };
    // Each case is its own book, so no style leaks from one to another; together they show that a
    // row's default style wins over its column's, that a data style holding a 6,000-character text
    // is dropped so the cell shows General "1234,5", and that an error mark before
    // office:value-type still gives the Spanish error text.
    for (const Case& c : cases) {
        auto book = LoadWorkbookFromMemory(
            wbfix::OdsBytes("<table:table table:name=\"H\">" + c.table + "</table:table>", c.automatic, c.common));
        // The cell is at row 1, column 1 in every case.
        EXPECT_EQ(book->DisplayText(book->sheets[0], 1, 1), c.shown) << c.what;
    }
}

// Spain's own system dates (format source "language") as LibreOffice writes
// them under Spanish settings, and as it shows them there (its text export):
// the short date as d/mm/yy, the date with hours and minutes as dd/mm/yy
// hh:mm and the long date with its day unpadded, whatever pieces it wrote.
// A style that is no system date shows as written.
TEST(OdsReaderTest, SpainsSystemDatesShowAsTheSpreadsheetShowsThem) {
    // Three system date styles (automatic order, format source language) and one plain
    // date-and-time style, N104, which has neither mark and so shows as written.
    const std::string styles =
        "<number:date-style style:name=\"N30\" number:automatic-order=\"true\" number:format-source=\"language\">"
        "<number:day/><number:text>/</number:text><number:month/><number:text>/</number:text><number:year/>"
        "</number:date-style>"
        "<number:date-style style:name=\"N38\" number:automatic-order=\"true\" number:format-source=\"language\">"
        "<number:day-of-week number:style=\"long\"/><number:text>, </number:text><number:day number:style=\"long\"/>"
        "<number:text> de </number:text><number:month number:style=\"long\" number:textual=\"true\"/>"
        "<number:text> de </number:text><number:year number:style=\"long\"/></number:date-style>"
        "<number:date-style style:name=\"N70\" number:automatic-order=\"true\" number:format-source=\"language\">"
        "<number:day/><number:text>/</number:text><number:month/><number:text>/</number:text><number:year/>"
        "<number:text> </number:text><number:hours number:style=\"long\"/><number:text>:</number:text>"
        "<number:minutes number:style=\"long\"/></number:date-style>"
        "<number:date-style style:name=\"N104\"><number:day/><number:text>/</number:text><number:month/>"
        "<number:text>/</number:text><number:year/><number:text> </number:text><number:hours number:style=\"long\"/>"
        "<number:text>:</number:text><number:minutes number:style=\"long\"/><number:text>:</number:text>"
        "<number:seconds number:style=\"long\"/></number:date-style>";
    // style is the data style's name and also the suffix of its cell style, ceN30 and so on.
    struct Case {
        const char* style;
        const char* may18;  // 18/05/2003
        const char* mar5;   // 05/03/2025 10:30:05
    } cases[] = {
        {"N30", "18/05/03", "5/03/25"},
        {"N38", "domingo, 18 de mayo de 2003", "miércoles, 5 de marzo de 2025"},
        {"N70", "18/05/03 00:00", "05/03/25 10:30"},
        {"N104", "18/5/03 00:00:00", "5/3/25 10:30:05"},
    };
    // The cell styles are appended after the data styles, and all of them go in as automatic
    // styles.
    std::string automatic = styles, rows;
    for (const Case& c : cases) {
        // Each cell style has the Default parent as well as its data style, as the saving
        // spreadsheet writes them.
        automatic += "<style:style style:name=\"ce" + std::string(c.style) +
                     "\" style:family=\"table-cell\" style:parent-style-name=\"Default\" style:data-style-name=\"" +
                     c.style + "\"/>";
        // The cell text stops inside the date-value attribute, and the row below finishes it with
        // each date and a self-closing tag, so these cells have no stored text at all.
        const std::string cell = "<table:table-cell table:style-name=\"ce" + std::string(c.style) +
                                 "\" office:value-type=\"date\" office:date-value=\"";
        // Column 1 gets a date with no time, so N70 and N104 show midnight; column 2 gets 5 March
        // 2025 at 10:30:05.
        rows += "<table:table-row>" + cell + "2003-05-18\"/>" + cell + "2025-03-05T10:30:05\"/></table:table-row>";
    }
    auto book =
        LoadWorkbookFromMemory(wbfix::OdsBytes("<table:table table:name=\"H\">" + rows + "</table:table>", automatic));
    // Case i is row i+1; N30 and N104 write the same short day and month pieces, yet N30 shows
    // "5/03/25" and N104 "5/3/25", so only the system-date marks make the difference.
    for (std::uint32_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(book->DisplayText(book->sheets[0], i + 1, 1), cases[i].may18) << cases[i].style;
        EXPECT_EQ(book->DisplayText(book->sheets[0], i + 1, 2), cases[i].mar5) << cases[i].style;
    }
}

// A time cell holds a duration, never a day: whatever its style, its format
// has only hours, minutes and seconds (or no date at all), so it shows and is
// read as a time.
TEST(OdsReaderTest, TimeCellsHaveOnlyTimeFormats) {
    // Styles a time cell might name: T1 hours of the day, T2 elapsed hours, D1 a full date and
    // time, D2 a weekday that maps zero to a dash, F1 a plain number, and T3 a time whose map
    // switches to D1 from one day on.
    const std::string styles =
        "<number:time-style style:name=\"T1\"><number:hours number:style=\"long\"/><number:text>:</number:text>"
        "<number:minutes number:style=\"long\"/></number:time-style>"
        "<number:time-style style:name=\"T2\" number:truncate-on-overflow=\"false\"><number:hours/>"
        "<number:text>:</number:text><number:minutes number:style=\"long\"/></number:time-style>"
        "<number:date-style style:name=\"D1\"><number:day number:style=\"long\"/><number:text>/</number:text>"
        "<number:month number:style=\"long\"/><number:text>/</number:text><number:year number:style=\"long\"/>"
        "<number:text> </number:text><number:hours number:style=\"long\"/><number:text>:</number:text>"
        "<number:minutes number:style=\"long\"/></number:date-style>"
        "<number:date-style style:name=\"D2Z\"><number:text>-</number:text></number:date-style>"
        "<number:date-style style:name=\"D2\"><number:day-of-week/>"
        "<style:map style:condition=\"value()=0\" style:apply-style-name=\"D2Z\"/></number:date-style>"
        "<number:number-style style:name=\"F1\"><number:number number:decimal-places=\"2\" "
        "number:min-integer-digits=\"1\"/></number:number-style>"
        // A time style whose map shows a date from one day on.
        "<number:time-style style:name=\"T3\"><number:hours/><number:text>:</number:text>"
        "<number:minutes number:style=\"long\"/><style:map style:condition=\"value()&gt;=1\" "
        "style:apply-style-name=\"D1\"/></number:time-style>";
    // T1 keeps hours of the day, so 60 hours shows 60 mod 24 = 12 as "12:00", while T2 counts
    // elapsed hours and shows "60:00"; F1 shows PT12H as half a day, "0,50"; D1, D2 and T3's date
    // map all give way to [hh]:mm:ss.
    struct Case {
        const char* style;  // "" for none
        const char* value;
        const char* shown;
        // The format code the reader stored for the cell, read back from the book's format list.
        const char* code;
    } cases[] = {
        {"", "PT10H", "10:00:00", "[hh]:mm:ss"},   {"", "PT60H", "60:00:00", "[hh]:mm:ss"},
        {"T1", "PT10H30M", "10:30", "hh\":\"mm"},  {"T1", "PT60H", "12:00", "hh\":\"mm"},
        {"T2", "PT60H", "60:00", "[h]\":\"mm"},    {"D1", "PT10H", "10:00:00", "[hh]:mm:ss"},
        {"D2", "PT60H", "60:00:00", "[hh]:mm:ss"}, {"F1", "PT12H", "0,50", "0.00"},
        {"T3", "PT60H", "60:00:00", "[hh]:mm:ss"},
    };
    // automatic starts with the data styles and gains one ce style per named case.
    std::string automatic = styles, rows;
    for (const Case& c : cases) {
        // A case with no style writes no style-name attribute, and the table above expects such a
        // cell to get [hh]:mm:ss.
        std::string style = *c.style != '\0' ? std::string(" table:style-name=\"ce") + c.style + "\"" : "";
        if (*c.style != '\0')
            automatic += "<style:style style:name=\"ce" + std::string(c.style) +
                         "\" style:family=\"table-cell\" style:data-style-name=\"" + c.style + "\"/>";
        // Each case fills its own row; the time value is an ISO 8601 duration such as PT10H30M.
        rows += "<table:table-row><table:table-cell" + style + " office:value-type=\"time\" office:time-value=\"" +
                c.value + "\"/></table:table-row>";
    }
    auto book =
        LoadWorkbookFromMemory(wbfix::OdsBytes("<table:table table:name=\"H\">" + rows + "</table:table>", automatic));
    for (std::uint32_t i = 0; i < std::size(cases); ++i) {
        // Find looks the cell up by row and column counted from 1.
        const Cell* cell = book->sheets[0].Find(i + 1, 1);
        // ASSERT ends the test on a missing cell, since the next two lines dereference it.
        ASSERT_NE(cell, nullptr) << cases[i].style << " " << cases[i].value;
        EXPECT_EQ(book->DisplayText(*cell), cases[i].shown) << cases[i].style << " " << cases[i].value;
        // formats is indexed by the cell's style; at() throws rather than reading past the list.
        EXPECT_EQ(book->formats.at(cell->style), cases[i].code) << cases[i].style << " " << cases[i].value;
    }
}

// A formula whose result is a truth value, stored as a plain number with no
// data style of its own, shows as a boolean, as the spreadsheet shows it; a
// formula that only compares inside another call gives that call's number.
TEST(OdsReaderTest, FormulaTruthValuesInNumberCellsShowAsBooleans) {
    // formula is written as it appears inside the XML attribute, with its entities, so &gt; and
    // &quot; stand for > and " once parsed.
    struct Case {
        const char* formula;  // as written in the attribute
        const char* value;
        const char* shown;
    } cases[] = {
        {"of:=TRUE()", "1", "VERDADERO"},
        {"of:=FALSE()", "0", "FALSO"},
        {"of:=[.A1]&gt;0", "1", "VERDADERO"},
        {"of:=[.A1]&lt;&gt;5", "0", "FALSO"},
        {"of:=[.A1]=[.B1]", "0", "FALSO"},
        {"of:=SUM([.A1:.A3]) &gt;= 10", "0", "FALSO"},
        {"of:=[.A1]&amp;&quot;x&quot;=&quot;5x&quot;", "1", "VERDADERO"},
        {"oooc:=[.A1]&lt;=2", "0", "FALSO"},
        {"of:=AND([.A1]&gt;0;[.B1])", "1", "VERDADERO"},
        {"of:=or(0;1)", "1", "VERDADERO"},
        {"of:=NOT([.A1])", "0", "FALSO"},
        {"of:=XOR(1;0)", "1", "VERDADERO"},
        {"of:=ISBLANK([.C1])", "1", "VERDADERO"},
        {"of:=ISNUMBER([.A1])", "1", "VERDADERO"},
        {"of:=ISTEXT([.A1])", "0", "FALSO"},
        {"of:=ISERROR([.A1])", "0", "FALSO"},
        {"of:=ISERR([.A1])", "0", "FALSO"},
        {"of:=ISNA([.A1])", "0", "FALSO"},
        {"of:=ISEVEN([.A1])", "0", "FALSO"},
        {"of:=ISODD([.A1])", "1", "VERDADERO"},
        {"of:=ISLOGICAL([.A1])", "0", "FALSO"},
        {"of:=ISREF([.A1])", "1", "VERDADERO"},
        {"of:=ISFORMULA([.A1])", "0", "FALSO"},
        {"of:=ISNONTEXT([.A1])", "1", "VERDADERO"},
        {"of:= ( ([.A1] &gt; 0) ) ", "1", "VERDADERO"},
        {"of:=-([.A1]&gt;0)", "-1", "VERDADERO"},
        // A number, whatever it compares on the way.
        {"of:=IF([.A1]&gt;0;1;0)", "1", "1"},
        {"of:=([.A1]&gt;0)*1", "1", "1"},
        {"of:=NOT([.A1])+1", "1", "1"},
        {"of:=ISBLANK([.C1])*2", "2", "2"},
        {"of:=COUNTIF([.A1:.A3];&quot;&gt;0&quot;)", "1", "1"},
        {"of:=&quot;a&quot;&quot;=&quot;", "0", "0"},
        {"of:=[$'a&gt;b'.A1]", "1", "1"},
        {"of:=[$'a'']=b'.A1]", "1", "1"},
        {"of:=SUM([.A1];(1))", "6", "6"},
        {"of:=TRUE", "1", "VERDADERO"},
        {"of:=TRUEX()", "1", "1"},
        {"of:=[.A1]", "5", "5"},
        // An IF whose branches are truth values; an IFERROR or IFNA whose value is one.
        {"of:=IF(1&gt;0;TRUE();FALSE())", "1", "VERDADERO"},
        {"of:=if([.A1]&gt;0;[.B1]&lt;3)", "0", "FALSO"},
        {"of:=IF([.A1];IF([.B1];TRUE();NOT([.C1]));(1=2))", "1", "VERDADERO"},
        {"of:=IF([.A1]=&quot;;&quot;;TRUE();FALSE())", "0", "FALSO"},
        {"of:=IF([.A1]&gt;0;TRUE();0)", "1", "1"},
        {"of:=IF([.A1]&gt;0;1;FALSE())", "1", "1"},
        {"of:=IF([.A1]&gt;0;TRUE();FALSE())+1", "2", "2"},
        {"of:=IFERROR(1&gt;0;0)", "1", "VERDADERO"},
        {"of:=iferror(ISNA([.A1]);TRUE())", "0", "FALSO"},
        {"of:=IFNA(AND([.A1];[.B1]);0)", "1", "VERDADERO"},
        {"of:=IFERROR([.A1]*2;FALSE())", "10", "10"},
        // Names are ASCII whatever the user's locale: an "i" is an "I" under Turkish settings too.
        {"of:=isblank([.C1])", "1", "VERDADERO"},
        {"of:=isnumber([.A1])", "1", "VERDADERO"},
    };
    // Each case is an unstyled number cell whose value and paragraph agree, so only the formula
    // decides between number and truth value: above, -([.A1]>0) still counts as VERDADERO, while
    // ([.A1]>0)*1 and IF(...;1;0) stay numbers, and a quoted "=" or a ">" inside a quoted sheet
    // name is no comparison.
    std::string rows;
    for (const Case& c : cases)
        rows += std::string("<table:table-row><table:table-cell table:formula=\"") + c.formula +
                "\" office:value-type=\"float\" office:value=\"" + c.value + "\"><text:p>" + c.value +
                "</text:p></table:table-cell></table:table-row>";
    // Its own number style shows the number; so does a cell with no formula.
    const std::string styles =
        "<number:number-style style:name=\"N1\"><number:number number:decimal-places=\"2\" "
        "number:min-integer-digits=\"1\"/></number:number-style>"
        "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>";
    // A last row of four cells: a comparison with its own two-decimal style shows "1,00", a number
    // with no formula shows "1", and one TRUE() cell repeated over two columns must show VERDADERO
    // in both, so the repeat carries the formula along.
    rows +=
        "<table:table-row><table:table-cell table:style-name=\"ce1\" table:formula=\"of:=[.A1]&gt;0\" "
        "office:value-type=\"float\" office:value=\"1\"/><table:table-cell office:value-type=\"float\" "
        "office:value=\"1\"/><table:table-cell table:number-columns-repeated=\"2\" table:formula=\"of:=TRUE()\" "
        "office:value-type=\"float\" office:value=\"1\"/></table:table-row>";
    // Built once and loaded afresh by each check, so the second load happens entirely under the
    // Turkish locale.
    const std::string bytes = wbfix::OdsBytes("<table:table table:name=\"H\">" + rows + "</table:table>", styles);
    // under is appended to failure messages to tell the two passes apart.
    auto check = [&](const std::string& under) {
        auto book = LoadWorkbookFromMemory(bytes);
        // last is the row after the cases: the cases fill rows 1 to their count.
        const std::uint32_t last = static_cast<std::uint32_t>(std::size(cases)) + 1;
        for (std::uint32_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(book->DisplayText(book->sheets[0], i + 1, 1), cases[i].shown) << cases[i].formula << under;
        EXPECT_EQ(book->DisplayText(book->sheets[0], last, 1), "1,00") << under;
        EXPECT_EQ(book->DisplayText(book->sheets[0], last, 2), "1") << under;
        EXPECT_EQ(book->DisplayText(book->sheets[0], last, 3), "VERDADERO") << under;
        EXPECT_EQ(book->DisplayText(book->sheets[0], last, 4), "VERDADERO") << under;
    };
    // The first pass runs under whatever locale the process already has.
    check("");
    // Turkish settings upper-case "i" as no "I" in the C library.
    TurkishLocale turkish;
    // Skips only the Turkish pass; the first check has already run and its failures still count.
    if (!turkish.active) GTEST_SKIP() << "tr_TR.UTF-8 cannot be made on this machine";
    // Confirms the locale really changes how "i" upper-cases, so the pass below does test that
    // names such as "isblank" are read as ASCII.
    ASSERT_NE(std::toupper('i'), 'I');
    // The same bytes must give the same texts; the TurkishLocale destructor restores the previous
    // locale when the test returns.
    check(" under tr_TR.UTF-8");
}
