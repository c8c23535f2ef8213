// Summaries of report files and workbooks, and the report-parameter accessors.
// Compound documents are written here with libgsf's writer; packages with
// libxlsxwriter or zipped by hand.
#include <dirent.h>
#include <gsf/gsf-doc-meta-data.h>
#include <gsf/gsf-meta-names.h>
#include <gsf/gsf-msole-utils.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CompoundFile.h"
#include "DocumentSummary.h"
#include "TempFolders.h"
#include "Ucrpe_cpp_utils.h"
#include "Workbook.h"
#include "WorkbookFixtures.h"

namespace {

// --- a property-set writer, with every count and offset under the test's control ---

void PutU16(std::string& s, std::uint16_t v) {
    // Little-endian, low byte first: 0x1234 appends 0x34 and then 0x12.
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
// Appends the four bytes from low to high, so 48 becomes 30 00 00 00.
void PutU32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Layout: a 16-bit type word, a zero word, a 32-bit count that includes the NUL, the bytes, then
// zero padding to a multiple of four. "abc" takes 8 + 4 = 12 bytes, and "x" takes 8 + 2 padded to
// 12.
std::string LpStr(const std::string& bytes) {  // bytes as stored, NUL added
    std::string v;
    PutU16(v, 0x1E);
    PutU16(v, 0);
    PutU32(v, static_cast<std::uint32_t>(bytes.size() + 1));
    v += bytes;
    v += '\0';
    while (v.size() % 4) v += '\0';
    return v;
}
// Same layout as LpStr but with 16-bit code units. The count is in characters, not bytes, so
// u"abc" stores 4 and takes 8 + 6 + 2 = 16 bytes.
std::string LpWStr(const std::u16string& text) {
    std::string v;
    PutU16(v, 0x1F);
    PutU16(v, 0);
    PutU32(v, static_cast<std::uint32_t>(text.size() + 1));
    for (char16_t c : text) PutU16(v, c);
    PutU16(v, 0);
    while (v.size() % 4) v += '\0';
    return v;
}
// A 16-bit code page padded with a zero word to four bytes. The cases below also store it under a
// string id to give that id a value of the wrong type.
std::string CodePage(std::uint16_t cp) {
    std::string v;
    PutU16(v, 0x02);
    PutU16(v, 0);
    PutU16(v, cp);
    PutU16(v, 0);
    return v;
}

// One entry of the property table: its id, its already encoded value, and an optional offset that
// replaces the computed one so a case can point outside the stream.
struct Prop {
    Prop(std::uint32_t i, std::string v, std::optional<std::uint32_t> o = {}) : id(i), value(std::move(v)), offset(o) {}
    std::uint32_t id;
    std::string value;                    // type and value as stored
    std::optional<std::uint32_t> offset;  // a forced (bogus) offset
};

// A SummaryInformation stream holding one set with the given properties.
std::string PropertySet(const std::vector<Prop>& props, std::optional<std::uint32_t> forcedCount = {}) {
    // The stream header is 28 bytes before the set's format id and offset. Tests patch it by
    // position: byte 28 starts the format id, and bytes 44–47 hold the set offset.
    std::string s;
    PutU16(s, 0xFFFE);
    PutU16(s, 0);
    PutU32(s, 0x00020006);
    s.append(16, '\0');
    PutU32(s, 1);
    const unsigned char fmtid[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                     0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
    s.append(reinterpret_cast<const char*>(fmtid), 16);
    // The set starts right after this field: 28 header bytes + 16 id bytes + 4 offset bytes = 48.
    PutU32(s, 48);
    std::string values;
    std::string table;
    // Offsets count from the set start: 8 bytes of size and count, then 8 bytes per table entry.
    // With two properties the first value sits at 24, and the second at 24 plus the first value's
    // padded size.
    std::uint32_t at = 8 + 8 * static_cast<std::uint32_t>(props.size());
    for (const Prop& p : props) {
        PutU32(table, p.id);
        // Each value's offset is the running size of the values already placed, unless the Prop
        // forces one.
        PutU32(table, p.offset.value_or(at + static_cast<std::uint32_t>(values.size())));
        values += p.value;
    }
    std::string set;
    // The set size counts the size and count fields themselves, plus the table and the values.
    PutU32(set, static_cast<std::uint32_t>(8 + table.size() + values.size()));
    // forcedCount lets a case claim more entries than the table holds, while the table and values
    // stay as built.
    PutU32(set, forcedCount.value_or(static_cast<std::uint32_t>(props.size())));
    set += table + values;
    return s + set;
}

// gsf_init runs once per process; later calls only see the static flag.
void InitGsf() {
    static bool done = false;
    if (!done) gsf_init();
    done = true;
}

// A compound document with the given streams (name -> bytes).
void WriteCompound(const std::string& path, const std::map<std::string, std::string>& streams) {
    InitGsf();
    GError* err = nullptr;
    // ASSERT_NE only returns from this void helper. The caller carries on with no file, and its
    // own expectations then fail.
    GsfOutput* sink = gsf_output_stdio_new(path.c_str(), &err);
    ASSERT_NE(sink, nullptr);
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    for (const auto& [name, bytes] : streams) {
        // FALSE asks for a plain stream rather than a storage. Each stream is written whole, then
        // closed and released before the next one.
        GsfOutput* child = gsf_outfile_new_child(ole, name.c_str(), FALSE);
        gsf_output_write(child, bytes.size(), reinterpret_cast<const guint8*>(bytes.data()));
        gsf_output_close(child);
        g_object_unref(child);
    }
    gsf_output_close(GSF_OUTPUT(ole));  // closes the file too
    g_object_unref(ole);
    g_object_unref(sink);
}

// Writes the given bytes as the summary stream beside a 600-byte Contents stream, then reads them
// back. The list starts with a stale line. Since no expected text contains "viejo", CRPEGetSummary
// replaces the list rather than appending to it.
std::string Summary(const std::string& streamBytes) {
    TempFolders tmp;
    std::string path = tmp.Path("informe.rpt");
    WriteCompound(path, {{"\005SummaryInformation", streamBytes}, {"Contents", std::string(600, 'x')}});
    TStringList list;
    list.Add("viejo");
    CRPEGetSummary(path, list);
    return list.Text();
}

// Builds the expected list text: five Key=Value lines in this fixed order, each ending in CRLF,
// with empty values still listed.
std::string Lines(const std::string& title, const std::string& subject, const std::string& author,
                  const std::string& comments, const std::string& keywords) {
    return "Title=" + title + "\r\nSubject=" + subject + "\r\nAuthor=" + author + "\r\nComments=" + comments +
           "\r\nKeyWords=" + keywords + "\r\n";
}

std::string Cp1252(const char* utf8) { return cp1252::FromUtf8(utf8); }

// Counts the entries of /proc/self/fd. These include "." and ".." and the descriptor of the open
// directory itself, so only the difference between two calls means anything.
int OpenFileCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d) != nullptr) ++n;
        closedir(d);
    }
    return n;
}

}  // namespace

