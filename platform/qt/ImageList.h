#pragma once
// The class library's image list: a component holding images of one fixed
// size, added whole or with a mask colour whose pixels become transparent.
#include <QImage>
#include <vector>

#include "Component.h"
#include "Graphics.h"

class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* owner = nullptr) : TComponent(owner) {}
    TImageList(int width, int height, TComponent* owner = nullptr);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // A new size empties the list, as the class library does.
    void SetSize(int width, int height);
    // Bits per pixel the list was asked for; kept for copies, images are always 32-bit.
    int ColorDepth = 32;

    int Count() const { return static_cast<int>(images_.size()); }
    // The image is placed at the top-left of a transparent cell of the list's
    // size (cut where larger). Returns its index.
    int Add(const QImage& image);
    // As Add, with every pixel of maskColor made transparent.
    int AddMasked(const QImage& image, TColor maskColor);
    void Delete(int index);
    void Clear() { images_.clear(); }
    // The image at index (ERangeError out of range).
    const QImage& Image(int index) const;
    // Draws image index over the bitmap, which takes the list's size first
    // (its top-left part kept); false out of range.
    bool GetBitmap(int index, QImage& bitmap) const;

private:
    QImage Cell(const QImage& image) const;

    int width_ = 16;
    int height_ = 16;
    std::vector<QImage> images_;
};
