/*
 * Converts text between three representations: the Windows-1252 bytes that AnsiString holds,
 * UTF-8, and the Unicode forms recognised by their leading mark. The cp1252 functions map single
 * bytes to and from code points through one table, and the utf8 functions encode, decode and
 * validate code points. The unicode functions detect a marked form and decode raw bytes into
 * UTF-8. Checker and Decoder take a text in pieces and keep the incomplete tail of each piece in
 * carry_ for the next one, so the final piece must be passed with last set, or the held bytes are
 * never checked or emitted. AnsiString's own members are 1-based, like the positions used by the
 * record setters.
 */
#include "AnsiString.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {
// Code points for bytes 0x80 to 0x9F, indexed by the byte minus 0x80; every other byte is its own
// code point.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}
}  // namespace

namespace cp1252 {
char32_t ToUnicode(unsigned char b) {
    if (b >= 0x80 && b < 0xA0) return kHigh[b - 0x80];
    return b;
}

char FromUnicode(char32_t cp) {
    // Code points below 0x80 and from 0xA0 to 0xFF are single bytes unchanged; anything found
    // nowhere becomes '?', so the conversion loses information silently.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
    return '?';
}

std::string ToUtf8(std::string_view bytes) {
    // The ASCII fast path returns the same bytes, because both encodings agree below 0x80.
    if (IsAscii(bytes)) return std::string(bytes);
    std::string out;
    // Each byte of 0x80 or more takes two or three UTF-8 bytes, so half again is reserved as a
    // guess.
    out.reserve(bytes.size() + bytes.size() / 2);
    for (unsigned char b : bytes) utf8::Append(out, ToUnicode(b));
    return out;
}

std::string FromUtf8(std::string_view s) {
    if (IsAscii(s)) return std::string(s);
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) out += FromUnicode(utf8::Next(s, i));
    return out;
}

// Returns, in UTF-8, the first character that FromUtf8 would turn into '?', skipping a real '?'.
// Returns empty when the whole text maps. Invalid UTF-8 decodes to 0xFFFD, which has no byte, so
// it is reported too.
std::string FirstUnmappable(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t cp = utf8::Next(s, i);
        if (cp != U'?' && FromUnicode(cp) == '?') {
            std::string out;
            utf8::Append(out, cp);
            return out;
        }
    }
    return {};
}
}  // namespace cp1252

namespace utf8 {
// Example: 0xE9 is below 0x800, giving 0xC0|(0xE9>>6) = 0xC3 and 0x80|(0xE9&0x3F) = 0xA9.
void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one character at i and advances i past it. On any error it returns 0xFFFD and advances
// one byte only, so a lead byte hidden inside a bad sequence is still read next. For example, C3
// 28 gives 0xFFFD, then '('.
char32_t Next(std::string_view s, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The character's continuation bytes must all lie inside the text.
    if (i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = byte(i + k);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong encodings (below the minimum for their length), values past 0x10FFFF and surrogates
    // are all rejected.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return cp;
}

bool IsValid(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        // ASCII, the most of any text, eight bytes at a time.
        if (std::uint64_t word; s.size() - i >= 8) {
            std::memcpy(&word, s.data() + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        std::size_t before = i;
        char32_t cp = Next(s, i);
        // A 0xFFFD result marks a bad sequence, except when Next consumed exactly the three listed
        // bytes, which are valid text.
        if (cp == 0xFFFD && !(i - before == 3 && s.substr(before, 3) == "\xEF\xBF\xBD")) return false;
    }
    return true;
}

namespace {
// How many bytes at the end of a piece begin a character that the next piece
// completes; whatever they are, the text decodes the same when they are held
// back, since no sequence that starts earlier can take a lead byte.
std::size_t CutTail(std::string_view s) {
    // Looks back at most three bytes, since a character's lead byte lies within three bytes of its
    // last byte. Example: a piece ending E2 82 finds 0x82 as a continuation byte, then 0xE2 as the
    // lead of three bytes, so it holds back 2.
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, s.size()); ++back) {
        auto c = static_cast<unsigned char>(s[s.size() - back]);
        if (c < 0x80) return 0;
        if (c < 0xC0) continue;
        // Bytes from 0xF8 count as one-byte errors and are never held.
        std::size_t length = c >= 0xF8 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        return length > back ? back : 0;
    }
    return 0;
}
}  // namespace

// Validity is sticky: once a piece fails, every later call returns false. A final call with last
// set checks whatever carry_ still holds.
bool Checker::Add(std::string_view piece, bool last) {
    std::string joined;
    if (!carry_.empty()) {
        joined = carry_;
        joined += piece;
        piece = joined;
    }
    std::size_t hold = last ? 0 : CutTail(piece);
    valid_ = valid_ && IsValid(piece.substr(0, piece.size() - hold));
    carry_.assign(piece.substr(piece.size() - hold));
    return valid_;
}
}  // namespace utf8

