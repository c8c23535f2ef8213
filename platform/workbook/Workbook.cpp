#include "Workbook.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>

#include <cerrno>

#include "AnsiString.h"
#include "CompoundFile.h"
#include "NumberFormat.h"
#include "SysUtils.h"
#include "ZipArchive.h"

namespace workbook {

// --- cell names ----------------------------------------------------------------

bool ParseCellName(std::string_view name, std::uint32_t& row, std::uint32_t& column) {
    std::size_t i = 0;
    std::uint64_t col = 0, r = 0;
    while (i < name.size() && i < 4) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') break;
        col = col * 26 + static_cast<std::uint64_t>(c - 'A' + 1);
        ++i;
    }
    if (i == 0 || col > kMaxColumns) return false;
    std::size_t digitsStart = i;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9' && i - digitsStart < 8) {
        r = r * 10 + static_cast<std::uint64_t>(name[i] - '0');
        ++i;
    }
    if (i == digitsStart || i != name.size() || name[digitsStart] == '0' || r > kMaxRows) return false;
    row = static_cast<std::uint32_t>(r);
    column = static_cast<std::uint32_t>(col);
    return true;
}

std::string ColumnName(std::uint32_t column) {
    std::string s;
    while (column > 0) {
        std::uint32_t m = (column - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + m));
        column = (column - 1) / 26;
    }
    return s;
}

std::uint64_t TextUnits(std::string_view utf8) {
    std::uint64_t n = 0;
    for (char ch : utf8) {
        auto c = static_cast<unsigned char>(ch);
        if ((c & 0xC0) != 0x80) ++n;
        if (c >= 0xF0) ++n;
    }
    return n;
}

void CellTextTooLong(const std::string& sheet, std::uint32_t row, std::uint32_t column) {
    throw EWorkbookError("La hoja \"" + sheet + "\" tiene en la celda " + ColumnName(column) + std::to_string(row) +
                         " un texto de más de 32.767 caracteres.");
}

// --- ISO dates ------------------------------------------------------------------

namespace {

// Exactly n digits at i.
bool Digits(std::string_view s, std::size_t& i, std::size_t n, int& out) {
    if (s.size() - i < n) return false;
    out = 0;
    for (std::size_t k = 0; k < n; ++k, ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// "HH:MM[:SS[.fff]]" at i, as seconds of the day. Lenient, as an OpenDocument
// reader takes it: a comma before the fraction too, and 24:00:00 for the end
// of the day (the next day's start).
bool IsoTime(std::string_view s, std::size_t& i, double& seconds, bool lenient = false) {
    int h = 0, mi = 0, sec = 0;
    if (!Digits(s, i, 2, h) || i >= s.size() || s[i++] != ':' || !Digits(s, i, 2, mi)) return false;
    double fraction = 0;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!Digits(s, i, 2, sec)) return false;
        if (i < s.size() && (s[i] == '.' || (lenient && s[i] == ','))) {
            ++i;
            double scale = 0.1;
            std::size_t start = i;
            for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10) fraction += (s[i] - '0') * scale;
            if (i == start) return false;
        }
    }
    if (lenient && h == 24 && mi == 0 && sec == 0 && fraction == 0) {
        seconds = 86400;
        return true;
    }
    if (h > 23 || mi > 59 || sec > 59) return false;
    seconds = h * 3600.0 + mi * 60.0 + sec + fraction;
    return true;
}

// A time zone after an OpenDocument date: "Z", "+01:00", "-0500" or "+01".
void SkipZone(std::string_view s, std::size_t& i) {
    if (i < s.size() && s[i] == 'Z') {
        ++i;
        return;
    }
    if (i >= s.size() || (s[i] != '+' && s[i] != '-')) return;
    std::size_t k = i + 1;
    int hours = 0, minutes = 0;
    if (!Digits(s, k, 2, hours) || hours > 14) return;
    if (k < s.size() && s[k] == ':') ++k;
    if (k < s.size() && !Digits(s, k, 2, minutes)) return;
    if (minutes > 59) return;
    i = k;
}

