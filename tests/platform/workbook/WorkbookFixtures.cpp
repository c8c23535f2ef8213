/*
 * Builds small workbook files for tests, either as bytes in memory or as files in a shared
 * temporary folder. XLSX and ODS packages are lists of (entry name, XML text) pairs made by the
 * *Parts functions and zipped with libzip by ZipBytes or WriteZip. Excel 97-2003 books are BIFF
 * record strings assembled by XlsStream and wrapped by libgsf in a compound file. The two largest
 * cases are streamed: WriteRepeatedRowsXlsx feeds libzip from a callback, and the four-argument
 * WriteXls writes repeated records in chunks. Dump turns a parsed workbook back into comparable
 * text.
 */
#include "WorkbookFixtures.h"

#include <gsf/gsf.h>
#include <zip.h>

#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>

#include "AnsiString.h"
#include "Workbook.h"

namespace wbfix {

namespace {

// The folder goes when the test program ends.
struct TempFolder {
    // Absolute folder path, set once mkdtemp has filled in the template.
    std::string path;
    TempFolder() {
        // mkdtemp rewrites the trailing X characters in place, so the template must be a writable
        // buffer; std::string::data() gives one.
        std::string tmpl = (std::filesystem::temp_directory_path() / "planora-wb-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path = tmpl;
    }
    // The error_code overload of remove_all reports failure through ec instead of throwing, so an
    // exception never leaves this destructor at program exit.
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

std::string TempPath(const std::string& name) {
    // Function-local static: the folder is created on the first call, and every later name shares
    // it.
    static TempFolder folder;
    return folder.path + "/" + name;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // Binary mode with trunc, so the file holds exactly these bytes, with no newline translation
    // and nothing left from an earlier, longer file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    WriteFile(path, ZipBytes(entries));
}

// Builds the archive in a growable libzip buffer source, adds one entry per pair in the given
// order, then reads the finished archive back into a string.
std::string ZipBytes(const std::vector<std::pair<std::string, std::string>>& entries) {
    zip_error_t err;
    zip_error_init(&err);
    // With no initial data, the buffer source starts empty and grows as zip_close writes the
    // archive into it.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (buffer == nullptr) throw std::runtime_error("zip_source_buffer_create");
    zip_source_keep(buffer);  // read back after the archive is closed
    // ZIP_TRUNCATE makes the buffer an empty archive, whatever the source holds.
    zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, &err);
    if (z == nullptr) throw std::runtime_error("zip_open_from_source");
    // libzip writes each name once, and no name holding a NUL: such a name
    // goes in under a stand-in of its length, put right in the headers afterwards.
    std::set<std::string> names;
    std::vector<std::pair<std::string, std::string>> standIns;
    for (const auto& [name, data] : entries) {
        std::string stored = name;
        // The first copy of a name is stored under that name; each later copy, and any name
        // containing a NUL, is stored under a substitute.
        if (!names.insert(name).second || name.find('\0') != std::string::npos) {
            // The substitute has exactly the real name's length, so swapping it into the raw bytes
            // later shifts no offset and changes no name-length field. Example: a second
            // "xl/workbook.xml" (15 bytes) is stored as "~dup0~" padded with '~' to 15 bytes.
            stored = "~dup" + std::to_string(standIns.size()) + "~";
            // A name shorter than the "~dupN~" prefix cannot hold a substitute; with one
            // substitute so far, a repeated 5-byte "a.xml" would need 6 bytes and throws.
            if (stored.size() > name.size()) throw std::runtime_error("a repeated zip name is too short");
            stored.resize(name.size(), '~');
            standIns.push_back({stored, name});
        }
        // zip_source_buffer does not copy the data, so each entry string has to stay alive until
        // zip_close, which it does because entries is borrowed for the whole call.
        zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
        if (src == nullptr || zip_file_add(z, stored.c_str(), src, 0) < 0) throw std::runtime_error("zip_file_add");
    }
    // zip_close writes the archive into the kept buffer; until this call nothing has been
    // compressed or written.
    if (zip_close(z) < 0) throw std::runtime_error("zip_close");
    std::string out;
    if (zip_source_open(buffer) == 0) {
        char chunk[65536];
        zip_int64_t n;
        while ((n = zip_source_read(buffer, chunk, sizeof chunk)) > 0) out.append(chunk, static_cast<std::size_t>(n));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    zip_error_fini(&err);
    // Each substitute must be found exactly twice, once in the local file header and once in the
    // central directory; any other count throws.
    for (const auto& [standIn, name] : standIns) {
        int found = 0;
        // The search resumes at the replaced position; the real name that now sits there no longer
        // matches the substitute, so the loop moves on.
        for (std::size_t at = out.find(standIn); at != std::string::npos; at = out.find(standIn, at)) {
            out.replace(at, name.size(), name);
            ++found;
        }
        if (found != 2) throw std::runtime_error("a repeated zip name is not in both headers");
    }
    return out;
}

// before goes ahead of <sheetData> and after follows </sheetData>, both inside <worksheet>.
std::string SheetXml(const std::string& rows, const std::string& after, const std::string& before) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
           before + "<sheetData>" + rows + "</sheetData>" + after + "</worksheet>";
}

// Entries come out in this order: content types, package relationships, the sheets, optional
// shared strings and styles, then workbook.xml and its relationships last.
std::vector<std::pair<std::string, std::string>> XlsxParts(const std::vector<std::string>& sheets,
                                                           const std::string& sst, const std::string& styles,
                                                           const std::string& workbookPr) {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::vector<std::pair<std::string, std::string>> e;
    // The content-types part is an empty Types element.
    e.push_back(
        {"[Content_Types].xml",
         "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"});
    e.push_back(
        {"_rels/.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
    std::string wb =
        "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"" +
        rel + "\">" + workbookPr + "<sheets>";
    std::string rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Sheet i (from 0) becomes number i+1: named HojaN, with sheetId N, relationship rIdN and
    // target worksheets/sheetN.xml.
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        std::string n = std::to_string(i + 1);
        wb += "<sheet name=\"Hoja" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet" + n +
                ".xml\"/>";
        e.push_back({"xl/worksheets/sheet" + n + ".xml", sheets[i]});
    }
    wb += "</sheets></workbook>";
    // An empty string leaves the part and its relationship out entirely, so an empty sst element
    // cannot be produced this way.
    if (!sst.empty()) {
        // The letter ids rIdS and rIdT can never collide with the numeric sheet ids.
        rels += "<Relationship Id=\"rIdS\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        e.push_back(
            {"xl/sharedStrings.xml",
             "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + sst +
                 "</sst>"});
    }
    if (!styles.empty()) {
        rels += "<Relationship Id=\"rIdT\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
        e.push_back(
            {"xl/styles.xml",
             "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                 styles + "</styleSheet>"});
    }
    rels += "</Relationships>";
    e.push_back({"xl/workbook.xml", wb});
    e.push_back({"xl/_rels/workbook.xml.rels", rels});
    return e;
}

void WriteXlsx(const std::string& path, const std::vector<std::string>& sheets, const std::string& sst,
               const std::string& styles, const std::string& workbookPr) {
    WriteZip(path, XlsxParts(sheets, sst, styles, workbookPr));
}

std::string XlsxBytes(const std::vector<std::string>& sheets, const std::string& sst, const std::string& styles,
                      const std::string& workbookPr) {
    return ZipBytes(XlsxParts(sheets, sst, styles, workbookPr));
}

namespace {

// A zip entry's data made on demand: head, count copies of unit, tail.
struct RepeatedData {
    // head, count copies of unit, then tail form the whole entry; at is the read position within
    // it.
    std::string head, unit, tail;
    std::uint64_t count = 0, at = 0;
    // Example: head "ab", unit "xyz", count 2, tail "!" gives 2 + 6 + 1 = 9 bytes.
    std::uint64_t Size() const { return head.size() + unit.size() * count + tail.size(); }
    // Up to n bytes from `at`.
    std::size_t Read(char* out, std::size_t n) {
        // Copies in pieces, each limited to the part that contains at. With the example above and
        // at = 4, offset 4 minus head 2 is 2, which falls in the body; 2 % 3 = 2 selects "z", so
        // one byte is taken before the next pass.
        std::size_t done = 0;
        // With an empty unit or a count of zero the body is 0, so the unit branch and its modulo
        // are never reached.
        const std::uint64_t body = unit.size() * count;
        while (done < n && at < Size()) {
            std::string_view from;
            std::uint64_t offset = at;
            if (offset < head.size()) {
                from = head;
            } else if ((offset -= head.size()) < body) {
                from = unit;
                offset %= unit.size();
            } else {
                from = tail;
                offset -= body;
            }
            // At most what remains of the current part and of the caller's buffer.
            const std::size_t take = std::min<std::uint64_t>(n - done, from.size() - offset);
            std::memcpy(out + done, from.data() + offset, take);
            done += take;
            at += take;
        }
        return done;
    }
};

// The libzip callback for a function source: state is the RepeatedData passed at creation, and
// each command either acts on it or reports what it supports.
zip_int64_t ReadRepeated(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* r = static_cast<RepeatedData*>(state);
    switch (cmd) {
        // Opening rewinds, so libzip may read the data again from the start.
        case ZIP_SOURCE_OPEN: r->at = 0; return 0;
        case ZIP_SOURCE_READ: return static_cast<zip_int64_t>(r->Read(static_cast<char*>(data), len));
        case ZIP_SOURCE_CLOSE: return 0;
        // Reports the total size up front, so libzip knows the entry's length before reading it.
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = r->Size();
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR: return 0;
        // Nothing is freed: the RepeatedData lives on the caller's stack.
        case ZIP_SOURCE_FREE: return 0;
        // Lists exactly the commands handled above; any other command gets -1.
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default: return -1;
    }
}

}  // namespace

// The sheet is a single entry produced by ReadRepeated, so the rows are generated while libzip
// compresses them and never held as one string.
void WriteRepeatedRowsXlsx(const std::string& path, const std::string& rowXml, std::uint64_t count,
                           std::size_t padding) {
    const std::string empty = SheetXml("");
    // head is everything before </sheetData> and tail is the rest, so the repeated rows land
    // inside sheetData.
    const std::size_t split = empty.find("</sheetData>");
    RepeatedData sheet{empty.substr(0, split), rowXml, empty.substr(split), count};
    // XlsxParts still supplies every other part; its sheet1 data is ignored below in favour of the
    // function source.
    auto parts = XlsxParts({empty});
    std::string noise(padding, '\0');
    // Fixed seed: the noise, and so the file's size, is the same on every run, and random bytes
    // barely compress, so padding adds about that many bytes.
    std::mt19937 gen(7);
    for (char& b : noise) b = static_cast<char>(gen());
    parts.push_back({"docProps/thumbnail.jpeg", std::move(noise)});
    zip_error_t err;
    zip_error_init(&err);
    int code = 0;
    // The file is written directly; ZIP_TRUNCATE discards any earlier file at the path.
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (z == nullptr) throw std::runtime_error("zip_open");
    for (const auto& [name, data] : parts) {
        // Selected by entry name; the other sources borrow the strings in parts, which outlive
        // zip_close.
        zip_source_t* src = name == "xl/worksheets/sheet1.xml"
                                ? zip_source_function_create(ReadRepeated, &sheet, &err)
                                : zip_source_buffer_create(data.data(), data.size(), 0, &err);
        if (src == nullptr || zip_file_add(z, name.c_str(), src, 0) < 0) throw std::runtime_error("zip_file_add");
    }
    if (zip_close(z) != 0) throw std::runtime_error("zip_close");  // reads every source before they go
    zip_error_fini(&err);
}

namespace {

const char* const kOdsNamespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:loext=\"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0\" "
    "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"";

}  // namespace

// Builds content.xml from the table elements, wrapping automatic styles only when some are given,
// and adds styles.xml only for non-empty common styles.
std::vector<std::pair<std::string, std::string>> OdsParts(const std::string& tables, const std::string& automatic,
                                                          const std::string& styles) {
    std::string content =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content ") + kOdsNamespaces + ">" +
        (automatic.empty() ? "" : "<office:automatic-styles>" + automatic + "</office:automatic-styles>") +
        "<office:body><office:spreadsheet>" + tables + "</office:spreadsheet></office:body></office:document-content>";
    // mimetype comes first, where OpenDocument packages place it.
    std::vector<std::pair<std::string, std::string>> e = {
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
        {"META-INF/manifest.xml", "<?xml version=\"1.0\"?><manifest/>"},
        {"content.xml", content}};
    if (!styles.empty())
        e.push_back({"styles.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles ") +
                                       kOdsNamespaces + "><office:styles>" + styles +
                                       "</office:styles></office:document-styles>"});
    return e;
}

void WriteOds(const std::string& path, const std::string& tables, const std::string& automaticStyles,
              const std::string& styles) {
    WriteZip(path, OdsParts(tables, automaticStyles, styles));
}

std::string OdsBytes(const std::string& tables, const std::string& automaticStyles, const std::string& styles) {
    return ZipBytes(OdsParts(tables, automaticStyles, styles));
}

}  // namespace wbfix

// --- Excel 97-2003 ------------------------------------------------------------------

namespace wbfix {

// Little-endian: Le16(0x1234) gives the bytes 0x34, 0x12. Only the low 16 bits are kept.
std::string Le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
// Copies the double's bit pattern and writes it as two little-endian halves, low half first.
std::string Le64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return Le32(static_cast<std::uint32_t>(bits)) + Le32(static_cast<std::uint32_t>(bits >> 32));
}

// A four-byte header (type, then data length) followed by the data.
std::string Rec(std::uint16_t type, const std::string& data) {
    return Le16(type) + Le16(static_cast<unsigned>(data.size())) + data;
}

namespace {

// Decodes UTF-8 with utf8::Next and splits code points above 0xFFFF into surrogate pairs. Example:
// U+1F600 minus 0x10000 is 0xF600, giving 0xD83D and 0xDE00.
std::u16string Utf16(const std::string& utf8) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = utf8::Next(utf8, i);
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// One flag byte, then the characters: flag 0 with one byte each when all are below 0x100, else
// flag 1 with two little-endian bytes each. Example: "é" gives 00 E9, and "Ω" gives 01 A9 03.
std::string Chars(const std::u16string& u) {
    bool narrow = true;
    for (char16_t c : u) narrow = narrow && c < 0x100;
    std::string out(1, narrow ? '\0' : '\1');
    for (char16_t c : u) out += narrow ? std::string(1, static_cast<char>(c)) : Le16(c);
    return out;
}

// Row, column and format index, 16 bits each, at the start of every cell record.
std::string Cell(unsigned row, unsigned col, unsigned xf) { return Le16(row) + Le16(col) + Le16(xf); }

}  // namespace

// The count is in UTF-16 code units, not bytes.
std::string Str16(const std::string& utf8) {
    std::u16string u = Utf16(utf8);
    return Le16(static_cast<unsigned>(u.size())) + Chars(u);
}

std::string Str8(const std::string& utf8) {
    std::u16string u = Utf16(utf8);
    return std::string(1, static_cast<char>(u.size())) + Chars(u);
}

std::string Number(unsigned row, unsigned col, unsigned xf, double v) {
    return Rec(0x0203, Cell(row, col, xf) + Le64(v));
}
std::string Rk(unsigned row, unsigned col, unsigned xf, std::uint32_t rk) {
    return Rec(0x027E, Cell(row, col, xf) + Le32(rk));
}
std::string LabelSst(unsigned row, unsigned col, unsigned xf, std::uint32_t index) {
    return Rec(0x00FD, Cell(row, col, xf) + Le32(index));
}
std::string Label(unsigned row, unsigned col, unsigned xf, const std::string& utf8) {
    return Rec(0x0204, Cell(row, col, xf) + Str16(utf8));
}
std::string BoolErr(unsigned row, unsigned col, unsigned xf, unsigned value, bool isError) {
    return Rec(0x0205,
               Cell(row, col, xf) + std::string(1, static_cast<char>(value)) + std::string(1, isError ? '\1' : '\0'));
}
std::string FormulaNumber(unsigned row, unsigned col, unsigned xf, double v) {
    // The formula itself is left empty: only the cached result is read.
    return Rec(0x0006, Cell(row, col, xf) + Le64(v) + Le16(0) + Le32(0) + Le16(0));
}
std::string FormulaText(unsigned row, unsigned col, unsigned xf, const std::string& utf8) {
    // Six zero bytes, then 0xFFFF in the last two bytes of the 8-byte result field, with the text
    // itself in the record that follows.
    std::string value = std::string(6, '\0') + Le16(0xFFFF);
    return Rec(0x0006, Cell(row, col, xf) + value + Le16(0) + Le32(0) + Le16(0)) + Rec(0x0207, Str16(utf8));
}
std::string FormulaBool(unsigned row, unsigned col, unsigned xf, bool v) {
    // The same 8-byte result layout, with 1 in the first byte and the boolean in the third.
    std::string value = std::string(1, '\1') + std::string(1, '\0') + std::string(1, v ? '\1' : '\0') +
                        std::string(3, '\0') + Le16(0xFFFF);
    return Rec(0x0006, Cell(row, col, xf) + value + Le16(0) + Le32(0) + Le16(0));
}
// Twenty data bytes: a zero word, the format id, a word set to 1, then fourteen zero bytes.
std::string Xf(unsigned formatId) { return Rec(0x00E0, Le16(0) + Le16(formatId) + Le16(1) + std::string(14, '\0')); }
std::string Format(unsigned formatId, const std::string& code) { return Rec(0x041E, Le16(formatId) + Str16(code)); }

// Each record is 13 bytes: a 4-byte header, 6 bytes of cell position and format, then an empty
// Str16 of 3 bytes.
std::string EmptyLabelRecords(std::uint32_t count) {
    std::string records;
    records.reserve(std::size_t{13} * count);
    // 256 cells per row: k = 300 goes to row 1, column 44.
    for (std::uint32_t k = 0; k < count; ++k) records += Label(k / 256, k % 256, 0, "");
    return records;
}

std::string EmptySstRecords(std::uint32_t count) {
    std::string records;
    // A generous estimate: 3 bytes per string, a 4-byte header for every 2,000 strings, and the
    // 8-byte counts.
    records.reserve(std::size_t{3} * count + (count / 2000 + 1) * 4 + 8);
    // The total and unique counts, both equal to count, open the first record.
    std::string data = Le32(count) + Le32(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        // Flushes before a string would cross the limit, so strings never split. The first record
        // holds 2,738 strings (8 + 8,214 = 8,222 bytes) and each later one 2,741 strings (8,223
        // bytes).
        if (data.size() + 3 > 8224) {
            records += Rec(records.empty() ? 0x00FC : 0x003C, data);
            data.clear();
        }
        data.append(3, '\0');
    }
    // The first record written is the SST and the rest are CONTINUE records; with count 0 it is
    // one SST record holding only the two counts.
    return records + Rec(records.empty() ? 0x00FC : 0x003C, data);
}

// Lays out the globals BOF, the globals, one sheet record per sheet, the SST and an EOF, then each
// sheet as BOF, cells and EOF. Each sheet record carries its sheet's absolute offset, so the
// offsets are computed before anything is joined.
std::string XlsStream(const XlsBook& book) {
    auto bof = [&](unsigned kind) {
        return Rec(0x0809,
                   Le16(book.biff8 ? 0x0600 : 0x0500) + Le16(kind) + Le16(0x0DBB) + Le16(0x07CC) + Le32(0) + Le32(6));
    };
    // BIFF8 names use Str8; BIFF5 names are a length byte followed by Windows-1252 bytes.
    auto sheetName = [&](const std::string& name) {
        return book.biff8 ? Str8(name)
                          : std::string(1, static_cast<char>(cp1252::FromUtf8(name).size())) + cp1252::FromUtf8(name);
    };
    // Hand-made records take precedence; book.sst is encoded only when sstRecords is empty.
    std::string sst = book.sstRecords;
    if (sst.empty() && !book.sst.empty()) {
        std::string data =
            Le32(static_cast<std::uint32_t>(book.sst.size())) + Le32(static_cast<std::uint32_t>(book.sst.size()));
        for (const std::string& s : book.sst) data += Str16(s);
        sst = Rec(0x00FC, data);
    }
    std::string head = bof(0x0005) + book.globals;
    std::size_t boundsLen = 0;
    // Each sheet record is a 4-byte header, a 4-byte offset, two zero bytes and the name; its
    // length is known before any offset is.
    for (const auto& [name, cells] : book.sheets) boundsLen += 4 + 6 + sheetName(name).size();
    std::string tail = sst + Rec(0x000A, "");
    // pos starts at the first sheet's BOF. Example: no globals, no SST and one sheet "A" give 20 +
    // 13 + 4 = 37.
    std::size_t pos = head.size() + boundsLen + tail.size();
    std::string bounds;
    const std::string sheetBof = bof(0x0010), eof = Rec(0x000A, "");
    for (const auto& [name, cells] : book.sheets) {
        bounds += Rec(0x0085, Le32(static_cast<std::uint32_t>(pos)) + std::string(2, '\0') + sheetName(name));
        // After the loop pos is the total stream size, which the reserve below uses exactly.
        pos += sheetBof.size() + cells.size() + eof.size();
    }
    // Made in place: a sheet of 100 MB is copied once.
    std::string out;
    out.reserve(pos);
    out += head;
    out += bounds;
    out += tail;
    for (const auto& [name, cells] : book.sheets) {
        out += sheetBof;
        out += cells;
        out += eof;
    }
    return out;
}

namespace {

// Writes each stream as a child of an OLE2 compound file on sink; closing the compound file writes
// its directory.
void WriteCompound(GsfOutput* sink, const std::vector<std::pair<std::string, std::string>>& streams) {
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    for (const auto& [name, data] : streams) {
        // FALSE makes the child a stream rather than a storage.
        GsfOutput* child = gsf_outfile_new_child(ole, name.c_str(), FALSE);
        gsf_output_write(child, data.size(), reinterpret_cast<const guint8*>(data.data()));
        gsf_output_close(child);
        g_object_unref(child);
    }
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
}

}  // namespace

// The bytes are copied out of the memory sink before it is released, since the sink owns them.
std::string CompoundBytes(const std::vector<std::pair<std::string, std::string>>& streams) {
    // libgsf must be initialised before any of its objects are created.
    gsf_init();
    GsfOutput* sink = gsf_output_memory_new();
    WriteCompound(sink, streams);
    std::string out(reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink))),
                    static_cast<std::size_t>(gsf_output_size(sink)));
    g_object_unref(sink);
    return out;
}

