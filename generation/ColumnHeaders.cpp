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
    std::vector<std::string> offers;
    offers.reserve(cellTexts.size());
    // The earlier headers as given and in capitals (case ignored): a text
    // seen as given needs no capitals, which costs a copy of it.
    std::unordered_set<std::string> seen, seenUpper;
    for (std::size_t i = 0; i < cellTexts.size(); ++i) {
        std::string letters = ColumnIndexToLetters(static_cast<int>(i));
        std::string text = NormaliseHeaderText(cellTexts[i]);
        std::string offer;
        if (text.empty()) {
            offer = "Columna " + letters;
        } else if (seen.count(text) > 0) {
            offer = text + " (" + letters + ")";
        } else {
            std::string upper = AnsiUpperCase(std::string_view(text));
            const bool repeated = !seenUpper.insert(std::move(upper)).second;
            seen.insert(text);
            offer = repeated ? text + " (" + letters + ")" : std::move(text);
        }
        offers.push_back(std::move(offer));
    }
    return offers;
}

std::string ShownHeader(const std::string& offer, int index0) {
    std::size_t at = 0;
    for (int shown = 0; at < offer.size() && shown < kShownHeaderLength; ++shown) utf8::Next(offer, at);
    if (at >= offer.size()) return offer;
    return offer.substr(0, at) + "… (" + ColumnIndexToLetters(index0) + ")";
}

std::vector<std::string> ReadHeaderCells(TExcel& book, int headerRow, int columnCount) {
    std::vector<std::string> cells;
    for (int c = 0; c < columnCount; ++c)
        cells.push_back(NormaliseHeaderText(
            book.GetCellText(AnsiString::FromUtf8(ColumnIndexToLetters(c)), headerRow, 0).ToUtf8()));
    return cells;
}

std::vector<std::string> ReadHeaderRow(TExcel& book, int headerRow, int columnCount) {
    return HeaderOffers(ReadHeaderCells(book, headerRow, columnCount));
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
            out.push_back({std::string(), UnquoteColumnValue(line)});
            continue;
        }
        if (eq + 1 == line.size()) continue;
        out.push_back({line.substr(0, eq), UnquoteColumnValue(line.substr(eq + 1))});
    }
    return out;
}

int ColumnLetterToIndex(const std::string& letters) {
    if (letters.empty() || letters.size() > 3) return 0;
    int n = 0;
    for (char c : letters) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return 0;
        n = n * 26 + (c - 'A' + 1);
    }
    return n <= 16384 ? n : 0;
}

std::string ColumnIndexToLetters(int index0) { return TExcel::GetColumnLetters(index0 + 1).ToUtf8(); }

bool IsColumnLetters(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

}  // namespace columns
