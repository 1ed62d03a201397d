#pragma once
// Working-scale geometry of the structure deformation: which layers overlap, the seam line
// between two of them, the band around it that may move (the seam buffer) and the rectangle
// in which a pair is analysed. RGBA buffers hold R, G, B, A bytes per pixel, masks one byte
// (non-zero: set); all are row-major at width x height.
//
// Threads: re-entrant; no shared state.
#include <cstdint>

#include "render/deform/struct_deform_data.h"

namespace zedadudazev::PanoStructDeform {

// Whether the pixels both alphas cover span at least 2 columns and 2 rows.
bool HasOverlap(const uint8_t* rgbaA, const uint8_t* rgbaB, int width, int height);

// A is the photo that moves, B its partner. Sets the seam line (mask A set next to mask B,
// 8-neighbourhood, on A's side) and the overlap (both alphas) to 255 in the caller's zeroed
// buffers, and the overlap's bounding box widened by 5 pixels, unclamped, into roi. True.
bool FindSeamLineAndOverlap(const uint8_t* rgbaA, const uint8_t* rgbaB, const uint8_t* maskA,
                            const uint8_t* maskB, int width, int height, uint8_t* seamLine,
                            uint8_t* overlap, PairRoi& roi);

// 255 where the overlap is set and the 3-4 chamfer distance to the seam line inside the
// overlap, normalised as described in the implementation, is within bufferWidth.
ByteBuffer ComputeSeamBuffer(const uint8_t* overlap, const uint8_t* seamLine, int width, int height,
                             int bufferWidth);

// The rectangle's RGBA of A and B (zero outside the image) and 255 in valid where the
// rectangle pixel lies inside the image. The outputs hold roi.Width() x roi.Height() pixels.
bool CropPairRoi(const uint8_t* rgbaA, const uint8_t* rgbaB, const PairRoi& roi, int width,
                 int height, uint8_t* cropA, uint8_t* cropB, uint8_t* valid);

// The mask over the rectangle with coordinates clamped into the image: border pixels repeat.
void CropMaskClamped(const uint8_t* mask, int width, int height, const PairRoi& roi, uint8_t* crop);

}  // namespace zedadudazev::PanoStructDeform
