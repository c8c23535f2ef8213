#include "CellValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Decimal.h"
#include "Exceptions.h"
#include "MsOffice.h"
#include "PlanoraData.h"
#include "SysUtils.h"
#include "Ustringsutils.h"
#include "Workbook.h"

namespace {

[[noreturn]] void NotADate(const std::string& text, int row) {
    throw EConvertError("'" + text + "' no es una fecha válida (fila " + IntToStr(row) + ").");
}

// TDateTime's 1 January 1900 and 31 December 9999.
constexpr long long kFirstDay = 2;
constexpr long long kLastDay = 2958465;

// The link file's amount fields (signed) and rate fields, to the cent.
constexpr int kAmountWidth = 14;
constexpr int kRateWidth = 5;
constexpr int kDecimals = 2;

[[noreturn]] void NoRoom(const std::string& shown, int row, const std::string& header, bool rate) {
    throw EConvertError(NoRoomMessage(shown, rate ? kRateWidth : kAmountWidth) + " (fila " + IntToStr(row) +
                        ", columna " + header + ").");
}

// The amount of an amount field's text; `shown` gives what its cell shows for the "no cabe" refusal.
template <typename Shown>
double AmountOfText(const std::string& text, int row, const std::string& header, bool rate, Shown shown) {
    double value = 0;
    if (!TPlanoraData::TryParseAmountText(text, value))
        throw EConvertError("'" + Trim(TPlanoraData::PlainBlanks(text)) + "' no es un número válido (fila " +
                            IntToStr(row) + ", columna " + header + ").");
    const bool fits =
        rate ? FitsUnsignedAmount(kRateWidth, kDecimals, value) : FitsSignedAmount(kAmountWidth, kDecimals, value);
    if (!fits) NoRoom(Trim(shown()), row, header, rate);
    // A rate field has no sign: -21 % would be written as 21 %, another rate.
    if (rate && value < 0 && !Decimal::FromDouble(value).Rounded(kDecimals).IsZero()) {
        std::string quoted = Trim(shown());
        if (quoted.empty()) quoted = Trim(TPlanoraData::PlainBlanks(text));
        throw EConvertError("El porcentaje " + quoted +
                            " es negativo: los porcentajes del fichero de enlace no llevan signo (fila " +
                            IntToStr(row) + ", columna " + header + ").");
    }
    return value;
}

// What a refusal quotes of a cell: what it shows, or for a number its
// format hides, its number as General would show it.
std::string Quoted(const TExcelCell& cell) {
    std::string quoted = Trim(cell.Text.ToUtf8());
    if (quoted.empty() && cell.Shows != TExcelCell::TShows::Text) {
        char text[32];
        std::snprintf(text, sizeof text, "%.15G", cell.Number);
        quoted = text;
        std::replace(quoted.begin(), quoted.end(), '.', ',');
    }
    return quoted;
}

}  // namespace

double CellAmount(const std::string& text, int row, const std::string& header, bool rate, const std::string& shown) {
    return AmountOfText(text, row, header, rate, [&] { return shown.empty() ? text : shown; });
}

double CellAmount(const TExcelCell& cell, int row, const std::string& header, bool rate) {
    if (cell.Shows != TExcelCell::TShows::Text && !std::isfinite(cell.Number))
        NoRoom(cell.Text.ToUtf8(), row, header, rate);
    return AmountOfText(AmountText(cell, rate), row, header, rate, [&] { return Quoted(cell); });
}

namespace {

// A number's decimal form as a spreadsheet holds it, with the decimal comma
// of typed text; `shift` moves the point right (a percentage's hundredths) on
// the digits, so no product rounds.
std::string DecimalText(double value, int shift) {
    const Decimal d = Decimal::FromDouble(value);
    if (d.IsZero()) return "0";
    const int exponent = d.Exponent + shift;
    const int whole = static_cast<int>(d.Digits.size()) + exponent;  // digits before the comma
    std::string text = d.Negative ? "-" : "";
    if (exponent >= 0) {
        text += d.Digits;
        text.append(static_cast<std::size_t>(exponent), '0');
    } else if (whole > 0) {
        text.append(d.Digits, 0, static_cast<std::size_t>(whole));
        text += ',';
        text.append(d.Digits, static_cast<std::size_t>(whole));
    } else {
        text += "0,";
        text.append(static_cast<std::size_t>(-whole), '0');
        text += d.Digits;
    }
    return text;
}

}  // namespace

std::string AmountText(const TExcelCell& cell, bool rate) {
    using TShows = TExcelCell::TShows;
    const bool finite = std::isfinite(cell.Number);
    switch (cell.Shows) {
        case TShows::Nothing:
        case TShows::Number:
            if (finite) return DecimalText(cell.Number, 0);
            break;
        case TShows::Percent:
            if (finite) return DecimalText(cell.Number, rate ? 2 : 0);
            break;
        case TShows::Text:
        case TShows::Date:
        case TShows::Time: break;
    }
    std::string text = TPlanoraData::PlainBlanks(cell.Text.ToUtf8());
    if (rate) {
        const std::string trimmed = Trim(text);
        if (!trimmed.empty() && trimmed.back() == '%') {
            std::string number = Trim(trimmed.substr(0, trimmed.size() - 1));
            // Otherwise the refusal quotes the cell as it stands.
            double value = 0;
            if (!number.empty() && TPlanoraData::TryParseAmountText(number, value)) return number;
        }
    }
    return text;
}

