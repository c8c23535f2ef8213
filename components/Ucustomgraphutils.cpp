/*
 * Colour and picture helpers. GreyColor, GreyBitmap and DisabledImages give colours, bitmaps and
 * image lists a greyed, disabled look. The other helpers do bilinear resizing, rotation and
 * partial greyscale of PNG images. The resize and rotate routines read source pixels as 32-bit
 * values through At and Channel and blend each channel in floating point. They round with
 * RoundHalfEven, clamp with ClampByte, then build a new TPngImage and Assign it over the caller's
 * picture only at the end. Only RGB and RGBA pictures are accepted for resizing and rotation.
 */
#include "Ucustomgraphutils.h"

#include <QColor>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "Exceptions.h"

namespace {
const char* const kColourTypeMessage = "Only COLOR_RGBALPHA and COLOR_RGB formats are supported";

// Round to nearest with ties to even, whatever the rounding mode in force.
template <class F>
F RoundHalfEven(F v) {
    // Example: 2.5 gives 2 and 3.5 gives 4. For -0.5, floor is -1 and d is 0.5; -1 is odd, so the
    // result is 0. 1.2 has d below 0.5 and gives 1.
    F r = std::floor(v);
    F d = v - r;
    if (d > F(0.5)) return r + 1;
    if (d < F(0.5)) return r;
    return std::fmod(r, F(2)) == 0 ? r : r + 1;
}

void CheckColourType(const TPngImage& picture) {
    if (picture.ColorType() != COLOR_RGB && picture.ColorType() != COLOR_RGBALPHA) throw Exception(kColourTypeMessage);
}

// Channel index 0 to 3 maps to blue, green, red, alpha, and Pixel reverses the same order. Without
// alpha, Pixel writes 255.
int Channel(QRgb p, int c) {
    switch (c) {
        case 0: return qBlue(p);
        case 1: return qGreen(p);
        case 2: return qRed(p);
        default: return qAlpha(p);
    }
}

QRgb Pixel(const int v[4], bool alpha) { return qRgba(v[2], v[1], v[0], alpha ? v[3] : 255); }

// Reads the scan line as QRgb values, so the image must hold 32 bits per pixel.
QRgb At(const QImage& image, int x, int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]; }
}  // namespace

TColor GreyColor(TColor color) {
    TColor rgb = ColorToRGB(color);
    // The average is halved and raised by 96, so every result lies between 96 (black) and 223
    // (white, 255/2 + 96).
    int g = ((GetRValue(rgb) + GetGValue(rgb) + GetBValue(rgb)) / 3) / 2 + 96;
    return RGBColor(g, g, g);
}

void GreyBitmap(QImage& bitmap) {
    for (int x = 0; x < bitmap.width(); ++x)
        for (int y = 0; y < bitmap.height(); ++y) {
            QRgb p = bitmap.pixel(x, y);
            TColor g = GreyColor(RGBColor(qRed(p), qGreen(p), qBlue(p)));
            // Only the colour channels are greyed; each pixel keeps its own alpha.
            bitmap.setPixel(x, y, qRgba(GetRValue(g), GetGValue(g), GetBValue(g), qAlpha(p)));
        }
}

TImageList* DisabledImages(TImageList* source) {
    // A new list with the source's owner; the caller receives the pointer.
    auto* result = new TImageList(source->Owner());
    result->ColorDepth = source->ColorDepth;
    result->SetSize(source->Width(), source->Height());
    result->Clear();
    const TColor background = 0xA4A0A0;
    for (int i = 0; i < source->Count(); ++i) {
        QImage work(source->Width(), source->Height(), QImage::Format_ARGB32);
        work.fill(ToQColor(background));
        // The image is drawn over the background fill. The fill, greyed by GreyColor like every
        // pixel, is then the mask colour, so pixels left unpainted become transparent.
        source->GetBitmap(i, work);
        GreyBitmap(work);
        result->AddMasked(work, GreyColor(background));
    }
    return result;
}