// "2021-03-15[T10:30:00[.5]][Z]" to a TDateTime; false when malformed or no day of the calendar.
// Lenient also takes what IsoTime does, blanks around the value, a lower-case
// "t" and any time zone, which is ignored: the date and time are the wall
// clock's as written.
bool IsoDateTime(std::string_view s, double& dateTime, int& year, bool lenient = false) {
    if (lenient) {
        // Blanks around the value and a lower-case "t", as other programs write it.
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        while (!s.empty() && blank(s.front())) s.remove_prefix(1);
        while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    }
    std::size_t i = 0;
    double seconds = 0;
    int y = 0, mo = 0, d = 0;
    if (!Digits(s, i, 4, y) || i >= s.size() || s[i++] != '-' || !Digits(s, i, 2, mo) || i >= s.size() ||
        s[i++] != '-' || !Digits(s, i, 2, d))
        return false;
    if (i < s.size() && (s[i] == 'T' || (lenient && s[i] == 't'))) {
        ++i;
        if (!IsoTime(s, i, seconds, lenient)) return false;
    }
    if (lenient) SkipZone(s, i);
    else if (i < s.size() && s[i] == 'Z') ++i;
    TDateTime dt;
    if (i != s.size() || !TryEncodeDate(y, mo, d, dt)) return false;
    year = y;
    // Before 30/12/1899 TDateTime counts the time of the day backwards; the
    // value here always counts it forward in its day.
    dateTime = dt + seconds / 86400.0;
    return true;
}

}  // namespace

bool ParseIsoDateTime(std::string_view s, double& serial, bool allowTimeOnly) {
    std::size_t i = 0;
    double seconds = 0;
    if (allowTimeOnly && s.size() >= 3 && s[2] == ':') {
        if (!IsoTime(s, i, seconds) || i != s.size()) return false;
        serial = seconds / 86400.0;
        return true;
    }
    double dt = 0;
    int year = 0;
    if (!IsoDateTime(s, dt, year) || year < 1900) return false;
    if (dt < 61) dt -= 1;  // the 1900 system's missing 29 February
    serial = dt;
    return true;
}

bool ParseIsoCalendarDateTime(std::string_view s, double& dateTime) {
    int year = 0;
    return IsoDateTime(s, dateTime, year, true);
}

bool ParseIsoDuration(std::string_view s, double& days) {
    std::size_t i = 0;
    bool negative = !s.empty() && s[0] == '-';
    if (negative) ++i;
    if (i >= s.size() || s[i++] != 'P') return false;
    double total = 0;
    bool inTime = false, any = false;
    while (i < s.size()) {
        if (s[i] == 'T' && !inTime) {
            inTime = true;
            ++i;
            continue;
        }
        double n = 0;
        std::size_t start = i;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            if (i - start >= 12) return false;
            n = n * 10 + (s[i] - '0');
        }
        if (i < s.size() && s[i] == '.' && inTime) {
            double scale = 0.1;
            for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10) n += (s[i] - '0') * scale;
        }
        if (i == start || i >= s.size()) return false;
        char unit = s[i++];
        if (!inTime && unit == 'D') total += n * 86400;
        else if (inTime && unit == 'H') total += n * 3600;
        else if (inTime && unit == 'M') total += n * 60;
        else if (inTime && unit == 'S') total += n;
        else return false;
        any = true;
    }
    days = total / 86400;
    if (!any || days > 2958465) return false;  // 31/12/9999
    if (negative) days = -days;
    return true;
}

// --- error values --------------------------------------------------------------

namespace {
// The Spanish text of an error value given in either language.
std::optional<std::string_view> SpanishErrorOf(std::string_view code) {
    static constexpr std::pair<std::string_view, std::string_view> kErrors[] = {
        {"#NULL!", "#¡NULO!"},   {"#DIV/0!", "#¡DIV/0!"}, {"#VALUE!", "#¡VALOR!"}, {"#REF!", "#¡REF!"},
        {"#NAME?", "#¿NOMBRE?"}, {"#NUM!", "#¡NUM!"},     {"#N/A", "#N/A"}};
    auto same = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
            if (x != b[i]) return false;
        }
        return true;
    };
    std::string_view trimmed = code;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    for (const auto& [english, spanish] : kErrors)
        if (same(trimmed, english) || same(trimmed, spanish)) return spanish;
    return std::nullopt;
}
}  // namespace

std::string SpanishErrorText(std::string_view code) {
    const std::optional<std::string_view> spanish = SpanishErrorOf(code);
    return std::string(spanish ? *spanish : code);
}

bool IsErrorText(std::string_view text) { return SpanishErrorOf(text).has_value(); }

// --- sheet ---------------------------------------------------------------------

void Sheet::Touch(std::uint32_t row, std::uint32_t column) {
    if (!hasExtent_) {
        minRow_ = maxRow_ = row;
        minCol_ = maxCol_ = column;
        hasExtent_ = true;
        return;
    }
    minRow_ = std::min(minRow_, row);
    maxRow_ = std::max(maxRow_, row);
    minCol_ = std::min(minCol_, column);
    maxCol_ = std::max(maxCol_, column);
}

