/*
 * Answers spreadsheet questions from a workbook loaded entirely into memory. TExcel loads the file
 * through workbook::LoadWorkbook and records its exact path and file stamp, so FileChanged and
 * Reload can compare later. It hands out TExcelWorksheet views that hold raw pointers into that
 * workbook. Cell names such as "B12" are parsed by CheckedCell. Bad names, a missing workbook and
 * out-of-range sheet indexes raise EOleException. Nothing is ever saved: row deletions live only
 * in the loaded workbook or its copy.
 */
#include "MsOffice.h"

#include <new>

#include "Application.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "Prompt.h"
#include "SysUtils.h"
#include "Workbook.h"

namespace {

void ErrorBox(const std::string& text) {
    ShowMessageBox(text, Application().Title, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

// Returns the row and fills `column` from a cell name such as "B12". A name the parser rejects
// raises EOleException, which every reader below relies on instead of checking names itself.
std::uint32_t CheckedCell(const AnsiString& cellName, std::uint32_t& column) {
    std::uint32_t row = 0;
    if (!workbook::ParseCellName(cellName.Bytes(), row, column))
        throw EOleException("Error en el método 'Range' de objeto '_Worksheet'");
    return row;
}

// Copies the first row, first column and size as they are, with no offset applied, so both types
// use the same numbering.
TExcelRange ToRange(const workbook::CellRange& r) {
    TExcelRange out;
    out.Row = static_cast<int>(r.firstRow);
    out.Column = static_cast<int>(r.firstColumn);
    out.Rows.Count = static_cast<int>(r.RowCount());
    out.Columns.Count = static_cast<int>(r.ColumnCount());
    return out;
}

}  // namespace

// --- worksheet ------------------------------------------------------------------

AnsiString TExcelWorksheet::Name() const { return AnsiString::FromUtf8(sheet_->name); }

TExcelRange TExcelWorksheet::UsedRange() const { return ToRange(sheet_->UsedRange()); }

TExcelRange TExcelWorksheet::CurrentRegion(const AnsiString& cellName) const {
    std::uint32_t column = 0;
    std::uint32_t row = CheckedCell(cellName, column);
    return ToRange(sheet_->CurrentRegion(row, column));
}

AnsiString TExcelWorksheet::CellText(const AnsiString& cellName) const {
    std::uint32_t column = 0;
    std::uint32_t row = CheckedCell(cellName, column);
    return AnsiString::FromUtf8(book_->DisplayText(*sheet_, row, column));
}

TExcelCell TExcelWorksheet::Cell(const AnsiString& cellName) const {
    std::uint32_t column = 0;
    std::uint32_t row = CheckedCell(cellName, column);
    const workbook::Cell* cell = sheet_->Find(row, column);
    // A cell that is not stored reads as the default TExcelCell: empty text, shown as Text,
    // holding Typed.
    if (cell == nullptr) return {};
    // A narrow no-break space, which Windows-1252 lacks, is kept as the
    // no-break space it has, not "?", so that amounts and dates shown with
    // it before "%" still read as the blank it is.
    std::string shown = book_->DisplayText(*cell);
    if (shown.find("\xE2\x80\xAF") != std::string::npos) shown = StringReplaceAll(shown, "\xE2\x80\xAF", "\xC2\xA0");
    TExcelCell read{AnsiString::FromUtf8(shown), std::nullopt};
    // Only number cells get a Shows value other than Text and a Number. Date is filled only for a
    // date section, through the workbook's own date conversion.
    if (cell->kind == workbook::CellKind::Number) {
        using workbook::Shown;
        switch (book_->Shows(*cell)) {
            case Shown::Nothing: read.Shows = TExcelCell::TShows::Nothing; break;
            case Shown::Number: read.Shows = TExcelCell::TShows::Number; break;
            case Shown::Percent: read.Shows = TExcelCell::TShows::Percent; break;
            case Shown::Date:
                read.Shows = TExcelCell::TShows::Date;
                read.Date = book_->DateTimeValue(*cell);
                break;
            case Shown::Time: read.Shows = TExcelCell::TShows::Time; break;
        }
        read.Number = cell->number;
    } else if (cell->kind == workbook::CellKind::Boolean) {
        read.Holds = TExcelCell::THolds::Truth;
    } else if (cell->kind == workbook::CellKind::Error) {
        read.Holds = TExcelCell::THolds::Error;
    } else if (book_->textExport) {
        read.Holds = TExcelCell::THolds::Exported;
    }
    return read;
}

void TExcelWorksheet::DeleteEntireRow(const AnsiString& cellName) {
    std::uint32_t column = 0;
    // Only the row of the name matters; the parsed column is discarded.
    sheet_->DeleteRow(CheckedCell(cellName, column));
}

// --- holders ---------------------------------------------------------------------

void TMsOffice::SetFileName(const AnsiString& fileName) {
    // Closing first means the stored name never belongs to a different document that is still held
    // open.
    if (FOpen) Close();
    FFileName = fileName;
}

TExcel::TExcel() = default;

TExcel::~TExcel() {
    // Close clears the name only for an open holder, so it is cleared here for a closed one too.
    Close();
    FFileName = AnsiString();
}

bool TExcel::Connect() {
    // No application to start: the holder reads the workbook itself.
    FOpen = true;
    return FOpen;
}

bool TExcel::Open(const AnsiString& fileName) { return OpenPath(fileName.ToUtf8()); }

std::unique_ptr<workbook::Workbook> TExcel::Load(const std::string& path) {
    try {
        std::unique_ptr<workbook::Workbook> book = workbook::LoadWorkbook(path);
        // A workbook without sheets gets its own error box and is refused like an unreadable one.
        if (!book->sheets.empty()) return book;
        ErrorBox(path + " está vacio...");
    } catch (const Exception& e) {
        ErrorBox("Error Abriendo\r\n" + path + "\r\n" + e.Message());
    } catch (const std::bad_alloc&) {
        ErrorBox("Error Abriendo\r\n" + path + "\r\nNo hay memoria suficiente para leer el libro.");
    }
    return nullptr;
}

bool TExcel::OpenPath(const std::string& path) {
    // SetFileName closes any workbook already held, so a failed open also loses the earlier
    // workbook and leaves the holder closed.
    SetFileName(AnsiString::FromUtf8(path));
    bool opened = false;
    if (Connect() && FileExists(path)) {
        // Stamped before reading: a save while it is read shows as a change later.
        std::optional<TFileStamp> stamp = FileStamp(path);
        // The path and stamp are recorded only after a successful load, so FileChanged never
        // compares against a file that was not read.
        if ((FWorkbook = Load(path))) {
            FPath = path;
            FStamp = stamp;
            opened = true;
        }
    }
    if (!opened && FOpen) Close();
    return opened;
}

bool TExcel::FileChanged() const {
    // A copy (OpenCopy) has no file of its own.
    if (!FOpen || !FWorkbook || FPath.empty()) return false;
    std::optional<TFileStamp> now = FileStamp(FPath);
    // A file that can no longer be stamped, or one that could not be stamped when it was read,
    // counts as changed.
    return !now || !FStamp || *now != *FStamp;
}

bool TExcel::Reload() {
    if (!FOpen || !FWorkbook || FPath.empty()) return false;
    std::optional<TFileStamp> stamp = FileStamp(FPath);
    std::unique_ptr<workbook::Workbook> book = Load(FPath);
    if (!book) return false;
    // The old workbook is replaced only after the new one has loaded. Views taken from
    // GetWorksheet point into the workbook freed here, so they must be fetched again.
    FWorkbook = std::move(book);
    FStamp = stamp;
    return true;
}

bool TExcel::Close() {
    // An already closed holder answers true with nothing to drop, so Close can be called
    // repeatedly.
    if (!FOpen) return true;
    // Nothing is ever written back: the workbook is simply dropped.
    FWorkbook.reset();
    FPath.clear();
    FStamp.reset();
    FVisible = false;
    FOpen = false;
    FFileName = AnsiString();
    return !FOpen;
}

std::unique_ptr<TExcel> TExcel::OpenCopy() const {
    if (!FOpen || !FWorkbook) throw EOleException("No hay ningún libro abierto.");
    // The copy gets no path or stamp, so FileChanged and Reload answer false for it.
    auto copy = std::make_unique<TExcel>();
    copy->FWorkbook = FWorkbook->Copy();
    copy->FFileName = FFileName;
    copy->FOpen = true;
    return copy;
}

void TExcel::Show() { FVisible = true; }

bool TExcel::IsVisible() { return FVisible; }

TExcelWorksheet TExcel::GetWorksheet(int index) {
    if (!FOpen || !FWorkbook) throw EOleException("No hay ningún libro abierto.");
    if (index < 0 || static_cast<std::size_t>(index) >= FWorkbook->sheets.size())
        throw EOleException("Subíndice fuera del intervalo");
    // The view holds raw pointers into FWorkbook, which stay valid until Close or Reload replaces
    // that workbook.
    return TExcelWorksheet(FWorkbook.get(), &FWorkbook->sheets[static_cast<std::size_t>(index)]);
}

int TExcel::GetWorksheetCount() {
    if (!FOpen || !FWorkbook) throw EOleException("No hay ningún libro abierto.");
    return static_cast<int>(FWorkbook->sheets.size());
}

AnsiString TExcel::GetCellText(const AnsiString& columnLetters, int row, int index) {
    if (!FOpen) return AnsiString();
    // Joins letters and row into one name, as "B" and 12 give "B12", which CheckedCell then
    // parses.
    return GetWorksheet(index).CellText(columnLetters + AnsiString::FromUtf8(IntToStr(row)));
}

TExcelCell TExcel::GetCell(const AnsiString& columnLetters, int row, int index) {
    if (!FOpen) return {};
    return GetWorksheet(index).Cell(columnLetters + AnsiString::FromUtf8(IntToStr(row)));
}

std::optional<TExcelRange> TExcel::GetUsedRange(int index) {
    if (!FOpen) return std::nullopt;
    return GetWorksheet(index).UsedRange();
}

AnsiString TExcel::GetColumnLetters(int column) {
    if (column <= 26) return AnsiString(1, static_cast<char>(column + 64));
    // Splits off the last letter with a remainder counted from 1. For 28, (27/26)=1 gives "A" and
    // 27%26+1=2 gives "B", so "AB". For 52, "A" and 26 give "Z", so "AZ".
    return GetColumnLetters((column - 1) / 26) + GetColumnLetters(((column - 1) % 26) + 1);
}

void TExcel::FillListItem(IListItem& item, int index) {
    if (!FOpen) return;
    TExcelWorksheet sheet = GetWorksheet(index);
    // The width is that of the block around A1, so columns past that block are not read.
    const int columns = sheet.CurrentRegion("A1").Columns.Count;
    // Item 0 reads worksheet row 2, item 1 reads row 3, and so on.
    const AnsiString row = AnsiString::FromUtf8(IntToStr(item.Index() + 2));
    for (int k = 1; k <= columns; ++k) {
        AnsiString text = sheet.CellText(GetColumnLetters(k) + row);
        // Column A becomes the caption, and each later column becomes a sub-item, in order.
        if (k == 1) item.SetCaption(text);
        else item.AddSubItem(text);
    }
}
