// OpenDocument spreadsheets (.ods): styles.xml and content.xml streamed
// through expat. The text a cell shows is stored in the file, but in the
// locale of the program that saved it ("1,210" for 1210 under English
// settings), so a typed cell (number, currency, percentage, date, time) is
// shown from its value instead: its data style is translated once into a
// number-format code and drawn by the same renderer as .xlsx cells, under
// Spain's settings. A string cell shows its paragraphs. Repeated rows and
// columns are expanded only where they hold something.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "NumberFormat.h"
#include "Workbook.h"
#include "ZipArchive.h"

namespace workbook {

namespace {

// What a data style formats, by its element.
enum class DataKind { Number, Currency, Percentage, Date, Time, Boolean, Text };

struct StyleMap {
    std::string condition, target;
};

// One data style as read: its own section of a format code, and the styles
// that its conditions apply instead.
struct DataStyle {
    DataKind kind = DataKind::Number;
    std::string code;
    bool translatable = true;
    // Day, month, year or weekday pieces: the code shows a date, not only a time.
    bool datePieces = false;
    std::vector<StyleMap> maps;
};

struct CellStyle {
    std::string parent, dataStyle;
};

constexpr std::size_t kMaxStyleCode = 4096;

// A boolean style shows the value's truth as a Spanish spreadsheet names it.
const char* const kBooleanCode = "[=0]\"FALSO\";[<0]\"VERDADERO\";\"VERDADERO\"";

// A count attribute of a style element: -1 when absent, -2 when it is no
// small number (the piece then cannot be translated).
int SmallCount(const char** attrs, std::string_view name, int max) {
    const char* v = XmlHandler::Attr(attrs, name);
    if (v == nullptr) return -1;
    std::string_view s(v);
    int n = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), n);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || n < 0 || n > max) return -2;
    return n;
}

bool IsTrue(const char** attrs, std::string_view name) {
    const char* v = XmlHandler::Attr(attrs, name);
    return v != nullptr && (std::strcmp(v, "true") == 0 || std::strcmp(v, "1") == 0);
}

bool IsLong(const char** attrs) {
    const char* v = XmlHandler::Attr(attrs, "style");
    return v != nullptr && std::strcmp(v, "long") == 0;
}

// Text as a literal of a format code: quoted, a quote itself escaped.
void AppendLiteral(std::string& code, std::string_view text, bool barePercent) {
    std::string quoted;
    auto flush = [&]() {
        if (!quoted.empty()) code += "\"" + quoted + "\"";
        quoted.clear();
    };
    for (char c : text) {
        if (c == '"') {
            flush();
            code += "\\\"";
        } else if (c == '%' && barePercent) {
            // The percent sign of a percentage style scales the value.
            flush();
            code += '%';
        } else {
            quoted += c;
        }
    }
    flush();
}

// Reads the data styles and cell styles of styles.xml or of content.xml's
// automatic styles, element by element.
class StyleReader {
public:
    std::unordered_map<std::string, DataStyle> dataStyles;
    std::unordered_map<std::string, CellStyle> cellStyles;

    void Start(std::string_view name, const char** attrs) {
        if (inData_) {
            ++depth_;
            DataElement(name, attrs);
            return;
        }
        DataKind kind;
        if (name == "number-style") kind = DataKind::Number;
        else if (name == "currency-style") kind = DataKind::Currency;
        else if (name == "percentage-style") kind = DataKind::Percentage;
        else if (name == "date-style") kind = DataKind::Date;
        else if (name == "time-style") kind = DataKind::Time;
        else if (name == "boolean-style") kind = DataKind::Boolean;
        else if (name == "text-style") kind = DataKind::Text;
        else {
            if (name == "style") CellStyleElement(attrs);
            return;
        }
        const char* n = XmlHandler::Attr(attrs, "name");
        inData_ = true;
        depth_ = 0;
        name_ = n != nullptr ? n : "";
        style_ = DataStyle{};
        style_.kind = kind;
        // A time style that does not truncate shows elapsed time in its first unit.
        const char* truncate = XmlHandler::Attr(attrs, "truncate-on-overflow");
        elapsed_ = kind == DataKind::Time && truncate != nullptr && std::strcmp(truncate, "false") == 0;
        units_.clear();
        items_.clear();
        plainDate_ = false;
        // The locale's default date: written in the saving locale's order, shown in Spain's.
        const char* source = XmlHandler::Attr(attrs, "format-source");
        autoOrder_ = kind == DataKind::Date && IsTrue(attrs, "automatic-order");
        systemDate_ = kind == DataKind::Date && source != nullptr && std::strcmp(source, "language") == 0;
    }

    void End(std::string_view name) {
        if (!inData_) return;
        if (depth_ > 0) {
            --depth_;
            if (name == "text" && collecting_) {
                std::string literal;
                AppendLiteral(literal, text_, style_.kind == DataKind::Percentage);
                style_.code += literal;
                items_.push_back({0, literal});
            } else if (name == "currency-symbol" && collecting_) {
                if (text_.empty()) style_.translatable = false;  // the locale's own symbol: not known here
                AppendLiteral(style_.code, text_, false);
            }
            collecting_ = false;
            return;
        }
        inData_ = false;
        if (plainDate_) AsPlainDate();
        else if (autoOrder_ || systemDate_) InSpainsOrder();
        // Real styles are a few dozen characters; a huge one is not kept.
        if (!MinutesReadAsWritten() || style_.code.size() > kMaxStyleCode) style_.translatable = false;
        if (!style_.translatable) style_.code.clear();
        style_.datePieces =
            std::any_of(units_.begin(), units_.end(), [](char u) { return IsDatePiece(u) || u == 'W'; });
        if (!name_.empty()) dataStyles[name_] = std::move(style_);
    }

