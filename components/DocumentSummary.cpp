/*
 * Turns the SummaryInformation property set of compound files, and the core.xml of Office
 * packages, into TSummaryInformation texts in UTF-8. ParsePropertySet finds the set by its FMTID
 * and takes the code-page entry first. It then decodes the first entry of each text property
 * through DecodeCodePage or the UTF-16 reader. Every read it makes goes through Bytes, so an
 * offset or length outside the stream yields an empty text instead of a read past it. ParseCoreXml
 * sanitises the UTF-8, finds each element by its tags ignoring ASCII case and decodes its
 * entities.
 */
#include "DocumentSummary.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "AnsiString.h"

namespace docsummary {
namespace {

// F29F85E0-4FF9-1068-AB91-08002B27B3D9 as stored (first three fields little-endian).
constexpr std::array<unsigned char, 16> kSummaryFmtid = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                                         0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
// Type tags as stored in the first two bytes of each property value; the two code pages named
// below are the ones decoded without iconv.
constexpr std::uint16_t VT_I2 = 0x0002;
constexpr std::uint16_t VT_LPSTR = 0x001E;
constexpr std::uint16_t VT_LPWSTR = 0x001F;
constexpr int kCodePageUtf16 = 1200;
constexpr int kCodePageUtf8 = 65001;

// Little-endian reads that refuse to leave the stream.
class Bytes {
public:
    explicit Bytes(std::string_view s) : s_(s) {}
    // Written as length <= size - offset after offset <= size so no sum can wrap: offset 10 with a
    // length near 2^64 fails instead of wrapping back inside. A zero length exactly at the end is
    // accepted.
    bool Has(std::uint64_t offset, std::uint64_t length) const {
        return offset <= s_.size() && length <= s_.size() - offset;
    }
    std::optional<std::uint32_t> U32(std::uint64_t offset) const {
        if (!Has(offset, 4)) return std::nullopt;
        const auto* p = reinterpret_cast<const unsigned char*>(s_.data() + offset);
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    }
    std::optional<std::uint16_t> U16(std::uint64_t offset) const {
        if (!Has(offset, 2)) return std::nullopt;
        const auto* p = reinterpret_cast<const unsigned char*>(s_.data() + offset);
        return static_cast<std::uint16_t>(p[0] | p[1] << 8);
    }
    std::string_view Slice(std::uint64_t offset, std::uint64_t length) const {
        // An empty view when the range runs past the stream, so an empty result alone does not
        // tell a short range from an empty one.
        return Has(offset, length) ? s_.substr(offset, length) : std::string_view();
    }

private:
    std::string_view s_;
};

// Reads whole 16-bit units only, so an odd trailing byte is ignored. A high surrogate followed by
// a low one combines: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate
// of either kind becomes U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes) {
    std::string out;
    std::size_t n = bytes.size() / 2;
    auto unit = [&](std::size_t i) {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    };
    for (std::size_t i = 0; i < n; ++i) {
        char16_t u = unit(i);
        if (u == 0) break;  // the text ends at its first NUL
        char32_t cp = u;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(unit(i + 1)) - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            cp = 0xFFFD;
        }
        utf8::Append(out, cp);
    }
    return out;
}

// Valid input is returned unchanged; otherwise each sequence is re-encoded through utf8::Next,
// which advances i itself, so the loop has no increment.
std::string SanitizeUtf8(std::string_view s) {
    if (utf8::IsValid(s)) return std::string(s);
    std::string out;
    for (std::size_t i = 0; i < s.size();) utf8::Append(out, utf8::Next(s, i));
    return out;
}

// Maps a Windows code page to an iconv name: 28591 to 28605 become ISO-8859-1 to ISO-8859-15
// (28592 gives ISO-8859-2), 0 reads as CP1252, a few pages have their own names, and any other
// number is tried as CPnnnn, e.g. 1251 as CP1251.
std::string IconvName(int codePage) {
    if (codePage >= 28591 && codePage <= 28605) return "ISO-8859-" + std::to_string(codePage - 28590);
    switch (codePage) {
        case 0: return "CP1252";
        case 1201: return "UTF-16BE";
        case 10000: return "MACINTOSH";
        case 20127: return "ASCII";
        case 20866: return "KOI8-R";
        case 21866: return "KOI8-U";
        case 936: return "GBK";
        case 950: return "BIG5";
        default: return "CP" + std::to_string(codePage);
    }
}

