/*
 * Turns the library's TColor values into plain RGB and QColor, and a TFont into a pixel-sized
 * QFont. ColorToRGB is the one path for colours, and ToQColor goes through it. A system colour is
 * looked up by its low byte, in the running GUI application's palette through RoleOf, or else in
 * the fixed set of DefaultSystemColor. FromQColor packs a QColor back into 0x00BBGGRR.
 */
#include "Graphics.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// The Windows defaults, used when no GUI application provides a palette.
TColor DefaultSystemColor(int index) {
    // The cases are the low bytes of the system colour constants (5 clWindow, 8 clWindowText, 13
    // clHighlight, 17 clGrayText...). Any other index, such as clBtnFace's 15 or clScrollBar's 0,
    // gets the light grey face.
    switch (index) {
        case 5: return clWhite;
        case 8:
        case 18: return clBlack;
        case 13: return RGBColor(0, 120, 215);
        case 14: return clWhite;
        case 16: return RGBColor(160, 160, 160);
        case 17: return RGBColor(109, 109, 109);
        case 20: return clWhite;
        default: return RGBColor(240, 240, 240);
    }
}

// group is an out value: Active for every index except 17 (clGrayText), which reads the Disabled
// group's text colour.
QPalette::ColorRole RoleOf(int index, QPalette::ColorGroup& group) {
    group = QPalette::Active;
    switch (index) {
        case 5: return QPalette::Base;
        case 8: return QPalette::Text;
        case 13: return QPalette::Highlight;
        case 14: return QPalette::HighlightedText;
        case 16: return QPalette::Dark;
        case 17: group = QPalette::Disabled; return QPalette::Text;
        case 18: return QPalette::ButtonText;
        case 20: return QPalette::Light;
        case 15: return QPalette::Button;
        default: return QPalette::Window;
    }
}
}  // namespace

TColor ColorToRGB(TColor color) {
    if (color == clNone || color == clDefault) color = clBtnFace;
    // A value whose top byte is not 0xFF is plain RGB, returned with its top byte masked off;
    // clBlue 0xFF0000 comes back unchanged.
    if ((static_cast<std::uint32_t>(color) & 0xFF000000u) != 0xFF000000u) return color & 0xFFFFFF;
    int index = color & 0xFF;
    // QGuiApplication::palette needs a GUI application, so a bare QCoreApplication, or none at
    // all, gets the fixed defaults.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return DefaultSystemColor(index);
    QPalette::ColorGroup group;
    QPalette::ColorRole role = RoleOf(index, group);
    return FromQColor(QGuiApplication::palette().color(group, role));
}

QColor ToQColor(TColor color) {
    TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& c) { return RGBColor(c.red(), c.green(), c.blue()); }

// Size 8 gives 8 * 96 / 72 = 10.67, which rounds to 11, so Height is -11.
int TFont::Height() const { return -static_cast<int>(std::lround(Size * 96.0 / 72.0)); }

QFont TFont::ToQFont() const {
    QFont f = Name.empty() ? QGuiApplication::font() : QFont(QString::fromStdString(Name));
    // setPixelSize needs a positive size, so a Size of 0 becomes 1 pixel.
    f.setPixelSize(std::max(1, std::abs(Height())));
    f.setBold(Style & fsBold);
    f.setItalic(Style & fsItalic);
    f.setUnderline(Style & fsUnderline);
    f.setStrikeOut(Style & fsStrikeOut);
    return f;
}
