/*
 * Turns a header row's cell texts into the offers a column dialog lists, and maps a saved offer
 * back to its item. THeaderRow stores each distinct normalised text once, with a per-column number
 * into those texts. THeaderList builds each offer from that row on demand: the text itself,
 * "Columna X" for an empty cell, or the text with " (X)" for a repeat that ignores case. Its Find
 * accepts each of these forms. TConversionHeaders keeps the offers only for the columns a
 * conversion finds. The remaining functions quote and read column sections and convert column
 * letters.
 */
#include "ColumnHeaders.h"

#include <string_view>
#include <unordered_set>

#include "Classes.h"
#include "IniFiles.h"
#include "MsOffice.h"
#include "SysUtils.h"

namespace columns {

std::string NormaliseHeaderText(const std::string& text) {
    std::string s = text;
    for (char& c : s)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return s;
}

std::vector<std::string> HeaderOffers(const std::vector<std::string>& cellTexts) {
    // The rule is the header list's, which makes each offer when asked.
    const THeaderList list(THeaderRow(cellTexts), false);
    std::vector<std::string> offers;
    offers.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) offers.push_back(list[i]);
    return offers;
}

std::string ShownHeader(const std::string& offer, int index0) {
    std::size_t at = 0;
    // Each utf8::Next call moves `at` past one character, so at most kShownHeaderLength characters
    // are counted.
    for (int shown = 0; at < offer.size() && shown < kShownHeaderLength; ++shown) utf8::Next(offer, at);
    // A header of up to 100 characters is returned whole, without letters. A header of 101
    // characters is cut after 100 and gets "… (" plus its letters.
    if (at >= offer.size()) return offer;
    return offer.substr(0, at) + "… (" + ColumnIndexToLetters(index0) + ")";
}

THeaderRow::THeaderRow(const std::vector<std::string>& cells) {
    for (const std::string& c : cells) push_back(c);
}

THeaderRow& THeaderRow::operator=(const THeaderRow& other) {
    if (this == &other) return *this;
    texts_ = other.texts_;
    counts_ = other.counts_;
    columns_ = other.columns_;
    // The keys of numbers_ are string_views into texts_. A copied map would point into the other
    // object's deque, so the map is rebuilt over this object's own copy.
    numbers_.clear();
    for (std::size_t k = 0; k < texts_.size(); ++k) numbers_.emplace(texts_[k], static_cast<std::uint32_t>(k));
    return *this;
}

void THeaderRow::push_back(const std::string& cell) {
    std::string text = NormaliseHeaderText(cell);
    auto it = numbers_.find(text);
    if (it == numbers_.end()) {
        // Adding to the end of a deque leaves earlier elements in place, so the views already held
        // by numbers_ stay valid.
        texts_.push_back(std::move(text));
        counts_.push_back(0);
        // The key views the stored text, not the local `text`, which was moved from.
        it = numbers_.emplace(texts_.back(), static_cast<std::uint32_t>(texts_.size() - 1)).first;
    }
    ++counts_[it->second];
    columns_.push_back(it->second);
}

int THeaderRow::CountSame(const std::string& text) const {
    int n = 0;
    for (std::size_t k = 0; k < texts_.size(); ++k)
        if (SameText(texts_[k], text)) n += counts_[k];
    return n;
}

std::vector<std::string> THeaderRow::Cells() const {
    std::vector<std::string> cells;
    cells.reserve(size());
    for (std::size_t c = 0; c < size(); ++c) cells.push_back((*this)[c]);
    return cells;
}

THeaderList::THeaderList(std::vector<std::string> texts) : texts_(std::move(texts)) {
    // Every column has a header of its own; an empty item is the choice of none.
    int column = 0;
    // Only non-empty items take a column. For {"", "Fecha", "Base"} the columns are -1, 0 and 1,
    // so "Base" is shown with letters B.
    for (const std::string& t : texts_) textColumns_.push_back(t.empty() ? -1 : column++);
}

THeaderList::THeaderList(THeaderRow row, bool emptyChoice)
    : fromRow_(true), row_(std::move(row)), offset_(emptyChoice ? 1 : 0) {
    // As HeaderOffers: the first text of each (case ignored) is offered as it is.
    std::vector<char> seen(row_.TextCount(), 0);
    std::unordered_set<std::string> seenUpper;
    repeats_.resize(row_.size());
    for (std::size_t c = 0; c < row_.size(); ++c) {
        const std::size_t k = row_.TextNumber(c);
        // Empty cells are never repeats: each is offered as "Columna " with its own letters.
        if (row_.Text(k).empty()) continue;
        if (seen[k]) {
            repeats_[c] = 1;
            continue;
        }
        seen[k] = 1;
        repeats_[c] = !seenUpper.insert(AnsiUpperCase(std::string_view(row_.Text(k)))).second;
    }
}

std::string THeaderList::operator[](std::size_t i) const {
    if (!fromRow_) return texts_[i];
    // With the empty choice, item 0 is the empty text and item i is column i-1.
    if (i < offset_) return std::string();
    const std::size_t c = i - offset_;
    const std::string& text = row_[c];
    const std::string letters = ColumnIndexToLetters(static_cast<int>(c));
    // An empty cell in column C is offered as "Columna C", and a second "Base" in column D as
    // "Base (D)".
    if (text.empty()) return "Columna " + letters;
    return repeats_[c] ? text + " (" + letters + ")" : text;
}

