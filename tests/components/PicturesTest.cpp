// The picture functions against hand-computed pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Ucustomgraphutils.h"

namespace {
TPngImage Png(int colorType, int w, int h) {
    TPngImage p;
    p.CreateBlank(colorType, 8, w, h);
    return p;
}

// A 2 x 2 picture with red 0, 100 / 200, 44, green 7, blue 255, 255 / 0, 0
// and alpha 255, 0 / 255, 0.
TPngImage TwoByTwo(int colorType) {
    TPngImage p = Png(colorType, 2, 2);
    p.Image().setPixel(0, 0, qRgba(0, 7, 255, 255));
    p.Image().setPixel(1, 0, qRgba(100, 7, 255, 0));
    p.Image().setPixel(0, 1, qRgba(200, 7, 0, 255));
    p.Image().setPixel(1, 1, qRgba(44, 7, 0, 0));
    return p;
}

std::string ThrownBy(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(nothing)";
}
}  // namespace

TEST(PicturesTest, ResizeTwoByTwoToFourByFourIsBilinear) {
    // red = 100 fx + 200 fy - 256 fx fy with f = 0, 1/4, 1/2, 3/4: exact in single precision.
    const int red[4][4] = {{0, 25, 50, 75}, {50, 59, 68, 77}, {100, 93, 86, 79}, {150, 127, 104, 81}};
    // blue = 255 (1 - fy), alpha = 255 (1 - fx); 127.5 is a tie and goes to the even 128.
    const int falling[4] = {255, 191, 128, 64};
    for (int type : {COLOR_RGB, COLOR_RGBALPHA}) {
        TPngImage p = TwoByTwo(type);
        SmoothResizePng(p, 4, 4);
        ASSERT_EQ(p.Width(), 4);
        ASSERT_EQ(p.Height(), 4);
        EXPECT_EQ(p.ColorType(), type);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                QRgb px = p.Image().pixel(x, y);
                EXPECT_EQ(qRed(px), red[y][x]) << x << "," << y;
                EXPECT_EQ(qGreen(px), 7);
                EXPECT_EQ(qBlue(px), falling[y]) << x << "," << y;
                EXPECT_EQ(qAlpha(px), type == COLOR_RGBALPHA ? falling[x] : 255) << x << "," << y;
            }
    }
}

TEST(PicturesTest, ResizeOfAOnePixelWideSourceStaysInside) {
    TPngImage p = Png(COLOR_RGB, 1, 2);
    p.Image().setPixel(0, 0, qRgb(0, 0, 0));
    p.Image().setPixel(0, 1, qRgb(200, 0, 0));
    SmoothResizePng(p, 3, 4);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 4; ++y) EXPECT_EQ(qRed(p.Image().pixel(x, y)), 50 * y) << x << "," << y;

    TPngImage dot = Png(COLOR_RGBALPHA, 1, 1);
    dot.Image().setPixel(0, 0, qRgba(1, 2, 3, 4));
    SmoothResizePng(dot, 5, 5);
    EXPECT_EQ(dot.Image().pixel(4, 4), qRgba(1, 2, 3, 4));
}

TEST(PicturesTest, ResizeAndRotateRefuseWhatTheyCannotDoAndKeepThePicture) {
    TPngImage p = TwoByTwo(COLOR_RGB);
    QImage before = p.Image();
    EXPECT_EQ(ThrownBy([&] { SmoothResizePng(p, 0, 4); }), "Invalid picture size");
    EXPECT_EQ(ThrownBy([&] { SmoothResizePng(p, 4, -1); }), "Invalid picture size");
    for (long double angle :
         {std::numeric_limits<long double>::infinity(), std::numeric_limits<long double>::quiet_NaN()})
        EXPECT_EQ(ThrownBy([&] { SmoothRotate(p, angle); }), "Invalid rotation angle");
    EXPECT_EQ(p.Image(), before);
    for (int type : {COLOR_PALETTE, COLOR_GRAYSCALE}) {
        TPngImage other = Png(type, 3, 3);
        EXPECT_EQ(ThrownBy([&] { SmoothResizePng(other, 4, 4); }),
                  "Only COLOR_RGBALPHA and COLOR_RGB formats are supported");
        EXPECT_EQ(ThrownBy([&] { SmoothRotate(other, 10); }),
                  "Only COLOR_RGBALPHA and COLOR_RGB formats are supported");
        EXPECT_EQ(other.Width(), 3);
    }
}

TEST(PicturesTest, RotationByZeroIsTheIdentity) {
    for (int type : {COLOR_RGB, COLOR_RGBALPHA}) {
        TPngImage p = Png(type, 5, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) p.Image().setPixel(x, y, qRgba(x * 50, y * 90, 255 - x * y * 10, 40 + x * 40));
        QImage before = p.Image();
        SmoothRotate(p, 0);
        EXPECT_EQ(p.Image(), before);
    }
}

