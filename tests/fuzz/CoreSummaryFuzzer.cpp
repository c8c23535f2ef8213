// Feeds arbitrary bytes to the core-properties reader: a zip (package) goes
// through the zip archive first, anything else is taken as core.xml itself.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "DocumentSummary.h"
#include "Workbook.h"
#include "ZipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.substr(0, 2) == "PK") {
        try {
            workbook::ZipArchive zip(bytes, docsummary::kMaxCoreXmlBytes);
            docsummary::ParseCoreXml(zip.ReadAll("docProps/core.xml"));
        } catch (const workbook::EWorkbookError&) {}
    } else {
        docsummary::ParseCoreXml(bytes);
    }
    return 0;
}