    void Text(std::string_view t) {
        // A literal longer than any cell is no real style.
        if (collecting_ && text_.size() + t.size() <= kMaxCellText) text_.append(t);
        else if (collecting_) style_.translatable = false;
    }

private:
    void CellStyleElement(const char** attrs) {
        const char* family = XmlHandler::Attr(attrs, "family");
        const char* n = XmlHandler::Attr(attrs, "name");
        if (family == nullptr || std::strcmp(family, "table-cell") != 0 || n == nullptr) return;
        const char* parent = XmlHandler::Attr(attrs, "parent-style-name");
        const char* data = XmlHandler::Attr(attrs, "data-style-name");
        cellStyles[n] = CellStyle{parent != nullptr ? parent : "", data != nullptr ? data : ""};
    }

    void Untranslatable() { style_.translatable = false; }

    // The digits before the point: at least minInt zeros, grouped by thousands.
    static std::string IntegerDigits(int minInt, bool grouping) {
        std::string p(static_cast<std::size_t>(std::max(minInt, 0)), '0');
        if (grouping) {
            while (p.size() < 4) p.insert(p.begin(), '#');
            p.insert(1, ",");
        } else if (p.empty()) {
            p = "#";
        }
        return p;
    }

    // The decimals: minDp of them always shown, the rest up to dp when not zero.
    bool Decimals(const char** attrs, std::string& out) {
        int dp = SmallCount(attrs, "decimal-places", 30);
        int minDp = SmallCount(attrs, "min-decimal-places", 30);
        if (dp == -2 || minDp == -2) return false;
        if (dp <= 0) return true;
        if (minDp < 0 || minDp > dp) minDp = dp;
        out += '.';
        out.append(static_cast<std::size_t>(minDp), '0');
        out.append(static_cast<std::size_t>(dp - minDp), '#');
        return true;
    }

    void NumberElement(const char** attrs) {
        int minInt = SmallCount(attrs, "min-integer-digits", 30);
        const char* replacement = XmlHandler::Attr(attrs, "decimal-replacement");
        if (minInt == -2 || (replacement != nullptr && *replacement != '\0')) return Untranslatable();
        if (XmlHandler::Attr(attrs, "decimal-places") == nullptr) {
            // No decimal places: the spreadsheet's general format.
            style_.code += "General";
            return;
        }
        std::string code = IntegerDigits(minInt < 0 ? 1 : minInt, IsTrue(attrs, "grouping"));
        if (!Decimals(attrs, code)) return Untranslatable();
        if (const char* factor = XmlHandler::Attr(attrs, "display-factor")) {
            std::string_view f(factor);
            if (f == "1000") code += ',';
            else if (f == "1000000") code += ",,";
            else if (f != "1") return Untranslatable();
        }
        style_.code += code;
    }

    void ScientificElement(const char** attrs) {
        int minInt = SmallCount(attrs, "min-integer-digits", 30);
        int interval = SmallCount(attrs, "exponent-interval", 30);
        int expDigits = SmallCount(attrs, "min-exponent-digits", 10);
        if (minInt == -2 || interval == -2 || expDigits == -2) return Untranslatable();
        if (minInt < 0) minInt = 1;
        std::string code;
        if (interval > 1 && interval > minInt)
            code = std::string(static_cast<std::size_t>(interval - minInt), '#') +
                   std::string(static_cast<std::size_t>(minInt), '0');
        else code = std::string(static_cast<std::size_t>(std::max(minInt, 1)), '0');
        if (!Decimals(attrs, code)) return Untranslatable();
        const char* sign = XmlHandler::Attr(attrs, "forced-exponent-sign");
        code += sign != nullptr && std::strcmp(sign, "false") == 0 ? "E-" : "E+";
        code.append(static_cast<std::size_t>(std::max(expDigits, 1)), '0');
        style_.code += code;
    }

    void FractionElement(const char** attrs) {
        int minInt = SmallCount(attrs, "min-integer-digits", 30);
        int num = SmallCount(attrs, "min-numerator-digits", 10);
        int den = SmallCount(attrs, "min-denominator-digits", 10);
        int fixed = SmallCount(attrs, "denominator-value", 999999999);
        int maxDen = SmallCount(attrs, "max-denominator-value", 999999999);
        if (minInt == -2 || num == -2 || den == -2 || fixed == -2 || fixed == 0 || maxDen == -2)
            return Untranslatable();
        std::string code;
        if (minInt >= 0) code = IntegerDigits(minInt, IsTrue(attrs, "grouping")) + " ";
        code.append(static_cast<std::size_t>(std::max(num, 1)), '?');
        code += '/';
        if (fixed > 0) {
            code += std::to_string(fixed);
        } else {
            int digits = std::max(den, 1);
            if (maxDen > 0) digits = std::max(digits, static_cast<int>(std::to_string(maxDen).size()));
            code.append(static_cast<std::size_t>(digits), '?');
        }
        style_.code += code;
    }