void SmoothResizePng(TPngImage& picture, int newWidth, int newHeight) {
    CheckColourType(picture);
    if (newWidth < 1 || newHeight < 1 || picture.Empty()) throw Exception("Invalid picture size");
    const QImage& old = picture.Image();
    const int ow = old.width(), oh = old.height();
    const bool alpha = picture.ColorType() == COLOR_RGBALPHA;
    TPngImage result;
    result.CreateBlank(picture.ColorType(), 8, newWidth, newHeight);
    QImage& out = result.Image();
    // A source one pixel wide or high has no second column or row to blend
    // with: every new pixel then lies on the first one.
    const float sx = ow > 1 ? static_cast<float>(newWidth) / static_cast<float>(ow - 1) : 1.0f;
    const float sy = oh > 1 ? static_cast<float>(newHeight) / static_cast<float>(oh - 1) : 1.0f;
    for (int y = 0; y < newHeight; ++y) {
        const float fy = oh > 1 ? static_cast<float>(y) / sy : 0.0f;
        const int y0 = static_cast<int>(fy);
        const float wy[2] = {1.0f - (fy - static_cast<float>(y0)), fy - static_cast<float>(y0)};
        // The second neighbour is clamped, so the last row or column blends with itself.
        const int ys[2] = {ClampRange(y0, 0, oh - 1), ClampRange(y0 + 1, 0, oh - 1)};
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < newWidth; ++x) {
            const float fx = ow > 1 ? static_cast<float>(x) / sx : 0.0f;
            const int x0 = static_cast<int>(fx);
            const float wx[2] = {1.0f - (fx - static_cast<float>(x0)), fx - static_cast<float>(x0)};
            const int xs[2] = {ClampRange(x0, 0, ow - 1), ClampRange(x0 + 1, 0, ow - 1)};
            int v[4] = {0, 0, 0, 255};
            for (int c = 0; c < (alpha ? 4 : 3); ++c) {
                float sum = 0.0f;
                for (int i = 0; i < 2; ++i)
                    for (int j = 0; j < 2; ++j)
                        sum += wx[i] * wy[j] * static_cast<float>(Channel(At(old, xs[i], ys[j]), c));
                // The four weights sum to 1, so the sum stays in 0..255 apart from float error,
                // which ClampByte absorbs.
                v[c] = ClampByte(static_cast<int>(RoundHalfEven(sum)));
            }
            line[x] = Pixel(v, alpha);
        }
    }
    picture.Assign(result);
}

void RotatedSize(const TPngImage& picture, long double angle, int& width, int& height) {
    // Degrees to radians; the box is |w·cos| + |h·sin| wide and |w·sin| + |h·cos| high.
    const long double a = angle * 2 * std::numbers::pi_v<long double> / 360;
    const long double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    // A residue of the sine or cosine of a right angle must not add a pixel.
    auto ceil = [](long double v) {
        long double t = std::trunc(v);
        // Example: at 90° a 100x50 picture gives 50x100; a plain ceiling of the tiny cosine
        // residue could give 51 or 101.
        return static_cast<int>(t) + (v - t > 1e-9L ? 1 : 0);
    };
    width = ceil(picture.Width() * c + picture.Height() * s);
    height = ceil(picture.Width() * s + picture.Height() * c);
}

