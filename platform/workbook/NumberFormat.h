#pragma once
// The text a spreadsheet shows for a number under a number-format code, with
// the regional settings fixed to Spain (decimal ",", thousands ".", dd/mm/yyyy,
// Spanish month and day names). Column widths are not emulated: a value is
// rendered as if its column were wide enough.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace workbook {

// How a number counts days when a format shows it as a date or a time.
struct DateSystem {
    enum Kind : std::uint8_t {
        // 1 is 01/01/1900 and 60 the 29/02/1900 that Excel counts; 0 shows as
        // "00/01/1900"; Excel draws "########" for a negative value.
        Excel1900,
        // 0 is 01/01/1904; "########" for a negative value.
        Excel1904,
        // The plain calendar from the book's null date, as LibreOffice counts:
        // days before it show too, a negative time with its sign.
        OpenDocument,
    };
    Kind kind = Excel1900;
    // OpenDocument: the day 0 stands for, in days since 30/12/1899.
    std::int32_t nullDate = 0;
};

// What the section of a format that draws a value shows: nothing (an empty
// section), a plain number, a percentage, a date (a day, month or year among
// its pieces, with or without a time) or a time alone.
enum class Shown : std::uint8_t { Nothing, Number, Percent, Date, Time };

// The code of a built-in format id as a Spanish spreadsheet shows it;
// "General" for ids it does not know.
std::string BuiltinFormatCode(unsigned id);

// A parsed format code; parse once, render many values.
class NumberFormat {
public:
    explicit NumberFormat(std::string_view code);
    ~NumberFormat();
    NumberFormat(NumberFormat&&) noexcept;
    NumberFormat& operator=(NumberFormat&&) noexcept;

    // The displayed text (UTF-8) of a number; dates count days as the date system says.
    std::string Format(double value, DateSystem dates) const;
    // The same; date1904 selects Excel's 1904 date system.
    std::string Format(double value, bool date1904 = false) const;
    // The displayed text of a text value: the fourth section when there is one
    // (or a lone text section), with "@" standing for the text, so a fourth
    // section without "@" shows only its literals and an empty one nothing;
    // else the text itself.
    std::string FormatText(std::string_view text) const;
    // What the section that draws the value shows: a format may hold a date in
    // one section and a number in another, so the value decides.
    Shown Shows(double value) const;

    struct Section;

private:
    // The section that draws a value, and whether it writes the minus sign
    // itself; null where General draws it.
    const Section* SectionFor(double value, bool& autoMinus) const;

    std::vector<Section> sections_;
    bool hasConditions_ = false;
};

// The fraction num/den (0 <= num <= den <= maxDen, maxDen at most 9999 as four
// denominator places allow) closest to 0 <= f < 1, in O(log maxDen) steps; on
// a near tie (1e-12) the smaller denominator, as a search through every
// denominator from 1 up finds it. What fraction formats such as "# ????/????" show.
void ClosestFraction(double f, long long maxDen, long long& num, long long& den);

// One-shot helpers.
std::string FormatNumber(double value, std::string_view code, bool date1904 = false);
std::string FormatNumber(double value, std::string_view code, DateSystem dates);
// "General": from 1 to below 1E+15 in magnitude, up to 15 significant digits
// without exponent; else at most 11 characters, switching to scientific notation.
std::string FormatGeneral(double value);

}  // namespace workbook
