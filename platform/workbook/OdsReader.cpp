// OpenDocument spreadsheets (.ods): content.xml streamed through expat. The
// text a cell shows is stored in the file (its paragraphs), so no format is
// rendered; repeated rows and columns are expanded only where they hold text.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "NumberFormat.h"
#include "Workbook.h"
#include "ZipArchive.h"

namespace workbook {

namespace {

class ContentHandler : public XmlHandler {
public:
    ContentHandler(Workbook& wb, std::uint64_t cellBudget) : wb_(wb), budget_(cellBudget) {}

    void Start(std::string_view name, const char** attrs) override {
        if (annotation_ > 0) {
            if (name == "annotation") ++annotation_;
            return;
        }
        if (name == "table" && !inTable_) {
            inTable_ = true;
            wb_.sheets.emplace_back();
            const char* n = Attr(attrs, "name");
            wb_.sheets.back().name = n != nullptr ? n : "";
            row_ = 0;
        } else if (name == "table-row" && inTable_) {
            rowRepeat_ = Count(attrs, "number-rows-repeated", kMaxRows);
            column_ = 0;
            cells_.clear();
            inRow_ = true;
        } else if ((name == "table-cell" || name == "covered-table-cell") && inRow_) {
            cellRepeat_ = Count(attrs, "number-columns-repeated", kMaxColumns);
            spanCols_ = name == "table-cell" ? Count(attrs, "number-columns-spanned", kMaxColumns) : 1;
            spanRows_ = name == "table-cell" ? Count(attrs, "number-rows-spanned", kMaxRows) : 1;
            const char* type = Attr(attrs, "value-type");
            valueType_ = type != nullptr ? type : "";
            const char* v = Attr(attrs, "value");
            value_ = v != nullptr ? v : "";
            const char* b = Attr(attrs, "boolean-value");
            if (b != nullptr) value_ = b;
            const char* date = Attr(attrs, "date-value");
            dateValue_ = date != nullptr ? date : "";
            const char* time = Attr(attrs, "time-value");
            timeValue_ = time != nullptr ? time : "";
            text_.clear();
            units_ = 0;
            paragraphs_ = 0;
            inCell_ = true;
        } else if (name == "annotation") {
            ++annotation_;
        } else if (inCell_ && name == "p") {
            if (paragraphs_++ > 0) Append(1, '\n');
            inP_ = true;
        } else if (inP_ && name == "s") {
            Append(Count(attrs, "c", kMaxCellText + 1), ' ');
        } else if (inP_ && name == "tab") {
            Append(1, '\t');
        } else if (inP_ && name == "line-break") {
            Append(1, '\n');
        }
    }

    void End(std::string_view name) override {
        if (annotation_ > 0) {
            if (name == "annotation") --annotation_;
            return;
        }
        if (name == "p") {
            inP_ = false;
        } else if ((name == "table-cell" || name == "covered-table-cell") && inCell_) {
            inCell_ = false;
            EndCell();
        } else if (name == "table-row" && inRow_) {
            inRow_ = false;
            EndRow();
        } else if (name == "table" && inTable_) {
            inTable_ = false;
            wb_.sheets.back().Finish();
        }
    }

    void Text(std::string_view t) override {
        if (inP_ && annotation_ == 0) {
            Grow(TextUnits(t));
            text_.append(t);
        }
    }

private:
    const std::string& SheetName() const { return wb_.sheets.back().name; }

    // The cell's text may not pass the spreadsheet's limit, however it is made up.
    void Grow(std::uint64_t units) {
        units_ += units;
        if (units_ > kMaxCellText)
            CellTextTooLong(SheetName(), static_cast<std::uint32_t>(std::min<std::uint64_t>(row_ + 1, kMaxRows)),
                            static_cast<std::uint32_t>(std::min<std::uint64_t>(column_ + 1, kMaxColumns)));
    }
    void Append(std::uint64_t count, char c) {
        Grow(count);
        text_.append(static_cast<std::size_t>(count), c);
    }

    // A repeat, span or space count: a positive decimal number. A sign or
    // anything else is refused; a value beyond the sheet is clamped to it.
    std::uint64_t Count(const char** attrs, const char* attr, std::uint64_t max) const {
        const char* v = Attr(attrs, attr);
        if (v == nullptr) return 1;
        std::string_view s(v);
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
            s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
            s.remove_suffix(1);
        std::uint64_t n = 0;
        bool digits = !s.empty();
        for (char c : s) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            n = std::min<std::uint64_t>(n * 10 + static_cast<std::uint64_t>(c - '0'), max + 1);
        }
        if (!digits || n == 0)
            throw EWorkbookError("La hoja \"" + SheetName() + "\" tiene un valor no válido en " + attr + " (\"" +
                                 std::string(v).substr(0, 40) + "\").");
        return std::min(n, max);
    }

