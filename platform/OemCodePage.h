#pragma once
// The OEM code page of Spanish Windows (850), for devices that print what
// they receive: one byte per character, so a display's columns never shift.
// The table is fixed, the same bytes whatever the machine's locale: a
// character 850 lacks becomes a plain stand-in (Š S, ‘ ', “ ") or "?".
#include "AnsiString.h"

AnsiString CharToOem(const AnsiString& text);
// The 850 byte of one Windows-1252 byte.
unsigned char OemByte(unsigned char ansi);
