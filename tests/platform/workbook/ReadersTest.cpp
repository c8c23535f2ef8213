#include <gtest/gtest.h>
#include <sys/stat.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <functional>

#include "AnsiString.h"

#include "SysUtils.h"
#include "Workbook.h"
#include "WorkbookFixtures.h"
#include "ZipArchive.h"

using namespace workbook;

namespace {

std::string Text(const Workbook& wb, std::size_t sheet, const char* cell) {
    std::uint32_t r = 0, c = 0;
    EXPECT_TRUE(ParseCellName(cell, r, c));
    return wb.DisplayText(wb.sheets.at(sheet), r, c);
}

// The reason a load fails with, or "" when it loads.
std::string Failure(const std::string& path) {
    try {
        LoadWorkbook(path);
        return {};
    } catch (const EWorkbookError& e) {
        return e.Message();
    }
}

// Zips as other programs lay them out, made from one libzip wrote (no comment,
// so its end record is the last 22 bytes).
std::uint64_t LeAt(const std::string& b, std::size_t at, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t k = n; k-- > 0;) v = v << 8 | static_cast<unsigned char>(b[at + k]);
    return v;
}
std::string LeBytes(std::uint64_t v, std::size_t n) {
    std::string out;
    for (std::size_t k = 0; k < n; ++k) out += static_cast<char>(v >> (8 * k) & 0xFF);
    return out;
}
// An end record: entries, directory size and offset, comment length.
std::string EndRecord(std::uint64_t entries, std::uint64_t size, std::uint64_t offset, std::size_t comment = 0) {
    return std::string("PK\x05\x06\0\0\0\0", 8) + LeBytes(entries, 2) + LeBytes(entries, 2) + LeBytes(size, 4) +
           LeBytes(offset, 4) + LeBytes(comment, 2);
}
struct ZipLayout {
    std::string data, directory;  // local entries; the central directory
    std::uint64_t entries;
};
ZipLayout Split(const std::string& zip) {
    const std::size_t end = zip.size() - 22;
    const std::size_t size = LeAt(zip, end + 12, 4), offset = LeAt(zip, end + 16, 4);
    return {zip.substr(0, offset), zip.substr(offset, size), LeAt(zip, end + 10, 2)};
}
// The archive comment as Info-ZIP's "zip -z" adds it.
std::string WithComment(const std::string& zip, const std::string& comment) {
    return zip.substr(0, zip.size() - 2) + LeBytes(comment.size(), 2) + comment;
}
// Each central header with the extended time stamp Info-ZIP and 7-Zip add.
std::string WithTimeStamps(const std::string& zip) {
    ZipLayout z = Split(zip);
    std::string dir;
    for (std::size_t at = 0; at < z.directory.size();) {
        const std::size_t name = LeAt(z.directory, at + 28, 2), extra = LeAt(z.directory, at + 30, 2),
                          comment = LeAt(z.directory, at + 32, 2);
        std::string header = z.directory.substr(at, 46 + name + extra);
        header.replace(30, 2, LeBytes(extra + 9, 2));
        dir += header + std::string("UT\x05\0\x01\x80\x5a\x3c\x60", 9) +
               z.directory.substr(at + 46 + name + extra, comment);
        at += 46 + name + extra + comment;
    }
    return z.data + dir + EndRecord(z.entries, dir.size(), z.data.size());
}
// A zip64 end record and its locator before the end record, as writers add
// them when the directory starts past 4 GiB: the end record then holds
// 0xFFFFFFFF for the offset, the one field that overflows.
std::string Zip64(const std::string& directory, std::uint64_t entries, std::uint64_t offset, std::uint64_t at) {
    return std::string("PK\x06\x06", 4) + LeBytes(44, 8) + LeBytes(45, 2) + LeBytes(45, 2) + LeBytes(0, 8) +
           LeBytes(entries, 8) + LeBytes(entries, 8) + LeBytes(directory.size(), 8) + LeBytes(offset, 8) +
           std::string("PK\x06\x07", 4) + LeBytes(0, 4) + LeBytes(at, 8) + LeBytes(1, 4);
}
std::string WithZip64Offset(const std::string& zip) {
    ZipLayout z = Split(zip);
    const std::uint64_t at = z.data.size() + z.directory.size();
    return z.data + z.directory + Zip64(z.directory, z.entries, z.data.size(), at) +
           EndRecord(z.entries, z.directory.size(), 0xFFFFFFFF);
}
// A zip64 record naming the directory, and an end record naming a copy of it
// in which every NUL of a name is an underscore.
std::string Zip64AndCleanCopy(const std::string& zip) {
    ZipLayout z = Split(zip);
    std::string copy;
    for (std::size_t at = 0; at < z.directory.size();) {
        const std::size_t name = LeAt(z.directory, at + 28, 2),
                          rest = LeAt(z.directory, at + 30, 2) + LeAt(z.directory, at + 32, 2);
        std::string n = z.directory.substr(at + 46, name);
        std::replace(n.begin(), n.end(), '\0', '_');
        copy += z.directory.substr(at, 46) + n + z.directory.substr(at + 46 + name, rest);
        at += 46 + name + rest;
    }
    const std::uint64_t copyAt = z.data.size() + z.directory.size(), at = copyAt + copy.size();
    return z.data + z.directory + copy + Zip64(z.directory, z.entries, z.data.size(), at) +
           EndRecord(z.entries, copy.size(), copyAt);
}
// A comment that holds an end record naming everything before it as the directory.
std::string WithWholeFileRecord(const std::string& zip) {
    ZipLayout z = Split(zip);
    return WithComment(zip, EndRecord(z.entries, zip.size(), 0));
}

const char* kStyles =
    "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.00\\ &quot;€&quot;\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"0.0%\"/></numFmts>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"4\"/></cellStyleXfs>"
    "<cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/><xf numFmtId=\"165\"/><xf "
    "numFmtId=\"49\"/></cellXfs>";

}  // namespace