void Sheet::Finish() {
    auto byRow = [](const Row& a, const Row& b) { return a.row < b.row; };
    if (!std::is_sorted(rows.begin(), rows.end(), byRow)) std::stable_sort(rows.begin(), rows.end(), byRow);
    // Merge rows that a file listed twice, so lookups find every cell.
    std::vector<Row> merged;
    bool needMerge = false;
    for (std::size_t i = 1; i < rows.size(); ++i) needMerge = needMerge || rows[i].row == rows[i - 1].row;
    if (needMerge) {
        for (Row& r : rows) {
            if (!merged.empty() && merged.back().row == r.row) {
                for (Cell& c : r.cells) merged.back().cells.push_back(c);
            } else {
                merged.push_back(std::move(r));
            }
        }
        rows = std::move(merged);
    }
    auto byCol = [](const Cell& a, const Cell& b) { return a.column < b.column; };
    for (Row& r : rows) {
        if (!std::is_sorted(r.cells.begin(), r.cells.end(), byCol))
            std::stable_sort(r.cells.begin(), r.cells.end(), byCol);
        // A cell given twice keeps its last value.
        auto last = std::unique(r.cells.rbegin(), r.cells.rend(),
                                [](const Cell& a, const Cell& b) { return a.column == b.column; });
        r.cells.erase(r.cells.begin(), last.base());
    }
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const Row& r) { return r.cells.empty(); }), rows.end());
}

const Row* Sheet::FindRow(std::uint32_t row) const {
    auto it = std::lower_bound(rows.begin(), rows.end(), row, [](const Row& r, std::uint32_t v) { return r.row < v; });
    return (it != rows.end() && it->row == row) ? &*it : nullptr;
}

Row* Sheet::FindRow(std::uint32_t row) { return const_cast<Row*>(static_cast<const Sheet*>(this)->FindRow(row)); }

const Cell* Sheet::Find(std::uint32_t row, std::uint32_t column) const {
    const Row* r = FindRow(row);
    if (r == nullptr) return nullptr;
    auto it = std::lower_bound(r->cells.begin(), r->cells.end(), column,
                               [](const Cell& c, std::uint32_t v) { return c.column < v; });
    return (it != r->cells.end() && it->column == column) ? &*it : nullptr;
}

bool Sheet::IsEmptyCell(std::uint32_t row, std::uint32_t column) const { return Find(row, column) == nullptr; }

CellRange Sheet::UsedRange() const {
    bool any = hasExtent_;
    CellRange r{minRow_, minCol_, maxRow_, maxCol_};
    for (const CellRange& m : merges) {
        if (!any) {
            r = m;
            any = true;
            continue;
        }
        r.firstRow = std::min(r.firstRow, m.firstRow);
        r.firstColumn = std::min(r.firstColumn, m.firstColumn);
        r.lastRow = std::max(r.lastRow, m.lastRow);
        r.lastColumn = std::max(r.lastColumn, m.lastColumn);
    }
    if (!any) return CellRange{};
    return r;
}

CellRange Sheet::CurrentRegion(std::uint32_t row, std::uint32_t column) const {
    CellRange r{row, column, row, column};
    auto rowHasCell = [&](std::uint32_t rr, std::uint32_t c1, std::uint32_t c2) {
        const Row* x = FindRow(rr);
        if (x == nullptr) return false;
        auto it = std::lower_bound(x->cells.begin(), x->cells.end(), c1,
                                   [](const Cell& c, std::uint32_t v) { return c.column < v; });
        return it != x->cells.end() && it->column <= c2;
    };
    auto columnHasCell = [&](std::uint32_t c, std::uint32_t r1, std::uint32_t r2) {
        auto it =
            std::lower_bound(rows.begin(), rows.end(), r1, [](const Row& x, std::uint32_t v) { return x.row < v; });
        for (; it != rows.end() && it->row <= r2; ++it) {
            auto ct = std::lower_bound(it->cells.begin(), it->cells.end(), c,
                                       [](const Cell& x, std::uint32_t v) { return x.column < v; });
            if (ct != it->cells.end() && ct->column == c) return true;
        }
        return false;
    };
    bool changed = true;
    while (changed) {
        changed = false;
        std::uint32_t c1 = r.firstColumn > 1 ? r.firstColumn - 1 : 1;
        std::uint32_t c2 = std::min(r.lastColumn + 1, kMaxColumns);
        // Each side grows as far as it can at once: a tall or wide region takes
        // a few passes, not one pass per row (which made it quadratic).
        while (r.firstRow > 1 && rowHasCell(r.firstRow - 1, c1, c2)) {
            --r.firstRow;
            changed = true;
        }
        while (r.lastRow < kMaxRows && rowHasCell(r.lastRow + 1, c1, c2)) {
            ++r.lastRow;
            changed = true;
        }
        std::uint32_t r1 = r.firstRow > 1 ? r.firstRow - 1 : 1;
        std::uint32_t r2 = std::min(r.lastRow + 1, kMaxRows);
        while (r.firstColumn > 1 && columnHasCell(r.firstColumn - 1, r1, r2)) {
            --r.firstColumn;
            changed = true;
        }
        while (r.lastColumn < kMaxColumns && columnHasCell(r.lastColumn + 1, r1, r2)) {
            ++r.lastColumn;
            changed = true;
        }
    }
    return r;
}

