#include "NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <random>
#include <string>
#include <vector>

#include "Workbook.h"

using workbook::FormatGeneral;
using workbook::FormatNumber;

namespace {

struct Case {
    double value;
    const char* code;
    const char* shown;
};

// What a Spanish spreadsheet shows for a value under a format code.
const Case kCases[] = {
    // General: from 1 to below 1E+15 every one of the 15 significant digits,
    // without exponent; below 1 and from 1E+15 on at most 11 characters, then
    // scientific.
    {0, "General", "0"},
    {1234.5, "General", "1234,5"},
    {-1234.5, "General", "-1234,5"},
    {0.1 + 0.2, "General", "0,3"},
    {1.0 / 3, "General", "0,333333333"},
    {12345678901, "General", "12345678901"},
    {123456789012, "General", "123456789012"},
    {-123456789012, "General", "-123456789012"},
    {123456789.12, "General", "123456789,12"},
    {-123456789.12, "General", "-123456789,12"},
    {-15577839.348691177, "General", "-15577839,3486912"},
    {1.0 + 1.0 / 3, "General", "1,33333333333333"},
    {999999999999999, "General", "999999999999999"},
    {999999999999999.9, "General", "1E+15"},
    {1234567890123456, "General", "1,23457E+15"},
    {-1234567890123456, "General", "-1,2346E+15"},
    {0.123456789012345, "General", "0,123456789"},
    {123456789012, "General \"€\"", "123456789012 €"},
    {-15577839.348691177, "[$-C0A]General", "-15577839,3486912"},
    {1e15, "General", "1E+15"},
    {0.0001234, "General", "0,0001234"},
    {0.00001, "General", "1E-05"},
    {1.5e-100, "General", "1,5E-100"},
    {2.5, "[$-C0A]General", "2,5"},
    // Fixed decimals and rounding half away from zero on the 15-digit form.
    {1.005, "0.00", "1,01"},
    {2.675, "0.00", "2,68"},
    {-2.675, "0.00", "-2,68"},
    {0.5, "0", "1"},
    {-0.5, "0", "-1"},
    {1234.5, "0", "1235"},
    {-0.001, "0.00", "-0,00"},
    {3, "0.00", "3,00"},
    {7, "000", "007"},
    {0.25, ".00", ",25"},
    {1.25, ".00", "1,25"},
    // Grouping and scaling commas.
    {1234567.891, "#,##0.00", "1.234.567,89"},
    {-1234.5, "#,##0.00", "-1.234,50"},
    {0, "#,##0", "0"},
    {999.999, "#,##0.00", "1.000,00"},
    {1234567, "#,##0,", "1.235"},
    {1234567, "0.0,,", "1,2"},
    {12, "#,###", "12"},
    {0, "#,###", ""},
    // Optional decimals.
    {1.5, "0.##", "1,5"},
    {2, "0.##", "2,"},
    {1.5, "0.0?", "1,5 "},
    // Currency, literals, padding and fill.
    {1234.56, "#,##0.00 €", "1.234,56 €"},
    {1234.56, "#,##0.00 \"€\"", "1.234,56 €"},
    {-1234.56, "#,##0.00 €", "-1.234,56 €"},
    {1234.56, "#,##0.00\\ [$€-C0A]", "1.234,56 €"},
    {1234.56, "[$€-C0A] #,##0.00", "€ 1.234,56"},
    {5, "\"Nº \"0", "Nº 5"},
    {5, "0_)", "5 "},
    {5, "* 0", "5"},
    {-5, "0;(0)", "(5)"},
    {-5, "0;[Red]-0", "-5"},
    {0, "0;-0;\"cero\"", "cero"},
    {-5, "0;;", ""},
    {1234.56, "_-* #,##0.00 \"€\"_-;\\-* #,##0.00 \"€\"_-;_-* \"-\"?? \"€\"_-;_-@_-", " 1.234,56 € "},
    {-1234.56, "_-* #,##0.00 \"€\"_-;\\-* #,##0.00 \"€\"_-;_-* \"-\"?? \"€\"_-;_-@_-", "-1.234,56 € "},
    {0, "_-* #,##0.00 \"€\"_-;\\-* #,##0.00 \"€\"_-;_-* \"-\"?? \"€\"_-;_-@_-", " -   € "},
    // Conditions and colours.
    {50, "[<100]\"bajo\";\"alto\"", "bajo"},
    {150, "[<100]\"bajo\";\"alto\"", "alto"},
    {5, "[Blue]0.0", "5,0"},
    {-5, "[<0]\"neg \"0;0", "neg 5"},
    // Percent and scientific.
    {0.256, "0%", "26%"},
    {0.12345, "0.00%", "12,35%"},
    {12345.678, "0.00E+00", "1,23E+04"},
    {0.000123, "0.00E+00", "1,23E-04"},
    {0, "0.00E+00", "0,00E+00"},
    {1e307, "0%", "#NUM!"},
    {9.999, "0.0E+0", "1,0E+1"},
    {12345, "##0.0E+0", "12,3E+3"},
    // Fractions.
    {1.5, "# ?/?", "1 1/2"},
    {0.75, "?/?", "3/4"},
    {3.14159, "# ?\?/?\?", "3 14/99"},
    {3.14, "# ?\?/?\?", "3  7/50"},
    {0.3, "# ?/10", " 3/10"},
    {2, "# ?/?", "2    "},
    // Dates (1900 system) and times.
    {44270, "dd/mm/yyyy", "15/03/2021"},
    {44270, "d/m/yy", "15/3/21"},
    {44270, "d-mmm-yy", "15-mar-21"},
    {44270, "dddd, d \"de\" mmmm \"de\" yyyy", "lunes, 15 de marzo de 2021"},
    {44270, "ddd dd", "lun 15"},
    {44270, "[$-F800]dddd, mmmm dd, yyyy", "lunes, 15 de marzo de 2021"},
    {0.5, "[$-F400]h:mm:ss AM/PM", "12:00:00"},
    {44270, "dd/mm/yyyy;@", "15/03/2021"},
    {44270, "mmmmm", "m"},
    {60, "dd/mm/yyyy", "29/02/1900"},
    {59, "dd/mm/yyyy", "28/02/1900"},
    {61, "dd/mm/yyyy", "01/03/1900"},
    {1, "dd/mm/yyyy", "01/01/1900"},
    {0, "dd/mm/yyyy", "00/01/1900"},
    {44270.5, "dd/mm/yyyy h:mm", "15/03/2021 12:00"},
    {0.75, "h:mm AM/PM", "6:00 PM"},
    {0.25, "hh:mm:ss A/P", "06:00:00 A"},
    {0.5208333333333334, "h:mm", "12:30"},
    {0.999999, "h:mm:ss", "0:00:00"},
    {1.5, "[h]:mm:ss", "36:00:00"},
    {0.0208333333333, "[mm]:ss", "30:00"},
    {0.000011574, "mm:ss.0", "00:01,0"},
    {0.5, "mm:ss", "00:00"},
    // Excel draws no day before its first one nor after 9999.
    {-1, "dd/mm/yyyy", "########"},
    {-0.25, "h:mm", "########"},
    {2958466, "dd/mm/yyyy", "########"},
    {2958465.5, "dd/mm/yyyy", "31/12/9999"},
};

TEST(NumberFormatTest, RendersTheTableOfCases) {
    for (const Case& c : kCases) {
        std::string shown;
        EXPECT_NO_THROW(shown = FormatNumber(c.value, c.code)) << c.code;
        EXPECT_EQ(shown, c.shown) << "value " << c.value << " code " << c.code;
        // A cell in General takes its own shorter path.
        if (std::string(c.code) == "General") {
            EXPECT_EQ(FormatGeneral(c.value), c.shown) << "value " << c.value;
        }
    }
}

TEST(NumberFormatTest, BuiltinIdsRenderAsInSpain) {
    struct IdCase {
        unsigned id;
        double value;
        const char* shown;
    } cases[] = {
        {0, 1234.5, "1234,5"},     {1, 2.5, "3"},           {2, 2.5, "2,50"},
        {3, 1234.5, "1.235"},      {4, 1234.5, "1.234,50"}, {7, -1234.5, "-1.234,50 €"},
        {9, 0.5, "50%"},           {10, 0.5, "50,00%"},     {11, 1234.5, "1,23E+03"},
        {14, 44270, "15/03/2021"}, {20, 0.5, "12:00"},      {22, 44270.25, "15/03/2021 6:00"},
        {46, 1.25, "30:00:00"},    {49, 12, "12"},          {200, 7, "7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatNumber(c.value, workbook::BuiltinFormatCode(c.id)), c.shown) << "id " << c.id;
    }
}

// The East Asian sets' built-in dates and times, stored with no code of their
// own, show as the Spanish spreadsheet shows them, and are dates and times to
// the fields that read them.
TEST(NumberFormatTest, EastAsianBuiltinDatesAndTimesShowAsSpainsOwn) {
    using workbook::Shown;
    for (unsigned id = 27; id <= 58; ++id) {
        if (id > 36 && id < 50) continue;
        bool time = id >= 32 && id <= 35;
        std::string code = workbook::BuiltinFormatCode(id);
        EXPECT_EQ(FormatNumber(44260.75, code), time ? "18:00:00" : "05/03/2021") << "id " << id;
        EXPECT_EQ(static_cast<int>(workbook::NumberFormat(code).Shows(44260.75)),
                  static_cast<int>(time ? Shown::Time : Shown::Date))
            << "id " << id;
    }
    EXPECT_EQ(FormatNumber(44260.75, workbook::BuiltinFormatCode(59)), "44260,75");
}

void ExpectShown(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::string shown;
        EXPECT_NO_THROW(shown = FormatNumber(c.value, c.code)) << c.code;
        EXPECT_EQ(shown, c.shown) << "value " << c.value << " code " << c.code;
    }
}

TEST(NumberFormatTest, LocaleDependentBuiltinIdsAreSpains) {
    struct IdCase {
        unsigned id;
        double value;
        const char* shown;
    } cases[] = {
        // Accounting: the minus stays in front (an amount parser reads it) and
        // "_€" leaves the width of the euro sign blank.
        {37, -1234.567, "-1.235  "},
        {37, 1234.567, "1.235  "},
        {38, -1234.567, "-1.235  "},
        {39, -1234.567, "-1.234,57  "},
        {40, -1234.567, "-1.234,57  "},
        {40, 0, "0,00  "},
        {41, 1234.567, " 1.235   "},
        {41, -1234.567, "-1.235   "},
        {41, 0, " -   "},
        {42, -1234.567, "-1.235 € "},
        {43, -1234.567, "-1.234,57   "},
        {44, 0, " -   € "},
        {5, -1234.5, "-1.235 €"},
        {6, 1234.5, "1.235 €"},
        {8, -0.5, "-0,50 €"},
        // Dates and times.
        {14, 44260, "05/03/2021"},
        {15, 44260, "05-mar-21"},
        {16, 44260, "05-mar"},
        {17, 44260, "mar-21"},
        {18, 44260.75, "6:00 PM"},
        {19, 44260.75, "6:00:00 PM"},
        {20, 44260.75, "18:00"},
        {21, 44260.75, "18:00:00"},
        {22, 44260.75, "05/03/2021 18:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatNumber(c.value, workbook::BuiltinFormatCode(c.id)), c.shown)
            << "id " << c.id << " value " << c.value;
    }
}

TEST(NumberFormatTest, TextCellsTakeTheTextSectionEvenWithoutAt) {
    struct TextCase {
        const char* text;
        const char* code;
        const char* shown;
    } cases[] = {
        {"abc", "0;-0;0;", ""},
        {"abc", ";;;", ""},
        {"abc", "0;-0;0;\"fijo\"", "fijo"},
        {"abc", "0;-0;0;@", "abc"},
        {"abc", "0;-0;0;\"<\"@\">\"", "<abc>"},
        {"abc", "_-* #,##0.00 \"€\"_-;\\-* #,##0.00 \"€\"_-;_-* \"-\"?? \"€\"_-;_-@_-", " abc "},
        {"abc", "@", "abc"},
        {"abc", "General", "abc"},
        // Fewer than four sections without "@" are for numbers only.
        {"abc", "0.00", "abc"},
        {"abc", "\"fijo\"", "abc"},
        {"abc", "0;\"fijo\"", "abc"},
    };
    for (const auto& c : cases) {
        workbook::Workbook book;
        workbook::Cell cell;
        cell.kind = workbook::CellKind::Text;
        cell.text = book.AddText(c.text);
        cell.style = book.AddFormat(c.code);
        EXPECT_EQ(book.DisplayText(cell), c.shown) << "code " << c.code;
    }
}

TEST(NumberFormatTest, FractionsRoundedToZeroKeepTheirWholeZero) {
    ExpectShown({
        {0, "# ?/?", "0    "},
        {0.0001, "# ?/?", "0    "},
        {0.04, "# ?/?", "0    "},
        {0, workbook::BuiltinFormatCode(12).c_str(), "0    "},
        {0.001, workbook::BuiltinFormatCode(13).c_str(), "0      "},
        {0.01, "# ?/10", "0     "},
        {0.01, "# ?\?/100", "  1/100"},
        // A fraction that shows keeps the whole part blank; a whole number the fraction blank.
        {0.2, "# ?/?", " 1/5"},
        {2.9999, "# ?/?", "3    "},
    });
}

// Split so that no "??/" trigraph forms.
const char* const kFourPlaces =
    "# ????"
    "/????";
const char* const kFourPlacesNoWhole =
    "?"
    "/????";

TEST(NumberFormatTest, FractionsOfAnySizeShowTheClosestFraction) {
    ExpectShown({
        // The closest fraction with up to four denominator digits.
        {3.14159265358979, kFourPlaces, "3   16/113 "},
        {0.333333333333333, kFourPlaces, "    1/3   "},
        {2.718281828459045, kFourPlacesNoWhole, "25946/9545"},
        {0.1234, kFourPlaces, "  617/5000"},
        {-0.9999, kFourPlaces, "- 9998/9999"},
        // Beyond the 15 digits a double holds there is no fraction: the whole
        // number its 15 digits make, far past the 64-bit range.
        {1e20, "# ?/?", "100000000000000000000    "},
        {-1e20, kFourPlaces, "-100000000000000000000          "},
        {9.3e18, "# ?/?", "9300000000000000000    "},
        {1e15 + 0.5, "# ?/?", "1000000000000000    "},
        {123456789012345.5, "# ?/?", "123456789012345 1/2"},
        {1e20, "?/?", "100000000000000000000/1"},
        {-1e20, "?/?", "-100000000000000000000/1"},
        {1e20, "?/100", "10000000000000000000000/100"},
        {1e20, "# ?/100", "100000000000000000000      "},
        {2.5, "?/4", "10/4"},
        {1e308, "?/100", "#NUM!"},
        {-1e308, "?/100", "#NUM!"},
        // A fixed denominator too long for any integer type.
        {0.5, "# ?/100000000000000000000000", " 50000000000000000000000/100000000000000000000000"},
    });
}

// The search the fraction formats ran before: every denominator in turn, a
// later one kept only when closer by more than 1e-12.
void EveryDenominator(double f, long long maxDen, long long& num, long long& den) {
    num = 0;
    den = 1;
    double best = 2;
    for (long long d = 1; d <= maxDen; ++d) {
        long long nn = std::llround(f * static_cast<double>(d));
        double err = std::fabs(f - static_cast<double>(nn) / static_cast<double>(d));
        if (err < best - 1e-12) {
            best = err;
            num = nn;
            den = d;
        }
    }
}

TEST(NumberFormatTest, ClosestFractionIsWhatTheSearchThroughEveryDenominatorFinds) {
    std::mt19937_64 rng(25);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> values = {0,
                                  0.5,
                                  1e-300,
                                  5e-324,
                                  std::nextafter(1.0, 0.0),
                                  0.1,
                                  0.3,
                                  1.0 / 3,
                                  2.0 / 3,
                                  0.14159265358979312,
                                  0.7182818284590451,
                                  0.41421356237309515};
    auto around = [&](double x) {
        for (double d : {0.0, 1e-13, -1e-13, 6e-13, -6e-13, 2e-12, -2e-12, 1e-9, -1e-9})
            if (x + d >= 0 && x + d < 1) values.push_back(x + d);
        if (x > 0) values.push_back(std::nextafter(x, 0.0));
        if (x < 1) values.push_back(std::nextafter(x, 1.0));
    };
    // Fractions themselves and the midpoints between two of them, where a
    // near tie leaves the choice to the order of the denominators.
    for (int q = 1; q <= 60; ++q)
        for (int p = 0; p < q; ++p) around(static_cast<double>(p) / q);
    std::uniform_int_distribution<int> den(1, 9999);
    for (int k = 0; k < 3000; ++k) {
        int q1 = den(rng), q2 = den(rng);
        double a = std::floor(unit(rng) * q1) / q1, b = std::floor(unit(rng) * q2) / q2;
        around((a + b) / 2);
    }
    for (int k = 0; k < 3000; ++k) values.push_back(unit(rng));
    for (int k = 0; k < 1000; ++k) values.push_back(std::pow(10.0, -8 * unit(rng)));  // small ones

    int checked = 0;
    for (long long maxDen : {9LL, 99LL, 999LL, 9999LL}) {
        for (std::size_t i = 0; i < values.size(); i += maxDen == 9999 ? 4 : 1) {
            long long n1, d1, n2, d2;
            workbook::ClosestFraction(values[i], maxDen, n1, d1);
            EveryDenominator(values[i], maxDen, n2, d2);
            ++checked;
            if (n1 != n2 || d1 != d2) {
                ADD_FAILURE() << std::setprecision(17) << values[i] << " up to " << maxDen << ": " << n1 << "/" << d1
                              << " instead of " << n2 << "/" << d2;
                return;
            }
        }
    }
    EXPECT_GT(checked, 100000);
}

TEST(NumberFormatTest, ScientificMantissasComeFromTheValuesDigits) {
    ExpectShown({
        {1e-300, "000000000000000.00E+00", "100000000000000,00E-314"},
        {1.5e308, "000000000000000.00E+00", "150000000000000,00E+294"},
        {1.0 / 3, "000000000000000000.00E+00", "333333333333333000,00E-18"},
        {5e-324, "0.00E+00", "4,94E-324"},
        {1e-310, "##0.0E+0", "100,0E-312"},
        {-2.5e-320, "0.0E+00", "-2,5E-320"},
        {999.96, "##0.0E+0", "1,0E+3"},
    });
}

TEST(NumberFormatTest, LocaleTagsChangeMonthAndDayNames) {
    ExpectShown({
        {44270, "[$-409]mmmm", "March"},
        {44270, "[$-409]dddd", "Monday"},
        {44270, "[$-40C]mmmm", "mars"},
        {44270, "[$-40C]dddd d mmmm yyyy", "lundi 15 mars 2021"},
        {44228, "[$-40C]ddd d mmm", "lun. 1 févr."},
        {44270, "[$-809]d mmm yyyy", "15 Mar 2021"},
        {44270, "[$-C09]ddd", "Mon"},
        {44270, "[$-1010409]mmmmm", "M"},
        {44270, "[$-en-US]ddd, mmm d", "Mon, Mar 15"},
        {44270, "[$-fr-FR]mmm", "mars"},
        {44270, "[$-C0A]dddd", "lunes"},
        {44270, "[$-es-ES]mmmm", "marzo"},
        {44270, "[$-409]d-mmm-yy;@", "15-Mar-21"},
        {44270.75, "[$-409]dd/mm/yyyy h:mm AM/PM", "15/03/2021 6:00 PM"},
        // The tag changes names only: separators stay Spain's.
        {1234.5, "[$-409]#,##0.00", "1.234,50"},
        {1234.5, "[$-40C]0.0", "1234,5"},
        {1234.5, "[$€-40C]#,##0.00", "€1.234,50"},
    });
}

TEST(NumberFormatTest, SystemDateAndTimeTagsAreSpains) {
    ExpectShown({
        {44270, "[$-x-sysdate]dddd, mmmm dd, yyyy", "lunes, 15 de marzo de 2021"},
        {44270.75, "[$-x-sysdate]dddd, mmmm dd, yyyy", "lunes, 15 de marzo de 2021"},
        {0.75, "[$-x-systime]h:mm:ss AM/PM", "18:00:00"},
        {44270.75, "[$-X-SYSTIME]h:mm:ss AM/PM", "18:00:00"},
        {44270, "[$-F800]dddd, mmmm dd, yyyy", "lunes, 15 de marzo de 2021"},
        {0.75, "[$-F400]h:mm:ss AM/PM", "18:00:00"},
    });
}

TEST(NumberFormatTest, EraYearShowsTheYear) {
    ExpectShown({
        {44270, "e", "2021"},
        {44270, "ee", "2021"},
        {44270, "dd/mm/e", "15/03/2021"},
        {44270, "d-m-ee", "15-3-2021"},
        {44270, "dd/mm/E", "15/03/2021"},
        {44270, "e-mm-dd", "2021-03-15"},
        {44270, "[$-409]mmmm e", "March 2021"},
        {60, "dd/mm/e", "29/02/1900"},
    });
}

// The same number is another day in each date system; an .ods counts on the
// plain calendar from its null date, back before it too, as LibreOffice shows.
TEST(NumberFormatTest, DateSystemsCountTheirOwnDays) {
    using workbook::DateSystem;
    const DateSystem excel1904{DateSystem::Excel1904}, ods{DateSystem::OpenDocument, 0},
        ods1904{DateSystem::OpenDocument, 1462};
    struct SystemCase {
        DateSystem dates;
        double value;
        const char* code;
        const char* shown;
    } cases[] = {
        {excel1904, 0, "dd/mm/yyyy", "01/01/1904"},
        {excel1904, 42808, "dd/mm/yyyy", "15/03/2021"},
        {excel1904, 42808, "dddd", "lunes"},
        {excel1904, 1.5, "[h]:mm", "36:00"},
        {excel1904, -1, "dd/mm/yyyy", "########"},
        {ods, 0, "dd/mm/yyyy", "30/12/1899"},
        {ods, 1, "dd/mm/yyyy", "31/12/1899"},
        {ods, 60, "dd/mm/yyyy", "28/02/1900"},
        {ods, 61, "dd/mm/yyyy", "01/03/1900"},
        {ods, 45667, "dddd d/m/yy", "viernes 10/1/25"},
        {ods, -18126, "dd/mm/yyyy", "15/05/1850"},
        {ods, -1, "dddd", "viernes"},
        {ods, -0.25, "dd/mm/yyyy hh:mm:ss", "29/12/1899 18:00:00"},
        {ods, -1.25, "dd/mm/yyyy hh:mm:ss", "28/12/1899 18:00:00"},
        {ods, -0.75, "dd/mm/yyyy hh:mm:ss", "29/12/1899 06:00:00"},
        {ods, -0.25, "hh:mm:ss", "18:00:00"},
        {ods, -5.0 / 24, "[hh]:mm:ss", "-05:00:00"},
        {ods, 1.5, "[h]:mm", "36:00"},
        {ods, -700000, "dd/mm/yyyy", "########"},
        {ods1904, 0, "dd/mm/yyyy", "01/01/1904"},
        {ods1904, -1462, "dd/mm/yyyy", "30/12/1899"},
    };
    for (const SystemCase& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.code, c.dates), c.shown)
            << "value " << c.value << " code " << c.code << " system " << int(c.dates.kind);
}

// What the section that draws a value shows, for the fields that read it: a
// date in any section, a time alone, an empty section, a percentage.
TEST(NumberFormatTest, TheSectionThatDrawsTheValueSaysWhatItShows) {
    using workbook::Shown;
    const struct {
        double value;
        const char* code;
        Shown shown;
    } cases[] = {
        {45667, "dd/mm/yyyy", Shown::Date},
        {45667, "[=0]\"\";mm/dd/yyyy", Shown::Date},
        // An empty literal is a section of its own that shows an empty text.
        {0, "[=0]\"\";mm/dd/yyyy", Shown::Number},
        {0, "[=0]\"-\";mmmm d, yyyy", Shown::Number},
        {50, "[>=100]dd/mm/yyyy;0.00", Shown::Number},
        {150, "[>=100]dd/mm/yyyy;0.00", Shown::Date},
        {45667, "dddd", Shown::Date},
        {45667, "mmm-yy", Shown::Date},
        {45667, "mm", Shown::Date},
        {0.5, "hh:mm", Shown::Time},
        {1.5, "[h]:mm:ss", Shown::Time},
        {0.5, "mm:ss", Shown::Time},
        {0.5, "h:mm AM/PM", Shown::Time},
        {0, "dd/mm/yyyy;;", Shown::Nothing},
        {-3, "dd/mm/yyyy;;", Shown::Nothing},
        {5, ";;;", Shown::Nothing},
        {0.21, "0%", Shown::Percent},
        {-0.21, "0.00%;[Red]-0.00%", Shown::Percent},
        {-0.21, "0.00%;[Red]0.00", Shown::Number},
        {-1234.56, "#,##0.00;[Red]#,##0.00", Shown::Number},
        {1234.56, "@", Shown::Number},
        {std::nan(""), "dd/mm/yyyy", Shown::Number},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(workbook::NumberFormat(c.code).Shows(c.value)), static_cast<int>(c.shown))
            << c.code << " " << c.value;
}

TEST(NumberFormatTest, TextSectionWrapsTexts) {
    workbook::NumberFormat f("0;-0;0;\"<\"@\">\"");
    EXPECT_EQ(f.FormatText("abc"), "<abc>");
    EXPECT_EQ(workbook::NumberFormat("0.00").FormatText("abc"), "abc");
    EXPECT_EQ(workbook::NumberFormat("@").Format(12.5), "12,5");
}

TEST(NumberFormatTest, HostileCodesDoNotBreak) {
    const char* codes[] = {"\"",
                           "[",
                           "\\",
                           "_",
                           "*",
                           "0.0E+",
                           "#/#",
                           "?/",
                           "[<]0",
                           "[$",
                           ";;;;;;",
                           "0,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,",
                           "00000000000000000000000000000000000000.000000000000000000000000000000000000000"};
    for (const char* code : codes) {
        EXPECT_NO_THROW(FormatNumber(1234.5, code)) << code;
        EXPECT_NO_THROW(FormatNumber(-1e300, code)) << code;
    }
}

}  // namespace
