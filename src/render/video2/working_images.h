#pragma once
// The working-size material of the second-generation video path: the working size of a crop,
// a camera projected into its RGBA working image, circular-fisheye squares cut from frames on
// the host, and full-size layers brought down to the working size.
//
// Images are host arrays, rows packed: RGBA four bytes a pixel, masks one byte (255 covered).
//
// Threads: each function shares its rows among OpenMP threads and writes only its outputs.
#include <cstdint>

#include "panocoordstrans/panocoordstrans.h"
#include "render/video/video_engine.h"

namespace VQ::Video {

// The working size of a W x H crop: the shorter side s becomes t = max(400, ceil(0.2 s)), at
// most 2000, and the other side follows (single precision, rounded); the scale from crop to
// working pixels is (t - 1) / (s - 1).
struct WorkingSize {
  int width = 0, height = 0;
  double scale = 0;
};
WorkingSize WorkingSizeOf(int cropWidth, int cropHeight);

// What the working projection of one camera reads.
struct WorkingSource {
  const std::uint8_t* rgba = nullptr;  // the frame, or its sphere square
  int width = 0, height = 0;           // of `rgba`
  IntRect window;                      // source pixels that may be sampled, inclusive
  bool useMask = false;                // alpha 255 in the source leaves the pixel out
  float gain = 1.0f;
};

// Where the camera lands: crop pixels [box.x0, box.x1) x [box.y0, box.y1) of a crop at
// (cropLeft, cropTop) in a panoWidth x panoHeight panorama, mapped through `toImage`
// (panorama to image) and `image` (lens, circle, size), into a workingWidth x workingHeight
// image and mask at `scale`. A working pixel takes the last crop pixel (in row order) that
// rounds onto it, or the nearest one where the working image is larger than the crop and none
// does: its alpha and mask become 255 with the bilinear colour times the gain where that pixel
// maps into the window, 0 elsewhere; working pixels beyond the box keep their values.
struct WorkingTarget {
  std::uint8_t* rgba = nullptr;
  std::uint8_t* mask = nullptr;
  int width = 0, height = 0;
  double scale = 0;
};
void ProjectImageToWorkingRGBA(const ProjParams& toImage, const ImageParams& image,
                               const WorkingSource& source, int cropLeft, int cropTop,
                               int panoWidth, int panoHeight, const IntRect& box,
                               const WorkingTarget& target);

// The record's D x D square (D = its destination width) of a frame of the record's source size:
// frame pixel (x + offset x, y + offset y), or (0, 0, 0, 255) outside the frame and outside
// the record's limits.
void CutSphereSquare(const zedadudazev::PanoRender::SphereCropRecord& record,
                     const std::uint8_t* frame, std::uint8_t* square);

// A source RGBA image resized to the destination size with corners onto corners: colour by
// bilinear interpolation (rounded down), alpha from the top-left neighbour, which is also
// written into the destination mask. Both sizes at least 2 x 2 (std::invalid_argument).
void ResizeRGBAWithAlphaMask(const std::uint8_t* src, std::uint8_t* dst, std::uint8_t* dstMask,
                             int srcWidth, int srcHeight, int dstWidth, int dstHeight);

}  // namespace VQ::Video
