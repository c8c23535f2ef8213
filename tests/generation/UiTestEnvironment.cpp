#include "UiTestEnvironment.h"

#include <xlsxwriter.h>

#include <cstdlib>
#include <stdexcept>

void WriteWorkbook(const std::string& path, const std::vector<SheetRows>& sheets) { WriteWorkbook(path, sheets, {}); }

void WriteWorkbook(const std::string& path, const std::vector<SheetRows>& sheets, const ColumnFormats& numbers) {
    lxw_workbook* wb = workbook_new(path.c_str());
    if (!wb) throw std::runtime_error("cannot create " + path);
    std::map<std::size_t, lxw_format*> formats;
    for (const auto& [column, code] : numbers) {
        formats[column] = workbook_add_format(wb);
        format_set_num_format(formats[column], code.c_str());
    }
    for (const SheetRows& rows : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                const std::string& text = rows[r][c];
                if (text.empty()) continue;
                const auto row = static_cast<lxw_row_t>(r);
                const auto col = static_cast<lxw_col_t>(c);
                auto format = formats.find(c);
                char* end = nullptr;
                const double number = std::strtod(text.c_str(), &end);
                if (r > 0 && format != formats.end() && *end == '\0')
                    worksheet_write_number(ws, row, col, number, format->second);
                else worksheet_write_string(ws, row, col, text.c_str(), nullptr);
            }
    }
    if (workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("cannot write " + path);
}
