#pragma once
// The application colour: the title panel of the update window and the bottom
// panel of the download question dialog.
#include <cstdint>

// The class library's colour encoding: 0x00BBGGRR.
using TColor = std::uint32_t;

TColor GetApplicationColor();