TEST(OleSummary, HandBuiltPropertySets) {
    struct Case {
        const char* name;
        std::string stream;
        std::string expected;
    };
    // The text expected when no property yields a value: all five keys, each empty.
    const std::string n = Lines("", "", "", "", "");
    // Together the cases fix the ids the reader maps: 2 Title, 3 Subject, 4 Author, 5 KeyWords, 6
    // Comments, with 1 carrying the code page. A value of another type, an offset or length past
    // the stream, or a NUL all end or empty only the affected value.
    Case cases[] = {
        {"five with accents, code page 1252, ids out of order",
         PropertySet({{1, CodePage(1252)},
                      {6, LpStr(Cp1252("Resumen por tienda, año"))},
                      {5, LpStr(Cp1252("ventas; IVA"))},
                      {2, LpStr(Cp1252("Ventas del día"))},
                      {3, LpStr(Cp1252("Facturación"))},
                      {4, LpStr(Cp1252("José Muñoz"))}}),
         Lines("Ventas del día", "Facturación", "José Muñoz", "Resumen por tienda, año", "ventas; IVA")},
        {"no code page reads as 1252", PropertySet({{2, LpStr(Cp1252("Cuenta €"))}}),
         Lines("Cuenta €", "", "", "", "")},
        {"only a title", PropertySet({{1, CodePage(1252)}, {2, LpStr("Ventas")}}), Lines("Ventas", "", "", "", "")},
        {"VT_LPWSTR", PropertySet({{3, LpWStr(u"Compras – ñ")}, {2, LpWStr(u"T\u00edtulo")}}),
         Lines("Título", "Compras – ñ", "", "", "")},
        {"trailing and inner NULs",
         PropertySet({{2, LpStr(std::string("Ventas\0\0\0", 9))}, {3, LpStr(std::string("Ven\0tas", 7))}}),
         Lines("Ventas", "Ven", "", "", "")},
        {"UTF-8 code page (stored as -535)",
         PropertySet({{1, CodePage(65001)}, {2, LpStr("Añadidos ✓")}, {4, LpStr("bad \xff end")}}),
         Lines("Añadidos ✓", "", "bad \xEF\xBF\xBD end", "", "")},
        {"code page 1251 through iconv", PropertySet({{1, CodePage(1251)}, {2, LpStr("\xcf\xf0\xee\xe4\xe0\xe6\xe8")}}),
         Lines("Продажи", "", "", "", "")},
        {"unknown code page reads as 1252", PropertySet({{1, CodePage(4242)}, {2, LpStr(Cp1252("Año"))}}),
         Lines("Año", "", "", "", "")},
        {"other types are empty", PropertySet({{2, CodePage(7)}, {3, LpStr(Cp1252("Sí"))}}),
         Lines("", "Sí", "", "", "")},
        {"offset past the end", PropertySet({{2, LpStr("x"), 0xFFFFFFF0u}, {3, LpStr("Bien")}}),
         Lines("", "Bien", "", "", "")},
        {"count far beyond the table", PropertySet({{2, LpStr(Cp1252("Título"))}}, 0x7FFFFFFF),
         Lines("Título", "", "", "", "")},
        {"length beyond the stream",
         [] {
             // Bytes 4–7 are the count. Setting them to 0x7FFFFFFF makes the string claim far more
             // than the stream holds, yet the Author value after it is still read.
             std::string v = LpStr("abc");
             v[4] = '\xff';
             v[5] = '\xff';
             v[6] = '\xff';
             v[7] = '\x7f';
             return PropertySet({{2, v}, {4, LpWStr(u"Autor")}});
         }(),
         Lines("", "", "Autor", "", "")},
        {"wide length beyond the stream",
         [] {
             std::string v = LpWStr(u"abc");
             // Byte 7 is the high byte of the character count, turning 4 into 0x40000004.
             v[7] = '\x40';
             return PropertySet({{2, v}});
         }(),
         n},
        {"set offset past the end",
         [] {
             std::string s = PropertySet({{2, LpStr("x")}});
             // Bytes 44–45 are the low half of the set offset. Writing 00 10 gives 0x1000 = 4096,
             // far past this short stream.
             s[44] = '\x00';
             s[45] = '\x10';
             return s;
         }(),
         n},
        {"stream cut inside the table", PropertySet({{2, LpStr("Ventas")}, {3, LpStr("IVA")}}).substr(0, 60), n},
    };
    // In the last case the set starts at 48, and its size, count and first id fill bytes 48–59.
    // Cutting at 60 therefore drops the first entry's offset and everything after it. Each case
    // writes and reads its own file, and the case name is printed on a mismatch.
    for (const Case& c : cases) EXPECT_EQ(Summary(c.stream), c.expected) << c.name;
}

