#pragma once
// Reading the dates and amounts of workbook cells for a conversion: a cell
// that is not what its column should hold ends the generation with a message
// that names where it is, so the user can find it in the workbook.
#include <string>

struct TExcelCell;

// The amount a cell shows (TPlanoraData::ParseAmountText); EConvertError
// "'1234.5' no es un número válido (fila 3, columna Base)." when it is not a
// number. `header` is the assigned column's header as the column dialog showed it.
double CellAmount(const std::string& text, int row, const std::string& header);

// A date field's cell as the builders read it. A cell that holds a date gives
// that date as "dd/mm/yyyy" (with `withTime`, followed by " hh:nn:ss" when it
// has a time of day), whatever order or pieces its format shows: a book typed
// under other settings shows "01/10/25" for 10 January. Any other cell gives
// the text it shows, read by the text rules. A date outside 1900-9999 keeps
// the text it shows, to be refused by CheckDateCell.
struct TDateField {
    std::string Text;
    bool OutOfRange = false;
};
TDateField DateField(const TExcelCell& cell, bool withTime = false);

// A date cell is empty or a date (TPlanoraData::TryParseDateText; with
// `withTime`, optionally followed by a time): anything else raises
// EConvertError "'x' no es una fecha válida (fila N)." instead of becoming
// another date in the accounts.
void CheckDateCell(const std::string& text, int row, bool withTime = false);
void CheckDateCell(const TDateField& field, int row, bool withTime = false);
