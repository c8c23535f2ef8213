// Colours, fonts, PNG pictures, image lists and the coloured button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QEnterEvent>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>

#include "BitBtnWithColor.h"
#include "Graphics.h"
#include "ImageList.h"
#include "PngImage.h"
#include "Resample.h"
#include "TempFolders.h"

namespace {
// Serialises the image to PNG bytes in memory, as the string that TPngImage::LoadFromBytes takes.
std::string Encode(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data.toStdString();
}

// For an indexed image, the colour goes into entry 0 of a two-entry colour table and every pixel
// gets index 0. Other formats are filled with the colour directly.
QImage Filled(int w, int h, QImage::Format format, QColor c) {
    QImage image(w, h, format);
    if (format == QImage::Format_Indexed8) {
        image.setColorTable({c.rgba(), qRgb(0, 0, 255)});
        image.fill(0);
    } else {
        image.fill(c);
    }
    return image;
}
}  // namespace

TEST(GraphicsTest, ColorsAreBgrAndSystemColorsResolve) {
    // Red goes in the low byte: 218 is 0xDA, 193 is 0xC1 and 18 is 0x12, giving 0x12C1DA.
    EXPECT_EQ(RGBColor(218, 193, 18), 0x12C1DA);
    EXPECT_EQ(GetRValue(0x12C1DA), 218);
    EXPECT_EQ(GetBValue(0x12C1DA), 18);
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456);
    EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
    // System colours resolve through the application palette, and clNone resolves like clBtnFace.
    EXPECT_EQ(ColorToRGB(clBtnFace), FromQColor(QApplication::palette().color(QPalette::Button)));
    EXPECT_EQ(ColorToRGB(clNone), ColorToRGB(clBtnFace));
    EXPECT_EQ(ColorToRGB(clWindowText), FromQColor(QApplication::palette().color(QPalette::Text)));
}

TEST(GraphicsTest, FontHeightIsNegativePixelsAt96Dpi) {
    TFont f;
    EXPECT_EQ(f.Height(), -11);
    f.Size = 18;
    f.Style = fsBold;
    // At 96 dpi, 18 points is 18 * 96 / 72 = 24 pixels, reported as the negative height -24.
    EXPECT_EQ(f.Height(), -24);
    QFont q = f.ToQFont();
    EXPECT_EQ(q.pixelSize(), 24);
    EXPECT_TRUE(q.bold());
}

TEST(GraphicsTest, PngKeepsItsHeaderColourTypeAndDepth) {
    // Each case gives the format written, the colour type and bit depth the PNG header must
    // report, and the QImage format held after loading. A 16-bit RGBA image reports depth 16 but
    // is held as ARGB32.
    struct Case {
        QImage::Format written;
        int colorType, bitDepth;
        QImage::Format held;
    } cases[] = {
        {QImage::Format_ARGB32, COLOR_RGBALPHA, 8, QImage::Format_ARGB32},
        {QImage::Format_RGB32, COLOR_RGB, 8, QImage::Format_RGB32},
        {QImage::Format_Indexed8, COLOR_PALETTE, 8, QImage::Format_Indexed8},
        {QImage::Format_Grayscale8, COLOR_GRAYSCALE, 8, QImage::Format_Grayscale8},
        {QImage::Format_RGBA64, COLOR_RGBALPHA, 16, QImage::Format_ARGB32},
    };
    for (const Case& c : cases) {
        TPngImage png;
        png.LoadFromBytes(Encode(Filled(3, 2, c.written, QColor(200, 100, 50, 128))));
        EXPECT_EQ(png.ColorType(), c.colorType) << c.written;
        EXPECT_EQ(png.BitDepth(), c.bitDepth) << c.written;
        EXPECT_EQ(png.Image().format(), c.held) << c.written;
        EXPECT_EQ(png.Width(), 3);
        EXPECT_EQ(png.Height(), 2);
    }
    // Sixteen bits per channel are read as the top 8 bits.
    TPngImage deep;
    deep.LoadFromBytes(Encode(Filled(1, 1, QImage::Format_RGBA64, QColor(200, 100, 50, 255))));
    EXPECT_EQ(deep.Image().pixel(0, 0), qRgba(200, 100, 50, 255));
}