    // A date or time element. units_ keeps a letter for each: D day, M month
    // in digits, N month by name, Y year, W weekday, h m s hours, minutes and
    // seconds, H E S the same counted as elapsed time, A the half of the day.
    void DateElement(std::string_view name, const char** attrs) {
        if (!GregorianPiece(attrs)) return;
        bool isLong = IsLong(attrs);
        // The first unit of a time style that does not truncate counts elapsed time.
        bool elapsed = false;
        if (name == "hours" || name == "minutes" || name == "seconds") {
            elapsed = elapsed_;
            elapsed_ = false;
        }
        std::string piece;
        char unit = 0;
        if (name == "day") {
            piece = isLong ? "dd" : "d";
            unit = 'D';
        } else if (name == "month") {
            bool textual = IsTrue(attrs, "textual");
            piece = textual ? (isLong ? "mmmm" : "mmm") : (isLong ? "mm" : "m");
            unit = textual ? 'N' : 'M';
        } else if (name == "year") {
            piece = isLong ? "yyyy" : "yy";
            unit = 'Y';
        } else if (name == "day-of-week") {
            piece = isLong ? "dddd" : "ddd";
            unit = 'W';
        } else if (name == "hours") {
            piece = isLong ? "hh" : "h";
            unit = 'h';
        } else if (name == "minutes") {
            piece = isLong ? "mm" : "m";
            unit = 'm';
        } else if (name == "seconds") {
            piece = isLong ? "ss" : "s";
            unit = 's';
        } else if (name == "am-pm") {
            piece = "AM/PM";
            unit = 'A';
        }
        if (elapsed) {
            piece = "[" + piece + "]";
            unit = name == "hours" ? 'H' : name == "minutes" ? 'E' : 'S';
        }
        if (name == "seconds") {
            int dp = SmallCount(attrs, "decimal-places", 9);
            if (dp == -2) return Untranslatable();
            if (dp > 0) piece += "." + std::string(static_cast<std::size_t>(std::min(dp, 3)), '0');
        }
        style_.code += piece;
        units_ += unit;
        items_.push_back({unit, piece});
    }

    // False for a piece of another calendar (Hijri, Buddhist, Japanese eras):
    // the renderer counts only the Gregorian one, so a date style shows the
    // plain date and any other style cannot be translated.
    bool GregorianPiece(const char** attrs) {
        const char* calendar = XmlHandler::Attr(attrs, "calendar");
        if (calendar == nullptr || std::strcmp(calendar, "gregorian") == 0) return true;
        if (style_.kind == DataKind::Date) plainDate_ = true;
        else Untranslatable();
        return false;
    }

    // A date style the renderer cannot draw: Spain's dd/mm/yyyy, followed by
    // the style's time pieces as written.
    void AsPlainDate() {
        std::size_t first = items_.size(), last = 0;
        for (std::size_t k = 0; k < items_.size(); ++k) {
            if (!IsTimePiece(items_[k].first)) continue;
            first = std::min(first, k);
            last = k;
        }
        style_.code = "dd/mm/yyyy";
        units_ = "DMY";
        if (first == items_.size()) return;
        style_.code += ' ';
        for (std::size_t k = first; k <= last; ++k) {
            style_.code += items_[k].second;
            if (items_[k].first != 0) units_ += items_[k].first;
        }
    }

    static bool IsDatePiece(char unit) { return unit == 'D' || unit == 'M' || unit == 'N' || unit == 'Y'; }
    static bool IsTimePiece(char unit) { return unit != 0 && !IsDatePiece(unit) && unit != 'W'; }

    // Day, month and year in that order, parted by "/" (by " de " around a
    // month by name), as Spain's system date is written.
    bool WrittenAsSpain(const std::vector<std::size_t>& at) const {
        if (at.size() != 3 || at[1] != at[0] + 2 || at[2] != at[1] + 2) return false;
        char month = items_[at[1]].first;
        if (items_[at[0]].first != 'D' || (month != 'M' && month != 'N') || items_[at[2]].first != 'Y') return false;
        const std::string separator = month == 'N' ? "\" de \"" : "\"/\"";
        return items_[at[0] + 1].second == separator && items_[at[1] + 1].second == separator;
    }

    // Spain's own system date, as the spreadsheet shows it under Spanish
    // settings whatever pieces it wrote: the short date d/mm/yy, the long
    // date, and the short date with hours and minutes dd/mm/yy hh:mm; any
    // other time stays as written.
    void AsSpainsSystemDate() {
        std::string times;
        bool named = false;
        for (const auto& item : items_) {
            named = named || item.first == 'N' || item.first == 'W';
            if (IsTimePiece(item.first)) times += item.first;
        }
        if (times.empty()) style_.code = named ? "dddd, d\" de \"mmmm\" de \"yyyy" : "d/mm/yy";
        else if (times == "hm" && !named) style_.code = "dd/mm/yy hh:mm";
        else return;
        units_ = named ? "WDNY" : "DMY" + times;
    }

    // A date style in the locale's order. The system date (format source
    // "language") becomes Spain's own: dd/mm/yyyy, or the long date when the
    // style names the month or the weekday; a Spanish book's shows as Spain's
    // system date above. Otherwise its own day, month and year pieces take
    // Spain's order, the separators staying where they were. Time pieces keep
    // their place after the date.
    void InSpainsOrder() {
        std::string written;
        for (const auto& item : items_) written += item.second;
        if (written != style_.code) return;  // something that is no date piece nor text
        std::vector<std::size_t> at;
        for (std::size_t k = 0; k < items_.size(); ++k)
            if (IsDatePiece(items_[k].first)) at.push_back(k);
        if (at.empty()) return;
        std::vector<std::pair<char, std::string>> items;
        if (systemDate_ && WrittenAsSpain(at)) return AsSpainsSystemDate();
        if (systemDate_) {
            bool named = false, timeBefore = false, timeAfter = false;
            for (std::size_t k = 0; k < items_.size(); ++k) {
                named = named || items_[k].first == 'N' || items_[k].first == 'W';
                if (IsTimePiece(items_[k].first)) (k < at.front() ? timeBefore : timeAfter) = true;
            }
            if (timeBefore)
                for (std::size_t k = 0; k < at.front(); ++k) items.push_back(items_[k]);
            if (named)
                items.insert(items.end(), {{'W', "dddd"},
                                           {0, ", "},
                                           {'D', "d"},
                                           {0, "\" de \""},
                                           {'N', "mmmm"},
                                           {0, "\" de \""},
                                           {'Y', "yyyy"}});
            else items.insert(items.end(), {{'D', "dd"}, {0, "/"}, {'M', "mm"}, {0, "/"}, {'Y', "yyyy"}});
            if (timeAfter)
                for (std::size_t k = at.back() + 1; k < items_.size(); ++k) items.push_back(items_[k]);
        } else {
            auto rank = [](char unit) { return unit == 'D' ? 0 : unit == 'Y' ? 2 : 1; };
            std::vector<std::pair<char, std::string>> pieces;
            for (std::size_t k : at) pieces.push_back(items_[k]);
            std::stable_sort(pieces.begin(), pieces.end(),
                             [&](const auto& a, const auto& b) { return rank(a.first) < rank(b.first); });
            items = items_;
            for (std::size_t k = 0; k < at.size(); ++k) items[at[k]] = pieces[k];
        }
        style_.code.clear();
        units_.clear();
        for (const auto& item : items) {
            style_.code += item.second;
            if (item.first != 0) units_ += item.first;
        }
    }

