#pragma once
// Separable box blur of a float image: a horizontal moving average that may wrap around the
// left and right edges (panoramas closing over 360 degrees), then a vertical one that clamps at
// the top and bottom. Both passes keep a running sum, so their cost does not depend on the
// window size. The feather stages soften coverage masks with it.
//
// Window: radius r = size / 2; 2r + 1 samples are summed and divided by size (callers pass odd
// sizes). Each pass prints its time on standard output.
//
// Threads: each pass is an OpenMP loop over rows (horizontal) or columns (vertical); the
// result does not depend on the thread count. Source and destination must differ.
#include <vigra/basicimage.hxx>
#include <vigra/utilities.hxx>

namespace VQ::Render {

using FloatImage = vigra::BasicImage<float>;

// Blurs in place; nothing happens when size < 3.
void BoxBlurInPlace(FloatImage& image, unsigned size, bool wrap);

// Horizontal average of [upperLeft, lowerRight) into the destination at the same offsets.
// Without wrap, positions left of or right of a row repeat its first or last pixel; with wrap
// they come from the other end of the row (taken modulo the width, also for windows wider
// than the row).
void BoxBlurHorizontal(FloatImage::const_traverser upperLeft,
                       FloatImage::const_traverser lowerRight, FloatImage::traverser dest,
                       unsigned size, bool wrap);
// Vertical average, always clamping.
void BoxBlurVertical(FloatImage::const_traverser upperLeft, FloatImage::const_traverser lowerRight,
                     FloatImage::traverser dest, unsigned size);

// Argument-object forms: BoxBlurHorizontal(srcImageRange(a), destImage(b), size, wrap).
inline void BoxBlurHorizontal(
    const vigra::triple<FloatImage::const_traverser, FloatImage::const_traverser,
                        FloatImage::ConstAccessor>& src,
    const vigra::pair<FloatImage::traverser, FloatImage::Accessor>& dest, unsigned size,
    bool wrap) {
  BoxBlurHorizontal(src.first, src.second, dest.first, size, wrap);
}
inline void BoxBlurVertical(
    const vigra::triple<FloatImage::const_traverser, FloatImage::const_traverser,
                        FloatImage::ConstAccessor>& src,
    const vigra::pair<FloatImage::traverser, FloatImage::Accessor>& dest, unsigned size) {
  BoxBlurVertical(src.first, src.second, dest.first, size);
}

}  // namespace VQ::Render