TEST(GraphicsTest, BrokenPngLeavesThePictureAsItWas) {
    TempFolders folders;
    std::string good = Encode(Filled(2, 2, QImage::Format_ARGB32, Qt::red));
    TPngImage png;
    png.LoadFromBytes(good);
    // The bad inputs are empty bytes, text that is not a PNG, a PNG cut after 40 bytes, and a PNG
    // whose first chunk type, after the 8-byte signature and 4-byte length at offset 12, is
    // renamed so no IHDR chunk is found.
    for (std::string bad : {std::string(), std::string("not a png at all, not at all, no no no"), good.substr(0, 40),
                            Encode(Filled(2, 2, QImage::Format_RGB32, Qt::red)).replace(12, 4, "IHDX")}) {
        EXPECT_THROW(png.LoadFromBytes(bad), EInvalidGraphic);
        // After each failure the earlier 2x2 RGBA picture is still held.
        EXPECT_EQ(png.Width(), 2);
        EXPECT_EQ(png.ColorType(), COLOR_RGBALPHA);
    }
    try {
        png.LoadFromFile(folders.Path("missing.png"));
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "No se puede abrir la imagen " + folders.Path("missing.png"));
    }
    // Written whole and read back the same.
    png.SaveToFile(folders.Path("copy.png"));
    TPngImage again;
    again.LoadFromFile(folders.Path("copy.png"));
    EXPECT_EQ(again.Image(), png.Image());
    EXPECT_THROW(png.SaveToFile(folders.Path("no/such/folder/x.png")), EFCreateError);
}

TEST(GraphicsTest, ImageListMasksAndDrawsOverABitmap) {
    TComponent owner;
    auto* list = new TImageList(4, 2, &owner);
    QImage image = Filled(5, 3, QImage::Format_RGB32, Qt::green);
    // The magenta corner pixel matches the mask colour, so AddMasked makes it transparent.
    image.setPixel(0, 0, qRgb(255, 0, 255));
    EXPECT_EQ(list->AddMasked(image, RGBColor(255, 0, 255)), 0);
    EXPECT_EQ(list->Add(Filled(2, 2, QImage::Format_ARGB32, Qt::blue)), 1);
    EXPECT_EQ(list->Count(), 2);
    // The 5x3 image is cut to the list's 4x2 size.
    EXPECT_EQ(list->Image(0).size(), QSize(4, 2));  // cut to the list's size
    EXPECT_EQ(qAlpha(list->Image(0).pixel(0, 0)), 0);
    EXPECT_EQ(list->Image(0).pixel(1, 0), qRgb(0, 255, 0));
    // The 2x2 image fills only part of its 4x2 cell, so pixel (3,1) lies beyond it.
    EXPECT_EQ(qAlpha(list->Image(1).pixel(3, 1)), 0);  // the cell beyond a smaller image is transparent

    QImage bitmap(4, 2, QImage::Format_ARGB32);
    bitmap.fill(qRgb(10, 20, 30));
    // GetBitmap draws over the bitmap's existing pixels instead of replacing them.
    ASSERT_TRUE(list->GetBitmap(0, bitmap));
    EXPECT_EQ(bitmap.pixel(0, 0), qRgb(10, 20, 30));  // the masked pixel shows what was there
    EXPECT_EQ(bitmap.pixel(3, 1), qRgb(0, 255, 0));
    // An index past the end makes GetBitmap return false, while Image(-1) throws ERangeError.
    EXPECT_FALSE(list->GetBitmap(2, bitmap));
    EXPECT_THROW(list->Image(-1), ERangeError);
    // Changing the size empties the list.
    list->SetSize(8, 8);
    EXPECT_EQ(list->Count(), 0);
}