    void DataElement(std::string_view name, const char** attrs) {
        if (depth_ > 1) {
            // Inside a piece: only text inside the number (embedded text) matters,
            // and it cannot be placed among the digits here.
            if (name == "embedded-text") Untranslatable();
            return;
        }
        if (name == "number") NumberElement(attrs);
        else if (name == "scientific-number") ScientificElement(attrs);
        else if (name == "fraction") FractionElement(attrs);
        else if (name == "text" || name == "currency-symbol") {
            collecting_ = true;
            text_.clear();
        } else if (name == "text-content") {
            style_.code += '@';
        } else if (name == "day" || name == "month" || name == "year" || name == "day-of-week" || name == "hours" ||
                   name == "minutes" || name == "seconds" || name == "am-pm") {
            DateElement(name, attrs);
        } else if (name == "era" || name == "quarter" || name == "week-of-year") {
            // A date style always shows the date a cell holds: the era as Spain's
            // spreadsheet names it, else (a quarter, a week) the plain date.
            if (style_.kind != DataKind::Date) return Untranslatable();
            if (!GregorianPiece(attrs)) return;
            if (name != "era") {
                plainDate_ = true;
                return;
            }
            const std::string era = "\"d.C.\"";  // every day from the year 1 on
            style_.code += era;
            items_.push_back({0, era});
        } else if (name == "map") {
            const char* condition = XmlHandler::Attr(attrs, "condition");
            const char* target = XmlHandler::Attr(attrs, "apply-style-name");
            if (condition == nullptr || target == nullptr || style_.maps.size() >= 3) return Untranslatable();
            style_.maps.push_back({condition, target});
        }
        // The boolean element needs no code of its own; colours, fill characters
        // and other properties do not show in a text.
    }

    // The renderer reads "m" as minutes right after hours or right before
    // seconds, and as the month elsewhere: each must land as the style meant.
    bool MinutesReadAsWritten() const {
        for (std::size_t k = 0; k < units_.size(); ++k) {
            if (units_[k] != 'M' && units_[k] != 'm') continue;
            bool minute = (k > 0 && (units_[k - 1] == 'h' || units_[k - 1] == 'H')) ||
                          (k + 1 < units_.size() && (units_[k + 1] == 's' || units_[k + 1] == 'S'));
            if (minute != (units_[k] == 'm')) return false;
        }
        return true;
    }

    bool inData_ = false, collecting_ = false, elapsed_ = false, autoOrder_ = false, systemDate_ = false;
    bool plainDate_ = false;  // a date style with pieces the renderer cannot draw
    int depth_ = 0;
    // The pieces of a date style as written: a unit letter (0 for a literal) and its code.
    std::vector<std::pair<char, std::string>> items_;
    std::string name_, text_, units_;
    DataStyle style_;
};

// "value()>=0" as the bracket of a format section ("[>=0]"); false when it is
// no simple comparison of the value with a number.
bool ConditionBracket(std::string_view condition, std::string& bracket, std::string& op) {
    auto trim = [](std::string_view& s) {
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    };
    trim(condition);
    if (condition.substr(0, 7) != "value()") return false;
    condition.remove_prefix(7);
    trim(condition);
    static const char* const kOps[] = {">=", "<=", "!=", "<>", ">", "<", "="};
    op.clear();
    for (const char* o : kOps) {
        if (condition.substr(0, std::strlen(o)) == o) {
            op = o;
            break;
        }
    }
    if (op.empty()) return false;
    condition.remove_prefix(op.size());
    if (op == "!=") op = "<>";
    trim(condition);
    if (!condition.empty() && condition.front() == '+') condition.remove_prefix(1);
    double v = 0;
    auto res = std::from_chars(condition.data(), condition.data() + condition.size(), v);
    if (condition.empty() || res.ec != std::errc() || res.ptr != condition.data() + condition.size() ||
        !std::isfinite(v))
        return false;
    bracket = "[" + op + std::string(condition) + "]";
    return true;
}

// The closing quote of a text opened at i (a doubled quote stands for one);
// the end when it is not closed.
std::size_t ClosingQuote(std::string_view f, std::size_t i) {
    const char quote = f[i];
    for (++i; i < f.size(); ++i) {
        if (f[i] != quote) continue;
        if (i + 1 < f.size() && f[i + 1] == quote) ++i;
        else return i;
    }
    return f.size();
}

// Past a string ("a""b") or a reference ([$'Hoja 1'.A1]) that starts at i;
// i itself when neither starts there.
std::size_t SkipQuoted(std::string_view f, std::size_t i) {
    if (f[i] == '"') return std::min(ClosingQuote(f, i) + 1, f.size());
    if (f[i] != '[') return i;
    for (++i; i < f.size(); ++i) {
        if (f[i] == ']') return i + 1;
        if (f[i] == '\'') i = ClosingQuote(f, i);  // a sheet name may hold "]"
    }
    return f.size();
}