void Sheet::DeleteRow(std::uint32_t row) {
    auto it = std::lower_bound(rows.begin(), rows.end(), row, [](const Row& r, std::uint32_t v) { return r.row < v; });
    if (it != rows.end() && it->row == row) it = rows.erase(it);
    for (; it != rows.end(); ++it) --it->row;

    if (hasExtent_) {
        if (row < minRow_) {
            --minRow_;
            --maxRow_;
        } else if (row <= maxRow_) {
            if (minRow_ == maxRow_) hasExtent_ = false;
            else --maxRow_;
        }
    }
    std::vector<CellRange> kept;
    for (CellRange m : merges) {
        if (m.firstRow == row && m.lastRow == row) continue;
        if (m.firstRow > row) --m.firstRow;
        if (m.lastRow >= row) --m.lastRow;
        kept.push_back(m);
    }
    merges = std::move(kept);
}

// --- workbook ------------------------------------------------------------------

Workbook::Workbook() { formats.push_back("General"); }
Workbook::~Workbook() = default;

std::unique_ptr<Workbook> Workbook::Copy() const {
    auto copy = std::make_unique<Workbook>();
    copy->sheets = sheets;
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        copy->pages_.push_back(std::make_unique_for_overwrite<char[]>(kPage));
        const std::uint64_t start = std::uint64_t{p} * kPage;
        std::memcpy(copy->pages_.back().get(), pages_[p].get(), std::min<std::uint64_t>(kPage, used_ - start));
    }
    for (std::size_t c = 0; c < ends_.size(); ++c) {
        copy->ends_.push_back(std::make_unique_for_overwrite<std::uint32_t[]>(kEndsChunk));
        std::memcpy(copy->ends_.back().get(), ends_[c].get(), kEndsChunk * sizeof(std::uint32_t));
    }
    copy->large_ = large_;
    copy->count_ = count_;
    copy->used_ = used_;
    copy->memory_ = memory_;
    copy->formats = formats;
    copy->dates = dates;
    copy->textExport = textExport;
    return copy;
}

void Workbook::Charge(std::uint64_t bytes) {
    memory_ += bytes;
    if (memory_ > kMaxBookMemory)
        throw EWorkbookError("El libro es demasiado grande: sus celdas y textos ocupan más de " +
                             std::to_string(kMaxBookMemory >> 20) + " MiB.");
}

void Workbook::ChargeRow(std::size_t cells) {
    // The row twice, as the sheet's list of rows doubles its room to grow,
    // and its cells with the heap's own mark on them.
    Charge(2 * sizeof(Row) + 16 + std::uint64_t{cells} * sizeof(Cell));
}

std::uint32_t Workbook::AddText(std::string_view text) {
    if (count_ == UINT32_MAX) throw EWorkbookError("El libro tiene demasiadas cadenas de texto.");
    if (count_ % kEndsChunk == 0) {
        Charge(kEndsChunk * sizeof(std::uint32_t));
        ends_.push_back(std::make_unique_for_overwrite<std::uint32_t[]>(kEndsChunk));
    }
    if (text.size() > kPage) {
        Charge(text.size());
        large_.emplace_back(count_, text);
    } else {
        std::uint64_t at = used_;
        if (at + text.size() > std::uint64_t{pages_.size()} * kPage) {
            // Into a new page, even when the last one has room left for a shorter text.
            Charge(kPage);
            at = std::uint64_t{pages_.size()} * kPage;
            if (at + kPage > UINT32_MAX) throw EWorkbookError("El libro tiene demasiadas cadenas de texto.");
            pages_.push_back(std::make_unique_for_overwrite<char[]>(kPage));
        }
        if (!text.empty()) std::memcpy(pages_[at / kPage].get() + at % kPage, text.data(), text.size());
        used_ = at + text.size();
    }
    ends_[count_ / kEndsChunk][count_ % kEndsChunk] = static_cast<std::uint32_t>(used_);
    return count_++;
}

