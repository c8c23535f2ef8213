#pragma once
// Column headers of a workbook as the column dialog offers them and as the
// conversions look them up, the quoting of the configuration's column
// sections and column letters. Plain C++: the dialog, the main window and the
// conversions share these so that a saved choice maps back to the same column.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class TExcel;
class TIniFile;

namespace columns {

// CR, LF and TAB become blanks, so a header typed over several lines in a
// cell reads as one line in a list and in the configuration file.
std::string NormaliseHeaderText(const std::string& text);

// The header of each column, from the header-row cell texts of columns A, B, ...:
// normalised; an empty one as "Columna " + letters; one that repeats an
// earlier header (case ignored) as text + " (" + letters + ")", so that each
// column has a header of its own.
std::vector<std::string> HeaderOffers(const std::vector<std::string>& cellTexts);

// How many characters of a header a column dialog shows: a list of a
// thousand columns of headers of the spreadsheet's longest cell text could
// not be built in reasonable time or memory otherwise.
constexpr int kShownHeaderLength = 100;
// The text a list shows for the header `offer` of the column `index0` (from
// 0): the header itself up to kShownHeaderLength characters; a longer one cut
// there, followed by "…" and its column letters, so that two long headers
// that begin alike still read apart.
std::string ShownHeader(const std::string& offer, int index0);

// The cell texts of a header row, column A first, normalised, each distinct
// text held once: a row of thousands of equal long cells (a header repeated
// over the sheet's width) would otherwise take gigabytes.
class THeaderRow {
public:
    THeaderRow() = default;
    THeaderRow(const std::vector<std::string>& cells);  // normalised
    THeaderRow(const THeaderRow& other) { *this = other; }
    THeaderRow& operator=(const THeaderRow& other);
    THeaderRow(THeaderRow&&) = default;
    THeaderRow& operator=(THeaderRow&&) = default;

    void push_back(const std::string& cell);
    std::size_t size() const { return columns_.size(); }
    bool empty() const { return columns_.empty(); }
    const std::string& operator[](std::size_t column) const { return texts_[columns_[column]]; }
    // The number of column's text among the distinct texts, in the order they first come.
    std::size_t TextNumber(std::size_t column) const { return columns_[column]; }
    std::size_t TextCount() const { return texts_.size(); }
    const std::string& Text(std::size_t number) const { return texts_[number]; }
    // How many columns hold the text, case ignored.
    int CountSame(const std::string& text) const;
    std::vector<std::string> Cells() const;

private:
    std::deque<std::string> texts_;  // a deque: the index below points into it
    std::vector<int> counts_;        // columns per text
    std::vector<std::uint32_t> columns_;
    std::unordered_map<std::string_view, std::uint32_t> numbers_;
};

// The headers a column dialog offers, in order: texts given as they are, or
// the offers of a header row (HeaderOffers), each made when asked for, so
// that a wide row is held once and not once per column.
class THeaderList {
public:
    THeaderList() = default;
    explicit THeaderList(std::vector<std::string> texts);
    // The empty choice first when `emptyChoice`, then the offers of `row`.
    THeaderList(THeaderRow row, bool emptyChoice);

    std::size_t size() const { return fromRow_ ? offset_ + row_.size() : texts_.size(); }
    std::string operator[](std::size_t i) const;
    // What a list shows for item i: ShownHeader, with the item's column; an empty item as it is.
    std::string Shown(std::size_t i) const;
    // As FindColumnIndex.
    int Find(const std::string& savedHeader) const;

private:
    std::vector<std::string> texts_;
    std::vector<int> textColumns_;  // the column of each given text, -1 for an empty one
    bool fromRow_ = false;
    THeaderRow row_;
    std::size_t offset_ = 0;     // 1 with the empty choice
    std::vector<char> repeats_;  // per column: its text repeats an earlier one (case ignored)
};

// The cell texts of `columnCount` columns, from A, on `headerRow` of
// worksheet 0, normalised.
THeaderRow ReadHeaderCells(TExcel& book, int headerRow, int columnCount);
// HeaderOffers of those cells.
std::vector<std::string> ReadHeaderRow(TExcel& book, int headerRow, int columnCount);

// The header row a conversion reads by: the column of each saved header, as
// FindColumnIndex over ReadHeaderRow gives it, and for the messages that name
// a column the offer of each column found. The columns never found stay
// empty, so that a row of thousands of long headers is held once, not once
// per column.
class TConversionHeaders {
public:
    TConversionHeaders(TExcel& book, int headerRow, int columnCount);
    // Position (from 0) of a saved header, case ignored; -1 when absent.
    int Find(const std::string& savedHeader);
    // One per column: the offer of a column Find gave, empty for the others.
    const std::vector<std::string>& Names() const { return names_; }

private:
    THeaderList list_;
    std::vector<std::string> names_;
};

// Position (from 0) of a saved header in a header list, case ignored; -1 when absent.
int FindColumnIndex(const std::vector<std::string>& headers, const std::string& savedHeader);

// A header as a column section stores it: in apostrophes, an apostrophe inside doubled.
std::string QuoteColumnValue(const std::string& header);
// A column section value as the ini file gives it back (enclosing quotes
// already removed): a doubled apostrophe becomes one again.
std::string UnquoteColumnValue(const std::string& value);

// One line of a column section: key = field caption, value = the header, unquoted.
struct TColumnLine {
    std::string Key;
    std::string Value;
};
// The lines of a column section in file order. A line without "=" gives an
// empty key; a line with nothing after its "=" (an unchosen field) is left out.
std::vector<TColumnLine> ReadColumnSection(const TIniFile& ini, const std::string& section);

// Column letters to the column number: "A" 1, "Z" 26, "AA" 27, either case;
// 0 for an empty text, anything but letters, or a column past "XFD".
int ColumnLetterToIndex(const std::string& letters);
// 0 gives "A", 25 "Z", 26 "AA".
std::string ColumnIndexToLetters(int index0);
// Letters A to Z only (either case), at least one.
bool IsColumnLetters(const std::string& text);

}  // namespace columns