TEST(OleSummary, StreamsThatHoldNoSummarySet) {
    // An empty or unparsable stream gives an empty text, not five empty lines.
    EXPECT_EQ(Summary(""), "");
    EXPECT_EQ(Summary("garbage"), "");
    // A set in a stream over 1 MiB is not read.
    std::string huge = PropertySet({{2, LpStr("Ventas")}});
    // Padding with zeros to exactly 1 MiB (1 << 20 bytes) is still read; the next line's single
    // extra byte makes the reader skip the set.
    EXPECT_EQ(Summary(huge + std::string((1 << 20) - huge.size(), '\0')), Lines("Ventas", "", "", "", ""));
    EXPECT_EQ(Summary(huge + std::string((1 << 20) - huge.size() + 1, '\0')), "");
    std::string otherSet = PropertySet({{2, LpStr("x")}});
    // Byte 28 is the first byte of the set's format id, so this set is no longer recognised.
    otherSet[28] = '\x01';  // another FMTID
    EXPECT_EQ(Summary(otherSet), "");

    TempFolders tmp;
    std::string path = tmp.Path("sin.rpt");
    WriteCompound(path, {{"Contents", "datos"}});
    TStringList list;
    list.Add("viejo");
    CRPEGetSummary(path, list);
    // With no summary stream at all, the stale line is removed and the list ends up empty.
    EXPECT_EQ(list.Count(), 0);
}

