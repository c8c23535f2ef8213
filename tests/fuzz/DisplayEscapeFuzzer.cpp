// The pole display's escape conversion and code page 850 on arbitrary command
// texts: never reading past the text, one byte out per character or escape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "OemCodePage.h"
#include "TDisplayTPV.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    AnsiString bytes = TDisplayTPV::ASCIITOHEX(AnsiString::FromBytes(text));
    if (bytes.size() > text.size()) std::abort();
    // Exactly as many bytes as the text has characters outside escapes, plus one per escape.
    std::size_t expected = 0;
    for (std::size_t i = 0; i < text.size(); ++i, ++expected)
        if (text[i] == '\\') i += 2;
    if (bytes.size() != expected) std::abort();
    // HexToInt on a zero-terminated copy (it stops at the terminator or after four digits).
    const int value = TDisplayTPV::HexToInt(text.c_str());
    if (value < 0 || value > 0xFFFF) std::abort();
    if (CharToOem(AnsiString::FromBytes(text)).size() != text.size()) std::abort();
    return 0;
}
