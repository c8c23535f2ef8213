/*
 * Reads and writes the display's nineteen command texts in the ini section Commands, one key per
 * field and named as the field. ForEach hands every key with a reference to its field, so reading
 * and writing share the one list.
 */
#include "Tesccommands.h"

namespace {
const char* const kSection = "Commands";
}

template <class F>
void TESCCommands::ForEach(F f) {
    // The horizontal scroll mode is read and written before the vertical one.
    f("CursorRight", CursorRight);
    f("CursorLeft", CursorLeft);
    f("CursorUp", CursorUp);
    f("CursorDown", CursorDown);
    f("CursorMostRight", CursorMostRight);
    f("CursorMostLeft", CursorMostLeft);
    f("CursorHome", CursorHome);
    f("CursorBottom", CursorBottom);
    f("CursorPosition", CursorPosition);
    f("Clear", Clear);
    f("ClearCursorLine", ClearCursorLine);
    f("Blink", Blink);
    f("Initialize", Initialize);
    f("SelectOverwriteMode", SelectOverwriteMode);
    f("SelectHorizontalScrollMode", SelectHorizontalScrollMode);
    f("SelectVerticalScrollMode", SelectVerticalScrollMode);
    f("SelfTest", SelfTest);
    f("DisplayTime", DisplayTime);
    f("DisplayTimeContinuously", DisplayTimeContinuously);
}

void TESCCommands::ReadIniFile() {
    if (!Ini) return;
    ForEach([this](const char* key, AnsiString& text) {
        // The current text is the default, so a missing key keeps it; texts are stored in the ini
        // as UTF-8.
        text = AnsiString::FromUtf8(Ini->ReadString(kSection, key, text.ToUtf8()));
    });
}

void TESCCommands::WriteIniFile() {
    if (!Ini) return;
    ForEach([this](const char* key, AnsiString& text) { Ini->WriteString(kSection, key, text.ToUtf8()); });
}