TEST(OleSummary, LibgsfMetadataWriterAsIndependentCheck) {
    InitGsf();
    GsfDocMetaData* meta = gsf_doc_meta_data_new();
    auto put = [&](const char* name, const char* value) {
        GValue* v = g_new0(GValue, 1);
        g_value_init(v, G_TYPE_STRING);
        g_value_set_string(v, value);
        gsf_doc_meta_data_insert(meta, g_strdup(name), v);
    };
    // The libgsf names map onto the report keys: creator becomes Author and description becomes
    // Comments, as the expected text shows.
    put(GSF_META_NAME_TITLE, "Ventas del año");
    put(GSF_META_NAME_SUBJECT, "Facturación");
    put(GSF_META_NAME_CREATOR, "Íñigo");
    put(GSF_META_NAME_KEYWORDS, "iva, ventas");
    put(GSF_META_NAME_DESCRIPTION, "Por tienda");

    TempFolders tmp;
    std::string path = tmp.Path("gsf.xls");
    GError* err = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(path.c_str(), &err);
    ASSERT_NE(sink, nullptr);
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    GsfOutput* child = gsf_outfile_new_child(ole, "\005SummaryInformation", FALSE);
    ASSERT_TRUE(gsf_doc_meta_data_write_to_msole(meta, child, FALSE));
    gsf_output_close(child);
    g_object_unref(child);
    gsf_output_close(GSF_OUTPUT(ole));  // closes the file too
    g_object_unref(ole);
    g_object_unref(sink);
    g_object_unref(meta);

    TStringList list;
    CRPEGetSummary(path, list);
    EXPECT_EQ(list.Text(), Lines("Ventas del año", "Facturación", "Íñigo", "Por tienda", "iva, ventas"));
    // Values looks up one key among the Key=Value lines.
    EXPECT_EQ(list.Values("Subject"), "Facturación");
}

TEST(OleSummary, FilesThatCannotBeRead) {
    TempFolders tmp;
    TStringList list;
    list.Add("se conserva");
    // A missing path and a directory both fail to open before anything is read, and the list keeps
    // its single line.
    EXPECT_THROW(CRPEGetSummary(tmp.Path("no-existe.rpt"), list), EFOpenError);
    EXPECT_THROW(CRPEGetSummary(tmp.Root(), list), EFOpenError);
    EXPECT_EQ(list.Count(), 1);

    // Plain text, an empty file and 4096 zero bytes all fail the compound-document check. The
    // message quotes the path.
    for (std::string bytes : {std::string("esto no es un informe"), std::string(), std::string(4096, '\0')}) {
        std::string path = tmp.Path("texto.rpt");
        WriteFile(path, bytes);
        try {
            CRPEGetSummary(path, list);
            ADD_FAILURE() << "no error for " << bytes.size() << " bytes";
        } catch (const compoundfile::ECompoundFileError& e) {
            EXPECT_EQ(e.Message(), "El archivo \"" + path + "\" no es un documento OLE válido.");
        }
    }
}