TEST(GraphicsTest, ButtonCentresGlyphAndCaptionByLayout) {
    TBitBtnWithColor b;
    b.resize(100, 80);
    QImage glyph = Filled(20, 10, QImage::Format_ARGB32, Qt::red);
    b.SetGlyph(glyph);
    b.SetSpacing(4);
    b.SetCaption("Ab");
    QFontMetrics fm(b.font());
    QSize ts = fm.boundingRect(QRect(0, 0, 96, 100000), Qt::AlignHCenter, "Ab").size();

    b.SetLayout(blGlyphTop);
    // Glyph, spacing and caption form one block centred vertically: (80 - (10 + 4 + caption
    // height)) / 2. The glyph's x is (100 - 20) / 2 = 40, and the caption starts 10 + 4 = 14 below
    // the top.
    int top = (80 - (10 + 4 + ts.height())) / 2;
    EXPECT_EQ(b.GlyphRect(), QRect(40, top, 20, 10));
    EXPECT_EQ(b.CaptionRect().top(), top + 14);

    b.SetLayout(blGlyphBottom);
    EXPECT_EQ(b.CaptionRect().top(), top);
    EXPECT_EQ(b.GlyphRect().top(), top + ts.height() + 4);

    b.SetLayout(blGlyphLeft);
    int left = (100 - (20 + 4 + ts.width())) / 2;
    // With the glyph to the left, its y is (80 - 10) / 2 = 35, and the caption starts 20 + 4 = 24
    // to its right.
    EXPECT_EQ(b.GlyphRect(), QRect(left, 35, 20, 10));
    EXPECT_EQ(b.CaptionRect().left(), left + 24);

    b.SetMargin(3);
    // A margin pins the glyph 3 pixels from the edge it sits on. On the right that gives 100 - 3 -
    // 20 = 77.
    EXPECT_EQ(b.GlyphRect().left(), 3);
    b.SetLayout(blGlyphRight);
    EXPECT_EQ(b.GlyphRect().left(), 100 - 3 - 20);

    // No caption: no spacing either; the glyph alone is centred.
    b.SetMargin(-1);
    b.SetCaption("");
    b.SetLayout(blGlyphTop);
    EXPECT_EQ(b.GlyphRect(), QRect(40, 35, 20, 10));
}

TEST(GraphicsTest, ButtonWrapsItsCaptionAtLineFeedsAndIgnoresCarriageReturns) {
    TBitBtnWithColor b;
    b.resize(200, 80);
    b.SetWordWrap(true);
    b.SetCaption("Uno");
    int one = b.CaptionRect().height();
    b.SetCaption("Uno\r\nDos");
    // "\r\n" gives a second line. One pixel of slack allows for line heights that do not add up
    // exactly.
    EXPECT_GE(b.CaptionRect().height(), 2 * one - 1);
    QString carriage = "Uno\rDos";
    b.SetCaption(carriage);
    // A lone carriage return does not break the line.
    EXPECT_EQ(b.CaptionRect().height(), one);
}

TEST(GraphicsTest, ButtonPaintsItsColourTheGlyphAndTheHotImage) {
    TBitBtnWithColor b;
    b.resize(30, 20);
    b.SetColor(RGBColor(218, 193, 18));
    QImage half(30, 20, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) half.setPixel(x, y, qRgb(0, 0, 255));
    b.SetGlyph(half);
    QImage shot = b.grab().toImage();
    // Only RGB is compared, not alpha. The left ten columns show the blue glyph, and its
    // transparent part shows the button colour.
    EXPECT_EQ(shot.pixel(5, 5) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFFu);
    EXPECT_EQ(shot.pixel(20, 5) & 0xFFFFFF, qRgb(218, 193, 18) & 0xFFFFFFu);

    TImageList images(30, 20);
    images.Add(Filled(30, 20, QImage::Format_ARGB32, Qt::green));
    images.Add(Filled(30, 20, QImage::Format_ARGB32, Qt::yellow));
    // The glyph is cleared so the button draws from the image list. It shows ImageIndex at rest
    // and HotImageIndex once the pointer enters.
    b.SetGlyph(QImage());
    b.SetImages(&images);
    b.ImageIndex = 0;
    b.HotImageIndex = 1;
    EXPECT_EQ(b.grab().toImage().pixel(15, 10) & 0xFFFFFF, 0x00FF00u);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&b, &enter);
    EXPECT_EQ(b.grab().toImage().pixel(15, 10) & 0xFFFFFF, 0xFFFF00u);
}