TEST(XlsxReaderTest, WorkbookWrittenByLibxlsxwriter) {
    std::string path = wbfix::TempPath("real.xlsx");
    lxw_workbook* wb = workbook_new(path.c_str());
    lxw_worksheet* first = workbook_add_worksheet(wb, "Ventas");
    lxw_worksheet* hidden = workbook_add_worksheet(wb, "Oculta");
    lxw_chartsheet* chart = workbook_add_chartsheet(wb, "Grafico");
    lxw_worksheet* last = workbook_add_worksheet(wb, "Ultima");
    lxw_format* euro = workbook_add_format(wb);
    format_set_num_format(euro, "#,##0.00 \"€\"");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* styled = workbook_add_format(wb);
    format_set_bold(styled);
    worksheet_write_string(first, 0, 0, "Fecha", nullptr);
    worksheet_write_string(first, 0, 1, "Importe", nullptr);
    worksheet_write_string(first, 0, 2, "Cliente ñandú", nullptr);
    lxw_datetime dt = {2021, 3, 15, 0, 0, 0};
    worksheet_write_datetime(first, 1, 0, &dt, date);
    worksheet_write_number(first, 1, 1, 1234.56, euro);
    worksheet_write_string(first, 1, 2, "Fulano", nullptr);
    worksheet_write_boolean(first, 1, 3, 1, nullptr);
    worksheet_write_formula_num(first, 1, 4, "=B2*2", nullptr, 2469.12);
    worksheet_write_formula_str(first, 1, 5, "=C2", nullptr, "Fulano");
    worksheet_write_number(first, 2, 1, -0.005, euro);
    worksheet_write_blank(first, 9, 7, styled);  // a styled empty cell widens the used range
    worksheet_write_string(hidden, 0, 0, "oculta", nullptr);
    worksheet_hide(hidden);
    lxw_chart* c = workbook_add_chart(wb, LXW_CHART_COLUMN);
    chart_add_series(c, nullptr, "=Ventas!$B$2:$B$3");
    chartsheet_set_chart(chart, c);
    worksheet_merge_range(last, 0, 0, 0, 3, "Titulo", nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    auto book = LoadWorkbook(path);
    ASSERT_EQ(book->sheets.size(), 3u);  // the chart sheet is left out, the hidden one kept
    EXPECT_EQ(book->sheets[0].name, "Ventas");
    EXPECT_EQ(book->sheets[1].name, "Oculta");
    EXPECT_EQ(book->sheets[2].name, "Ultima");
    EXPECT_EQ(Text(*book, 0, "A2"), "15/03/2021");
    EXPECT_EQ(Text(*book, 0, "B2"), "1.234,56 €");
    EXPECT_EQ(Text(*book, 0, "C1"), "Cliente ñandú");
    EXPECT_EQ(Text(*book, 0, "D2"), "VERDADERO");
    EXPECT_EQ(Text(*book, 0, "E2"), "2469,12");
    EXPECT_EQ(Text(*book, 0, "F2"), "Fulano");
    EXPECT_EQ(Text(*book, 0, "B3"), "-0,01 €");
    EXPECT_EQ(Text(*book, 0, "H10"), "");
    CellRange used = book->sheets[0].UsedRange();
    EXPECT_EQ(used.RowCount(), 10u);
    EXPECT_EQ(used.ColumnCount(), 8u);
    EXPECT_EQ(book->sheets[0].CurrentRegion(1, 1).ColumnCount(), 6u);
    EXPECT_EQ(Text(*book, 2, "A1"), "Titulo");
    EXPECT_EQ(book->sheets[2].UsedRange().ColumnCount(), 4u);
}

TEST(XlsxReaderTest, StringsStylesAndValueKinds) {
    std::string sst =
        "<si><t>plano</t></si>"
        "<si><r><t>rico </t></r><r><rPr><b/></rPr><t>texto</t></r><rPh sb=\"0\" eb=\"1\"><t>FON</t></rPh></si>"
        "<si><t>a_x000D_b_x005F_x0041_</t></si>";
    std::string rows =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" "
        "t=\"s\"><v>2</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>-1234.5</v></c><c r=\"B2\" s=\"2\"><v>60</v></c><c r=\"C2\" "
        "s=\"3\"><v>0.1234</v></c>"
        "<c r=\"D2\" t=\"b\"><v>0</v></c><c r=\"E2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"F2\" "
        "t=\"inlineStr\"><is><t>en línea</t></is></c>"
        "<c r=\"G2\" s=\"4\"><v>7</v></c><c r=\"H2\" t=\"str\"><f>A1</f><v>calculado</v></c><c "
        "t=\"e\"><v>#N/A</v></c></row>";
    std::string path = wbfix::TempPath("kinds.xlsx");
    wbfix::WriteXlsx(path, {wbfix::SheetXml(rows)}, sst, kStyles);
    auto book = LoadWorkbook(path);
    EXPECT_EQ(Text(*book, 0, "A1"), "plano");
    EXPECT_EQ(Text(*book, 0, "B1"), "rico texto");
    EXPECT_EQ(Text(*book, 0, "C1"), "a\rb_x0041_");
    EXPECT_EQ(Text(*book, 0, "A2"), "-1.234,50 €");
    EXPECT_EQ(Text(*book, 0, "B2"), "29/02/1900");
    EXPECT_EQ(Text(*book, 0, "C2"), "12,3%");
    EXPECT_EQ(Text(*book, 0, "D2"), "FALSO");
    EXPECT_EQ(Text(*book, 0, "E2"), "#¡DIV/0!");
    EXPECT_EQ(Text(*book, 0, "F2"), "en línea");
    EXPECT_EQ(Text(*book, 0, "G2"), "7");
    EXPECT_EQ(Text(*book, 0, "H2"), "calculado");
    EXPECT_EQ(Text(*book, 0, "I2"), "#N/A");  // a cell without a reference follows the one before

    std::string path1904 = wbfix::TempPath("1904.xlsx");
    wbfix::WriteXlsx(path1904, {wbfix::SheetXml("<row r=\"1\"><c r=\"A1\" s=\"2\"><v>0</v></c></row>")}, "", kStyles,
                     "<workbookPr date1904=\"1\"/>");
    EXPECT_EQ(Text(*LoadWorkbook(path1904), 0, "A1"), "01/01/1904");
}

// Built-in ids of the East Asian sets with no numFmt in the file: a date and a
// time as the Spanish spreadsheet shows them, and a day to the date fields.
TEST(XlsxReaderTest, EastAsianBuiltinIdsAreDatesAndTimes) {
    const std::string styles =
        "<cellXfs count=\"3\"><xf numFmtId=\"28\"/><xf numFmtId=\"57\"/><xf numFmtId=\"33\"/></cellXfs>";
    auto book = LoadWorkbookFromMemory(wbfix::XlsxBytes(
        {wbfix::SheetXml("<row r=\"1\"><c r=\"A1\" s=\"0\"><v>45672</v></c><c r=\"B1\" s=\"1\"><v>45672.5</v></c>"
                         "<c r=\"C1\" s=\"2\"><v>0.75</v></c></row>")},
        "", styles));
    const Sheet& sheet = book->sheets.at(0);
    EXPECT_EQ(Text(*book, 0, "A1"), "15/01/2025");
    EXPECT_EQ(Text(*book, 0, "B1"), "15/01/2025");
    EXPECT_EQ(Text(*book, 0, "C1"), "18:00:00");
    EXPECT_EQ(book->Shows(*sheet.Find(1, 1)), Shown::Date);
    EXPECT_EQ(book->DateTimeValue(*sheet.Find(1, 2)), EncodeDate(2025, 1, 15) + 0.5);
    EXPECT_EQ(book->Shows(*sheet.Find(1, 3)), Shown::Time);
}

TEST(XlsxReaderTest, UsedRangeCoversStoredCellsAndMerges) {
    // Leading empty rows, a style-only tail and a full-row merge in the first row.
    std::string rows =
        "<row r=\"3\"><c r=\"B3\"><v>1</v></c><c r=\"C3\"><v>2</v></c></row>"
        "<row r=\"4\"><c r=\"B4\"><v>3</v></c></row>"
        "<row r=\"40\"><c r=\"F40\" s=\"1\"/></row>";
    auto book = LoadWorkbookFromMemory(wbfix::XlsxBytes(
        {wbfix::SheetXml(rows), wbfix::SheetXml(rows, "<mergeCells><mergeCell ref=\"A1:XFD1\"/></mergeCells>")}, "",
        kStyles));
    CellRange a = book->sheets[0].UsedRange();
    EXPECT_EQ(a.firstRow, 3u);
    EXPECT_EQ(a.firstColumn, 2u);
    EXPECT_EQ(a.RowCount(), 38u);
    EXPECT_EQ(a.ColumnCount(), 5u);
    CellRange b = book->sheets[1].UsedRange();
    EXPECT_EQ(b.firstRow, 1u);
    EXPECT_EQ(b.ColumnCount(), 16384u);
    EXPECT_EQ(b.RowCount(), 40u);
    // The region around B3 stops at the empty row 5.
    CellRange region = book->sheets[0].CurrentRegion(3, 2);
    EXPECT_EQ(region.RowCount(), 2u);
    EXPECT_EQ(region.ColumnCount(), 2u);
}

TEST(XlsxReaderTest, DeletingARowMovesTheRowsBelowUp) {
    std::string rows =
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>uno</t></is></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>tres</t></is></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>cuatro</t></is></c></row>";
    auto book = LoadWorkbookFromMemory(
        wbfix::XlsxBytes({wbfix::SheetXml(rows, "<mergeCells><mergeCell ref=\"B4:C4\"/></mergeCells>")}));
    Sheet& s = book->sheets[0];
    s.DeleteRow(2);
    EXPECT_EQ(book->DisplayText(s, 2, 1), "tres");
    EXPECT_EQ(book->DisplayText(s, 3, 1), "cuatro");
    EXPECT_EQ(book->DisplayText(s, 4, 1), "");
    EXPECT_EQ(s.UsedRange().RowCount(), 3u);
    s.DeleteRow(3);
    EXPECT_EQ(s.UsedRange().RowCount(), 2u);
    EXPECT_TRUE(s.merges.empty());
}

TEST(XlsxReaderTest, HostileFilesFailWithAReason) {
    struct Bad {
        const char* name;
        std::string bytes;
        const char* reason;  // a part of the message
    };
    std::string good = wbfix::XlsxBytes({wbfix::SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")});
    std::vector<Bad> cases = {
        {"notzip.xlsx", std::string("PK\x03\x04", 4) + "garbage that is no zip at all", "dañado"},
        {"truncated.xlsx", good.substr(0, good.size() / 2), "dañado"},
        {"binary.xlsx", std::string("\x01\x02\x03\x00\xff\xfe", 6), "formato"},
        {"malformed.xlsx",
         wbfix::XlsxBytes({"<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></row></worksheet>"}),
         "no es XML válido (línea 1: etiqueta de cierre que no corresponde)."},
        // The parser's faults in Spanish words.
        {"unclosed.xlsx", wbfix::XlsxBytes({"<worksheet><sheetData><row r=\"1\"><c r=\"A1\""}),
         "no es XML válido (línea 1: etiqueta sin cerrar)."},
        {"token.xlsx", wbfix::XlsxBytes({"<worksheet>\n<sheetData>\n<row r=\"1\"><<c/></row>"}),
         "no es XML válido (línea 3: carácter o marca no válidos)."},
        {"dimension.xlsx", wbfix::XlsxBytes({wbfix::SheetXml("", "", "<dimension ref=\"A1:A1000000000\"/>")}),
         "tamaño imposible"},
        {"row.xlsx", wbfix::XlsxBytes({wbfix::SheetXml("<row r=\"1000000000\"><c><v>1</v></c></row>")}),
         "fuera de los límites"},
        {"cellref.xlsx", wbfix::XlsxBytes({wbfix::SheetXml("<row r=\"1\"><c r=\"ZZZZ1\"><v>1</v></c></row>")}),
         "referencia no válida"},
        {"sst.xlsx",
         wbfix::XlsxBytes({wbfix::SheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>")},
                          "<si><t>x</t></si>"),
         "cadena compartida"},
        {"number.xlsx", wbfix::XlsxBytes({wbfix::SheetXml("<row r=\"1\"><c r=\"A1\"><v>12abc</v></c></row>")}),
         "numérico"},
        {"doctype.xlsx", wbfix::XlsxBytes({"<!DOCTYPE x [<!ENTITY a \"aaaa\">]><worksheet><sheetData/></worksheet>"}),
         "DTD"},
    };
    std::string xlsb = wbfix::TempPath("libro.xlsb");
    wbfix::WriteZip(xlsb, {{"[Content_Types].xml", "<Types/>"}, {"xl/workbook.bin", "\x01\x02"}});
    EXPECT_NE(Failure(xlsb).find(".xlsb"), std::string::npos);
    for (const Bad& b : cases) {
        std::string path = wbfix::TempPath(b.name);
        wbfix::WriteFile(path, b.bytes);
        std::string why = Failure(path);
        EXPECT_NE(why.find(b.reason), std::string::npos) << b.name << ": " << why;
    }
}

// A zip on disk is read through the file, one in memory from its bytes: both
// must load the same cells and refuse the same files with the same reason.
TEST(XlsxReaderTest, ZipFromFileAndFromMemoryAlike) {
    std::string good = wbfix::XlsxBytes(
        {wbfix::SheetXml("<row r=\"1\"><c r=\"A1\"><v>1.5</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>")},
        "<si><t>año</t></si>");
    std::vector<std::pair<const char*, std::string>> cases = {
        {"good.xlsx", good},
        {"ods.ods", wbfix::OdsBytes(
                        "<table:table table:name=\"H\"><table:table-row><table:table-cell office:value-type=\"string\">"
                        "<text:p>x</text:p></table:table-cell></table:table-row></table:table>")},
        {"notzip.xlsx", std::string("PK\x03\x04", 4) + "garbage that is no zip at all"},
        {"truncated.xlsx", good.substr(0, good.size() / 2)},
        {"tail.xlsx", good.substr(0, good.size() - 10)},
        {"nobook.zip", wbfix::ZipBytes({{"readme.txt", "hola"}})},
        {"xlsb.xlsx", wbfix::ZipBytes({{"[Content_Types].xml", "<Types/>"}, {"xl/workbook.bin", "\x01\x02"}})},
    };
    auto outcome = [](auto load) {
        try {
            auto book = load();
            std::string cells;
            for (const Sheet& sheet : book->sheets)
                for (const Row& row : sheet.rows)
                    for (const Cell& cell : row.cells) cells += sheet.name + "|" + book->DisplayText(cell) + "\n";
            return cells;
        } catch (const EWorkbookError& e) {
            return "error: " + e.Message();
        }
    };
    for (const auto& [name, bytes] : cases) {
        std::string path = wbfix::TempPath(name);
        wbfix::WriteFile(path, bytes);
        std::string fromFile = outcome([&] { return LoadWorkbook(path); });
        EXPECT_EQ(fromFile, outcome([&b = bytes] { return LoadWorkbookFromMemory(b); })) << name;
        EXPECT_FALSE(fromFile.empty()) << name;
    }
}

// A package with two entries of one name: one program reads the first copy,
// another the last, so neither is the book; it is refused as damaged, from a
// file and from memory alike. Zip names are case-sensitive: a name that differs
// only in case is another entry, and a part is read by its exact name.
TEST(ZipPackageTest, PartsStoredTwiceRefuseTheBook) {
    const std::string damaged = "El archivo no es un libro válido: el archivo comprimido está dañado o incompleto.";
    auto sheet = [](const char* value) {
        return wbfix::SheetXml(std::string("<row r=\"1\"><c r=\"A1\"><v>") + value + "</v></c></row>");
    };
    auto table = [](const char* value) {
        return std::string(
                   "<table:table table:name=\"H\"><table:table-row><table:table-cell "
                   "office:value-type=\"float\" office:value=\"") +
               value + "\"/></table:table-row></table:table>";
    };
    const auto xlsx = wbfix::XlsxParts({sheet("111")}, "<si><t>x</t></si>", "<cellXfs><xf numFmtId=\"0\"/></cellXfs>");
    const auto ods = wbfix::OdsParts(table("111"), "", "<style:style style:name=\"Default\"/>");
    auto part = [](const std::vector<std::pair<std::string, std::string>>& parts, const std::string& name) {
        for (const auto& p : parts)
            if (p.first == name) return p;
        throw std::runtime_error("no part " + name);
    };
    auto with = [](std::vector<std::pair<std::string, std::string>> parts, std::pair<std::string, std::string> extra,
                   bool first) {
        parts.insert(first ? parts.begin() : parts.end(), std::move(extra));
        return parts;
    };
    auto renamed = [](std::vector<std::pair<std::string, std::string>> parts, const std::string& from,
                      const std::string& to) {
        for (auto& p : parts)
            if (p.first == from) p.first = to;
        return parts;
    };
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
        std::string outcome;                                         // A1 as it shows, or the reason
        std::function<std::string(const std::string&)> layout = {};  // how the end of the zip is laid out
    };
    const auto nul = with(xlsx, {std::string("xl/worksheets/sheet1.xml\0x", 26), sheet("222")}, false);
    auto comment = [](std::string text) { return [text](const std::string& zip) { return WithComment(zip, text); }; };
    std::vector<Case> cases = {
        // A second copy of the sheet with another value, after the first or before it.
        {"sheet twice.xlsx", with(xlsx, {"xl/worksheets/sheet1.xml", sheet("222")}, false), damaged},
        {"sheet twice, other first.xlsx", with(xlsx, {"xl/worksheets/sheet1.xml", sheet("222")}, true), damaged},
        {"content twice.ods", with(ods, {"content.xml", part(ods, "content.xml").second}, false), damaged},
        // Only a name that differs in case: the part of the exact name is read.
        {"sheet in another case.xlsx", with(xlsx, {"XL/Worksheets/Sheet1.xml", sheet("222")}, true), "111"},
        {"content in another case.ods", with(ods, {"Content.xml", wbfix::OdsParts(table("222")).back().second}, true),
         "111"},
        // Without the exact name, the one part in another case is read; two are
        // as two copies of one name.
        {"only sheet in another case.xlsx", renamed(xlsx, "xl/worksheets/sheet1.xml", "XL/Worksheets/Sheet1.xml"),
         "111"},
        {"sheet in two other cases.xlsx",
         with(renamed(xlsx, "xl/worksheets/sheet1.xml", "xl/worksheets/Sheet1.xml"),
              {"xl/worksheets/SHEET1.xml", sheet("222")}, false),
         damaged},
        {"content in two other cases.ods",
         with(renamed(ods, "content.xml", "Content.xml"), {"CONTENT.XML", part(ods, "content.xml").second}, false),
         damaged},
        // A name that goes on after a NUL is a second copy to a program that
        // reads names as C strings, whichever comes first.
        {"sheet again after a NUL.xlsx",
         with(xlsx, {std::string("xl/worksheets/sheet1.xml\0x", 26), sheet("222")}, false), damaged},
        {"sheet after a NUL first.xlsx",
         with(xlsx, {std::string("xl/worksheets/sheet1.xml\0", 25), sheet("222")}, true), damaged},
        // A name with a blank where the NUL was is only another name.
        {"sheet with a blank.xlsx", with(xlsx, {"xl/worksheets/sheet1.xml x", sheet("222")}, false), "111"},
        // Such a name is looked for in the directory the parts are read from,
        // however the end of the archive is laid out.
        {"time stamps.xlsx", xlsx, "111", WithTimeStamps},
        {"NUL after time stamps.xlsx", nul, damaged, WithTimeStamps},
        {"zip64 offset.xlsx", xlsx, "111", WithZip64Offset},
        {"NUL under a zip64 offset.xlsx", nul, damaged, WithZip64Offset},
        {"NUL under zip64, a clean copy in the end record.xlsx", nul, damaged, Zip64AndCleanCopy},
        {"comment.xlsx", xlsx, "111", comment("Exportado por el programa de contabilidad")},
        {"NUL, comment ending in a signature.xlsx", nul, damaged, comment(std::string("Copia PK\x05\x06", 10))},
        {"NUL, empty end record in the comment.xlsx", nul, damaged,
         comment(std::string("PK\x05\x06", 4) + std::string(18, '\0'))},
        {"NUL, comment naming the whole file.xlsx", nul, damaged, WithWholeFileRecord},
    };
    // Any part at all stored twice, even an identical copy.
    for (const char* name : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                             "xl/styles.xml", "xl/sharedStrings.xml"})
        cases.push_back({std::string(name) + " twice.xlsx", with(xlsx, part(xlsx, name), false), damaged});
    for (const char* name : {"mimetype", "META-INF/manifest.xml", "styles.xml"})
        cases.push_back({std::string(name) + " twice.ods", with(ods, part(ods, name), false), damaged});
    // An entry that no reader asks for counts as well.
    cases.push_back({"notes twice.xlsx",
                     with(with(xlsx, {"docProps/app.xml", "<a/>"}, false), {"docProps/app.xml", "<a/>"}, false),
                     damaged});

    for (const Case& c : cases) {
        std::string bytes = wbfix::ZipBytes(c.entries);
        if (c.layout) bytes = c.layout(bytes);
        std::string path = wbfix::TempPath("repetido.xlsx");
        wbfix::WriteFile(path, bytes);
        for (bool fromFile : {true, false}) {
            std::string outcome;
            try {
                auto book = fromFile ? LoadWorkbook(path) : LoadWorkbookFromMemory(bytes);
                outcome = Text(*book, 0, "A1");
            } catch (const EWorkbookError& e) {
                outcome = e.Message();
            }
            EXPECT_EQ(outcome, c.outcome) << c.name << (fromFile ? " from the file" : " from memory");
        }
    }
    // Opened in place by its path, as a document's summary is read, alike.
    const std::string path = wbfix::TempPath("nul.xlsx");
    wbfix::WriteZip(path, with(xlsx, {std::string("xl/worksheets/sheet1.xml\0", 25), sheet("222")}, false));
    try {
        ZipArchive zip(ZipArchive::ByPath{}, path, 1 << 20);
        ADD_FAILURE() << "a name with a NUL was opened by its path";
    } catch (const EWorkbookError& e) {
        EXPECT_EQ(e.Message(), damaged);
    }
}

TEST(XlsxReaderTest, InflatedSizeAndCellCountAreBounded) {
    // A sheet that inflates far beyond its archive.
    std::string padding(3 * 1024 * 1024, ' ');
    std::string bomb = wbfix::XlsxBytes({wbfix::SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + padding)});
    LoadLimits tight{1024 * 1024, 1000};
    try {
        ReadXlsx(bomb, tight);
        FAIL() << "a bomb loaded";
    } catch (const EWorkbookError& e) {
        EXPECT_NE(e.Message().find("demasiado grande"), std::string::npos) << e.Message();
    }
    std::string many;
    for (int r = 1; r <= 2000; ++r) many += "<row r=\"" + std::to_string(r) + "\"><c><v>1</v></c></row>";
    try {
        ReadXlsx(wbfix::XlsxBytes({wbfix::SheetXml(many)}), tight);
        FAIL() << "too many cells loaded";
    } catch (const EWorkbookError& e) {
        EXPECT_NE(e.Message().find("demasiadas celdas"), std::string::npos) << e.Message();
    }
    // With the real limits: 80 MiB of blanks squeezed into well under a megabyte.
    std::string bombPath = wbfix::TempPath("bomb.xlsx");
    wbfix::WriteXlsx(bombPath, {wbfix::SheetXml(std::string(80 * 1024 * 1024, ' '))});
    EXPECT_NE(Failure(bombPath).find("demasiado grande"), std::string::npos);

    // The real limits scale with the archive but never drop below a generous floor.
    LoadLimits small = LoadLimits::ForArchiveSize(1000);
    EXPECT_EQ(small.maxInflatedBytes, 64u * 1024 * 1024);
    EXPECT_LE(LoadLimits::ForArchiveSize(1ULL << 40).maxCells, 16'000'000u);
}

TEST(OdsReaderTest, DisplayedTextsRepeatsAndSpans) {
    std::string tables =
        "<table:table table:name=\"Diario\">"
        "<table:table-column table:number-columns-repeated=\"3\"/>"
        "<table:table-row><table:table-cell table:style-name=\"ce1\" office:value-type=\"float\" "
        "office:value=\"1234.5\"><text:p>1.234,50 €</text:p></table:table-cell>"
        "<table:table-cell table:number-columns-repeated=\"2\"/>"
        "<table:table-cell office:value-type=\"string\"><text:p>dos<text:s "
        "text:c=\"2\"/>líneas</text:p><text:p>segunda</text:p>"
        "<office:annotation><text:p>nota</text:p></office:annotation></table:table-cell></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell table:number-columns-repeated=\"2\">"
        "<text:p>x</text:p></table:table-cell></table:table-row>"
        "<table:table-row><table:table-cell table:number-columns-spanned=\"3\" table:number-rows-spanned=\"1\">"
        "<text:p>título</text:p></table:table-cell><table:covered-table-cell "
        "table:number-columns-repeated=\"2\"/></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"1048571\"><table:table-cell "
        "table:number-columns-repeated=\"16384\"/></table:table-row>"
        "</table:table>"
        "<table:table table:name=\"Vacía\"/>";
    std::string path = wbfix::TempPath("libro.ods");
    wbfix::WriteOds(path, tables,
                    "<number:currency-style style:name=\"N1\"><number:number number:decimal-places=\"2\" "
                    "number:min-integer-digits=\"1\" number:grouping=\"true\"/><number:text> </number:text>"
                    "<number:currency-symbol>€</number:currency-symbol></number:currency-style>"
                    "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>");
    auto book = LoadWorkbook(path);
    ASSERT_EQ(book->sheets.size(), 2u);
    EXPECT_EQ(book->sheets[0].name, "Diario");
    EXPECT_EQ(Text(*book, 0, "A1"), "1.234,50 €");
    EXPECT_EQ(Text(*book, 0, "D1"), "dos  líneas\nsegunda");
    EXPECT_EQ(Text(*book, 0, "A3"), "x");
    EXPECT_EQ(Text(*book, 0, "B3"), "x");
    EXPECT_EQ(Text(*book, 0, "A4"), "título");
    CellRange used = book->sheets[0].UsedRange();
    EXPECT_EQ(used.RowCount(), 4u);
    EXPECT_EQ(used.ColumnCount(), 4u);
    EXPECT_EQ(book->sheets[1].UsedRange().RowCount(), 1u);

    // A repeated row full of text is expanded only within the cell limit.
    std::string huge =
        "<table:table table:name=\"H\"><table:table-row table:number-rows-repeated=\"1048576\">"
        "<table:table-cell table:number-columns-repeated=\"16384\"><text:p>x</text:p></table:table-cell>"
        "</table:table-row></table:table>";
    std::string hugePath = wbfix::TempPath("huge.ods");
    wbfix::WriteOds(hugePath, huge);
    EXPECT_NE(Failure(hugePath).find("demasiadas celdas"), std::string::npos);
}

// A book saved with a password keeps its content and styles encrypted, as its
// manifest says: it is refused saying so, as a protected .xls or .xlsx is. A
// manifest that encrypts something else, or that is damaged, refuses nothing.
TEST(OdsReaderTest, PasswordProtectedBooksSaySo) {
    auto manifest = [](const std::string& encrypted) {
        std::string entries;
        for (const char* part : {"content.xml", "styles.xml", "Thumbnails/thumbnail.png"}) {
            entries += std::string("<manifest:file-entry manifest:full-path=\"") + part +
                       "\" manifest:media-type=\"text/xml\" manifest:size=\"3120\">";
            if (encrypted == part)
                entries +=
                    "<manifest:encryption-data manifest:checksum-type=\"urn:oasis:names:tc:opendocument:xmlns:"
                    "manifest:1.0#sha256-1k\" manifest:checksum=\"7Zc1\"><manifest:algorithm "
                    "manifest:algorithm-name=\"http://www.w3.org/2001/04/xmlenc#aes256-cbc\" "
                    "manifest:initialisation-vector=\"hM3k\"/><manifest:key-derivation "
                    "manifest:key-derivation-name=\"PBKDF2\" manifest:key-size=\"32\" "
                    "manifest:iteration-count=\"100000\" manifest:salt=\"q1Zx\"/></manifest:encryption-data>";
            entries += "</manifest:file-entry>";
        }
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
               "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">"
               "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/"
               "vnd.oasis.opendocument.spreadsheet\"/>" +
               entries + "</manifest:manifest>";
    };
    auto cut = [](const std::string& text, const std::string& after) {
        return text.substr(0, text.find(after) + after.size());
    };
    const std::string scrambled("\x8f\x03\xd1\x00\x7f\xee\x41\x19\x00\xa0", 10);
    const std::string content =
        "<?xml version=\"1.0\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
        "<table:table table:name=\"H\"><table:table-row><table:table-cell office:value-type=\"string\">"
        "<text:p>abierto</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet>"
        "</office:body></office:document-content>";
    const std::string mime = "application/vnd.oasis.opendocument.spreadsheet";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
        const char* outcome;  // the failure, or A1's text
    } cases[] = {
        {"content and styles encrypted",
         {{"mimetype", mime},
          {"META-INF/manifest.xml", manifest("styles.xml")},
          {"styles.xml", scrambled},
          {"content.xml", scrambled}},
         "El libro está protegido con contraseña."},
        {"the content encrypted",
         {{"mimetype", mime}, {"META-INF/manifest.xml", manifest("content.xml")}, {"content.xml", scrambled}},
         "El libro está protegido con contraseña."},
        {"only the thumbnail encrypted",
         {{"mimetype", mime},
          {"META-INF/manifest.xml", manifest("Thumbnails/thumbnail.png")},
          {"content.xml", content}},
         "abierto"},
        {"a damaged manifest",
         {{"mimetype", mime}, {"META-INF/manifest.xml", "<manifest:manifest><unclosed"}, {"content.xml", content}},
         "abierto"},
        // What a manifest said before it breaks off still counts.
        {"a manifest cut short after the content's encryption",
         {{"mimetype", mime},
          {"META-INF/manifest.xml", cut(manifest("content.xml"), "</manifest:encryption-data>")},
          {"content.xml", scrambled}},
         "El libro está protegido con contraseña."},
    };
    for (const Case& c : cases) {
        std::string path = wbfix::TempPath("clave.ods");
        wbfix::WriteZip(path, c.entries);
        try {
            EXPECT_EQ(Text(*LoadWorkbook(path), 0, "A1"), c.outcome) << c.what;
        } catch (const EWorkbookError& e) {
            EXPECT_EQ(e.Message(), c.outcome) << c.what;
        }
    }
}