TDateField DateField(const TExcelCell& cell, bool withTime) {
    const std::string shown = cell.Text.ToUtf8();
    if (cell.Shows == TExcelCell::TShows::Time) return {shown, true};
    if (cell.Shows != TExcelCell::TShows::Date) return {shown, false};
    if (!cell.Date) return {shown, true};
    const double value = *cell.Date;
    // Checked before rounding, so that no huge value reaches an integer.
    if (!(value > kFirstDay - 1 && value < kLastDay + 1)) return {shown, true};
    // To the second, as the cell shows it: 23:59:59.7 is the next day.
    const long long seconds = std::llround(value * 86400.0);
    const long long day = seconds / 86400;
    const long long clock = seconds % 86400;
    if (day < kFirstDay || day > kLastDay) return {shown, true};
    int year = 0, month = 0, dayOfMonth = 0;
    DecodeDate(static_cast<double>(day), year, month, dayOfMonth);
    char text[32];
    if (withTime && clock != 0)
        std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", dayOfMonth, month, year,
                      static_cast<int>(clock / 3600), static_cast<int>(clock / 60 % 60), static_cast<int>(clock % 60));
    else std::snprintf(text, sizeof text, "%02d/%02d/%04d", dayOfMonth, month, year);
    return {text, false};
}

void CheckDateCell(const std::string& text, int row, bool withTime) {
    if (Trim(TPlanoraData::PlainBlanks(text)).empty()) return;
    TDateTime date = 0;
    const bool ok =
        withTime ? TPlanoraData::TryParseDateTimeText(text, date) : TPlanoraData::TryParseDateText(text, date);
    if (!ok) NotADate(text, row);
}

void CheckDateCell(const TDateField& field, int row, bool withTime) {
    if (field.Refused) NotADate(field.Text, row);
    CheckDateCell(field.Text, row, withTime);
}

// ---- code fields ----

namespace {

bool IsPlainDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// From 1E+15 General draws an exponent, and soon not every whole number is a double.
constexpr int kCodeDigits = 15;

[[noreturn]] void NoCode(const std::string& quoted, int row, const std::string& column) {
    throw EConvertError("'" + quoted + "' no es un código válido (fila " + IntToStr(row) + ", columna " + column +
                        ").");
}

bool IsTruthText(const std::string& text) {
    const std::string upper = AnsiUpperCase(std::string_view(text));
    return upper == "VERDADERO" || upper == "FALSO";
}

// A field of a text export grouped as Spanish settings read a number: a lead
// of one to three digits, not a zero, then groups of three after "."
// ("4.300.000.001"), maybe with decimals after ",". `whole` is its digits,
// `decimals` whether it has them.
bool IsGroupedNumber(const std::string& text, std::string& whole, bool& decimals) {
    const std::size_t comma = text.find(',');
    const std::string integer = text.substr(0, comma);
    if (comma != std::string::npos) {
        const std::string fraction = text.substr(comma + 1);
        if (!IsPlainDigits(fraction)) return false;
    }
    const std::size_t lead = integer.find('.');
    if (lead == std::string::npos || lead < 1 || lead > 3 || integer[0] == '0') return false;
    if ((integer.size() - lead) % 4 != 0) return false;
    whole.clear();
    for (std::size_t i = 0; i < integer.size(); ++i) {
        const bool point = i >= lead && (i - lead) % 4 == 0;
        if (point != (integer[i] == '.')) return false;
        if (!point) {
            if (integer[i] < '0' || integer[i] > '9') return false;
            whole += integer[i];
        }
    }
    decimals = comma != std::string::npos;
    return true;
}

// A code field of a text export: the export wrote the book's numbers as
// their cells showed them, so a number grouped with "." is the whole number
// a spreadsheet reads there, and an error or truth value is no code. Any
// other text is the code as it stands ("B12345678", "0012").
std::string ExportedCode(const std::string& shown, int row, const std::string& column) {
    const std::string text = Trim(shown);
    if (workbook::IsErrorText(text) || IsTruthText(text)) NoCode(text, row, column);
    std::string whole;
    bool decimals = false;
    if (!IsGroupedNumber(text, whole, decimals)) return shown;
    if (decimals || static_cast<int>(whole.size()) > kCodeDigits) NoCode(text, row, column);
    return whole;
}

}  // namespace

std::string CodeText(const TExcelCell& cell, int row, const std::string& column) {
    using TShows = TExcelCell::TShows;
    using THolds = TExcelCell::THolds;
    const std::string shown = cell.Text.ToUtf8();
    if (cell.Shows == TShows::Text) {
        switch (cell.Holds) {
            case THolds::Typed: return shown;
            case THolds::Exported: return ExportedCode(shown, row, column);
            case THolds::Truth:
            case THolds::Error: NoCode(Trim(shown), row, column);
        }
    }
    const double value = cell.Number;
    // A percentage, a date or a time shows another number than it holds: no
    // code is both. What is no number ("#NUM!") is no code either.
    if ((cell.Shows == TShows::Number || cell.Shows == TShows::Nothing) && std::isfinite(value)) {
        // On the 15 digits the cell shows, as amounts: a formula's
        // 4300000000.9999995 is the 4300000001 it shows.
        const Decimal d = Decimal::FromDouble(value);
        // From 1E+15 a code is refused whatever it shows: under "0" a number
        // shows 15 digits and zeros, and two invoices would become one.
        if (d.IntegerDigits() <= kCodeDigits) {
            // A fraction is quoted with its decimals, whatever its format
            // hides: under "0" or "#,##0" 4300000001.5 shows another code.
            if (d.Exponent < 0) NoCode(DecimalText(value, 0), row, column);
            if (IsPlainDigits(Trim(shown))) return shown;
            if (d.IsZero()) return "0";
            if (!d.Negative) return d.Digits + std::string(static_cast<std::size_t>(d.Exponent), '0');
        }
    }
    NoCode(Quoted(cell), row, column);
}
