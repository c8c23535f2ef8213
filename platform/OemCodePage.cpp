/*
 * Maps Windows-1252 bytes to code page 850 through a 256-entry table built once, on first use,
 * from iconv's transliterating converter.
 */
#include "OemCodePage.h"

#include <iconv.h>
#include <array>

namespace {
// Built once with the C library's converter: a translation is kept only
// when it is one byte ("‘" becomes "'"; "€" would be "EUR" and becomes "?").
std::array<unsigned char, 256> BuildTable() {
    std::array<unsigned char, 256> table{};
    // ASCII maps to itself. High bytes start as '?', which is what they all stay if the converter
    // cannot be opened.
    for (int b = 0; b < 128; ++b) table[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b);
    for (int b = 128; b < 256; ++b) table[static_cast<std::size_t>(b)] = '?';
    iconv_t cd = ::iconv_open("CP850//TRANSLIT", "WINDOWS-1252");
    if (cd == reinterpret_cast<iconv_t>(-1)) return table;
    for (int b = 128; b < 256; ++b) {
        char in[1] = {static_cast<char>(b)};
        char out[8] = {};
        char* inp = in;
        char* outp = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        std::size_t r = ::iconv(cd, &inp, &inLeft, &outp, &outLeft);
        // Only a one-byte result is kept; errors and multi-byte transliterations leave '?'.
        if (r != static_cast<std::size_t>(-1) && inLeft == 0 && sizeof out - outLeft == 1)
            table[static_cast<std::size_t>(b)] = static_cast<unsigned char>(out[0]);
    }
    ::iconv_close(cd);
    return table;
}

const std::array<unsigned char, 256>& Table() {
    // The static local builds the table exactly once, even with concurrent first calls.
    static const std::array<unsigned char, 256> table = BuildTable();
    return table;
}
}  // namespace

unsigned char OemByte(unsigned char ansi) { return Table()[ansi]; }

AnsiString CharToOem(const AnsiString& text) {
    std::string out = text.Bytes();
    // Each byte is replaced in place, so the output keeps the input's length.
    for (char& c : out) c = static_cast<char>(OemByte(static_cast<unsigned char>(c)));
    return AnsiString::FromBytes(out);
}
