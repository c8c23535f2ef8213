#pragma once
// The OEM code page of Spanish Windows (850), for devices that print what
// they receive: one byte per character, so a display's columns never shift.
// A character without a one-byte form in 850 becomes "?".
#include "AnsiString.h"

AnsiString CharToOem(const AnsiString& text);
// The 850 byte of one Windows-1252 byte.
unsigned char OemByte(unsigned char ansi);
