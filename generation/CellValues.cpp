#include "CellValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "Exceptions.h"
#include "MsOffice.h"
#include "PlanoraData.h"
#include "SysUtils.h"

namespace {

[[noreturn]] void NotADate(const std::string& text, int row) {
    throw EConvertError("'" + text + "' no es una fecha válida (fila " + IntToStr(row) + ").");
}

// TDateTime's 1 January 1900 and 31 December 9999.
constexpr long long kFirstDay = 2;
constexpr long long kLastDay = 2958465;

}  // namespace

double CellAmount(const std::string& text, int row, const std::string& header) {
    try {
        return TPlanoraData::ParseAmountText(text);
    } catch (const EConvertError&) {
        throw EConvertError("'" + Trim(text) + "' no es un número válido (fila " + IntToStr(row) + ", columna " +
                            header + ").");
    }
}

namespace {

// The shortest decimal form of a number that reads back as the same number,
// with the decimal comma of typed text; `shift` moves the point right (a
// percentage's hundredths) on the digits, so no product rounds.
std::string DecimalText(double value, int shift) {
    if (value == 0) return "0";
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc()) return "0";
    std::string digits(buffer, end);
    const bool negative = digits[0] == '-';
    if (negative) digits.erase(0, 1);
    std::size_t point = digits.find('.');
    if (point == std::string::npos) point = digits.size();
    else digits.erase(point, 1);
    point += static_cast<std::size_t>(shift);
    if (digits.size() < point) digits.append(point - digits.size(), '0');
    std::string whole = digits.substr(0, point), fraction = digits.substr(point);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    fraction.erase(fraction.find_last_not_of('0') + 1);
    std::string text = (negative ? "-" : "") + (whole.empty() ? std::string("0") : whole);
    if (!fraction.empty()) text += "," + fraction;
    return text;
}

bool IsAmountText(const std::string& text) {
    try {
        TPlanoraData::ParseAmountText(text);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

}  // namespace

std::string AmountText(const TExcelCell& cell, bool rate) {
    using TShows = TExcelCell::TShows;
    switch (cell.Shows) {
        case TShows::Nothing: return {};
        case TShows::Number: return DecimalText(cell.Number, 0);
        case TShows::Percent: return DecimalText(cell.Number, rate ? 2 : 0);
        case TShows::Text:
        case TShows::Date:
        case TShows::Time: break;
    }
    std::string text = cell.Text.ToUtf8();
    if (rate) {
        const std::string trimmed = Trim(text);
        if (!trimmed.empty() && trimmed.back() == '%') {
            std::string number = Trim(trimmed.substr(0, trimmed.size() - 1));
            // Otherwise the refusal quotes the cell as it stands.
            if (!number.empty() && IsAmountText(number)) return number;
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
    if (Trim(text).empty()) return;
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

// From here General draws an exponent, and soon not every whole number is a double.
constexpr double kCodeLimit = 1e15;

}  // namespace

std::string CodeText(const TExcelCell& cell, int row, const std::string& column) {
    using TShows = TExcelCell::TShows;
    const std::string shown = cell.Text.ToUtf8();
    if (cell.Shows == TShows::Text) return shown;
    const double value = cell.Number;
    // A percentage, a date or a time shows another number than it holds: no code is both.
    if (cell.Shows == TShows::Number || cell.Shows == TShows::Nothing) {
        if (IsPlainDigits(Trim(shown))) return shown;
        if (value >= 0 && value < kCodeLimit && value == std::floor(value))
            return std::to_string(static_cast<long long>(value));
    }
    std::string quoted = Trim(shown);
    if (quoted.empty()) {
        // A cell its format hides: its number, as General would show it.
        char text[32];
        std::snprintf(text, sizeof text, "%.15G", value);
        quoted = text;
        std::replace(quoted.begin(), quoted.end(), '.', ',');
    }
    throw EConvertError("'" + quoted + "' no es un código válido (fila " + IntToStr(row) + ", columna " + column +
                        ").");
}
