// Office Open XML workbooks (.xlsx, .xlsm): the workbook part found through
// the package relationships, its sheets in workbook order (chart sheets left
// out), shared strings, number formats of the cell styles and the cells of
// each worksheet, all streamed through expat.
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

#include "AnsiString.h"
#include "NumberFormat.h"
#include "SharedStrings.h"
#include "SysUtils.h"
#include "Workbook.h"
#include "ZipArchive.h"

namespace workbook {

namespace {

// A shared string longer than a cell may hold; refused when a cell uses it.
constexpr std::uint32_t kOverlongText = 0xFFFFFFFF;
// The most bytes of XML text that can still decode to kMaxCellText characters:
// an escape "_xHHHH_" is seven bytes for one character.
constexpr std::size_t kMaxRawText = 7 * std::size_t{kMaxCellText};

// True when s ends with tail. Relationship types are matched this way, so only the end of the type
// URI counts, e.g. any type ending in "/styles".
bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// "_x000D_" and friends: characters XML cannot carry, escaped by Office.
std::string DecodeEscapes(std::string s) {
    // Text with no "_x" cannot hold an escape, so it is returned as it is, without building a
    // second string.
    if (s.find("_x") == std::string::npos) return s;
    std::string out;
    out.reserve(s.size());
    // Reads an escape of exactly seven bytes at i: underscore, 'x', four hex digits of either
    // case, underscore. On success v holds the 16-bit value, e.g. "_x000D_" gives 13. A short tail
    // or any other byte returns false, and the caller then copies the byte literally.
    auto hexAt = [&](std::size_t i, unsigned& v) {
        if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return false;
        v = 0;
        for (std::size_t k = i + 2; k < i + 6; ++k) {
            char c = s[k];
            // Maps one digit to 0–15. Any other character yields 16, which the next check turns
            // into a failed match.
            unsigned d = (c >= '0' && c <= '9')   ? c - '0'
                         : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                         : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                  : 16;
            if (d > 15) return false;
            v = v * 16 + d;
        }
        return true;
    };
    for (std::size_t i = 0; i < s.size();) {
        unsigned v;
        if (hexAt(i, v)) {
            i += 7;
            // A high surrogate makes a character only when a low-surrogate escape follows it
            // directly. The pair combines, e.g. _xD83D__xDE00_ gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600.
            if (v >= 0xD800 && v < 0xDC00) {
                unsigned lo;
                if (hexAt(i, lo) && lo >= 0xDC00 && lo < 0xE000) {
                    i += 7;
                    utf8::Append(out, 0x10000 + ((v - 0xD800) << 10) + (lo - 0xDC00));
                } else {
                    // A lone high surrogate becomes '?', and the bytes after it are left for the
                    // next pass of the loop.
                    out += '?';
                }
            } else if (v >= 0xDC00 && v < 0xE000) {
                // A low surrogate with no high one before it has no character to stand for, so it
                // also becomes '?'.
                out += '?';
            } else {
                utf8::Append(out, v);
            }
        } else {
            // Not an escape, so one byte is copied and the loop moves on. An "_x" that fails the
            // pattern is kept as it is.
            out += s[i++];
        }
    }
    return out;
}

// Resolves a relationship target against the folder of the part that names it.
std::string ResolvePath(const std::string& baseDir, std::string target) {
    // A target that starts with '/' is taken from the package root, without that slash. Any other
    // target is joined to baseDir.
    std::string path =
        !target.empty() && target[0] == '/' ? target.substr(1) : (baseDir.empty() ? target : baseDir + "/" + target);
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Splits on '/', including the piece after the last slash. ".." drops the segment before it
    // and is ignored at the root, so "xl" + "../../a.xml" gives "a.xml". Empty and "." segments
    // vanish, so "xl" + "./worksheets//s.xml" gives "xl/worksheets/s.xml".
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out;
    // Rejoins the segments with single slashes and no leading slash, the form passed to zip.Has
    // and Parse.
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

// Folder of a part, or empty for a part at the package root. The result is used as baseDir for
// ResolvePath.
std::string DirOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Relationships part of a part: "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and a root
// part "a.xml" gives "_rels/a.xml.rels".
std::string RelsOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "_rels/" + path + ".rels";
    return path.substr(0, slash) + "/_rels/" + path.substr(slash + 1) + ".rels";
}

struct Rel {
    std::string target, type;
};

// Collects the relationships of one .rels part, keyed by Id. A later duplicate Id replaces the
// earlier entry.
class RelsHandler : public XmlHandler {
public:
    std::map<std::string, Rel> rels;
    void Start(std::string_view name, const char** attrs) override {
        if (name != "Relationship") return;
        const char* id = Attr(attrs, "Id");
        const char* target = Attr(attrs, "Target");
        const char* type = Attr(attrs, "Type");
        const char* mode = Attr(attrs, "TargetMode");
        // Entries with no Id or no Target are skipped, as are those marked External, so no lookup
        // inside the zip is made for them.
        if (id == nullptr || target == nullptr || (mode != nullptr && std::strcmp(mode, "External") == 0)) return;
        rels[id] = Rel{target, type != nullptr ? type : ""};
    }
    void End(std::string_view) override {}
};

// A missing .rels part is not an error; the map simply comes back empty.
std::map<std::string, Rel> ReadRels(ZipArchive& zip, const std::string& part) {
    RelsHandler h;
    if (zip.Has(part)) h.Parse(zip, part);
    return h.rels;
}

struct SheetEntry {
    std::string name, relId;
};

// Gathers the sheet entries in document order, which is the order in which sheets are loaded,
// together with the date-system flag.
class WorkbookHandler : public XmlHandler {
public:
    std::vector<SheetEntry> sheets;
    bool date1904 = false;
    void Start(std::string_view name, const char** attrs) override {
        if (name == "sheet") {
            const char* n = Attr(attrs, "name");
            const char* id = Attr(attrs, "id");
            // The check runs before the push, so the list holds at most 100001 entries before the
            // error stops it growing.
            if (sheets.size() > 100000) throw EWorkbookError("El libro declara demasiadas hojas.");
            sheets.push_back({n != nullptr ? n : "", id != nullptr ? id : ""});
        } else if (name == "workbookPr") {
            const char* d = Attr(attrs, "date1904");
            // Only "1" or "true" switch on the 1904 system. Any other value, or no attribute,
            // leaves it off.
            date1904 = d != nullptr && (std::strcmp(d, "1") == 0 || std::strcmp(d, "true") == 0);
        }
    }
    void End(std::string_view) override {}
};

// Maps custom format ids to their codes and records, in order, the format id of each xf inside
// cellXfs. A position in xfFormatIds is the style number that a cell's s attribute refers to.
class StylesHandler : public XmlHandler {
public:
    std::unordered_map<unsigned, std::string> custom;
    std::vector<unsigned> xfFormatIds;
    void Start(std::string_view name, const char** attrs) override {
        if (name == "numFmt") {
            const char* id = Attr(attrs, "numFmtId");
            const char* code = Attr(attrs, "formatCode");
            // A later numFmt with the same id replaces the earlier code.
            if (id != nullptr && code != nullptr) custom[static_cast<unsigned>(std::strtoul(id, nullptr, 10))] = code;
        } else if (name == "cellXfs") {
            // xf elements also appear outside cellXfs; this flag limits collection to the cell
            // styles.
            inCellXfs_ = true;
        } else if (name == "xf" && inCellXfs_) {
            const char* id = Attr(attrs, "numFmtId");
            // An xf without numFmtId counts as format 0, so positions stay aligned with style
            // numbers.
            xfFormatIds.push_back(id != nullptr ? static_cast<unsigned>(std::strtoul(id, nullptr, 10)) : 0);
        }
    }
    void End(std::string_view name) override {
        if (name == "cellXfs") inCellXfs_ = false;
    }

private:
    bool inCellXfs_ = false;
};

// Turns each si item into one workbook text and records that text's number by position in index.
// An item too long for a cell gets kOverlongText instead, so an error is raised only if some cell
// refers to it.
class SharedStringsHandler : public XmlHandler {
public:
    SharedStringsHandler(Workbook& wb, std::uint64_t maxStrings) : wb_(wb), budget_(maxStrings) {}
    std::vector<std::uint32_t> index;  // shared string number -> workbook text
    void Start(std::string_view name, const char**) override {
        if (name == "si") {
            inSi_ = true;
            text_.clear();
        } else if (name == "rPh") {
            ++phonetic_;
        } else if (name == "t" && inSi_ && phonetic_ == 0) {
            inT_ = true;
        }
    }
    void End(std::string_view name) override {
        if (name == "t") {
            inT_ = false;
        } else if (name == "rPh") {
            if (phonetic_ > 0) --phonetic_;
        } else if (name == "si" && inSi_) {
            inSi_ = false;
            // Escapes are decoded only once the whole item is gathered, since one escape may be
            // split across Text callbacks.
            std::string text = overlong_ ? std::string() : DecodeEscapes(std::move(text_));
            // Every item is charged to the budget, including an empty or overlong one.
            budget_.Charge(text);
            // The raw-size cap cannot tell the length after decoding, so the decoded text is
            // measured again with TextUnits.
            if (overlong_ || TextUnits(text) > kMaxCellText) index.push_back(kOverlongText);
            else index.push_back(wb_.AddText(std::move(text)));
            text_.clear();
            overlong_ = false;
        }
    }
    void Text(std::string_view t) override {
        if (!inT_ || overlong_) return;
        // Once the raw bytes would pass kMaxRawText, the item cannot fit in a cell whatever
        // escapes it holds. The buffer is freed and the rest of the item is ignored.
        if (text_.size() + t.size() > kMaxRawText) {
            overlong_ = true;
            text_.clear();
        } else {
            text_.append(t);
        }
    }

private:
    Workbook& wb_;
    SharedStringBudget budget_;
    bool inSi_ = false, inT_ = false, overlong_ = false;
    int phonetic_ = 0;
    std::string text_;
};

// Parses "A1" or "A1:C3" into a range whose first corner is the smaller one, so "C3:A1" yields the
// same range as "A1:C3". A single cell becomes a one-cell range.
bool ParseRange(std::string_view ref, CellRange& r) {
    std::size_t colon = ref.find(':');
    std::uint32_t r1, c1, r2, c2;
    if (!ParseCellName(ref.substr(0, colon), r1, c1)) return false;
    if (colon == std::string_view::npos) {
        r2 = r1;
        c2 = c1;
    } else if (!ParseCellName(ref.substr(colon + 1), r2, c2)) {
        return false;
    }
    r = CellRange{std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
    return true;
}

// Streams one worksheet. Cells inside sheetData are built up in a row buffer, and each row is
// copied into the sheet when it closes; merges are collected, and the dimension ref is only
// checked. Shared strings and style formats arrive as index tables built earlier, and the cell
// budget is shared by all sheets of the workbook.
class SheetHandler : public XmlHandler {
public:
    SheetHandler(Workbook& wb, Sheet& sheet, const std::vector<std::uint32_t>& sst,
                 const std::vector<std::uint32_t>& styles, std::uint64_t& cellBudget)
        : wb_(wb), sheet_(sheet), sst_(sst), styles_(styles), cellBudget_(cellBudget) {}

    void Start(std::string_view name, const char** attrs) override {
        if (name == "c" && inData_) {
            StartCell(attrs);
        } else if (name == "v" && inCell_) {
            collecting_ = true;
            value_.clear();
            hasValue_ = true;
        } else if (name == "is" && inCell_) {
            inInline_ = true;
            value_.clear();
            hasValue_ = true;
        } else if (name == "rPh" && inInline_) {
            ++phonetic_;
        } else if (name == "t" && inInline_ && phonetic_ == 0) {
            collecting_ = true;
        } else if (name == "row" && inData_) {
            StartRow(attrs);
        } else if (name == "sheetData") {
            inData_ = true;
        } else if (name == "dimension") {
            const char* ref = Attr(attrs, "ref");
            CellRange r;
            if (ref != nullptr && !ParseRange(ref, r))
                throw EWorkbookError("La hoja \"" + sheet_.name + "\" declara un tamaño imposible (" +
                                     std::string(ref) + ").");
        } else if (name == "mergeCell") {
            const char* ref = Attr(attrs, "ref");
            CellRange r;
            if (ref == nullptr || !ParseRange(ref, r))
                throw EWorkbookError("La hoja \"" + sheet_.name + "\" tiene un rango combinado no válido.");
            if (sheet_.merges.size() >= 1000000)
                throw EWorkbookError("La hoja \"" + sheet_.name + "\" tiene demasiados rangos combinados.");
            sheet_.merges.push_back(r);
        }
    }

    void End(std::string_view name) override {
        if (name == "c" && inCell_) {
            EndCell();
        } else if (name == "v") {
            collecting_ = false;
        } else if (name == "t" && inInline_) {
            collecting_ = false;
        } else if (name == "rPh" && inInline_) {
            if (phonetic_ > 0) --phonetic_;
        } else if (name == "is") {
            inInline_ = false;
            collecting_ = false;
        } else if (name == "row" && inRow_) {
            inRow_ = false;
            // Each row gets exactly its cells; the buffer stays for the next row.
            if (!rowCells_.empty()) {
                wb_.ChargeRow(rowCells_.size());
                sheet_.rows.push_back(Row{rowNumber_, std::vector<Cell>(rowCells_.begin(), rowCells_.end())});
            }
            rowCells_.clear();
        } else if (name == "sheetData") {
            inData_ = false;
        }
    }

    // Gathers text while inside v or inside a t of an inline string. It uses the same cap as
    // shared strings, and overlong_ records that the value was cut off.
    void Text(std::string_view t) override {
        if (!collecting_ || overlong_) return;
        if (value_.size() + t.size() > kMaxRawText) {
            overlong_ = true;
            value_.clear();
        } else {
            value_.append(t);
        }
    }

private:
    [[noreturn]] void Bad(const std::string& what) { throw EWorkbookError("La hoja \"" + sheet_.name + "\" " + what); }

    // A row without r is numbered one past the previous row. With r, the value must be a whole
    // decimal from 1 to kMaxRows with nothing after it, so "12a" and "0" both fail.
    void StartRow(const char** attrs) {
        const char* r = Attr(attrs, "r");
        std::uint32_t n = rowNumber_ + 1;
        rowHasNumber_ = r != nullptr;
        if (r != nullptr) {
            char* end = nullptr;
            unsigned long v = std::strtoul(r, &end, 10);
            if (end == r || *end != '\0' || v < 1 || v > kMaxRows)
                Bad("tiene una fila fuera de los límites (" + std::string(r) + ").");
            n = static_cast<std::uint32_t>(v);
        }
        // This check is reached when rows without r keep counting past kMaxRows.
        if (n > kMaxRows) Bad("tiene más filas de las admitidas.");
        rowNumber_ = n;
        column_ = 0;
        inRow_ = true;
        rowCells_.clear();
    }

    void StartCell(const char** attrs) {
        // A c outside any row opens a row numbered one past the previous row, with rowHasNumber_
        // false.
        if (!inRow_) StartRow(nullptr);
        const char* r = nullptr;
        const char* t = nullptr;
        const char* s = nullptr;
        for (const char** a = attrs; *a != nullptr; a += 2) {
            std::string_view n = LocalName(a[0]);
            if (n == "r") r = a[1];
            else if (n == "t") t = a[1];
            else if (n == "s") s = a[1];
        }
        // Without r, a cell takes the column after the previous cell, starting at 1 in each row.
        std::uint32_t col = column_ + 1;
        if (r != nullptr) {
            std::uint32_t row;
            if (!ParseCellName(r, row, col))
                Bad("tiene una celda con una referencia no válida (" + std::string(r) + ").");
            // A cell whose reference names another row is refused, with one exception: the first
            // cell of a row that had no r. That row adopts the cell's row if it is higher, so an
            // implicit row 5 whose first cell is "B9" becomes row 9.
            if (row != rowNumber_) {
                if (!rowHasNumber_ && rowCells_.empty() && row > rowNumber_) rowNumber_ = row;
                else Bad("tiene la celda " + std::string(r) + " fuera de su fila.");
            }
        }
        if (col > kMaxColumns) Bad("tiene más columnas de las admitidas.");
        column_ = col;
        // Each cell starts from a default Cell. A style number beyond the cellXfs list falls back
        // to format 0.
        cell_ = Cell{};
        cell_.column = col;
        if (s != nullptr) {
            unsigned long xf = std::strtoul(s, nullptr, 10);
            cell_.style = xf < styles_.size() ? styles_[xf] : 0;
        }
        // A cell with no t attribute is read as a number.
        type_ = t != nullptr ? t : "n";
        inCell_ = true;
        hasValue_ = false;
        overlong_ = false;
        value_.clear();
        // Touch runs for every cell, including cells with no value that never reach the row.
        sheet_.Touch(rowNumber_, col);
    }

    void EndCell() {
        inCell_ = false;
        collecting_ = false;
        // A cell with neither v nor is is left out of the row and costs no budget.
        if (!hasValue_) return;
        // A cut-off value is an error for non-text types. For text types it is reported as too
        // long further down.
        if (overlong_ && type_ != "str" && type_ != "inlineStr")
            Bad("tiene un valor no válido en la celda " + ColumnName(cell_.column) + std::to_string(rowNumber_) + ".");
        if (type_ == "s") {
            std::uint64_t idx = 0;
            // The index must be plain decimal and fall inside the shared-string table. An overlong
            // shared string is reported here, against this cell.
            auto res = std::from_chars(value_.data(), value_.data() + value_.size(), idx);
            if (res.ec != std::errc() || idx >= sst_.size())
                Bad("hace referencia a una cadena compartida que no existe (" + value_.substr(0, 40) + ").");
            if (sst_[static_cast<std::size_t>(idx)] == kOverlongText)
                CellTextTooLong(sheet_.name, rowNumber_, cell_.column);
            cell_.kind = CellKind::Text;
            cell_.text = sst_[static_cast<std::size_t>(idx)];
        } else if (type_ == "str" || type_ == "inlineStr") {
            std::string text = overlong_ ? std::string() : DecodeEscapes(value_);
            if (overlong_ || TextUnits(text) > kMaxCellText) CellTextTooLong(sheet_.name, rowNumber_, cell_.column);
            cell_.kind = CellKind::Text;
            cell_.text = wb_.AddText(std::move(text));
        } else if (type_ == "b") {
            cell_.kind = CellKind::Boolean;
            // Only "1" and "true" count as true; any other text is false.
            cell_.number = (value_ == "1" || value_ == "true") ? 1 : 0;
        } else if (type_ == "e") {
            cell_.kind = CellKind::Error;
            cell_.text = wb_.AddText(SpanishErrorText(value_));
        } else if (type_ == "d") {
            // A value shaped "HH:MM..." is a time only, with no date to shift between systems.
            bool timeOnly = value_.size() >= 3 && value_[2] == ':';
            // Through a local: a cell's number is packed and may not be bound to a reference.
            double serial = 0;
            // ParseIsoDateTime fills serial. In the 1904 system a date is shifted by subtracting
            // 1462, and a negative result is refused.
            if (!ParseIsoDateTime(value_, serial, true) ||
                (wb_.dates.kind == DateSystem::Excel1904 && !timeOnly && (serial -= 1462) < 0))
                Bad("tiene una fecha no válida (" + value_.substr(0, 40) + ").");
            cell_.number = serial;
        } else {
            // Strips leading spaces and plus signs, which from_chars does not accept, and trailing
            // spaces. from_chars must then consume the whole rest, so "1.5x" fails.
            std::string_view v = value_;
            while (!v.empty() && (v.front() == ' ' || v.front() == '+')) v.remove_prefix(1);
            while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
            // A value that is empty after trimming leaves the cell out and charges no budget.
            if (v.empty()) return;
            double number = 0;
            auto res = std::from_chars(v.data(), v.data() + v.size(), number);
            if (res.ec != std::errc() || res.ptr != v.data() + v.size())
                Bad("tiene un valor numérico no válido (" + value_.substr(0, 40) + ").");
            cell_.number = number;
        }
        // The budget counts valued cells across all sheets. It is checked before the decrement so
        // it cannot wrap below zero.
        if (cellBudget_ == 0) throw EWorkbookError("El libro tiene demasiadas celdas.");
        --cellBudget_;
        rowCells_.push_back(cell_);
    }

    Workbook& wb_;
    Sheet& sheet_;
    const std::vector<std::uint32_t>& sst_;
    const std::vector<std::uint32_t>& styles_;
    std::uint64_t& cellBudget_;
    bool inData_ = false, inRow_ = false, inCell_ = false, inInline_ = false, collecting_ = false, hasValue_ = false;
    bool rowHasNumber_ = false, overlong_ = false;
    int phonetic_ = 0;
    std::uint32_t rowNumber_ = 0, column_ = 0;
    std::vector<Cell> rowCells_;
    Cell cell_;
    std::string type_, value_;
};

}  // namespace

std::unique_ptr<Workbook> ReadXlsx(std::string_view bytes, const LoadLimits& limits) {
    // The zip is opened with the inflated-size limit, then read like any other archive.
    ZipArchive zip(bytes, limits.maxInflatedBytes);
    return ReadXlsx(zip, limits);
}

// The order matters: package rels, the workbook part and its rels, workbook.xml for the sheets and
// date system, then styles and shared strings. All of these come before any sheet, since cells
// index into both tables and read the date system.
std::unique_ptr<Workbook> ReadXlsx(ZipArchive& zip, const LoadLimits& limits) {
    auto wb = std::make_unique<Workbook>();

    // Used when the package rels name no officeDocument. If several do, the last in Id order wins,
    // since std::map iterates sorted by key.
    std::string workbookPart = "xl/workbook.xml";
    for (const auto& [id, rel] : ReadRels(zip, "_rels/.rels"))
        if (EndsWith(rel.type, "/officeDocument")) workbookPart = ResolvePath("", rel.target);
    if (!zip.Has(workbookPart)) throw EWorkbookError("El archivo no contiene la parte principal de un libro de Excel.");
    std::string base = DirOf(workbookPart);
    auto rels = ReadRels(zip, RelsOf(workbookPart));

    WorkbookHandler wh;
    wh.Parse(zip, workbookPart);
    if (wh.date1904) wb->dates.kind = DateSystem::Excel1904;

    // Styles: each cell style's number format, as an index into the workbook's formats.
    std::vector<std::uint32_t> styleFormats;
    // Only the first styles relationship in Id order is used. If its part is absent, no styles are
    // read and every s attribute falls back to format 0.
    for (const auto& [id, rel] : rels) {
        if (!EndsWith(rel.type, "/styles")) continue;
        std::string part = ResolvePath(base, rel.target);
        if (!zip.Has(part)) break;
        StylesHandler sh;
        sh.Parse(zip, part);
        // Formats are deduplicated by code, so styles sharing a code share one workbook format.
        // "General" maps to 0 without being appended.
        std::unordered_map<std::string, std::uint32_t> seen{{"General", 0}};
        for (unsigned fid : sh.xfFormatIds) {
            auto it = sh.custom.find(fid);
            // A custom code wins over the built-in code for the same id.
            std::string code = it != sh.custom.end() ? it->second : BuiltinFormatCode(fid);
            auto s = seen.find(code);
            if (s == seen.end()) {
                s = seen.emplace(code, wb->AppendFormat(code)).first;
            }
            styleFormats.push_back(s->second);
        }
        break;
    }

    std::vector<std::uint32_t> sst;
    for (const auto& [id, rel] : rels) {
        if (!EndsWith(rel.type, "/sharedStrings")) continue;
        std::string part = ResolvePath(base, rel.target);
        // When the shared-strings part is absent, sst stays empty and any s cell fails with the
        // missing-string error.
        if (!zip.Has(part)) break;
        SharedStringsHandler ssh(*wb, limits.maxCells);
        ssh.Parse(zip, part);
        sst = std::move(ssh.index);
        break;
    }

    std::uint64_t cellBudget = limits.maxCells;
    for (const SheetEntry& e : wh.sheets) {
        auto it = rels.find(e.relId);
        // Every sheet entry must have a relationship, even one that turns out not to be a
        // worksheet.
        if (it == rels.end()) throw EWorkbookError("La hoja \"" + e.name + "\" no se encuentra en el libro.");
        // Chart sheets, dialog and macro sheets hold no cells.
        if (!EndsWith(it->second.type, "/worksheet")) continue;
        std::string part = ResolvePath(base, it->second.target);
        if (!zip.Has(part)) throw EWorkbookError("Falta la hoja \"" + e.name + "\" en el libro.");
        wb->sheets.emplace_back();
        Sheet& sheet = wb->sheets.back();
        sheet.name = e.name;
        SheetHandler h(*wb, sheet, sst, styleFormats, cellBudget);
        h.Parse(zip, part);
        sheet.Finish();
    }
    return wb;
}

}  // namespace workbook
