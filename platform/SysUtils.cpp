#include "SysUtils.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "Exceptions.h"

const TFormatSettings& FormatSettings() {
    static const TFormatSettings settings;
    return settings;
}

// ---------------------------------------------------------------- trimming ----
namespace {
bool Blank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view TrimView(std::string_view s, bool left, bool right) {
    std::size_t b = 0, e = s.size();
    if (left)
        while (b < e && Blank(s[b])) ++b;
    if (right)
        while (e > b && Blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}
}  // namespace

std::string Trim(std::string_view s) { return std::string(TrimView(s, true, true)); }
std::string TrimLeft(std::string_view s) { return std::string(TrimView(s, true, false)); }
std::string TrimRight(std::string_view s) { return std::string(TrimView(s, false, true)); }
AnsiString Trim(const AnsiString& s) { return AnsiString::FromBytes(TrimView(s.Bytes(), true, true)); }
AnsiString TrimLeft(const AnsiString& s) { return AnsiString::FromBytes(TrimView(s.Bytes(), true, false)); }
AnsiString TrimRight(const AnsiString& s) { return AnsiString::FromBytes(TrimView(s.Bytes(), false, true)); }

namespace {
bool UnicodeBlank(char32_t c) {
    return c <= 32 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}
}  // namespace

std::string TrimUnicodeBlanks(std::string_view s) {
    std::size_t b = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (!UnicodeBlank(utf8::Next(s, i))) break;
        b = i;
    }
    // From the end: a character starts at a byte that is no continuation byte.
    std::size_t e = s.size();
    while (e > b) {
        std::size_t start = e - 1;
        while (start > b && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        std::size_t i = start;
        const char32_t c = utf8::Next(s, i);
        if (i != e || !UnicodeBlank(c)) break;
        e = start;
    }
    return std::string(s.substr(b, e - b));
}

// -------------------------------------------------------------------- case ----
namespace {
unsigned char UpperByte(unsigned char c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    switch (c) {
        case 0x9A: return 0x8A;  // š
        case 0x9C: return 0x8C;  // œ
        case 0x9E: return 0x8E;  // ž
        case 0xFF: return 0x9F;  // ÿ
        default: return c;
    }
}
unsigned char LowerByte(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    switch (c) {
        case 0x8A: return 0x9A;
        case 0x8C: return 0x9C;
        case 0x8E: return 0x9E;
        case 0x9F: return 0xFF;
        default: return c;
    }
}
char32_t UpperCp(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A pairs: even upper, odd lower, except where the pairing shifts.
        bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (shifted) return (c % 2 == 0) ? c - 1 : c;
        return (c % 2 == 1) ? c - 1 : c;
    }
    return c;
}
char32_t LowerCp(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (shifted) return (c % 2 == 1) ? c + 1 : c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    return c;
}
template <class F>
std::string MapUtf8(std::string_view s, F f) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += static_cast<char>(f(c));
            ++i;
        } else {
            utf8::Append(out, f(utf8::Next(s, i)));
        }
    }
    return out;
}
}  // namespace

AnsiString AnsiUpperCase(const AnsiString& s) {
    std::string b = s.Bytes();
    for (char& c : b) c = static_cast<char>(UpperByte(static_cast<unsigned char>(c)));
    return AnsiString::FromBytes(b);
}
AnsiString AnsiLowerCase(const AnsiString& s) {
    std::string b = s.Bytes();
    for (char& c : b) c = static_cast<char>(LowerByte(static_cast<unsigned char>(c)));
    return AnsiString::FromBytes(b);
}
std::string AnsiUpperCase(std::string_view s) { return MapUtf8(s, UpperCp); }
std::string AnsiLowerCase(std::string_view s) { return MapUtf8(s, LowerCp); }

int AnsiCompareText(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t ca = UpperCp(utf8::Next(a, i));
        char32_t cb = UpperCp(utf8::Next(b, j));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}
bool SameText(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}
std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}

// ---------------------------------------------------------------- integers ----
bool TryStrToInt64(std::string_view s, std::int64_t& value) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return false;
    unsigned long long acc = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        acc = acc * base + d;
        if (acc > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max()) + 1ULL) return false;
    }
    if (!neg && acc > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max())) return false;
    value = neg ? static_cast<std::int64_t>(0 - acc) : static_cast<std::int64_t>(acc);
    return true;
}

