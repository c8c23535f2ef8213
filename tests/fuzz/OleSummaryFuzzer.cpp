// Feeds arbitrary bytes, as a compound document in memory, to libgsf and the
// SummaryInformation property-set reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CompoundFile.h"
#include "DocumentSummary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto file = compoundfile::CompoundFile::OpenMemory(std::string_view(reinterpret_cast<const char*>(data), size));
        docsummary::ReadSummaryStream(*file);
    } catch (const compoundfile::ECompoundFileError&) {
    }
    // The bytes as a bare property-set stream too.
    docsummary::ParsePropertySet(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
