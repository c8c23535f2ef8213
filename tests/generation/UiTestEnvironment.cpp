#include "UiTestEnvironment.h"

#include <xlsxwriter.h>

#include <stdexcept>

void WriteWorkbook(const std::string& path, const std::vector<SheetRows>& sheets) {
    lxw_workbook* wb = workbook_new(path.c_str());
    if (!wb) throw std::runtime_error("cannot create " + path);
    for (const SheetRows& rows : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].empty())
                    worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), rows[r][c].c_str(),
                                           nullptr);
    }
    if (workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("cannot write " + path);
}
