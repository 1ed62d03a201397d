/*
 * Turns a full-size spherical panorama by a 3 x 3 matrix, sampling backwards: each destination
 * pixel is traced to a point in the source, and the four pixels around that point are blended. The
 * two public functions fix the channel type of one shared template, while the shared rotation rule
 * supplies angles, sample position, blend and store.
 */
#include "velquin/yprrotator/cached_pano_rotation.h"

#include <cmath>
#include <limits>
#include <vector>

#include "velquin/yprrotator/pano_rotation_rule.h"
#include "velquin/yprrotator/rotation_progress.h"

namespace {

template <class C>
bool RotateCached(const vigra::CachedFileImage<vigra::RGBValue<C>>& source,
                  vigra::CachedFileImage<vigra::RGBValue<C>>& destination, const float m[9]) {
  using namespace vq::rotation;
  using Pixel = vigra::RGBValue<C>;
  const int w = source.width(), h = source.height();
  if (destination.width() != w || destination.height() != h)
    destination.Resize(w, h, Pixel(C(0), C(0), C(0)));
  // The ratio must be exact: 4000 x 2000 passes, 4001 x 2000 is refused.
  if (!m || h <= 0 || w != 2 * h) return false;
  // 255 or 65535, the top of the channel range handed to Store.
  const float max = static_cast<float>(std::numeric_limits<C>::max());
  // The column angle does not depend on the row, so its cosine and sine are worked out once per
  // column rather than for each pixel.
  std::vector<float> cosPhi(static_cast<std::size_t>(w)), sinPhi(static_cast<std::size_t>(w));
  for (int j = 0; j < w; ++j) {
    const float phi = ColumnAngle(j, w);
    cosPhi[j] = std::cos(phi);
    sinPhi[j] = std::sin(phi);
  }
  vq::RotationProgress progress(h);
  for (int i = 0; i < h; ++i) {
    const float theta = RowAngle(i, w, h);
    const float ct = std::cos(theta), st = std::sin(theta);
    for (int j = 0; j < w; ++j) {
      const SamplePoint p = Locate(cosPhi[j], sinPhi[j], ct, st, m, w, h);
      // Copies: a pixel reference is only good until the next access.
      const Pixel p00 = source.PixelRef(p.x0, p.y0);
      const Pixel p10 = source.PixelRef(p.x1, p.y0);
      const Pixel p01 = source.PixelRef(p.x0, p.y1);
      const Pixel p11 = source.PixelRef(p.x1, p.y1);
      Pixel out;
      for (int c = 0; c < 3; ++c)
        out[c] = Store<C>(Blend(p00[c], p10[c], p01[c], p11[c], p.fx, p.fy), max);
      // Source and destination must be different images, since later pixels may still sample
      // source positions at or before this one.
      destination.PixelRef(j, i) = out;
    }
    progress.RowDone();
  }
  return true;
}

}  // namespace

bool RotateSphericalPanoRGB8(const vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>& source,
                             vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>& destination,
                             const float matrix[9]) {
  return RotateCached(source, destination, matrix);
}

bool RotateSphericalPanoRGB16(const vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>& source,
                              vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>& destination,
                              const float matrix[9]) {
  return RotateCached(source, destination, matrix);
}
