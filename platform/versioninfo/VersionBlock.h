#pragma once
// The binary version-information tree of an executable (the block that holds
// the fixed numbers, the string tables per translation and the translation
// list), how to find it in a Windows PE file or in one of our own ELF
// programs, and how to query it by sub-block path. Every read is bounded by
// the data at hand and by the lengths the block declares.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace versioninfo {

// The fixed part of a block, in the order the block stores it.
struct FixedFileInfo {
    std::uint32_t Signature = 0;
    std::uint32_t StrucVersion = 0;
    std::uint32_t FileVersionMS = 0;
    std::uint32_t FileVersionLS = 0;
    std::uint32_t ProductVersionMS = 0;
    std::uint32_t ProductVersionLS = 0;
    std::uint32_t FileFlagsMask = 0;
    std::uint32_t FileFlags = 0;
    std::uint32_t FileOS = 0;
    std::uint32_t FileType = 0;
    std::uint32_t FileSubtype = 0;
    std::uint32_t FileDateMS = 0;
    std::uint32_t FileDateLS = 0;
};
inline constexpr std::size_t kFixedFileInfoSize = 52;
inline constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;

// The ELF section our build puts the block in.
inline constexpr std::string_view kElfSectionName = ".planora_version";

// A value found in a block: its bytes as the node declares them, cut at the
// node's end; IsText when the node says it holds UTF-16 text.
struct VersionValue {
    std::string_view Bytes;
    bool IsText = false;
};

// Looks a value up by path, as the system's version query does: "\" (or "")
// the fixed part, "\VarFileInfo\Translation", "\StringFileInfo\040904B0\Key".
// Names compare without regard to case. Nothing when the path is not there or
// the block is malformed.
std::optional<VersionValue> QueryValue(std::string_view block, std::string_view subBlock);

// The UTF-16 text of a value up to its first zero or its end, as UTF-8.
std::string ValueText(const VersionValue& value);

// Copies the fixed part (at most its 52 bytes; the rest stays zero).
FixedFileInfo ToFixedFileInfo(std::string_view bytes);

// Random access to the bytes of an image (a file or memory).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Fills out with n bytes from offset; false when they are not all there.
    virtual bool Read(std::uint64_t offset, void* out, std::size_t n) const = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool Read(std::uint64_t offset, void* out, std::size_t n) const override;

private:
    std::string_view bytes_;
};

// The version resource of a PE image (the first language of resource 1 of
// type 16), nothing when the image has none or is not a PE image.
std::optional<std::string> FindPeVersionResource(const ByteSource& image);
// The contents of the ".planora_version" section of an ELF image.
std::optional<std::string> FindElfVersionSection(const ByteSource& image);
// Either of the two, by the image's first bytes.
std::optional<std::string> FindVersionBlock(const ByteSource& image);

// The version block of a file: nothing when the file is missing, is not a
// regular file, or is neither a PE nor an ELF image holding a block. A file
// that exists but cannot be read raises EOSError with the system's message.
std::optional<std::string> ReadFileVersionBlock(const std::string& path);

}  // namespace versioninfo
