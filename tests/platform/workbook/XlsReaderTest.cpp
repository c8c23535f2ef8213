/*
 * Builds legacy .xls workbooks byte by byte with the wbfix record helpers and checks what the
 * reader makes of them. SampleBook and SampleXlsx describe one sheet twice from the shared
 * kFormats and kXfFormats tables. The .xls must then display the same Spanish-formatted texts as
 * the .xlsx, and Dump of the two must match. Further cases cover Excel 95 books and their code
 * pages, strings split across CONTINUE records, encrypted books and damaged streams. Each damaged
 * stream must raise EWorkbookError, whose message Failure captures so a Spanish reason can be
 * searched for in it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Workbook.h"
#include "WorkbookFixtures.h"

using namespace workbook;
using namespace wbfix;

namespace {

// Returns the EWorkbookError message, or an empty string when the load succeeds, so a single call
// can show both that a file is refused and why; errors of other types are not caught here and fail
// the test.
std::string Failure(const std::string& bytes) {
    try {
        LoadWorkbookFromMemory(bytes);
        return {};
    } catch (const EWorkbookError& e) {
        return e.Message();
    }
}

// Cell names are one-based here: ParseCellName reads B12 as row 12, column 2, and those numbers go
// to DisplayText as they are. The sheet defaults to the first.
std::string Text(const Workbook& wb, const char* cell, std::size_t sheet = 0) {
    std::uint32_t r = 0, c = 0;
    EXPECT_TRUE(ParseCellName(cell, r, c));
    return wb.DisplayText(wb.sheets.at(sheet), r, c);
}

// Number formats shared by the .xls and its .xlsx copy: id, code.
const std::vector<std::pair<unsigned, std::string>> kFormats = {
    {164, "#,##0.00\\ \"€\""}, {165, "00000"}, {166, "0.0%"}};
// Cell formats: 0 General, 1 euros, 2 account, 3 percent (built-in 9), 4 date (built-in 14), 5 one-decimal percent, 6
// text.
const std::vector<unsigned> kXfFormats = {0, 164, 165, 9, 14, 166, 49};

// Record 0x0042 carries the code page (1200 here, the value the code-page test treats as UTF-16).
// The seven XFs are in the same order as the xlsx cellXfs. Cell helpers take row and column
// zero-based, then the XF index: Rk(1, 0, 2, ...) is A2 under the account format 165.
XlsBook SampleBook() {
    XlsBook b;
    b.globals = Rec(0x0042, Le16(1200));
    for (const auto& [id, code] : kFormats) b.globals += Format(id, code);
    for (unsigned f : kXfFormats) b.globals += Xf(f);
    b.sst = {"Cuenta", "Importe", "Cliente ñandú €", "dos\nlíneas 😀"};
    // An RK keeps flags in its low two bits: bit 1 marks the rest as an integer, bit 0 divides it
    // by 100. So (21 << 2) | 3 = 87 reads back as 87 >> 2 = 21, then 0.21. BoolErr's last argument
    // picks an error over a boolean, and error 7 must show as the localised #DIV/0!. The MULRK
    // carries row 2, first column 1, three XF/RK pairs and last column 3: B3:D3.
    std::string cells =
        LabelSst(0, 0, 0, 0) + LabelSst(0, 1, 0, 1) + LabelSst(0, 2, 0, 2) +
        Rk(1, 0, 2, (7u << 2) | 2) +                          // 00007: an integer RK under "00000"
        Number(1, 1, 1, 1234.56) +                            // 1.234,56 €
        LabelSst(1, 2, 0, 3) + Rk(1, 3, 3, (21u << 2) | 3) +  // 0,21 as a hundredth-scaled integer: 21%
        Number(1, 4, 4, 44270) +                              // 15/03/2021
        BoolErr(1, 5, 0, 1, false) + BoolErr(1, 6, 0, 0x07, true) + FormulaNumber(1, 7, 1, -0.005) +
        FormulaText(1, 8, 0, "calculado") + FormulaBool(1, 9, 0, false) + Label(2, 0, 6, "texto 'en línea'") +
        Number(2, 4, 4, 1e300) +  // no date: shown as the xlsx shows it
        // MULRK: B3:D3 as 1.5 (a float RK: the high word of the double), 2 and 0,125 in one-decimal percent.
        Rec(0x00BD, Le16(2) + Le16(1) + Le16(0) + Le32(0x3FF80000) + Le16(0) + Le32((2u << 2) | 2) + Le16(5) +
                        Le32(0x3FC00000) + Le16(3));
    // Hoja2 has no cells, yet it must still count as the second sheet.
    b.sheets = {{"Hoja1", cells}, {"Hoja2", ""}};
    return b;
}

// The s= attributes index cellXfs in kXfFormats order, so s="2" is the account format 165 and
// s="6" the text format 49.
std::string SampleXlsx() {
    std::string styles = "<numFmts>";
    for (const auto& [id, code] : kFormats) {
        std::string escaped;
        // Format codes contain double quotes and sit inside a double-quoted attribute, so each
        // quote becomes &quot;. Every other byte, including the UTF-8 of €, passes through
        // unchanged.
        for (char c : code) escaped += c == '"' ? std::string("&quot;") : std::string(1, c);
        styles += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + escaped + "\"/>";
    }
    styles += "</numFmts><cellXfs>";
    for (unsigned f : kXfFormats) styles += "<xf numFmtId=\"" + std::to_string(f) + "\"/>";
    styles += "</cellXfs>";
    std::string sst =
        "<si><t>Cuenta</t></si><si><t>Importe</t></si><si><t>Cliente ñandú €</t></si><si><t>dos\nlíneas 😀</t></si>";
    std::string rows =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" "
        "t=\"s\"><v>2</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" s=\"2\"><v>7</v></c><c r=\"B2\" s=\"1\"><v>1234.56</v></c><c r=\"C2\" "
        "t=\"s\"><v>3</v></c>"
        "<c r=\"D2\" s=\"3\"><v>0.21</v></c><c r=\"E2\" s=\"4\"><v>44270</v></c><c r=\"F2\" t=\"b\"><v>1</v></c>"
        "<c r=\"G2\" t=\"e\"><v>#DIV/0!</v></c><c r=\"H2\" s=\"1\"><f>1</f><v>-0.005</v></c>"
        "<c r=\"I2\" t=\"str\"><f>1</f><v>calculado</v></c><c r=\"J2\" t=\"b\"><f>1</f><v>0</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" s=\"6\" t=\"inlineStr\"><is><t>texto 'en línea'</t></is></c><c "
        "r=\"B3\"><v>1.5</v></c>"
        "<c r=\"C3\"><v>2</v></c><c r=\"D3\" s=\"5\"><v>0.125</v></c><c r=\"E3\" s=\"4\"><v>1e300</v></c></row>";
    return XlsxBytes({SheetXml(rows), SheetXml("")}, sst, styles);
}

}  // namespace

TEST(XlsReaderTest, ShowsWhatTheSpreadsheetShowsLikeItsXlsxCopy) {
    // Goes through a file on disk, unlike most cases that load from memory, so LoadWorkbook's
    // path-based loading is covered too.
    std::string xls = XlsBytes(SampleBook());
    std::string path = TempPath("ventas.xls");
    WriteFile(path, xls);
    auto book = LoadWorkbook(path);
    ASSERT_EQ(book->sheets.size(), 2u);
    EXPECT_EQ(book->sheets[1].name, "Hoja2");
    // A2 holds 7 under 00000 and shows 00007. H2 holds -0.005 under the euro format and shows
    // -0,01 €, rounded away from zero at two decimals. D3 holds 0.125 under 0.0% and shows 12,5%.
    const std::vector<std::pair<const char*, const char*>> shown = {
        {"A2", "00007"},         {"B2", "1.234,56 €"}, {"C1", "Cliente ñandú €"},
        {"C2", "dos\nlíneas 😀"}, {"D2", "21%"},        {"E2", "15/03/2021"},
        {"F2", "VERDADERO"},     {"G2", "#¡DIV/0!"},   {"H2", "-0,01 €"},
        {"I2", "calculado"},     {"J2", "FALSO"},      {"A3", "texto 'en línea'"},
        {"B3", "1,5"},           {"C3", "2"},          {"D3", "12,5%"}};
    for (const auto& [cell, text] : shown) EXPECT_EQ(Text(*book, cell), text) << cell;
    // Cells reach column J and row 3, so the used range is 10 columns by 3 rows.
    EXPECT_EQ(book->sheets[0].UsedRange().ColumnCount(), 10u);
    EXPECT_EQ(book->sheets[0].UsedRange().RowCount(), 3u);

    auto copy = LoadWorkbookFromMemory(SampleXlsx());
    // Any difference in cells, formats or sheets between the .xls reading and the .xlsx reading
    // fails here.
    EXPECT_EQ(Dump(*book), Dump(*copy));

    // The 1904 date system.
    XlsBook b1904;
    // Record 0x0022 set to 1 selects the 1904 date system, so serial 0 under built-in format 14
    // (XF 1) shows as the first day of 1904.
    b1904.globals = Rec(0x0022, Le16(1)) + Xf(0) + Xf(14);
    b1904.sheets = {{"H", Number(0, 0, 1, 0)}};
    EXPECT_EQ(Text(*LoadWorkbookFromMemory(XlsBytes(b1904)), "A1"), "01/01/1904");
}

TEST(XlsReaderTest, Excel95WorkbooksAndTextsSplitAcrossRecords) {
    // Excel 95: a "Book" stream, 8-bit texts in the workbook's code page.
    XlsBook old;
    old.biff8 = false;
    // The old FORMAT stores a one-byte length, 6, before its six bytes. The second XF gives XF 1
    // format 164, which B1 uses.
    old.globals = Rec(0x0042, Le16(1252)) + Rec(0x041E, Le16(164) + std::string(1, '\x06') + "0.00 \x80") +
                  Rec(0x00E0, Le16(0) + Le16(0) + std::string(12, '\0')) +
                  Rec(0x00E0, Le16(0) + Le16(164) + std::string(12, '\0'));
    // The old LABEL at A1 holds row, column and XF, then a 16-bit length of 4 and the four bytes,
    // with no flag byte before the characters.
    old.sheets = {{"Año", Rec(0x0204, Le16(0) + Le16(0) + Le16(0) + Le16(4) +
                                          "Pe\xF1"
                                          "a") +
                              Number(0, 1, 1, 3.5)}};
    auto book = LoadWorkbookFromMemory(XlsBytes(old));
    EXPECT_EQ(book->sheets[0].name, "Año");
    EXPECT_EQ(Text(*book, "A1"), "Peña");
    EXPECT_EQ(Text(*book, "B1"), "3,50 €");

    // Shared strings whose characters run on into CONTINUE records: the
    // second piece switches to two-byte characters, the third back to one.
    XlsBook b;
    // The SST header gives 2 strings in total and 2 unique, then the first string's length 6 with
    // flag 0, but only 3 bytes follow. Each CONTINUE that resumes the string starts with a fresh
    // flag: 1 for the two UTF-16 units, then 0 for one byte, so 3 + 2 + 1 = 6 characters. The
    // second string then begins in the same record with its own length and flag.
    std::string sst = Rec(0x00FC, Le32(2) + Le32(2) + Le16(6) + std::string(1, '\0') + "abc") +
                      Rec(0x003C, std::string(1, '\1') + Le16(0x00F1) + Le16(0x20AC)) +
                      Rec(0x003C, std::string(1, '\0') + "z" + Le16(2) + std::string(1, '\0') + "ok");
    // The SST is given as raw records, so the split points are exactly those above.
    b.sstRecords = sst;
    b.sheets = {{"H", LabelSst(0, 0, 0, 0) + LabelSst(0, 1, 0, 1)}};
    auto split = LoadWorkbookFromMemory(XlsBytes(b));
    EXPECT_EQ(Text(*split, "A1"), "abcñ€z");
    EXPECT_EQ(Text(*split, "B1"), "ok");
}

TEST(XlsReaderTest, PasswordProtectedWorkbooksSaySo) {
    XlsBook b = SampleBook();
    // A record 0x002F placed ahead of all the other globals must be enough for the book to be
    // refused as password-protected.
    b.globals = Rec(0x002F, Le16(1) + std::string(52, '\x11')) + b.globals;
    // An encrypted .xlsx travels inside a compound file with EncryptionInfo and EncryptedPackage
    // streams. It must give the same message as the encrypted .xls.
    std::string encryptedXlsx =
        CompoundBytes({{"EncryptionInfo", std::string(200, '\x04')}, {"EncryptedPackage", std::string(5000, '\x5A')}});
    // Both bytes are written under the same .xls name and must produce one and the same message.
    for (const std::string& bytes : {XlsBytes(b), encryptedXlsx}) {
        std::string path = TempPath("clave.xls");
        WriteFile(path, bytes);
        try {
            LoadWorkbook(path);
            ADD_FAILURE() << "a protected workbook loaded";
        } catch (const EWorkbookError& e) {
            EXPECT_EQ(e.Message(), "El libro está protegido con contraseña.");
        }
    }
}

TEST(XlsReaderTest, DamagedFilesFailWithAReason) {
    // Builds only the Workbook stream, so each case can alter its bytes before wrapping it with
    // CompoundBytes.
    auto sheetWith = [](const std::string& cells) {
        XlsBook b;
        b.globals = Xf(0);
        b.sst = {"uno"};
        b.sheets = {{"Hoja", cells}};
        return XlsStream(b);
    };
    std::string good = sheetWith(Number(0, 0, 0, 1));
    std::string overlong = good;
    // The stream ends with the NUMBER (4-byte header, 14-byte body of row, column, XF and double)
    // and a 4-byte end record. So size - 4 - 14 - 4 is the NUMBER's start and + 2 its length
    // field, whose low byte becomes 127, far past the 4 bytes that are left.
    overlong[good.size() - 4 - 14 - 4 + 2] = '\x7F';  // the NUMBER's length now runs past the stream's end
    // A BOF holding only its version word and none of the rest of its body.
    std::string shortBof = Rec(0x0809, Le16(0x0600));
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Other faults covered here: a NUMBER with a 4-byte body; a MULRK whose last column 5 calls
    // for six pairs but holds one; index 9 into a one-string SST; NaN, and an RK high word of
    // +infinity, each named by its cell; column 20000, past XFD's 16384; and a sheet entry at
    // offset 99999, outside the stream. The last three cases must all fall back on the generic
    // 97-2003 message.
    std::vector<Case> cases = {
        {"record past the end", CompoundBytes({{"Workbook", overlong}}), "se sale del flujo"},
        {"cut header", CompoundBytes({{"Workbook", good.substr(0, good.size() - 2)}}), "cortado"},
        {"cut number", CompoundBytes({{"Workbook", sheetWith(Rec(0x0203, Le16(0) + Le16(0)))}}), "demasiado corto"},
        {"incoherent MULRK",
         CompoundBytes({{"Workbook", sheetWith(Rec(0x00BD, Le16(0) + Le16(0) + Le16(0) + Le32(2) + Le16(5)))}}),
         "incoherente"},
        {"missing shared string", CompoundBytes({{"Workbook", sheetWith(LabelSst(0, 0, 0, 9))}}),
         "cadena compartida que no existe"},
        {"not a number",
         CompoundBytes({{"Workbook", sheetWith(Number(0, 0, 0, std::numeric_limits<double>::quiet_NaN()))}}),
         "valor numérico no válido en la celda A1"},
        {"infinite RK", CompoundBytes({{"Workbook", sheetWith(Rk(4, 2, 0, 0x7FF00000))}}),
         "valor numérico no válido en la celda C5"},
        {"text past its record",
         CompoundBytes(
             {{"Workbook", sheetWith(Rec(0x0204, Le16(0) + Le16(0) + Le16(0) + Le16(50) + std::string("\0abc", 4)))}}),
         "se sale de su registro"},
        {"column too far", CompoundBytes({{"Workbook", sheetWith(Number(0, 20000, 0, 1))}}), "más columnas"},
        {"impossible size",
         CompoundBytes({{"Workbook", sheetWith(Rec(0x0200, Le32(0) + Le32(2000000) + Le16(0) + Le16(3) + Le16(0)))}}),
         "tamaño imposible"},
        {"sheet outside",
         CompoundBytes({{"Workbook", Rec(0x0809, Le16(0x0600) + Le16(5) + std::string(12, '\0')) +
                                         Rec(0x0085, Le32(99999) + Le16(0) + Str8("X")) + Rec(0x000A, "")}}),
         "fuera del flujo"},
        {"no end", CompoundBytes({{"Workbook", good.substr(0, good.size() - 4)}}), "falta el final"},
        {"old version", CompoundBytes({{"Workbook", Rec(0x0809, Le16(0x0400) + Le16(5))}}), "versión de Excel"},
        {"short BOF", CompoundBytes({{"Workbook", shortBof}}), "97-2003"},
        {"no workbook stream", CompoundBytes({{"WordDocument", std::string(600, 'x')}}), "97-2003"},
        {"damaged compound file", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(1000, '\x07'),
         "97-2003"},
    };
    // Each reason is searched for as a substring, so the full message may add more, such as the
    // cell name.
    for (const Case& c : cases) {
        std::string why = Failure(c.bytes);
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
    // The unaltered stream must load, so each failure above comes from its own edit alone.
    EXPECT_EQ(Failure(CompoundBytes({{"Workbook", good}})), "");

    // An Excel 95 book is called by its name.
    XlsBook old;
    // In an Excel 95 book the same text fault must name the version in the message. A Book stream
    // holding only a 0x0500 BOF must be called an invalid Excel 95 book.
    old.biff8 = false;
    old.globals = Xf(0);
    old.sheets = {{"Hoja", Rec(0x0204, Le16(0) + Le16(0) + Le16(0) + Le16(50) + "abc")}};
    EXPECT_EQ(Failure(XlsBytes(old)), "El libro de Excel 95 está dañado: un texto se sale de su registro.");
    EXPECT_EQ(Failure(CompoundBytes({{"Book", Rec(0x0809, Le16(0x0500))}})),
              "El archivo no es un libro de Excel 95 válido o está dañado.");

    // A STRING record that does not follow its formula is not taken for the formula's text.
    std::string formula = FormulaText(0, 0, 0, "a");
    // FormulaText appends a STRING record; cutting that many bytes off the end leaves the formula
    // with no text after it.
    formula.resize(formula.size() - Rec(0x0207, Str16("a")).size());
    // The NUMBER in between separates the two, so the stray STRING must neither fill A1 nor raise
    // an error.
    auto stray = LoadWorkbookFromMemory(
        CompoundBytes({{"Workbook", sheetWith(formula + Number(0, 1, 0, 5) + Rec(0x0207, Str16("suelto")))}}));
    EXPECT_EQ(Text(*stray, "A1"), "");
    EXPECT_EQ(Text(*stray, "B1"), "5");
}

TEST(XlsReaderTest, TextsBeyondTheCellLimitAreRefusedNamingTheCell) {
    // A 40,000-character shared string in records of at most 8,224 bytes.
    std::string chars(40000, 'x');
    // Declared length 40000 with flag 0, followed by the first 8000 bytes. The loop adds CONTINUEs
    // at 8000, 16000, 24000 and 32000, each with a flag byte, for 40000 characters in total.
    std::string sst = Rec(0x00FC, Le32(2) + Le32(2) + Le16(40000) + std::string(1, '\0') + chars.substr(0, 8000));
    for (std::size_t at = 8000; at < chars.size(); at += 8000)
        sst += Rec(0x003C, std::string(1, '\0') + chars.substr(at, 8000));
    // The second string starts at the top of its own CONTINUE, so its length 2 and its flag come
    // first, with no resuming flag byte before them.
    sst += Rec(0x003C, Le16(2) + std::string(1, '\0') + "ok");
    XlsBook b;
    b.sstRecords = sst;
    b.sheets = {{"Largo", LabelSst(0, 0, 0, 1)}};
    EXPECT_EQ(Text(*LoadWorkbookFromMemory(XlsBytes(b)), "A1"), "ok");  // unused, the long one does no harm
    // B4 (row 3, column 1) now uses the long string, and the refusal names the sheet and that
    // cell.
    b.sheets = {{"Largo", LabelSst(0, 0, 0, 1) + LabelSst(3, 1, 0, 0)}};
    EXPECT_EQ(Failure(XlsBytes(b)), "La hoja \"Largo\" tiene en la celda B4 un texto de más de 32.767 caracteres.");

    // Exactly 32,767 characters, the limit itself, must load whole.
    std::string limit(32767, 'y');
    b.sheets = {{"Largo", Label(0, 0, 0, limit)}};
    EXPECT_EQ(Text(*LoadWorkbookFromMemory(XlsBytes(b)), "A1"), limit);
}

TEST(XlsReaderTest, Excel95TextsAreReadInTheirCodePage) {
    struct Case {
        unsigned codePage;
        std::string bytes;  // the text as the workbook stores it
        const char* shown;
    };
    const std::vector<Case> cases = {
        {850,
         "N\xA3\xA4"
         "ez Pe\xA4"
         "a",
         "Núñez Peña"},
        {437,
         "Pe\xA4"
         "a \x9B",
         "Peña ¢"},
        {1250,
         "\xA3\xF3"
         "d\x9F",
         "Łódź"},
        {1251, "\xCC\xEE\xF1\xEA\xE2\xE0", "Москва"},
        {10000,
         "Pe\x96"
         "a",
         "Peña"},
        {1252,
         "Pe\xF1"
         "a \x80",
         "Peña €"},
        {932, "\x93\xFA\x96\x7B", "日本"},
        {932, "ab\x93", "ab?"},  // a double-byte character cut short
        // Pages that hold a letter back for a combining mark give it at the end.
        {1258, "Factura", "Factura"},
        {1258,
         "Vi\xEA\xF2"
         "t",
         "Việt"},
        {1255, "Factura", "Factura"},
        {1255, "\xF9\xEC\xE5\xED", "שלום"},
        // A byte the page does not define right after a letter it holds back:
        // the letter, then "?".
        {1258, "Total\x81", "Total?"},
        {1258,
         "Total\x81"
         "es",
         "Total?es"},
        {1255, "\xF9\xEC\xE5\xED\xFF", "שלום?"},
        {1255, "Total\xFF", "Total?"},
        // Pages known by another name than "CP" and the number.
        {20127, "Pena", "Pena"},
        {28591,
         "Pe\xF1"
         "a",
         "Peña"},
        {28605, "\xA4", "€"},
        {65001,
         "Pe\xC3\xB1"
         "a",
         "Peña"},
        {20866, "\xED\xCF\xD3\xCB\xD7\xC1", "Москва"},
        {32768,
         "Pe\x96"
         "a",
         "Peña"},
        // No page, or UTF-16, which cannot describe these texts: Windows-1252.
        {0,
         "Pe\xF1"
         "a \x80",
         "Peña €"},
        {1200,
         "Pe\xF1"
         "a \x80",
         "Peña €"},
        // A byte the page does not define is "?", and the text goes on.
        {1253,
         "a\xAA"
         "b",
         "a?b"},
        {20127,
         "Pe\xF1"
         "a",
         "Pe?a"},
        // Pages whose letters and digits are ASCII's, though a sign is not.
        {864, "IVA 21%", "IVA 21٪"},
        {1361, "C:\\", "C:₩"},
    };
    for (const Case& c : cases) {
        XlsBook old;
        old.biff8 = false;
        // A FORMAT in the same page: the currency sign of a Czech book.
        old.globals = Rec(0x0042, Le16(c.codePage)) +
                      Rec(0x041E, Le16(164) + std::string(1, '\x09') + "0.00 \"K\xE8\"") +
                      Rec(0x00E0, Le16(0) + Le16(0) + std::string(12, '\0')) +
                      Rec(0x00E0, Le16(0) + Le16(164) + std::string(12, '\0'));
        // A1 gets the case's bytes with their byte count as length. B1 gets 3.5 in XF 1, which
        // uses format 164.
        old.sheets = {
            {"Hoja", Rec(0x0204, Le16(0) + Le16(0) + Le16(0) + Le16(static_cast<unsigned>(c.bytes.size())) + c.bytes) +
                         Number(0, 1, 1, 3.5)}};
        auto book = LoadWorkbookFromMemory(XlsBytes(old));
        EXPECT_EQ(Text(*book, "A1"), c.shown) << c.codePage;
        // Only the 1250 case checks B1, whose format byte must come back as the currency sign
        // shown.
        if (c.codePage == 1250) {
            EXPECT_EQ(Text(*book, "B1"), "3,50 Kč");
        }
    }

    // A code page that cannot be decoded refuses the book, naming the page: one
    // iconv does not know, and one that does not keep ASCII's letters (EBCDIC),
    // whose every text would be read as other letters.
    for (unsigned page :
         {54321u, 37u, 500u, 875u, 1026u, 1047u, 1140u, 1145u, 1149u, 870u, 273u, 20273u, 20284u, 20924u}) {
        XlsBook refused;
        refused.biff8 = false;
        refused.globals = Rec(0x0042, Le16(page));
        refused.sheets = {{"Hoja", Rec(0x0204, Le16(0) + Le16(0) + Le16(0) + Le16(2) + "\xC1\xC2")}};
        // The refused page's number is spelled into the message with std::to_string.
        EXPECT_EQ(Failure(XlsBytes(refused)), "El libro de Excel 95 usa la página de códigos " + std::to_string(page) +
                                                  ", que no se puede leer; guárdelo como .xlsx.");
    }
    // In an Excel 97-2003 book the texts are Unicode whatever the record says.
    XlsBook modern = SampleBook();
    // The same 54321 that refuses an Excel 95 book is put first in a BIFF8 book and must change
    // nothing.
    modern.globals = Rec(0x0042, Le16(54321)) + modern.globals;
    EXPECT_EQ(Text(*LoadWorkbookFromMemory(XlsBytes(modern)), "C1"), "Cliente ñandú €");
}
