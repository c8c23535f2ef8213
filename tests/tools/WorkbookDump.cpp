// Prints every non-empty cell of a workbook as sheet<TAB>cell<TAB>displayed
// text (UTF-8), one per line, in sheet, row and column order.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "Workbook.h"

namespace {

// The output is gathered in blocks: a call to the C library per cell cost a
// tenth of the whole run on a large sheet.
class Output {
public:
    Output() { buffer_.reserve(kBlock + 4096); }
    ~Output() { Flush(); }
    // Up to the first NUL, as "%s" printed it.
    void Put(const std::string& s) { buffer_.append(std::string_view(s.c_str())); }
    void Put(char c) { buffer_ += c; }
    void Put(std::uint32_t n) {
        char digits[16];
        auto res = std::to_chars(digits, digits + sizeof digits, n);
        buffer_.append(digits, res.ptr);
    }
    void EndLine() {
        buffer_ += '\n';
        if (buffer_.size() >= kBlock) Flush();
    }
    void Flush() {
        std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
        buffer_.clear();
    }

private:
    static constexpr std::size_t kBlock = 1 << 16;
    std::string buffer_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: workbook_dump LIBRO\n");
        return 2;
    }
    try {
        auto book = workbook::LoadWorkbook(argv[1]);
        Output out;
        for (const workbook::Sheet& sheet : book->sheets) {
            for (const workbook::Row& row : sheet.rows) {
                for (const workbook::Cell& cell : row.cells) {
                    std::string text = book->DisplayText(cell);
                    if (text.empty()) continue;
                    out.Put(sheet.name);
                    out.Put('\t');
                    out.Put(workbook::ColumnName(cell.column));
                    out.Put(row.row);
                    out.Put('\t');
                    out.Put(text);
                    out.EndLine();
                }
            }
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
