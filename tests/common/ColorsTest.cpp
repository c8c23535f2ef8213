#include <gtest/gtest.h>

#include "Ubrivonappcolors.h"

TEST(ApplicationColor, IsTheFixedGreen) {
    EXPECT_EQ(GetApplicationColor(), 0x5F9E08u);
    EXPECT_EQ(GetApplicationColor() & 0xFF, 8u);  // red in the low byte
}