TEST(CsvReaderTest, SeparatorsEncodingsAndQuotes) {
    // UTF-16 with its mark and so many empty lines.
    auto utf16Lines = [](std::size_t lines) {
        std::string out = "\xFF\xFE";
        for (std::size_t i = 0; i < lines; ++i) out.append("\n\0", 2);
        return out;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::pair<const char*, const char*>> cells;
        std::string refusal = {};  // instead of the cells
    };
    std::vector<Case> cases = {
        {"semi.csv", "Fecha;Importe\r\n15/03/2021;1.234,56 \xE2\x82\xAC\r\n", {{"A1", "Fecha"}, {"B2", "1.234,56 €"}}},
        {"comma.csv", "a,b,\"c,d\"\n1,\"dice \"\"hola\"\"\",3\n", {{"C1", "c,d"}, {"B2", "dice \"hola\""}}},
        {"cp1252.csv",
         "Nombre;Importe\nPe\xF1"
         "a;12\x80\n",
         {{"A2", "Peña"}, {"B2", "12€"}}},
        {"bom.csv", "\xEF\xBB\xBFuno;dos\n\"multi\nlínea\";x", {{"A1", "uno"}, {"A2", "multi\nlínea"}, {"B2", "x"}}},
        // Tabs, when the first line has no ";" or ",": quotes as with any separator.
        {"tabs.txt",
         "Fecha\tFactura\tTotal\r\n10/01/2025\t\"F-1\tbis\"\t1.210,00\r\n\t\tsolo C",
         {{"A1", "Fecha"},
          {"B1", "Factura"},
          {"C1", "Total"},
          {"B2", "F-1\tbis"},
          {"C2", "1.210,00"},
          {"C3", "solo C"}}},
        {"quoted tab.csv", "\"Fecha\tFactura\"\tTotal\n", {{"A1", "Fecha\tFactura"}, {"B1", "Total"}}},
        // As many ";" as tabs: ";" wins and the tabs stay in the cell; as many
        // commas as tabs: a comma is the likelier to be text.
        {"tabs and semicolons.csv",
         "Fecha\tFactura;Total\n10/01\t2025;1\n",
         {{"A1", "Fecha\tFactura"}, {"A2", "10/01\t2025"}}},
        {"tabs and a comma.txt", "Nombre\tCiudad,País\n", {{"A1", "Nombre"}, {"B1", "Ciudad,País"}}},
        {"tab only in a later line.csv", "Fecha\n10/01/2025\t1\n", {{"A2", "10/01/2025\t1"}}},
        // Tab exports as the spreadsheet writes them, every row as wide as the
        // sheet, with commas in a title, a header and the amounts.
        {"header with a comma.txt",
         "Fecha\tTotal, IVA incl.\r\n15/01/2025\t1.210,00\r\n16/01/2025\t121\r\n",
         {{"A1", "Fecha"}, {"B1", "Total, IVA incl."}, {"B2", "1.210,00"}, {"B3", "121"}}},
        {"title with a comma.txt",
         "Ventas, enero 2025\t\t\r\nFecha\tCliente\tTotal\r\n15/01/2025\tPérez, S.L.\t1.210,00\r\n",
         {{"A1", "Ventas, enero 2025"}, {"B3", "Pérez, S.L."}, {"C3", "1.210,00"}}},
        {"title and header with commas.txt",
         "Ventas, enero, 2025\t\r\nFecha, día\tTotal, IVA incl.\r\n15/01/2025\t1.210,00\r\n",
         {{"A1", "Ventas, enero, 2025"}, {"A2", "Fecha, día"}, {"B3", "1.210,00"}}},
        // Quoted fields hold separators that do not count, across lines too.
        {"quoted tabs in a comma file.csv",
         "\"a\tb\",d\n\"x\ny\tz\",1\n\"p\tq\",2\n",
         {{"A1", "a\tb"}, {"B1", "d"}, {"A2", "x\ny\tz"}, {"B3", "2"}}},
        // A comma file whose first line holds as many tabs, which the other lines lack.
        {"a stray tab in a comma file.csv", "Nombre,Nota\tlarga\nAna,uno\nEva,dos\n", {{"B1", "Nota\tlarga"}}},
        // Ragged lines: the first line's most used.
        {"ragged semicolons.csv", "a;b;c,d\n1;2\n3,4,5;6\n", {{"C1", "c,d"}, {"A3", "3,4,5"}}},
        // A line break inside quotes, as LibreOffice writes it between CR LF records.
        {"quoted line break.csv",
         "Factura;Nombre;Importe\r\n1;\"Calle Mayor, 1\nMadrid\";100,00\r\n2;Eva;200,00\r\n",
         {{"B2", "Calle Mayor, 1\nMadrid"}, {"C2", "100,00"}, {"A3", "2"}, {"C3", "200,00"}}},
        // A quote never closed would run every later record into one cell.
        {"unclosed quote.csv",
         "Factura;Nombre;Importe\r\n1;Luis;100,00\r\n2;\"Ana;200,00\r\n3;Eva;300,00\r\n4;Sol;400,00\r\n",
         {},
         "El archivo de texto tiene en la fila 3 unas comillas que no se cierran."},
        // ...or pair with a quote of a later record, taking the records between.
        {"quote closed in a later record.csv",
         "Factura;Nombre;Importe\r\n1;Luis;100,00\r\n2;\"Ana;200,00\r\n3;Eva;300,00\r\n4;\"Sol\";400,00\r\n",
         {},
         "El archivo de texto tiene en la fila 3 unas comillas que no se cierran."},
        // The mark decides: one bad byte is one U+FFFD, not a file read as Windows-1252.
        // A character cut where the reader's mebibyte pieces meet is read whole.
        {"UTF-8 across pieces.csv",
         "\xEF\xBB\xBF" + std::string((1 << 20) - 4, '\n') + "\xC3\xB1",
         {{"A1048573", "ñ"}}},
        {"UTF-16 pair across pieces.csv",
         utf16Lines((1 << 19) - 2) + std::string("\x3D\xD8\x00\xDE", 4),
         {{"A524287", "😀"}}},
        {"bad byte after a mark.csv",
         "\xEF\xBB\xBFNombre;Importe\r\nJos\xC3\xA9 Pe\xC3\xB1"
         "a;1\r\nMu\xF1oz;2\r\n",
         {{"A2", "José Peña"}, {"A3", "Mu\uFFFDoz"}}},
    };
    for (const Case& c : cases) {
        std::string path = wbfix::TempPath(c.name);
        wbfix::WriteFile(path, c.bytes);
        if (!c.refusal.empty()) {
            EXPECT_EQ(Failure(path), c.refusal) << c.name;
            continue;
        }
        auto book = LoadWorkbook(path);
        for (const auto& [cell, shown] : c.cells) EXPECT_EQ(Text(*book, 0, cell), shown) << c.name << " " << cell;
    }
    std::string empty = wbfix::TempPath("empty.csv");
    wbfix::WriteFile(empty, "");
    EXPECT_TRUE(LoadWorkbook(empty)->sheets.empty());
}