TEST(OleSummary, SummaryInfoIsAnOwnedCopyAndTheFileIsClosed) {
    TempFolders tmp;
    std::string path = tmp.Path("info.rpt");
    WriteCompound(path, {{"\005SummaryInformation", PropertySet({{1, CodePage(1252)}, {2, LpStr("Stock")}})}});
    // Counting descriptors before and after the call shows it leaves no file open.
    int before = OpenFileCount();
    auto info = CRPEGetSummaryInfo(nullptr, path);
    EXPECT_EQ(OpenFileCount(), before);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Title, "Stock");
    EXPECT_EQ(info->CodePage, 1252);

    std::string none = tmp.Path("none.rpt");
    WriteCompound(none, {{"Contents", "x"}});
    // Without a summary stream the result is nullptr rather than an error; a missing file still
    // throws.
    EXPECT_EQ(CRPEGetSummaryInfo(nullptr, none), nullptr);
    EXPECT_THROW(CRPEGetSummaryInfo(nullptr, tmp.Path("falta.rpt")), EFOpenError);
}

// --- packages ---

namespace {

// Wraps the given elements in a core-properties root that declares the cp and dc prefixes. The
// root's closing tag therefore follows the last element, which the missing-closing-tag case reads
// into its value.
std::string CoreXml(const std::string& inner) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" +
           inner + "</cp:coreProperties>";
}

// Zips a minimal package of a content-types part and the given core.xml, then returns the summary
// text read from it.
std::string OfficeSummary(const std::string& core) {
    TempFolders tmp;
    std::string path = tmp.Path("libro.xlsx");
    wbfix::WriteZip(path, {{"[Content_Types].xml", "<Types/>"}, {"docProps/core.xml", core}});
    TStringList list;
    Office_GetSummary(path, list);
    return list.Text();
}

}  // namespace

TEST(CoreSummary, LibxlsxwriterDocumentProperties) {
    TempFolders tmp;
    std::string path = tmp.Path("props.xlsx");
    // The property values hold &, <, > and quotes, which must come back exactly as given after the
    // writer escapes them.
    lxw_workbook* wb = workbook_new(path.c_str());
    workbook_add_worksheet(wb, nullptr);
    lxw_doc_properties props{};
    props.title = const_cast<char*>("Ventas & compras");
    props.subject = const_cast<char*>("IVA");
    props.author = const_cast<char*>("María <Contabilidad>");
    props.comments = const_cast<char*>("Trimestre \"1\"");
    props.keywords = const_cast<char*>("iva, trimestre");
    workbook_set_properties(wb, &props);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    TStringList list;
    Office_GetSummary(path, list);
    EXPECT_EQ(list.Text(),
              Lines("Ventas & compras", "IVA", "María <Contabilidad>", "Trimestre \"1\"", "iva, trimestre"));
}

TEST(CoreSummary, TagsFoundAsWritten) {
    struct Case {
        const char* name;
        std::string inner;
        std::string expected;
    };
    // Tag names match without regard to case. Only the five named XML entities and decimal or
    // lowercase-x hex references in the valid range are decoded; uppercase X, zero, surrogates,
    // values past the Unicode range, other names and an unterminated entity stay literal.
    Case cases[] = {
        {"all five, keywords before description",
         "<dc:title>T</dc:title><dc:subject>S</dc:subject><dc:creator>A</dc:creator><cp:keywords>K</cp:keywords>"
         "<dc:description>C</dc:description>",
         Lines("T", "S", "A", "C", "K")},
        {"capital tags", "<DC:TITLE>Ventas</DC:Title><Dc:Subject>iva</dC:subJECT>", Lines("Ventas", "iva", "", "", "")},
        {"missing subject", "<dc:title>Ventas</dc:title><dc:creator>yo</dc:creator>",
         Lines("Ventas", "", "yo", "", "")},
        {"values are not trimmed", "<dc:title>  Ventas \n</dc:title>", Lines("  Ventas \n", "", "", "", "")},
        {"entities and references",
         "<dc:title>Ventas &amp; compras &lt;1&gt; &quot;a&quot; &apos;b&apos;</dc:title>"
         "<dc:subject>A&#241;o &#x41;&#X42; &#0; &#xD800; &#1114112; &nbsp; &amp</dc:subject>",
         Lines("Ventas & compras <1> \"a\" 'b'", "Año A&#X42; &#0; &#xD800; &#1114112; &nbsp; &amp", "", "", "")},
        {"an opening tag with attributes is not found", "<dc:title xml:lang=\"es\">Ventas</dc:title>",
         Lines("", "", "", "", "")},
        {"closing tag absent: up to the end", "<dc:title>Ventas", Lines("Ventas</cp:coreProperties>", "", "", "", "")},
        {"opening tag after the closing one", "</dc:title><dc:title>x", Lines("", "", "", "", "")},
        {"invalid UTF-8 becomes U+FFFD", "<dc:title>A\xff\xc3 B</dc:title>",
         Lines("A\xEF\xBF\xBD\xEF\xBF\xBD B", "", "", "", "")},
    };
    // An attribute on the opening tag, or a closing tag placed before the opening one, leaves the
    // value empty. Invalid UTF-8 bytes each become U+FFFD.
    for (const Case& c : cases) EXPECT_EQ(OfficeSummary(CoreXml(c.inner)), c.expected) << c.name;
}

