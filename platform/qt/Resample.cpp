/*
 * Resizes an image with a separable Mitchell filter. Contributions precomputes, for each
 * destination column and each destination row, the clamped source indices and their normalised
 * weights. StretchMitchell applies the column weights along every source row into a double buffer
 * of width × source height × 3 channels, then applies the row weights down that buffer to fill the
 * RGB32 result. Only red, green and blue are filtered; the result carries no alpha.
 */
#include "Resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr double kRadius = 1.0;

// At 0 the value is (6 − 2B)/6 = 8/9; at 1 it is 1/18; between 1 and 2 it turns negative (about
// −0.035 at 1.5), and from 2 on it is zero.
double Mitchell(double x) {
    constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
    x = std::fabs(x);
    if (x < 1.0) return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6;
    if (x < 2.0)
        return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6;
    return 0;
}

// Parallel lists: index[k] goes with weight[k]; an index can repeat at the edges because
// out-of-range positions are clamped.
struct Contribution {
    std::vector<int> index;
    std::vector<double> weight;
};

// The source pixels and weights of every destination position along one axis.
std::vector<Contribution> Contributions(int from, int to) {
    std::vector<Contribution> result(static_cast<std::size_t>(to));
    const double scale = static_cast<double>(to) / from;
    // Shrinking widens the window and compresses distances: 200 → 100 gives scale 0.5, width 2 and
    // factor 0.5, so a source pixel 2 away is weighed as Mitchell(1).
    const double width = scale < 1 ? kRadius / scale : kRadius;
    const double factor = scale < 1 ? scale : 1.0;
    for (int i = 0; i < to; ++i) {
        // Destination pixel centres map to source coordinates: 100 → 200 gives scale 2, so i = 0
        // lands at −0.25 and i = 1 at 0.25.
        const double centre = (i + 0.5) / scale - 0.5;
        Contribution& c = result[static_cast<std::size_t>(i)];
        double total = 0;
        for (int j = static_cast<int>(std::floor(centre - width)); j <= static_cast<int>(std::ceil(centre + width));
             ++j) {
            double w = Mitchell((centre - j) * factor);
            if (w == 0) continue;
            // Positions beyond the edge reuse the edge pixel; from is at least 1 because the
            // source is not null.
            c.index.push_back(std::clamp(j, 0, from - 1));
            c.weight.push_back(w);
            total += w;
        }
        // A zero sum cannot be divided by, so the nearest source pixel is taken alone.
        if (total == 0) {
            c.index.assign(1, std::clamp(static_cast<int>(std::lround(centre)), 0, from - 1));
            c.weight.assign(1, 1.0);
        } else {
            // Weights summing to 1 keep a flat colour flat.
            for (double& w : c.weight) w /= total;
        }
    }
    return result;
}
}  // namespace

QImage StretchMitchell(const QImage& source, int width, int height) {
    if (source.isNull() || width < 1 || height < 1) return {};
    QImage src = source.convertToFormat(QImage::Format_RGB32);
    const int sw = src.width(), sh = src.height();
    auto cols = Contributions(sw, width);
    auto rows = Contributions(sh, height);
    // Horizontal pass into floating point, then vertical into the result.
    std::vector<double> mid(static_cast<std::size_t>(width) * sh * 3);
    for (int y = 0; y < sh; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            double r = 0, g = 0, b = 0;
            const Contribution& c = cols[static_cast<std::size_t>(x)];
            for (std::size_t k = 0; k < c.index.size(); ++k) {
                QRgb p = line[c.index[k]];
                r += qRed(p) * c.weight[k];
                g += qGreen(p) * c.weight[k];
                b += qBlue(p) * c.weight[k];
            }
            double* m = &mid[(static_cast<std::size_t>(y) * width + x) * 3];
            m[0] = r, m[1] = g, m[2] = b;
        }
    }
    QImage out(width, height, QImage::Format_RGB32);
    // Negative filter lobes can push a sum below 0 or above 255, hence the clamp.
    auto byte = [](double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); };
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const Contribution& c = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            double v[3] = {0, 0, 0};
            for (std::size_t k = 0; k < c.index.size(); ++k) {
                // The vertical pass reads whole buffered rows by source row index.
                const double* m = &mid[(static_cast<std::size_t>(c.index[k]) * width + x) * 3];
                for (int ch = 0; ch < 3; ++ch) v[ch] += m[ch] * c.weight[k];
            }
            line[x] = qRgb(byte(v[0]), byte(v[1]), byte(v[2]));
        }
    }
    return out;
}
