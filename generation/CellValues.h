#pragma once
// Reading the dates, amounts and codes of workbook cells for a conversion: a cell
// that is not what its column should hold ends the generation with a message
// that names where it is, so the user can find it in the workbook.
#include <string>

struct TExcelCell;

// The amount a cell shows (TPlanoraData::ParseAmountText); EConvertError
// "'1234.5' no es un número válido (fila 3, columna Base)." when it is not a
// number, and "El valor 1E+15 no cabe en un campo de 14 caracteres del fichero
// de enlace (fila 3, columna Base)." when no amount field of the file holds it
// (with `rate`, no rate field: 5 characters). A rate below zero is refused:
// "El porcentaje -21,00 % es negativo: los porcentajes del fichero de enlace
// no llevan signo (fila 3, columna Tipo)." `header` is the assigned
// column's header as the column dialog showed it; `shown`, what the cell
// shows, is quoted there (the text itself when empty).
double CellAmount(const std::string& text, int row, const std::string& header, bool rate = false,
                  const std::string& shown = {});
// An amount field's cell read by AmountText and then as above; a number cell
// that holds no number (shown "#NUM!") does not fit either, and one its
// format hides is quoted by its number as General shows it.
double CellAmount(const TExcelCell& cell, int row, const std::string& header, bool rate = false);

// The text an amount field's cell gives the builders, which read it as typed
// text. A number cell gives its own number, as a spreadsheet holds it (15
// significant digits: 1.2449999999999999 is "1,245") in decimal form
// ("-1234,56"), whatever its format shows: hidden decimals, a sign shown only
// by colour, currency, grouping, or nothing at all (";;;"). A rate field
// (`rate`) under a percentage gives the number shown (0,21 gives "21"), and a
// rate typed as "21 %" the number before the sign. Any other cell, a date
// among them, gives the text it shows, read by the text rules.
std::string AmountText(const TExcelCell& cell, bool rate = false);

// A date field's cell as the builders read it. A cell whose format draws a
// date gives that date as "dd/mm/yyyy" (with `withTime`, followed by
// " hh:nn:ss" when it has a time of day), whatever order or pieces its format
// shows: a book typed under other settings shows "01/10/25" for 10 January.
// A cell drawn as a time alone, or as a date that is no day from 1900 to 9999
// (Excel's 29/02/1900 included), is refused with the text it shows
// (`Refused`, for CheckDateCell). A cell drawn empty is empty. Any other cell
// gives the text it shows, read by the text rules.
struct TDateField {
    std::string Text;
    bool Refused = false;
};
TDateField DateField(const TExcelCell& cell, bool withTime = false);

// A date cell is empty or a date (TPlanoraData::TryParseDateText; with
// `withTime`, optionally followed by a time): anything else raises
// EConvertError "'x' no es una fecha válida (fila N)." instead of becoming
// another date in the accounts.
void CheckDateCell(const std::string& text, int row, bool withTime = false);
void CheckDateCell(const TDateField& field, int row, bool withTime = false);

// A code field's text (an account, an invoice number, a tax id) from its
// cell. A text cell gives the text it shows, and a whole number below 1E+15
// that shows its plain digits (leading zeros of its format included) gives
// them; any other number cell gives the digits of its number when that is a
// whole number below 1E+15, since its format's grouping, decimals or exponent
// would become another code in the file. A field of a text export grouped
// with "." ("4.300.000.001") is the whole number it shows. A fraction (quoted
// with its decimals), a negative number, 1E+15 or more, what is no number
// ("#NUM!"), a percentage, date or time, an error or truth value, and a
// grouped field of a text export with decimals or 16 digits raise
// EConvertError "'4300000001,5' no es un código válido (fila 3, columna
// Cuenta)." quoting what the cell shows. `column` names the column as the
// message should.
std::string CodeText(const TExcelCell& cell, int row, const std::string& column);
