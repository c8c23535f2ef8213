#pragma once
// A workbook loaded into memory, read-only: the worksheets in the workbook's
// order, their cells by row, merged ranges, and the text a spreadsheet shows
// for each cell. Rows can be deleted in memory; the file is never written.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Exceptions.h"
#include "NumberFormat.h"

namespace workbook {

class ZipArchive;

// Why a file could not be loaded, in Spanish.
PLANORA_EXCEPTION(EWorkbookError, Exception);

constexpr std::uint32_t kMaxRows = 1048576;
constexpr std::uint32_t kMaxColumns = 16384;
// The most characters one cell holds, as the spreadsheet counts them (UTF-16 units).
constexpr std::uint32_t kMaxCellText = 32767;

// The length of UTF-8 text as the spreadsheet counts it: characters beyond the
// basic plane count two.
std::uint64_t TextUnits(std::string_view utf8);
// The refusal of a cell whose text is longer than kMaxCellText.
[[noreturn]] void CellTextTooLong(const std::string& sheet, std::uint32_t row, std::uint32_t column);

enum class CellKind : std::uint8_t { Number, Text, Boolean, Error };

// The most number formats a workbook may hold (spreadsheets allow a few hundred).
constexpr std::uint32_t kMaxFormats = 32767;

// Twelve bytes: a large sheet holds millions of them. A cell holds either a
// text or a number, never both, so the two share their place.
#pragma pack(push, 4)
struct Cell {
    std::uint32_t column : 15 = 0;  // from 1, at most kMaxColumns
    CellKind kind : 2 = CellKind::Number;
    std::uint32_t style : 15 = 0;  // index into the workbook's formats, below kMaxFormats
    union {
        double number = 0;   // Number, Boolean
        std::uint32_t text;  // index into the workbook's texts (Text, Error)
    };
};
#pragma pack(pop)
static_assert(sizeof(Cell) == 12);
static_assert(kMaxColumns < (1u << 15) && kMaxFormats < (1u << 15));

struct Row {
    std::uint32_t row = 0;    // from 1
    std::vector<Cell> cells;  // sorted by column
};

// Rows and columns from 1, both ends included.
struct CellRange {
    std::uint32_t firstRow = 1, firstColumn = 1, lastRow = 1, lastColumn = 1;
    std::uint32_t RowCount() const { return lastRow - firstRow + 1; }
    std::uint32_t ColumnCount() const { return lastColumn - firstColumn + 1; }
};

class Sheet {
public:
    std::string name;
    std::vector<Row> rows;  // sorted by row
    std::vector<CellRange> merges;

    // Widens the stored area by a cell that the sheet holds (empty styled cells too).
    void Touch(std::uint32_t row, std::uint32_t column);
    const Cell* Find(std::uint32_t row, std::uint32_t column) const;
    bool IsEmptyCell(std::uint32_t row, std::uint32_t column) const;

    // The bounding box of every stored cell and merged range; A1 alone for an empty sheet.
    CellRange UsedRange() const;
    // The block of non-empty cells connected to the cell (the cell alone when isolated).
    CellRange CurrentRegion(std::uint32_t row, std::uint32_t column) const;
    // Removes a whole row; the rows below move up one.
    void DeleteRow(std::uint32_t row);

    // Called by the readers once the sheet is complete: sorts rows and cells.
    void Finish();

private:
    bool hasExtent_ = false;
    std::uint32_t minRow_ = 0, minCol_ = 0, maxRow_ = 0, maxCol_ = 0;
    Row* FindRow(std::uint32_t row);
    const Row* FindRow(std::uint32_t row) const;
};

class Workbook {
public:
    Workbook();
    ~Workbook();

    std::vector<Sheet> sheets;
    std::vector<std::string> formats;  // number-format code of each style; [0] is General
    DateSystem dates;                  // how its numbers count days
    // A text export (.csv, .txt): every field a text cell as it was shown,
    // numbers and error values included.
    bool textExport = false;

    // The displayed text (UTF-8) of a cell; empty for an empty cell.
    std::string DisplayText(const Sheet& sheet, std::uint32_t row, std::uint32_t column) const;
    std::string DisplayText(const Cell& cell) const;
    // What the format section that draws a number cell's value shows (Number
    // for any other cell): a format may hide zero, or hold a date in one
    // section and an amount in another.
    Shown Shows(const Cell& cell) const;
    // The date (and time) a number cell holds when the section that draws it
    // shows a date, in days since 30/12/1899 as TDateTime counts them,
    // whatever order, language or pieces the format shows. None for a text
    // cell, a number drawn by any other section (a time alone included), or a
    // serial that is no day of the calendar (Excel's 29/02/1900 or a negative
    // Excel serial). An .ods counts from its null date, before 1900 too.
    std::optional<double> DateTimeValue(const Cell& cell) const;

    // A copy of its own, for changes (deleted rows) that must not reach this one.
    std::unique_ptr<Workbook> Copy() const;

    // The book's texts: shared and inline strings, error texts (UTF-8). A
    // cell's index names one; an index out of range names none.
    std::uint32_t AddText(std::string_view text);
    std::string_view Text(std::uint32_t index) const;
    std::uint32_t TextCount() const { return count_; }
    // Counts a row the sheet stores, its cells taking the room of `cells`;
    // refuses the book when its cells and texts together would take more
    // than kMaxBookMemory.
    void ChargeRow(std::size_t cells);
    // The index of a format code, added when new.
    std::uint32_t AddFormat(const std::string& code);
    // Adds a format code that is known to be new; refuses more than kMaxFormats.
    std::uint32_t AppendFormat(std::string code);