std::string_view Workbook::Text(std::uint32_t index) const {
    if (index >= count_) return {};
    const std::uint64_t end = ends_[index / kEndsChunk][index % kEndsChunk];
    const std::uint64_t previous = index == 0 ? 0 : ends_[(index - 1) / kEndsChunk][(index - 1) % kEndsChunk];
    if (end == previous) {
        if (large_.empty()) return {};
        auto it = std::lower_bound(large_.begin(), large_.end(), index,
                                   [](const auto& l, std::uint32_t i) { return l.first < i; });
        return it != large_.end() && it->first == index ? std::string_view(it->second) : std::string_view();
    }
    // The text lies in the page of its last character, from where the one
    // before it ended or from the page's start.
    const std::uint64_t page = (end - 1) / kPage;
    const std::uint64_t begin = std::max(previous, page * kPage);
    return {pages_[page].get() + begin % kPage, static_cast<std::size_t>(end - begin)};
}

std::uint32_t Workbook::AddFormat(const std::string& code) {
    for (std::size_t i = 0; i < formats.size(); ++i)
        if (formats[i] == code) return static_cast<std::uint32_t>(i);
    return AppendFormat(code);
}

std::uint32_t Workbook::AppendFormat(std::string code) {
    if (formats.size() >= kMaxFormats) throw EWorkbookError("El libro tiene demasiados formatos de número.");
    formats.push_back(std::move(code));
    return static_cast<std::uint32_t>(formats.size() - 1);
}

std::string Workbook::DisplayText(const Sheet& sheet, std::uint32_t row, std::uint32_t column) const {
    const Cell* c = sheet.Find(row, column);
    return c == nullptr ? std::string() : DisplayText(*c);
}

const NumberFormat& Workbook::Parsed(std::uint32_t style) const {
    std::size_t idx = style < formats.size() ? style : 0;
    if (parsed_.size() < formats.size()) parsed_.resize(formats.size());
    if (!parsed_[idx]) parsed_[idx] = std::make_unique<NumberFormat>(formats[idx]);
    return *parsed_[idx];
}

std::string Workbook::DisplayText(const Cell& cell) const {
    const std::string& code = cell.style < formats.size() ? formats[cell.style] : formats[0];
    switch (cell.kind) {
        case CellKind::Number:
            if (code == "General") return FormatGeneral(cell.number);
            return Parsed(cell.style).Format(cell.number, dates);
        case CellKind::Boolean: return cell.number != 0 ? "VERDADERO" : "FALSO";
        case CellKind::Error: return cell.text < count_ ? std::string(Text(cell.text)) : std::string("#N/A");
        case CellKind::Text: {
            const std::string_view t = cell.text < count_ ? Text(cell.text) : std::string_view(formats[0]);
            // A format's text section applies even without "@": it then shows its own literals.
            if (code == "General") return std::string(t);
            return Parsed(cell.style).FormatText(t);
        }
    }
    return {};
}

Shown Workbook::Shows(const Cell& cell) const {
    if (cell.kind != CellKind::Number) return Shown::Number;
    const std::string& code = cell.style < formats.size() ? formats[cell.style] : formats[0];
    return code == "General" ? Shown::Number : Parsed(cell.style).Shows(cell.number);
}

std::optional<double> Workbook::DateTimeValue(const Cell& cell) const {
    if (cell.kind != CellKind::Number || !std::isfinite(cell.number)) return std::nullopt;
    if (Shows(cell) != Shown::Date) return std::nullopt;
    if (dates.kind == DateSystem::OpenDocument) {
        // The plain calendar; before 30/12/1899 a TDateTime counts the time of
        // the day backwards from the day's start, where the value counts it forward.
        double t = cell.number + dates.nullDate;
        double day = std::floor(t);
        return t < 0 && t != day ? day - (t - day) : t;
    }
    // Excel has no day before its first one.
    if (cell.number < 0) return std::nullopt;
    double serial = cell.number + (dates.kind == DateSystem::Excel1904 ? 1462 : 0);
    // The 1900 system counts a 29 February 1900 (serial 60) that TDateTime does not.
    if (serial >= 61) return serial;
    if (serial >= 60) return std::nullopt;
    return serial + 1;
}

// --- loading -------------------------------------------------------------------

LoadLimits LoadLimits::ForArchiveSize(std::uint64_t bytes) {
    const std::uint64_t MiB = 1024 * 1024;
    LoadLimits l{};
    l.maxInflatedBytes = std::min<std::uint64_t>(4096 * MiB, std::max<std::uint64_t>(64 * MiB, bytes * 250));
    l.maxCells = std::min<std::uint64_t>(16'000'000, std::max<std::uint64_t>(1'000'000, bytes * 20));
    return l;
}

