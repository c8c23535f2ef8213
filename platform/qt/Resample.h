#pragma once
// Filtered resampling of a bitmap, as the utility pack's stretch does it:
// separable, each destination pixel a normalised weighted sum of the source
// pixels under the filter (widened by the shrink factor when shrinking).
#include <QImage>

// The Mitchell-Netravali cubic with B = C = 1/3, cut at radius 1.0.
QImage StretchMitchell(const QImage& source, int width, int height);
