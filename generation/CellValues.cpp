#include "CellValues.h"

#include "Exceptions.h"
#include "PlanoraData.h"
#include "SysUtils.h"

double CellAmount(const std::string& text, int row, const std::string& header) {
    try {
        return TPlanoraData::ParseAmountText(text);
    } catch (const EConvertError&) {
        throw EConvertError("'" + Trim(text) + "' no es un número válido (fila " + IntToStr(row) + ", columna " +
                            header + ").");
    }
}

void CheckDateCell(const std::string& text, int row, bool withTime) {
    if (Trim(text).empty()) return;
    TDateTime date = 0;
    const bool ok =
        withTime ? TPlanoraData::TryParseDateTimeText(text, date) : TPlanoraData::TryParseDateText(text, date);
    if (!ok) throw EConvertError("'" + text + "' no es una fecha válida (fila " + IntToStr(row) + ").");
}
