#pragma once
// Windows-1252 text, one byte per character, so that every fixed-width field
// of the link file is exact. Conversions to and from UTF-8 are explicit; a
// character that Windows-1252 cannot hold becomes "?".
#include <compare>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class AnsiString {
public:
    AnsiString() = default;
    // A literal in the source (UTF-8) converted to Windows-1252.
    AnsiString(const char* utf8Literal);  // NOLINT(google-explicit-constructor)
    AnsiString(std::size_t count, char byte) : bytes_(count, byte) {}

    static AnsiString FromUtf8(std::string_view utf8);
    static AnsiString FromBytes(std::string_view cp1252) {
        AnsiString a;
        a.bytes_.assign(cp1252);
        return a;
    }
    std::string ToUtf8() const;

    const std::string& Bytes() const { return bytes_; }
    std::string& Bytes() { return bytes_; }
    const char* c_str() const { return bytes_.c_str(); }
    int Length() const { return static_cast<int>(bytes_.size()); }
    std::size_t size() const { return bytes_.size(); }
    bool IsEmpty() const { return bytes_.empty(); }

    // 1-based, as the class library counts.
    char operator[](int pos1) const { return bytes_[static_cast<std::size_t>(pos1 - 1)]; }
    unsigned char ByteAt(int pos1) const {
        return static_cast<unsigned char>(bytes_[static_cast<std::size_t>(pos1 - 1)]);
    }
    // Characters from 1-based pos, at most count; out-of-range parts are empty.
    AnsiString SubString(int pos1, int count) const;
    // 1-based position of the first occurrence, 0 when absent.
    int Pos(const AnsiString& what) const;

    AnsiString& operator+=(const AnsiString& o) {
        bytes_ += o.bytes_;
        return *this;
    }
    AnsiString& operator+=(char c) {
        bytes_ += c;
        return *this;
    }
    friend AnsiString operator+(AnsiString a, const AnsiString& b) {
        a += b;
        return a;
    }
    friend AnsiString operator+(AnsiString a, const char* b) {
        a += AnsiString(b);
        return a;
    }
    friend AnsiString operator+(const char* a, const AnsiString& b) {
        AnsiString r(a);
        r += b;
        return r;
    }
    friend bool operator==(const AnsiString& a, const AnsiString& b) = default;
    friend std::strong_ordering operator<=>(const AnsiString& a, const AnsiString& b) {
        // Byte order with bytes taken as unsigned, as the class library compares.
        int c = a.bytes_.compare(b.bytes_);
        return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
    }

private:
    std::string bytes_;
};

namespace cp1252 {
// Unicode code point of a Windows-1252 byte. The five bytes Windows leaves
// undefined map to the C1 controls of the same value, so every byte round-trips.
char32_t ToUnicode(unsigned char b);
// The Windows-1252 byte of a code point, or '?' when it has none.
char FromUnicode(char32_t cp);
std::string ToUtf8(std::string_view bytes);
std::string FromUtf8(std::string_view utf8);
// The first character of a UTF-8 text that Windows-1252 cannot hold (as
// UTF-8; U+FFFD for a byte that is not UTF-8), or "" when every one fits.
std::string FirstUnmappable(std::string_view utf8);
}  // namespace cp1252

namespace utf8 {
// Appends the UTF-8 form of a code point.
void Append(std::string& out, char32_t cp);
// Decodes one code point at i and advances i; an invalid sequence yields U+FFFD and skips one byte.
char32_t Next(std::string_view s, std::size_t& i);
bool IsValid(std::string_view s);
// IsValid on a text given in pieces: a character cut between two pieces is joined.
class Checker {
public:
    // Takes the next piece (`last` for the text's end); false once a byte is not UTF-8.
    bool Add(std::string_view piece, bool last);

private:
    std::string carry_;
    bool valid_ = true;
};
}  // namespace utf8

// Unicode text files known by their byte-order mark, read by one decoder.
namespace unicode {
enum class Form { None, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };
// The form the mark at the start of the bytes names. FF FE 00 00 is UTF-32's
// little-endian mark, and also UTF-16 text whose first character is U+0000: it
// is UTF-32 when at least half of the first 64 whole UTF-32 units after it
// are characters (the mark alone is UTF-32 too).
Form MarkedForm(std::string_view bytes);
std::size_t MarkSize(Form form);  // 0 for None
std::size_t UnitSize(Form form);  // 1 for None and UTF-8
// The code unit at byte offset `at` (a byte for None and UTF-8).
char32_t UnitAt(std::string_view bytes, std::size_t at, Form form);
// The text after its mark in UTF-8 (the bytes as Windows-1252 for None). What
// is no character (an invalid UTF-8 byte, a lone surrogate, a value beyond
// U+10FFFF, a last unit cut short) is U+FFFD, which becomes "?" in
// Windows-1252.
std::string ToUtf8(std::string_view bytes, Form form);
// ToUtf8 on a text given in pieces, so that a large text is never held whole:
// the mark at its start is skipped and a character cut between two pieces joined.
class Decoder {
public:
    explicit Decoder(Form form) : form_(form) {}
    // Appends the next piece in UTF-8 to `out`; `last` for the text's end.
    void Decode(std::string_view piece, bool last, std::string& out);

private:
    Form form_;
    bool started_ = false;
    std::string carry_;
};
// How every reader of text files tells the form of a text: the form its mark
// names; without a mark, UTF-8 when the reader takes unmarked UTF-8
// (`unmarkedUtf8`) and every byte of the text is UTF-8, else Windows-1252
// (None). A mark decides alone: a byte that is not UTF-8 after a UTF-8 mark
// is U+FFFD, never a reason to read the whole text as Windows-1252.
Form TextForm(std::string_view bytes, bool unmarkedUtf8);
// The same for a text read in pieces: `start` holds its first bytes (260, or
// all of a shorter text); `everyByteUtf8` checks the whole text, asked only
// when the answer depends on it.
Form TextForm(std::string_view start, bool unmarkedUtf8, const std::function<bool()>& everyByteUtf8);
}  // namespace unicode
