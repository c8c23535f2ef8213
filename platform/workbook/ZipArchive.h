#pragma once
// A zip archive read from memory, with one budget for everything inflated out
// of it, and an expat parser that streams a part of it chunk by chunk. Both
// raise EWorkbookError with a Spanish reason.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

struct zip;
struct XML_ParserStruct;

namespace workbook {

class ZipArchive {
public:
    ZipArchive(std::string_view bytes, std::uint64_t maxInflatedBytes);
    // Opened in place: only the central directory and the entries asked for are
    // read. EFOpenError when the file cannot be read at all.
    struct ByPath {};
    ZipArchive(ByPath, const std::string& path, std::uint64_t maxInflatedBytes);
    // Read through an open file (a copy of the descriptor is kept), so that the
    // whole file never sits in memory.
    struct ByDescriptor {};
    ZipArchive(ByDescriptor, int fd, std::uint64_t maxInflatedBytes);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool Has(const std::string& name) const;
    // Hands the inflated entry to the sink in chunks.
    void Stream(const std::string& name, const std::function<void(const char*, std::size_t)>& sink);
    std::string ReadAll(const std::string& name);

private:
    // `read` gives the archive's raw bytes, of `size` in all.
    void RefuseRepeatedNames(std::uint64_t size,
                             const std::function<bool(std::uint64_t, std::size_t, std::string&)>& read);
    std::int64_t Locate(const std::string& name) const;

    zip* zip_ = nullptr;
    std::uint64_t budget_;
};

// Element names reach the handlers without their namespace prefix. Elements
// nest at most kMaxXmlDepth deep (Office parts nest fewer than 20).
constexpr int kMaxXmlDepth = 256;

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void Start(std::string_view name, const char** attrs) = 0;
    virtual void End(std::string_view name) = 0;
    virtual void Text(std::string_view text) {}

    void Parse(ZipArchive& zip, const std::string& entry);
    void ParseText(std::string_view xml, const std::string& entry);

    // The value of an attribute by its local name, or nullptr.
    static const char* Attr(const char** attrs, std::string_view localName);

private:
    friend struct XmlCallbacks;
    XML_ParserStruct* parser_ = nullptr;
    std::exception_ptr error_;
    std::string entry_;
    int depth_ = 0;
};

std::string_view LocalName(const char* name);

}  // namespace workbook