void SmoothRotate(TPngImage& picture, long double angle) {
    CheckColourType(picture);
    // The angle is checked before the picture size, so an empty picture with a NaN angle reports
    // the angle.
    if (!std::isfinite(angle)) throw Exception("Invalid rotation angle");
    if (picture.Empty()) throw Exception("Invalid picture size");
    const QImage& old = picture.Image();
    const int ow = old.width(), oh = old.height();
    const bool alpha = picture.ColorType() == COLOR_RGBALPHA;
    int nw = 0, nh = 0;
    RotatedSize(picture, angle, nw, nh);
    TPngImage result;
    result.CreateBlank(picture.ColorType(), 8, nw, nh);
    QImage& out = result.Image();
    // dx and dy place the source centred in the larger canvas; with nw 50 and ow 100, dx is -25.
    const int cx = nw / 2, cy = nh / 2, dx = (nw - ow) / 2, dy = (nh - oh) / 2;
    const long double t = -angle * std::numbers::pi_v<long double> / 180;
    const long double sn = std::sin(t), cs = std::cos(t);
    for (int y = 0; y < nh; ++y) {
        // Doubled coordinates with +1 address pixel centres, so the rotation about the canvas
        // centre is done on whole numbers before halving back.
        const long double y2 = 2.0L * (y - cy) + 1;
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < nw; ++x) {
            const long double x2 = 2.0L * (x - cx) + 1;
            const long double u = (x2 * cs - y2 * sn - 1) / 2 + cx - dx;
            const long double v = (x2 * sn + y2 * cs - 1) / 2 + cy - dy;
            const long double ru = RoundHalfEven(u), rv = RoundHalfEven(v);
            // Destination pixels whose rounded source falls outside the picture keep the blank
            // value CreateBlank gave them.
            if (!(ru >= 0 && ru < ow && rv >= 0 && rv < oh)) continue;
            const int x0 = static_cast<int>(ru), y0 = static_cast<int>(rv);
            // fx and fy are offsets from the rounded source pixel, not from a floor, so they can
            // be negative.
            const long double fx = u - x0, fy = v - y0;
            const int x1 = ClampRange(x0 + 1, 0, ow - 1), y1 = ClampRange(y0 + 1, 0, oh - 1);
            int out4[4] = {0, 0, 0, 255};
            for (int c = 0; c < (alpha ? 4 : 3); ++c) {
                const long double p00 = Channel(At(old, x0, y0), c), p10 = Channel(At(old, x1, y0), c);
                const long double p01 = Channel(At(old, x0, y1), c), p11 = Channel(At(old, x1, y1), c);
                const long double top = (p10 - p00) * fx + p00;
                const long double bottom = (p11 - p01) * fx + p01;
                out4[c] = ClampByte(static_cast<int>(RoundHalfEven((bottom - top) * fy + top)));
            }
            line[x] = Pixel(out4, alpha);
        }
    }
    picture.Assign(result);
}

void GreyPixel(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue, std::uint8_t amount) {
    // Luma weights 0.3, 0.59 and 0.11 give the grey level the channels move toward.
    const auto grey = static_cast<std::uint8_t>(RoundHalfEven(0.3 * red + 0.59 * green + 0.11 * blue));
    auto move = [&](std::uint8_t channel) {
        // The channel keeps (255 − amount)/256 and gains (amount + 1)/256 of grey. At amount 255
        // the first term is 0 and the result is the grey itself. At amount 0, a channel of 200
        // with grey 100 gives 199 + 0, which is 199.
        double v = RoundHalfEven(channel / 256.0 * (255 - amount)) + RoundHalfEven(grey / 256.0 * (amount + 1));
        return ClampByte(static_cast<int>(v));  // white at a middle amount sums to 256
    };
    red = move(red);
    green = move(green);
    blue = move(blue);
}

void MakePngGrayscale(TPngImage& picture, std::uint8_t amount) {
    const int type = picture.ColorType();
    // Pictures that are already grey, and empty ones, are left untouched.
    if (type == COLOR_GRAYSCALE || type == COLOR_GRAYSCALEALPHA || picture.Empty()) return;
    QImage& image = picture.Image();
    auto grey = [amount](QRgb p) {
        std::uint8_t r = static_cast<std::uint8_t>(qRed(p)), g = static_cast<std::uint8_t>(qGreen(p)),
                     b = static_cast<std::uint8_t>(qBlue(p));
        GreyPixel(r, g, b, amount);
        return qRgba(r, g, b, qAlpha(p));
    };
    if (type == COLOR_PALETTE) {
        QList<QRgb> table = image.colorTable();
        // Only the colour table is rewritten, capped at 256 entries; the pixel indices stay as
        // they are.
        if (table.size() > 256) table.resize(256);
        for (QRgb& entry : table) entry = grey(entry);
        image.setColorTable(table);
        return;
    }
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Alpha passes through unchanged, since grey rebuilds each pixel with qAlpha(p).
        for (int x = 0; x < image.width(); ++x) line[x] = grey(line[x]);
    }
}

int ClampRange(int value, int lower, int upper) { return value < lower ? lower : value > upper ? upper : value; }

// Example: 256 gives 255 and -3 gives 0.
std::uint8_t ClampByte(int value) { return static_cast<std::uint8_t>(ClampRange(value, 0, 255)); }
