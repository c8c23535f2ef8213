#pragma once
// The run-time helpers of the class library that the program leans on:
// trimming, case, number and date conversion, all under Spain's conventions
// and never through the C library's locale.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "AnsiString.h"

// The regional settings of the machine the program was written for. One fixed
// set stands in for "the user's locale" everywhere.
struct TFormatSettings {
    char DecimalSeparator = ',';
    char ThousandSeparator = '.';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "dd/mm/yyyy";
    std::string LongTimeFormat = "hh:nn:ss";
    std::string CurrencyString = "€";
    std::array<std::string, 12> ShortMonthNames{"ene", "feb", "mar", "abr", "may", "jun",
                                                "jul", "ago", "sep", "oct", "nov", "dic"};
    std::array<std::string, 12> LongMonthNames{"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                               "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
    std::array<std::string, 7> ShortDayNames{"dom", "lun", "mar", "mié", "jue", "vie", "sáb"};
    std::array<std::string, 7> LongDayNames{"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};
    int TwoDigitYearCenturyWindow = 50;
};
const TFormatSettings& FormatSettings();

// --- trimming: every byte of code 32 or less, compared unsigned ----------------
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
AnsiString Trim(const AnsiString& s);
AnsiString TrimLeft(const AnsiString& s);
AnsiString TrimRight(const AnsiString& s);
// UTF-8 text without every blank around it, for names a user types or pastes:
// what Trim takes (every code 32 or less: space, tab, line breaks and the
// other controls), the no-break space U+00A0 (the one other blank
// Windows-1252 holds, byte A0) and the Unicode spaces it lacks (U+1680,
// U+2000 to U+200A, U+202F, U+205F, U+3000), which only look like blanks.
std::string TrimUnicodeBlanks(std::string_view utf8);

// --- case --------------------------------------------------------------------
// Windows-1252 letters, accented ones included.
AnsiString AnsiUpperCase(const AnsiString& s);
AnsiString AnsiLowerCase(const AnsiString& s);
// UTF-8 text; Latin letters with their accents (enough for Spanish keys and texts).
std::string AnsiUpperCase(std::string_view utf8);
std::string AnsiLowerCase(std::string_view utf8);
// Case-insensitive comparison of UTF-8 texts (<0, 0, >0).
int AnsiCompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// ASCII-only case folding.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);

// --- integers ------------------------------------------------------------------
// The class library's integer syntax: leading blanks, a sign, decimal digits or
// "$"/"0x" hexadecimal, nothing after; 32-bit range.
bool TryStrToInt(std::string_view s, int& value);
int StrToInt(std::string_view s);  // EConvertError
int StrToIntDef(std::string_view s, int def);
bool TryStrToInt64(std::string_view s, std::int64_t& value);
std::string IntToStr(std::int64_t v);

// --- floats --------------------------------------------------------------------
// Blanks around, a sign, digits with the decimal separator of the settings
// (or the one given), an optional exponent. No thousands separators, no
// infinities or NaNs.
bool TryStrToFloat(std::string_view s, double& value, char decimalSeparator);
bool TryStrToFloat(std::string_view s, double& value);
double StrToFloat(std::string_view s);  // EConvertError
// General format, 15 significant digits, the settings' decimal separator.
std::string FloatToStr(double v);

// --- dates ---------------------------------------------------------------------
// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;

bool TryEncodeDate(int year, int month, int day, TDateTime& result);
TDateTime EncodeDate(int year, int month, int day);  // EConvertError
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
int DayOfWeek(TDateTime dt);  // 1 = Sunday .. 7 = Saturday
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// The clock. Tests may fix it so that "today" is known.
TDateTime Now();
TDateTime Date();
TDateTime Time();
void SetClockForTests(std::optional<TDateTime> fixed);

// Class-library date formatting: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn
// s ss z zzz am/pm, "/" and ":" as the settings' separators, quoted literals.
std::string FormatDateTime(std::string_view format, TDateTime dt);
std::string DateToStr(TDateTime dt);
std::string TimeToStr(TDateTime dt);
std::string DateTimeToStr(TDateTime dt);
// Short-date text to a date (d/m/y order, two-digit years by the century window).
bool TryStrToDate(std::string_view s, TDateTime& result);
TDateTime StrToDate(std::string_view s);  // EConvertError
bool TryStrToDateTime(std::string_view s, TDateTime& result);

// --- misc ----------------------------------------------------------------------
// Replaces every occurrence (case-sensitive); an empty search text changes nothing.
std::string StringReplaceAll(std::string_view text, std::string_view from, std::string_view to);
// Replaces every control character (code below 32, and DEL) by a blank.
std::string ReplaceControlChars(std::string_view s);
