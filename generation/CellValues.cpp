#include "CellValues.h"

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

TDateField DateField(const TExcelCell& cell, bool withTime) {
    const std::string shown = cell.Text.ToUtf8();
    if (!cell.Date) return {shown, false};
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
    if (field.OutOfRange) NotADate(field.Text, row);
    CheckDateCell(field.Text, row, withTime);
}
