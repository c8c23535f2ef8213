/*
 * Tests TIniFile, a reader and writer of ini files that behaves like Windows profile files.
 * Section and key names match without regard to case, Spanish letters included, and the first
 * match wins; one pair of outer quotes is stripped; integers may be decimal or hex; a bool is any
 * non-zero number. Each test writes raw bytes into a TempFolders folder with WriteFile and checks
 * the result with ReadFile. Writes keep the file's layout and encoding, and refused writes throw
 * EIniFileException and leave the file as it was. TIniWriteScope holds writes until Save,
 * TIniReadScope freezes reads, and a file changed on disk is read again.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "Exceptions.h"
#include "FileUtils.h"
#include "IniFiles.h"
#include "TempFolders.h"

namespace {
// A separator follows every item, so an empty list gives "" and {"b","A"} gives "b|A|", which
// keeps empty entries visible.
std::string Join(const TStringList& l) {
    std::string s;
    for (const std::string& x : l) s += x + "|";
    return s;
}

// One read check: the bytes to put on disk, the call to make, and its result as a string.
struct ReadCase {
    const char* name;
    std::string file;  // UTF-8 in the source; written to disk as Windows-1252
    // Every kind of read is turned into a string so that a single EXPECT_EQ serves all cases.
    std::function<std::string(const TIniFile&)> call;
    std::string expected;
};
}  // namespace

TEST(IniFile, ReadsAsWindowsProfileFiles) {
    // The default "def" tells a missing key apart from a key with an empty value.
    auto str = [](const char* s, const char* k, const char* d = "def") {
        return [=](const TIniFile& ini) { return ini.ReadString(s, k, d); };
    };
    // The default -7 tells a value that failed to parse apart from a real 0.
    auto integer = [](const char* s, const char* k, int d = -7) {
        return [=](const TIniFile& ini) { return std::to_string(ini.ReadInteger(s, k, d)); };
    };
    // The default is chosen per case, opposite to the expected answer where possible, so the
    // result shows the file's value was used.
    auto boolean = [](const char* s, const char* k, bool d) {
        return [=](const TIniFile& ini) { return std::string(ini.ReadBool(s, k, d) ? "true" : "false"); };
    };
    // Worth noting: "first section wins" gives the default because only the first [S] is searched;
    // "one pair only" strips just the outer quotes; "int overflow" gives the default because the
    // number does not fit an int; "bool 2" shows any non-zero number reads as true.
    const ReadCase cases[] = {
        {"plain", "[GENERAL]\r\nDEFECTO=Cliente.ini\r\n", str("GENERAL", "DEFECTO"), "Cliente.ini"},
        {"section case", "[GENERAL]\r\nA=1\r\n", str("General", "a"), "1"},
        {"spanish case", "[RECIBIDAS]\r\nNº FACTURA='Factura'\r\nBASE RETENCIÓN=x\r\n",
         str("recibidas", "base retención"), "x"},
        {"spanish ñ", "[S]\r\nAÑO=2024\r\n", str("s", "año"), "2024"},
        {"blanks around", "  [ S ]  \r\n  key  =  v a l  \r\n", str("S", "KEY"), "v a l"},
        {"missing file section", "", str("S", "K"), "def"},
        {"missing section", "[T]\r\nK=1\r\n", str("S", "K"), "def"},
        {"missing key", "[S]\r\nX=1\r\n", str("S", "K"), "def"},
        {"empty value", "[S]\r\nK=\r\n", str("S", "K"), ""},
        {"key without =", "[S]\r\nK\r\n", str("S", "K"), "def"},
        {"first key wins", "[S]\r\nK=1\r\nk=2\r\n", str("S", "K"), "1"},
        {"first section wins", "[S]\r\nA=1\r\n[S]\r\nK=2\r\n", str("S", "K"), "def"},
        {"single quotes", "[S]\r\nK='O''Brien'\r\n", str("S", "K"), "O''Brien"},
        {"double quotes", "[S]\r\nK=\"a b\"\r\n", str("S", "K"), "a b"},
        {"two quotes", "[S]\r\nK=''\r\n", str("S", "K"), ""},
        {"lone quote", "[S]\r\nK='\r\n", str("S", "K"), "'"},
        {"unmatched quotes", "[S]\r\nK='a\"\r\n", str("S", "K"), "'a\""},
        {"one pair only", "[S]\r\nK=''a''\r\n", str("S", "K"), "'a'"},
        {"value with =", "[S]\r\nK=a=b\r\n", str("S", "K"), "a=b"},
        {"LF lines", "[S]\nK=v\n", str("S", "K"), "v"},
        {"comment", "[S]\r\n;K=1\r\nK=2\r\n", str("S", "K"), "2"},
        {"keys before any section", "K=1\r\n[S]\r\n", str("S", "K"), "def"},
        {"int decimal", "[S]\r\nN= -42 \r\n", integer("S", "N"), "-42"},
        {"int hex $", "[S]\r\nN=$1F\r\n", integer("S", "N"), "31"},
        {"int hex 0x", "[S]\r\nN=0x10\r\n", integer("S", "N"), "16"},
        {"int quoted", "[S]\r\nN='5'\r\n", integer("S", "N"), "5"},
        {"int junk", "[S]\r\nN=12a\r\n", integer("S", "N"), "-7"},
        {"int empty", "[S]\r\nN=\r\n", integer("S", "N"), "-7"},
        {"int overflow", "[S]\r\nN=99999999999\r\n", integer("S", "N"), "-7"},
        {"bool 1", "[S]\r\nB=1\r\n", boolean("S", "B", false), "true"},
        {"bool 0", "[S]\r\nB=0\r\n", boolean("S", "B", true), "false"},
        {"bool 2", "[S]\r\nB=2\r\n", boolean("S", "B", false), "true"},
        {"bool text", "[S]\r\nB=true\r\n", boolean("S", "B", false), "false"},
        {"bool missing", "", boolean("S", "B", true), "true"},
        {"date", "[QTRV]\r\nLastcheck=05/03/2024 14:07:09\r\n",
         [](const TIniFile& ini) {
             // The file holds day then month, so 05/03/2024 is 5 March. The next case shows an
             // unreadable date giving the default, 7.5, which FloatToStr writes with a decimal
             // comma.
             return FormatDateTime("yyyy-mm-dd hh:nn:ss", ini.ReadDateTime("qtrv", "LASTCHECK", 0));
         },
         "2024-03-05 14:07:09"},
        {"bad date", "[QTRV]\r\nLastcheck=ayer\r\n",
         [](const TIniFile& ini) { return FloatToStr(ini.ReadDateTime("QTRV", "Lastcheck", 7.5)); }, "7,5"},
        {"read section", "[S]\r\nb=1\r\n\r\n;c\r\nA\r\nb=2\r\n[T]\r\nz=0\r\n",
         [](const TIniFile& ini) {
             // Key names in file order with duplicates, the bare line "A" included; the blank line
             // and the comment are skipped and [T] ends the section, giving "b|A|b|".
             TStringList l;
             ini.ReadSection("s", l);
             return Join(l);
         },
         "b|A|b|"},
        {"section values", "[GENERAL EMITIDAS]\r\nx='1'\r\ny=\r\nz\r\nx=3\r\n",
         [](const TIniFile& ini) {
             // Each entry is name=value with quotes stripped, and the bare "z" gives "z=". The
             // second x shows 1, not 3, because its value is looked up by name and the first x
             // wins.
             TStringList l;
             ini.ReadSectionValues("general emitidas", l);
             return Join(l);
         },
         "x=1|y=|z=|x=1|"},
        {"sections", "[A]\r\n[b]\r\nk=1\r\n[A]\r\n",
         [](const TIniFile& ini) {
             // Every header as written, repeats kept.
             TStringList l;
             ini.ReadSections(l);
             return Join(l);
         },
         "A|b|A|"},
        {"section exists", "[A]\r\n[B]\r\nk=1\r\n",
         [](const TIniFile& ini) {
             // [A] has no keys and counts as absent, while [B] holds k=1; the result is "nyn".
             return std::string(ini.SectionExists("a") ? "y" : "n") + (ini.SectionExists("b") ? "y" : "n") +
                    (ini.SectionExists("c") ? "y" : "n");
         },
         "nyn"},
        {"value exists", "[S]\r\nK=\r\nL\r\n",
         [](const TIniFile& ini) {
             // An empty value and a line without "=" both count as existing; only M is missing,
             // giving "yyn".
             return std::string(ini.ValueExists("s", "k") ? "y" : "n") + (ini.ValueExists("S", "L") ? "y" : "n") +
                    (ini.ValueExists("S", "M") ? "y" : "n");
         },
         "yyn"},
    };
    // Each case gets its own file, and an empty file string means no file is written at all.
    TempFolders tmp;
    int n = 0;
    for (const ReadCase& c : cases) {
        std::string path = tmp.Path("case" + std::to_string(n++) + ".ini");
        // The text is stored as Windows-1252, so the matching of Ñ, ñ and Ó is tested on single
        // bytes.
        if (!c.file.empty()) WriteFile(path, cp1252::FromUtf8(c.file));
        TIniFile ini(path);
        EXPECT_EQ(c.call(ini), c.expected) << c.name;
    }
}

TEST(IniFile, WritesInPlaceAppendsAndCreates) {
    TempFolders tmp;
    std::string path = tmp.Path("Config.ini");
    // The spaces around "=", the comment line and the blank line between sections test what a
    // write keeps.
    WriteFile(path, "; settings\r\n[GENERAL]\r\nCC Ventas = 7000000000 \r\nOld=1\r\n\r\n[EMITIDAS]\r\nFecha='F'\r\n");
    TIniFile ini(path);
    // The spaces around "=" and after the value are not kept: the line becomes "CC
    // Ventas=7050000000".
    ini.WriteString("general", "cc ventas", "7050000000");       // in place, the file's spelling kept
    ini.WriteBool("GENERAL", "Facturas Multiples Filas", true);  // end of its section, before the blank line
    ini.WriteInteger("GENERAL", "Formato Fecha", 0);
    ini.WriteString("RECIBIDAS", "Nº FACTURA", "'Nº Fra.'");  // new section at the end
    ini.WriteBool("recibidas", "Flag", false);
    ini.DeleteKey("GENERAL", "old");
    ini.DeleteKey("GENERAL", "missing");  // nothing to do
    ini.WriteString("EMITIDAS", "Fecha", "");
    // The blank line before [EMITIDAS] is kept after the added keys, and a new section is preceded
    // by a blank line.
    EXPECT_EQ(ReadFile(path), cp1252::FromUtf8("; settings\r\n[GENERAL]\r\nCC Ventas=7050000000\r\n"
                                               "Facturas Multiples Filas=1\r\nFormato Fecha=0\r\n\r\n"
                                               "[EMITIDAS]\r\nFecha=\r\n\r\n"
                                               "[RECIBIDAS]\r\nNº FACTURA='Nº Fra.'\r\nFlag=0\r\n"));
    // The header, its lines and the blank line after them all go.
    ini.EraseSection("emitidas");
    EXPECT_EQ(ReadFile(path), cp1252::FromUtf8("; settings\r\n[GENERAL]\r\nCC Ventas=7050000000\r\n"
                                               "Facturas Multiples Filas=1\r\nFormato Fecha=0\r\n\r\n"
                                               "[RECIBIDAS]\r\nNº FACTURA='Nº Fra.'\r\nFlag=0\r\n"));
    // The quotes that were written are stripped again on reading.
    EXPECT_EQ(ini.ReadString("Recibidas", "nº factura", ""), "Nº Fra.");

    // A new file holds just what was written; the date as the class library writes it.
    std::string fresh = tmp.Path("Nueva.ini");
    TIniFile created(fresh);
    created.WriteString("GENERAL", "Formato Fecha", "");
    created.WriteDateTime("QTRV", "Lastcheck", EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
    // The sections are separated by a blank line and there is none at the end; the date is written
    // day first.
    EXPECT_EQ(ReadFile(fresh), "[GENERAL]\r\nFormato Fecha=\r\n\r\n[QTRV]\r\nLastcheck=05/03/2024 14:07:09\r\n");
    // No temporary file is left behind.
    int files = 0;
    // Only Config.ini and Nueva.ini may be in the folder; any file left over from a write would
    // push the count above 2.
    for (const auto& e : std::filesystem::directory_iterator(tmp.Root())) files += e.is_regular_file();
    EXPECT_EQ(files, 2);
}

// Writes under a write scope reach the disk together when it saves, as the
// bytes the same writes give one by one; left unsaved, they are dropped.
TEST(IniFile, AWriteScopeWritesTheFileOnce) {
    TempFolders tmp;
    std::string path = tmp.Path("Config.ini");
    WriteFile(path, "; settings\r\n[GENERAL]\r\nCC Ventas = 7000000000 \r\nOld=1\r\n\r\n[EMITIDAS]\r\nFecha='F'\r\n");
    const std::string after = cp1252::FromUtf8(
        "; settings\r\n[GENERAL]\r\nCC Ventas=7050000000\r\nFacturas Multiples Filas=1\r\nFormato Fecha=0\r\n\r\n"
        "[EMITIDAS]\r\nFecha=\r\n\r\n[RECIBIDAS]\r\nNº FACTURA='Nº Fra.'\r\nFlag=0\r\n");
    // The second object reads from the disk and shows what the scope has not yet saved.
    TIniFile ini(path), other(path);
    // The stamp proves that nothing reached the disk before Save.
    const std::optional<TFileStamp> before = FileStamp(path);
    ASSERT_TRUE(before);
    {
        TIniWriteScope scope(ini);
        ini.WriteString("general", "cc ventas", "7050000000");
        ini.WriteBool("GENERAL", "Facturas Multiples Filas", true);
        ini.WriteInteger("GENERAL", "Formato Fecha", 5);  // written again below: one line
        {
            // Ending the nested scope writes nothing: the stamp is still unchanged below, and only
            // the outer Save writes.
            TIniWriteScope nested(ini);
            ini.WriteInteger("GENERAL", "Formato Fecha", 0);
        }
        ini.WriteString("RECIBIDAS", "Nº FACTURA", "'Nº Fra.'");
        ini.WriteBool("recibidas", "Flag", false);
        ini.DeleteKey("GENERAL", "old");
        ini.WriteString("EMITIDAS", "Fecha", "");
        // Read back through the same object, not yet on the disk.
        EXPECT_EQ(ini.ReadString("Recibidas", "nº factura", ""), "Nº Fra.");
        EXPECT_EQ(ini.ReadInteger("GENERAL", "Formato Fecha", -1), 0);
        // The disk still lacks the new section, so the default comes back.
        EXPECT_EQ(other.ReadString("RECIBIDAS", "Nº FACTURA", "d"), "d");
        EXPECT_EQ(FileStamp(path), before);
        scope.Save();
    }
    // The single save gives the same bytes as the one-by-one writes in the test above.
    EXPECT_EQ(ReadFile(path), after);
    EXPECT_EQ(other.ReadString("RECIBIDAS", "Nº FACTURA", "d"), "Nº Fra.");
    // A refused write on the way: nothing of the scope is written.
    const std::optional<TFileStamp> saved = FileStamp(path);
    {
        // This scope is never saved, so the accepted write of "1" is dropped with it.
        TIniWriteScope scope(ini);
        ini.WriteString("GENERAL", "CC Ventas", "1");
        EXPECT_THROW(ini.WriteString("GENERAL", "CC Compras", "a\nb"), EIniFileException);
    }
    EXPECT_EQ(FileStamp(path), saved);
    // The object's own view goes back as well, not just the file.
    EXPECT_EQ(ini.ReadString("GENERAL", "CC Ventas", ""), "7050000000");
    // A scope with nothing written does not touch the file.
    TIniWriteScope(ini).Save();
    EXPECT_EQ(FileStamp(path), saved);
}

// A file keeps its encoding when written to: Windows-1252, UTF-8 with or without a mark, or UTF-32
// found by its mark.
TEST(IniFile, KeepsTheEncodingItRead) {
    // Builds the big-endian mark 00 00 FE FF, then each code point as four bytes, highest byte
    // first; utf8::Next moves i past the character it reads.
    auto utf32be = [](const std::string& utf8Text) {
        std::string out("\0\0\xFE\xFF", 4);
        for (std::size_t i = 0; i < utf8Text.size();) {
            char32_t c = utf8::Next(utf8Text, i);
            for (int k = 3; k >= 0; --k) out += static_cast<char>(c >> (8 * k) & 0xFF);
        }
        return out;
    };
    struct Case {
        const char* name;
        std::string bytes;     // as on disk
        std::string expected;  // after writing Año=Ñandú
    };
    // The lone \xE9 bytes make the first file invalid as UTF-8, so it is taken as Windows-1252:
    // its bytes are kept as they are and Año=Ñandú is added as one byte per letter. Plain ASCII is
    // also written as Windows-1252.
    const Case cases[] = {
        {"windows-1252",
         "[S]\r\nClave=Camión\xE9\r\n"
         "\xE9\r\n" +
             std::string(),  // not UTF-8: Windows-1252
         "[S]\r\nClave=Camión\xE9\r\n\xE9\r\nA\xF1o=\xD1\x61nd\xFA\r\n"},
        {"plain ascii", "[S]\r\nK=v\r\n", "[S]\r\nK=v\r\nA\xF1o=\xD1\x61nd\xFA\r\n"},
        {"utf-8", "[S]\r\nK=Camión\r\n", "[S]\r\nK=Camión\r\nAño=Ñandú\r\n"},
        {"utf-8 bom", "\xEF\xBB\xBF[S]\r\nK=v\r\n", "\xEF\xBB\xBF[S]\r\nK=v\r\nAño=Ñandú\r\n"},
        // Told by its mark as every text file is.
        {"utf-32 big-endian bom", utf32be("[S]\r\nK=v\r\n"), utf32be("[S]\r\nK=v\r\nAño=Ñandú\r\n")},
    };
    TempFolders tmp;
    int n = 0;
    for (const Case& c : cases) {
        std::string path = tmp.Path("enc" + std::to_string(n++) + ".ini");
        WriteFile(path, c.bytes);
        TIniFile ini(path);
        ini.WriteString("s", "Año", "Ñandú");
        EXPECT_EQ(ReadFile(path), c.expected) << c.name;
        // "AÑO" finds the key written as "Año", so case matching covers Ñ in every encoding.
        EXPECT_EQ(ini.ReadString("S", "AÑO", ""), "Ñandú") << c.name;
    }
    // A Windows-1252 key written on Windows matches the UTF-8 name byte for byte.
    std::string path = tmp.Path("win.ini");
    WriteFile(path, "[RECIBIDAS]\r\nN\xBA FACTURA='N\xBA'\r\nBASE RETENCI\xD3N='Base'\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("RECIBIDAS", "Nº FACTURA", ""), "Nº");
    EXPECT_EQ(ini.ReadString("RECIBIDAS", "BASE RETENCIÓN", ""), "Base");
    // Characters Windows-1252 lacks become "?".
    ini.WriteString("RECIBIDAS", "X", "€ ok ✓");
    EXPECT_EQ(ini.ReadString("RECIBIDAS", "X", ""), "€ ok ?");
}

TEST(IniFile, RefusedWritesRaiseAndChangeNothing) {
    TempFolders tmp;
    std::string path = tmp.Path("c.ini");
    WriteFile(path, "[S]\r\nK=1\r\n");
    TIniFile ini(path);
    // CR LF, LF alone and CR alone in a value are each refused, with a message that names the
    // path.
    for (const char* bad : {"a\r\nb", "a\nb", "a\r"}) {
        try {
            ini.WriteString("S", "K", bad);
            ADD_FAILURE() << "no error";
        } catch (const EIniFileException& e) {
            EXPECT_EQ(e.Message(), "No se puede escribir en " + path);
        }
    }
    // An "=" in a key, an empty key and a "]" in a section name are refused too.
    EXPECT_THROW(ini.WriteString("S", "a=b", "1"), EIniFileException);
    EXPECT_THROW(ini.WriteString("S", "", "1"), EIniFileException);
    EXPECT_THROW(ini.WriteString("S]x", "K", "1"), EIniFileException);
    // The file and the object's view are both unchanged after the refusals.
    EXPECT_EQ(ReadFile(path), "[S]\r\nK=1\r\n");
    EXPECT_EQ(ini.ReadString("S", "K", ""), "1");

    // A missing folder is not created.
    TIniFile nowhere(tmp.Path("no/such/folder/x.ini"));
    // The write fails instead of creating the folders, and reads still give the default.
    EXPECT_THROW(nowhere.WriteString("S", "K", "1"), EIniFileException);
    EXPECT_EQ(nowhere.ReadString("S", "K", "d"), "d");

    // A folder or a named pipe where the file should be reads as defaults, and a write is refused.
    std::string folder = tmp.Path("carpeta.ini");
    std::string fifo = tmp.Path("tuberia.ini");
    // A folder and a named pipe are created under .ini names to stand where a regular file is
    // expected.
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& odd : {folder, fifo}) {
        TIniFile notAFile(odd);
        EXPECT_EQ(notAFile.ReadString("S", "K", "d"), "d") << odd;
        EXPECT_THROW(notAFile.WriteString("S", "K", "1"), EIniFileException) << odd;
    }

    // The root user ignores permission bits, so these checks run only for other users.
    if (::geteuid() != 0) {
        // A folder that refuses writes leaves the file as it was.
        ::chmod(tmp.Root().c_str(), 0555);
        // The file itself stays writable, so the refusal comes from the read-only folder alone.
        EXPECT_THROW(ini.WriteString("S", "K", "2"), EIniFileException);
        ::chmod(tmp.Root().c_str(), 0755);
        EXPECT_EQ(ReadFile(path), "[S]\r\nK=1\r\n");
        EXPECT_EQ(ini.ReadString("S", "K", ""), "1");
        // An unreadable file reads as defaults and is never written over.
        ::chmod(path.c_str(), 0);
        TIniFile locked(path);
        EXPECT_EQ(locked.ReadString("S", "K", "d"), "d");
        // Its content could not be read, so the write is refused rather than replacing the file
        // with the new key alone.
        EXPECT_THROW(locked.WriteString("S", "N", "2"), EIniFileException);
        ::chmod(path.c_str(), 0644);
        EXPECT_EQ(ReadFile(path), "[S]\r\nK=1\r\n");
    }
}

TEST(IniFile, ReadsAgainWhenTheFileChanges) {
    TempFolders tmp;
    std::string path = tmp.Path("c.ini");
    // The reader is made before the file exists and must pick it up once it appears.
    TIniFile reader(path);
    EXPECT_EQ(reader.ReadString("S", "K", "d"), "d");
    WriteFile(path, "[S]\r\nK=1\r\n");
    EXPECT_EQ(reader.ReadString("S", "K", "d"), "1");
    // Same size, another modification time: seen.
    WriteFile(path, "[S]\r\nK=2\r\n");
    // The access time is left alone (UTIME_OMIT) and the modification time is set to a fixed
    // value; "K=2" is the same size as "K=1", so only that time differs.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(reader.ReadString("S", "K", "d"), "2");
    // Another object on the same file, writing values of the same length.
    TIniFile writer(path);
    // Single-digit values keep the size the same, and the reader must still see each write.
    for (int i = 3; i <= 9; ++i) {
        writer.WriteInteger("S", "K", i);
        EXPECT_EQ(reader.ReadInteger("S", "K", 0), i);
    }
    ::unlink(path.c_str());
    // Once the file is deleted, the content read earlier is dropped and the default comes back.
    EXPECT_EQ(reader.ReadString("S", "K", "d"), "d");
}

TEST(IniFile, AReadScopeLooksAtTheDiskOnceButWritesSeeItAll) {
    TempFolders tmp;
    std::string path = tmp.Path("s.ini");
    WriteFile(path, "[S]\r\nK=1\r\n");
    TIniFile reader(path), writer(path);
    {
        // The scope takes a pointer; a null one is accepted at the end of the test.
        TIniReadScope scope(&reader);
        EXPECT_EQ(reader.ReadString("S", "K", "d"), "1");
        writer.WriteInteger("S", "K", 2);
        EXPECT_EQ(reader.ReadString("S", "K", "d"), "1");  // the look of the scope's start
        // A write edits the file as it is now, so the other object's change is kept.
        reader.WriteString("S", "L", "x");
        EXPECT_EQ(ReadFile(path), "[S]\r\nK=2\r\nL=x\r\n");
        // The reader's own write brought its view up to the file it wrote, so it now sees 2.
        EXPECT_EQ(reader.ReadString("S", "K", "d"), "2");
        writer.WriteInteger("S", "K", 3);
        {
            TIniReadScope nested(&reader);
            // A nested scope takes no fresh look: it still sees 2 after the writer's 3.
            EXPECT_EQ(reader.ReadString("S", "K", "d"), "2");
        }
        // Only the end of the outer scope lets reads reach the disk again.
        EXPECT_EQ(reader.ReadString("S", "K", "d"), "2");
    }
    EXPECT_EQ(reader.ReadString("S", "K", "d"), "3");
    // The next scope starts with a fresh look.
    writer.WriteInteger("S", "K", 4);
    TIniReadScope again(&reader);
    EXPECT_EQ(reader.ReadString("S", "K", "d"), "4");
    // A scope on null does nothing that shows.
    TIniReadScope none(nullptr);
}