// iconv from the code page; a byte it cannot take becomes U+FFFD. A code page
// iconv does not know reads as Windows-1252.
std::string IconvToUtf8(std::string_view bytes, int codePage) {
    iconv_t cd = iconv_open("UTF-8", IconvName(codePage).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-8", "CP1252");
    if (cd == reinterpret_cast<iconv_t>(-1)) return cp1252::ToUtf8(bytes);
    std::string out;
    // iconv takes non-const char pointers, so the input is copied into a buffer it can advance
    // through.
    std::string in(bytes);
    char* inp = in.data();
    std::size_t inLeft = in.size();
    char buf[4096];
    while (inLeft > 0) {
        char* outp = buf;
        std::size_t outLeft = sizeof buf;
        // Each call converts as much as fits in buf; what it wrote is appended before the result
        // is looked at, so nothing converted is lost on an error.
        std::size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        out.append(buf, static_cast<std::size_t>(outp - buf));
        if (r == static_cast<std::size_t>(-1)) {
            // E2BIG only means buf filled up; the next pass starts with an empty buf from where
            // iconv stopped.
            if (errno == E2BIG) continue;
            // EILSEQ or a sequence cut short at the end: one replacement, one byte skipped.
            utf8::Append(out, 0xFFFD);
            ++inp;
            --inLeft;
            // Resets the shift state so the byte after the skipped one starts a fresh sequence.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

std::string CutAtNul(std::string_view s) {
    auto nul = s.find('\0');
    return std::string(nul == std::string_view::npos ? s : s.substr(0, nul));
}

}  // namespace

// The UTF-16 pages go to the UTF-16 reader, which stops at its own NUL unit. The byte-oriented
// pages are cut at the first NUL byte first, so an embedded NUL ends the text.
std::string DecodeCodePage(std::string_view bytes, int codePage) {
    if (codePage == kCodePageUtf16) return Utf16LeToUtf8(bytes);
    if (codePage == kCodePageUtf8) return SanitizeUtf8(CutAtNul(bytes));
    if (codePage == 1201) {
        // Big-endian UTF-16: swap into the little-endian reader.
        std::string swapped(bytes.substr(0, bytes.size() & ~std::size_t(1)));
        for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
        return Utf16LeToUtf8(swapped);
    }
    return IconvToUtf8(CutAtNul(bytes), codePage);
}

std::optional<TSummaryInformation> ParsePropertySet(std::string_view stream) {
    // Only the first kMaxPropertySetBytes are seen, so any offset beyond them reads as outside the
    // stream.
    Bytes b(stream.substr(0, std::min(stream.size(), kMaxPropertySetBytes)));
    // Header: byte order, version, system, class id, number of sets; then (FMTID, offset) pairs.
    auto order = b.U16(0);
    auto sets = b.U32(24);
    // Only the little-endian byte-order mark 0xFFFE is accepted; a missing set count means a
    // header shorter than 28 bytes.
    if (!order || *order != 0xFFFE || !sets) return std::nullopt;
    std::optional<std::uint64_t> setOffset;
    // Each pair is 16 bytes of FMTID and a 4-byte offset. The scan stops at the first pair that
    // would run past the stream, whatever count the header claims, and the first matching FMTID
    // wins.
    for (std::uint64_t i = 0; i < *sets && b.Has(28 + 20 * i, 20); ++i) {
        std::string_view fmtid = b.Slice(28 + 20 * i, 16);
        if (std::memcmp(fmtid.data(), kSummaryFmtid.data(), 16) == 0) {
            // The optional holds a value here because Has covered all 20 bytes of the pair.
            setOffset = *b.U32(28 + 20 * i + 16);
            break;
        }
    }
    if (!setOffset) return std::nullopt;

    TSummaryInformation info;
    const std::uint64_t base = *setOffset;
    // The set begins with its byte size, then the property count at base + 4. A count outside the
    // stream gives an empty summary rather than nullopt.
    auto count = b.U32(base + 4);
    if (!count) return info;
    struct Entry {
        std::uint32_t id;
        std::uint64_t offset;
    };
    std::vector<Entry> entries;
    // Each entry is an id and an offset from the set start. The sum is taken in 64 bits so it
    // cannot wrap, and an entry that lands beyond the stream later reads as missing.
    for (std::uint64_t k = 0; k < *count && b.Has(base + 8 + 8 * k, 8); ++k)
        entries.push_back({*b.U32(base + 8 + 8 * k), base + *b.U32(base + 8 + 8 * k + 4)});

    // The code page first: the texts depend on it, wherever its entry stands.
    for (const Entry& e : entries) {
        if (e.id != 1) continue;
        // The value follows the 2-byte type and 2 bytes of padding. Only the first id-1 entry is
        // looked at; one of another type leaves CodePage 0, which decodes as Windows-1252.
        auto type = b.U16(e.offset);
        auto value = b.U16(e.offset + 4);
        if (type && *type == VT_I2 && value) info.CodePage = *value;  // stored signed; 65001 reads as -535
        break;
    }
    std::array<bool, 7> seen{};
    for (const Entry& e : entries) {
        // Ids 2 to 6 are the five texts; seen keeps the first entry of each id, so a later
        // duplicate cannot replace it.
        if (e.id < 2 || e.id > 6 || seen[e.id]) continue;
        seen[e.id] = true;
        std::string text;
        auto type = b.U16(e.offset);
        // Strings store a 4-byte length after type and padding, and their bytes from offset + 8.
        auto length = b.U32(e.offset + 4);
        if (type && length) {
            if (*type == VT_LPSTR) {
                // The length counts bytes, in code page 1200 too (then the text is UTF-16).
                if (b.Has(e.offset + 8, *length)) text = DecodeCodePage(b.Slice(e.offset + 8, *length), info.CodePage);
            } else if (*type == VT_LPWSTR) {
                // Wide strings count 16-bit characters; the product is taken in 64 bits so a
                // length near 2^32 cannot wrap before Has checks it.
                std::uint64_t bytes = std::uint64_t(*length) * 2;
                if (b.Has(e.offset + 8, bytes)) text = Utf16LeToUtf8(b.Slice(e.offset + 8, bytes));
            }
        }
        // An entry whose value is unreadable still assigns its empty text, and it already counts
        // as seen.
        switch (e.id) {
            case 2: info.Title = std::move(text); break;
            case 3: info.Subject = std::move(text); break;
            case 4: info.Author = std::move(text); break;
            case 5: info.Keywords = std::move(text); break;
            case 6: info.Comments = std::move(text); break;
        }
    }
    return info;
}

std::optional<TSummaryInformation> ReadSummaryStream(const compoundfile::CompoundFile& file) {
    // The leading byte 5 is part of the stream name as stored.
    const char name[] = "\005SummaryInformation";
    if (!file.HasStream(name)) return std::nullopt;
    // The size is checked before reading, so an oversized stream is refused rather than truncated.
    if (file.StreamSize(name) > kMaxPropertySetBytes) return std::nullopt;
    return ParsePropertySet(file.ReadStream(name, kMaxPropertySetBytes));
}

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// First match by a plain scan, with ASCII letters folded; bytes of 0x80 and above must match
// exactly. An empty needle finds nothing.
std::size_t FindIgnoringCase(std::string_view text, std::string_view what) {
    if (what.empty() || what.size() > text.size()) return std::string_view::npos;
    for (std::size_t i = 0; i + what.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < what.size() && AsciiLower(text[i + k]) == AsciiLower(what[k])) ++k;
        if (k == what.size()) return i;
    }
    return std::string_view::npos;
}

// The predefined entities and character references; anything else stays as written.
std::string DecodeEntities(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] != '&') {
            out += s[i++];
            continue;
        }
        std::size_t semi = s.find(';', i);
        // An ampersand with no semicolon within 12 bytes is copied literally, which bounds each
        // lookup and limits names to 11 characters.
        if (semi == std::string_view::npos || semi - i > 12) {
            out += s[i++];
            continue;
        }
        std::string_view name = s.substr(i + 1, semi - i - 1);
        std::string_view repl;
        if (name == "amp") repl = "&";
        else if (name == "lt") repl = "<";
        else if (name == "gt") repl = ">";
        else if (name == "quot") repl = "\"";
        else if (name == "apos") repl = "'";
        if (!repl.empty()) {
            out += repl;
            i = semi + 1;
            continue;
        }
        // Numeric references take decimal digits after '#' or hex after a lowercase 'x' only;
        // '&#X41;' stays as written.
        if (name.size() >= 2 && name[0] == '#') {
            bool hex = name[1] == 'x';
            std::string_view digits = name.substr(hex ? 2 : 1);
            char32_t cp = 0;
            bool ok = !digits.empty();
            for (char c : digits) {
                int d = c >= '0' && c <= '9'          ? c - '0'
                        : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                      : -1;
                // The bound is checked before each multiply, so cp never exceeds 0x10FFFF * 16 +
                // 15 and cannot overflow 32 bits.
                if (d < 0 || cp > 0x10FFFF) {
                    ok = false;
                    break;
                }
                cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(d);
            }
            // NUL and surrogate code points are refused so the output stays valid UTF-8: '&#233;'
            // becomes U+00E9, while '&#xD800;' stays literal.
            if (ok && cp != 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                utf8::Append(out, cp);
                i = semi + 1;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

// The open tag is searched only before the first closing tag, so the value is the text between
// them; with no closing tag it runs to the end. An open tag with attributes does not match, and
// nested markup is kept as text.
std::string ElementText(std::string_view text, std::string_view open, std::string_view close) {
    std::size_t end = FindIgnoringCase(text, close);
    std::string_view before = end == std::string_view::npos ? text : text.substr(0, end);
    std::size_t start = FindIgnoringCase(before, open);
    if (start == std::string_view::npos) return {};
    return DecodeEntities(before.substr(start + open.size()));
}

}  // namespace

TSummaryInformation ParseCoreXml(std::string_view xml) {
    // Sanitising first makes every value valid UTF-8 before entities add code points; input past
    // kMaxCoreXmlBytes is ignored.
    std::string text = SanitizeUtf8(xml.substr(0, std::min(xml.size(), kMaxCoreXmlBytes)));
    TSummaryInformation info;
    info.Title = ElementText(text, "<dc:title>", "</dc:title>");
    info.Subject = ElementText(text, "<dc:subject>", "</dc:subject>");
    info.Author = ElementText(text, "<dc:creator>", "</dc:creator>");
    info.Comments = ElementText(text, "<dc:description>", "</dc:description>");
    info.Keywords = ElementText(text, "<cp:keywords>", "</cp:keywords>");
    return info;
}

}  // namespace docsummary
