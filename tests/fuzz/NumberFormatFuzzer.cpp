// Renders a few values under arbitrary number-format codes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "NumberFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    workbook::NumberFormat format(std::string_view(reinterpret_cast<const char*>(data), size));
    for (double v :
         {0.0, 1.5, -1234.5678, 44270.75, 1e-12, -9.99e307, 2958465.99999, 123456789012.34, -1e20, 5e-324, 1e-300})
        format.Format(v, size % 2 == 1);
    format.FormatText("texto");
    return 0;
}
