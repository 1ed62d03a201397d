#pragma once
// The CPU side of the view-corrected video engine: the view-correction mapping of a panorama
// pixel into the live frame (the reference of the kernel "viewCorrectImage2Pano_UCHAR4"), the
// bilinear colour sampler, the thumbnails the seam is cut on, the one-pass mask dilation and
// the pyramid plan.
//
// Threads: any; no state.
#include <cmath>
#include <cstdint>
#include <vector>

#include <vigra/rgbvalue.hxx>
#include <vigra/sized_int.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "oclgpubaseitem/wrappers/video_kernels.h"
#include "render/video/video_engine.h"

namespace VQ::Video {

using RgbCached = vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>;
using MaskCached = vigra::CachedFileImage<vigra::UInt8>;

// Panorama pixel (column j, row i) of a wp x hp panorama into the frame of `r`, in single
// precision: lon = (j - wp/2) 2pi/wp, lat = (hp/2 - i) 2pi/wp; the direction turned by Rmat
// (transposed), not covered when it points behind the camera; the homography Hmat; the lens
// (types below 3 by angle, from 3 on by tangent) with its radial polynomial below r_t (the
// point is sent 1000 times farther out from r_t on); the circle centre and shifts. Covered
// when the point lies on the frame and, for types 0 and 1, within R of (u0, v0).
bool ViewCorrectMap(const zedadudazev::PanoRender::ViewCorrectionRecord& r, float j, float i,
                    int wp, int hp, float& x, float& y);

// The colour at (x, y) of a w x h image whose channel c at (px, py) is pixel(px, py, c):
// x0 = clamp(floor x), x1 = clamp(x0 + 1) (y likewise), fx = x - floor x; the weighted taps in
// double precision, 255 above 255, else truncated.
template <class Pixel>
void SampleBilinear(const Pixel& pixel, int w, int h, double x, double y, unsigned char out[3]) {
  const double fx0 = std::floor(x), fy0 = std::floor(y);
  auto clampTo = [](double v, int n) {
    return v < 0 ? 0 : (v > n - 1 ? n - 1 : static_cast<int>(v));
  };
  const int x0 = clampTo(fx0, w), y0 = clampTo(fy0, h);
  const int x1 = x0 + 1 < w ? x0 + 1 : w - 1, y1 = y0 + 1 < h ? y0 + 1 : h - 1;
  const double fx = x - fx0, fy = y - fy0;
  for (int c = 0; c < 3; ++c) {
    const double v = fy * (fx * pixel(x1, y1, c) + (1 - fx) * pixel(x0, y1, c)) +
                     (1 - fy) * (fx * pixel(x1, y0, c) + (1 - fx) * pixel(x0, y0, c));
    out[c] = v > 255 ? 255 : static_cast<unsigned char>(v);
  }
}

// The kernel's argument record of `r`.
ViewCorrectParams KernelParams(const zedadudazev::PanoRender::ViewCorrectionRecord& r);

// Pyramid depth of a W x H panorama, at least 3, and its level sizes (levels + 1 entries,
// level 0 W x H).
int ViewLevelCount(int W, int H);
void ViewLevelSizes(int W, int H, int levels, std::vector<int>& widths, std::vector<int>& heights);

// The thumbnails (working size ww x wh, f = W / ww) of the band and of the view-corrected
// frame: colour bilinearly sampled and mask 255 where they reach, both written into `image`
// and `mask`, which must have the working size and be black and 0.
void BandThumbnail(const zedadudazev::PanoRender::ViewCorrectionRecord& r,
                   const RgbCached& panorama, RgbCached& image, MaskCached& mask);
void ViewThumbnail(const zedadudazev::PanoRender::ViewCorrectionRecord& r, const RgbCached& view,
                   RgbCached& image, MaskCached& mask);

// One pass over a w x h mask: a zero pixel with a non-zero left, right, upper or lower
// neighbour (positions clamped into the image) becomes 255; the tests read the mask as it was.
void DilateMask(std::vector<unsigned char>& mask, int w, int h);

}  // namespace VQ::Video
