#pragma once
// Column headers of a workbook as the column dialog offers them and as the
// conversions look them up, the quoting of the configuration's column
// sections and column letters. Plain C++: the dialog, the main window and the
// conversions share these so that a saved choice maps back to the same column.
#include <string>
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

// The cell texts of `columnCount` columns, from A, on `headerRow` of
// worksheet 0, normalised.
std::vector<std::string> ReadHeaderCells(TExcel& book, int headerRow, int columnCount);
// HeaderOffers of those cells.
std::vector<std::string> ReadHeaderRow(TExcel& book, int headerRow, int columnCount);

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
