/*
 * Cleans and pads fixed-width text fields, writes numbers into fixed-width fields or checks that
 * they fit, reads compact dates and shows the error box. NormalizeCode chains RemoveBlanks,
 * StripLeadingChar and PadLeftZeros. The amount formatters and their Fits checks share one
 * integer-digit budget. That budget is the width minus the decimals and the point, and for signed
 * fields minus the sign too. Both round through Decimal before they count digits, so a check and a
 * format of the same value use the same rounding.
 */
#include "Ustringsutils.h"

#include <cmath>

#include "Application.h"
#include "Decimal.h"
#include "Exceptions.h"
#include "Prompt.h"

// The leading c is overwritten with a blank so TrimLeft drops it together with any blanks behind
// it, and this repeats until something else leads. Note that text[1] is 1-based while Bytes()[0]
// is the same first byte. For example, "00 12" with '0' becomes "0 12" and then "12". Text made
// only of c ends up empty.
AnsiString StripLeadingChar(AnsiString text, char c) {
    if (text.IsEmpty()) return text;
    while (!text.IsEmpty() && text[1] == c) {
        text.Bytes()[0] = ' ';
        text = TrimLeft(text);
    }
    return text;
}

AnsiString RemoveBlanks(AnsiString text) { return RemoveChar(Trim(text), ' '); }

AnsiString RemoveChar(AnsiString text, char c) {
    std::string out;
    out.reserve(text.size());
    // Every byte except c is copied, so a text without c comes back unchanged.
    for (char ch : text.Bytes())
        if (ch != c) out += ch;
    return AnsiString::FromBytes(out);
}

AnsiString PadLeftZeros(AnsiString text, int width) {
    if (text.Length() >= width) return text;
    // Width minus length zeros go in front: "7" at width 3 gets "00".
    return AnsiString(static_cast<std::size_t>(width - text.Length()), '0') + text;
}

AnsiString NormalizeCode(AnsiString text, int width) {
    // For " 0 015" at width 4, removing blanks gives "0015", stripping leading zeros gives "15",
    // and padding gives back "0015". An all-zero code strips to "" and comes back as width zeros.
    AnsiString s = StripLeadingChar(RemoveBlanks(std::move(text)), '0');
    return s.Length() < width ? PadLeftZeros(s, width) : s;
}

double RoundToDecimals(int decimals, double value) {
    // Infinities and NaN come back as they came, without going through Decimal.
    if (!std::isfinite(value)) return value;
    return Decimal::FromDouble(value).Rounded(decimals).ToDouble();
}

std::string NoRoomMessage(const std::string& shown, int width) {
    return "El valor " + shown + " no cabe en un campo de " + std::to_string(width) +
           " caracteres del fichero de enlace";
}

namespace {
[[noreturn]] void RaiseOverflow(double value, int width) {
    // NaN is named in words in the message, while infinities are written with FloatToStr.
    throw EConvertError(NoRoomMessage(std::isnan(value) ? std::string("no numérico") : FloatToStr(value), width));
}

bool Fits(double value, int decimals, int maxIntegerDigits) {
    if (!std::isfinite(value)) return false;
    // Well below the field's limit no rounding can reach it: no digits needed.
    double limit = 0.99;
    // With 3 integer digits the limit becomes 990, and below that no rounding at any number of
    // decimals can reach 1000.
    for (int i = 0; i < maxIntegerDigits; ++i) limit *= 10;
    if (std::fabs(value) < limit) return true;
    // Near the limit the value is rounded as the formatter would round it before its integer
    // digits are counted. So 999.996 at 2 decimals becomes 1000.00 and does not fit in 3 digits.
    return Decimal::FromDouble(value).Rounded(decimals).IntegerDigits() <= maxIntegerDigits;
}

// The digits of |value| rounded to `decimals`, or an overflow error when more
// than `maxIntegerDigits` digits stand before the point.
std::string FixedDigits(double value, int width, int decimals, int maxIntegerDigits, bool& negative) {
    if (!std::isfinite(value)) RaiseOverflow(value, width);
    Decimal r = Decimal::FromDouble(value).Rounded(decimals);
    // A value that rounds to zero, such as -0.001 at 2 decimals, does not count as negative and is
    // written with "+".
    negative = r.Negative && !r.IsZero();
    if (r.IntegerDigits() > maxIntegerDigits) RaiseOverflow(value, width);
    return r.ToFixed(decimals);
}
}  // namespace

// The sign and the point take two characters, so width 14 with 2 decimals leaves 10 integer
// digits.
bool FitsSignedAmount(int width, int decimals, double value) { return Fits(value, decimals, width - decimals - 2); }

// Only the point takes a character, so width 5 with 2 decimals leaves 2 integer digits.
bool FitsUnsignedAmount(int width, int decimals, double value) { return Fits(value, decimals, width - decimals - 1); }

AnsiString FormatSignedAmount(int width, int decimals, double value) {
    bool negative = false;
    // For 1234.56 at width 14 with 2 decimals, the digits "1234.56" get zeros up to 13 characters
    // and then the sign in front.
    std::string s = FixedDigits(value, width, decimals, width - decimals - 2, negative);
    while (static_cast<int>(s.size()) < width - 1) s.insert(s.begin(), '0');
    s.insert(s.begin(), negative ? '-' : '+');
    return AnsiString::FromBytes(s);
}

AnsiString FormatUnsignedAmount(int width, int decimals, double value) {
    bool negative = false;
    // Zeros fill up to the whole width because no sign character is written.
    std::string s = FixedDigits(value, width, decimals, width - decimals - 1, negative);
    while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
    return AnsiString::FromBytes(s);
}

TDateTime ParseCompactDate(AnsiString text) {
    // SubString is 1-based: characters 1-4 give the year, 5-6 the month and 7-8 the day.
    int day = StrToInt(text.SubString(7, 2).Bytes());
    int month = StrToInt(text.SubString(5, 2).Bytes());
    int year = StrToInt(text.SubString(1, 4).Bytes());
    return EncodeDate(year, month, day);
}

AnsiString ReplaceAll(AnsiString text, const AnsiString& oldText, const AnsiString& newText) {
    return AnsiString::FromBytes(StringReplaceAll(text.Bytes(), oldText.Bytes(), newText.Bytes()));
}

AnsiString Capitalize(AnsiString text) {
    if (text.IsEmpty()) return text;
    AnsiString lower = AnsiLowerCase(text);
    AnsiString first = AnsiUpperCase(lower.SubString(1, 1));
    // Only the first byte is replaced, by the upper-cased first character; the rest stays lower
    // case.
    lower.Bytes()[0] = first[1];
    return lower;
}

void ShowErrorMessage(const std::string& text, bool fatal) {
    if (!fatal) {
        ShowMessageBox(text + "\n\nPulse \"Aceptar\" para continuar", "Error", TMsgDlgType::mtError);
        return;
    }
    ShowMessageBox(text + "\n\nPulse \"Aceptar\" para cerrar la aplicación", "Error Fatal", TMsgDlgType::mtError);
    // This runs only after ShowMessageBox has returned, so the message is shown before the
    // application is asked to stop.
    Application().Terminate();
}
