// The picture functions on arbitrary bytes decoded as PNG: then a resize, a
// rotation and a greying, with sizes and the angle taken from the input and
// kept small. Input: 6 bytes of parameters, then the file.
#include <QImageReader>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "PngImage.h"
#include "Ucustomgraphutils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool limited = [] {
        QImageReader::setAllocationLimit(16);  // megabytes
        return true;
    }();
    (void)limited;
    if (size < 6 || size > 65536) return 0;
    const int width = data[0] % 66 - 1;  // now and then 0 or below: refused
    const int height = data[1] % 64 + 1;
    const long double angle = (static_cast<int>(data[2] << 8 | data[3]) - 32768) / 45.5L;
    const std::uint8_t amount = data[4];
    const std::uint8_t steps = data[5];
    TPngImage picture;
    try {
        picture.LoadFromBytes(std::string_view(reinterpret_cast<const char*>(data + 6), size - 6));
    } catch (const Exception&) {
        return 0;
    }
    if (static_cast<long long>(picture.Width()) * picture.Height() > 256 * 256) return 0;
    if (steps & 1) picture.ConvertToRGBA();
    const QImage before = picture.Image();
    try {
        SmoothResizePng(picture, width, height);
        if (picture.Width() != width || picture.Height() != height) std::abort();
    } catch (const Exception&) {
        if (picture.Image() != before) std::abort();  // a refusal leaves the picture as it was
    }
    try {
        SmoothRotate(picture, angle);
    } catch (const Exception&) {}
    MakePngGrayscale(picture, amount);
    if (steps & 2) (void)picture.SaveToBytes();
    return 0;
}
