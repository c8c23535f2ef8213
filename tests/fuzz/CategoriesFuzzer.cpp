// Feeds arbitrary bytes to the categories-file reader, then reads every
// entry's Order and Color as the catalogue does.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ColorNames.h"
#include "RptCategories.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto model = ParseRptCategories(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml");
        for (int i = 0; i < model->Count(); ++i) {
            const TRptCategory& c = model->Category(i);
            model->Find(c.ID);
            try {
                c.OrderValue();
            } catch (const EConvertError&) {}
            try {
                StringToColor(c.Color);
            } catch (const EConvertError&) {}
        }
    } catch (const ERptCategoriesError&) {}
    return 0;
}
