#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

#include "Decimal.h"

namespace {

// The 15 significant digits of |v| as the C++ library rounds them, exactly,
// from the double's binary value: what every path must agree with.
void Rounded15(double v, std::string& digits, int& exponent) {
    char buf[48];
    const auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14).ptr;
    const std::string s(buf, end);
    digits = s.substr(0, 1) + s.substr(2, 14);
    exponent = std::stoi(s.substr(17));
}

void ExpectAsRounded(double v) {
    std::string digits, expected;
    int exponent = 0, expectedExponent = 0;
    SignificantDigits15(v, digits, exponent);
    Rounded15(v, expected, expectedExponent);
    EXPECT_EQ(digits, expected) << v;
    EXPECT_EQ(exponent, expectedExponent) << v;
}

}  // namespace

// Whole cents take a quicker road than other values; both must give the
// correctly rounded 15 digits, at the edges of that road too.
TEST(SignificantDigits15, EveryValueGivesItsCorrectlyRoundedDigits) {
    for (double v : {0.01,
                     0.02,
                     0.1,
                     0.29,
                     1.0,
                     1.01,
                     1.005,
                     1.245,
                     1.2449999999999999,
                     100.28,
                     477.5 * 0.21,
                     3 * 0.415,
                     -1234.56,
                     99999999999.99,
                     9999999999999.99,
                     1e13,
                     1e13 - 0.01,
                     123456789012.34,
                     12345678901234.56,
                     0.005,
                     0.009999999999999998,
                     1e15,
                     1234567890123456.0,
                     5e-324,
                     1e300,
                     45666.999999999985})
        ExpectAsRounded(v);

    std::mt19937_64 random(20261213);
    std::uniform_int_distribution<long long> cents(1, 999999999999999LL);
    std::uniform_real_distribution<double> any(-1e7, 1e7);
    for (int i = 0; i < 20000; ++i) {
        ExpectAsRounded(static_cast<double>(cents(random)) / 100);
        ExpectAsRounded(any(random));
    }
}

TEST(SignificantDigits15, ZeroAndWhatIsNoNumberGiveZeros) {
    for (double v : {0.0, -0.0, std::nan(""), HUGE_VAL}) {
        std::string digits;
        int exponent = 7;
        SignificantDigits15(v, digits, exponent);
        EXPECT_EQ(digits, std::string(15, '0')) << v;
        EXPECT_EQ(exponent, 0) << v;
    }
}