TEST(CoreSummary, BadPackages) {
    TempFolders tmp;
    TStringList list;
    list.Add("se conserva");
    // Passes only if the call throws an Exception carrying exactly this message.
    auto expectError = [&](const std::string& path, const std::string& message) {
        try {
            Office_GetSummary(path, list);
            ADD_FAILURE() << "no error for " << path;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), message) << path;
        }
    };
    std::string missing = tmp.Path("falta.xlsx");
    EXPECT_THROW(Office_GetSummary(missing, list), EFOpenError);
    EXPECT_THROW(Office_GetSummary(tmp.Root(), list), EFOpenError);

    std::string noCore = tmp.Path("sin-core.xlsx");
    wbfix::WriteZip(noCore, {{"[Content_Types].xml", "<Types/>"}});
    // A valid zip without the core part is an error, not an empty summary.
    expectError(noCore, "Falta la parte \"docProps/core.xml\" del libro.");

    std::string notZip = tmp.Path("texto.xlsx");
    WriteFile(notZip, "esto no es un zip");
    expectError(notZip, "El archivo no es un libro válido: el archivo comprimido está dañado o incompleto.");

    std::string bomb = tmp.Path("bomba.xlsx");
    // 3 MiB of spaces compress to little, but the package is rejected on its uncompressed size.
    wbfix::WriteZip(bomb, {{"docProps/core.xml", CoreXml("<dc:title>x</dc:title>" + std::string(3 << 20, ' '))}});
    expectError(bomb, "El libro descomprimido es demasiado grande; el archivo puede estar dañado.");
    // After every failure the list still holds only its initial line.
    EXPECT_EQ(list.Text(), "se conserva\r\n");
}

// --- report parameters ---