TEST(GraphicsTest, MitchellStretchKeepsFlatColoursAndEdges) {
    QImage flat(37, 23, QImage::Format_RGB32);
    flat.fill(qRgb(18, 193, 218));
    // A flat colour must stay exact when shrinking, when enlarging, and down to a single pixel.
    for (QSize to : {QSize(10, 7), QSize(80, 50), QSize(1, 1)}) {
        QImage out = StretchMitchell(flat, to.width(), to.height());
        ASSERT_EQ(out.size(), to);
        for (int y = 0; y < to.height(); ++y)
            for (int x = 0; x < to.width(); ++x) ASSERT_EQ(out.pixel(x, y), qRgb(18, 193, 218));
    }
    QImage halves(40, 10, QImage::Format_RGB32);
    halves.fill(Qt::white);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) halves.setPixel(x, y, qRgb(0, 0, 0));
    // Halving a half-black, half-white picture must leave its outer columns pure black and pure
    // white.
    QImage out = StretchMitchell(halves, 20, 5);
    EXPECT_EQ(out.pixel(0, 2), qRgb(0, 0, 0));
    EXPECT_EQ(out.pixel(19, 2), qRgb(255, 255, 255));
    // A zero width gives a null image.
    EXPECT_TRUE(StretchMitchell(halves, 0, 5).isNull());
}

TEST(GraphicsTest, PictureBeyondTheAllocationLimitIsRefused) {
    QImage big(1200, 1000, QImage::Format_ARGB32);
    big.fill(Qt::red);
    const std::string bytes = Encode(big);
    const int limit = QImageReader::allocationLimit();
    // A 1200x1000 ARGB32 picture needs 4,800,000 bytes, beyond a 1 MB limit. The load is refused
    // and the picture stays empty, and the old limit is restored before the load that succeeds.
    QImageReader::setAllocationLimit(1);  // megabytes
    TPngImage png;
    EXPECT_THROW(png.LoadFromBytes(bytes), EInvalidGraphic);
    EXPECT_TRUE(png.Empty());
    QImageReader::setAllocationLimit(limit);
    png.LoadFromBytes(bytes);
    EXPECT_EQ(png.Width(), 1200);
}

// The handlers themselves: the application hands drag events to the drag's current target only.
struct DragProbe : TBitBtnWithColor {
    using TBitBtnWithColor::dragEnterEvent;
    using TBitBtnWithColor::dragMoveEvent;
    using TBitBtnWithColor::dropEvent;
};

// Setting OnDragOver turns acceptDrops on. The callback's bool decides whether enter and move
// events are accepted, each position reaches the callbacks as x and y, and a drop is accepted and
// reported.
TEST(GraphicsTest, ButtonAsksItsDragCallbacks) {
    DragProbe b;
    b.resize(50, 40);
    EXPECT_FALSE(b.acceptDrops());
    bool accept = false;
    std::vector<std::pair<int, int>> over, dropped;
    b.SetOnDragOver([&](QObject* sender, QObject*, int x, int y, bool& a) {
        EXPECT_EQ(sender, &b);
        over.emplace_back(x, y);
        a = accept;
    });
    b.SetOnDragDrop([&](QObject*, QObject*, int x, int y) { dropped.emplace_back(x, y); });
    EXPECT_TRUE(b.acceptDrops());
    QMimeData mime;
    QDragEnterEvent refused(QPoint(5, 6), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    b.dragEnterEvent(&refused);
    EXPECT_FALSE(refused.isAccepted());
    accept = true;
    QDragMoveEvent taken(QPoint(7, 8), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    b.dragMoveEvent(&taken);
    EXPECT_TRUE(taken.isAccepted());
    QDropEvent drop(QPointF(9, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    b.dropEvent(&drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(over, (std::vector<std::pair<int, int>>{{5, 6}, {7, 8}}));
    EXPECT_EQ(dropped, (std::vector<std::pair<int, int>>{{9, 10}}));
}
