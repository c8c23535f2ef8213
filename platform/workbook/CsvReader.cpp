// Comma-separated text (.csv): ";", "," or tabs, chosen from the first lines;
// UTF-8 or Windows-1252, quoted fields. Every field is a text shown as it stands, of
// at most kMaxCellText characters as in any other workbook.
#include <algorithm>
#include <iterator>

#include "AnsiString.h"
#include "Workbook.h"

namespace workbook {

namespace {

// The separator, from the first lines (records: a quoted field may span lines),
// counted outside quotes. Only one the first line uses can be it; one that
// gives every sampled line the same number of fields (a table) beats one that
// does not; then the one the first line uses most; a tie goes to ";", then to
// tabs (a comma is common in a text or an amount, a tab hardly ever), then to
// ",". None on the first line: one column, split at ";".
char ChooseSeparator(std::string_view text) {
    constexpr char kCandidates[] = {';', '\t', ','};  // in the order ties go
    constexpr std::size_t kSampled = 20;
    std::size_t first[3] = {}, line[3] = {};
    bool regular[3] = {true, true, true};
    std::size_t records = 0;
    bool quoted = false, any = false;
    auto endRecord = [&] {
        if (any) {
            for (int k = 0; k < 3; ++k) {
                if (records == 0) first[k] = line[k];
                else if (line[k] != first[k]) regular[k] = false;
            }
            ++records;
        }
        std::fill(std::begin(line), std::end(line), 0);
        any = false;
    };
    for (std::size_t i = 0; i < text.size() && records < kSampled; ++i) {
        char c = text[i];
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == '\n' || c == '\r')) {
            endRecord();
            continue;
        }
        any = true;
        if (quoted) continue;
        for (int k = 0; k < 3; ++k)
            if (c == kCandidates[k]) ++line[k];
    }
    if (records < kSampled) endRecord();
    int best = -1;
    for (int k = 0; k < 3; ++k) {
        if (first[k] == 0) continue;
        if (best < 0 || (regular[k] && !regular[best]) || (regular[k] == regular[best] && first[k] > first[best]))
            best = k;
    }
    return best < 0 ? ';' : kCandidates[best];
}

}  // namespace

std::unique_ptr<Workbook> ReadCsv(std::string_view bytes, const LoadLimits& limits) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // Valid UTF-8 is read in place; only Windows-1252 needs a converted copy.
    std::string converted;
    std::string_view text = bytes;
    if (!utf8::IsValid(bytes)) {
        converted = cp1252::ToUtf8(bytes);
        text = converted;
    }

    const char sep = ChooseSeparator(text);

    auto wb = std::make_unique<Workbook>();
    wb->sheets.emplace_back();
    Sheet& sheet = wb->sheets.back();
    sheet.name = "Hoja1";
    std::uint64_t budget = limits.maxCells;

    std::uint32_t row = 1, column = 1;
    std::string field;
    std::uint64_t fieldUnits = 0;  // the field's length in UTF-16 units, as a spreadsheet counts
    bool fieldQuoted = false;
    auto append = [&](char ch) {
        auto u = static_cast<unsigned char>(ch);
        if ((u & 0xC0) != 0x80) ++fieldUnits;
        if (u >= 0xF0) ++fieldUnits;
        if (fieldUnits > kMaxCellText) CellTextTooLong(sheet.name, row, column);
        field += ch;
    };
    Row current{1, {}};
    auto endField = [&]() {
        if (!field.empty()) {
            if (column > kMaxColumns) throw EWorkbookError("El archivo de texto tiene más columnas de las admitidas.");
            if (row > kMaxRows) throw EWorkbookError("El archivo de texto tiene más filas de las admitidas.");
            if (budget-- == 0) throw EWorkbookError("El archivo de texto tiene demasiadas celdas.");
            Cell c;
            c.column = column;
            c.kind = CellKind::Text;
            c.text = wb->AddText(std::move(field));
            current.cells.push_back(c);
            sheet.Touch(row, column);
        }
        field.clear();
        fieldUnits = 0;
        fieldQuoted = false;
        ++column;
    };
    auto endRow = [&]() {
        endField();
        if (!current.cells.empty()) sheet.rows.push_back(std::move(current));
        current = Row{++row, {}};
        column = 1;
    };

    std::size_t i = 0, n = text.size();
    while (i < n) {
        char c = text[i];
        if (c == '"' && field.empty() && !fieldQuoted) {
            // A quoted field: "" stands for one quote; it may span lines.
            fieldQuoted = true;
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        append('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                append(text[i++]);
            }
        } else if (c == sep) {
            endField();
            ++i;
        } else if (c == '\r' || c == '\n') {
            endRow();
            i += (c == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
        } else {
            append(c);
            ++i;
        }
    }
    if (!field.empty() || !current.cells.empty()) endRow();
    sheet.Finish();
    return wb;
}

}  // namespace workbook