namespace {

enum class Markup { None, Html, Xml, WebArchive, OnlyByteOrderMark };

// Text in UTF-16 or UTF-32, known by its byte-order mark: the common
// spreadsheet saves its "Unicode text" in UTF-16.
bool Wide(unicode::Form form) { return unicode::UnitSize(form) > 1; }

// The start of a text file, looked at through a window that moves along it:
// a UTF-16 or UTF-32 file by its ASCII characters (anything else is '?'),
// letters lower-cased; nothing is held whole, so any amount of blanks before
// the markup costs one pass.
class Head {
public:
    explicit Head(TextBytes& bytes) : bytes_(bytes) {
        std::string start(bytes.Read(0, 260));
        form_ = unicode::MarkedForm(start);
        offset_ = unicode::MarkSize(form_);
        size_ = static_cast<std::size_t>((bytes.Size() - offset_) / unicode::UnitSize(form_));
    }
    bool Marked() const { return form_ != unicode::Form::None; }
    std::size_t size() const { return size_; }
    char operator[](std::size_t i) const {
        const std::size_t unit = unicode::UnitSize(form_);
        const std::uint64_t at = offset_ + static_cast<std::uint64_t>(i) * unit;
        if (at < windowAt_ || at + unit > windowAt_ + window_.size()) {
            window_.assign(bytes_.Read(at, 65536));
            windowAt_ = at;
        }
        char32_t u = unicode::UnitAt(window_, static_cast<std::size_t>(at - windowAt_), form_);
        char c = !Wide(form_) || u < 0x80 ? static_cast<char>(u) : '?';
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    bool StartsWith(std::size_t at, std::string_view what) const {
        if (at > size() || size() - at < what.size()) return false;
        for (std::size_t k = 0; k < what.size(); ++k)
            if ((*this)[at + k] != what[k]) return false;
        return true;
    }
    // Where `what` (lower case) next occurs from `from`, or npos.
    std::size_t Find(std::string_view what, std::size_t from) const {
        for (std::size_t i = from; i < size(); ++i)
            if ((*this)[i] == what[0] && StartsWith(i, what)) return i;
        return std::string_view::npos;
    }

private:
    TextBytes& bytes_;
    unicode::Form form_;
    std::uint64_t offset_ = 0;
    std::size_t size_ = 0;
    mutable std::string window_;
    mutable std::uint64_t windowAt_ = 0;
};

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// A single-file web page (MHTML) starts with mail headers: MIME-Version, or a
// multipart/related content type, before the first empty line.
bool IsWebArchive(const Head& head) {
    std::size_t i = 0, n = head.size();
    while (i < n) {
        std::size_t end = i;
        // A mail header line holds at most 998 characters: a longer line
        // (a one-line text file) is no header, however long it goes on.
        while (end < n && head[end] != '\n' && head[end] != '\r' && end - i <= 998) ++end;
        if (end - i > 998) return false;
        if (end == i) return false;  // the headers' end
        if (i == 0 && Blank(head[i])) return false;
        if (!Blank(head[i])) {
            std::size_t colon = i;
            while (colon < end && head[colon] > ' ' && head[colon] < 0x7F && head[colon] != ':') ++colon;
            if (colon == i || colon == end || head[colon] != ':') return false;  // not a header line
            if (head.StartsWith(i, "mime-version:")) return true;
            if (head.StartsWith(i, "content-type:")) {
                std::size_t v = colon + 1;
                while (v < end && Blank(head[v])) ++v;
                if (head.StartsWith(v, "multipart/related")) return true;
            }
        }
        i = end;
        if (i < n && head[i] == '\r') ++i;
        if (i < n && head[i] == '\n') ++i;
    }
    return false;
}

// What a text file holds when it begins with markup: bank and accounting
// programs export web pages and XML spreadsheets under the name ".xls". Only
// real markup counts: after blanks, the XML declaration, comments or a
// document type, an element that web pages or XML spreadsheets start with
// ("<Fecha>;<Importe>" is the header of a text file, not an element).
Markup MarkupAtStart(TextBytes& bytes) {
    Head head(bytes);
    if (head.Marked() && head.size() == 0) return Markup::OnlyByteOrderMark;
    if (IsWebArchive(head)) return Markup::WebArchive;
    std::size_t i = 0, n = head.size();
    bool declared = false;  // an XML declaration, a comment or a document type was seen
    auto none = [&] { return declared ? Markup::Xml : Markup::None; };
    while (true) {
        while (i < n && Blank(head[i])) ++i;
        if (i >= n || head[i] != '<') return none();
        if (head.StartsWith(i, "<?")) {
            declared = declared || head.StartsWith(i, "<?xml");
            std::size_t end = head.Find("?>", i);
            if (end == std::string_view::npos) return none();
            i = end + 2;
        } else if (head.StartsWith(i, "<!--")) {
            std::size_t end = head.Find("-->", i + 4);
            if (end == std::string_view::npos) return none();
            declared = true;
            i = end + 3;
        } else if (head.StartsWith(i, "<!doctype")) {
            std::size_t at = i + 9;
            while (at < n && Blank(head[at])) ++at;
            if (head.StartsWith(at, "html")) return Markup::Html;
            declared = true;
            std::size_t end = head.Find(">", i);
            if (end == std::string_view::npos) return Markup::Xml;
            i = end + 1;
        } else {
            // The first element: a name followed by ">" or a blank.
            std::size_t start = ++i, colon = std::string_view::npos;
            auto nameChar = [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':';
            };
            while (i < n && i - start < 64 && nameChar(head[i])) {
                if (head[i] == ':') colon = i;
                ++i;
            }
            if (i == start || !std::isalpha(static_cast<unsigned char>(head[start])) || i >= n ||
                (!Blank(head[i]) && head[i] != '>'))
                return none();
            std::string name;
            for (std::size_t k = colon == std::string_view::npos ? start : colon + 1; k < i; ++k) name += head[k];
            static const char* const kHtml[] = {"html", "head", "body",  "meta", "title",  "table",  "tr",
                                                "td",   "th",   "tbody", "div",  "style",  "script", "link",
                                                "base", "font", "p",     "br",   "center", "pre",    "form"};
            for (const char* tag : kHtml)
                if (name == tag) return Markup::Html;
            // XML spreadsheets (Excel 2003, flat OpenDocument), any name in a
            // namespace, or one declaring its namespace.
            static const char* const kXml[] = {"workbook", "worksheet", "document", "document-content"};
            for (const char* tag : kXml)
                if (name == tag) return Markup::Xml;
            if (colon != std::string_view::npos) return Markup::Xml;
            std::size_t at = i;
            while (at < n && Blank(head[at])) ++at;
            if (at > i && head.StartsWith(at, "xmlns")) return Markup::Xml;
            return none();
        }
    }
}

// Judged on the start of the text, in UTF-8 when it is UTF-16 or UTF-32.
bool LooksLikeText(TextBytes& source) {
    std::string start(source.Read(0, 260));
    unicode::Form form = unicode::MarkedForm(start);
    std::string decoded;
    std::string_view bytes = source.Read(0, 65536);
    if (Wide(form)) {
        unicode::Decoder(form).Decode(source.Read(0, 65536 * unicode::UnitSize(form)), true, decoded);
        bytes = decoded;
    }
    std::size_t n = std::min<std::size_t>(bytes.size(), 65536);
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != 0x1A) return false;
    }
    return true;
}