// BIFF8 books use a stream named "Workbook", BIFF5 books one named "Book".
std::string XlsBytes(const XlsBook& book) {
    return CompoundBytes({{book.biff8 ? "Workbook" : "Book", XlsStream(book)}});
}

void WriteXls(const std::string& path, const XlsBook& book) {
    std::vector<std::pair<std::string, std::string>> streams;
    streams.emplace_back(book.biff8 ? "Workbook" : "Book", XlsStream(book));
    gsf_init();
    GsfOutput* sink = gsf_output_stdio_new(path.c_str(), nullptr);
    if (sink == nullptr) throw std::runtime_error("gsf_output_stdio_new");
    WriteCompound(sink, streams);
    gsf_output_close(sink);
    g_object_unref(sink);
}

// The offsets in the sheet records already point at the sheets' starts, so adding records at the
// end of the last sheet leaves them valid.
void WriteXls(const std::string& path, const XlsBook& book, const std::string& run, std::uint64_t count) {
    std::string stream = XlsStream(book);
    const std::string eof = Rec(0x000A, "");
    // Drops the final EOF record so the runs come before it; it is written again at the end.
    stream.resize(stream.size() - eof.size());
    gsf_init();
    GsfOutput* sink = gsf_output_stdio_new(path.c_str(), nullptr);
    if (sink == nullptr) throw std::runtime_error("gsf_output_stdio_new");
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    GsfOutput* child = gsf_outfile_new_child(ole, book.biff8 ? "Workbook" : "Book", FALSE);
    auto write = [&](const std::string& data) {
        gsf_output_write(child, data.size(), reinterpret_cast<const guint8*>(data.data()));
    };
    write(stream);
    std::string runs;
    // Copies are gathered and written about a mebibyte at a time. With a 13-byte run the first
    // write comes after 80,660 copies (1,048,580 bytes), and count 0 writes none.
    for (std::uint64_t k = 0; k < count; ++k) {
        runs += run;
        if (runs.size() >= (1 << 20) || k + 1 == count) {
            write(runs);
            runs.clear();
        }
    }
    write(eof);
    gsf_output_close(child);
    g_object_unref(child);
    // Closing the compound file closes its sink.
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    g_object_unref(sink);
}

}  // namespace wbfix

namespace wbfix {

// Cells whose display text is empty are left out.
std::string Dump(const workbook::Workbook& wb) {
    std::string out;
    for (const workbook::Sheet& sheet : wb.sheets)
        for (const workbook::Row& row : sheet.rows)
            for (const workbook::Cell& cell : row.cells) {
                std::string text = wb.DisplayText(cell);
                if (!text.empty())
                    out += sheet.name + "\t" + workbook::ColumnName(cell.column) + std::to_string(row.row) + "\t" +
                           text + "\n";
            }
    return out;
}

}  // namespace wbfix
