#pragma once
// Colour texts as the class library reads and writes them: a colour's name
// ("clMoneyGreen", "clBtnFace"; letter case ignored) or a number, decimal or
// "$" hexadecimal.
#include <string>
#include <string_view>

#include "Graphics.h"

// False when the text is not a colour name.
bool IdentToColor(std::string_view ident, TColor& color);
// A name or a number; EConvertError for anything else.
TColor StringToColor(std::string_view text);
