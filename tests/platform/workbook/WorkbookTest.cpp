#include "Workbook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(WorkbookTest, CellNames) {
    std::uint32_t r = 0, c = 0;
    EXPECT_TRUE(workbook::ParseCellName("B12", r, c));
    EXPECT_EQ(r, 12u);
    EXPECT_EQ(c, 2u);
    EXPECT_TRUE(workbook::ParseCellName("XFD1048576", r, c));
    EXPECT_EQ(c, 16384u);
    for (const char* bad : {"A0", "A", "12", "XFE1", "A1048577", "A01", "A1B", "", "AAAAA1"})
        EXPECT_FALSE(workbook::ParseCellName(bad, r, c)) << bad;
    EXPECT_EQ(workbook::ColumnName(703), "AAA");
}

// Texts lie end to end in pages of 1 MiB: each must come back whole where one
// fills a page to its last byte, where one does not fit and starts the next,
// where one is longer than a page, and in a copy of the book.
TEST(WorkbookTest, TextsComeBackWholeAcrossPages) {
    const std::size_t page = std::size_t{1} << 20;
    const std::vector<std::size_t> lengths = {0, 1, 98301, 5, page - 98307, 0, 98301, 3, page, 7, page + 1, 0, 2};
    workbook::Workbook book;
    std::vector<std::string> added;
    for (int round = 0; round < 3; ++round)
        for (std::size_t n : lengths) {
            std::string text(n, '\0');
            for (std::size_t k = 0; k < n; ++k) text[k] = static_cast<char>('a' + (added.size() + k) % 26);
            EXPECT_EQ(book.AddText(text), added.size());
            added.push_back(std::move(text));
        }
    const auto copy = book.Copy();
    ASSERT_EQ(book.TextCount(), added.size());
    for (std::uint32_t i = 0; i < added.size(); ++i) {
        EXPECT_EQ(book.Text(i), added[i]) << i;
        EXPECT_EQ(copy->Text(i), added[i]) << i;
    }
    EXPECT_EQ(book.Text(static_cast<std::uint32_t>(added.size())), "");
}