bool TryStrToInt(std::string_view s, int& value) {
    std::int64_t v;
    if (!TryStrToInt64(s, v)) return false;
    bool hex = s.find('$') != std::string_view::npos || s.find('x') != std::string_view::npos ||
               s.find('X') != std::string_view::npos;
    if (hex && v >= 0 && v <= 0xFFFFFFFFLL) {
        value = static_cast<int>(static_cast<std::uint32_t>(v));
        return true;
    }
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(v);
    return true;
}

int StrToInt(std::string_view s) {
    int v;
    if (!TryStrToInt(s, v)) throw EConvertError("'" + std::string(s) + "' no es un valor entero válido");
    return v;
}

int StrToIntDef(std::string_view s, int def) {
    int v;
    return TryStrToInt(s, v) ? v : def;
}

std::string IntToStr(std::int64_t v) { return std::to_string(v); }

// ------------------------------------------------------------------ floats ----
bool TryStrToFloat(std::string_view s, double& value, char sep) {
    std::string_view t = TrimView(s, true, true);
    std::string buf;
    buf.reserve(t.size());
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) buf += t[i++];
    bool digits = false;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        buf += t[i++];
        digits = true;
    }
    if (i < t.size() && t[i] == sep) {
        buf += '.';
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            buf += t[i++];
            digits = true;
        }
    }
    if (!digits) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        buf += 'e';
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) buf += t[i++];
        bool expDigits = false;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            buf += t[i++];
            expDigits = true;
        }
        if (!expDigits) return false;
    }
    if (i != t.size()) return false;
    const char* b = buf.data();
    if (*b == '+') ++b;
    double v = 0;
    auto [p, ec] = std::from_chars(b, buf.data() + buf.size(), v);
    if (ec != std::errc() || p != buf.data() + buf.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool TryStrToFloat(std::string_view s, double& value) {
    return TryStrToFloat(s, value, FormatSettings().DecimalSeparator);
}

double StrToFloat(std::string_view s) {
    double v;
    if (!TryStrToFloat(s, v)) throw EConvertError("'" + std::string(s) + "' no es un valor de coma flotante válido");
    return v;
}

std::string FloatToStr(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    std::string s(buf);
    std::string out;
    auto e = s.find('e');
    std::string mant = e == std::string::npos ? s : s.substr(0, e);
    for (char& c : mant)
        if (c == '.') c = FormatSettings().DecimalSeparator;
    out = mant;
    if (e != std::string::npos) {
        std::string ex = s.substr(e + 1);
        bool neg = ex[0] == '-';
        std::size_t k = (ex[0] == '-' || ex[0] == '+') ? 1 : 0;
        while (k + 1 < ex.size() && ex[k] == '0') ++k;
        out += "E";
        if (neg) out += "-";
        out += ex.substr(k);
    }
    return out;
}

// ------------------------------------------------------------------- dates ----
namespace {
// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}
const std::int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);

std::optional<TDateTime>& TestClock() {
    static std::optional<TDateTime> clock;
    return clock;
}
}  // namespace

bool IsLeapYear(int y) { return (y % 4 == 0) && (y % 100 != 0 || y % 400 == 0); }

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

bool TryEncodeDate(int y, int m, int d, TDateTime& result) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
    result = static_cast<double>(DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) - kEpochOffset);
    return true;
}

TDateTime EncodeDate(int y, int m, int d) {
    TDateTime r;
    if (!TryEncodeDate(y, m, d, r)) throw EConvertError("Argumento de fecha y hora no válido");
    return r;
}

bool TryEncodeTime(int h, int n, int s, int ms, TDateTime& result) {
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) return false;
    result = (((h * 60.0 + n) * 60.0 + s) * 1000.0 + ms) / 86400000.0;
    return true;
}

TDateTime EncodeTime(int h, int n, int s, int ms) {
    TDateTime r;
    if (!TryEncodeTime(h, n, s, ms, r)) throw EConvertError("Argumento de fecha y hora no válido");
    return r;
}

void DecodeDate(TDateTime dt, int& y, int& m, int& d) {
    CivilFromDays(static_cast<std::int64_t>(std::trunc(dt)) + kEpochOffset, y, m, d);
}