std::unique_ptr<Workbook> DispatchZip(ZipArchive& zip, const LoadLimits& limits) {
    if (zip.Has("xl/workbook.bin"))
        throw EWorkbookError("Los libros binarios de Excel (.xlsb) no se pueden leer; guárdelo como .xlsx.");
    if (zip.Has("content.xml") && (zip.Has("mimetype") || zip.Has("META-INF/manifest.xml")))
        return ReadOds(zip, limits);
    if (zip.Has("[Content_Types].xml") || zip.Has("xl/workbook.xml")) return ReadXlsx(zip, limits);
    throw EWorkbookError("El archivo comprimido no contiene un libro de Excel ni una hoja de cálculo.");
}

// What the file's name says it is: a text file under the name of a zipped
// workbook is no workbook at all, while text under ".xls" is what many
// programs export.
enum class NamedAs { Other, Xlsx, Xlsm, Ods };

NamedAs NameKind(std::string_view path) {
    std::size_t dot = path.find_last_of("./");
    if (dot == std::string_view::npos || path[dot] != '.') return NamedAs::Other;
    std::string ext;
    for (char c : path.substr(dot + 1)) ext += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (ext == "xlsx") return NamedAs::Xlsx;
    if (ext == "xlsm") return NamedAs::Xlsm;
    if (ext == "ods") return NamedAs::Ods;
    return NamedAs::Other;
}