    // What a book's cells and texts may take: millions of short texts or
    // cells squeezed into a small file would otherwise fill the memory.
    static constexpr std::uint64_t kMaxBookMemory = std::uint64_t{256} << 20;

private:
    const NumberFormat& Parsed(std::uint32_t style) const;
    void Charge(std::uint64_t bytes);
    mutable std::vector<std::unique_ptr<NumberFormat>> parsed_;

    // The texts lie end to end in pages that never move, so that neither a
    // string per text nor a buffer doubling its size takes the memory; each
    // text is found by where it ends. A text never crosses into the next
    // page: one that does not fit starts a page of its own.
    static constexpr std::size_t kPage = std::size_t{1} << 20;
    static constexpr std::size_t kEndsChunk = std::size_t{1} << 16;
    std::vector<std::unique_ptr<char[]>> pages_;
    std::vector<std::unique_ptr<std::uint32_t[]>> ends_;  // kEndsChunk a chunk
    // Texts longer than a page (no cell holds one) apart, by index; they take
    // no room in the pages.
    std::vector<std::pair<std::uint32_t, std::string>> large_;
    std::uint32_t count_ = 0;
    std::uint64_t used_ = 0;    // where the last text ends
    std::uint64_t memory_ = 0;  // charged against kMaxBookMemory
};

// Limits that keep a hostile file from exhausting memory.
struct LoadLimits {
    std::uint64_t maxInflatedBytes;  // all XML read out of a zip, together
    std::uint64_t maxCells;
    // Generous bounds scaled by the size of the file on disk.
    static LoadLimits ForArchiveSize(std::uint64_t bytes);
};

// Loads a workbook; the reader is chosen by the content (zip with an Office or
// OpenDocument workbook, an old binary workbook, or text). Raises EWorkbookError.
std::unique_ptr<Workbook> LoadWorkbook(const std::string& path);
// The same for bytes in memory.
std::unique_ptr<Workbook> LoadWorkbookFromMemory(std::string_view bytes);

// Readers, one per format.
std::unique_ptr<Workbook> ReadXlsx(std::string_view bytes, const LoadLimits& limits);
std::unique_ptr<Workbook> ReadOds(std::string_view bytes, const LoadLimits& limits);
// The same on an archive already open; its budget is the limit on what is inflated.
std::unique_ptr<Workbook> ReadXlsx(ZipArchive& zip, const LoadLimits& limits);
std::unique_ptr<Workbook> ReadOds(ZipArchive& zip, const LoadLimits& limits);
std::unique_ptr<Workbook> ReadXls(std::string_view bytes, const LoadLimits& limits);
// The same on an open file, read where its workbook stream lies rather than whole.
std::unique_ptr<Workbook> ReadXlsFile(int fd, const LoadLimits& limits);
std::unique_ptr<Workbook> ReadCsv(std::string_view bytes, const LoadLimits& limits);
// A text file's bytes, read in pieces so that a large one is never held whole.
class TextBytes {
public:
    virtual ~TextBytes() = default;
    virtual std::uint64_t Size() const = 0;
    // Up to n bytes from `at`, fewer only at the end; valid until the next
    // call. Raises EWorkbookError when the file cannot be read.
    virtual std::string_view Read(std::uint64_t at, std::size_t n) = 0;
};
// Bytes already in memory.
class MemoryBytes : public TextBytes {
public:
    explicit MemoryBytes(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::string_view Read(std::uint64_t at, std::size_t n) override {
        return at >= bytes_.size() ? std::string_view() : bytes_.substr(static_cast<std::size_t>(at), n);
    }

private:
    std::string_view bytes_;
};
std::unique_ptr<Workbook> ReadCsv(TextBytes& bytes, const LoadLimits& limits);

// Whether a text is an error value as a spreadsheet shows it ("#N/A",
// "#¡VALOR!", "#VALUE!", "#NUM!"), blanks around it allowed.
bool IsErrorText(std::string_view text);
// The text a Spanish spreadsheet shows for an error value. Files store the
// English code ("#VALUE!" gives "#¡VALOR!"); a Spanish code is kept as it is,
// and so is any other text.
std::string SpanishErrorText(std::string_view code);

// ISO dates and times as stored in the files, every field range-checked before
// any arithmetic. "2021-03-15", "2021-03-15T10:30:00[.5][Z]" or, with
// timeOnly, "10:30[:00]" to a serial of the 1900 date system (a time alone is a
// fraction of a day); false for anything else or a date outside 1900-9999.
bool ParseIsoDateTime(std::string_view text, double& serial, bool allowTimeOnly = false);
// The same for an OpenDocument cell, any year from 1 to 9999, in days since
// 30/12/1899 on the plain calendar (the time counted forward in its day, before
// that day too). Read as LibreOffice reads it: a comma before the fraction of
// the seconds, "T24:00:00" for the next day's start, blanks around the value,
// a lower-case "t", and a time zone up to 14 hours, ignored (the wall clock as
// written).
bool ParseIsoCalendarDateTime(std::string_view text, double& dateTime);
// An ISO duration "PT12H30M00S", "P1DT2H" or "-PT05H00M00S" to days; false
// when malformed or beyond the spreadsheet's last date.
bool ParseIsoDuration(std::string_view text, double& days);

// "B12" to row 12, column 2; false when it is not a cell name inside A1:XFD1048576.
bool ParseCellName(std::string_view name, std::uint32_t& row, std::uint32_t& column);
// 1 to "A", 27 to "AA", 16384 to "XFD".
std::string ColumnName(std::uint32_t column);

}  // namespace workbook