std::string THeaderList::Shown(std::size_t i) const {
    if (!fromRow_) return texts_[i].empty() ? texts_[i] : ShownHeader(texts_[i], textColumns_[i]);
    if (i < offset_) return std::string();
    const std::size_t c = i - offset_;
    const std::string& text = row_[c];
    // Cut before the offer is made, so that a long header is not copied whole.
    // (a character takes at most four bytes).
    const std::size_t enough = static_cast<std::size_t>(kShownHeaderLength) * 4 + 4;
    if (!text.empty() && text.size() > enough) return ShownHeader(text.substr(0, enough), static_cast<int>(c));
    return ShownHeader((*this)[i], static_cast<int>(c));
}

int THeaderList::Find(const std::string& saved) const {
    if (!fromRow_) return FindColumnIndex(texts_, saved);
    // Without this, an empty saved value could match an empty-text column or the empty choice.
    if (saved.empty()) return -1;  // no offer of a row is empty
    int found = -1;
    auto take = [&](std::size_t c) {
        const int i = static_cast<int>(c + offset_);
        // Keeps the lowest item index among the matches of the three forms.
        if (found < 0 || i < found) found = i;
    };
    // A text offered as it is: the first column of its texts (case ignored).
    for (std::size_t k = 0; k < row_.TextCount(); ++k) {
        if (row_.Text(k).empty() || !SameText(row_.Text(k), saved)) continue;
        // For each matching text, only its first non-repeat column is taken. In a row of "Base"
        // and "BASE", the "BASE" text has only repeat columns, so it adds nothing.
        for (std::size_t c = 0; c < row_.size(); ++c)
            if (row_.TextNumber(c) == k && !repeats_[c]) {
                take(c);
                break;
            }
    }
    // "Columna " and the letters of an empty column; a repeat's text, " (", its letters and ")".
    if (saved.size() > 8 && SameText(saved.substr(0, 8), "Columna ")) {
        // ColumnLetterToIndex gives 0 for letters that are not a column, so `column` becomes -1
        // and is rejected.
        const int column = ColumnLetterToIndex(saved.substr(8)) - 1;
        if (column >= 0 && static_cast<std::size_t>(column) < row_.size() && row_[column].empty()) take(column);
    }
    // The last " (" splits off the letters, so "Base (IVA) (D)" splits into the text "Base (IVA)"
    // and the letters "D".
    const std::size_t open = saved.rfind(" (");
    if (open != std::string::npos && saved.back() == ')') {
        const int column = ColumnLetterToIndex(saved.substr(open + 2, saved.size() - open - 3)) - 1;
        // This form matches only a repeat column whose text equals the part before " (". "Base
        // (A)" does not pick a first "Base" in column A this way.
        if (column >= 0 && static_cast<std::size_t>(column) < row_.size() && repeats_[column] &&
            SameText(row_[column], saved.substr(0, open)))
            take(column);
    }
    return found;
}

THeaderRow ReadHeaderCells(TExcel& book, int headerRow, int columnCount) {
    THeaderRow cells;
    for (int c = 0; c < columnCount; ++c)
        cells.push_back(book.GetCellText(AnsiString::FromUtf8(ColumnIndexToLetters(c)), headerRow, 0).ToUtf8());
    return cells;
}

std::vector<std::string> ReadHeaderRow(TExcel& book, int headerRow, int columnCount) {
    return HeaderOffers(ReadHeaderCells(book, headerRow, columnCount).Cells());
}

TConversionHeaders::TConversionHeaders(TExcel& book, int headerRow, int columnCount)
    : list_(ReadHeaderCells(book, headerRow, columnCount), false), names_(list_.size()) {}

int TConversionHeaders::Find(const std::string& savedHeader) {
    const int column = list_.Find(savedHeader);
    // Only a column that is found has its offer built and kept.
    if (column >= 0) names_[static_cast<std::size_t>(column)] = list_[static_cast<std::size_t>(column)];
    return column;
}

int FindColumnIndex(const std::vector<std::string>& headers, const std::string& savedHeader) {
    for (std::size_t i = 0; i < headers.size(); ++i)
        if (SameText(headers[i], savedHeader)) return static_cast<int>(i);
    return -1;
}

std::string QuoteColumnValue(const std::string& header) {
    std::string out = "'";
    for (char c : header) {
        out += c;
        // Each apostrophe is doubled: d'Or is stored as 'd''Or'.
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

std::string UnquoteColumnValue(const std::string& value) { return StringReplaceAll(value, "''", "'"); }

std::vector<TColumnLine> ReadColumnSection(const TIniFile& ini, const std::string& section) {
    TStringList lines;
    ini.ReadSectionValues(section, lines);
    std::vector<TColumnLine> out;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string& line = lines[i];
        auto eq = line.find('=');
        if (eq == std::string::npos) {
            // A line without '=' is kept, with an empty key and its whole text as the value.
            out.push_back({std::string(), UnquoteColumnValue(line)});
            continue;
        }
        if (eq + 1 == line.size()) continue;
        // The key is everything before the first '=', so a header may hold '=' but a caption may
        // not.
        out.push_back({line.substr(0, eq), UnquoteColumnValue(line.substr(eq + 1))});
    }
    return out;
}

int ColumnLetterToIndex(const std::string& letters) {
    // Four or more letters would pass "XFD", so they are refused at once; this also stops the
    // number from overflowing.
    if (letters.empty() || letters.size() > 3) return 0;
    int n = 0;
    for (char c : letters) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return 0;
        // Letters count in base 26 with no zero digit: "AA" is 1·26+1 = 27, and "XFD" is
        // 24·676+6·26+4 = 16384.
        n = n * 26 + (c - 'A' + 1);
    }
    // "XFE" (16385) and anything above it give 0.
    return n <= 16384 ? n : 0;
}

// GetColumnLetters counts columns from 1, so the index from 0 is moved up by one.
std::string ColumnIndexToLetters(int index0) { return TExcel::GetColumnLetters(index0 + 1).ToUtf8(); }

bool IsColumnLetters(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

}  // namespace columns