namespace unicode {

std::size_t MarkSize(Form form) {
    switch (form) {
        case Form::None: return 0;
        case Form::Utf8: return 3;
        case Form::Utf16LE:
        case Form::Utf16BE: return 2;
        case Form::Utf32LE:
        case Form::Utf32BE: return 4;
    }
    return 0;
}

// Both UTF-16 forms use 2-byte units and both UTF-32 forms use 4-byte units; None and Utf8 are
// read byte by byte.
std::size_t UnitSize(Form form) { return form == Form::None ? 1 : form == Form::Utf8 ? 1 : MarkSize(form); }

char32_t UnitAt(std::string_view b, std::size_t at, Form form) {
    auto u = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(b[at + k])); };
    switch (form) {
        case Form::None:
        case Form::Utf8: return u(0);
        case Form::Utf16LE: return u(0) | u(1) << 8;
        case Form::Utf16BE: return u(0) << 8 | u(1);
        case Form::Utf32LE: return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
        case Form::Utf32BE: return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
    }
    return 0;
}

namespace {
bool Character(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }
}  // namespace

// UTF-32LE's mark starts with UTF-16LE's, so it is tested first.
Form MarkedForm(std::string_view b) {
    if (b.substr(0, 3) == "\xEF\xBB\xBF") return Form::Utf8;
    if (b.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4)) return Form::Utf32BE;
    if (b.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4)) {
        // UTF-16 text read as UTF-32 is values beyond U+10FFFF (two ASCII
        // characters make one); UTF-32 with a damaged character, or cut short,
        // is mostly characters still.
        std::size_t units = 0, characters = 0;
        // Example: after the four mark bytes, UTF-16LE "A" and "B" read as one UTF-32LE unit
        // 0x00420041, which is not a character. At most 64 units are sampled, and at least half
        // must be characters.
        for (std::size_t at = 4; b.size() - at >= 4 && units < 64; at += 4, ++units)
            characters += Character(UnitAt(b, at, Form::Utf32LE)) ? 1 : 0;
        // A text of only the four mark bytes counts as UTF-32LE; with 5 to 7 bytes there is no
        // whole unit, so it falls to UTF-16LE.
        if ((units > 0 || b.size() == 4) && 2 * characters >= units) return Form::Utf32LE;
    }
    if (b.substr(0, 2) == "\xFF\xFE") return Form::Utf16LE;
    if (b.substr(0, 2) == "\xFE\xFF") return Form::Utf16BE;
    return Form::None;
}

