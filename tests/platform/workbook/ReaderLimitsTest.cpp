// Hostile structures in .xlsx and .ods files: nesting, cell texts beyond the
// spreadsheet's limit, repeat and span counts, and dates and times out of range.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "../../benchmarks/PeakMemory.h"
#include "Workbook.h"
#include "WorkbookFixtures.h"

using namespace workbook;

namespace {

struct Outcome {
    std::string failure;  // "" when it loads
    std::unique_ptr<Workbook> book;
};

Outcome Load(const std::string& path) {
    Outcome o;
    try {
        o.book = LoadWorkbook(path);
    } catch (const EWorkbookError& e) {
        o.failure = e.Message();
    }
    return o;
}

Outcome Xlsx(const std::string& rows, const std::string& sst = {}, const std::string& styles = {},
             const std::string& pr = {}) {
    std::string path = wbfix::TempPath("limites.xlsx");
    wbfix::WriteXlsx(path, {wbfix::SheetXml(rows)}, sst, styles, pr);
    return Load(path);
}

// One sheet "H" holding the given rows.
Outcome Ods(const std::string& rows) {
    std::string path = wbfix::TempPath("limites.ods");
    wbfix::WriteOds(path, "<table:table table:name=\"H\">" + rows + "</table:table>");
    return Load(path);
}

Outcome Csv(const std::string& bytes) {
    std::string path = wbfix::TempPath("limites.csv");
    wbfix::WriteFile(path, bytes);
    return Load(path);
}

std::string OdsCell(const std::string& paragraphs, const std::string& attrs = {}) {
    return "<table:table-cell" + attrs + ">" + paragraphs + "</table:table-cell>";
}

std::string Text(const Outcome& o, const char* cell) {
    if (!o.book) return "<" + o.failure + ">";
    std::uint32_t r = 0, c = 0;
    EXPECT_TRUE(ParseCellName(cell, r, c));
    return o.book->DisplayText(o.book->sheets.at(0), r, c);
}

std::string Repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

const std::string kTooLong = " un texto de más de 32.767 caracteres.";

// Each test runs in a process of its own: its peak covers every input it read.
void ExpectPeakMemoryUnder512MiB() {
    if (!kPeakMemoryIsTheProgramsOwn) return;
    long peak = PeakResidentKiB();
    if (peak > 0) {
        EXPECT_LT(peak, 512 * 1024) << "KiB at peak";
    }
}

}  // namespace

