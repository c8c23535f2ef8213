/*
 * Holds pictures as ARGB32 cells that all share the list's size. Add and AddMasked pass each
 * picture through Cell, so every stored image is width_ x height_ whatever size it came in. Image
 * and GetBitmap read cells back by index, while Delete, Clear and SetSize remove them.
 */
#include "ImageList.h"

#include <QPainter>

#include "Exceptions.h"

TImageList::TImageList(int width, int height, TComponent* owner) : TComponent(owner) { SetSize(width, height); }

void TImageList::SetSize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // The stored cells have the old size, so they cannot stay.
    images_.clear();
}

// A 20x10 image in a 16x16 list keeps columns 0-15, and rows 10-15 stay transparent.
QImage TImageList::Cell(const QImage& image) const {
    QImage cell(width_, height_, QImage::Format_ARGB32);
    cell.fill(Qt::transparent);
    QImage source = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < std::min(height_, source.height()); ++y)
        for (int x = 0; x < std::min(width_, source.width()); ++x) cell.setPixel(x, y, source.pixel(x, y));
    return cell;
}

int TImageList::Add(const QImage& image) {
    images_.push_back(Cell(image));
    return Count() - 1;
}

int TImageList::AddMasked(const QImage& image, TColor maskColor) {
    QImage cell = Cell(image);
    // The mask goes through ColorToRGB, so a system colour is matched by its palette RGB.
    QRgb mask =
        qRgb(GetRValue(ColorToRGB(maskColor)), GetGValue(ColorToRGB(maskColor)), GetBValue(ColorToRGB(maskColor)));
    // Only fully opaque pixels are compared, and by RGB alone; a match becomes 0, which is
    // transparent black. Pixels that were already partly transparent keep their value.
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            if (qAlpha(cell.pixel(x, y)) == 255 && (cell.pixel(x, y) & 0xFFFFFF) == (mask & 0xFFFFFF))
                cell.setPixel(x, y, 0);
    images_.push_back(cell);
    return Count() - 1;
}

void TImageList::Delete(int index) {
    if (index < 0 || index >= Count())
        throw ERangeError("Índice de imagen fuera de rango (" + std::to_string(index) + ")");
    images_.erase(images_.begin() + index);
}

const QImage& TImageList::Image(int index) const {
    if (index < 0 || index >= Count())
        throw ERangeError("Índice de imagen fuera de rango (" + std::to_string(index) + ")");
    return images_[static_cast<std::size_t>(index)];
}

bool TImageList::GetBitmap(int index, QImage& bitmap) const {
    if (index < 0 || index >= Count()) return false;
    // A bitmap of another size or format is replaced by a transparent one of the list's size, with
    // its old content drawn at the top-left.
    if (bitmap.width() != width_ || bitmap.height() != height_ || bitmap.format() != QImage::Format_ARGB32) {
        QImage sized(width_, height_, QImage::Format_ARGB32);
        sized.fill(Qt::transparent);
        if (!bitmap.isNull()) {
            QPainter p(&sized);
            p.drawImage(0, 0, bitmap);
        }
        bitmap = sized;
    }
    // The cell is drawn over the bitmap rather than copied, so its transparent pixels leave what
    // was under them.
    QPainter p(&bitmap);
    p.drawImage(0, 0, images_[static_cast<std::size_t>(index)]);
    return true;
}
