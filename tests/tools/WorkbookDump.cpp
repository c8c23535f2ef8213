// Prints every non-empty cell of a workbook as sheet<TAB>cell<TAB>displayed
// text (UTF-8), one per line, in sheet, row and column order.
#include <cstdio>
#include <string>

#include "Workbook.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: workbook_dump LIBRO\n");
        return 2;
    }
    try {
        auto book = workbook::LoadWorkbook(argv[1]);
        for (const workbook::Sheet& sheet : book->sheets) {
            for (const workbook::Row& row : sheet.rows) {
                for (const workbook::Cell& cell : row.cells) {
                    std::string text = book->DisplayText(cell);
                    if (text.empty()) continue;
                    std::string name = workbook::ColumnName(cell.column) + std::to_string(row.row);
                    std::printf("%s\t%s\t%s\n", sheet.name.c_str(), name.c_str(), text.c_str());
                }
            }
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
