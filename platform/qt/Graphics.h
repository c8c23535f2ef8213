#pragma once
// The class library's colours and fonts, as the drawing code of the
// components uses them: TColor is 0x00BBGGRR; values with the top byte 0xFF
// name a system colour (resolved through the application's palette) and
// clNone means "no colour of its own".
#include <QColor>
#include <QFont>
#include <cstdint>
#include <string>

using TColor = std::int32_t;

constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clNavy = 0x800000;
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clBtnHighlight = clSystemColor | 20;

constexpr TColor RGBColor(int r, int g, int b) { return (b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF); }
constexpr int GetRValue(TColor c) { return c & 0xFF; }
constexpr int GetGValue(TColor c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(TColor c) { return (c >> 16) & 0xFF; }

// The plain 0x00BBGGRR value: system colours through the application's
// palette (a fixed Windows-like set when no GUI application exists), clNone
// and clDefault as the button face.
TColor ColorToRGB(TColor color);
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A font as the class library describes it. Size is in points at 96 pixels
// per inch; Height is the negative pixel height that size gives.
struct TFont {
    std::string Name;  // empty: the application's font family
    TColor Color = clWindowText;
    int Size = 8;
    std::uint8_t Style = 0;  // TFontStyle bits

    int Height() const;
    void Assign(const TFont& other) { *this = other; }
    // Pixel-sized, so that the layout is the same on every screen.
    QFont ToQFont() const;
};

#include "Exceptions.h"
// A picture that cannot be read or made.
PLANORA_EXCEPTION(EInvalidGraphic, Exception);
