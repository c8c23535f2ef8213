#pragma once
// Picture functions of the point-of-sale components: grey copies of image
// lists for disabled buttons, and smooth resizing, rotation and greying of
// PNG pictures. A function that raises leaves its picture as it was.
#include <cstdint>

#include "Graphics.h"
#include "ImageList.h"
#include "PngImage.h"

// A new image list owned by the source's owner, holding a grey version of
// every image; the former background (grey 176) is transparent.
TImageList* DisabledImages(TImageList* source);
// Bilinear resize to newWidth x newHeight (each at least 1). RGB and RGB with
// alpha only; alpha is interpolated like the colours.
void SmoothResizePng(TPngImage& picture, int newWidth, int newHeight);
// Rotation by angle degrees into a picture just large enough to hold it;
// the corners outside are zero (black, transparent with alpha).
void SmoothRotate(TPngImage& picture, long double angle);
// Moves every colour towards its grey by amount (255: pure grey). Grey
// pictures are left alone; palette pictures change their palette; alpha is
// never touched.
void MakePngGrayscale(TPngImage& picture, std::uint8_t amount);

// The building blocks, public for their tests.
TColor GreyColor(TColor color);
void GreyBitmap(QImage& bitmap);
int ClampRange(int value, int lower, int upper);
std::uint8_t ClampByte(int value);
void RotatedSize(const TPngImage& picture, long double angle, int& width, int& height);
void GreyPixel(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue, std::uint8_t amount);
