#pragma once
// The pixel loops of the panorama preview that need no window: the exposure step, the paste of
// a ceiling or floor patch into the panorama, and the copy of a changed region into the
// preview. Buffers are rows without padding, top to bottom.
//
// Threads: any; the loops spread rows over the OpenMP threads.
#include <cstddef>
#include <cstdint>

namespace velquin {

// An axis-aligned rectangle in pixels; empty when width or height is not positive.
struct PixelBox {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// The exposure step on w x h RGBA bytes: every colour byte becomes trunc(byte x factor),
// limited to 255 for a factor above 1 (a factor below 0 counts as 0); alpha bytes of the
// output are not written. Source and destination may be the same buffer.
void ApplyExposureRGBA(const std::uint8_t* source, std::uint8_t* destination, int width,
                       int height, double factor);

// Blends a patch (RGB, with alpha a per pixel or 255 without) over an RGB panorama at
// (x, y): trunc(patch x a / 255 + panorama x (255 - a) / 255) per channel. Rows and columns
// of the patch outside the panorama are skipped.
void BlendPatchRGB(std::uint8_t* panorama, int width, int height, const std::uint8_t* patch,
                   const std::uint8_t* patchAlpha, int patchWidth, int patchHeight, int x,
                   int y);

// Copies `from` (a box inside the w x h RGB picture, with its alpha or 255) into the RGBA
// preview at `to`, clipped to the preview; the box of the preview that was written (empty
// when nothing was).
PixelBox CopyRegionIntoRGBA(const std::uint8_t* rgb, const std::uint8_t* alpha, int width,
                            const PixelBox& from, std::uint8_t* preview, int previewWidth,
                            int previewHeight, int toX, int toY);

// Copies a box of one RGBA picture into another of the same width.
void CopyBoxRGBA(const std::uint8_t* source, std::uint8_t* destination, int width,
                 const PixelBox& box);

}  // namespace velquin
