/*
 * Table-driven checks of the string and number helpers: fixed-width signed amounts and unsigned
 * percentages rounded half away from zero on the decimal value, the EConvertError raised when a
 * value does not fit or is not a number, code normalizing and padding, compact date parsing,
 * replacing and capitalizing, and the error message boxes. Each table loop streams its input into
 * the failure message, so a failing row names itself. The message-box test scripts the expected
 * prompts before the calls and resets the application after, because a fatal box leaves it
 * terminated.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Application.h"
#include "Exceptions.h"
#include "ScriptedPrompts.h"
#include "Ustringsutils.h"

// A formula's result held on 17 digits rounds as its 15 show it:
// 3 * 0.415 is 1.2449999999999999, 1.245 on 15 digits.
TEST(FormatSignedAmount, FourteenCharactersHalfAwayFromZero) {
    // Each row pairs a value with its 14-character text: a sign, ten integer digits, the point and
    // two decimals; -0.0 and -0.004 both come out as "+" zero, and 1.005 and 2.675 round up
    // although their binary values lie just below the half.
    struct {
        double value;
        const char* text;
    } cases[] = {
        {1234.56, "+0000001234.56"},       {-7.5, "-0000000007.50"},         {0, "+0000000000.00"},
        {-0.004, "+0000000000.00"},        {0.125, "+0000000000.13"},        {-0.125, "-0000000000.13"},
        {99999999.99, "+0099999999.99"},   {123456789.12, "+0123456789.12"}, {1234567890.12, "+1234567890.12"},
        {9999999999.99, "+9999999999.99"}, {1.005, "+0000000001.01"},        {2.675, "+0000000002.68"},
        {-0.0, "+0000000000.00"},          {1e-300, "+0000000000.00"},       {3 * 0.415, "+0000000001.25"},
        {477.5 * 0.21, "+0000000100.28"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatSignedAmount(14, 2, c.value).Bytes(), c.text) << c.value;
}

// Width 5 with two decimals leaves two integer digits; the sign is dropped, so -4 prints as 04.00,
// and 0.005 rounds up to 00.01.
TEST(FormatUnsignedAmount, FiveCharacterPercentages) {
    struct {
        double value;
        const char* text;
    } cases[] = {
        {21, "21.00"},   {4, "04.00"},     {5.2, "05.20"}, {1.75, "01.75"},  {0.5, "00.50"},
        {10.5, "10.50"}, {12.75, "12.75"}, {-4, "04.00"},  {99.99, "99.99"}, {0.005, "00.01"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatUnsignedAmount(5, 2, c.value).Bytes(), c.text) << c.value;
}

// 9999999999.995 and 99.995 fit before rounding but not after: they round to 10000000000.00 and
// 100.00, one integer digit too many for the width.
TEST(FixedWidthFormatters, ValuesThatDoNotFitRaiseNamingTheValue) {
    const double tooBigAmounts[] = {1e10, 9999999999.995, -1e10, 1e300};
    for (double v : tooBigAmounts) EXPECT_THROW(FormatSignedAmount(14, 2, v), EConvertError) << v;
    const double tooBigPercentages[] = {100, 99.995, 250};
    for (double v : tooBigPercentages) EXPECT_THROW(FormatUnsignedAmount(5, 2, v), EConvertError) << v;
    const double notNumbers[] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
    for (double v : notNumbers) {
        EXPECT_THROW(FormatSignedAmount(14, 2, v), EConvertError);
        EXPECT_THROW(FormatUnsignedAmount(5, 2, v), EConvertError);
    }
    // The message must show the value with a comma as decimal separator, 12345678901,5, as the
    // converted text of the value.
    try {
        FormatSignedAmount(14, 2, 12345678901.5);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_NE(e.Message().find("12345678901,5"), std::string::npos) << e.Message();
    }
}

// The results are compared exactly as doubles, so each expected value is the double nearest the
// decimal answer, e.g. 1.015 gives 1.02 and 3 * 0.415 gives 1.25.
TEST(RoundToDecimals, HalfAwayFromZeroOnTheDecimalValue) {
    struct {
        int decimals;
        double value, expected;
    } cases[] = {
        {2, 1.005, 1.01}, {2, 2.675, 2.68}, {2, -0.125, -0.13},      {2, 1.015, 1.02},   {2, 0.004, 0},
        {0, 2.5, 3},      {0, -2.5, -3},    {2, 1234.5649, 1234.56}, {3, 0.0005, 0.001}, {2, 3 * 0.415, 1.25},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundToDecimals(c.decimals, c.value), c.expected) << c.value;
    // The same result whatever ran before: no global rounding mode is involved.
    EXPECT_EQ(RoundToDecimals(2, 1.005), 1.01);
}

// Blanks are removed before padding, so " 12 3" becomes 123 and then 00123; a code longer than the
// width, such as 123456, stays whole, and an empty one becomes all zeros.
TEST(Codes, NormalizeStripPadRemove) {
    struct {
        const char* text;
        const char* normalized;
    } cases[] = {{"", "00000"},   {"0", "00000"},       {"7", "00007"},      {"007", "00007"},
                 {"A1", "000A1"}, {"123456", "123456"}, {" 0 42 ", "00042"}, {" 12 3", "00123"}};
    for (const auto& c : cases) EXPECT_EQ(NormalizeCode(c.text, 5).Bytes(), c.normalized) << c.text;
    // Leading blanks among the zeros are stripped too: "0 012" loses "0 0" and leaves 12.
    EXPECT_EQ(StripLeadingChar("0 012", '0').Bytes(), "12");
    EXPECT_EQ(StripLeadingChar("000", '0').Bytes(), "");
    EXPECT_EQ(StripLeadingChar("", '0').Bytes(), "");
    EXPECT_EQ(PadLeftZeros("12", 5).Bytes(), "00012");
    EXPECT_EQ(PadLeftZeros("123456", 5).Bytes(), "123456");
    EXPECT_EQ(RemoveBlanks("  a b  c ").Bytes(), "abc");
    EXPECT_EQ(RemoveChar("'Nº FACTURA'", '\'').ToUtf8(), "Nº FACTURA");
}

// 20210230 has the right shape but names a day that does not exist, so it raises like the
// malformed inputs.
TEST(ParseCompactDate, ReadsYyyymmddOrRaises) {
    EXPECT_EQ(ParseCompactDate("20210315"), EncodeDate(2021, 3, 15));
    for (const char* bad : {"20210230", "2021ab15", "", "2021"})
        EXPECT_THROW(ParseCompactDate(bad), EConvertError) << bad;
}

TEST(TextFunctions, ReplaceAllAndCapitalize) {
    // An empty search text replaces nothing, and matching is case-sensitive, so "aAa" keeps its
    // capital.
    EXPECT_EQ(ReplaceAll("1,234,5", ",", ".").Bytes(), "1.234.5");
    EXPECT_EQ(ReplaceAll("abc", "", "x").Bytes(), "abc");
    EXPECT_EQ(ReplaceAll("aAa", "a", "b").Bytes(), "bAb");
    // Capitalize lowercases the rest and uppercases the first letter, accented ones included.
    EXPECT_EQ(Capitalize("ñANDÚ").ToUtf8(), "Ñandú");
    EXPECT_EQ(Capitalize("").Bytes(), "");
}

TEST(ShowErrorMessage, OrdinaryAndFatalBoxes) {
    // Each Expect queues the title, text, buttons, answer and dialog type one box must show, in
    // the order the boxes appear.
    ScriptedPrompts prompts;
    prompts.Expect("Error", "Algo falló\n\nPulse \"Aceptar\" para continuar", TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK},
                   TMsgDlgType::mtError);
    prompts.Expect("Error Fatal", "Todo falló\n\nPulse \"Aceptar\" para cerrar la aplicación", TMsgDlgBtn::mbOK,
                   {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
    Application().ResetForTests();
    ShowErrorMessage("Algo falló", false);
    EXPECT_FALSE(Application().Terminated());
    ShowErrorMessage("Todo falló", true);
    // A fatal box terminates the application; ResetForTests clears that so later tests start
    // unterminated.
    EXPECT_TRUE(Application().Terminated());
    Application().ResetForTests();
}
