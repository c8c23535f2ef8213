// Feeds arbitrary bytes to the Excel 97-2003 reader (compound file, records,
// strings across CONTINUE records) and renders every cell of whatever loads.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        auto book = workbook::ReadXls(bytes, workbook::LoadLimits::ForArchiveSize(size));
        std::size_t rendered = 0;
        for (const workbook::Sheet& sheet : book->sheets) {
            sheet.UsedRange();
            for (const workbook::Row& row : sheet.rows)
                for (const workbook::Cell& cell : row.cells)
                    if (++rendered <= 100000) book->DisplayText(cell);
        }
    } catch (const workbook::EWorkbookError&) {}
    return 0;
}