TEST(ReportParams, AccessorsReadTheFilledFields) {
    // Parameter 0 fills every field. Parameter 1 sets only a report name, a type and a value type,
    // leaving the rest at their defaults.
    TCrpe crpe;
    auto& p0 = crpe.ParamFields.Add();
    p0.Name = "Desde";
    p0.Prompt = "Fecha inicial";
    p0.PromptValue = "01/01/2026";
    p0.CurrentValue = "02/01/2026";
    p0.ParamType = TCrParamFieldType::pfDate;
    p0.ValueLimit = true;
    p0.ValueMin = "01/01/2000";
    p0.ValueMax = "31/12/2099";
    p0.BrowseField = "{Ventas.Fecha}";
    // Info is given as the multiple-values flag, then the value type. AllowMultipleValues is
    // therefore true here and false for parameter 1.
    p0.Info = {true, TCrParamInfoValueType::vtRange};
    p0.PromptValues.Add({"A", "Almacén"});
    p0.PromptValues.Add({"B", "Bar"});
    p0.Ranges.Add({"1", "9"});
    auto& p1 = crpe.ParamFields.Add();
    p1.ReportName = "Detalle";
    p1.ParamType = TCrParamFieldType::pfNoValue;
    p1.Info.ValueType = TCrParamInfoValueType::vtDiscreteAndRange;

    EXPECT_FALSE(CRPEParamInSubreport(&crpe, 0));
    // A non-empty ReportName is what marks parameter 1 as belonging to a subreport.
    EXPECT_TRUE(CRPEParamInSubreport(&crpe, 1));
    EXPECT_EQ(CRPEGetParamType(&crpe, 0), TCrParamFieldType::pfDate);
    EXPECT_EQ(CRPEGetParamType(&crpe, 1), TCrParamFieldType::pfNoValue);
    EXPECT_EQ(CRPEGetParamName(&crpe, 0), "Desde");
    EXPECT_EQ(CRPEGetParamPrompt(&crpe, 0), "Fecha inicial");
    EXPECT_EQ(CRPEGetParamPromptValue(&crpe, 0), "01/01/2026");
    EXPECT_EQ(CRPEGetParamCurrentValue(&crpe, 0), "02/01/2026");
    EXPECT_TRUE(CRPEGetParamValueLimit(&crpe, 0));
    EXPECT_EQ(CRPEGetParamValueMin(&crpe, 0), "01/01/2000");
    EXPECT_EQ(CRPEGetParamValueMax(&crpe, 0), "31/12/2099");
    EXPECT_TRUE(CRPEGetParamAllowMultipleValues(&crpe, 0));
    EXPECT_FALSE(CRPEGetParamAllowMultipleValues(&crpe, 1));
    EXPECT_EQ(CRPEGetParamPromptValuesCount(&crpe, 0), 2);
    EXPECT_EQ(CRPEGetParamPromptValuesText(&crpe, 0, 1), "B");
    EXPECT_EQ(CRPEGetParamPromptValuesDesc(&crpe, 0, 0), "Almacén");
    // Only vtRange counts as a range type; parameter 1's vtDiscreteAndRange reads false.
    EXPECT_TRUE(CRPEIsParamRangeType(&crpe, 0));
    EXPECT_FALSE(CRPEIsParamRangeType(&crpe, 1));
    EXPECT_EQ(CRPEGetParamRangeCount(&crpe, 0), 1);
    EXPECT_EQ(CRPEGetParamRangeCount(&crpe, 1), 0);
    EXPECT_EQ(CRPEGetParamRangeStart(&crpe, 0, 0), "1");
    EXPECT_EQ(CRPEGetParamRangeEnd(&crpe, 0, 0), "9");
    EXPECT_EQ(CRPEGetBrowseField(&crpe, 0), "{Ventas.Fecha}");
}

TEST(ReportParams, IndexErrors) {
    // One parameter with one prompt value and no ranges, so each call below steps outside exactly
    // one list.
    TCrpe crpe;
    crpe.ParamFields.Add().PromptValues.Add({"A", "a"});
    auto expectIndexError = [](auto call, int index) {
        try {
            call();
            ADD_FAILURE() << "no error for index " << index;
        } catch (const EListError& e) {
            // The message carries the offending index, negatives included.
            EXPECT_EQ(e.Message(), "Índice de lista fuera de límites (" + std::to_string(index) + ")");
        }
    };
    expectIndexError([&] { CRPEGetParamName(&crpe, 1); }, 1);
    expectIndexError([&] { CRPEGetParamType(&crpe, -1); }, -1);
    expectIndexError([&] { CRPEGetParamPromptValuesText(&crpe, 0, 1); }, 1);
    expectIndexError([&] { CRPEGetParamPromptValuesDesc(&crpe, 0, -1); }, -1);
    // With no ranges, even index 0 is out of bounds.
    expectIndexError([&] { CRPEGetParamRangeStart(&crpe, 0, 0); }, 0);
    // The parameter index is checked before the range index, so the message reports 2.
    expectIndexError([&] { CRPEGetParamRangeEnd(&crpe, 2, 0); }, 2);
    TCrpe empty;
    // An empty parameter list rejects index 0.
    expectIndexError([&] { CRPEParamInSubreport(&empty, 0); }, 0);
}
