/*
 * Tests text, number, date and system-error helpers that follow class-library conventions under
 * Spanish settings. Integers accept $ and 0x hex, floats use a decimal comma, and dates are day
 * numbers from the epoch that EncodeDate turns into 0. Formatting uses Spanish names, and short
 * dates are read through a century window tied to a clock the test can fix. Error texts come in
 * Spanish.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>

#include "Exceptions.h"
#include "SysUtils.h"

TEST(Integers, ClassLibrarySyntax) {
    // Leading blanks are accepted but a trailing blank is not, and 2147483648, one past the int
    // maximum, fails. The minimum is written -2147483647 - 1 because the literal 2147483648 does
    // not fit an int before it is negated.
    struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"42", true, 42},
        {"-7", true, -7},
        {"+3", true, 3},
        {"  12", true, 12},
        {"$1F", true, 31},
        {"0x10", true, 16},
        {"12 ", false, 0},
        {"", false, 0},
        {"1.5", false, 0},
        {"abc", false, 0},
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"-2147483648", true, -2147483647 - 1},
        {"-", false, 0},
    };
    // The value is checked only on success, since the cases say nothing of v after a failed
    // conversion.
    for (const auto& c : cases) {
        int v = 0;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // On bad text, StrToInt throws EConvertError and StrToIntDef returns its default instead.
    EXPECT_THROW(StrToInt("x"), EConvertError);
    EXPECT_EQ(StrToIntDef("x", 9), 9);
}

TEST(Floats, SpanishDecimalCommaAndNoInfinities) {
    // Only the comma is a decimal separator, so "1.5" and the thousands-point form "1.234,56"
    // fail. Surrounding blanks are allowed, and "1e400" overflows a double and is refused like inf
    // and nan.
    struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1234,56", true, 1234.56}, {" -0,5 ", true, -0.5}, {"1e3", true, 1000}, {"1.234,56", false, 0},
        {"1.5", false, 0},          {"inf", false, 0},      {"nan", false, 0},   {"", false, 0},
        {",5", true, 0.5},          {"1e400", false, 0},
    };
    for (const auto& c : cases) {
        double v = 0;
        EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    double v;
    // The third argument makes '.' the separator, and a leading plus and zeros are accepted.
    EXPECT_TRUE(TryStrToFloat("+0000001234.56", v, '.'));
    EXPECT_DOUBLE_EQ(v, 1234.56);
    EXPECT_EQ(FloatToStr(1234.5), "1234,5");
    // The sum 0.1 + 0.2 is not exactly 0.3 in binary, yet it prints as "0,3", so FloatToStr does
    // not print every digit of the double.
    EXPECT_EQ(FloatToStr(0.1 + 0.2), "0,3");
}

TEST(Dates, EncodeDecodeAgainstTheClassLibraryEpoch) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    // The epoch day encodes as 0, the next day as 1, and so this day as 2.
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(2021, 3, 15), 44270);
    int y, m, d;
    // The fraction .75 is a time of day and does not move the date.
    DecodeDate(44270.75, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20210315);
    EXPECT_THROW(EncodeDate(2021, 2, 30), EConvertError);
    // DayOfWeek numbers Sunday as 1, so Monday is 2.
    EXPECT_EQ(DayOfWeek(EncodeDate(2021, 3, 15)), 2);  // a Monday
}

TEST(Dates, FormattingWithSpanishSettings) {
    TDateTime dt = EncodeDate(2021, 3, 5) + EncodeTime(9, 7, 3, 0);
    EXPECT_EQ(FormatDateTime("yyyymmdd", dt), "20210305");
    EXPECT_EQ(DateToStr(dt), "05/03/2021");
    EXPECT_EQ(TimeToStr(dt), "09:07:03");
    // A single d gives no leading zero, and mmm is the lowercase Spanish abbreviation. A quoted
    // "de" in the next line is copied literally.
    EXPECT_EQ(FormatDateTime("d mmm yy hh:mm", dt), "5 mar 21 09:07");
    EXPECT_EQ(FormatDateTime("dddd, d \"de\" mmmm", dt), "viernes, 5 de marzo");
}

TEST(Dates, ParsingShortDatesWithTheCenturyWindow) {
    // The clock is fixed at a year of 2026. With that year, "25" becomes 2025 and "77" becomes
    // 1977, and a date without a year takes 2026. The clock is reset at the end for the other
    // tests.
    SetClockForTests(EncodeDate(2026, 12, 12));
    TDateTime d;
    ASSERT_TRUE(TryStrToDate("15/03/2021", d));
    EXPECT_EQ(d, EncodeDate(2021, 3, 15));
    ASSERT_TRUE(TryStrToDate("1/2/25", d));
    EXPECT_EQ(d, EncodeDate(2025, 2, 1));
    ASSERT_TRUE(TryStrToDate("1/2/77", d));
    EXPECT_EQ(d, EncodeDate(1977, 2, 1));
    ASSERT_TRUE(TryStrToDate("1/2", d));
    EXPECT_EQ(d, EncodeDate(2026, 2, 1));
    // An impossible day, another separator and trailing characters are each refused.
    EXPECT_FALSE(TryStrToDate("31/02/2021", d));
    EXPECT_FALSE(TryStrToDate("2021-03", d));
    EXPECT_FALSE(TryStrToDate("15/03/2021x", d));
    EXPECT_EQ(Date(), EncodeDate(2026, 12, 12));
    SetClockForTests(std::nullopt);
}

TEST(Text, ReplaceAllWithEmptySearchLeavesTextAlone) {
    EXPECT_EQ(StringReplaceAll("a.b.c", ".", ""), "abc");
    // Matches are replaced left to right without overlap, so "aaa" holds one "aa" and a leftover
    // "a".
    EXPECT_EQ(StringReplaceAll("aaa", "aa", "b"), "ba");
    // An empty search string returns the text unchanged.
    EXPECT_EQ(StringReplaceAll("abc", "", "x"), "abc");
}

// The errors a user meets when a file cannot be read or written, in the
// Spanish of the system's own messages, never the C library's English.
TEST(SystemErrors, SpanishTexts) {
    // EACCES and EPERM map to the same Spanish text.
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {ENOENT, "El sistema no puede encontrar el archivo especificado."},
        {EACCES, "Acceso denegado."},
        {EPERM, "Acceso denegado."},
        {ENOSPC, "No hay espacio suficiente en el disco."},
        {ENAMETOOLONG, "El nombre del archivo es demasiado largo."},
        {ELOOP, "Hay demasiados niveles de vínculos simbólicos."},  // links that point at one another
    };
    for (const auto& c : cases) EXPECT_EQ(SysErrorMessage(c.error), c.text) << c.error;
}
