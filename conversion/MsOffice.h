#pragma once
// The workbook holders. Where the program once drove an Office application,
// each holder now keeps one workbook that our own reader loaded into memory,
// read-only, and answers the same questions from it: the worksheets, a
// sheet's used range, the current region of A1 and each cell's displayed text.
#include <memory>
#include <optional>
#include <vector>

#include "AnsiString.h"
#include "FileUtils.h"

namespace workbook {
class Workbook;
class Sheet;
}  // namespace workbook

// The Count of a range's Rows or Columns.
struct TExcelRangeCount {
    int Count = 0;
};

// A rectangular block of a worksheet: its first row and column (from 1) and its size.
struct TExcelRange {
    int Row = 1;
    int Column = 1;
    TExcelRangeCount Rows;
    TExcelRangeCount Columns;
};

// A cell as a field reads it, in one look: the text it shows; for a number
// cell, its value and what the format section that draws it shows; when that
// section shows a date, the date and time as a TDateTime, whatever order,
// language or pieces the format shows.
struct TExcelCell {
    // Text: a text, boolean or error cell, or no cell. The others are number
    // cells: drawn by an empty section, a number, a percentage, a date, or a time alone.
    enum class TShows { Text, Nothing, Number, Percent, Date, Time };

    // What a Text cell holds: a text typed in a book, a field of a text
    // export (which holds numbers and error values as the text they showed),
    // a truth value or an error value.
    enum class THolds { Typed, Exported, Truth, Error };

    AnsiString Text;
    std::optional<double> Date;
    TShows Shows = TShows::Text;
    double Number = 0;  // a number cell's value
    THolds Holds = THolds::Typed;
};

// One worksheet of an open holder. Valid while the holder keeps that workbook open.
class TExcelWorksheet {
public:
    TExcelWorksheet(workbook::Workbook* book, workbook::Sheet* sheet) : book_(book), sheet_(sheet) {}
    AnsiString Name() const;
    TExcelRange UsedRange() const;
    // The block of non-empty cells around the named cell.
    TExcelRange CurrentRegion(const AnsiString& cellName) const;
    // The displayed text of the named cell (as "B12"); EOleException for a bad name.
    AnsiString CellText(const AnsiString& cellName) const;
    // The displayed text and the date of the named cell, read once.
    TExcelCell Cell(const AnsiString& cellName) const;
    // Deletes the whole row of the named cell; the rows below move up. In memory only.
    void DeleteEntireRow(const AnsiString& cellName);

private:
    workbook::Workbook* book_;
    workbook::Sheet* sheet_;
};

// A list item that FillListItem fills: its index in its list, its caption and sub-items.
class IListItem {
public:
    virtual ~IListItem() = default;
    virtual int Index() const = 0;
    virtual void SetCaption(const AnsiString& caption) = 0;
    virtual void AddSubItem(const AnsiString& text) = 0;
};

// A plain list item, for callers without a list view.
struct TListItemTexts : IListItem {
    int ItemIndex = 0;
    AnsiString Caption;
    std::vector<AnsiString> SubItems;
    int Index() const override { return ItemIndex; }
    void SetCaption(const AnsiString& caption) override { Caption = caption; }
    void AddSubItem(const AnsiString& text) override { SubItems.push_back(text); }
};

// The holder of one Office document.
class TMsOffice {
public:
    TMsOffice() = default;
    virtual ~TMsOffice() = default;
    TMsOffice(const TMsOffice&) = delete;
    TMsOffice& operator=(const TMsOffice&) = delete;

    virtual bool Close() = 0;
    virtual bool Connect() = 0;
    virtual bool Open(const AnsiString& fileName) = 0;
    virtual void Show() = 0;
    virtual bool IsVisible() = 0;

    bool IsOpen() const { return FOpen; }
    // Closes an open document first, then stores the name.
    void SetFileName(const AnsiString& fileName);
    const AnsiString& FileName() const { return FFileName; }

protected:
    AnsiString FFileName;
    bool FOpen = false;
};

class TExcel : public TMsOffice {
public:
    TExcel();
    ~TExcel() override;

    bool Close() override;
    bool Connect() override;
    bool Open(const AnsiString& fileName) override;
    // Opens the file at this exact path (UTF-8). A Linux file name may hold
    // characters that Windows-1252 cannot, which the AnsiString name loses.
    bool OpenPath(const std::string& path);
    void Show() override;
    bool IsVisible() override;

    // Nothing keeps the file open while the holder shows it: true when the
    // file on disk is no longer the one read (saved again, replaced, gone).
    bool FileChanged() const;
    // Reads the file again into this open holder. On failure the opening
    // error box is shown (a missing file included), the holder keeps what it
    // read and the answer is false.
    bool Reload();

    // A holder open on a copy of this one's workbook, under the same name:
    // rows deleted through it stay in the copy. EOleException when this
    // holder has no workbook open.
    std::unique_ptr<TExcel> OpenCopy() const;

    // Worksheet indexes count from 0. The readers raise EOleException where an
    // automation call would fail (no workbook, an index or cell name out of range).
    TExcelWorksheet GetWorksheet(int index);
    int GetWorksheetCount();
    // The cell's displayed text; empty when the holder is closed.
    AnsiString GetCellText(const AnsiString& columnLetters, int row, int index);
    // The cell's displayed text and date (TExcelCell); nothing when the holder is closed.
    TExcelCell GetCell(const AnsiString& columnLetters, int row, int index);
    // The used range, or none when the holder is closed.
    std::optional<TExcelRange> GetUsedRange(int index);
    // 1 gives "A", 27 "AA", 703 "AAA".
    static AnsiString GetColumnLetters(int column);
    // Fills the item's caption and sub-items from the worksheet row of the
    // item's index plus 2, across the columns of the current region of A1.
    void FillListItem(IListItem& item, int index);

private:
    // The workbook at `path`, or none after the opening error box.
    static std::unique_ptr<workbook::Workbook> Load(const std::string& path);

    std::unique_ptr<workbook::Workbook> FWorkbook;
    std::string FPath;                 // the file read, exactly
    std::optional<TFileStamp> FStamp;  // its state when read
    bool FVisible = false;
};
