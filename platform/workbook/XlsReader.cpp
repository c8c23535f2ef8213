// Excel 97-2003 workbooks (.xls) through libfreexl. The library gives typed
// values without their format strings: numbers show as General, dates in the
// short date format, times as h:mm:ss.
#include <freexl.h>

#include <cstdio>

#include "SysUtils.h"
#include "Workbook.h"

namespace workbook {

namespace {

struct Handle {
    const void* h = nullptr;
    ~Handle() {
        if (h != nullptr) freexl_close(h);
    }
};

// "2021-03-15", "2021-03-15 10:30:00" or "10:30:00" to a serial day number.
bool Serial(const char* text, double& serial) {
    int y, mo, d, h = 0, mi = 0, s = 0;
    if (std::sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) >= 3) {
        TDateTime dt;
        if (!TryEncodeDate(y, mo, d, dt)) return false;
        if (dt < 61) dt -= 1;
        serial = dt + (h * 3600 + mi * 60 + s) / 86400.0;
        return true;
    }
    if (std::sscanf(text, "%d:%d:%d", &h, &mi, &s) == 3) {
        serial = (h * 3600 + mi * 60 + s) / 86400.0;
        return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<Workbook> ReadXls(const std::string& path) {
    Handle book;
    int rc = freexl_open(path.c_str(), &book.h);
    if (rc != FREEXL_OK) {
        
        throw EWorkbookError("El archivo no es un libro de Excel 97-2003 válido o está dañado.");
    }
    unsigned int password = 0;
    if (freexl_get_info(book.h, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        throw EWorkbookError("El libro está protegido con contraseña.");
    unsigned int count = 0;
    if (freexl_get_info(book.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        throw EWorkbookError("No se pueden leer las hojas del libro.");

    auto wb = std::make_unique<Workbook>();
    const std::uint32_t dateStyle = wb->AddFormat("dd/mm/yyyy");
    const std::uint32_t dateTimeStyle = wb->AddFormat("dd/mm/yyyy h:mm");
    const std::uint32_t timeStyle = wb->AddFormat("h:mm:ss");
    std::uint64_t budget = 16'000'000;
    for (unsigned short s = 0; s < count; ++s) {
        const char* name = nullptr;
        freexl_get_worksheet_name(book.h, s, &name);
        if (freexl_select_active_worksheet(book.h, s) != FREEXL_OK) throw EWorkbookError("No se puede leer una hoja del libro.");
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(book.h, &rows, &cols) != FREEXL_OK) throw EWorkbookError("No se puede leer una hoja del libro.");
        wb->sheets.emplace_back();
        Sheet& sheet = wb->sheets.back();
        sheet.name = name != nullptr ? name : "";
        for (unsigned int r = 0; r < rows && r < kMaxRows; ++r) {
            Row row{r + 1, {}};
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(book.h, r, c, &v) != FREEXL_OK) continue;
                Cell cell;
                cell.column = c + 1u;
                switch (v.type) {
                    case FREEXL_CELL_INT: cell.number = v.value.int_value; break;
                    case FREEXL_CELL_DOUBLE: cell.number = v.value.double_value; break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                        cell.kind = CellKind::Text;
                        cell.text = wb->AddText(v.value.text_value != nullptr ? v.value.text_value : "");
                        break;
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME:
                        if (v.value.text_value == nullptr || !Serial(v.value.text_value, cell.number)) continue;
                        cell.style = v.type == FREEXL_CELL_DATE ? dateStyle : v.type == FREEXL_CELL_TIME ? timeStyle : dateTimeStyle;
                        break;
                    default: continue;
                }
                if (budget-- == 0) throw EWorkbookError("El libro tiene demasiadas celdas.");
                row.cells.push_back(cell);
                sheet.Touch(r + 1, c + 1u);
            }
            if (!row.cells.empty()) sheet.rows.push_back(std::move(row));
        }
        sheet.Finish();
    }
    return wb;
}

}  // namespace workbook
