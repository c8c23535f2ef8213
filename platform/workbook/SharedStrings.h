#pragma once
// The bound on a workbook's shared strings, kept alike by the .xlsx and .xls
// readers. Millions of empty strings squeeze into a small file, and it is
// their count, not their text, that fills the memory.
#include <cstdint>
#include <string>

#include "Workbook.h"

namespace workbook {

class SharedStringBudget {
public:
    explicit SharedStringBudget(std::uint64_t maxStrings) : maxStrings_(maxStrings) {}

    // Counts one more string of the table, its text as it will be kept (empty
    // for one that is not); refuses the book when they are more than
    // maxStrings or would take more than kMaxMemory.
    void Charge(const std::string& text) {
        const std::uint64_t heap = text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
        memory_ += kSlot + heap;
        if (count_ >= maxStrings_ || memory_ > kMaxMemory)
            throw EWorkbookError("El libro tiene demasiadas cadenas de texto.");
        ++count_;
    }

private:
    static constexpr std::uint64_t kMaxMemory = std::uint64_t{256} << 20;
    // Each string counts its characters beyond a string's inline room and a
    // slot of a string and a number, twice as lists grow by doubling: more
    // than a short string takes in the workbook's pages and the reader's
    // table, so millions of them are refused as a table of strings before
    // the book's own bound on its cells and texts.
    static constexpr std::uint64_t kSlot = 2 * (sizeof(std::string) + sizeof(std::uint32_t));

    std::uint64_t maxStrings_;
    std::uint64_t count_ = 0;
    std::uint64_t memory_ = 0;
};

}  // namespace workbook
