/*
 * Serializes a VersionBlockContents into the little-endian node tree of a version resource. Each
 * node is a 16-bit length, a value length and a text flag, then a UTF-16 key, padding to four
 * bytes, its value and then its children. Open appends a node and answers its offset, and later
 * nodes become its children. Close writes the final length once they are all appended, so Opens
 * and Closes must nest. ParseVersionNumbers turns dotted text into the two 32-bit halves the fixed
 * part stores.
 */
#include "VersionBlockWriter.h"

#include <cstdio>
#include <stdexcept>

#include "AnsiString.h"

namespace versioninfo {
namespace {

// Low byte first: 0x1234 appends 0x34, then 0x12.
void Put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Headers, values and children each start on a four-byte boundary, counted from the start of the
// output string.
void Pad4(std::string& out) {
    while (out.size() % 4) out += '\0';
}

// UTF-16LE with its terminating zero; answers the number of characters written.
std::size_t PutText(std::string& out, const std::string& utf8text) {
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < utf8text.size()) {
        char32_t cp = utf8::Next(utf8text, i);
        // A code point above the basic plane becomes a surrogate pair and counts as two
        // characters: 0x1F600 minus 0x10000 is 0xF600, giving 0xD83D then 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            Put16(out, 0xD800 + (cp >> 10));
            Put16(out, 0xDC00 + (cp & 0x3FF));
            units += 2;
        } else {
            Put16(out, cp);
            ++units;
        }
    }
    Put16(out, 0);
    return units + 1;
}

// Appends the header, key and value of one node and answers where it starts;
// its children follow, then Close sets its length. Text values are counted in
// characters (with their zero), binary ones in bytes; containers have none.
std::size_t Open(std::string& out, const std::string& key, bool text, std::string_view value, std::size_t valueLength) {
    // Padding comes first, so the offset that Close patches is itself aligned. The length field
    // stays 0 until then.
    Pad4(out);
    std::size_t at = out.size();
    Put16(out, 0);
    Put16(out, static_cast<std::uint32_t>(valueLength));
    Put16(out, text ? 1 : 0);
    PutText(out, key);
    Pad4(out);
    out += value;
    return at;
}

std::size_t OpenContainer(std::string& out, const std::string& key) { return Open(out, key, true, {}, 0); }

std::size_t OpenText(std::string& out, const std::string& key, const std::string& value) {
    std::string text;
    std::size_t chars = PutText(text, value);
    return Open(out, key, true, text, chars);
}

void Close(std::string& out, std::size_t at) {
    // The length runs from the node's start to the current end. It covers the children, but not
    // padding that a later sibling adds.
    std::size_t length = out.size() - at;
    // Only 16 bits hold it. The root is closed last, so this check also bounds the whole block.
    if (length > 0xFFFF) throw std::length_error("version block larger than 64 KB");
    out[at] = static_cast<char>(length & 0xFF);
    out[at + 1] = static_cast<char>((length >> 8) & 0xFF);
}

}  // namespace

std::string BuildVersionBlock(const VersionBlockContents& c) {
    FixedFileInfo f = c.Fixed;
    if (f.Signature == 0) f.Signature = kFixedFileInfoSignature;
    if (f.StrucVersion == 0) f.StrucVersion = 0x00010000;
    std::string fixed;
    for (std::uint32_t v :
         {f.Signature, f.StrucVersion, f.FileVersionMS, f.FileVersionLS, f.ProductVersionMS, f.ProductVersionLS,
          f.FileFlagsMask, f.FileFlags, f.FileOS, f.FileType, f.FileSubtype, f.FileDateMS, f.FileDateLS})
        Put32(fixed, v);

    std::string out;
    // The root value is the 13 fixed fields, 52 bytes, counted in bytes because it is binary.
    std::size_t root = Open(out, "VS_VERSION_INFO", false, fixed, fixed.size());
    if (!c.Tables.empty()) {
        std::size_t sfi = OpenContainer(out, "StringFileInfo");
        for (const StringTable& t : c.Tables) {
            char name[9];
            // Language, then code page, as eight hex digits: 0x0C0A and 1252 give 0C0A04E4. The
            // ninth byte holds the terminator.
            std::snprintf(name, sizeof name, "%04X%04X", t.Language, t.CodePage);
            std::size_t table = OpenContainer(out, name);
            // A string node has no children, so it is closed right after it is opened.
            for (const auto& [key, value] : t.Strings) Close(out, OpenText(out, key, value));
            Close(out, table);
        }
        Close(out, sfi);

        std::string translations;
        for (const StringTable& t : c.Tables) {
            Put16(translations, t.Language);
            Put16(translations, t.CodePage);
        }
        std::size_t vfi = OpenContainer(out, "VarFileInfo");
        Close(out, Open(out, "Translation", false, translations, translations.size()));
        Close(out, vfi);
    }
    Close(out, root);
    return out;
}

bool ParseVersionNumbers(const std::string& text, std::uint32_t& ms, std::uint32_t& ls) {
    std::uint32_t parts[4] = {};
    std::size_t index = 0, start = 0;
    while (true) {
        std::size_t dot = text.find('.', start);
        std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // Allows at most four parts and none empty, so "1." and "1.2.3.4.5" are refused. Five
        // digits at most keeps v within 99999 before the range check.
        if (index >= 4 || part.empty() || part.size() > 5) return false;
        std::uint32_t v = 0;
        for (char ch : part) {
            if (ch < '0' || ch > '9') return false;
            v = v * 10 + static_cast<std::uint32_t>(ch - '0');
        }
        if (v > 0xFFFF) return false;
        parts[index++] = v;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    // Unset parts stay 0: "1.2" gives ms 0x00010002 and ls 0.
    ms = (parts[0] << 16) | parts[1];
    ls = (parts[2] << 16) | parts[3];
    return true;
}

}  // namespace versioninfo
