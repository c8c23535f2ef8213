#include "AssignedColumns.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "ColumnHeaders.h"
#include "Plantillas.h"
#include "RecordKinds.h"
#include "SysUtils.h"

namespace {

// Past this many columns in either row the columns are not followed: the
// tables below would grow past some tens of megabytes.
constexpr std::size_t kMostColumnsFollowed = 3000;

// Where the columns of `before` went in `after`: the columns both rows keep
// in the same order, headers compared with case ignored, as many as
// possible (a column inserted or deleted leaves the others matched). Where
// several such matchings keep as many columns (a column inserted next to one
// with the same header, one of two equal neighbours deleted), a column that
// is not where every one of them puts it cannot be told from the headers.
class TColumnFollower {
public:
    TColumnFollower(const columns::THeaderRow& before, const columns::THeaderRow& after)
        : n_(before.size()), m_(after.size()) {
        // Equal headers (case ignored) share a number, so that the tables
        // compare numbers rather than texts.
        before_ = Numbers(before);
        after_ = Numbers(after);
        const std::size_t width = m_ + 1;
        // first_[i][j]: the most columns before[..i) and after[..j) keep in
        // order; last_[i][j]: the same for before[i..] and after[j..].
        first_.assign((n_ + 1) * width, 0);
        last_.assign((n_ + 1) * width, 0);
        for (std::size_t i = 1; i <= n_; ++i)
            for (std::size_t j = 1; j <= m_; ++j)
                first_[i * width + j] = before_[i - 1] == after_[j - 1]
                                            ? static_cast<std::uint16_t>(first_[(i - 1) * width + j - 1] + 1)
                                            : std::max(first_[(i - 1) * width + j], first_[i * width + j - 1]);
        for (std::size_t i = n_; i-- > 0;)
            for (std::size_t j = m_; j-- > 0;)
                last_[i * width + j] = before_[i] == after_[j]
                                           ? static_cast<std::uint16_t>(last_[(i + 1) * width + j + 1] + 1)
                                           : std::max(last_[(i + 1) * width + j], last_[i * width + j + 1]);
    }

    static bool Fits(const columns::THeaderRow& before, const columns::THeaderRow& after) {
        return before.size() <= kMostColumnsFollowed && after.size() <= kMostColumnsFollowed;
    }

    // The column of `after` that column `i` of `before` is in; -1 when it is
    // in none (deleted or renamed); -2 when the headers allow more than one
    // of these answers.
    int Follow(std::size_t i) const {
        const std::size_t width = m_ + 1;
        const std::uint16_t most = last_[0];
        int at = -1, answers = 0;
        for (std::size_t j = 0; j < m_ && answers < 2; ++j)
            if (before_[i] == after_[j] && first_[i * width + j] + 1 + last_[(i + 1) * width + j + 1] == most) {
                at = static_cast<int>(j);
                ++answers;
            }
        // Left out by one of the best matchings.
        for (std::size_t j = 0; j <= m_ && answers < 2; ++j)
            if (first_[i * width + j] + last_[(i + 1) * width + j] == most) {
                at = -1;
                ++answers;
                break;
            }
        return answers > 1 ? -2 : at;
    }

private:
    std::vector<int> Numbers(const columns::THeaderRow& row) {
        std::vector<int> ofText;  // per distinct text of the row
        for (std::size_t k = 0; k < row.TextCount(); ++k)
            ofText.push_back(
                numbers_.emplace(AnsiUpperCase(std::string_view(row.Text(k))), static_cast<int>(numbers_.size()))
                    .first->second);
        std::vector<int> out;
        out.reserve(row.size());
        for (std::size_t c = 0; c < row.size(); ++c) out.push_back(ofText[row.TextNumber(c)]);
        return out;
    }

    std::unordered_map<std::string, int> numbers_;
    std::size_t n_, m_;
    std::vector<int> before_, after_;
    std::vector<std::uint16_t> first_, last_;
};

bool SameRow(const columns::THeaderRow& before, const columns::THeaderRow& after) {
    if (before.size() != after.size()) return false;
    // Compared once for each pair of texts the columns hold.
    std::unordered_map<std::uint64_t, bool> same;
    for (std::size_t c = 0; c < before.size(); ++c) {
        const std::uint64_t pair = (std::uint64_t{before.TextNumber(c)} << 32) | after.TextNumber(c);
        auto it = same.find(pair);
        if (it == same.end()) it = same.emplace(pair, SameText(before[c], after[c])).first;
        if (!it->second) return false;
    }
    return true;
}

}  // namespace

std::optional<TAssignedColumn> FirstAssignedColumnChanged(const TIniFile& ini, int recordType,
                                                          const columns::THeaderRow& dialogCells,
                                                          const columns::THeaderRow& cellsNow) {
    const TRecordKind& kind = RecordKind(recordType);
    const std::vector<columns::TColumnLine> lines = columns::ReadColumnSection(ini, kind.Section);
    const TStringList fields = kind.NewTemplate()->GetFieldNames();
    const columns::THeaderRow& before = dialogCells;
    const columns::THeaderRow& after = cellsNow;
    const columns::THeaderList offered(before, false), offeredNow(after, false);
    // Worked out when a header names a position; an unchanged row leaves every column where it was.
    const bool unchanged = SameRow(before, after);
    std::unique_ptr<TColumnFollower> follower;
    for (int i = 0; i < fields.Count(); ++i) {
        // The dialog writes one line per field of the template; other lines
        // of the section are not its choice.
        for (const columns::TColumnLine& line : lines) {
            if (line.Key != fields[i]) continue;
            if (line.Value.empty()) break;
            const int now = offeredNow.Find(line.Value);
            const int chosen = offered.Find(line.Value);
            const std::string& text = chosen >= 0 ? before[static_cast<std::size_t>(chosen)] : line.Value;
            const bool byPosition =
                chosen >= 0 && (text.empty() || before.CountSame(text) > 1 || after.CountSame(text) > 1);
            if (!byPosition) {
                if (now < 0) return TAssignedColumn{line.Key, line.Value, TColumnChange::Gone};
                break;
            }
            if (unchanged) break;
            if (!TColumnFollower::Fits(before, after))
                return TAssignedColumn{line.Key, line.Value, TColumnChange::Unchecked};
            if (!follower) follower = std::make_unique<TColumnFollower>(before, after);
            const int at = follower->Follow(static_cast<std::size_t>(chosen));
            if (at >= 0 && now == at) break;
            const TColumnChange change = at == -2       ? TColumnChange::Unclear
                                         : at < 0       ? TColumnChange::Gone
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
        case TColumnChange::Unclear:
            what = "Ya no se puede saber cuál es la columna \"" + column.Header + "\" asignada al campo " +
                   column.Field + ", entre varias con el mismo encabezado," + in;
            break;
        case TColumnChange::Unchecked:
            what = "No se puede comprobar la columna \"" + column.Header + "\" asignada al campo " + column.Field + in +
                   ", de más de 3.000 columnas";
            break;
    }
    return what +
           ": se ha guardado de nuevo mientras se asignaban las columnas.\nNo se ha generado el fichero. Vuelva a "
           "generarlo para asignar las columnas de nuevo.";
}