void DecodeTime(TDateTime dt, int& h, int& n, int& s, int& ms) {
    double frac = std::fabs(dt - std::trunc(dt));
    auto total = static_cast<std::int64_t>(std::llround(frac * 86400000.0));
    if (total >= 86400000) total = 86399999;
    ms = static_cast<int>(total % 1000);
    total /= 1000;
    s = static_cast<int>(total % 60);
    total /= 60;
    n = static_cast<int>(total % 60);
    h = static_cast<int>(total / 60);
}

int DayOfWeek(TDateTime dt) {
    auto days = static_cast<std::int64_t>(std::trunc(dt));
    // 1899-12-30 was a Saturday (7).
    return static_cast<int>(((days % 7) + 7 + 6) % 7) + 1;
}

void SetClockForTests(std::optional<TDateTime> fixed) { TestClock() = fixed; }

TDateTime Now() {
    if (TestClock()) return *TestClock();
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
           EncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
}

TDateTime Date() { return std::floor(Now()); }
TDateTime Time() {
    double n = Now();
    return n - std::floor(n);
}

std::string FormatDateTime(std::string_view f, TDateTime dt) {
    const TFormatSettings& fs = FormatSettings();
    int y, mo, d, h, n, s, ms;
    DecodeDate(dt, y, mo, d);
    DecodeTime(dt, h, n, s, ms);
    std::string out;
    auto pad = [](int v, int w) {
        std::string t = std::to_string(v);
        while (static_cast<int>(t.size()) < w) t.insert(t.begin(), '0');
        return t;
    };
    bool ampm = false;
    {
        std::string lf = LowerCase(f);
        ampm = lf.find("am/pm") != std::string::npos || lf.find("a/p") != std::string::npos;
    }
    bool lastWasHour = false;
    std::size_t i = 0;
    auto count = [&](char c) {
        std::size_t k = i;
        while (k < f.size() && (f[k] == c || f[k] == (c ^ 0x20))) ++k;
        return k - i;
    };
    while (i < f.size()) {
        char c = f[i];
        char lc = static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
        if (c == '"' || c == '\'') {
            std::size_t k = f.find(c, i + 1);
            if (k == std::string_view::npos) k = f.size();
            out += f.substr(i + 1, k - i - 1);
            i = k + 1;
            continue;
        }
        if (lc == 'y') {
            std::size_t k = count('y');
            out += k <= 2 ? pad(y % 100, 2) : pad(y, 4);
            i += k;
        } else if (lc == 'm') {
            std::size_t k = count('m');
            if (lastWasHour && k <= 2) {
                out += k == 1 ? std::to_string(n) : pad(n, 2);
            } else if (k == 1) out += std::to_string(mo);
            else if (k == 2) out += pad(mo, 2);
            else if (k == 3) out += fs.ShortMonthNames[mo - 1];
            else out += fs.LongMonthNames[mo - 1];
            lastWasHour = false;
            i += k;
        } else if (lc == 'd') {
            std::size_t k = count('d');
            int dow = DayOfWeek(dt) - 1;
            if (k == 1) out += std::to_string(d);
            else if (k == 2) out += pad(d, 2);
            else if (k == 3) out += fs.ShortDayNames[dow];
            else if (k == 4) out += fs.LongDayNames[dow];
            else if (k == 5) out += FormatDateTime(fs.ShortDateFormat, dt);
            else out += FormatDateTime("dddd, d \"de\" mmmm \"de\" yyyy", dt);
            i += k;
        } else if (lc == 'h') {
            std::size_t k = count('h');
            int hh = h;
            if (ampm) {
                hh = h % 12;
                if (hh == 0) hh = 12;
            }
            out += k == 1 ? std::to_string(hh) : pad(hh, 2);
            lastWasHour = true;
            i += k;
            continue;
        } else if (lc == 'n') {
            std::size_t k = count('n');
            out += k == 1 ? std::to_string(n) : pad(n, 2);
            i += k;
        } else if (lc == 's') {
            std::size_t k = count('s');
            out += k == 1 ? std::to_string(s) : pad(s, 2);
            i += k;
        } else if (lc == 'z') {
            std::size_t k = count('z');
            out += k >= 3 ? pad(ms, 3) : std::to_string(ms);
            i += k;
        } else if (lc == 'a' && LowerCase(f.substr(i, 5)) == "am/pm") {
            out += h < 12 ? "am" : "pm";
            i += 5;
        } else if (lc == 'a' && LowerCase(f.substr(i, 3)) == "a/p") {
            out += h < 12 ? "a" : "p";
            i += 3;
        } else if (c == '/') {
            out += fs.DateSeparator;
            ++i;
        } else if (c == ':') {
            out += fs.TimeSeparator;
            ++i;
        } else {
            out += c;
            ++i;
        }
        if (lc != ':' && lc != ' ') lastWasHour = lastWasHour && (lc == ':');
    }
    return out;
}