TEST(ReaderLimitsTest, XmlNestingStopsAt256Levels) {
    auto nested = [](int depth) { return Repeat("<x>", depth) + Repeat("</x>", depth); };
    // The worksheet and sheetData elements take two levels.
    EXPECT_EQ(Xlsx("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + nested(254)).failure, "");
    EXPECT_NE(Xlsx(nested(255)).failure.find("anida más de 256 elementos XML"), std::string::npos);
    // Twenty million open elements squeezed into a small file stop at once.
    Outcome deep = Xlsx(Repeat("<a>", 20'000'000));
    EXPECT_NE(deep.failure.find("anida más de 256"), std::string::npos) << deep.failure;
    Outcome ods =
        Ods("<table:table-row>" +
            OdsCell("<text:p>" + Repeat("<text:span>", 300) + "x" + Repeat("</text:span>", 300) + "</text:p>") +
            "</table:table-row>");
    EXPECT_NE(ods.failure.find("anida más de 256"), std::string::npos) << ods.failure;
    ExpectPeakMemoryUnder512MiB();
}

TEST(ReaderLimitsTest, CellTextsAreAtMost32767Characters) {
    const std::string full(32767, 'a');
    auto inlineCell = [](const char* ref, const std::string& t) {
        return "<row r=\"2\"><c r=\"" + std::string(ref) + "\" t=\"inlineStr\"><is><t>" + t + "</t></is></c></row>";
    };
    struct Case {
        const char* name;
        Outcome outcome;
        const char* cell;
        std::string shown;  // or the failure, between < and >
    };
    std::string sst = "<si><t>" + std::string(40000, 's') + "</t></si><si><t>corta</t></si>";
    std::vector<Case> cases;
    cases.push_back({"inline at the limit", Xlsx(inlineCell("B2", full)), "B2", full});
    cases.push_back({"inline beyond", Xlsx(inlineCell("B2", full + "b")), "B2",
                     "<La hoja \"Hoja1\" tiene en la celda B2" + kTooLong + ">"});
    // Escapes count as the one character they stand for; one beyond the plane counts two.
    cases.push_back({"escapes", Xlsx(inlineCell("A2", Repeat("_x0041_", 32767))), "A2", std::string(32767, 'A')});
    cases.push_back({"astral", Xlsx(inlineCell("A2", Repeat("😀", 16384))), "A2",
                     "<La hoja \"Hoja1\" tiene en la celda A2" + kTooLong + ">"});
    cases.push_back(
        {"formula text",
         Xlsx("<row r=\"7\"><c r=\"D7\" t=\"str\"><f>1</f><v>" + std::string(50'000'000, 'x') + "</v></c></row>"), "D7",
         "<La hoja \"Hoja1\" tiene en la celda D7" + kTooLong + ">"});
    cases.push_back(
        {"unused long shared string", Xlsx("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>", sst), "A1", "corta"});
    cases.push_back({"used long shared string", Xlsx("<row r=\"3\"><c r=\"C3\" t=\"s\"><v>0</v></c></row>", sst), "C3",
                     "<La hoja \"Hoja1\" tiene en la celda C3" + kTooLong + ">"});
    // 16.5 million empty shared strings squeezed into a book of 1 MB (a
    // thumbnail of random bytes makes up the size): refused before what each
    // string costs beyond its text fills the memory.
    {
        auto parts = wbfix::XlsxParts({wbfix::SheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")},
                                      Repeat("<si/>", 16'500'000));
        std::string thumbnail(1 << 20, '\0');
        std::mt19937 noise(7);
        for (char& b : thumbnail) b = static_cast<char>(noise());
        parts.push_back({"docProps/thumbnail.jpeg", std::move(thumbnail)});
        const std::string path = wbfix::TempPath("cadenas.xlsx");
        wbfix::WriteZip(path, parts);
        cases.push_back(
            {"16.5 million empty shared strings", Load(path), "A1", "<El libro tiene demasiadas cadenas de texto.>"});
    }
    // The same in an .xls of 50 MB, three bytes a string.
    {
        wbfix::XlsBook book;
        book.sstRecords = wbfix::EmptySstRecords(16'500'000);
        book.sheets = {{"Hoja1", wbfix::LabelSst(0, 0, 0, 0)}};
        const std::string path = wbfix::TempPath("cadenas.xls");
        wbfix::WriteFile(path, wbfix::XlsBytes(book));
        book = {};  // its 50 MB go before the load
        cases.push_back({"16.5 million empty shared strings of an .xls", Load(path), "A1",
                         "<El libro tiene demasiadas cadenas de texto.>"});
    }
    // .ods: spaces, tabs, line breaks and paragraph ends all count.
    std::string row2 = "<table:table-row/><table:table-row>" + OdsCell("");
    cases.push_back({"ods at the limit",
                     Ods(row2 +
                         OdsCell("<text:p>" + std::string(32760, 'o') +
                                 "<text:s text:c=\"3\"/><text:tab/><text:line-break/></text:p><text:p>z</text:p>") +
                         "</table:table-row>"),
                     "B2", std::string(32760, 'o') + "   \t\n\nz"});
    cases.push_back({"ods spaces",
                     Ods(row2 + OdsCell("<text:p>a<text:s text:c=\"1073741824\"/></text:p>") + "</table:table-row>"),
                     "B2", "<La hoja \"H\" tiene en la celda B2" + kTooLong + ">"});
    cases.push_back(
        {"ods many space runs",
         Ods(row2 + OdsCell("<text:p>" + Repeat("<text:s text:c=\"1000\"/>", 33) + "</text:p>") + "</table:table-row>"),
         "B2", "<La hoja \"H\" tiene en la celda B2" + kTooLong + ">"});
    cases.push_back({"ods paragraphs", Ods(row2 + OdsCell(Repeat("<text:p/>", 32769)) + "</table:table-row>"), "B2",
                     "<La hoja \"H\" tiene en la celda B2" + kTooLong + ">"});
    // Text files: a field, quoted or not, in Windows-1252 as in UTF-8.
    cases.push_back({"csv at the limit", Csv("a;" + full + "\n"), "B1", full});
    cases.push_back(
        {"csv beyond", Csv("a;" + full + "b\n"), "B1", "<La hoja \"Hoja1\" tiene en la celda B1" + kTooLong + ">"});
    cases.push_back({"csv quoted over lines", Csv("a\n\"" + Repeat("linea\n", 6000) + "\";b\n"), "A2",
                     "<La hoja \"Hoja1\" tiene en la celda A2" + kTooLong + ">"});
    // Quotes that never close: named as such, not as the length they gather.
    cases.push_back({"csv unclosed quote over lines", Csv("a\n\"" + Repeat("linea\n", 6000) + "b;c\n"), "A2",
                     "<El archivo de texto tiene en la fila 2 unas comillas que no se cierran.>"});
    cases.push_back(
        {"csv astral", Csv(Repeat("😀", 16384)), "A1", "<La hoja \"Hoja1\" tiene en la celda A1" + kTooLong + ">"});
    cases.push_back(
        {"csv Windows-1252 at the limit", Csv(std::string(32767, '\xF1') + ";x"), "A1", Repeat("ñ", 32767)});
    // 20,000 "ñ" fit as UTF-8, not as the 40,000 characters of Windows-1252: a
    // byte that is not UTF-8 far after the refused cell still decides the form.
    const std::string enyes = Repeat("ñ", 20000) + ";" + std::string(40000, 'a');
    cases.push_back({"csv UTF-8 refused in a later cell", Csv(enyes + "\n"), "B1",
                     "<La hoja \"Hoja1\" tiene en la celda B1" + kTooLong + ">"});
    cases.push_back({"csv Windows-1252 after all",
                     Csv(enyes + "\n" + Repeat("x;y\n", 1 << 19) +
                         "Pe\xF1"
                         "a\n"),
                     "A1", "<La hoja \"Hoja1\" tiene en la celda A1" + kTooLong + ">"});
    cases.push_back({"csv of 50 MiB of blanks", Csv(std::string(50 << 20, ' ') + "\n"), "A1",
                     "<La hoja \"Hoja1\" tiene en la celda A1" + kTooLong + ">"});
    // Millions of cells whose short texts take more room than the file: the
    // cells and texts of a book are bounded together, in every format.
    const std::string tooLarge = "<El libro es demasiado grande: sus celdas y textos ocupan más de 256 MiB.>";
    cases.push_back({"16 million one-character fields in a csv of 32 MB",
                     Csv(Repeat(Repeat("a;", 15) + "a\n", 1'000'000)), "A1", tooLarge});
    {
        const std::string path = wbfix::TempPath("en-linea.xlsx");
        wbfix::WriteRepeatedRowsXlsx(path, "<row>" + Repeat("<c t=\"inlineStr\"><is/></c>", 16) + "</row>", 1'000'000,
                                     2 << 20);
        cases.push_back({"16 million empty inline strings", Load(path), "A1", tooLarge});
    }
    // 6 million cells of an .xls of 84 MB, each in a row of its own as the
    // 65,536 rows are given again and again: it is the rows that fill the memory.
    {
        wbfix::XlsBook book;
        book.sheets = {{"Hoja1", {}}};
        book.sheets[0].second.reserve(std::size_t{14} * 6'000'000);
        for (unsigned k = 0; k < 6'000'000; ++k)
            book.sheets[0].second += wbfix::Rk(k % 65536, k / 65536 % 256, 0, 0x3FF00000u);
        const std::string path = wbfix::TempPath("filas.xls");
        wbfix::WriteXls(path, book);
        book = {};
        cases.push_back({"6 million one-cell rows of an .xls", Load(path), "A1", tooLarge});
    }
    // An .xls of 300 MB, nearly all of it the drawings of a sheet, is read
    // without holding the file or its stream whole.
    {
        wbfix::XlsBook book;
        book.sheets = {{"Hoja1", wbfix::Number(0, 0, 0, 1.2449999999999999)}};
        const std::string path = wbfix::TempPath("dibujos.xls");
        wbfix::WriteXls(path, book, wbfix::Rec(0x00EC, std::string(8220, '\0')), 36'500);
        cases.push_back({"an .xls of 300 MB of drawings", Load(path), "A1", "1,245"});
        std::filesystem::remove(path);
    }
    // 7.7 million empty LABEL cells in an .xls of 100 MB fit, their texts
    // taking no more than their cells.
    {
        wbfix::XlsBook book;
        book.sheets = {{"Hoja1", wbfix::EmptyLabelRecords(7'700'000)}};
        const std::string path = wbfix::TempPath("etiquetas.xls");
        wbfix::WriteXls(path, book);
        book = {};
        cases.push_back({"7.7 million empty labels of an .xls", Load(path), "AF30079", ""});
    }
    for (const Case& c : cases) EXPECT_EQ(Text(c.outcome, c.cell), c.shown) << c.name;
    ExpectPeakMemoryUnder512MiB();
}

TEST(ReaderLimitsTest, OdsRepeatAndSpanCountsAreRefusedOrClampedNeverWrapped) {
    const std::string header = "<table:table-row>" + OdsCell("<text:p>Factura</text:p>") + "</table:table-row>";
    const std::string invoice = "<table:table-row>" + OdsCell("<text:p>F1</text:p>") + "</table:table-row>";
    auto emptyRows = [](const std::string& count) {
        return "<table:table-row table:number-rows-repeated=\"" + count + "\">" + OdsCell("") + "</table:table-row>";
    };
    for (const char* bad : {"-1", "+3", "0", "", "3x", "18446744073709551615x"}) {
        Outcome o = Ods(header + emptyRows(bad) + invoice);
        EXPECT_EQ(o.failure,
                  "La hoja \"H\" tiene un valor no válido en number-rows-repeated (\"" + std::string(bad) + "\").")
            << bad;
    }
    // 2^64 - 1 empty rows: clamped to the sheet's end, so a row after them does not fit.
    Outcome past = Ods(header + emptyRows("18446744073709551615") + invoice);
    EXPECT_NE(past.failure.find("más filas de las admitidas"), std::string::npos) << past.failure;
    // Trailing empty rows and columns beyond the sheet are clamped and the workbook loads.
    Outcome tail = Ods(header + "<table:table-row table:number-rows-repeated=\"99999999999999999999999\">" +
                       OdsCell("", " table:number-columns-repeated=\"99999999999999\"") + "</table:table-row>");
    ASSERT_EQ(tail.failure, "");
    EXPECT_EQ(tail.book->sheets[0].UsedRange().RowCount(), 1u);
    // A cell pushed past the last column by a huge repeat is refused, not wrapped to column A.
    Outcome wide = Ods("<table:table-row>" + OdsCell("", " table:number-columns-repeated=\"18446744073709551615\"") +
                       OdsCell("<text:p>x</text:p>") + "</table:table-row>");
    EXPECT_NE(wide.failure.find("más columnas de las admitidas"), std::string::npos) << wide.failure;
    // Spans: a sign is refused, a huge span clamped to the sheet.
    EXPECT_EQ(Ods("<table:table-row>" + OdsCell("<text:p>x</text:p>", " table:number-columns-spanned=\"-2\"") +
                  "</table:table-row>")
                  .failure,
              "La hoja \"H\" tiene un valor no válido en number-columns-spanned (\"-2\").");
    Outcome span =
        Ods("<table:table-row>" + OdsCell("<text:p>x</text:p>", " table:number-rows-spanned=\"4294967297\"") +
            "</table:table-row>");
    ASSERT_EQ(span.failure, "");
    EXPECT_EQ(span.book->sheets[0].UsedRange().RowCount(), kMaxRows);
    EXPECT_EQ(
        Text(Ods("<table:table-row>" + OdsCell("<text:p>a<text:s text:c=\"-1\"/></text:p>") + "</table:table-row>"),
             "A1"),
        "<La hoja \"H\" tiene un valor no válido en c (\"-1\").>");
    ExpectPeakMemoryUnder512MiB();
}

TEST(ReaderLimitsTest, DatesAndTimesAreRangeCheckedBeforeUse) {
    const std::string styles = "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"22\"/><xf numFmtId=\"20\"/></cellXfs>";
    auto dateCell = [](const std::string& v, int style) {
        return "<row r=\"1\"><c r=\"A1\" t=\"d\" s=\"" + std::to_string(style) + "\"><v>" + v + "</v></c></row>";
    };
    struct Case {
        std::string value;
        int style;
        std::string shown;  // "" when refused
    };
    std::vector<Case> xlsx = {
        {"2021-03-15T10:30:00", 1, "15/03/2021 10:30"},
        {"2021-03-15", 1, "15/03/2021 0:00"},
        {"10:30", 2, "10:30"},
        {"2021-03-15T10:30:00.5Z", 1, "15/03/2021 10:30"},
        {"1999-12-31T2147483647:00:00", 1, ""},
        {"1999-12-31T23:60:00", 1, ""},
        {"2021-02-30", 1, ""},
        {"25:00", 2, ""},
        {"-2021-03-15", 1, ""},
        {"1899-12-31", 1, ""},
        {"99999-01-01", 1, ""},
        {"2021-03-15T10:30:00+01:00", 1, ""},
    };
    for (const Case& c : xlsx) {
        Outcome o = Xlsx(dateCell(c.value, c.style), "", styles);
        if (c.shown.empty()) {
            EXPECT_NE(o.failure.find("fecha no válida"), std::string::npos) << c.value << ": " << o.failure;
        } else {
            EXPECT_EQ(Text(o, "A1"), c.shown) << c.value;
        }
    }
    // An ISO date in a workbook of the 1904 system is the same day.
    EXPECT_EQ(Text(Xlsx(dateCell("2021-03-15", 1), "", styles, "<workbookPr date1904=\"1\"/>"), "A1"),
              "15/03/2021 0:00");

    // .ods cells that store a date or time value and, where it is given, a
    // displayed text. What shows comes from the value; a value that cannot be
    // read costs only its cell, which shows its text, never the book.
    enum Holds { Date, Time, Texto, Nothing };
    struct OdsCase {
        std::string attrs, stored, shown;
        Holds holds;
    };
    std::vector<OdsCase> ods = {
        {" office:value-type=\"date\" office:date-value=\"2021-03-15\"", "", "15/03/2021", Date},
        {" office:value-type=\"date\" office:date-value=\"2021-03-15T10:30:00\"", "", "15/03/2021 10:30:00", Date},
        {" office:value-type=\"time\" office:time-value=\"PT36H30M00S\"", "", "36:30:00", Time},
        {" office:value-type=\"time\" office:time-value=\"P1DT2H\"", "", "26:00:00", Time},
        // Values a Spanish spreadsheet shows: never a reason to refuse the book.
        {" office:value-type=\"time\" office:time-value=\"-PT05H00M00S\"", "", "-05:00:00", Time},
        {" office:value-type=\"date\" office:date-value=\"1850-05-15\"", "", "15/05/1850", Date},
        {" office:value-type=\"date\" office:date-value=\"1899-12-30T06:00:00\"", "", "30/12/1899 06:00:00", Date},
        // Written so by other programs and read by the spreadsheet: the wall
        // clock as written, whatever the zone; 24:00 is the next day's start.
        {" office:value-type=\"date\" office:date-value=\"2025-01-10T10:00:00+01:00\"", "", "10/01/2025 10:00:00",
         Date},
        {" office:value-type=\"date\" office:date-value=\"2025-01-10T23:30:00-05:00\"", "", "10/01/2025 23:30:00",
         Date},
        {" office:value-type=\"date\" office:date-value=\"2025-01-10T10:00:00Z\"", "", "10/01/2025 10:00:00", Date},
        {" office:value-type=\"date\" office:date-value=\"2025-01-10T10:00:00+0100\"", "", "10/01/2025 10:00:00", Date},
        {" office:value-type=\"date\" office:date-value=\"2025-01-10T24:00:00\"", "", "11/01/2025", Date},
        {" office:value-type=\"date\" office:date-value=\"2025-01-10T10:00:00,5\"", "", "10/01/2025 10:00:01", Date},
        {" office:value-type=\"date\" office:date-value=\"1850-05-15T24:00:00\"", "", "16/05/1850", Date},
        {" office:value-type=\"date\" office:date-value=\" 2025-01-15T00:00:00\"", "", "15/01/2025", Date},
        {" office:value-type=\"date\" office:date-value=\"2025-01-15T10:00:00 \"", "", "15/01/2025 10:00:00", Date},
        {" office:value-type=\"date\" office:date-value=\"2025-01-15t10:00:00\"", "", "15/01/2025 10:00:00", Date},
        {" office:value-type=\"date\" office:date-value=\"2025-01-10T10:00:00+14:00\"", "", "10/01/2025 10:00:00",
         Date},
        // Values that cannot be read: the cell's text, or nothing when it has none.
        {" office:value-type=\"date\" office:date-value=\"x\"", "15/03/21", "15/03/21", Texto},
        {" office:value-type=\"date\" office:date-value=\"2021-02-30\"", "30/02/21", "30/02/21", Texto},
        {" office:value-type=\"date\" office:date-value=\"2025-01-10T24:00:01\"", "", "", Nothing},
        {" office:value-type=\"date\" office:date-value=\"2025-01-10T10:00:00+01:00x\"", "", "", Nothing},
        // No zone is 15 hours or more from UTC: such a value is no date.
        {" office:value-type=\"date\" office:date-value=\"2025-01-10T10:00:00+15:00\"", "10/01/25", "10/01/25", Texto},
        {" office:value-type=\"date\" office:date-value=\"1999-12-31T2147483647:00:00\"", "31/12/99", "31/12/99",
         Texto},
        {" office:value-type=\"time\" office:time-value=\"PT2147483647H00M00S\"", "", "", Nothing},
        {" office:value-type=\"time\" office:time-value=\"-P\"", "-P", "-P", Texto},
        {" office:value-type=\"time\" office:time-value=\"PT99999999999999999999H\"", "", "", Nothing},
    };
    for (const OdsCase& c : ods) {
        std::string stored = c.stored.empty() ? "" : "<text:p>" + c.stored + "</text:p>";
        Outcome o = Ods("<table:table-row>" + OdsCell(stored, c.attrs) + OdsCell("<text:p>siguiente</text:p>") +
                        "</table:table-row>");
        ASSERT_EQ(o.failure, "") << c.attrs;
        EXPECT_EQ(Text(o, "A1"), c.shown) << c.attrs;
        EXPECT_EQ(Text(o, "B1"), "siguiente") << c.attrs;
        const Cell* cell = o.book->sheets.at(0).Find(1, 1);
        ASSERT_EQ(cell == nullptr, c.holds == Nothing) << c.attrs;
        if (cell == nullptr) continue;
        EXPECT_EQ(cell->kind, c.holds == Texto ? CellKind::Text : CellKind::Number) << c.attrs;
        if (c.holds == Date) {
            EXPECT_TRUE(o.book->DateTimeValue(*cell).has_value()) << c.attrs;
        }
    }
}

TEST(ReaderLimitsTest, TallRegionsAreFoundWithoutAPassPerRow) {
    // Half a million repeated rows of a 1 KB file: the region around A1 is all of them.
    Outcome tall = Ods("<table:table-row table:number-rows-repeated=\"500000\">" + OdsCell("<text:p>x</text:p>") +
                       OdsCell("<text:p>y</text:p>") + "</table:table-row>");
    ASSERT_EQ(tall.failure, "");
    CellRange region = tall.book->sheets[0].CurrentRegion(1, 1);
    EXPECT_EQ(region.RowCount(), 500000u);
    EXPECT_EQ(region.ColumnCount(), 2u);
    ExpectPeakMemoryUnder512MiB();
}

// A cell keeps its format's index in fifteen bits: the last format a workbook
// may hold still shows, one more is refused rather than shown with another.
TEST(ReaderLimitsTest, NumberFormatsAreBoundedAndTheLastStillShows) {
    auto styles = [](std::uint32_t custom) {
        std::string fmts, xfs;
        for (std::uint32_t i = 0; i < custom; ++i) {
            std::string id = std::to_string(164 + i);
            fmts += "<numFmt numFmtId=\"" + id + "\" formatCode=\"0&quot; n" + std::to_string(i) + "&quot;\"/>";
            xfs += "<xf numFmtId=\"" + id + "\"/>";
        }
        return "<numFmts>" + fmts + "</numFmts><cellXfs>" + xfs + "</cellXfs>";
    };
    const std::uint32_t fits = kMaxFormats - 1;  // General is the first
    std::string last = std::to_string(fits - 1);
    Outcome ok = Xlsx("<row r=\"1\"><c r=\"A1\" s=\"" + last + "\"><v>5</v></c><c r=\"B1\" s=\"0\"><v>7</v></c></row>",
                      {}, styles(fits));
    ASSERT_EQ(ok.failure, "");
    EXPECT_EQ(ok.book->DisplayText(ok.book->sheets[0], 1, 1), "5 n" + last);
    EXPECT_EQ(ok.book->DisplayText(ok.book->sheets[0], 1, 2), "7 n0");
    Outcome tooMany = Xlsx("<row r=\"1\"><c r=\"A1\"><v>5</v></c></row>", {}, styles(fits + 1));
    EXPECT_NE(tooMany.failure.find("demasiados formatos"), std::string::npos) << tooMany.failure;
}

// A large part is inflated ahead of the parser: its cells still arrive whole and
// in order, and a fault found by the parser or the inflater stops both.
TEST(ReaderLimitsTest, LargePartsArriveInOrderAndStopOnAFault) {
    std::string rows;
    const int count = 40000;  // about 2 MB of sheet XML
    for (int r = 1; r <= count; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r * 3) +
                "</v></c></row>";
    ASSERT_GT(rows.size(), 1024u * 1024u);
    Outcome whole = Xlsx(rows);
    ASSERT_EQ(whole.failure, "");
    const Sheet& sheet = whole.book->sheets[0];
    ASSERT_EQ(sheet.rows.size(), static_cast<std::size_t>(count));
    for (int r = 1; r <= count; ++r)
        ASSERT_EQ(whole.book->DisplayText(sheet, static_cast<std::uint32_t>(r), 1), std::to_string(r * 3)) << r;

    struct Case {
        const char* name;
        std::string rows;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"malformed at the end", rows + "<row r=\"40001\"><c r=\"A40001\"><v>1</v></row>", "XML"},
        {"bad value midway",
         rows.substr(0, rows.find("<row", rows.size() / 2)) + "<row r=\"50000\"><c r=\"A50000\"><v>x</v></c></row>",
         "numérico"},
    };
    for (const Case& c : cases) {
        Outcome o = Xlsx(c.rows);
        EXPECT_NE(o.failure.find(c.reason), std::string::npos) << c.name << ": " << o.failure;
    }
}
