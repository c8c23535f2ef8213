/*
 * Implements the exact decimal type as a string of digits and a power of ten. FromDouble, Parse,
 * Rounded and operator+ all end in Normalize, so every Decimal they return has no leading or
 * trailing zero digits, and zero is empty digits with exponent 0 and not negative. FromDouble
 * takes its digits from SignificantDigits15, and ToFixed rounds with Rounded before it lays the
 * digits out.
 */
#include "Decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
// Digits "0012300" with exponent -4 (1.23) become "123" with exponent -2, and all zeros become the
// single zero form.
void Normalize(Decimal& d) {
    std::size_t lead = d.Digits.find_first_not_of('0');
    if (lead == std::string::npos) {
        d.Digits.clear();
        d.Exponent = 0;
        d.Negative = false;
        return;
    }
    d.Digits.erase(0, lead);
    while (!d.Digits.empty() && d.Digits.back() == '0') {
        d.Digits.pop_back();
        ++d.Exponent;
    }
}
}  // namespace

void SignificantDigits15(double v, std::string& digits, int& exponent) {
    char buf[48];
    const double a = std::isfinite(v) ? std::fabs(v) : 0;
    // Most amounts are whole cents: their digits come from an integer, far
    // quicker than any double's decimal form. When a is the double nearest to
    // c/100 and below 10^13, no other decimal of 15 digits is nearer to it.
    if (a >= 0.01 && a < 1e13) {
        const double cents = std::round(a * 100);
        if (cents / 100 == a) {
            const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(cents)).ptr;
            digits.assign(buf, end);
            // The last digit of the cents stands for 10^-2, so the first stands for 10^(length-3):
            // 1234 cents (12.34) give exponent 1.
            exponent = static_cast<int>(end - buf) - 3;
            digits.resize(15, '0');
            return;
        }
    }
    // The shortest form that reads back is those digits whenever it has no
    // more than 15 (a normal double is then nearer to it than to any other
    // 15-digit decimal), and it is much quicker to find than a rounding.
    auto res = std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific);
    *res.ptr = '\0';
    const char* e = std::strchr(buf, 'e');
    // Before the 'e' sit the first digit, the point and the rest, so more than 16 characters means
    // more than 15 digits. Those, and subnormal values, are formatted again with 14 digits after
    // the point.
    if (e - buf > 16 || (a != 0 && a < std::numeric_limits<double>::min())) {
        res = std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific, 14);
        *res.ptr = '\0';
        e = std::strchr(buf, 'e');
    }
    digits.assign(1, buf[0]);
    if (e - buf > 2) digits.append(buf + 2, static_cast<std::size_t>(e - buf - 2));
    digits.resize(15, '0');
    exponent = std::atoi(e + 1);
}

Decimal Decimal::FromDouble(double v) {
    Decimal d;
    int exponent = 0;
    SignificantDigits15(v, d.Digits, exponent);
    d.Negative = v < 0;
    // The last of the 15 digits stands for 10^(exponent-14): 12.34 gives "123400000000000" with
    // exponent -13, which Normalize makes "1234" with exponent -2.
    d.Exponent = exponent - 14;
    Normalize(d);
    return d;
}

std::optional<Decimal> Decimal::Parse(std::string_view s) {
    Decimal d;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) d.Negative = s[i++] == '-';
    bool any = false;
    int frac = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        d.Digits += c;
        any = true;
        if (point) ++frac;
    }
    // A lone sign, a lone "." or empty text has no digit and is refused; a second "." fails the
    // digit test. "-7.50" gives digits 750 with exponent -2, which Normalize makes 75 with
    // exponent -1.
    if (!any) return std::nullopt;
    d.Exponent = -frac;
    Normalize(d);
    return d;
}

Decimal Decimal::Rounded(int decimals) const {
    if (IsZero() || Exponent >= -decimals) return *this;
    // Keep the digits down to 10^-decimals; look at the first dropped one.
    int drop = -decimals - Exponent;  // digits to drop from the right
    Decimal r;
    r.Negative = Negative;
    // The first dropped digit lies below the first digit of the value, so the value rounds to
    // zero: 0.004 to no decimals drops 3 digits from only 1.
    if (drop > static_cast<int>(Digits.size())) return Decimal{};
    std::string kept = Digits.substr(0, Digits.size() - static_cast<std::size_t>(drop));
    char first = Digits[Digits.size() - static_cast<std::size_t>(drop)];
    // Only the magnitude is rounded and the sign is kept, which rounds half away from zero: 1.005
    // (1005, -3) to 2 decimals keeps 100, sees 5 and gives 101, which is 1.01.
    if (first >= '5') {
        // Add one to the kept digits.
        int k = static_cast<int>(kept.size()) - 1;
        while (k >= 0 && kept[static_cast<std::size_t>(k)] == '9') kept[static_cast<std::size_t>(k--)] = '0';
        if (k < 0) kept.insert(kept.begin(), '1');
        else ++kept[static_cast<std::size_t>(k)];
    }
    r.Digits = kept;
    r.Exponent = -decimals;
    Normalize(r);
    return r;
}