// A file that is neither a zip nor an old binary workbook: text, or markup
// that is no workbook.
std::unique_ptr<Workbook> DispatchText(TextBytes& bytes, NamedAs named) {
    LoadLimits limits = LoadLimits::ForArchiveSize(bytes.Size());
    switch (MarkupAtStart(bytes)) {
        case Markup::Html:
            throw EWorkbookError(
                "El archivo no es un libro de Excel sino una página web (HTML). Ábralo con la hoja de cálculo y "
                "guárdelo como libro de Excel (.xlsx).");
        case Markup::Xml:
            throw EWorkbookError(
                "El archivo no es un libro de Excel sino un documento XML. Ábralo con la hoja de cálculo y guárdelo "
                "como libro de Excel (.xlsx).");
        case Markup::WebArchive:
            throw EWorkbookError(
                "El archivo no es un libro de Excel sino una página web de un solo archivo (MHTML). Ábralo con la "
                "hoja de cálculo y guárdelo como libro de Excel (.xlsx).");
        case Markup::OnlyByteOrderMark:
            throw EWorkbookError(
                "El archivo no es un libro de Excel: solo contiene la marca de orden de bytes, sin "
                "ningún dato.");
        case Markup::None: break;
    }
    if (LooksLikeText(bytes)) {
        switch (named) {
            case NamedAs::Xlsx:
            case NamedAs::Xlsm:
                throw EWorkbookError(std::string("El archivo no es un libro de Excel (") +
                                     (named == NamedAs::Xlsx ? ".xlsx" : ".xlsm") +
                                     ") sino un archivo de texto. Ábralo con la hoja de cálculo y guárdelo como libro "
                                     "de Excel (.xlsx).");
            case NamedAs::Ods:
                throw EWorkbookError(
                    "El archivo no es una hoja de cálculo OpenDocument (.ods) sino un archivo de texto. Ábralo con la "
                    "hoja de cálculo y guárdelo como hoja de cálculo OpenDocument (.ods).");
            case NamedAs::Other: break;
        }
        std::unique_ptr<Workbook> book = ReadCsv(bytes, limits);
        book->textExport = true;
        return book;
    }
    throw EWorkbookError("El archivo no tiene un formato de libro que se pueda leer.");
}

std::unique_ptr<Workbook> Dispatch(std::string_view bytes, NamedAs named) {
    if (bytes.empty()) return std::make_unique<Workbook>();
    LoadLimits limits = LoadLimits::ForArchiveSize(bytes.size());
    if (bytes.size() >= 4 && bytes.substr(0, 2) == "PK") {
        ZipArchive zip(bytes, limits.maxInflatedBytes);
        return DispatchZip(zip, limits);
    }
    if (compoundfile::HasSignature(bytes)) return ReadXls(bytes, limits);
    MemoryBytes text(bytes);
    return DispatchText(text, named);
}

// A text file read in pieces as it is needed.
class FileBytes : public TextBytes {
public:
    FileBytes(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    std::string_view Read(std::uint64_t at, std::size_t n) override {
        if (at >= size_) return {};
        n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - at));
        buffer_.resize(n);
        std::size_t done = 0;
        while (done < n) {
            ssize_t got = ::pread(fd_, buffer_.data() + done, n - done, static_cast<off_t>(at + done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw EWorkbookError("No se puede leer el archivo.");
            if (got == 0) break;  // cut short since it was opened
            done += static_cast<std::size_t>(got);
        }
        return std::string_view(buffer_.data(), done);
    }

private:
    int fd_;
    std::uint64_t size_;
    std::string buffer_;
};

}  // namespace

std::unique_ptr<Workbook> LoadWorkbook(const std::string& path) {
    // Non-blocking, so that a named pipe with no writer cannot hold the open;
    // only a regular file is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw EWorkbookError("No se puede abrir el archivo.");
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw EWorkbookError("No se puede leer el archivo.");
    if (!S_ISREG(st.st_mode)) throw EWorkbookError("La ruta indicada no es un archivo.");
    if (static_cast<std::uint64_t>(st.st_size) > 2048ULL * 1024 * 1024)
        throw EWorkbookError("El archivo es demasiado grande.");
    // A zip is read through the file: only its directory and the parts asked
    // for are read, never the whole file at once.
    char signature[2];
    if (st.st_size >= 4 && ::pread(fd, signature, 2, 0) == 2 && signature[0] == 'P' && signature[1] == 'K') {
        LoadLimits limits = LoadLimits::ForArchiveSize(static_cast<std::uint64_t>(st.st_size));
        ZipArchive zip(ZipArchive::ByDescriptor{}, fd, limits.maxInflatedBytes);
        return DispatchZip(zip, limits);
    }
    // Text is read in pieces as the reader goes, and an old binary workbook's
    // stream through a window that moves along it.
    char start[8];
    if (st.st_size == 0) return std::make_unique<Workbook>();
    if (st.st_size < 8 || ::pread(fd, start, 8, 0) != 8 || !compoundfile::HasSignature(std::string_view(start, 8))) {
        FileBytes text(fd, static_cast<std::uint64_t>(st.st_size));
        return DispatchText(text, NameKind(path));
    }
    return ReadXlsFile(fd, LoadLimits::ForArchiveSize(static_cast<std::uint64_t>(st.st_size)));
}

std::unique_ptr<Workbook> LoadWorkbookFromMemory(std::string_view bytes) { return Dispatch(bytes, NamedAs::Other); }

}  // namespace workbook
