#pragma once
// Fixed-width text and number functions of the link file, and the program's
// error box.
#include <string>

#include "AnsiString.h"
#include "SysUtils.h"

// The text without the character (and without the blanks that then lead) at its front.
AnsiString StripLeadingChar(AnsiString text, char c);
// Trimmed, then without any blank.
AnsiString RemoveBlanks(AnsiString text);
AnsiString RemoveChar(AnsiString text, char c);
// Zeros in front up to the width; a longer text comes back whole.
AnsiString PadLeftZeros(AnsiString text, int width);
// Without blanks and leading zeros, padded with zeros to the width.
AnsiString NormalizeCode(AnsiString text, int width);

// Half away from zero on the value's 15 significant digits (1.005 -> 1.01,
// 3 * 0.415 -> 1.25), whatever the value's binary form.
double RoundToDecimals(int decimals, double value);

// A signed amount of exactly `width` characters: sign, zero-padded integer
// part, ".", `decimals` digits (+0000001234.56 for width 14). Raises
// EConvertError naming the value when it does not fit or is not a number.
AnsiString FormatSignedAmount(int width, int decimals, double value);
// An unsigned number of exactly `width` characters (21.00 for width 5); the
// sign of a negative value is dropped. Raises EConvertError when it does not fit.
AnsiString FormatUnsignedAmount(int width, int decimals, double value);
// Whether those two write the value rather than refuse it.
bool FitsSignedAmount(int width, int decimals, double value);
bool FitsUnsignedAmount(int width, int decimals, double value);
// Their refusal: "El valor 1E+15 no cabe en un campo de 14 caracteres del
// fichero de enlace", the value as `shown`.
std::string NoRoomMessage(const std::string& shown, int width);

// "yyyymmdd" to a date; EConvertError for a part that is not a number or a
// date that does not exist.
TDateTime ParseCompactDate(AnsiString text);

// Every occurrence replaced, left to right, case-sensitive; an empty search
// text leaves the text unchanged.
AnsiString ReplaceAll(AnsiString text, const AnsiString& oldText, const AnsiString& newText);
// Lower case with the first character in upper case; "" stays "".
AnsiString Capitalize(AnsiString text);

// The program's error box. Fatal closes the application once control returns
// to its message loop.
void ShowErrorMessage(const std::string& text, bool fatal);
