/*
 * These tests pin AnsiString down as a string of one byte per character. UTF-8 text given to it
 * becomes single bytes, and characters without a byte become "?". Every byte value survives a trip
 * through UTF-8. SubString, Pos and indexing count from 1, and the SysUtils trim and case helpers
 * work on the high bytes.
 */
#include <gtest/gtest.h>

#include "AnsiString.h"
#include "SysUtils.h"

TEST(AnsiString, SpanishLettersAndEuroCostOneByteEach) {
    EXPECT_EQ(AnsiString("Muñoz").Length(), 5);
    EXPECT_EQ(AnsiString("Muñoz").Bytes(), "Mu\xF1oz");
    EXPECT_EQ(AnsiString("€").Bytes(), "\x80");
    EXPECT_EQ(AnsiString("€ 12,50").ToUtf8(), "€ 12,50");
}

TEST(AnsiString, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(AnsiString::FromUtf8("日本 ok").Bytes(), "?? ok");
    // Each invalid byte turns into its own "?".
    EXPECT_EQ(AnsiString::FromUtf8("\xFF\xFE").Bytes(), "??");  // invalid UTF-8
}

// The character that would turn into "?": the first one only, and never a
// "?" typed as such or a letter Windows-1252 holds above 0x7F.
TEST(AnsiString, FirstUnmappableNamesTheCharacterThatWouldBecomeAQuestionMark) {
    struct {
        const char* text;
        const char* first;
    } cases[] = {
        {"/home/ayşe/Documents", "ş"},
        {"Łódź Ćma", "Ł"},
        {"¿Qué? Ñandú €‰ŠŽœŸ", ""},
        {"", ""},
        {"a\xC3(", "\uFFFD"},  // a broken sequence
        {"日本", "日"},
    };
    // The input is streamed into the failure message so that a failing case names itself.
    for (const auto& c : cases) EXPECT_EQ(cp1252::FirstUnmappable(c.text), c.first) << c.text;
}

TEST(AnsiString, EveryByteRoundTripsThroughUtf8) {
    std::string all;
    // Byte 0 is left out, so the string holds the 255 values from 1 to 255.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    AnsiString a = AnsiString::FromBytes(all);
    EXPECT_EQ(AnsiString::FromUtf8(a.ToUtf8()).Bytes(), all);
}

TEST(AnsiString, SubStringAndPosAreOneBased) {
    AnsiString s("abcdef");
    EXPECT_EQ(s.SubString(2, 3), AnsiString("bcd"));
    // A count past the end is clipped: starting at 5 in six letters leaves only "ef".
    EXPECT_EQ(s.SubString(5, 10), AnsiString("ef"));
    // A start one past the end (7 in a length of 6) gives an empty string, not an error.
    EXPECT_EQ(s.SubString(7, 1), AnsiString(""));
    // Start 0 with count 2 covers positions 0 and 1, and only position 1 is inside the string, so
    // the result is "a".
    EXPECT_EQ(s.SubString(0, 2), AnsiString("a"));
    EXPECT_EQ(s.Pos("cd"), 3);
    // Because positions start at 1, 0 means that the text was not found.
    EXPECT_EQ(s.Pos("x"), 0);
    EXPECT_EQ(s[1], 'a');
}

TEST(AnsiString, TrimKeepsHighBytesSuchAsEnyeAndNoBreakSpace) {
    AnsiString s = AnsiString::FromBytes(std::string("\t \xA0\xF1 x \xF1\xA0\r\n"));
    // Only the tab, space, CR and LF at the ends are removed; the high bytes at the edges stay.
    EXPECT_EQ(Trim(s).Bytes(), "\xA0\xF1 x \xF1\xA0");
    EXPECT_EQ(TrimLeft(AnsiString("  a ")).Bytes(), "a ");
    EXPECT_EQ(TrimRight(AnsiString("  a ")).Bytes(), "  a");
}

TEST(AnsiString, CaseMappingCoversAccentedLetters) {
    EXPECT_EQ(AnsiUpperCase(AnsiString("ñandú")).ToUtf8(), "ÑANDÚ");
    EXPECT_EQ(AnsiLowerCase(AnsiString("ÁRBOL Ñ")).ToUtf8(), "árbol ñ");
    // The std::string overload maps UTF-8 text directly and returns UTF-8.
    EXPECT_EQ(AnsiUpperCase(std::string("retención nº")), "RETENCIÓN Nº");
    EXPECT_TRUE(SameText("BASE RETENCIÓN", "base retención"));
}
