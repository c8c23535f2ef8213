#include "AssignedColumns.h"

#include <algorithm>
#include <cstdint>

#include "ColumnHeaders.h"
#include "Plantillas.h"
#include "RecordKinds.h"
#include "SysUtils.h"

namespace {

int CountSame(const std::vector<std::string>& cells, const std::string& text) {
    return static_cast<int>(
        std::count_if(cells.begin(), cells.end(), [&](const std::string& c) { return SameText(c, text); }));
}

// For each column of `before`, the column of `after` that holds it, -1 when
// none does: the columns both rows keep in the same order, headers compared
// with case ignored, as many as possible (a column inserted or deleted leaves
// the others matched). Ties keep the earlier columns matched.
std::vector<int> FollowColumns(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    const std::size_t n = before.size(), m = after.size();
    std::vector<int> to(n, -1);
    std::size_t head = 0;
    for (; head < n && head < m && SameText(before[head], after[head]); ++head) to[head] = static_cast<int>(head);
    std::size_t tail = 0;
    for (; tail < n - head && tail < m - head && SameText(before[n - 1 - tail], after[m - 1 - tail]); ++tail)
        to[n - 1 - tail] = static_cast<int>(m - 1 - tail);
    const std::size_t rows = n - head - tail, cols = m - head - tail;
    // Past some millions of cells the columns between stay unmatched: the
    // check then stops rather than guess.
    if (rows == 0 || cols == 0 || rows * cols > (std::size_t{1} << 22)) return to;
    // longest[i][j]: the most columns before[head+i..] and after[head+j..] keep in order.
    const std::size_t width = cols + 1;
    std::vector<std::uint16_t> longest((rows + 1) * width, 0);
    auto same = [&](std::size_t i, std::size_t j) { return SameText(before[head + i], after[head + j]); };
    for (std::size_t i = rows; i-- > 0;)
        for (std::size_t j = cols; j-- > 0;)
            longest[i * width + j] = same(i, j) ? static_cast<std::uint16_t>(longest[(i + 1) * width + j + 1] + 1)
                                                : std::max(longest[(i + 1) * width + j], longest[i * width + j + 1]);
    for (std::size_t i = 0, j = 0; i < rows && j < cols;) {
        if (same(i, j)) {
            to[head + i] = static_cast<int>(head + j);
            ++i;
            ++j;
        } else if (longest[(i + 1) * width + j] >= longest[i * width + j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    return to;
}

std::vector<std::string> Normalised(const std::vector<std::string>& cells) {
    std::vector<std::string> out;
    out.reserve(cells.size());
    for (const std::string& c : cells) out.push_back(columns::NormaliseHeaderText(c));
    return out;
}

}  // namespace

std::optional<TAssignedColumn> FirstAssignedColumnChanged(const TIniFile& ini, int recordType,
                                                          const std::vector<std::string>& dialogCells,
                                                          const std::vector<std::string>& cellsNow) {
    const TRecordKind& kind = RecordKind(recordType);
    const std::vector<columns::TColumnLine> lines = columns::ReadColumnSection(ini, kind.Section);
    const TStringList fields = kind.NewTemplate()->GetFieldNames();
    const std::vector<std::string> before = Normalised(dialogCells), after = Normalised(cellsNow);
    const std::vector<std::string> offered = columns::HeaderOffers(before), offeredNow = columns::HeaderOffers(after);
    std::vector<int> follow;  // worked out when a header names a position
    for (int i = 0; i < fields.Count(); ++i) {
        // The dialog writes one line per field of the template; other lines
        // of the section are not its choice.
        for (const columns::TColumnLine& line : lines) {
            if (line.Key != fields[i]) continue;
            if (line.Value.empty()) break;
            const int now = columns::FindColumnIndex(offeredNow, line.Value);
            const int chosen = columns::FindColumnIndex(offered, line.Value);
            const std::string& text = chosen >= 0 ? before[static_cast<std::size_t>(chosen)] : line.Value;
            const bool byPosition =
                chosen >= 0 && (text.empty() || CountSame(before, text) > 1 || CountSame(after, text) > 1);
            if (!byPosition) {
                if (now < 0) return TAssignedColumn{line.Key, line.Value, TColumnChange::Gone};
                break;
            }
            if (follow.empty()) follow = FollowColumns(before, after);
            const int at = follow[static_cast<std::size_t>(chosen)];
            if (at >= 0 && now == at) break;
            const TColumnChange change = at < 0         ? TColumnChange::Gone
                                         : at != chosen ? TColumnChange::Moved
                                                        : TColumnChange::Repointed;
            return TAssignedColumn{line.Key, line.Value, change};
        }
    }
    return std::nullopt;
}

std::string AssignedColumnMessage(int recordType, const TAssignedColumn& column) {
    const std::string in = std::string(" en el Excel ") + RecordKind(recordType).MergedOf;
    std::string what;
    switch (column.Change) {
        case TColumnChange::Gone:
            what = "La columna \"" + column.Header + "\" asignada al campo " + column.Field + " ya no está" + in;
            break;
        case TColumnChange::Moved:
            what = "La columna \"" + column.Header + "\" asignada al campo " + column.Field + " se ha movido" + in;
            break;
        case TColumnChange::Repointed:
            what = "El encabezado \"" + column.Header + "\" asignado al campo " + column.Field +
                   " ya no señala la misma columna" + in;
            break;
    }
    return what +
           ": se ha guardado de nuevo mientras se asignaban las columnas.\nNo se ha generado el fichero. Vuelva a "
           "generarlo para asignar las columnas de nuevo.";
}
