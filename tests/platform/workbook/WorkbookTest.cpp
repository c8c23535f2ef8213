#include "Workbook.h"

#include <gtest/gtest.h>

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
