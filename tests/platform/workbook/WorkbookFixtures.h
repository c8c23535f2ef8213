#pragma once
// Small workbooks made at test time: hand-zipped XML where a case needs exact
// control over the file, and Excel 97-2003 workbooks built record by record
// into a compound file written by libgsf.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace workbook {
class Workbook;
}

namespace wbfix {

// Every non-empty cell as "sheet<TAB>cell<TAB>text", in sheet, row and column order.
std::string Dump(const workbook::Workbook& wb);

// A path in a temporary folder of this test process.
std::string TempPath(const std::string& name);
void WriteFile(const std::string& path, const std::string& bytes);
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);
// The same zip made in memory. A name given twice is stored twice (a damaged
// package), each copy with its own data; a NUL in a name is stored as it is.
std::string ZipBytes(const std::vector<std::pair<std::string, std::string>>& entries);

// <worksheet><sheetData>rows</sheetData>after</worksheet>
std::string SheetXml(const std::string& rows, const std::string& after = {}, const std::string& before = {});
// A workbook with one worksheet per sheet XML (named Hoja1, Hoja2, ...), and
// optional shared strings, styles and workbook properties.
void WriteXlsx(const std::string& path, const std::vector<std::string>& sheets, const std::string& sharedStrings = {},
               const std::string& styles = {}, const std::string& workbookPr = {});
// The bytes of such a workbook.
std::string XlsxBytes(const std::vector<std::string>& sheets, const std::string& sharedStrings = {},
                      const std::string& styles = {}, const std::string& workbookPr = {});
// Its entries (name, data), in the order they are zipped.
std::vector<std::pair<std::string, std::string>> XlsxParts(const std::vector<std::string>& sheets,
                                                           const std::string& sharedStrings = {},
                                                           const std::string& styles = {},
                                                           const std::string& workbookPr = {});
// A workbook whose one sheet holds `count` copies of the row `rowXml`, zipped
// as it is made, so that a sheet of hundreds of MB never sits in memory;
// `padding` bytes of noise in a thumbnail make up the file's size.
void WriteRepeatedRowsXlsx(const std::string& path, const std::string& rowXml, std::uint64_t count,
                           std::size_t padding);
// An OpenDocument spreadsheet whose body holds the given table elements, with
// optional automatic styles in content.xml and common styles in styles.xml.
void WriteOds(const std::string& path, const std::string& tables, const std::string& automaticStyles = {},
              const std::string& styles = {});
std::string OdsBytes(const std::string& tables, const std::string& automaticStyles = {},
                     const std::string& styles = {});
std::vector<std::pair<std::string, std::string>> OdsParts(const std::string& tables,
                                                          const std::string& automaticStyles = {},
                                                          const std::string& styles = {});

// --- Excel 97-2003 (BIFF) ---------------------------------------------------------

std::string Le16(unsigned v);
std::string Le32(std::uint32_t v);
std::string Le64(double v);
// One record: type, length, data.
std::string Rec(std::uint16_t type, const std::string& data);
// A BIFF8 string with a 16-bit count (XLUnicodeString) or an 8-bit one
// (ShortXLUnicodeString): one byte per character when every character fits, else UTF-16.
std::string Str16(const std::string& utf8);
std::string Str8(const std::string& utf8);

// Cell records of a worksheet (row and column from 0).
std::string Number(unsigned row, unsigned col, unsigned xf, double v);
std::string Rk(unsigned row, unsigned col, unsigned xf, std::uint32_t rk);
std::string LabelSst(unsigned row, unsigned col, unsigned xf, std::uint32_t index);
std::string Label(unsigned row, unsigned col, unsigned xf, const std::string& utf8);
std::string BoolErr(unsigned row, unsigned col, unsigned xf, unsigned value, bool isError);
// A formula with its cached number, or with a cached text (followed by its STRING record).
std::string FormulaNumber(unsigned row, unsigned col, unsigned xf, double v);
std::string FormulaText(unsigned row, unsigned col, unsigned xf, const std::string& utf8);
std::string FormulaBool(unsigned row, unsigned col, unsigned xf, bool v);
// A cell format (XF) pointing at a number format id.
std::string Xf(unsigned formatId);
std::string Format(unsigned formatId, const std::string& code);

struct XlsBook {
    bool biff8 = true;             // false: Excel 95 (BIFF5, "Book" stream, Windows-1252 texts)
    std::string globals;           // records after the BOF: CODEPAGE, DATEMODE, FORMAT, XF, FILEPASS...
    std::vector<std::string> sst;  // shared strings (BIFF8)
    std::string sstRecords;        // or hand-made SST/CONTINUE records, used as they are
    std::vector<std::pair<std::string, std::string>> sheets;  // name, cell records between BOF and EOF
};
// SST and CONTINUE records of `count` empty strings, three bytes each, whole
// strings in records of at most 8,224 bytes as Excel writes them.
std::string EmptySstRecords(std::uint32_t count);
// LABEL records of `count` empty texts, 256 a row from A1, as the cell
// records of a sheet.
std::string EmptyLabelRecords(std::uint32_t count);
// The workbook stream, with the sheet offsets filled in.
std::string XlsStream(const XlsBook& book);
// A compound file holding the given streams.
std::string CompoundBytes(const std::vector<std::pair<std::string, std::string>>& streams);
// The compound file of a book ("Workbook" or "Book" stream).
std::string XlsBytes(const XlsBook& book);
// The same written straight to a file, for a book too large to copy twice.
void WriteXls(const std::string& path, const XlsBook& book);
// The same with `count` copies of `run` at the end of the last sheet's
// records, written piece by piece, for a book larger than the test may hold.
void WriteXls(const std::string& path, const XlsBook& book, const std::string& run, std::uint64_t count);

}  // namespace wbfix
