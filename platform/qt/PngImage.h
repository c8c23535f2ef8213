#pragma once
// The class library's PNG picture: the pixels as a QImage in the format that
// matches the file's colour type (RGB with alpha: ARGB32 not premultiplied;
// RGB: RGB32; palette: Indexed8; grey: Grayscale8; grey with alpha: ARGB32),
// with the colour type and bit depth of the file's header. Sixteen-bit files
// are read 8 bits per channel.
#include <QImage>
#include <string>
#include <string_view>

#include "Graphics.h"

enum : int {
    COLOR_GRAYSCALE = 0,
    COLOR_RGB = 2,
    COLOR_PALETTE = 3,
    COLOR_GRAYSCALEALPHA = 4,
    COLOR_RGBALPHA = 6,
};

class TPngImage {
public:
    TPngImage() = default;

    // All pixels zero (black, and transparent with alpha); bit depth as given.
    void CreateBlank(int colorType, int bitDepth, int width, int height);
    // EInvalidGraphic when the file is missing, not a PNG, damaged or too large
    // to decode; the picture stays as it was.
    void LoadFromFile(const std::string& path);
    void LoadFromBytes(std::string_view bytes);
    // Written whole (EFCreateError); a damaged half file never replaces the old one.
    void SaveToFile(const std::string& path) const;
    std::string SaveToBytes() const;
    void Assign(const TPngImage& other) { *this = other; }

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    bool Empty() const { return image_.isNull(); }
    int ColorType() const { return colorType_; }
    int BitDepth() const { return bitDepth_; }
    // The pixels; changing them keeps the colour type.
    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }
    // The pixels converted to RGB with alpha (colour type 6, 8 bits).
    void ConvertToRGBA();

    // The QImage format that holds pixels of a colour type.
    static QImage::Format FormatOf(int colorType);

private:
    QImage image_;
    int colorType_ = COLOR_RGBALPHA;
    int bitDepth_ = 8;
};

// Any picture file Qt reads (BMP, JPEG, GIF, ICO, PNG, ...), decided by its
// content; EInvalidGraphic as TPngImage::LoadFromFile.
QImage LoadPictureFile(const std::string& path);