    [[noreturn]] void BadDate(const std::string& value) const {
        throw EWorkbookError("La hoja \"" + SheetName() + "\" tiene una fecha no válida en la celda " +
                             ColumnName(static_cast<std::uint32_t>(std::min<std::uint64_t>(column_ + 1, kMaxColumns))) +
                             std::to_string(std::min<std::uint64_t>(row_ + 1, kMaxRows)) + " (" + value.substr(0, 40) +
                             ").");
    }

    void EndCell() {
        std::string shown = text_;
        if (paragraphs_ == 0 && !valueType_.empty()) {
            // A file that stores no displayed text: show the value plainly.
            double serial = 0;
            if (valueType_ == "boolean") {
                shown = (value_ == "true" || value_ == "1") ? "VERDADERO" : "FALSO";
            } else if (valueType_ == "date" && !dateValue_.empty()) {
                if (!ParseIsoDateTime(dateValue_, serial)) BadDate(dateValue_);
                shown = FormatNumber(serial, serial == std::floor(serial) ? "dd/mm/yyyy" : "dd/mm/yyyy hh:mm:ss");
            } else if (valueType_ == "time" && !timeValue_.empty()) {
                if (!ParseIsoDuration(timeValue_, serial)) BadDate(timeValue_);
                shown = FormatNumber(serial, "[hh]:mm:ss");
            } else if (!value_.empty() && valueType_ != "string") {
                char* end = nullptr;
                double d = std::strtod(value_.c_str(), &end);
                shown = (end != value_.c_str() && *end == '\0') ? FormatGeneral(d) : value_;
            }
        }
        std::uint64_t firstCol = column_ + 1;
        column_ += cellRepeat_;
        if (shown.empty()) return;
        if (firstCol > kMaxColumns) throw EWorkbookError("La hoja de cálculo tiene más columnas de las admitidas.");
        std::uint32_t text = wb_.AddText(std::move(shown));
        for (std::uint64_t c = firstCol; c < firstCol + cellRepeat_ && c <= kMaxColumns; ++c) {
            Cell cell;
            cell.column = static_cast<std::uint32_t>(c);
            cell.kind = CellKind::Text;
            cell.text = text;
            cells_.push_back(cell);
            if (spanCols_ > 1 || spanRows_ > 1) spans_.push_back({c, spanCols_, spanRows_});
        }
        if (cells_.size() > budget_) throw EWorkbookError("La hoja de cálculo tiene demasiadas celdas.");
    }

    void EndRow() {
        Sheet& sheet = wb_.sheets.back();
        std::uint64_t first = row_ + 1;
        row_ += rowRepeat_;
        if (cells_.empty()) {
            spans_.clear();
            return;
        }
        if (first > kMaxRows) throw EWorkbookError("La hoja de cálculo tiene más filas de las admitidas.");
        for (std::uint64_t r = first; r < first + rowRepeat_ && r <= kMaxRows; ++r) {
            if (cells_.size() > budget_) throw EWorkbookError("La hoja de cálculo tiene demasiadas celdas.");
            budget_ -= cells_.size();
            for (const Cell& c : cells_) sheet.Touch(static_cast<std::uint32_t>(r), c.column);
            for (const Span& s : spans_) {
                CellRange m{static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(s.column),
                            static_cast<std::uint32_t>(std::min<std::uint64_t>(r + s.rows - 1, kMaxRows)),
                            static_cast<std::uint32_t>(std::min<std::uint64_t>(s.column + s.cols - 1, kMaxColumns))};
                sheet.merges.push_back(m);
            }
            sheet.rows.push_back(Row{static_cast<std::uint32_t>(r), cells_});
        }
        spans_.clear();
    }

    struct Span {
        std::uint64_t column, cols, rows;
    };
    Workbook& wb_;
    std::uint64_t budget_;
    bool inTable_ = false, inRow_ = false, inCell_ = false, inP_ = false;
    int annotation_ = 0;
    std::uint64_t row_ = 0, column_ = 0, rowRepeat_ = 1, cellRepeat_ = 1, spanCols_ = 1, spanRows_ = 1;
    std::uint32_t paragraphs_ = 0;
    std::uint64_t units_ = 0;
    std::string valueType_, value_, dateValue_, timeValue_, text_;
    std::vector<Cell> cells_;
    std::vector<Span> spans_;
};

}  // namespace

std::unique_ptr<Workbook> ReadOds(std::string_view bytes, const LoadLimits& limits) {
    ZipArchive zip(bytes, limits.maxInflatedBytes);
    return ReadOds(zip, limits);
}

std::unique_ptr<Workbook> ReadOds(ZipArchive& zip, const LoadLimits& limits) {
    if (zip.Has("mimetype")) {
        std::string mime = zip.ReadAll("mimetype");
        if (mime.find("opendocument.spreadsheet") == std::string::npos)
            throw EWorkbookError("El documento OpenDocument no es una hoja de cálculo.");
    }
    auto wb = std::make_unique<Workbook>();
    ContentHandler h(*wb, limits.maxCells);
    h.Parse(zip, "content.xml");
    return wb;
}

}  // namespace workbook
