// Writes the seeds of xls_fuzzer into the folder given: small Excel 97-2003
// and Excel 95 workbooks built record by record, as the reader tests make them.
#include <cstdint>
#include <cstdio>
#include <string>

#include "WorkbookFixtures.h"

using namespace wbfix;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: make_workbook_seeds CARPETA\n");
        return 2;
    }
    std::string dir = argv[1];

    XlsBook book;
    book.globals = Rec(0x0042, Le16(1200)) + Rec(0x0022, Le16(0)) + Format(164, "#,##0.00\\ \"€\"") +
                   Format(165, "00000") + Xf(0) + Xf(164) + Xf(165) + Xf(9) + Xf(14) + Xf(49);
    book.sst = {"Cuenta", "Importe", "Cliente ñandú €", "dos\nlíneas"};
    std::string cells =
        LabelSst(0, 0, 0, 0) + LabelSst(0, 1, 0, 1) + Rk(1, 0, 2, (7u << 2) | 2) + Number(1, 1, 1, 1234.56) +
        LabelSst(1, 2, 0, 2) + Rk(1, 3, 3, (21u << 2) | 3) + Number(1, 4, 4, 44270) + BoolErr(1, 5, 0, 1, false) +
        BoolErr(1, 6, 0, 0x07, true) + FormulaNumber(1, 7, 1, -0.005) + FormulaText(1, 8, 0, "calculado") +
        FormulaBool(1, 9, 0, true) + Label(2, 0, 5, "texto") +
        Rec(0x00BD, Le16(2) + Le16(1) + Le16(0) + Le32(0x3FF80000) + Le16(0) + Le32(10) + Le16(2)) +
        Rec(0x0201, Le16(5) + Le16(5) + Le16(0)) + Rec(0x00E5, Le16(1) + Le16(6) + Le16(6) + Le16(0) + Le16(3)) +
        Rec(0x0200, Le32(0) + Le32(7) + Le16(0) + Le16(10) + Le16(0));
    book.sheets = {{"Ventas", cells}, {"Vacía", ""}};
    WriteFile(dir + "/sample.xls", XlsBytes(book));

    XlsBook old;
    old.biff8 = false;
    old.globals = Rec(0x0042, Le16(1252)) + Rec(0x041E, Le16(164) + std::string(1, '\x06') + "0.00 \x80") +
                  Rec(0x00E0, Le16(0) + Le16(0) + std::string(12, '\0')) +
                  Rec(0x00E0, Le16(0) + Le16(164) + std::string(12, '\0'));
    old.sheets = {{"Año", Rec(0x0204, Le16(0) + Le16(0) + Le16(0) + Le16(4) +
                                          "Pe\xF1"
                                          "a") +
                              Number(0, 1, 1, 3.5)}};
    WriteFile(dir + "/excel95.xls", XlsBytes(old));

    // Excel 95 in DOS code page 850 ("Núñez Peña"), with an error cell, and in
    // Shift-JIS, whose double-byte characters a fuzzer can cut in half.
    XlsBook dos = old;
    dos.globals = Rec(0x0042, Le16(850)) + old.globals.substr(6);
    dos.sheets = {{"Hoja", Rec(0x0204, Le16(0) + Le16(0) + Le16(0) + Le16(10) +
                                           "N\xA3\xA4"
                                           "ez Pe\xA4"
                                           "a") +
                               Number(0, 1, 1, 3.5) + BoolErr(0, 2, 0, 0x0F, true)}};
    WriteFile(dir + "/excel95-cp850.xls", XlsBytes(dos));
    XlsBook japanese = dos;
    japanese.globals = Rec(0x0042, Le16(932)) + old.globals.substr(6);
    japanese.sheets = {{"Hoja", Rec(0x0204, Le16(0) + Le16(0) + Le16(0) + Le16(4) + "\x93\xFA\x96\x7B")}};
    WriteFile(dir + "/excel95-cp932.xls", XlsBytes(japanese));

    XlsBook split;
    split.sstRecords = Rec(0x00FC, Le32(2) + Le32(2) + Le16(6) + std::string(1, '\0') + "abc") +
                       Rec(0x003C, std::string(1, '\1') + Le16(0x00F1) + Le16(0x20AC)) +
                       Rec(0x003C, std::string(1, '\0') + "z" + Le16(2) + std::string(1, '\0') + "ok");
    split.sheets = {{"H", LabelSst(0, 0, 0, 0) + LabelSst(0, 1, 0, 1)}};
    WriteFile(dir + "/continue.xls", XlsBytes(split));

    XlsBook locked = book;
    locked.globals = Rec(0x002F, Le16(1) + std::string(52, '\x11')) + book.globals;
    WriteFile(dir + "/filepass.xls", XlsBytes(locked));
    WriteFile(dir + "/encrypted.xlsx", CompoundBytes({{"EncryptionInfo", std::string(200, '\x04')},
                                                      {"EncryptedPackage", std::string(600, 'Z')}}));

    // libgsf reads the siblings of a root directory entry but keeps them nowhere,
    // so each such load loses an entry and its name. lsan.supp lets that through
    // by glib's function names, which need llvm-symbolizer: with this seed a run
    // that cannot name them fails at once, not when the fuzzer happens on one.
    std::string sibling = XlsBytes(book);
    auto le32At = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(sibling[at + i]);
        return v;
    };
    std::size_t sector = std::size_t{1} << (le32At(0x1E) & 0xFFFF);
    std::size_t entries = (le32At(0x30) + 1) * sector;  // the directory's first sector
    // Entry 2, free so far, becomes a copy of the workbook stream's entry, and the
    // root's right sibling; the root's child is still entry 1, so the book loads.
    sibling.replace(entries + 256, 128, sibling.substr(entries + 128, 128));
    sibling.replace(entries + 0x48, 4, Le32(2));
    WriteFile(dir + "/root-sibling.xls", sibling);
    return 0;
}
