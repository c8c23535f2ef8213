#include "NumberFormat.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Decimal.h"
#include "SysUtils.h"

namespace workbook {

namespace {

// ---------------------------------------------------------------------------
// Decimal digits: spreadsheets round the value's 15-significant-digit decimal
// form, half away from zero, so 1.005 shows as 1,01 although the double is
// slightly below it.

// The same digits the amounts of a conversion are taken from.
void Digits15(double a, std::string& digits, int& exp) { SignificantDigits15(a, digits, exp); }

// Adds one to a string of decimal digits; true when it grew a digit.
bool Increment(std::string& s) {
    for (std::size_t i = s.size(); i-- > 0;) {
        if (s[i] == '9') {
            s[i] = '0';
        } else {
            ++s[i];
            return false;
        }
    }
    s.insert(s.begin(), '1');
    return true;
}

// A value's 15 digits d (empty for zero) whose first stands for 10^e, rounded
// to nd decimals: integer digits ("" for zero) and nd decimals. Works on the
// digits alone, so no power of ten is ever computed.
void RoundDigitsFixed(const std::string& d, long e, int nd, std::string& intStr, std::string& frac) {
    std::string all;
    if (!d.empty()) {
        long k = e + 1 + nd;
        if (k >= 0) {
            if (k >= 15) {
                all = d + std::string(static_cast<std::size_t>(k - 15), '0');
            } else {
                all = d.substr(0, static_cast<std::size_t>(k));
                if (d[static_cast<std::size_t>(k)] >= '5') Increment(all);
            }
        }
    }
    if (all.size() < static_cast<std::size_t>(nd) + 1)
        all.insert(0, static_cast<std::size_t>(nd) + 1 - all.size(), '0');
    intStr = all.substr(0, all.size() - static_cast<std::size_t>(nd));
    frac = all.substr(all.size() - static_cast<std::size_t>(nd));
    std::size_t nz = intStr.find_first_not_of('0');
    intStr = nz == std::string::npos ? std::string() : intStr.substr(nz);
}

// a >= 0 rounded to nd decimals: integer digits ("" for zero) and nd decimals.
void RoundFixed(double a, int nd, std::string& intStr, std::string& frac) {
    std::string d;
    int e = 0;
    if (a > 0 && std::isfinite(a)) Digits15(a, d, e);
    RoundDigitsFixed(d, e, nd, intStr, frac);
}

// a > 0 rounded to sig significant digits: the digits and the decimal exponent
// of the first one.
void RoundSignificant(double a, int sig, std::string& digits, int& exp) {
    std::string d;
    Digits15(a, d, exp);
    if (sig >= 15) {
        digits = d + std::string(static_cast<std::size_t>(sig - 15), '0');
        return;
    }
    digits = d.substr(0, static_cast<std::size_t>(sig));
    if (d[static_cast<std::size_t>(sig)] >= '5' && Increment(digits)) {
        digits.pop_back();
        ++exp;
    }
}

std::string TrimZeros(std::string s) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    return s;
}

std::string ExponentText(int e, bool alwaysSign, int minDigits) {
    std::string digits = std::to_string(std::abs(e));
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    if (e < 0) return "-" + digits;
    return alwaysSign ? "+" + digits : digits;
}

// Length of the UTF-8 character starting at s[i].
std::size_t CharLen(std::string_view s, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return std::min(n, s.size() - i);
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view s, std::size_t i, std::string_view what) {
    if (s.size() - i < what.size()) return false;
    for (std::size_t k = 0; k < what.size(); ++k)
        if (Lower(s[i + k]) != Lower(what[k])) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Tokens of one section.

struct DateNames;

enum class Tok {
    Literal,
    Zero,
    Hash,
    Question,
    Point,
    Comma,
    Percent,
    Exp,
    Slash,
    FixedDen,
    Text,
    General,
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    SubSecond,
    AmPm,
    ElapsedH,
    ElapsedM,
    ElapsedS
};

struct Token {
    Tok type;
    std::string text;  // literals; the fixed denominator's digits
    int count = 0;     // letters in a date token; decimals of SubSecond; '+' style of Exp
    Token(Tok t, std::string x = {}, int n = 0) : type(t), text(std::move(x)), count(n) {}
};

struct NumberFormat::Section {
    std::vector<Token> tokens;
    bool empty = true;
    bool hasCondition = false;
    std::string condOp;
    double condValue = 0;
    bool isDate = false;
    bool isText = false;     // holds "@"
    bool hasNumber = false;  // holds a digit placeholder or General
    // Number layout.
    bool thousands = false;
    int scale = 0;  // trailing commas: each divides by 1000
    int percent = 0;
    bool scientific = false;
    bool fraction = false;
    int subsecond = 0;
    // Where the first exponent and the first point before it stand among the
    // tokens (the token count when there is none).
    std::size_t expAt = 0, pointAt = 0;
    // The digit placeholders before the point, after it and in the exponent, in
    // their order: laid out once, not again for every value shown.
    std::vector<Tok> intPh, decPh, expPh;
    // Month and day names of a locale tag ([$-409]); Spain's when there is none.
    const DateNames* names = nullptr;

    bool Matches(double v) const {
        if (condOp == "<") return v < condValue;
        if (condOp == "<=") return v <= condValue;
        if (condOp == ">") return v > condValue;
        if (condOp == ">=") return v >= condValue;
        if (condOp == "=") return v == condValue;
        if (condOp == "<>") return v != condValue;
        return true;
    }
};

struct DateNames {
    std::array<const char*, 12> shortMonths, longMonths;
    std::array<const char*, 7> shortDays, longDays;  // from Sunday
};

namespace {

using Section = NumberFormat::Section;

const DateNames kEnglishNames{{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
                              {"January", "February", "March", "April", "May", "June", "July", "August", "September",
                               "October", "November", "December"},
                              {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
                              {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}};

const DateNames kFrenchNames{
    {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."},
    {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre", "octobre", "novembre",
     "décembre"},
    {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."},
    {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"}};

// The names of the locale after "[$...-": a Windows locale id in hex (its low
// ten bits are the language, so 409, 809 and C09 are all English; a calendar
// or digit kind may stand before it) or a name such as "en-US". Null keeps
// Spain's names: Spanish itself and the languages we do not carry.
const DateNames* NamesOfLocale(std::string_view locale) {
    locale = locale.substr(0, locale.find(','));
    std::size_t letters = 0;
    while (letters < locale.size() && std::isalpha(static_cast<unsigned char>(locale[letters]))) ++letters;
    if ((letters == 2 || letters == 3) && (letters == locale.size() || locale[letters] == '-')) {
        if (StartsWithNoCase(locale, 0, "en")) return letters == 2 ? &kEnglishNames : nullptr;
        if (StartsWithNoCase(locale, 0, "fr")) return letters == 2 ? &kFrenchNames : nullptr;
    }
    unsigned long id = 0;
    for (char c : locale) {
        int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : (Lower(c) >= 'a' && Lower(c) <= 'f')      ? Lower(c) - 'a' + 10
                                                            : -1;
        if (d < 0 || id > 0xFFFFFFFUL) return nullptr;
        id = id * 16 + static_cast<unsigned long>(d);
    }
    switch (id & 0x3FF) {
        case 0x09: return &kEnglishNames;
        case 0x0C: return &kFrenchNames;
        default: return nullptr;
    }
}

bool IsDigitTok(Tok t) { return t == Tok::Zero || t == Tok::Hash || t == Tok::Question; }
bool IsDateTok(Tok t) { return t >= Tok::Year; }

void AddLiteral(std::vector<Token>& toks, std::string_view text) {
    if (!toks.empty() && toks.back().type == Tok::Literal) toks.back().text += text;
    else toks.push_back({Tok::Literal, std::string(text)});
}

void ParseBracket(Section& s, std::string_view inner) {
    if (inner.empty()) return;
    if (inner[0] == '$') {
        // [$€-C0A]: currency text before the locale; the locale only changes
        // the month and day names.
        std::string_view cur = inner.substr(1);
        std::size_t dash = cur.find('-');
        if (dash != std::string_view::npos) {
            if (const DateNames* names = NamesOfLocale(cur.substr(dash + 1))) s.names = names;
            cur = cur.substr(0, dash);
        }
        if (!cur.empty()) AddLiteral(s.tokens, cur);
        return;
    }
    char c0 = Lower(inner[0]);
    if (c0 == 'h' || c0 == 'm' || c0 == 's') {
        bool same = true;
        for (char c : inner) same = same && Lower(c) == c0;
        if (same) {
            Tok t = c0 == 'h' ? Tok::ElapsedH : c0 == 'm' ? Tok::ElapsedM : Tok::ElapsedS;
            s.tokens.push_back({t, {}, static_cast<int>(inner.size())});
            return;
        }
    }
    if (c0 == '<' || c0 == '>' || c0 == '=') {
        std::size_t k = 0;
        while (k < inner.size() && (inner[k] == '<' || inner[k] == '>' || inner[k] == '=')) ++k;
        s.condOp = std::string(inner.substr(0, k));
        std::string num(inner.substr(k));
        for (char& c : num)
            if (c == ',') c = '.';
        char* end = nullptr;
        s.condValue = std::strtod(num.c_str(), &end);
        s.hasCondition = true;
        return;
    }
    // Colours and anything else in brackets do not show.
}

// The section's tokens as written: quoted and escaped literals, placeholders,
// date and time letters, and what its brackets hold.
void Tokenize(Section& s, std::string_view f) {
    std::size_t i = 0;
    while (i < f.size()) {
        char c = f[i];
        if (c == '"') {
            std::size_t end = f.find('"', i + 1);
            if (end == std::string_view::npos) end = f.size();
            AddLiteral(s.tokens, f.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == '\\') {
            if (i + 1 < f.size()) {
                std::size_t n = CharLen(f, i + 1);
                AddLiteral(s.tokens, f.substr(i + 1, n));
                i += 1 + n;
            } else {
                ++i;
            }
        } else if (c == '_') {
            // Leaves the width of the next character blank.
            AddLiteral(s.tokens, " ");
            i += 1 + (i + 1 < f.size() ? CharLen(f, i + 1) : 0);
        } else if (c == '*') {
            // Repeats a character to fill the column; without widths it is dropped.
            i += 1 + (i + 1 < f.size() ? CharLen(f, i + 1) : 0);
        } else if (c == '[') {
            std::size_t end = f.find(']', i);
            if (end == std::string_view::npos) end = f.size();
            ParseBracket(s, f.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (StartsWithNoCase(f, i, "general")) {
            s.tokens.push_back({Tok::General});
            i += 7;
        } else if (c == '0') {
            s.tokens.push_back({Tok::Zero});
            ++i;
        } else if (c == '#') {
            s.tokens.push_back({Tok::Hash});
            ++i;
        } else if (c == '?') {
            s.tokens.push_back({Tok::Question});
            ++i;
        } else if (c == '.') {
            s.tokens.push_back({Tok::Point});
            ++i;
        } else if (c == ',') {
            s.tokens.push_back({Tok::Comma});
            ++i;
        } else if (c == '%') {
            s.tokens.push_back({Tok::Percent});
            ++i;
        } else if ((c == 'E' || c == 'e') && i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-')) {
            s.tokens.push_back({Tok::Exp, {}, f[i + 1] == '+' ? 1 : 0});
            i += 2;
        } else if (c == '/') {
            s.tokens.push_back({Tok::Slash});
            ++i;
            if (i < f.size() && f[i] >= '1' && f[i] <= '9') {
                std::size_t j = i;
                while (j < f.size() && f[j] >= '0' && f[j] <= '9') ++j;
                s.tokens.push_back({Tok::FixedDen, std::string(f.substr(i, j - i))});
                i = j;
            }
        } else if (c == '@') {
            s.tokens.push_back({Tok::Text});
            ++i;
        } else if (StartsWithNoCase(f, i, "am/pm")) {
            s.tokens.push_back({Tok::AmPm, {}, 5});
            i += 5;
        } else if (StartsWithNoCase(f, i, "a/p")) {
            s.tokens.push_back({Tok::AmPm, {}, 3});
            i += 3;
        } else if (c == 'e' || c == 'E') {
            // The era's year, which in the Gregorian calendar is the year itself.
            while (i < f.size() && Lower(f[i]) == 'e') ++i;
            s.tokens.push_back({Tok::Year, {}, 4});
        } else if (std::strchr("yYmMdDhHsS", c) != nullptr) {
            char lc = Lower(c);
            std::size_t j = i;
            while (j < f.size() && Lower(f[j]) == lc) ++j;
            Tok t = lc == 'y'   ? Tok::Year
                    : lc == 'm' ? Tok::Month
                    : lc == 'd' ? Tok::Day
                    : lc == 'h' ? Tok::Hour
                                : Tok::Second;
            s.tokens.push_back({t, {}, static_cast<int>(j - i)});
            i = j;
        } else {
            std::size_t n = CharLen(f, i);
            AddLiteral(s.tokens, f.substr(i, n));
            i += n;
        }
    }
}

// A date section's tokens: "m" right after hours or right before seconds
// means minutes; ".0" after seconds gives their fractions; other number signs
// are plain text.
void ResolveDateTokens(Section& s) {
    std::vector<Token> out;
    for (std::size_t k = 0; k < s.tokens.size(); ++k) {
        Token t = s.tokens[k];
        if (t.type == Tok::Point && k + 1 < s.tokens.size() && s.tokens[k + 1].type == Tok::Zero) {
            int n = 0;
            while (k + 1 < s.tokens.size() && s.tokens[k + 1].type == Tok::Zero) {
                ++n;
                ++k;
            }
            n = std::min(n, 3);
            out.push_back({Tok::SubSecond, {}, n});
            s.subsecond = std::max(s.subsecond, n);
            continue;
        }
        if (t.type == Tok::Exp) {
            // "e-" in a date is the era's year followed by a dash.
            out.push_back({Tok::Year, {}, 4});
            AddLiteral(out, t.count == 1 ? "+" : "-");
            continue;
        }
        if (!IsDateTok(t.type) && t.type != Tok::Literal && t.type != Tok::Text) {
            static const char* kSigns[] = {"", "0", "#", "?", ".", ",", "%", "E", "/", "", "@", ""};
            int idx = static_cast<int>(t.type);
            std::string lit = t.type == Tok::FixedDen ? t.text : (idx < 12 ? kSigns[idx] : "");
            AddLiteral(out, lit);
            continue;
        }
        out.push_back(t);
    }
    for (std::size_t k = 0; k < out.size(); ++k) {
        if (out[k].type != Tok::Month || out[k].count > 2) continue;
        bool minute = false;
        for (std::size_t p = k; p-- > 0;) {
            if (out[p].type == Tok::Literal) continue;
            minute = out[p].type == Tok::Hour || out[p].type == Tok::ElapsedH;
            break;
        }
        for (std::size_t n = k + 1; !minute && n < out.size(); ++n) {
            if (out[n].type == Tok::Literal) continue;
            minute = out[n].type == Tok::Second || out[n].type == Tok::ElapsedS;
            break;
        }
        if (minute) out[k].type = Tok::Minute;
    }
    s.tokens = std::move(out);
    s.expAt = s.pointAt = s.tokens.size();
}

// A number section's layout: where the point, the exponent and a fraction's
// slash are (kept for rendering), and what each comma means.
void LayOutNumber(Section& s) {
    std::size_t n = s.tokens.size();
    std::size_t expAt = n, pointAt = n;
    for (std::size_t k = 0; k < n; ++k) {
        Tok t = s.tokens[k].type;
        if (t == Tok::Exp && expAt == n) expAt = k;
        if (t == Tok::Point && pointAt == n && k < expAt) pointAt = k;
        if (t == Tok::Percent) ++s.percent;
        if (t == Tok::Slash) {
            bool before = k > 0 && IsDigitTok(s.tokens[k - 1].type);
            bool after = k + 1 < n && (IsDigitTok(s.tokens[k + 1].type) || s.tokens[k + 1].type == Tok::FixedDen);
            if (before && after) s.fraction = true;
        }
    }
    s.scientific = expAt < n;
    std::size_t numberEnd = std::min(expAt, n);
    for (std::size_t k = 0; k < numberEnd; ++k) {
        if (s.tokens[k].type != Tok::Comma) continue;
        bool digitBefore = false, digitAfter = false;
        for (std::size_t p = 0; p < k; ++p) digitBefore = digitBefore || IsDigitTok(s.tokens[p].type);
        std::size_t stop = k < pointAt ? std::min(pointAt, numberEnd) : numberEnd;
        for (std::size_t q = k + 1; q < stop; ++q) digitAfter = digitAfter || IsDigitTok(s.tokens[q].type);
        if (digitBefore && digitAfter && k < pointAt) {
            s.thousands = true;
            s.tokens[k].type = Tok::Literal;  // placed by the digit grouping, not here
            s.tokens[k].text.clear();
        } else if (digitBefore && !digitAfter) {
            ++s.scale;
            s.tokens[k].type = Tok::Literal;
            s.tokens[k].text.clear();
        } else {
            s.tokens[k].type = Tok::Literal;
            s.tokens[k].text = ",";
        }
    }
    s.expAt = expAt;
    s.pointAt = pointAt;
    for (std::size_t k = 0; k < n; ++k) {
        Tok t = s.tokens[k].type;
        if (!IsDigitTok(t)) continue;
        if (k < pointAt && k < expAt) s.intPh.push_back(t);
        else if (k < expAt) s.decPh.push_back(t);
        else s.expPh.push_back(t);
    }
}

Section ParseSection(std::string_view f) {
    Section s;
    s.empty = f.empty();
    Tokenize(s, f);
    for (const Token& t : s.tokens) {
        if (IsDateTok(t.type)) s.isDate = true;
        if (t.type == Tok::Text) s.isText = true;
        if (IsDigitTok(t.type) || t.type == Tok::General) s.hasNumber = true;
    }
    if (s.isDate) {
        ResolveDateTokens(s);
        s.hasNumber = false;
    } else {
        LayOutNumber(s);
    }
    return s;
}

// Splits a code into sections at ";" outside quotes, escapes and brackets.
std::vector<std::string_view> SplitSections(std::string_view code) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        if (c == '"') {
            std::size_t end = code.find('"', i + 1);
            i = end == std::string_view::npos ? code.size() - 1 : end;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            std::size_t end = code.find(']', i);
            i = end == std::string_view::npos ? code.size() - 1 : end;
        } else if (c == ';') {
            out.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(code.substr(std::min(start, code.size())));
    return out;
}

// ---------------------------------------------------------------------------
// Rendering.

std::string RenderGeneralAbs(double a, bool neg) {
    if (a == 0) return "0";
    const char dp = FormatSettings().DecimalSeparator;
    const int width = neg ? 10 : 11;
    std::string d;
    int e;
    Digits15(a, d, e);
    if (e >= 0 && e < 15) {
        // From 1 to below 1E+15 every one of the 15 digits the value holds
        // shows, so account codes, invoice numbers and large amounts keep
        // their digits and cents.
        std::string out = d.substr(0, static_cast<std::size_t>(e) + 1);
        std::string fp = TrimZeros(d.substr(static_cast<std::size_t>(e) + 1));
        if (!fp.empty()) {
            out += dp;
            out += fp;
        }
        return out;
    }
    // Below 1, and from 1E+15 on, at most 11 characters as in a standard
    // column, switching to scientific notation.
    if (e < 0 && e >= -4) {
        std::string ip, fp;
        RoundFixed(a, width - 2, ip, fp);
        fp = TrimZeros(fp);
        std::string out = ip.empty() ? "0" : ip;
        if (!fp.empty()) {
            out += dp;
            out += fp;
        }
        return out;
    }
    int expLen = std::abs(e) >= 100 ? 5 : 4;
    int md = std::max(0, width - 2 - expLen);
    std::string digits;
    int ex;
    RoundSignificant(a, md + 1, digits, ex);
    std::string mant = TrimZeros(digits.substr(1));
    std::string out(1, digits[0]);
    if (!mant.empty()) {
        out += dp;
        out += mant;
    }
    return out + "E" + ExponentText(ex, true, 2);
}

// The text each digit placeholder shows, empty at first. A few live on the
// stack: rendering runs for every number cell shown.
class Pieces {
public:
    explicit Pieces(std::size_t n) : n_(n) {
        if (n > kInline) heap_.resize(n);
    }
    std::string& operator[](std::size_t k) { return n_ > kInline ? heap_[k] : inline_[k]; }
    std::size_t size() const { return n_; }

private:
    static constexpr std::size_t kInline = 8;
    std::size_t n_;
    std::array<std::string, kInline> inline_;
    std::vector<std::string> heap_;
};

// Integer digits of a number placed into the integer placeholders, grouped.
void RenderInteger(const std::vector<Tok>& ph, const std::string& digits, bool thousands, Pieces& pieces) {
    const char sep = FormatSettings().ThousandSeparator;
    std::size_t np = ph.size();
    long di = static_cast<long>(digits.size()) - 1;
    int emitted = 0;
    auto put = [&](std::string& piece, char ch) {
        if (thousands && emitted > 0 && emitted % 3 == 0) piece.insert(piece.begin(), sep);
        piece.insert(piece.begin(), ch);
        ++emitted;
    };
    for (std::size_t k = np; k-- > 0;) {
        std::string& piece = pieces[k];
        if (di >= 0) {
            put(piece, digits[static_cast<std::size_t>(di--)]);
        } else if (ph[k] == Tok::Zero) {
            put(piece, '0');
        } else if (ph[k] == Tok::Question) {
            piece.insert(piece.begin(), ' ');
        }
        if (k == 0) {
            while (di >= 0) put(piece, digits[static_cast<std::size_t>(di--)]);
        }
    }
}

std::string RenderFraction(const Section& s, double a) {
    const auto& t = s.tokens;
    std::size_t slash = 0;
    while (slash < t.size() && t[slash].type != Tok::Slash) ++slash;
    // Numerator: the digit run right before the slash; whole part: earlier placeholders.
    std::size_t numStart = slash;
    while (numStart > 0 && IsDigitTok(t[numStart - 1].type)) --numStart;
    bool hasWhole = false;
    for (std::size_t k = 0; k < numStart; ++k) hasWhole = hasWhole || IsDigitTok(t[k].type);
    std::size_t denEnd = slash + 1;
    std::string fixedDen;
    if (denEnd < t.size() && t[denEnd].type == Tok::FixedDen) {
        fixedDen = t[denEnd].text;
        ++denEnd;
    } else {
        while (denEnd < t.size() && IsDigitTok(t[denEnd].type)) ++denEnd;
    }
    int denPlaces = static_cast<int>(denEnd - slash - 1);

    // The whole part and the fraction split exactly (a - floor(a) loses
    // nothing). From 1E+15 on the value's 15 digits hold no fraction: it shows
    // as the whole number those digits make, however large.
    double whole = std::floor(a);
    double frac = a - whole;
    std::string d15;
    int e15 = 0;
    if (a > 0) Digits15(a, d15, e15);
    if (e15 >= 15) {
        whole = a;
        frac = 0;
    }
    // Numerator and denominator as values (never converted to an integer
    // type: a huge value's numerator would not fit) and the denominator's text.
    double num = 0, den = 1;
    std::string denDigits;
    if (!fixedDen.empty()) {
        den = std::strtod(fixedDen.c_str(), nullptr);
        num = frac > 0 ? std::round(frac * den) : 0;
        denDigits = fixedDen;
    } else {
        long long maxDen = 1;
        for (int k = 0; k < std::min(denPlaces, 4); ++k) maxDen *= 10;
        long long p = 0, q = 1;
        ClosestFraction(frac, std::max(1LL, maxDen - 1), p, q);
        num = static_cast<double>(p);
        den = static_cast<double>(q);
        denDigits = std::to_string(q);
    }
    if (hasWhole) {
        if (num >= den) {
            whole += 1;
            num = 0;
        }
    } else {
        // Without a whole part the numerator takes it: 2 1/2 shows as 5/2.
        if (whole > 0) num += whole * den;
        whole = 0;
    }
    if (!std::isfinite(num)) return "#NUM!";
    bool blankFraction = hasWhole && num == 0;
    std::string wholeDigits, numDigits, fp;
    if (whole > 0) {
        RoundFixed(whole, 0, wholeDigits, fp);
    } else if (blankFraction) {
        // With no fraction to show, the whole part shows its 0 even under "#".
        wholeDigits = "0";
    }
    RoundFixed(num, 0, numDigits, fp);
    if (numDigits.empty()) numDigits = "0";
    std::vector<Tok> wholePh, numPh, denPh;
    for (std::size_t k = 0; k < numStart; ++k)
        if (IsDigitTok(t[k].type)) wholePh.push_back(t[k].type);
    for (std::size_t k = numStart; k < slash; ++k) numPh.push_back(t[k].type);
    for (std::size_t k = slash + 1; k < denEnd && fixedDen.empty(); ++k) denPh.push_back(t[k].type);
    Pieces wholePieces(wholePh.size()), numPieces(numPh.size());
    RenderInteger(wholePh, wholeDigits, s.thousands, wholePieces);
    RenderInteger(numPh, blankFraction ? std::string() : numDigits, false, numPieces);
    std::string denText = blankFraction ? std::string() : denDigits;
    if (!fixedDen.empty()) denText = blankFraction ? std::string(fixedDen.size(), ' ') : fixedDen;
    else if (denText.size() < denPh.size()) {
        for (std::size_t k = denText.size(); k < denPh.size(); ++k)
            if (denPh[k] == Tok::Question || blankFraction) denText += ' ';
            else if (denPh[k] == Tok::Zero) denText += '0';
    }
    if (blankFraction) {
        for (std::size_t k = 0; k < numPieces.size(); ++k)
            numPieces[k] = std::string(numPieces[k].size() ? numPieces[k].size() : 1, ' ');
    }

    std::string out;
    std::size_t wi = 0, ni = 0;
    for (std::size_t k = 0; k < t.size(); ++k) {
        const Token& tok = t[k];
        if (k < numStart && IsDigitTok(tok.type)) {
            out += wholePieces[wi++];
            continue;
        }
        if (k >= numStart && k < slash) {
            out += numPieces[ni++];
            continue;
        }
        if (k == slash) {
            out += blankFraction ? " " : "/";
            out += denText;
            continue;
        }
        if (k > slash && k < denEnd) continue;
        if (tok.type == Tok::Literal) out += tok.text;
        else if (tok.type == Tok::Percent) out += '%';
        else if (tok.type == Tok::Point) out += FormatSettings().DecimalSeparator;
    }
    return out;
}

std::string RenderNumber(const Section& s, double v, bool autoMinus) {
    const char dp = FormatSettings().DecimalSeparator;
    bool neg = v < 0 && autoMinus;
    double a = std::fabs(v);
    for (int k = 0; k < s.percent; ++k) a *= 100;
    for (int k = 0; k < s.scale; ++k) a /= 1000;
    if (!std::isfinite(a)) return "#NUM!";

    std::string out;
    if (!s.hasNumber) {
        for (const Token& t : s.tokens) {
            if (t.type == Tok::Literal) out += t.text;
            else if (t.type == Tok::Percent) out += '%';
            else if (t.type == Tok::Point) out += dp;
        }
        return neg ? "-" + out : out;
    }
    if (s.fraction) {
        out = RenderFraction(s, a);
        return neg && out != "#NUM!" ? "-" + out : out;
    }

    const auto& t = s.tokens;
    const std::size_t n = t.size(), expAt = s.expAt, pointAt = s.pointAt;
    const std::vector<Tok>& intPh = s.intPh;
    const std::vector<Tok>& decPh = s.decPh;
    const std::vector<Tok>& expPh = s.expPh;
    int nd = static_cast<int>(decPh.size());

    std::string intDigits, fracDigits, expText;
    if (s.scientific) {
        int ni = static_cast<int>(intPh.size());
        int exp10 = 0;
        if (a > 0) {
            std::string digits;
            int e;
            int sig = std::max(1, ni) + nd;
            RoundSignificant(a, sig, digits, e);
            int step = (ni > 1 && intPh.front() == Tok::Hash) ? ni : 0;
            if (step > 0) {
                exp10 = static_cast<int>(std::floor(static_cast<double>(e) / step)) * step;
            } else {
                exp10 = e - (std::max(1, ni) - 1);
            }
            // The mantissa from the value's own digits moved by the exponent:
            // dividing by a power of ten would lose digits where that power
            // is subnormal or overflows (many integer places, tiny values).
            std::string d15;
            int e15;
            Digits15(a, d15, e15);
            RoundDigitsFixed(d15, static_cast<long>(e15) - exp10, nd, intDigits, fracDigits);
            if (step == 0 && static_cast<int>(intDigits.size()) > std::max(1, ni)) {
                ++exp10;
                RoundDigitsFixed(d15, static_cast<long>(e15) - exp10, nd, intDigits, fracDigits);
            }
        } else {
            fracDigits.assign(static_cast<std::size_t>(nd), '0');
        }
        expText = ExponentText(exp10, t[expAt].count == 1, static_cast<int>(expPh.size()));
    } else {
        RoundFixed(a, nd, intDigits, fracDigits);
    }
    if (a != 0 && intDigits.empty() && fracDigits.find_first_not_of('0') == std::string::npos && !s.scientific) {
        // Rounded to zero: the sign still shows, as spreadsheets do.
    }

    // Optional decimals: trailing zeros under "#" vanish, under "?" turn blank.
    // Each decimal placeholder shows one character or nothing ('\0').
    std::string decChars(decPh.size(), '\0');
    {
        bool trimming = true;
        for (std::size_t k = decPh.size(); k-- > 0;) {
            char d = fracDigits[k];
            if (trimming && d == '0' && decPh[k] == Tok::Hash) continue;
            if (trimming && d == '0' && decPh[k] == Tok::Question) {
                decChars[k] = ' ';
                continue;
            }
            trimming = false;
            decChars[k] = d;
        }
    }
    Pieces intPieces(intPh.size());
    RenderInteger(intPh, intDigits, s.thousands, intPieces);

    std::size_t ii = 0, di = 0, ei = 0;
    Pieces expPieces(expPh.size());
    if (s.scientific) RenderInteger(expPh, expText.substr(expText.find_first_of("0123456789")), false, expPieces);
    for (std::size_t k = 0; k < n; ++k) {
        const Token& tok = t[k];
        switch (tok.type) {
            case Tok::Zero:
            case Tok::Hash:
            case Tok::Question:
                if (k < pointAt && k < expAt) out += intPieces[ii++];
                else if (k < expAt) {
                    if (decChars[di] != '\0') out += decChars[di];
                    ++di;
                } else out += expPieces[ei++];
                break;
            case Tok::Point:
                if (k == pointAt) {
                    if (intPh.empty()) out += intDigits;
                    out += dp;
                } else {
                    out += dp;
                }
                break;
            case Tok::Percent: out += '%'; break;
            case Tok::Exp:
                if (intPh.empty() && pointAt == n) out += intDigits;
                out += 'E';
                if (expText[0] == '-' || expText[0] == '+') out += expText[0];
                break;
            case Tok::General: out += RenderGeneralAbs(a, neg); break;
            case Tok::Literal: out += tok.text; break;
            case Tok::Slash: out += '/'; break;
            case Tok::FixedDen: out += tok.text; break;
            default: break;
        }
    }
    return neg ? "-" + out : out;
}

std::string TwoDigits(long v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

std::string RenderDate(const Section& s, double v, DateSystem dates) {
    const std::string hashes = "########";
    bool elapsed = false;
    for (const Token& t : s.tokens)
        elapsed = elapsed || t.type == Tok::ElapsedH || t.type == Tok::ElapsedM || t.type == Tok::ElapsedS;
    // The first day the value stands for, as a TDateTime (days since 30/12/1899).
    double origin = dates.kind == DateSystem::Excel1904      ? 1462
                    : dates.kind == DateSystem::OpenDocument ? dates.nullDate
                                                             : 0;
    std::string sign;
    if (dates.kind != DateSystem::OpenDocument) {
        // Excel has no day before its first one, nor after 31/12/9999.
        if (!(v >= 0) || v + origin >= 2958466.0) return hashes;
    } else {
        // LibreOffice shows elapsed time with its sign; a date and a time of
        // the day count back from the null date, the time still forward in its day.
        if (elapsed && v < 0) {
            sign = "-";
            v = -v;
        }
        if (!(v + origin > -693594.0 && v + origin < 2958466.0)) return hashes;  // 01/01/0001 to 31/12/9999
    }
    long long unit = 1;
    for (int k = 0; k < s.subsecond; ++k) unit *= 10;
    long long ticks = std::llround(v * 86400.0 * static_cast<double>(unit));
    long long perDay = 86400LL * unit;
    long long dayNum = ticks / perDay;
    long long rem = ticks % perDay;
    if (rem < 0) {
        rem += perDay;
        --dayNum;
    }
    long long secOfDay = rem / unit, sub = rem % unit;
    int hour = static_cast<int>(secOfDay / 3600), minute = static_cast<int>(secOfDay / 60 % 60),
        second = static_cast<int>(secOfDay % 60);

    int year = 1900, month = 1, day = 0;
    long long tdt = dayNum + static_cast<long long>(origin);
    if (dates.kind == DateSystem::Excel1900) {
        // The 1900 system counts a 29 February 1900 (serial 60), and serial 0 is
        // the day before 1 January 1900.
        if (dayNum == 60) {
            month = 2;
            day = 29;
        } else if (dayNum > 0) {
            DecodeDate(static_cast<double>(dayNum < 60 ? dayNum + 1 : dayNum), year, month, day);
        }
        tdt = dayNum;  // its weekdays before March 1900 are Excel's own
    } else {
        DecodeDate(static_cast<double>(tdt), year, month, day);
    }
    int weekday = static_cast<int>(((tdt % 7) + 7 + 6) % 7);  // 0 = Sunday

    bool twelve = false;
    for (const Token& t : s.tokens) twelve = twelve || t.type == Tok::AmPm;
    const TFormatSettings& fs = FormatSettings();
    std::string out;
    for (const Token& t : s.tokens) {
        switch (t.type) {
            case Tok::Literal: out += t.text; break;
            case Tok::Text: break;
            case Tok::Year: out += t.count <= 2 ? TwoDigits(year % 100) : std::to_string(year); break;
            case Tok::Month: {
                auto m = static_cast<std::size_t>(month - 1);
                if (t.count == 1) out += std::to_string(month);
                else if (t.count == 2) out += TwoDigits(month);
                else if (t.count == 3) out += s.names ? s.names->shortMonths[m] : fs.ShortMonthNames[m];
                else if (t.count == 5)
                    out += std::string(s.names ? s.names->longMonths[m] : fs.LongMonthNames[m]).substr(0, 1);
                else out += s.names ? s.names->longMonths[m] : fs.LongMonthNames[m];
                break;
            }
            case Tok::Day: {
                auto w = static_cast<std::size_t>(weekday);
                if (t.count == 1) out += std::to_string(day);
                else if (t.count == 2) out += TwoDigits(day);
                else if (t.count == 3) out += s.names ? s.names->shortDays[w] : fs.ShortDayNames[w];
                else out += s.names ? s.names->longDays[w] : fs.LongDayNames[w];
                break;
            }
            case Tok::Hour: {
                int h = twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
                out += t.count >= 2 ? TwoDigits(h) : std::to_string(h);
                break;
            }
            case Tok::Minute: out += t.count >= 2 ? TwoDigits(minute) : std::to_string(minute); break;
            case Tok::Second: out += t.count >= 2 ? TwoDigits(second) : std::to_string(second); break;
            case Tok::SubSecond: {
                std::string d = std::to_string(sub);
                while (static_cast<int>(d.size()) < s.subsecond) d.insert(d.begin(), '0');
                out += fs.DecimalSeparator;
                out += d.substr(0, static_cast<std::size_t>(t.count));
                break;
            }
            case Tok::AmPm:
                if (t.count == 5) out += hour < 12 ? "AM" : "PM";
                else out += hour < 12 ? "A" : "P";
                break;
            case Tok::ElapsedH: {
                std::string v = std::to_string(ticks / (3600LL * unit));
                while (static_cast<int>(v.size()) < t.count) v.insert(v.begin(), '0');
                out += v;
                break;
            }
            case Tok::ElapsedM: {
                std::string v = std::to_string(ticks / (60LL * unit));
                while (static_cast<int>(v.size()) < t.count) v.insert(v.begin(), '0');
                out += v;
                break;
            }
            case Tok::ElapsedS: {
                std::string v = std::to_string(ticks / unit);
                while (static_cast<int>(v.size()) < t.count) v.insert(v.begin(), '0');
                out += v;
                break;
            }
            default: break;
        }
    }
    return sign + out;
}

}  // namespace

// ---------------------------------------------------------------------------

std::string BuiltinFormatCode(unsigned id) {
    switch (id) {
        case 1: return "0";
        case 2: return "0.00";
        case 3: return "#,##0";
        case 4: return "#,##0.00";
        case 5: return "#,##0 \"€\";-#,##0 \"€\"";
        case 6: return "#,##0 \"€\";[Red]-#,##0 \"€\"";
        case 7: return "#,##0.00 \"€\";-#,##0.00 \"€\"";
        case 8: return "#,##0.00 \"€\";[Red]-#,##0.00 \"€\"";
        case 9: return "0%";
        case 10: return "0.00%";
        case 11: return "0.00E+00";
        case 12: return "# ?/?";
        case 13: return "# ?\?/?\?";
        case 14: return "dd/mm/yyyy";
        case 15: return "dd-mmm-yy";
        case 16: return "dd-mmm";
        case 17: return "mmm-yy";
        case 18: return "h:mm AM/PM";
        case 19: return "h:mm:ss AM/PM";
        case 20: return "h:mm";
        case 21: return "h:mm:ss";
        case 22: return "dd/mm/yyyy h:mm";
        // Spain's accounting formats: the sign stays in front and "_€" keeps
        // the width of the currency sign blank.
        case 37: return "#,##0 _€;-#,##0 _€";
        case 38: return "#,##0 _€;[Red]-#,##0 _€";
        case 39: return "#,##0.00 _€;-#,##0.00 _€";
        case 40: return "#,##0.00 _€;[Red]-#,##0.00 _€";
        case 41: return "_-* #,##0 _€_-;-* #,##0 _€_-;_-* \"-\" _€_-;_-@_-";
        case 42: return "_-* #,##0 \"€\"_-;-* #,##0 \"€\"_-;_-* \"-\" \"€\"_-;_-@_-";
        case 43:
            return "_-* #,##0.00 _€_-;-* #,##0.00 _€_-;_-* \"-\"?"
                   "? _€_-;_-@_-";
        case 44:
            return "_-* #,##0.00 \"€\"_-;-* #,##0.00 \"€\"_-;_-* \"-\"?"
                   "? \"€\"_-;_-@_-";
        case 45: return "mm:ss";
        case 46: return "[h]:mm:ss";
        case 47: return "mm:ss.0";
        case 48: return "##0.0E+0";
        case 49: return "@";
        // The East Asian sets' dates and times, with no code of their own in
        // the file, show as the Spanish spreadsheet shows them.
        case 27:
        case 28:
        case 29:
        case 30:
        case 31:
        case 36:
        case 50:
        case 51:
        case 52:
        case 53:
        case 54:
        case 55:
        case 56:
        case 57:
        case 58: return "dd/mm/yyyy";
        case 32:
        case 33:
        case 34:
        case 35: return "hh:mm:ss";
        default: return "General";
    }
}

NumberFormat::NumberFormat(std::string_view code) {
    // The system's long date and long time: the code after the tag only
    // describes the machine that wrote the file.
    std::string system;
    if (StartsWithNoCase(code, 0, "[$-F800]") || StartsWithNoCase(code, 0, "[$-x-sysdate]"))
        system = "dddd, d \"de\" mmmm \"de\" yyyy";
    else if (StartsWithNoCase(code, 0, "[$-F400]") || StartsWithNoCase(code, 0, "[$-x-systime]")) system = "h:mm:ss";
    if (!system.empty()) code = system;
    for (std::string_view part : SplitSections(code)) {
        sections_.push_back(ParseSection(part));
        if (sections_.back().hasCondition) hasConditions_ = true;
        if (sections_.size() == 4) break;
    }
}
NumberFormat::~NumberFormat() = default;
NumberFormat::NumberFormat(NumberFormat&&) noexcept = default;
NumberFormat& NumberFormat::operator=(NumberFormat&&) noexcept = default;

std::string NumberFormat::Format(double v, bool date1904) const {
    return Format(v, DateSystem{date1904 ? DateSystem::Excel1904 : DateSystem::Excel1900});
}

const NumberFormat::Section* NumberFormat::SectionFor(double v, bool& autoMinus) const {
    autoMinus = true;
    // Sections that only hold "@" are for texts.
    std::size_t count = sections_.size();
    if (count == 4 || (count > 1 && sections_[count - 1].isText && !sections_[count - 1].hasNumber)) --count;
    if (count == 0 || (count == 1 && sections_[0].isText && !sections_[0].hasNumber && !sections_[0].isDate))
        return nullptr;

    const Section* sec = nullptr;
    if (hasConditions_) {
        if (sections_[0].hasCondition && sections_[0].Matches(v)) sec = &sections_[0];
        else if (count > 1 && sections_[1].hasCondition && sections_[1].Matches(v)) sec = &sections_[1];
        else if (count > 2) sec = &sections_[2];
        else if (count > 1 && !sections_[1].hasCondition) sec = &sections_[1];
        else if (!sections_[0].hasCondition) sec = &sections_[0];
        // A negative number in a section whose condition asks for negatives shows no sign.
        if (sec != nullptr && v < 0 && sec->hasCondition && (sec->condOp == "<" || sec->condOp == "<=") &&
            sec->condValue <= 0)
            autoMinus = false;
    } else if (count == 1 || v > 0) {
        sec = &sections_[0];
    } else if (v < 0) {
        sec = &sections_[1];
        autoMinus = false;
    } else {
        sec = count >= 3 ? &sections_[2] : &sections_[0];
    }
    return sec;
}

Shown NumberFormat::Shows(double v) const {
    bool autoMinus = true;
    const Section* sec = std::isfinite(v) ? SectionFor(v, autoMinus) : nullptr;
    if (sec == nullptr) return Shown::Number;
    if (sec->empty) return Shown::Nothing;
    if (sec->isDate) {
        for (const Token& t : sec->tokens)
            if (t.type == Tok::Year || t.type == Tok::Month || t.type == Tok::Day) return Shown::Date;
        return Shown::Time;
    }
    return sec->percent > 0 ? Shown::Percent : Shown::Number;
}

std::string NumberFormat::Format(double v, DateSystem dates) const {
    if (!std::isfinite(v)) return "#NUM!";
    bool autoMinus = true;
    const Section* sec = SectionFor(v, autoMinus);
    if (sec == nullptr) return FormatGeneral(v);
    if (sec->empty) return {};
    if (sec->isDate) {
        return RenderDate(*sec, v, dates);
    }
    if (!autoMinus) v = std::fabs(v);
    return RenderNumber(*sec, v, autoMinus);
}

std::string NumberFormat::FormatText(std::string_view text) const {
    const Section* sec = nullptr;
    if (sections_.size() == 4) sec = &sections_[3];
    else if (!sections_.empty() && sections_.back().isText) sec = &sections_.back();
    if (sec == nullptr) return std::string(text);
    std::string out;
    for (const Token& t : sec->tokens) {
        if (t.type == Tok::Literal) out += t.text;
        else if (t.type == Tok::Text) out += text;
    }
    return out;
}

namespace {

// The sign of f - p/q, exactly: fma rounds f*q - p once, and a rounding never
// turns a non-zero value into zero or changes its sign.
int CompareToFraction(double f, long long p, long long q) {
    double r = std::fma(f, static_cast<double>(q), -static_cast<double>(p));
    return (r > 0) - (r < 0);
}

// How many times (at least 1, at most tMax) the step (sp/sq) can be added to
// the bound (bp/bq) keeping it on the same side of f: side 1 for the lower
// bound (it stays <= f), -1 for the upper one (it stays >= f). The estimate
// from fma's once-rounded differences is off by at most one, so each loop
// below runs at most once or twice.
long long Steps(double f, long long bp, long long bq, long long sp, long long sq, long long tMax, int side) {
    double gap = std::fma(f, static_cast<double>(bq), -static_cast<double>(bp)) * side;    // f*bq - bp, signed
    double step = std::fma(f, static_cast<double>(sq), -static_cast<double>(sp)) * -side;  // what a step closes
    double est = gap / step;
    long long t = !(est < static_cast<double>(tMax)) ? tMax : est < 1 ? 1 : static_cast<long long>(est);
    auto fits = [&](long long n) { return CompareToFraction(f, bp + n * sp, bq + n * sq) * side >= 0; };
    while (t > 1 && !fits(t)) --t;
    while (t < tMax && fits(t + 1)) ++t;
    return t;
}

}  // namespace

void ClosestFraction(double f, long long maxDen, long long& num, long long& den) {
    num = 0;
    den = 1;
    if (!(f > 0) || !(f < 1) || maxDen < 1) return;
    // A format has at most four denominator places; the bound also keeps every
    // product exact in a double.
    maxDen = std::min(maxDen, 9999LL);
    // The neighbours of f among the fractions with denominators up to maxDen,
    // lo = p0/q0 <= f <= hi = p1/q1, narrowed along the Stern-Brocot tree a
    // whole partial quotient of f's continued fraction at a time; the
    // denominators at least double every two steps, so the loop runs
    // O(log maxDen) times.
    long long p0 = 0, q0 = 1, p1 = 1, q1 = 1;
    while (q0 + q1 <= maxDen) {
        int c = CompareToFraction(f, p0 + p1, q0 + q1);
        if (c == 0) {
            num = p0 + p1;
            den = q0 + q1;
            return;
        }
        if (c > 0) {
            long long t = Steps(f, p0, q0, p1, q1, (maxDen - q0) / q1, 1);
            p0 += t * p1;
            q0 += t * q1;
        } else {
            long long t = Steps(f, p1, q1, p0, q0, (maxDen - q1) / q0, -1);
            p1 += t * p0;
            q1 += t * q0;
        }
    }
    // The closest one, as a search through every denominator in turn keeps it:
    // the nearest numerator for each, a later one only when closer by more
    // than 1e-12, so on a near tie the smaller denominator. Every other
    // fraction is at least 1/maxDen^2 farther, so these two decide.
    double best = 2;
    for (long long q : {std::min(q0, q1), std::max(q0, q1)}) {
        long long p = std::llround(f * static_cast<double>(q));  // f < 1, q <= maxDen: in range
        double err = std::fabs(f - static_cast<double>(p) / static_cast<double>(q));
        if (err < best - 1e-12) {
            best = err;
            num = p;
            den = q;
        }
    }
}

std::string FormatNumber(double value, std::string_view code, bool date1904) {
    return NumberFormat(code).Format(value, date1904);
}

std::string FormatNumber(double value, std::string_view code, DateSystem dates) {
    return NumberFormat(code).Format(value, dates);
}

std::string FormatGeneral(double value) {
    if (!std::isfinite(value)) return "#NUM!";
    // Whole numbers that fit need no rounding (the bound keeps the conversion defined).
    if (value == std::trunc(value) && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
    bool neg = value < 0;
    std::string s = RenderGeneralAbs(std::fabs(value), neg);
    return neg ? "-" + s : s;
}

}  // namespace workbook
