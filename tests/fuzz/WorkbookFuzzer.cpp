// Feeds arbitrary bytes to the workbook readers (.xlsx, .ods, .xls, .csv) and renders
// every cell of whatever loads.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>

#include "Workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto book = workbook::LoadWorkbookFromMemory(std::string_view(reinterpret_cast<const char*>(data), size));
        // Rendering stops at 100,000 cells or 64 MiB of their text, as a long
        // text repeated over rows and columns renders too slowly under the
        // sanitizers for a run's time limit.
        std::size_t rendered = 0, renderedBytes = 0;
        for (workbook::Sheet& sheet : book->sheets) {
            sheet.UsedRange();
            sheet.CurrentRegion(1, 1);
            for (const workbook::Row& row : sheet.rows) {
                for (const workbook::Cell& cell : row.cells) {
                    renderedBytes += book->DisplayText(cell).size();
                    if (++rendered > 100000 || renderedBytes > (64u << 20)) return 0;
                }
            }
            if (!sheet.rows.empty()) sheet.DeleteRow(sheet.rows.front().row);
        }
    } catch (const workbook::EWorkbookError&) {}
    return 0;
}
