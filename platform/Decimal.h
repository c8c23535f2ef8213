#pragma once
// Exact decimal arithmetic for money: a double is taken as the decimal a
// spreadsheet shows and computes with, its 15 significant digits, so 1.005 is
// one thousand and five thousandths and rounds half away from zero to 1.01,
// and =3*0,415 (held as 1.2449999999999999) is 1.245, whatever the binary
// form says.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Decimal {
    bool Negative = false;
    std::string Digits;  // without leading zeros; empty means zero
    int Exponent = 0;    // value = Digits x 10^Exponent

    static Decimal FromDouble(double v);  // finite values only; its 15 significant digits
    // "+0000001234.56", "-7.5", "21.00": an optional sign, digits, an optional "." part.
    static std::optional<Decimal> Parse(std::string_view text);

    bool IsZero() const { return Digits.empty(); }
    // Rounded half away from zero to the given number of decimals.
    Decimal Rounded(int decimals) const;
    // Number of digits before the decimal point (1 for values below one).
    int IntegerDigits() const;
    // |value| with exactly the given decimals, at least one integer digit, "." as point.
    std::string ToFixed(int decimals) const;
    double ToDouble() const;
    // The value scaled by 10^decimals as an integer, when it is whole and fits.
    std::optional<std::int64_t> ToScaledInteger(int decimals) const;

    Decimal operator-() const;
    // Exact: no digit is lost, whatever the two exponents.
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b) { return a + -b; }
};

// The 15 significant digits of |v| (finite, else taken as zero), rounded to
// nearest: `digits` has exactly 15 (all zeros for zero) and the first stands
// for 10^`exponent`. Spreadsheets keep no more, so 17-digit values written by
// them read as the number they show.
void SignificantDigits15(double v, std::string& digits, int& exponent);

// Rounds a/b half away from zero (b > 0).
std::int64_t DivRoundHalfAway(std::int64_t a, std::int64_t b);
