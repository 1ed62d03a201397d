#pragma once
// Bicubic sampling and resizing of a rectangle of a cached image, for the block-wise tiler:
// Keys' cubic convolution (a = -0.75) as SampleBicubic, with the cube-strip column rule when
// the rectangle is a whole 6:1 strip. The resize copies windows of the source into memory and
// samples them there, so the cached image is read once, not pixel by pixel.
//
// Threads: the calling thread reads the cached image; the resize's workers sample in-memory
// windows.
#include <vigra/basicimage.hxx>

#include "scubicsphere/multires/multires_tiled.h"

namespace VQ::SCubicSphere {

// The sample at (x, y), relative to the range's top-left corner.
template <class Pixel>
Pixel SampleBicubicCF(const CachedFaceRange<Pixel>& source, double x, double y);

// The source range resized into the whole destination. Throws vigra::PreconditionViolation
// for a source or a destination side below 2.
template <class Pixel>
void resizeImageSplineInterpolation(const CachedFaceRange<Pixel>& source,
                                    vigra::BasicImage<Pixel>& destination);

extern template vigra::RGBValue<unsigned char> SampleBicubicCF(
    const CachedFaceRange<vigra::RGBValue<unsigned char>>&, double, double);
extern template vigra::RGBValue<unsigned short> SampleBicubicCF(
    const CachedFaceRange<vigra::RGBValue<unsigned short>>&, double, double);
extern template void resizeImageSplineInterpolation(
    const CachedFaceRange<vigra::RGBValue<unsigned char>>&,
    vigra::BasicImage<vigra::RGBValue<unsigned char>>&);
extern template void resizeImageSplineInterpolation(
    const CachedFaceRange<vigra::RGBValue<unsigned short>>&,
    vigra::BasicImage<vigra::RGBValue<unsigned short>>&);

}  // namespace VQ::SCubicSphere
