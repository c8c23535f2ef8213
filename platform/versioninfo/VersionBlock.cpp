/*
 * Finds and reads the version-information block of an executable. ReadFileVersionBlock opens a
 * regular file as a FileSource, and FindVersionBlock uses its first bytes to hand it to the PE
 * route (headers, section table, then a three-level resource directory) or the ELF route (section
 * headers and their name table); both routes end in ReadRange, which caps the copy at
 * kMaxBlockSize. QueryValue walks the block's node tree along a backslash-separated path with
 * ParseNode, which clamps each node to its parent, and ValueText and ToFixedFileInfo decode the
 * bytes found. Every multi-byte field is read little-endian.
 */
#include "VersionBlock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "AnsiString.h"
#include "Exceptions.h"

namespace versioninfo {
namespace {

// A version block never exceeds what its 16-bit root length can say.
constexpr std::uint64_t kMaxBlockSize = 0x10000;

// Little-endian; the caller must have at + 1 inside b.
std::uint16_t Get16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

// Rounds up to a multiple of 4: 5 → 8, 8 → 8.
std::size_t Align4(std::size_t v) { return (v + 3) & ~static_cast<std::size_t>(3); }

// One node of the tree: header (length, value length, type), zero-ended
// UTF-16 key, padding, value, padding, children.
struct Node {
    std::size_t Begin = 0;
    std::size_t End = 0;  // cut at the parent's end
    std::size_t KeyBegin = 0;
    std::size_t KeyEnd = 0;  // at the key's terminating zero
    // Value and children bounds are clamped to End, so they never lie past the node.
    std::size_t ValueBegin = 0;
    std::size_t ValueEnd = 0;
    std::size_t ChildrenBegin = 0;
    bool IsText = false;
};

// Example: a node at 0 with length 92, value length 52, binary type and a 15-character key has its
// key zero at 36, its value at Align4(38) = 40 up to 92, and its children at Align4(92) = 92,
// which is End, so it has none.
bool ParseNode(std::string_view block, std::size_t at, std::size_t limit, Node& n) {
    if (limit > block.size()) limit = block.size();
    // The six header bytes must fit before the limit.
    if (at > limit || limit - at < 6) return false;
    std::uint16_t length = Get16(block, at);
    std::uint16_t valueLength = Get16(block, at + 2);
    std::uint16_t type = Get16(block, at + 4);
    // A length below 6 would not even cover the header.
    if (length < 6) return false;
    n.Begin = at;
    // A node claiming more than its parent holds is cut at the parent's end.
    n.End = at + length < limit ? at + length : limit;
    n.KeyBegin = at + 6;
    std::size_t p = n.KeyBegin;
    for (;;) {
        if (p + 2 > n.End) return false;  // the key runs past the node
        if (Get16(block, p) == 0) break;
        p += 2;
    }
    n.KeyEnd = p;
    n.IsText = type == 1;
    std::size_t valueBegin = Align4(p + 2);
    if (valueBegin > n.End) valueBegin = n.End;
    // Text values count UTF-16 characters, binary ones bytes.
    std::size_t declared = n.IsText ? std::size_t{valueLength} * 2 : valueLength;
    n.ValueBegin = valueBegin;
    n.ValueEnd = valueBegin + declared < n.End ? valueBegin + declared : n.End;
    // The declared value may run past End; the clamp below keeps ChildrenBegin inside the node.
    std::size_t children = Align4(valueBegin + declared);
    n.ChildrenBegin = children < n.End ? children : n.End;
    return true;
}

// Upper-cases ASCII a–z and 0xE0–0xFE except 0xF7; every other unit compares exactly.
char16_t FoldCase(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
    return c;
}

bool KeyEquals(std::string_view block, const Node& n, const std::u16string& name) {
    // The key's length in UTF-16 units must match before any unit is compared.
    if ((n.KeyEnd - n.KeyBegin) / 2 != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (FoldCase(static_cast<char16_t>(Get16(block, n.KeyBegin + 2 * i))) != FoldCase(name[i])) return false;
    return true;
}

// Code points from 0x10000 become surrogate pairs: U+1F600 leaves 0xF600, giving 0xD83D then
// 0xDE00.
std::u16string ToUtf16(std::string_view utf8text) {
    std::u16string out;
    std::size_t i = 0;
    while (i < utf8text.size()) {
        char32_t cp = utf8::Next(utf8text, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

}  // namespace

std::optional<VersionValue> QueryValue(std::string_view block, std::string_view subBlock) {
    Node node;
    // The walk starts at the root node, spanning the whole block.
    if (!ParseNode(block, 0, block.size(), node)) return std::nullopt;
    std::size_t start = 0;
    // The <= lets the last part be handled after the final backslash; empty parts are skipped, so
    // "" and "\" stay at the root and "\VarFileInfo\Translation" visits "VarFileInfo" then
    // "Translation".
    while (start <= subBlock.size()) {
        std::size_t stop = subBlock.find('\\', start);
        if (stop == std::string_view::npos) stop = subBlock.size();
        std::string_view part = subBlock.substr(start, stop - start);
        start = stop + 1;
        if (part.empty()) continue;
        std::u16string name = ToUtf16(part);
        bool found = false;
        std::size_t at = node.ChildrenBegin;
        Node child;
        // Siblings are scanned from the first child to the parent's end; a child that fails to
        // parse ends the scan as not found.
        while (at < node.End && ParseNode(block, at, node.End, child)) {
            if (KeyEquals(block, child, name)) {
                found = true;
                break;
            }
            at = Align4(child.End);  // a node's length is at least 6, so this moves on
        }
        if (!found) return std::nullopt;
        // The match becomes the parent for the next part of the path.
        node = child;
    }
    // With an empty path this is the root's own value, the fixed part.
    return VersionValue{block.substr(node.ValueBegin, node.ValueEnd - node.ValueBegin), node.IsText};
}

// Reads 16-bit units up to the first zero; an odd trailing byte is ignored.
std::string ValueText(const VersionValue& value) {
    std::string out;
    std::string_view b = value.Bytes;
    for (std::size_t i = 0; i + 2 <= b.size(); i += 2) {
        char32_t c = Get16(b, i);
        if (c == 0) break;
        // A high surrogate followed by a low one joins into one code point: 0xD83D 0xDE00 gives
        // U+1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 4 <= b.size()) {
            char32_t low = Get16(b, i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        utf8::Append(out, c);
    }
    return out;
}

// Each field is two little-endian halves; fields the bytes do not reach stay zero, so 20 bytes
// fill the first five. The signature is not checked here.
FixedFileInfo ToFixedFileInfo(std::string_view bytes) {
    std::uint32_t fields[13] = {};
    for (std::size_t i = 0; i < 13 && 4 * i + 4 <= bytes.size(); ++i)
        fields[i] = static_cast<std::uint32_t>(Get16(bytes, 4 * i)) |
                    (static_cast<std::uint32_t>(Get16(bytes, 4 * i + 2)) << 16);
    FixedFileInfo f;
    std::uint32_t* out[13] = {&f.Signature,        &f.StrucVersion,     &f.FileVersionMS, &f.FileVersionLS,
                              &f.ProductVersionMS, &f.ProductVersionLS, &f.FileFlagsMask, &f.FileFlags,
                              &f.FileOS,           &f.FileType,         &f.FileSubtype,   &f.FileDateMS,
                              &f.FileDateLS};
    for (std::size_t i = 0; i < 13; ++i) *out[i] = fields[i];
    return f;
}

bool MemorySource::Read(std::uint64_t offset, void* out, std::size_t n) const {
    // The check subtracts instead of adding offset + n, so it cannot overflow; reading zero bytes
    // at the very end succeeds.
    if (offset > bytes_.size() || bytes_.size() - offset < n) return false;
    if (n) std::memcpy(out, bytes_.data() + offset, n);
    return true;
}

// ------------------------------------------------------------------ images ----
namespace {

bool Read16(const ByteSource& s, std::uint64_t at, std::uint16_t& v) {
    unsigned char b[2];
    if (!s.Read(at, b, 2)) return false;
    v = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool Read32(const ByteSource& s, std::uint64_t at, std::uint32_t& v) {
    unsigned char b[4];
    if (!s.Read(at, b, 4)) return false;
    v = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
        (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}

bool Read64(const ByteSource& s, std::uint64_t at, std::uint64_t& v) {
    std::uint32_t lo, hi;
    if (!Read32(s, at, lo) || !Read32(s, at + 4, hi)) return false;
    // The low word comes first.
    v = (static_cast<std::uint64_t>(hi) << 32) | lo;
    return true;
}

// An offset past the end gives nothing; an offset at the end gives an empty string; anything
// longer than the data or kMaxBlockSize is cut.
std::optional<std::string> ReadRange(const ByteSource& s, std::uint64_t offset, std::uint64_t size) {
    if (offset > s.Size()) return std::nullopt;
    if (size > s.Size() - offset) size = s.Size() - offset;
    if (size > kMaxBlockSize) size = kMaxBlockSize;
    std::string out(static_cast<std::size_t>(size), '\0');
    if (!s.Read(offset, out.data(), out.size())) return std::nullopt;
    return out;
}

struct PeSection {
    std::uint32_t VirtualAddress, VirtualSize, RawSize, RawOffset;
};

// The file offset of an address inside the image, and how many bytes of the
// section's raw data follow it.
bool RvaToOffset(const std::vector<PeSection>& sections, std::uint32_t rva, std::uint64_t& offset,
                 std::uint64_t& available) {
    // A section covers an address up to the larger of its virtual and raw sizes. Example: virtual
    // address 0x3000, raw offset 0x1200, raw size 0x800 and address 0x3100 give offset 0x1300 with
    // 0x700 bytes available.
    for (const PeSection& s : sections) {
        std::uint64_t extent = s.VirtualSize > s.RawSize ? s.VirtualSize : s.RawSize;
        if (rva >= s.VirtualAddress && rva - s.VirtualAddress < extent) {
            std::uint64_t delta = rva - s.VirtualAddress;
            // An address past the raw data has no bytes in the file.
            if (delta >= s.RawSize) return false;
            offset = std::uint64_t{s.RawOffset} + delta;
            available = s.RawSize - delta;
            return true;
        }
    }
    return false;
}

// Finds the entry with the given id in a resource directory, or the first
// entry when id is negative; answers its offset field.
bool FindResourceEntry(const ByteSource& s, std::uint64_t dir, long id, std::uint32_t& target) {
    // The counts of named and of numbered entries sit at 12 and 14; the 8-byte entries follow from
    // 16.
    std::uint16_t named, ids;
    if (!Read16(s, dir + 12, named) || !Read16(s, dir + 14, ids)) return false;
    std::uint32_t count = std::uint32_t{named} + ids;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t name, offset;
        std::uint64_t at = dir + 16 + std::uint64_t{i} * 8;
        if (!Read32(s, at, name) || !Read32(s, at + 4, offset)) return false;
        // An entry whose name has the high bit set is named and never matches a number; a negative
        // id takes the first entry, whatever it is.
        if (id < 0 || ((name & 0x80000000u) == 0 && name == static_cast<std::uint32_t>(id))) {
            target = offset;
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> FindPeVersionResource(const ByteSource& s) {
    std::uint16_t mz;
    std::uint32_t peAt, signature;
    if (!Read16(s, 0, mz) || mz != 0x5A4D) return std::nullopt;  // "MZ"
    // The offset of the signature is read at 0x3C.
    if (!Read32(s, 0x3C, peAt) || !Read32(s, peAt, signature) || signature != 0x00004550) return std::nullopt;
    std::uint64_t coff = std::uint64_t{peAt} + 4;
    std::uint16_t sectionCount, optionalSize, magic;
    // Section count at +2 and optional-header size at +16 of the 20-byte header after the
    // signature.
    if (!Read16(s, coff + 2, sectionCount) || !Read16(s, coff + 16, optionalSize)) return std::nullopt;
    std::uint64_t optional = coff + 20;
    if (!Read16(s, optional, magic)) return std::nullopt;
    std::uint64_t directories;
    std::uint32_t directoryCount;
    // The two optional-header kinds keep the directory count at 92 or 108 and the directories
    // right after it.
    if (magic == 0x10B) {
        directories = optional + 96;
        if (!Read32(s, optional + 92, directoryCount)) return std::nullopt;
    } else if (magic == 0x20B) {
        directories = optional + 112;
        if (!Read32(s, optional + 108, directoryCount)) return std::nullopt;
    } else {
        return std::nullopt;
    }
    // The resource directory, the third 8-byte entry, must lie within the declared optional
    // header.
    if (directoryCount < 3 || directories + 3 * 8 > optional + optionalSize) return std::nullopt;
    std::uint32_t resourceRva, resourceSize;
    if (!Read32(s, directories + 2 * 8, resourceRva) || !Read32(s, directories + 2 * 8 + 4, resourceSize) ||
        resourceRva == 0)
        return std::nullopt;

    std::vector<PeSection> sections;
    // The section table follows the optional header in 40-byte entries.
    std::uint64_t table = optional + optionalSize;
    for (std::uint16_t i = 0; i < sectionCount; ++i) {
        PeSection sec{};
        std::uint64_t at = table + std::uint64_t{i} * 40;
        if (!Read32(s, at + 8, sec.VirtualSize) || !Read32(s, at + 12, sec.VirtualAddress) ||
            !Read32(s, at + 16, sec.RawSize) || !Read32(s, at + 20, sec.RawOffset))
            return std::nullopt;
        sections.push_back(sec);
    }
    std::uint64_t root, rootAvailable;
    if (!RvaToOffset(sections, resourceRva, root, rootAvailable)) return std::nullopt;

    // Three levels: type 16 (version), name 1, then the first language.
    std::uint32_t entry;
    // A high bit on an entry's offset marks a subdirectory; offsets count from the resource root,
    // and the last level must be a data entry with the bit clear.
    if (!FindResourceEntry(s, root, 16, entry) || !(entry & 0x80000000u)) return std::nullopt;
    if (!FindResourceEntry(s, root + (entry & 0x7FFFFFFFu), 1, entry) || !(entry & 0x80000000u)) return std::nullopt;
    if (!FindResourceEntry(s, root + (entry & 0x7FFFFFFFu), -1, entry) || (entry & 0x80000000u)) return std::nullopt;
    std::uint32_t dataRva, dataSize;
    // The data entry holds the data's address and size.
    if (!Read32(s, root + entry, dataRva) || !Read32(s, root + entry + 4, dataSize)) return std::nullopt;
    std::uint64_t dataAt, dataAvailable;
    if (!RvaToOffset(sections, dataRva, dataAt, dataAvailable)) return std::nullopt;
    // The copy is cut to what the section's raw data still holds.
    return ReadRange(s, dataAt, dataSize < dataAvailable ? dataSize : dataAvailable);
}

std::optional<std::string> FindElfVersionSection(const ByteSource& s) {
    unsigned char ident[16];
    if (!s.Read(0, ident, sizeof ident) || std::memcmp(ident,
                                                       "\x7F"
                                                       "ELF",
                                                       4) != 0)
        return std::nullopt;
    // Byte 4 gives 1 for the 32-bit and 2 for the 64-bit layout.
    bool is64 = ident[4] == 2;
    if ((ident[4] != 1 && !is64) || ident[5] != 1) return std::nullopt;  // little-endian only
    std::uint64_t shoff;
    std::uint16_t entrySize, count16, strIndex16;
    if (is64) {
        if (!Read64(s, 0x28, shoff) || !Read16(s, 0x3A, entrySize) || !Read16(s, 0x3C, count16) ||
            !Read16(s, 0x3E, strIndex16))
            return std::nullopt;
    } else {
        std::uint32_t off32;
        if (!Read32(s, 0x20, off32) || !Read16(s, 0x2E, entrySize) || !Read16(s, 0x30, count16) ||
            !Read16(s, 0x32, strIndex16))
            return std::nullopt;
        shoff = off32;
    }
    // Entries smaller than the fields readSection reads are refused.
    if (shoff == 0 || entrySize < (is64 ? 64 : 40)) return std::nullopt;

    struct Section {
        std::uint32_t Name = 0, Type = 0, Link = 0;
        std::uint64_t Offset = 0, Size = 0;
    };
    auto readSection = [&](std::uint64_t index, Section& sec) {
        // The index cap keeps index × entrySize from overflowing, and the check below catches the
        // addition wrapping.
        if (index > (std::uint64_t{1} << 40)) return false;
        std::uint64_t at = shoff + index * entrySize;
        if (at < shoff) return false;
        if (is64)
            return Read32(s, at, sec.Name) && Read32(s, at + 4, sec.Type) && Read64(s, at + 0x18, sec.Offset) &&
                   Read64(s, at + 0x20, sec.Size) && Read32(s, at + 0x28, sec.Link);
        std::uint32_t off, size;
        if (!Read32(s, at, sec.Name) || !Read32(s, at + 4, sec.Type) || !Read32(s, at + 0x10, off) ||
            !Read32(s, at + 0x14, size) || !Read32(s, at + 0x18, sec.Link))
            return false;
        sec.Offset = off;
        sec.Size = size;
        return true;
    };

    // Many sections: the real count and string-table index live in section 0.
    Section first;
    if (!readSection(0, first)) return std::nullopt;
    std::uint64_t count = count16 != 0 ? count16 : first.Size;
    std::uint64_t strIndex = strIndex16 != 0xFFFF ? strIndex16 : first.Link;
    Section names;
    if (strIndex >= count || !readSection(strIndex, names)) return std::nullopt;

    // Reading one byte more and requiring a zero there makes the match exact, so a longer name
    // that merely starts with kElfSectionName is skipped.
    const std::size_t wanted = kElfSectionName.size() + 1;
    std::string name(wanted, '\0');
    for (std::uint64_t i = 1; i < count; ++i) {
        Section sec;
        if (!readSection(i, sec)) return std::nullopt;  // the table runs past the file
        // A name offset outside the name table skips the section rather than failing.
        if (sec.Name >= names.Size || names.Size - sec.Name < wanted) continue;
        if (!s.Read(names.Offset + sec.Name, name.data(), wanted)) continue;
        if (std::string_view(name.data(), wanted - 1) != kElfSectionName || name[wanted - 1] != '\0') continue;
        if (sec.Type == 8) return std::nullopt;  // no bits in the file
        // The first section with the name wins.
        return ReadRange(s, sec.Offset, sec.Size);
    }
    return std::nullopt;
}

std::optional<std::string> FindVersionBlock(const ByteSource& image) {
    unsigned char magic[4] = {};
    // Two bytes suffice to test for "MZ"; an image shorter than that gives nothing.
    if (!image.Read(0, magic, 2)) return std::nullopt;
    if (magic[0] == 'M' && magic[1] == 'Z') return FindPeVersionResource(image);
    if (image.Read(0, magic, 4) && std::memcmp(magic,
                                               "\x7F"
                                               "ELF",
                                               4) == 0)
        return FindElfVersionSection(image);
    return std::nullopt;
}

namespace {

// Reads with pread at absolute offsets, so no shared file position is used; the size is fixed when
// built, and short reads are continued until n bytes arrive.
class FileSource : public ByteSource {
public:
    FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    bool Read(std::uint64_t offset, void* out, std::size_t n) const override {
        if (offset > size_ || size_ - offset < n) return false;
        auto* p = static_cast<char*>(out);
        while (n > 0) {
            ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
            if (got < 0) {
                // An interrupted read is retried; any other error raises.
                if (errno == EINTR) continue;
                RaiseLastOSError(errno);
            }
            if (got == 0) return false;  // the file shrank meanwhile
            p += got;
            n -= static_cast<std::size_t>(got);
            offset += static_cast<std::uint64_t>(got);
        }
        return true;
    }

private:
    int fd_;
    std::uint64_t size_;
};

// Closes the descriptor on every way out, including a raised error.
struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
};

}  // namespace

std::optional<std::string> ReadFileVersionBlock(const std::string& path) {
    struct stat st {};
    // A missing path or a directory gives nothing before anything is opened.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    // Non-blocking so that a pipe's name does not hang the caller; only
    // regular files are looked into.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // A file that exists but cannot be opened raises instead of giving nothing.
    if (fd < 0) RaiseLastOSError(errno);
    FdCloser closer{fd};
    // fstat checks what was actually opened, so a pipe or device that stat let through gives
    // nothing here.
    if (::fstat(fd, &st) != 0) RaiseLastOSError(errno);
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    FileSource source(fd, static_cast<std::uint64_t>(st.st_size));
    return FindVersionBlock(source);
}

}  // namespace versioninfo
