/*
 * Maps colour identifiers to TColor values by a linear search of a fixed table, comparing names
 * with SameText. StringToColor tries that lookup first and hands any other text to StrToInt, so
 * both an identifier such as "clRed" and a number written out convert.
 */
#include "ColorNames.h"

#include <array>
#include <utility>

#include "SysUtils.h"

namespace {

// A system colour is its index OR'd into clSystemColor; Sys(15), for example, is clSystemColor |
// 15.
constexpr TColor Sys(int index) { return clSystemColor | index; }

// The class library's map of colour names: the sixteen standard colours, four
// more, the system colours, clNone and clDefault.
constexpr std::array<std::pair<std::string_view, TColor>, 52> kColors{{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clActiveBorder", Sys(10)},
    {"clActiveCaption", Sys(2)},
    {"clAppWorkSpace", Sys(12)},
    {"clBackground", Sys(1)},
    {"clBtnFace", Sys(15)},
    {"clBtnHighlight", Sys(20)},
    {"clBtnShadow", Sys(16)},
    {"clBtnText", Sys(18)},
    {"clCaptionText", Sys(9)},
    {"clDefault", clDefault},
    {"clGradientActiveCaption", Sys(27)},
    {"clGradientInactiveCaption", Sys(28)},
    {"clGrayText", Sys(17)},
    {"clHighlight", Sys(13)},
    {"clHighlightText", Sys(14)},
    {"clHotLight", Sys(26)},
    {"clInactiveBorder", Sys(11)},
    {"clInactiveCaption", Sys(3)},
    {"clInactiveCaptionText", Sys(19)},
    {"clInfoBk", Sys(24)},
    {"clInfoText", Sys(23)},
    {"clMenu", Sys(4)},
    {"clMenuBar", Sys(30)},
    {"clMenuHighlight", Sys(29)},
    {"clMenuText", Sys(7)},
    {"clNone", clNone},
    {"clScrollBar", Sys(0)},
    {"cl3DDkShadow", Sys(21)},
    {"cl3DLight", Sys(22)},
    {"clWindow", Sys(5)},
    {"clWindowFrame", Sys(6)},
    {"clWindowText", Sys(8)},
}};

}  // namespace

bool IdentToColor(std::string_view ident, TColor& color) {
    // The first matching entry wins; on a miss, color is left as it was passed in and false is
    // returned.
    for (const auto& [name, value] : kColors)
        if (SameText(name, ident)) {
            color = value;
            return true;
        }
    return false;
}

TColor StringToColor(std::string_view text) {
    TColor color = 0;
    // color starts at 0 only so it holds a value before the lookup; names are tried before the
    // number parse.
    if (IdentToColor(text, color)) return color;
    return StrToInt(text);
}
