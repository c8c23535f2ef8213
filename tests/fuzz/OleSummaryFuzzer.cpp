// Feeds arbitrary bytes, as a compound document in memory, to libgsf and the
// SummaryInformation property-set reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CompoundFile.h"
#include "DocumentSummary.h"

// libgsf 1.14.50 leaks a directory entry (and its name) of some malformed
// directories inside gsf_infile_msole_new; that leak is not ours to find again.
// Its frames are only seen with the slow unwinder (glib has no frame pointers).
extern "C" const char* __lsan_default_suppressions() { return "leak:gsf_infile_msole_new\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto file = compoundfile::CompoundFile::OpenMemory(std::string_view(reinterpret_cast<const char*>(data), size));
        docsummary::ReadSummaryStream(*file);
    } catch (const compoundfile::ECompoundFileError&) {}
    // The bytes as a bare property-set stream too.
    docsummary::ParsePropertySet(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
