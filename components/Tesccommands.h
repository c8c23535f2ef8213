#pragma once
// The command set of the customer pole display: nineteen control sequences
// written with escapes (a backslash and two hexadecimal digits), each
// replaceable from the section "Commands" of "DEC.ini".
#include "AnsiString.h"
#include "IniFiles.h"

class TESCCommands {
public:
    TESCCommands() = default;

    // Not owned: the display sets it and deletes it.
    TIniFile* Ini = nullptr;

    AnsiString CursorRight = "\\09";
    AnsiString CursorLeft = "\\08";
    AnsiString CursorUp = "\\1F\\0A";
    AnsiString CursorDown = "\\0A";
    AnsiString CursorMostRight = "\\1F\\0D";
    AnsiString CursorMostLeft = "\\0D";
    AnsiString CursorHome = "\\0B";
    AnsiString CursorBottom = "\\1FB";
    AnsiString CursorPosition = "\\1F\\24";
    AnsiString Clear = "\\0C";
    AnsiString ClearCursorLine = "\\18";
    AnsiString Blink = "\\1FE";
    AnsiString Initialize = "\\1B\\40";
    AnsiString SelectOverwriteMode = "\\1F\\01";
    AnsiString SelectVerticalScrollMode = "\\1F\\02";
    AnsiString SelectHorizontalScrollMode = "\\1F\\03";
    AnsiString SelfTest = "\\1F\\40";
    AnsiString DisplayTime = "\\1FT";
    AnsiString DisplayTimeContinuously = "\\1FU";

    // Each text from its key, the current text as the default. Nothing
    // without an ini object.
    void ReadIniFile();
    void WriteIniFile();

private:
    template <class F>
    void ForEach(F f);
};