std::string DateToStr(TDateTime dt) { return FormatDateTime(FormatSettings().ShortDateFormat, dt); }
std::string TimeToStr(TDateTime dt) { return FormatDateTime(FormatSettings().LongTimeFormat, dt); }
std::string DateTimeToStr(TDateTime dt) {
    std::string s = DateToStr(dt);
    if (dt - std::trunc(dt) != 0) s += " " + TimeToStr(dt);
    return s;
}

namespace {
bool ScanNumber(std::string_view s, std::size_t& i, int& v, int& digits) {
    digits = 0;
    v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < 9) {
        v = v * 10 + (s[i] - '0');
        ++i;
        ++digits;
    }
    return digits > 0;
}
bool IsDateSep(char c) { return c == FormatSettings().DateSeparator || c == '-' || c == '.'; }
}  // namespace

bool TryStrToDate(std::string_view text, TDateTime& result) {
    std::string_view s = TrimView(text, true, true);
    std::size_t i = 0;
    int d, m, y = 0, dd, md, yd = 0;
    if (!ScanNumber(s, i, d, dd)) return false;
    if (i >= s.size() || !IsDateSep(s[i])) return false;
    ++i;
    if (!ScanNumber(s, i, m, md)) return false;
    bool hasYear = false;
    if (i < s.size() && IsDateSep(s[i])) {
        ++i;
        if (!ScanNumber(s, i, y, yd)) return false;
        hasYear = true;
    }
    if (i != s.size()) return false;
    if (!hasYear) {
        int cy, cm, cd;
        DecodeDate(Date(), cy, cm, cd);
        y = cy;
    } else if (yd <= 2) {
        int cy, cm, cd;
        DecodeDate(Date(), cy, cm, cd);
        int window = FormatSettings().TwoDigitYearCenturyWindow;
        int base = cy - window;
        y += base / 100 * 100;
        if (window > 0 && y < base) y += 100;
    }
    return TryEncodeDate(y, m, d, result);
}

TDateTime StrToDate(std::string_view s) {
    TDateTime r;
    if (!TryStrToDate(s, r)) throw EConvertError("'" + std::string(s) + "' no es una fecha válida");
    return r;
}

bool TryStrToDateTime(std::string_view text, TDateTime& result) {
    std::string_view s = TrimView(text, true, true);
    auto sp = s.find(' ');
    TDateTime date;
    if (!TryStrToDate(s.substr(0, sp), date)) return false;
    if (sp == std::string_view::npos) {
        result = date;
        return true;
    }
    std::string_view t = TrimView(s.substr(sp + 1), true, true);
    std::size_t i = 0;
    int h, n = 0, sec = 0, dg;
    if (!ScanNumber(t, i, h, dg)) return false;
    if (i < t.size() && t[i] == ':') {
        ++i;
        if (!ScanNumber(t, i, n, dg)) return false;
    }
    if (i < t.size() && t[i] == ':') {
        ++i;
        if (!ScanNumber(t, i, sec, dg)) return false;
    }
    if (i != t.size()) return false;
    TDateTime tm;
    if (!TryEncodeTime(h, n, sec, 0, tm)) return false;
    result = date + tm;
    return true;
}

// -------------------------------------------------------------------- misc ----
std::string StringReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(text);
    std::string out;
    std::size_t pos = 0;
    while (true) {
        auto k = text.find(from, pos);
        if (k == std::string_view::npos) break;
        out.append(text.substr(pos, k - pos));
        out.append(to);
        pos = k + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::string ReplaceControlChars(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (static_cast<unsigned char>(c) < 32 || c == '\x7F') c = ' ';
    return r;
}