TEST(PicturesTest, RotationByNinetyTurnsColumnsIntoRows) {
    TPngImage p = Png(COLOR_RGBALPHA, 40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) p.Image().setPixel(x, y, qRgba(x * 6, y * 12, 77, 200));
    TPngImage old = p;
    SmoothRotate(p, 90);
    ASSERT_EQ(p.Width(), 20);
    ASSERT_EQ(p.Height(), 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(p.Image().pixel(x, y), old.Image().pixel(y, 19 - x)) << x << "," << y;
}

TEST(PicturesTest, RotatedSizeIgnoresResiduesAndRoundsFractionsUp) {
    struct Case {
        long double angle;
        int w, h;
    } cases[] = {{0, 40, 20}, {90, 20, 40}, {180, 40, 20}, {-90, 20, 40}, {270, 20, 40}, {45, 43, 43}, {30, 45, 38}};
    TPngImage p = Png(COLOR_RGB, 40, 20);
    for (const Case& c : cases) {
        int w = 0, h = 0;
        RotatedSize(p, c.angle, w, h);
        EXPECT_EQ(w, c.w) << static_cast<double>(c.angle);
        EXPECT_EQ(h, c.h) << static_cast<double>(c.angle);
    }
    // The corners that no source pixel reaches stay blank.
    TPngImage q = Png(COLOR_RGBALPHA, 40, 20);
    q.Image().fill(qRgba(255, 255, 255, 255));
    SmoothRotate(q, 45);
    EXPECT_EQ(q.Image().pixel(0, 0), 0u);
    EXPECT_EQ(q.Image().pixel(21, 21), qRgba(255, 255, 255, 255));
}

TEST(PicturesTest, GreyColorHalvesTheMeanAndLiftsIt) {
    EXPECT_EQ(GreyColor(clWhite), RGBColor(223, 223, 223));
    EXPECT_EQ(GreyColor(clBlack), RGBColor(96, 96, 96));
    EXPECT_EQ(GreyColor(0xA4A0A0), RGBColor(176, 176, 176));
    EXPECT_EQ(GreyColor(clBtnFace), GreyColor(ColorToRGB(clBtnFace)));
}

TEST(PicturesTest, GreyPixelMovesEachChannelTowardsItsGrey) {
    struct Case {
        int r, g, b, amount, er, eg, eb;
    } cases[] = {
        {255, 0, 0, 255, 76, 76, 76},         // grey = round(76.5), ties to even
        {255, 255, 255, 127, 255, 255, 255},  // 128 + 128 stays white instead of wrapping to 0
        {255, 255, 255, 255, 255, 255, 255}, {0, 0, 0, 255, 0, 0, 0},
        {200, 100, 50, 0, 199, 100, 50},  // amount 0: within one step
        {0, 0, 255, 128, 14, 14, 141},    // grey 28: 0 + round(14.11); round(126.5039) + 14
    };
    for (const Case& c : cases) {
        std::uint8_t r = c.r, g = c.g, b = c.b;
        GreyPixel(r, g, b, static_cast<std::uint8_t>(c.amount));
        EXPECT_EQ(r, c.er) << c.r << " " << c.g << " " << c.b << " " << c.amount;
        EXPECT_EQ(g, c.eg);
        EXPECT_EQ(b, c.eb);
    }
}

TEST(PicturesTest, MakePngGrayscaleGreysColoursAndPalettesButNotGreyPicturesOrAlpha) {
    TPngImage rgba = Png(COLOR_RGBALPHA, 2, 1);
    rgba.Image().setPixel(0, 0, qRgba(255, 0, 0, 100));
    rgba.Image().setPixel(1, 0, qRgba(255, 255, 255, 255));
    MakePngGrayscale(rgba, 255);
    EXPECT_EQ(rgba.Image().pixel(0, 0), qRgba(76, 76, 76, 100));
    MakePngGrayscale(rgba, 127);
    EXPECT_EQ(rgba.Image().pixel(1, 0), qRgba(255, 255, 255, 255));

    TPngImage palette = Png(COLOR_PALETTE, 2, 1);
    palette.Image().setColorTable({qRgb(255, 0, 0), qRgba(0, 0, 255, 10)});
    palette.Image().setPixel(1, 0, 1);
    MakePngGrayscale(palette, 255);
    EXPECT_EQ(palette.Image().colorTable()[0], qRgb(76, 76, 76));
    EXPECT_EQ(palette.Image().colorTable()[1], qRgba(28, 28, 28, 10));
    EXPECT_EQ(palette.Image().pixelIndex(1, 0), 1);

    TPngImage grey = Png(COLOR_GRAYSCALE, 2, 1);
    grey.Image().setPixel(0, 0, 200);
    QImage before = grey.Image();
    MakePngGrayscale(grey, 255);
    EXPECT_EQ(grey.Image(), before);
}

TEST(PicturesTest, DisabledImagesAreGreyWithTheFormerBackgroundTransparent) {
    TComponent owner;
    TImageList source(4, 2, &owner);
    source.ColorDepth = 24;
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 1, qRgb(255, 255, 255));
    source.Add(image);
    source.Add(image);
    TImageList* grey = DisabledImages(&source);
    EXPECT_EQ(grey->Owner(), &owner);
    EXPECT_EQ(grey->ColorDepth, 24);
    EXPECT_EQ(grey->Width(), 4);
    EXPECT_EQ(grey->Height(), 2);
    ASSERT_EQ(grey->Count(), 2);
    EXPECT_EQ(grey->Image(1).pixel(0, 0), qRgb(138, 138, 138));  // (255 div 3) div 2 + 96
    EXPECT_EQ(grey->Image(1).pixel(1, 1), qRgb(223, 223, 223));
    EXPECT_EQ(qAlpha(grey->Image(1).pixel(3, 0)), 0);
}