namespace {
std::string_view MarkBytes(Form form) {
    switch (form) {
        case Form::None: return {};
        case Form::Utf8: return "\xEF\xBB\xBF";
        case Form::Utf16LE: return "\xFF\xFE";
        case Form::Utf16BE: return "\xFE\xFF";
        case Form::Utf32LE: return {"\xFF\xFE\0\0", 4};
        case Form::Utf32BE: return {"\0\0\xFE\xFF", 4};
    }
    return {};
}

// Whole units of the form, their mark already skipped, appended in UTF-8.
void AppendBody(std::string_view bytes, Form form, std::string& out) {
    if (form == Form::None) {
        out += cp1252::ToUtf8(bytes);
        return;
    }
    if (form == Form::Utf8) {
        if (utf8::IsValid(bytes)) {
            out += bytes;
            return;
        }
        std::size_t i = 0;
        while (i < bytes.size()) utf8::Append(out, utf8::Next(bytes, i));
        return;
    }
    const std::size_t unit = UnitSize(form);
    const std::size_t whole = bytes.size() - bytes.size() % unit;
    for (std::size_t i = 0; i < whole; i += unit) {
        char32_t c = UnitAt(bytes, i, form);
        if (unit == 2 && c >= 0xD800 && c <= 0xDBFF && i + 2 < whole) {
            char32_t low = UnitAt(bytes, i + 2, form);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        utf8::Append(out, Character(c) ? c : 0xFFFD);
    }
    // A trailing partial unit becomes one replacement character.
    if (whole < bytes.size()) utf8::Append(out, 0xFFFD);
}
}  // namespace

// The Decoder does not detect the form; it strips form_'s mark only when the text starts with it.
void Decoder::Decode(std::string_view piece, bool last, std::string& out) {
    std::string joined;
    if (!carry_.empty()) {
        joined = carry_;
        joined += piece;
        piece = joined;
    }
    if (!started_) {
        std::string_view mark = MarkBytes(form_);
        // Waiting for four bytes covers the longest mark; carry_ keeps the bytes until the next
        // piece.
        if (!last && piece.size() < 4) {  // too little yet to tell the mark
            carry_.assign(piece);
            return;
        }
        started_ = true;
        if (piece.substr(0, mark.size()) == mark) piece.remove_prefix(mark.size());
    }
    std::size_t hold = 0;
    if (!last) {
        if (form_ == Form::Utf8) {
            hold = utf8::CutTail(piece);
        } else if (form_ != Form::None) {
            const std::size_t unit = UnitSize(form_);
            hold = piece.size() % unit;
            // A high surrogate waits for the low one that may follow it.
            if (unit == 2 && piece.size() - hold >= 2) {
                char32_t c = UnitAt(piece, piece.size() - hold - 2, form_);
                // An unpaired high surrogate left at the end of a piece is held with its unit, so
                // it can join the low surrogate in the next piece.
                if (c >= 0xD800 && c <= 0xDBFF) hold += 2;
            }
        }
    }
    AppendBody(piece.substr(0, piece.size() - hold), form_, out);
    carry_.assign(piece.substr(piece.size() - hold));
}

std::string ToUtf8(std::string_view bytes, Form form) {
    std::string out;
    out.reserve(bytes.size());
    Decoder(form).Decode(bytes, true, out);
    return out;
}

// Marks are looked for in a prefix only. The validity check of the whole text runs only when no
// mark is found and unmarked UTF-8 is allowed; otherwise an unmarked text is None.
Form TextForm(std::string_view bytes, bool unmarkedUtf8) {
    return TextForm(bytes.substr(0, 260), unmarkedUtf8, [&] { return utf8::IsValid(bytes); });
}

Form TextForm(std::string_view start, bool unmarkedUtf8, const std::function<bool()>& everyByteUtf8) {
    Form form = MarkedForm(start);
    if (form != Form::None || !unmarkedUtf8) return form;
    return everyByteUtf8() ? Form::Utf8 : Form::None;
}

}  // namespace unicode

// A null pointer is taken as an empty text.
AnsiString::AnsiString(const char* utf8Literal) : bytes_(cp1252::FromUtf8(utf8Literal ? utf8Literal : "")) {}

AnsiString AnsiString::FromUtf8(std::string_view utf8) {
    AnsiString a;
    a.bytes_ = cp1252::FromUtf8(utf8);
    return a;
}

std::string AnsiString::ToUtf8() const { return cp1252::ToUtf8(bytes_); }

// A start before 1 shortens the count by the lost positions. Example: pos1 -1 and count 5 give
// count 3 from position 1. A count past the end is cut by substr.
AnsiString AnsiString::SubString(int pos1, int count) const {
    if (pos1 < 1) {
        count += pos1 - 1;
        pos1 = 1;
    }
    if (count <= 0 || pos1 > Length()) return {};
    return FromBytes(
        std::string_view(bytes_).substr(static_cast<std::size_t>(pos1 - 1), static_cast<std::size_t>(count)));
}

// Returns the 1-based position of the first match, and 0 when there is none or the text sought is
// empty.
int AnsiString::Pos(const AnsiString& what) const {
    if (what.bytes_.empty()) return 0;
    auto p = bytes_.find(what.bytes_);
    return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}
