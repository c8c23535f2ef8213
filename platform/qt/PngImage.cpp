/*
 * Reads and writes PNG pictures through Qt's image reader and writer over in-memory buffers.
 * LoadFromFile reads the bytes, and LoadFromBytes checks the header itself for colour type and bit
 * depth. Decode then has Qt decode the pixels, and FormatOf picks the QImage format to convert
 * them to. image_, colorType_ and bitDepth_ are set together, after every step has succeeded, so a
 * failure leaves the picture as it was. LoadPictureFile shares the reading and decoding but lets
 * Qt tell the format from the content.
 */
#include "PngImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>

#include "Classes.h"
#include "FileUtils.h"

namespace {
constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Any Exception from reading is thrown again as EInvalidGraphic naming the path, so callers catch
// one type.
std::string ReadPictureBytes(const std::string& path) {
    try {
        return ReadFileBytes(path);
    } catch (const Exception&) {
        throw EInvalidGraphic("No se puede abrir la imagen " + path);
    }
}

QImage Decode(std::string_view bytes, const char* format, const std::string& what) {
    // fromRawData does not copy, so bytes must outlive data, buffer and reader; all of them end
    // with this call.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // A null format, as LoadPictureFile passes, lets Qt choose the decoder from the content.
    QImageReader reader(&buffer, format);
    QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic("La imagen " + what + " está dañada, es demasiado grande o no es una imagen válida");
    return image;
}
}  // namespace

// Grey with alpha (4), RGB with alpha (6) and any unknown value fall to ARGB32.
QImage::Format TPngImage::FormatOf(int colorType) {
    switch (colorType) {
        case COLOR_RGB: return QImage::Format_RGB32;
        case COLOR_PALETTE: return QImage::Format_Indexed8;
        case COLOR_GRAYSCALE: return QImage::Format_Grayscale8;
        default: return QImage::Format_ARGB32;
    }
}

void TPngImage::CreateBlank(int colorType, int bitDepth, int width, int height) {
    QImage image(width, height, FormatOf(colorType));
    if (image.isNull())
        throw EInvalidGraphic("No se puede crear una imagen de " + std::to_string(width) + " x " +
                              std::to_string(height));
    // Indexed8 needs a colour table: 256 opaque black entries, so fill(0) gives black pixels.
    if (colorType == COLOR_PALETTE) image.setColorTable(QList<QRgb>(256, qRgba(0, 0, 0, 255)));
    image.fill(0);
    image_ = image;
    colorType_ = colorType;
    bitDepth_ = bitDepth;
}

void TPngImage::LoadFromFile(const std::string& path) {
    std::string bytes = ReadPictureBytes(path);
    try {
        LoadFromBytes(bytes);
    } catch (const EInvalidGraphic&) {
        throw EInvalidGraphic("La imagen " + path + " está dañada, es demasiado grande o no es un PNG válido");
    }
}

void TPngImage::LoadFromBytes(std::string_view bytes) {
    // The header chunk must come first: signature, length, "IHDR", width, height, depth, colour type.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // The 33 bytes are an 8-byte signature, a 4-byte length, the 4 bytes "IHDR", 13 bytes of data
    // and a 4-byte CRC. The width is at 16, the height at 20, the depth at 24 and the colour type
    // at 25.
    bool headerOk = bytes.size() >= 33 &&
                    std::equal(kSignature, kSignature + 8, bytes.begin(),
                               [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }) &&
                    bytes.substr(12, 4) == "IHDR";
    if (!headerOk) throw EInvalidGraphic("La imagen no es un PNG válido");
    // The depth is kept as the header gives it (16 for a 16-bit file), although the pixels hold 8
    // bits per channel.
    int bitDepth = byte(24);
    int colorType = byte(25);
    if (colorType != 0 && colorType != 2 && colorType != 3 && colorType != 4 && colorType != 6)
        throw EInvalidGraphic("La imagen no es un PNG válido");
    QImage image = Decode(bytes, "png", "PNG");
    // Qt may decode to another format, for example a palette file to RGB, so the pixels are
    // brought back to the format of the colour type.
    QImage converted = image.convertToFormat(FormatOf(colorType));
    if (converted.isNull()) throw EInvalidGraphic("La imagen PNG no se puede convertir");
    image_ = converted;
    colorType_ = colorType;
    bitDepth_ = bitDepth;
}

std::string TPngImage::SaveToBytes() const {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // A null image, one never loaded or created, fails the same way as a failed write.
    if (image_.isNull() || !writer.write(image_)) throw EFCreateError("No se puede codificar la imagen PNG");
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

void TPngImage::SaveToFile(const std::string& path) const { WriteFileAtomically(path, SaveToBytes()); }

void TPngImage::ConvertToRGBA() {
    image_ = image_.convertToFormat(QImage::Format_ARGB32);
    // The colour type and depth change with the pixels, so the three fields stay consistent.
    colorType_ = COLOR_RGBALPHA;
    bitDepth_ = 8;
}

QImage LoadPictureFile(const std::string& path) {
    std::string bytes = ReadPictureBytes(path);
    return Decode(bytes, nullptr, path);
}