int Decimal::IntegerDigits() const {
    int n = static_cast<int>(Digits.size()) + Exponent;
    return n < 1 ? 1 : n;
}

std::string Decimal::ToFixed(int decimals) const {
    Decimal r = Rounded(decimals);
    std::string intPart, fracPart;
    int n = static_cast<int>(r.Digits.size()) + r.Exponent;  // integer digits
    // n counts the integer digits: 0.05 (5, -2) has n = -1, so one zero goes before the digit in
    // the fraction, giving "0.05". The sign is never written.
    if (n <= 0) {
        intPart = "0";
        fracPart = std::string(static_cast<std::size_t>(-n), '0') + r.Digits;
    } else if (r.Exponent >= 0) {
        intPart = r.Digits + std::string(static_cast<std::size_t>(r.Exponent), '0');
    } else {
        intPart = r.Digits.substr(0, static_cast<std::size_t>(n));
        fracPart = r.Digits.substr(static_cast<std::size_t>(n));
    }
    if (intPart.empty()) intPart = "0";
    fracPart.resize(static_cast<std::size_t>(decimals), '0');
    return decimals > 0 ? intPart + "." + fracPart : intPart;
}

double Decimal::ToDouble() const {
    if (IsZero()) return 0.0;
    std::string s = (Negative ? "-" : "") + Digits + "e" + std::to_string(Exponent);
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

std::optional<std::int64_t> Decimal::ToScaledInteger(int decimals) const {
    if (IsZero()) return 0;
    int e = Exponent + decimals;
    // A negative e means digits below 10^-decimals, so the value is not whole at that scale. At
    // most 18 digits keep the result under 10^18, inside int64.
    if (e < 0) return std::nullopt;
    if (static_cast<int>(Digits.size()) + e > 18) return std::nullopt;
    std::int64_t v = 0;
    for (char c : Digits) v = v * 10 + (c - '0');
    for (int k = 0; k < e; ++k) v *= 10;
    return Negative ? -v : v;
}

Decimal Decimal::operator-() const {
    Decimal r = *this;
    if (!r.IsZero()) r.Negative = !r.Negative;
    return r;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    if (a.IsZero()) return b;
    if (b.IsZero()) return a;
    // Both magnitudes as digit strings of the same length and exponent.
    const int exponent = std::min(a.Exponent, b.Exponent);
    auto aligned = [exponent](const Decimal& d) {
        return d.Digits + std::string(static_cast<std::size_t>(d.Exponent - exponent), '0');
    };
    std::string x = aligned(a), y = aligned(b);
    // One extra place takes the last carry: 1.5 and 2 align as 15 and 20 at exponent -1, then
    // become 015 and 020, whose sum 035 is 3.5.
    const std::size_t width = std::max(x.size(), y.size()) + 1;
    x.insert(0, width - x.size(), '0');
    y.insert(0, width - y.size(), '0');
    Decimal r;
    r.Exponent = exponent;
    r.Digits.assign(width, '0');
    if (a.Negative == b.Negative) {
        r.Negative = a.Negative;
        int carry = 0;
        for (std::size_t i = width; i-- > 0;) {
            int v = (x[i] - '0') + (y[i] - '0') + carry;
            r.Digits[i] = static_cast<char>('0' + v % 10);
            carry = v / 10;
        }
    } else {
        // The larger magnitude less the smaller, with the larger one's sign.
        const bool xLarger = x >= y;
        const std::string& big = xLarger ? x : y;
        const std::string& small = xLarger ? y : x;
        r.Negative = xLarger ? a.Negative : b.Negative;
        int borrow = 0;
        for (std::size_t i = width; i-- > 0;) {
            int v = (big[i] - '0') - (small[i] - '0') - borrow;
            borrow = v < 0;
            r.Digits[i] = static_cast<char>('0' + (v + 10) % 10);
        }
    }
    Normalize(r);
    return r;
}

std::int64_t DivRoundHalfAway(std::int64_t a, std::int64_t b) {
    std::int64_t q = std::llabs(a) / b;
    std::int64_t r = std::llabs(a) % b;
    // A remainder of at least half of b rounds the magnitude up: -7/2 gives 3 remainder 1, so the
    // result is -4.
    if (r * 2 >= b) ++q;
    return a < 0 ? -q : q;
}