// Where the bracket opened at `open` closes (npos when it does not), and
// whether a comparison stands outside every bracket in f up to there.
std::size_t Scan(std::string_view f, std::size_t open, bool& comparison) {
    int depth = 0;
    for (std::size_t i = open == std::string_view::npos ? 0 : open; i < f.size();) {
        std::size_t next = SkipQuoted(f, i);
        if (next != i) {
            i = next;
            continue;
        }
        char c = f[i];
        if (c == '(' || c == '{') ++depth;
        else if ((c == ')' || c == '}') && --depth == 0 && open != std::string_view::npos) return i;
        else if (depth == 0 && (c == '<' || c == '>' || c == '=')) comparison = true;
        ++i;
    }
    return std::string_view::npos;
}

// The arguments inside a call's brackets, split at the ";" that stand outside
// any bracket, string or reference.
std::vector<std::string_view> Arguments(std::string_view inside) {
    std::vector<std::string_view> out;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < inside.size();) {
        std::size_t next = SkipQuoted(inside, i);
        if (next != i) {
            i = next;
            continue;
        }
        char c = inside[i];
        if (c == '(' || c == '{') ++depth;
        else if (c == ')' || c == '}') --depth;
        else if (c == ';' && depth == 0) {
            out.push_back(inside.substr(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    out.push_back(inside.substr(start));
    return out;
}

// Whether an expression's result is a truth value: a comparison at its top
// level, or the whole expression one call of a logical function (TRUE, AND,
// ISBLANK...), perhaps in brackets or signed; an IF whose branches are truth
// values, or an IFERROR or IFNA whose value is one. A comparison inside
// another call (IF(A1>0;1;0)) gives that call's number. Names are ASCII and
// compared as such, whatever the user's locale. `steps` bounds the work on a
// deeply nested formula.
bool TruthValue(std::string_view f, int& steps) {
    static const char* const kLogical[] = {"TRUE",    "FALSE",    "AND",       "OR",      "NOT",       "XOR",
                                           "ISBLANK", "ISNUMBER", "ISTEXT",    "ISERROR", "ISERR",     "ISNA",
                                           "ISEVEN",  "ISODD",    "ISLOGICAL", "ISREF",   "ISFORMULA", "ISNONTEXT"};
    auto trim = [](std::string_view& s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t')) s.remove_suffix(1);
    };
    auto nameChar = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '_';
    };
    while (--steps >= 0) {
        trim(f);
        bool comparison = false;
        Scan(f, std::string_view::npos, comparison);
        if (comparison) return true;
        while (!f.empty() && (f.front() == '-' || f.front() == '+')) {
            f.remove_prefix(1);
            trim(f);
        }
        std::size_t name = 0;
        while (name < f.size() && nameChar(f[name])) ++name;
        std::string upper(f.substr(0, name));
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        std::string_view rest = f.substr(name);
        trim(rest);
        if (rest.empty()) return upper == "TRUE" || upper == "FALSE";
        if (rest.front() != '(') return false;
        bool inside = false;
        std::size_t close = Scan(rest, 0, inside);
        if (close == std::string_view::npos || close + 1 != rest.size()) return false;
        std::string_view args = rest.substr(1, close - 1);
        if (name == 0) {
            f = args;  // a bracket around the whole expression
            continue;
        }
        if (upper == "IF") {
            std::vector<std::string_view> a = Arguments(args);
            // With no third argument a false condition gives FALSE.
            return (a.size() == 2 || a.size() == 3) && TruthValue(a[1], steps) &&
                   (a.size() == 2 || TruthValue(a[2], steps));
        }
        if (upper == "IFERROR" || upper == "IFNA") {
            std::vector<std::string_view> a = Arguments(args);
            return a.size() == 2 && TruthValue(a[0], steps);
        }
        return std::any_of(std::begin(kLogical), std::end(kLogical), [&](const char* n) { return upper == n; });
    }
    return false;
}

// Whether a formula's result is a truth value, as the spreadsheet decides how
// to show it (see TruthValue).
bool BooleanFormula(std::string_view f) {
    // The namespace ("of:", "oooc:") and the equals sign before the expression.
    std::size_t colon = f.find(':');
    if (colon != std::string_view::npos && colon < 8 && f.substr(colon + 1, 1) == "=") f.remove_prefix(colon + 1);
    if (f.empty() || f.front() != '=') return false;
    f.remove_prefix(1);
    int steps = 16;
    return TruthValue(f, steps);
}

std::string Complement(const std::string& op) {
    if (op == ">=") return "<";
    if (op == "<=") return ">";
    if (op == ">") return "<=";
    if (op == "<") return ">=";
    if (op == "=") return "<>";
    return "=";
}

// The styles of a document, and the number-format index of each cell style
// that cells use, worked out once per style.
class Styles {
public:
    static constexpr std::uint32_t kNoDataStyle = 0xFFFFFFFF;

    explicit Styles(Workbook& wb) : wb_(wb) {}
    StyleReader reader;

    // The workbook format of a cell style, or kNoDataStyle when it has no data style.
    std::uint32_t FormatOf(std::string_view cellStyle) {
        auto it = byCellStyle_.find(std::string(cellStyle));
        if (it != byCellStyle_.end()) return it->second;
        std::uint32_t format = kNoDataStyle;
        std::string name(cellStyle);
        for (int depth = 0; depth < 32; ++depth) {
            auto cs = reader.cellStyles.find(name);
            if (cs == reader.cellStyles.end()) break;
            if (!cs->second.dataStyle.empty()) {
                auto ds = reader.dataStyles.find(cs->second.dataStyle);
                if (ds != reader.dataStyles.end()) {
                    format = Index(Code(ds->second));
                    if (format != 0 && HasDatePieces(ds->second)) dateFormats_.insert(format);
                }
                break;
            }
            name = cs->second.parent;
        }
        byCellStyle_.emplace(std::string(cellStyle), format);
        return format;
    }

    // Whether a format shows a day, month, year or weekday in some section.
    bool ShowsDate(std::uint32_t format) const { return dateFormats_.count(format) != 0; }

    // The index of a code, added to the workbook when new.
    std::uint32_t Index(const std::string& code) {
        auto it = codes_.find(code);
        if (it == codes_.end()) it = codes_.emplace(code, wb_.AppendFormat(code)).first;
        return it->second;
    }

private:
    bool HasDatePieces(const DataStyle& style) const {
        if (style.datePieces) return true;
        for (const StyleMap& m : style.maps) {
            auto target = reader.dataStyles.find(m.target);
            if (target != reader.dataStyles.end() && target->second.datePieces) return true;
        }
        return false;
    }

    // The whole format code of a data style, its conditions made into sections.
    // What cannot be translated shows as General.
    std::string Code(const DataStyle& style) const {
        const std::string general = "General";
        if (!style.translatable) return general;
        if (style.kind == DataKind::Boolean) return style.maps.empty() ? kBooleanCode : general;
        if (style.maps.empty()) return style.code.empty() ? general : style.code;
        std::vector<std::string> sections, ops;
        for (const StyleMap& m : style.maps) {
            std::string bracket, op;
            auto target = reader.dataStyles.find(m.target);
            if (!ConditionBracket(m.condition, bracket, op) || target == reader.dataStyles.end()) return general;
            const DataStyle& t = target->second;
            if (!t.translatable || !t.maps.empty() || t.kind == DataKind::Boolean || t.kind == DataKind::Text)
                return general;
            sections.push_back(bracket + t.code);
            ops.push_back(bracket);
        }
        std::string code = sections[0];
        for (std::size_t k = 1; k < sections.size(); ++k) code += ";" + sections[k];
        if (style.kind == DataKind::Text) {
            // The text section is for texts; a number takes one of the conditions,
            // the third one only when it is what the first two leave.
            if (sections.size() == 3 && !(ops[0] == "[>0]" && ops[1] == "[<0]" && ops[2] == "[=0]")) return general;
            return code;
        }
        if (sections.size() == 1) {
            // The style's own section takes what the condition leaves, so that
            // its own minus sign is the only one a negative shows.
            std::string bracket, op;
            ConditionBracket(style.maps[0].condition, bracket, op);
            return code + ";[" + Complement(op) + bracket.substr(1 + op.size()) + style.code;
        }
        if (sections.size() == 2) return code + ";" + style.code;
        return general;
    }

    Workbook& wb_;
    std::unordered_set<std::uint32_t> dateFormats_;
    std::unordered_map<std::string, std::uint32_t> byCellStyle_;
    std::unordered_map<std::string, std::uint32_t> codes_{{"General", 0}};
};

// styles.xml: the common styles, read before the content.
class StylesPartHandler : public XmlHandler {
public:
    explicit StylesPartHandler(StyleReader& reader) : reader_(reader) {}
    void Start(std::string_view name, const char** attrs) override { reader_.Start(name, attrs); }
    void End(std::string_view name) override { reader_.End(name); }
    void Text(std::string_view t) override { reader_.Text(t); }

private:
    StyleReader& reader_;
};

class ContentHandler : public XmlHandler {
public:
    ContentHandler(Workbook& wb, Styles& styles, std::uint64_t cellBudget)
        : wb_(wb), styles_(styles), budget_(cellBudget) {}

    void Start(std::string_view name, const char** attrs) override {
        if (!inBody_) {
            if (name == "body") inBody_ = true;
            else styles_.reader.Start(name, attrs);
            return;
        }
        if (annotation_ > 0) {
            if (name == "annotation") ++annotation_;
            return;
        }
        if (name == "null-date" && !inTable_) {
            // The day the book's numbers count dates from.
            double day = 0;
            const char* v = Attr(attrs, "date-value");
            if (v != nullptr && ParseIsoCalendarDateTime(v, day)) {
                nullDate_ = static_cast<std::int32_t>(std::floor(day));
                wb_.dates.nullDate = nullDate_;
            }
        } else if (name == "table" && !inTable_) {
            inTable_ = true;
            wb_.sheets.emplace_back();
            const char* n = Attr(attrs, "name");
            wb_.sheets.back().name = n != nullptr ? n : "";
            row_ = 0;
            columns_.clear();
            columnCount_ = 0;
        } else if (name == "table-column" && inTable_ && !inRow_) {
            StartColumn(attrs);
        } else if (name == "table-row" && inTable_) {
            rowRepeat_ = Count(attrs, "number-rows-repeated", kMaxRows);
            const char* style = Attr(attrs, "default-cell-style-name");
            rowFormat_ = style != nullptr ? FormatOfStyle(style) : kUnset;
            column_ = 0;
            columnRun_ = 0;
            cells_.clear();
            inRow_ = true;
        } else if ((name == "table-cell" || name == "covered-table-cell") && inRow_) {
            StartCell(name, attrs);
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
        if (!inBody_) {
            styles_.reader.End(name);
            return;
        }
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
        if (!inBody_) {
            styles_.reader.Text(t);
        } else if (inP_ && annotation_ == 0) {
            Grow(TextUnits(t));
            text_.append(t);
        }
    }

private:
    // A format index not decided yet: the next level's default applies.
    static constexpr std::uint32_t kUnset = 0xFFFFFFFE;
    enum class Value { None, String, Number, Date, Time, Boolean, Error };

    const std::string& SheetName() const { return wb_.sheets.back().name; }

    // Neighbouring cells mostly share their style: the last one is kept at hand.
    std::uint32_t FormatOfStyle(const char* name) {
        if (!haveLast_ || lastStyle_ != name) {
            haveLast_ = true;
            lastStyle_ = name;
            lastFormat_ = styles_.FormatOf(lastStyle_);
        }
        return lastFormat_;
    }

    // The default cell style of each run of columns, as a format index.
    void StartColumn(const char** attrs) {
        std::uint64_t repeat = Count(attrs, "number-columns-repeated", kMaxColumns);
        if (columnCount_ >= kMaxColumns) return;
        const char* style = Attr(attrs, "default-cell-style-name");
        std::uint32_t format = style != nullptr ? styles_.FormatOf(style) : kUnset;
        columnCount_ = std::min<std::uint64_t>(columnCount_ + repeat, kMaxColumns);
        if (!columns_.empty() && columns_.back().format == format) columns_.back().last = columnCount_;
        else columns_.push_back({columnCount_, format});
    }

    // The column's default format; cells come left to right, so the run only moves on.
    std::uint32_t ColumnFormat(std::uint64_t column) {
        while (columnRun_ < columns_.size() && columns_[columnRun_].last < column) ++columnRun_;
        return columnRun_ < columns_.size() ? columns_[columnRun_].format : kUnset;
    }

    void StartCell(std::string_view name, const char** attrs) {
        bool covered = name == "covered-table-cell";
        cellRepeat_ = 1;
        spanCols_ = spanRows_ = 1;
        value_ = Value::None;
        number_ = 0;
        cellFormat_ = kUnset;
        const char* valueText = nullptr;
        const char* booleanText = nullptr;
        const char* formula = nullptr;
        bool isFloat = false;
        bool markedBoolean = false;
        const char* repeat = nullptr;
        const char* cols = nullptr;
        const char* rows = nullptr;
        for (const char** a = attrs; *a != nullptr; a += 2) {
            std::string_view n = LocalName(a[0]);
            const char* v = a[1];
            if (n == "number-columns-repeated") repeat = v;
            else if (n == "number-columns-spanned") cols = v;
            else if (n == "number-rows-spanned") rows = v;
            else if (n == "style-name") cellFormat_ = FormatOfStyle(v);
            else if (n == "formula") formula = v;
            else if (n == "value-type") {
                // office:value-type, and the extension's "error" or "boolean" beside it, in either order.
                std::string_view type(v);
                markedBoolean = markedBoolean || type == "boolean";
                isFloat = isFloat || type == "float";
                if (type == "error") value_ = Value::Error;
                else if (value_ != Value::Error) {
                    value_ = type == "float" || type == "percentage" || type == "currency" ? Value::Number
                             : type == "date"                                              ? Value::Date
                             : type == "time"                                              ? Value::Time
                             : type == "boolean"                                           ? Value::Boolean
                             : type == "string"                                            ? Value::String
                                                                                           : Value::None;
                }
            } else if (n == "value") {
                if (valueText == nullptr) valueText = v;
            } else if (n == "date-value" || n == "time-value") {
                valueText = v;
            } else if (n == "boolean-value") {
                booleanText = v;
            }
        }
        // A formula's boolean result is marked as such even in a number cell
        // (LibreOffice writes the booleans of an .xlsx so): it shows as a boolean.
        if ((booleanText != nullptr || markedBoolean) && (value_ == Value::Boolean || value_ == Value::Number)) {
            value_ = Value::Boolean;
            if (booleanText != nullptr) valueText = booleanText;
        }
        // A formula's truth value stored as a plain number shows as a boolean
        // where no data style says otherwise, as the spreadsheet shows it.
        logicalFormula_.clear();
        if (formula != nullptr && isFloat && value_ == Value::Number) logicalFormula_ = formula;
        cellRepeat_ = repeat != nullptr ? Count(repeat, "number-columns-repeated", kMaxColumns) : 1;
        if (!covered) {
            spanCols_ = cols != nullptr ? Count(cols, "number-columns-spanned", kMaxColumns) : 1;
            spanRows_ = rows != nullptr ? Count(rows, "number-rows-spanned", kMaxRows) : 1;
        }
        valueText_ = valueText != nullptr ? valueText : "";
        hasValue_ = valueText != nullptr;
        text_.clear();
        units_ = 0;
        paragraphs_ = 0;
        inCell_ = true;
    }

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
        return v == nullptr ? 1 : Count(v, attr, max);
    }
    std::uint64_t Count(const char* v, const char* attr, std::uint64_t max) const {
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

    std::string CellName() const {
        return ColumnName(static_cast<std::uint32_t>(std::min<std::uint64_t>(column_ + 1, kMaxColumns))) +
               std::to_string(std::min<std::uint64_t>(row_ + 1, kMaxRows));
    }

    // The typed value of the cell; false when it has none to show. A date or
    // time that cannot be read costs only its cell, which shows its text.
    bool ReadValue() {
        switch (value_) {
            case Value::Number: {
                if (!hasValue_) return false;
                std::string_view v = valueText_;
                while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
                while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
                if (!v.empty() && v.front() == '+') v.remove_prefix(1);
                double d = 0;
                auto res = std::from_chars(v.data(), v.data() + v.size(), d);
                if (v.empty() || res.ec != std::errc() || res.ptr != v.data() + v.size() || !std::isfinite(d))
                    throw EWorkbookError("La hoja \"" + SheetName() +
                                         "\" tiene un valor numérico no válido en la celda " + CellName() + " (" +
                                         valueText_.substr(0, 40) + ").");
                number_ = d;
                return true;
            }
            case Value::Date:
                if (!hasValue_) return false;
                if (!ParseIsoCalendarDateTime(valueText_, number_)) return false;
                number_ -= nullDate_;
                return true;
            case Value::Time:
                if (!hasValue_) return false;
                if (!ParseIsoDuration(valueText_, number_)) return false;
                return true;
            case Value::Boolean: {
                if (!hasValue_) return false;
                // A boolean style over any number: whatever is not zero is true.
                double d = 0;
                auto res = std::from_chars(valueText_.data(), valueText_.data() + valueText_.size(), d);
                bool number = res.ec == std::errc() && res.ptr == valueText_.data() + valueText_.size();
                number_ = valueText_ == "true" || (number && d != 0) ? 1 : 0;
                return true;
            }
            default: return false;
        }
    }

    // The format a typed value shows with in a column: the cell's style, else
    // the row's or the column's default, else the document's default style.
    std::uint32_t FormatAt(std::uint64_t column) {
        std::uint32_t f = cellFormat_ != kUnset  ? cellFormat_
                          : rowFormat_ != kUnset ? rowFormat_
                                                 : ColumnFormat(column);
        if (f == kUnset) {
            if (defaultFormat_ == kUnset) defaultFormat_ = styles_.FormatOf("Default");
            f = defaultFormat_;
        }
        // A time is never shown as a date: a duration holds no day of the calendar.
        if (value_ == Value::Time && f != Styles::kNoDataStyle && styles_.ShowsDate(f))
            return styles_.Index("[hh]:mm:ss");
        if (f != Styles::kNoDataStyle) return f;
        // No data style at all: dates and times as the spreadsheet writes them by default.
        if (value_ == Value::Date)
            return styles_.Index(number_ == std::floor(number_) ? "dd/mm/yyyy" : "dd/mm/yyyy hh:mm:ss");
        if (value_ == Value::Time) return styles_.Index("[hh]:mm:ss");
        return 0;
    }

    void EndCell() {
        Cell cell;
        bool typed = ReadValue();
        if (typed) {
            cell.kind = value_ == Value::Boolean ? CellKind::Boolean : CellKind::Number;
            cell.number = number_;
        } else if (value_ == Value::Error && !text_.empty()) {
            cell.kind = CellKind::Error;
            cell.text = wb_.AddText(SpanishErrorText(text_));
        } else if (!text_.empty()) {
            cell.kind = CellKind::Text;
            cell.text = wb_.AddText(std::move(text_));
            text_.clear();
        } else {
            column_ += cellRepeat_;
            return;
        }
        std::uint64_t firstCol = column_ + 1;
        column_ += cellRepeat_;
        if (firstCol > kMaxColumns) throw EWorkbookError("La hoja de cálculo tiene más columnas de las admitidas.");
        int logical = -1;  // whether the formula's result is a truth value, once asked
        for (std::uint64_t c = firstCol; c < firstCol + cellRepeat_ && c <= kMaxColumns; ++c) {
            cell.column = static_cast<std::uint32_t>(c);
            if (typed && value_ == Value::Number) {
                cell.style = FormatAt(c);
                if (cell.style == 0 && !logicalFormula_.empty()) {
                    if (logical < 0) logical = BooleanFormula(logicalFormula_) ? 1 : 0;
                    cell.kind = logical == 1 ? CellKind::Boolean : CellKind::Number;
                }
            } else if (cell.kind == CellKind::Number) {
                cell.style = FormatAt(c);
            }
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
            wb_.ChargeRow(cells_.size());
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
    struct ColumnRun {
        std::uint64_t last;  // the run's last column, from 1
        std::uint32_t format;
    };
    Workbook& wb_;
    Styles& styles_;
    std::uint64_t budget_;
    bool inBody_ = false, inTable_ = false, inRow_ = false, inCell_ = false, inP_ = false, hasValue_ = false;
    int annotation_ = 0;
    std::uint64_t row_ = 0, column_ = 0, rowRepeat_ = 1, cellRepeat_ = 1, spanCols_ = 1, spanRows_ = 1;
    std::uint32_t paragraphs_ = 0;
    std::uint64_t units_ = 0;
    std::int32_t nullDate_ = 0;
    Value value_ = Value::None;
    double number_ = 0;
    std::uint32_t cellFormat_ = kUnset, rowFormat_ = kUnset, defaultFormat_ = kUnset, lastFormat_ = 0;
    std::string lastStyle_;
    bool haveLast_ = false;
    std::string valueText_, text_, logicalFormula_;
    std::vector<ColumnRun> columns_;
    std::uint64_t columnCount_ = 0;
    std::size_t columnRun_ = 0;
    std::vector<Cell> cells_;
    std::vector<Span> spans_;
};

// META-INF/manifest.xml: whether the content or the styles are encrypted,
// which is how a book saved with a password keeps them.
class ManifestHandler : public XmlHandler {
public:
    bool encrypted = false;

    void Start(std::string_view name, const char** attrs) override {
        if (name == "file-entry") {
            const char* path = Attr(attrs, "full-path");
            std::string_view p = path != nullptr ? path : "";
            sheetPart_ = p == "content.xml" || p == "styles.xml";
        } else if (name == "encryption-data" && sheetPart_) {
            encrypted = true;
        }
    }
    void End(std::string_view name) override {
        if (name == "file-entry") sheetPart_ = false;
    }

private:
    bool sheetPart_ = false;
};

bool Encrypted(ZipArchive& zip) {
    if (!zip.Has("META-INF/manifest.xml")) return false;
    ManifestHandler manifest;
    try {
        manifest.Parse(zip, "META-INF/manifest.xml");
    } catch (const EWorkbookError&) {
        // A damaged manifest is no reason to refuse a book that is readable
        // without it; what it said before the damage still counts.
    }
    return manifest.encrypted;
}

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
    if (Encrypted(zip)) throw EWorkbookError("El libro está protegido con contraseña.");
    auto wb = std::make_unique<Workbook>();
    wb->dates = {DateSystem::OpenDocument, 0};  // 30/12/1899, unless the content names another day
    Styles styles(*wb);
    if (zip.Has("styles.xml")) {
        StylesPartHandler sh(styles.reader);
        sh.Parse(zip, "styles.xml");
    }
    ContentHandler h(*wb, styles, limits.maxCells);
    h.Parse(zip, "content.xml");
    return wb;
}

}  // namespace workbook
