#pragma once
// The document properties that report files and workbooks carry: the
// SummaryInformation property set of compound documents and the core
// properties ("docProps/core.xml") of Office packages. Plain readers over
// bytes, bounded, so the fuzzers drive them directly.
#include <optional>
#include <string>
#include <string_view>

#include "CompoundFile.h"

// The five texts in UTF-8; empty when absent or unreadable.
struct TSummaryInformation {
    int CodePage = 0;  // 0 when the set names none
    std::string Title;
    std::string Subject;
    std::string Author;
    std::string Keywords;
    std::string Comments;
};

namespace docsummary {

// The most that is read of a SummaryInformation stream.
constexpr std::size_t kMaxPropertySetBytes = 1 << 20;
// The most that "docProps/core.xml" may inflate to.
constexpr std::size_t kMaxCoreXmlBytes = 1 << 20;

// The SummaryInformation set of a property-set stream; nullopt when the stream
// holds none. Every count, offset and length is checked against the stream: a
// property that lies outside it reads as empty.
std::optional<TSummaryInformation> ParsePropertySet(std::string_view stream);

// The SummaryInformation set of a compound file: nullopt without that stream;
// a stream larger than the bound reads as holding no set. ECompoundFileError
// when the stream cannot be read.
std::optional<TSummaryInformation> ReadSummaryStream(const compoundfile::CompoundFile& file);

// The five elements of a core.xml, found by their tags ignoring case; the
// predefined entities and character references are decoded, invalid UTF-8
// becomes U+FFFD. CodePage stays 0.
TSummaryInformation ParseCoreXml(std::string_view xml);

// Text in the given Windows code page (1252 when 0) to UTF-8.
std::string DecodeCodePage(std::string_view bytes, int codePage);

}  // namespace docsummary