TEST(XlsReaderTest, CellsOfACompoundFileWrittenByHand) {
    // fixtures/sample.xls is written by fixtures/make_xls.py, not by libgsf.
    auto book = LoadWorkbook(std::string(WORKBOOK_FIXTURES) + "/sample.xls");
    ASSERT_EQ(book->sheets.size(), 2u);
    EXPECT_EQ(book->sheets[0].name, "Diario");
    EXPECT_EQ(book->sheets[1].name, "Vacía");
    EXPECT_EQ(Text(*book, 0, "A1"), "Fecha");
    EXPECT_EQ(Text(*book, 0, "A2"), "15/03/2021");  // built-in format 14
    EXPECT_EQ(Text(*book, 0, "B2"), "Cobro 1 ñandú");
    EXPECT_EQ(Text(*book, 0, "C2"), "1.235,50");  // its cell format: #,##0.00
    EXPECT_EQ(book->sheets[0].UsedRange().RowCount(), 301u);
    EXPECT_EQ(book->sheets[0].UsedRange().ColumnCount(), 3u);

    std::string broken = wbfix::TempPath("roto.xls");
    wbfix::WriteFile(broken, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\x07'));
    EXPECT_NE(Failure(broken).find("97-2003"), std::string::npos) << Failure(broken);
}

TEST(LoadWorkbookTest, OnlyRegularFilesAreOpened) {
    // A named pipe with no writer must not hold the program; a folder or a
    // device is not a workbook either.
    std::string fifo = wbfix::TempPath("tuberia.xlsx");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string folder = wbfix::TempPath("carpeta.xls");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    for (const std::string& path : {fifo, folder, std::string("/dev/zero")})
        EXPECT_EQ(Failure(path), "La ruta indicada no es un archivo.") << path;
    EXPECT_EQ(Failure(wbfix::TempPath("no-existe.xlsx")), "No se puede abrir el archivo.");
}

// Every format stores an error by its English code (or, in an .ods, the
// saving locale's text); what shows is what a Spanish spreadsheet shows.
TEST(ReadersTest, ErrorValuesShowAsASpanishSpreadsheetShowsThem) {
    struct Error {
        unsigned biff;
        const char* english;
        const char* spanish;
    };
    const std::vector<Error> errors = {{0x00, "#NULL!", "#¡NULO!"},   {0x07, "#DIV/0!", "#¡DIV/0!"},
                                       {0x0F, "#VALUE!", "#¡VALOR!"}, {0x17, "#REF!", "#¡REF!"},
                                       {0x1D, "#NAME?", "#¿NOMBRE?"}, {0x24, "#NUM!", "#¡NUM!"},
                                       {0x2A, "#N/A", "#N/A"}};
    std::string xlsCells, xlsxRows, odsRows;
    for (std::size_t i = 0; i < errors.size(); ++i) {
        const Error& e = errors[i];
        unsigned row = static_cast<unsigned>(i);
        std::string r = std::to_string(i + 1);
        // An error cell, and a formula whose cached result is the error.
        xlsCells += wbfix::BoolErr(row, 0, 0, e.biff, true) +
                    wbfix::Rec(0x0006, wbfix::Le16(row) + wbfix::Le16(1) + wbfix::Le16(0) + std::string(1, '\2') +
                                           std::string(1, '\0') + std::string(1, static_cast<char>(e.biff)) +
                                           std::string(3, '\0') + wbfix::Le16(0xFFFF) + wbfix::Le16(0) +
                                           wbfix::Le32(0) + wbfix::Le16(0));
        xlsxRows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"e\"><v>" + e.english + "</v></c><c r=\"B" + r +
                    "\" t=\"e\"><f>1</f><v>" + e.english + "</v></c></row>";
        odsRows +=
            "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"0\" "
            "calcext:value-type=\"error\"><text:p>" +
            std::string(e.english) +
            "</text:p></table:table-cell><table:table-cell office:value-type=\"string\" office:string-value=\"\" "
            "calcext:value-type=\"error\"><text:p>" +
            e.spanish + "</text:p></table:table-cell></table:table-row>";
    }
    wbfix::XlsBook xls;
    xls.sheets = {{"H", xlsCells}};
    auto fromXls = LoadWorkbookFromMemory(wbfix::XlsBytes(xls));
    auto fromXlsx = LoadWorkbookFromMemory(wbfix::XlsxBytes({wbfix::SheetXml(xlsxRows)}));
    auto fromOds =
        LoadWorkbookFromMemory(wbfix::OdsBytes("<table:table table:name=\"H\">" + odsRows + "</table:table>"));
    for (std::size_t i = 0; i < errors.size(); ++i) {
        std::string r = std::to_string(i + 1);
        for (const char* column : {"A", "B"}) {
            std::string cell = column + r;
            EXPECT_EQ(Text(*fromXls, 0, cell.c_str()), errors[i].spanish) << ".xls " << cell;
            EXPECT_EQ(Text(*fromXlsx, 0, cell.c_str()), errors[i].spanish) << ".xlsx " << cell;
            EXPECT_EQ(Text(*fromOds, 0, cell.c_str()), errors[i].spanish) << ".ods " << cell;
        }
    }
}

// Bank and accounting exports named ".xls" that are web pages or XML
// documents: refused saying what they are; text files are read as before.
TEST(LoadWorkbookTest, WebPagesAndXmlNamedXlsAreRefusedSayingSo) {
    const std::string html =
        "El archivo no es un libro de Excel sino una página web (HTML). Ábralo con la hoja de cálculo y guárdelo "
        "como libro de Excel (.xlsx).";
    const std::string xml =
        "El archivo no es un libro de Excel sino un documento XML. Ábralo con la hoja de cálculo y guárdelo como "
        "libro de Excel (.xlsx).";
    const std::string archive =
        "El archivo no es un libro de Excel sino una página web de un solo archivo (MHTML). Ábralo con la hoja de "
        "cálculo y guárdelo como libro de Excel (.xlsx).";
    const std::string onlyMark =
        "El archivo no es un libro de Excel: solo contiene la marca de orden de bytes, sin ningún dato.";
    auto utf16 = [](const std::string& ascii) {
        std::string out = "\xFF\xFE";
        for (char c : ascii) out += std::string(1, c) + '\0';
        return out;
    };
    auto utf32 = [](const std::string& ascii) {
        std::string out("\xFF\xFE\0\0", 4);
        for (char c : ascii) out += std::string(1, c) + std::string(3, '\0');
        return out;
    };
    // The same text with each unit's bytes the other way round.
    auto bigEndian = [](std::string le) {
        for (std::size_t i = 0; i + 1 < le.size(); i += 2) std::swap(le[i], le[i + 1]);
        return le;
    };
    auto bigEndian32 = [](std::string le) {
        for (std::size_t i = 0; i + 3 < le.size(); i += 4) std::reverse(le.begin() + i, le.begin() + i + 4);
        return le;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::string reason;  // "" when it loads
    };
    const std::vector<Case> cases = {
        {"page",
         "<html><head><meta charset=\"utf-8\"></head><body><table><tr><td>Fecha</td></tr></table></body></html>", html},
        {"doctype after a mark and blanks",
         "\xEF\xBB\xBF \r\n\t<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<HTML>", html},
        {"bare table", "<TABLE border=1><TR><TD>Fecha</TD><TD>Importe</TD></TR></TABLE>", html},
        {"office web page",
         "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
         "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">",
         html},
        {"XHTML",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- export -->\n<html xmlns=\"http://www.w3.org/1999/xhtml\">",
         html},
        {"UTF-16 page", utf16("<html><body>Fecha</body></html>"), html},
        {"XML spreadsheet",
         "<?xml version=\"1.0\"?>\r\n<?mso-application progid=\"Excel.Sheet\"?>\r\n<Workbook "
         "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
         "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">",
         xml},
        {"XML export", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><movimientos><mov fecha=\"2025-01-10\"/>", xml},
        {"root without declaration", "<ss:Workbook xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">", xml},
        {"prefixed root", "<bk:Extracto version=\"2\" xmlns:bk=\"urn:banco:extracto\">\n<bk:Mov/></bk:Extracto>", xml},
        {"UTF-16 XML export", utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><movimientos/>"), xml},
        {"UTF-16 big-endian page", bigEndian(utf16("<html><body>")), html},
        {"UTF-32 page", utf32("<html><body>"), html},
        {"UTF-32 big-endian XML", bigEndian32(utf32("<bk:Extracto xmlns:bk=\"urn:banco\">")), xml},
        {"flat OpenDocument", "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\">",
         xml},
        {"root declaring its namespace", "<Movimientos xmlns=\"urn:banco\"><Mov/></Movimientos>", xml},
        {"a comment first", "<!-- exportado -->\n<Movimientos><Mov/></Movimientos>", xml},
        // However much comes before the markup.
        {"page after 50 MiB of blanks", std::string(50 << 20, ' ') + "\r\n<html><body>", html},
        {"page after a comment over 4 KiB", "<!--" + std::string(5000, '-') + "-->\n<table>", html},
        {"single-file web page",
         "MIME-Version: 1.0\r\nX-Document-Type: Workbook\r\nContent-Type: multipart/related; "
         "boundary=\"----=_NextPart_01DA\"\r\n\r\n------=_NextPart_01DA\r\nContent-Type: text/html\r\n\r\n<html>",
         archive},
        {"single-file web page saved by a browser",
         "From: <Guardado por Windows Internet Explorer 8>\r\nSubject: Extracto\r\nContent-Type: "
         "multipart/related;\r\n\ttype=\"text/html\"\r\n\r\n",
         archive},
        {"single-part web archive", "MIME-Version: 1.0\r\nContent-Type: text/html; charset=\"utf-8\"\r\n\r\n<html>",
         archive},
        {"only a byte-order mark", "\xEF\xBB\xBF", onlyMark},
        {"only a UTF-16 byte-order mark", "\xFF\xFE", onlyMark},
        {"only a UTF-16 big-endian byte-order mark", "\xFE\xFF", onlyMark},
        {"only a UTF-32 byte-order mark", std::string("\xFF\xFE\0\0", 4), onlyMark},
        {"only a UTF-32 big-endian byte-order mark", std::string("\0\0\xFE\xFF", 4), onlyMark},
        // Text whose first cell merely starts with "<".
        {"cells in angle brackets", "<Fecha>;<Importe>\n<10/01/2025>;<1.210,00>\n", ""},
        {"an element name cut by a separator", "<td;<table\n", ""},
        {"a header line with a colon", "Concepto: ventas;Importe\n", ""},
        {"semicolons", "Fecha;Importe\n10/01/2025;<100\n", ""},
        {"tabs", "Fecha\tImporte\n10/01/2025\t1.210,00\n", ""},
        {"UTF-16 text", utf16("Fecha\tImporte\r\n<10/01/2025>\t1.210,00\r\n"), ""},
        {"a less-than sign first", "<100;menor\n", ""},
    };
    for (const Case& c : cases) {
        std::string path = wbfix::TempPath("extracto.xls");
        wbfix::WriteFile(path, c.bytes);
        EXPECT_EQ(Failure(path), c.reason) << c.name;
    }
    // Text files are read as text: tab-separated, each field in its column.
    std::string path = wbfix::TempPath("tabs.xls");
    wbfix::WriteFile(path, "Fecha\tImporte\n");
    EXPECT_EQ(Text(*LoadWorkbook(path), 0, "A1"), "Fecha");
    EXPECT_EQ(Text(*LoadWorkbook(path), 0, "B1"), "Importe");
    wbfix::WriteFile(path, "<100;menor\n");
    EXPECT_EQ(Text(*LoadWorkbook(path), 0, "A1"), "<100");
    path = wbfix::TempPath("cabecera.csv");
    wbfix::WriteFile(path, "<Fecha>;<Importe>\n<10/01/2025>;<1.210,00>\n");
    auto angled = LoadWorkbook(path);
    EXPECT_EQ(Text(*angled, 0, "A1"), "<Fecha>");
    EXPECT_EQ(Text(*angled, 0, "B2"), "<1.210,00>");
}

// Text under the name of a zipped workbook is no workbook: it is refused as a
// damaged one is, never read as text. Under a text name, or ".xls" as programs
// export it, text is read as before.
TEST(LoadWorkbookTest, TextNamedAsAZippedWorkbookIsRefused) {
    const std::string asXlsx =
        "El archivo no es un libro de Excel (.xlsx) sino un archivo de texto. Ábralo con la hoja de cálculo y "
        "guárdelo como libro de Excel (.xlsx).";
    const std::string asOds =
        "El archivo no es una hoja de cálculo OpenDocument (.ods) sino un archivo de texto. Ábralo con la hoja de "
        "cálculo y guárdelo como hoja de cálculo OpenDocument (.ods).";
    const std::string text = "Fecha;Importe\n10/01/2025;1.210,00\n";
    struct Case {
        const char* name;
        std::string reason;  // "" when it loads as text
    };
    const std::vector<Case> cases = {
        {"ventas.xlsx", asXlsx},
        {"VENTAS.XLSX", asXlsx},
        {"ventas.xlsm",
         "El archivo no es un libro de Excel (.xlsm) sino un archivo de texto. Ábralo con la hoja de "
         "cálculo y guárdelo como libro de Excel (.xlsx)."},
        {"ventas.ods", asOds},
        {"ventas.csv", ""},
        {"ventas.txt", ""},
        {"ventas.xls", ""},
        {"ventas.xlsx.csv", ""},
        {"ventas", ""},
    };
    for (const Case& c : cases) {
        std::string path = wbfix::TempPath(c.name);
        wbfix::WriteFile(path, text);
        EXPECT_EQ(Failure(path), c.reason) << c.name;
        if (c.reason.empty()) {
            EXPECT_EQ(Text(*LoadWorkbook(path), 0, "B2"), "1.210,00") << c.name;
        }
    }
    // Tab-separated text named .xls, as programs export it, is still read as text.
    std::string tabs = wbfix::TempPath("exportado.xls");
    wbfix::WriteFile(tabs, "Fecha\tImporte\n10/01/2025\t1.210,00\n");
    EXPECT_EQ(Failure(tabs), "");
    EXPECT_EQ(Text(*LoadWorkbook(tabs), 0, "B2"), "1.210,00");
    // A zipped workbook under another zipped workbook's name still loads by its content.
    std::string xlsxAsOds = wbfix::TempPath("libro.ods");
    wbfix::WriteXlsx(xlsxAsOds, {wbfix::SheetXml("<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>")});
    EXPECT_EQ(Text(*LoadWorkbook(xlsxAsOds), 0, "A1"), "7");
}

// Text with a UTF-16 or UTF-32 byte-order mark (the common spreadsheet's
// "Unicode text" is UTF-16, tab-separated, CRLF) is read as any other text:
// the same separators, quotes and cells as its UTF-8 copy. What is no
// character shows as "?"; characters that text never holds refuse the file as
// they do in UTF-8.
TEST(LoadWorkbookTest, UnicodeTextIsReadAsText) {
    enum Encoding { Utf16Le, Utf16Be, Utf32Le, Utf32Be };
    auto encode = [](Encoding e, const std::string& utf8Text) {
        auto unit = [&](std::string& out, char32_t u) {
            std::size_t width = e == Utf16Le || e == Utf16Be ? 2 : 4;
            bool big = e == Utf16Be || e == Utf32Be;
            for (std::size_t k = 0; k < width; ++k)
                out += static_cast<char>(u >> (8 * (big ? width - 1 - k : k)) & 0xFF);
        };
        std::string out;
        unit(out, 0xFEFF);
        for (std::size_t i = 0; i < utf8Text.size();) {
            char32_t c = utf8::Next(utf8Text, i);
            if ((e == Utf16Le || e == Utf16Be) && c >= 0x10000) {
                unit(out, 0xD800 + ((c - 0x10000) >> 10));
                unit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                unit(out, c);
            }
        }
        return out;
    };
    const std::string exported =
        "Fecha\tCliente\tTotal\r\n10/01/2025\t\"Núñez\tPeña\"\t1.210,00\r\n11/01/2025\tÅngström 😀\t-5\r\n";
    const std::string semicolons = "Fecha;Importe\r\n15/03/2021;1.234,56 €\r\n";
    const std::vector<std::pair<const char*, const char*>> exportedCells = {
        {"A1", "Fecha"},    {"B1", "Cliente"},    {"C1", "Total"}, {"B2", "Núñez\tPeña"},
        {"C2", "1.210,00"}, {"B3", "Ångström 😀"}, {"C3", "-5"}};
    for (Encoding e : {Utf16Le, Utf16Be, Utf32Le, Utf32Be}) {
        for (const char* name : {"unicode.txt", "unicode.xls", "unicode.csv"}) {
            std::string path = wbfix::TempPath(name);
            wbfix::WriteFile(path, encode(e, exported));
            auto book = LoadWorkbook(path);
            for (const auto& [cell, shown] : exportedCells)
                EXPECT_EQ(Text(*book, 0, cell), shown) << name << " in encoding " << e << " " << cell;
            EXPECT_EQ(book->sheets.at(0).UsedRange().ColumnCount(), 3u) << name << " in encoding " << e;
        }
        auto book = LoadWorkbookFromMemory(encode(e, semicolons));
        EXPECT_EQ(Text(*book, 0, "B2"), "1.234,56 €") << e;
        // Text under the name of a zipped workbook is refused as text, whatever its encoding.
        std::string path = wbfix::TempPath("unicode.xlsx");
        wbfix::WriteFile(path, encode(e, exported));
        EXPECT_EQ(
            Failure(path),
            "El archivo no es un libro de Excel (.xlsx) sino un archivo de texto. Ábralo con la hoja de cálculo y "
            "guárdelo como libro de Excel (.xlsx).")
            << e;
    }

    const std::string unreadable = "El archivo no tiene un formato de libro que se pueda leer.";
    struct Case {
        const char* name;
        std::string bytes;
        std::string shown;  // A1, or the reason
    };
    // What is no character shows as U+FFFD (a "?" in the file written).
    const std::vector<Case> cases = {
        {"a lone high surrogate",
         std::string("\xFF\xFE\x3D\xD8"
                     "a\0",
                     6),
         "\uFFFDa"},
        {"a lone low surrogate",
         std::string("\xFF\xFE"
                     "a\0\x00\xDC"
                     "b\0",
                     8),
         "a\uFFFDb"},
        {"a high surrogate last",
         std::string("\xFF\xFE"
                     "a\0\x3D\xD8",
                     6),
         "a\uFFFD"},
        {"two high surrogates", std::string("\xFE\xFF\xD8\x3D\xD8\x3D\xDE\x00", 8), "\uFFFD😀"},
        {"a last unit cut short",
         std::string("\xFF\xFE"
                     "a\0b",
                     5),
         "a\uFFFD"},
        {"UTF-32 beyond U+10FFFF",
         std::string("\xFF\xFE\0\0\0\0\x11\0"
                     "a\0\0\0",
                     12),
         "\uFFFDa"},
        {"UTF-32 surrogate", std::string("\0\0\xFE\xFF\0\0\xD8\0\0\0\0a", 12), "\uFFFDa"},
        {"UTF-32 cut short",
         std::string("\xFF\xFE\0\0"
                     "a\0\0\0b\0",
                     10),
         "a\uFFFD"},
        {"a NUL character",
         std::string("\xFF\xFE"
                     "a\0\0\0b\0",
                     8),
         unreadable},
        {"UTF-16 bytes that are no text", encode(Utf16Le, "a") + std::string("\x01\0\x02\0", 4), unreadable},
        // UTF-16 whose first character is U+0000 is no UTF-32 text of one "?".
        {"UTF-16 beginning with U+0000", std::string("\xFF\xFE\0\0a\0b\0", 8), unreadable},
    };
    for (const Case& c : cases) {
        std::string shown;
        try {
            shown = Text(*LoadWorkbookFromMemory(c.bytes), 0, "A1");
        } catch (const EWorkbookError& e) {
            shown = e.Message();
        }
        EXPECT_EQ(shown, c.shown) << c.name;
    }
}

// The date a cell holds, as a TDateTime, is the day its book counts: Excel's
// 1900 system with its 29/02/1900, Excel's 1904 system, and an .ods's plain
// calendar from its null date, before 1900 too.
TEST(ReadersTest, DateTimeValueIsTheDayEachDateSystemCounts) {
    auto n = [](const char* ref, int style, const char* v) {
        return std::string("<c r=\"") + ref + "\" s=\"" + std::to_string(style) + "\"><v>" + v + "</v></c>";
    };
    auto xlsx = LoadWorkbookFromMemory(wbfix::XlsxBytes(
        {wbfix::SheetXml("<row r=\"1\">" + n("A1", 2, "45667") + n("B1", 2, "45667.75") + n("C1", 2, "0") +
                         n("D1", 2, "1") + n("E1", 2, "59") + n("F1", 2, "60") + n("G1", 2, "61") + n("H1", 2, "-1") +
                         n("I1", 0, "45667") + n("J1", 3, "45667") +
                         "<c r=\"K1\" s=\"2\" t=\"inlineStr\"><is><t>10/01/2025</t></is></c></row>")},
        "", kStyles));

    wbfix::XlsBook b1904;
    b1904.globals = wbfix::Rec(0x0022, wbfix::Le16(1)) + wbfix::Xf(0) + wbfix::Xf(14);
    b1904.sheets = {{"H", wbfix::Number(0, 0, 1, 0) + wbfix::Number(0, 1, 1, 42810.5) + wbfix::Number(0, 2, 1, -1)}};
    auto xls = LoadWorkbookFromMemory(wbfix::XlsBytes(b1904));

    const std::string dateStyle =
        "<number:date-style style:name=\"N1\"><number:day/><number:text>/</number:text><number:month/>"
        "<number:text>/</number:text><number:year/></number:date-style>"
        "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>"
        // Date styles with pieces the renderer has not: a quarter, a weekday alone, another calendar.
        "<number:date-style style:name=\"N2\"><number:quarter/><number:text> </number:text><number:year/>"
        "</number:date-style><number:date-style style:name=\"N3\"><number:day-of-week/></number:date-style>"
        "<number:date-style style:name=\"N4\"><number:day number:calendar=\"hijri\"/><number:text>/</number:text>"
        "<number:month number:calendar=\"hijri\"/><number:text>/</number:text><number:year number:calendar=\"hijri\"/>"
        "</number:date-style>"
        "<style:style style:name=\"ce2\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>"
        "<style:style style:name=\"ce3\" style:family=\"table-cell\" style:data-style-name=\"N3\"/>"
        "<style:style style:name=\"ce4\" style:family=\"table-cell\" style:data-style-name=\"N4\"/>";
    auto cell = [](const std::string& attrs) { return "<table:table-cell" + attrs + "/>"; };
    const std::string rows =
        "<table:table-row>" + cell(" office:value-type=\"date\" office:date-value=\"2025-01-10T18:00:00\"") +
        cell(" office:value-type=\"date\" office:date-value=\"1850-05-15\"") +
        cell(" table:style-name=\"ce1\" office:value-type=\"float\" office:value=\"0\"") +
        cell(" table:style-name=\"ce1\" office:value-type=\"float\" office:value=\"1\"") +
        cell(" table:style-name=\"ce1\" office:value-type=\"float\" office:value=\"60\"") +
        cell(" table:style-name=\"ce1\" office:value-type=\"float\" office:value=\"-0.25\"") +
        cell(" office:value-type=\"float\" office:value=\"45667\"") +
        cell(" table:style-name=\"ce2\" office:value-type=\"date\" office:date-value=\"2025-03-03\"") +
        cell(" table:style-name=\"ce3\" office:value-type=\"date\" office:date-value=\"2025-03-03\"") +
        cell(" table:style-name=\"ce4\" office:value-type=\"date\" office:date-value=\"2025-03-03\"") +
        "</table:table-row>";
    auto ods =
        LoadWorkbookFromMemory(wbfix::OdsBytes("<table:table table:name=\"H\">" + rows + "</table:table>", dateStyle));
    auto ods1904 = LoadWorkbookFromMemory(wbfix::OdsBytes(
        "<table:calculation-settings><table:null-date table:date-value=\"1904-01-01\"/></table:calculation-settings>"
        "<table:table table:name=\"H\">" +
            rows + "</table:table>",
        dateStyle));

    auto copy1904 = ods1904->Copy();  // a copy keeps its book's date system

    const double jan10 = EncodeDate(2025, 1, 10);
    const std::optional<double> none;
    struct Case {
        const Workbook& book;
        const char* cell;
        std::optional<double> value;
    } cases[] = {
        {*xlsx, "A1", jan10},
        {*xlsx, "B1", jan10 + 0.75},
        {*xlsx, "C1", 1},  // "00/01/1900": the day before 01/01/1900
        {*xlsx, "D1", EncodeDate(1900, 1, 1)},
        {*xlsx, "E1", EncodeDate(1900, 2, 28)},
        {*xlsx, "F1", none},  // the 29/02/1900 that never was
        {*xlsx, "G1", EncodeDate(1900, 3, 1)},
        {*xlsx, "H1", none},  // no day of Excel's
        {*xlsx, "I1", none},  // General
        {*xlsx, "J1", none},  // a percentage
        {*xlsx, "K1", none},  // a text
        {*xls, "A1", EncodeDate(1904, 1, 1)},
        {*xls, "B1", EncodeDate(2021, 3, 17) + 0.5},
        {*xls, "C1", none},
        {*ods, "A1", jan10 + 0.75},
        {*ods, "B1", EncodeDate(1850, 5, 15)},
        {*ods, "C1", EncodeDate(1899, 12, 30)},
        {*ods, "D1", EncodeDate(1899, 12, 31)},
        {*ods, "E1", EncodeDate(1900, 2, 28)},
        {*ods, "F1", -1.75},  // 29/12/1899 18:00 as TDateTime counts it
        {*ods, "G1", none},
        {*ods, "H1", EncodeDate(2025, 3, 3)},
        {*ods, "I1", EncodeDate(2025, 3, 3)},
        {*ods, "J1", EncodeDate(2025, 3, 3)},
        {*ods1904, "A1", jan10 + 0.75},
        {*ods1904, "B1", EncodeDate(1850, 5, 15)},
        {*ods1904, "C1", EncodeDate(1904, 1, 1)},
        {*ods1904, "D1", EncodeDate(1904, 1, 2)},
        {*copy1904, "C1", EncodeDate(1904, 1, 1)},
    };
    for (const Case& c : cases) {
        std::uint32_t r = 0, col = 0;
        ASSERT_TRUE(ParseCellName(c.cell, r, col));
        const Cell* found = c.book.sheets.at(0).Find(r, col);
        ASSERT_NE(found, nullptr) << c.cell;
        std::optional<double> value = c.book.DateTimeValue(*found);
        ASSERT_EQ(value.has_value(), c.value.has_value()) << c.cell << " " << c.book.DisplayText(*found);
        if (value) {
            EXPECT_NEAR(*value, *c.value, 1e-9) << c.cell << " " << c.book.DisplayText(*found);
        }
    }
}
