// Writes the Windows-1252 to code page 850 table, byte 00 to FF, to stdout
// under the locale the environment names, taken as both programs take it.
// Exits 3 when this machine does not have that locale.
#include <clocale>
#include <cstdio>

#include "OemCodePage.h"

int main() {
    if (!std::setlocale(LC_ALL, "")) return 3;
    for (int b = 0; b < 256; ++b) std::putchar(OemByte(static_cast<unsigned char>(b)));
    return std::fflush(stdout) == 0 ? 0 : 1;
}
