/*
 * Copies cached images into 8-bit wxImage pictures, scaling each channel from its full range to 0
 * to 255. The public functions differ only in pixel type and share one template.
 */
#include "scubicsphere/wx_image.h"

#include <wx/image.h>

#include <cstddef>
#include <limits>

namespace {

template <class Pixel>
void ToWxImage(const vigra::CachedFileImage<Pixel>& image, wxImage& picture) {
  typedef typename Pixel::value_type Channel;
  const double maxValue = static_cast<double>(std::numeric_limits<Channel>::max());
  const int w = image.width(), h = image.height();
  picture.Create(w, h, true);
  unsigned char* out = picture.GetData();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Pixel p = image.PixelRef(x, y);
      // Widening before the multiplication keeps the offset from overflowing: 40000 by 20000
      // pixels need 2.4e9 bytes.
      unsigned char* o = out + 3 * (static_cast<std::size_t>(y) * w + x);
      // The cast truncates: a 16-bit 32768 gives 127.5 and becomes 127, 65535 becomes 255, and
      // 8-bit values are unchanged.
      for (int c = 0; c < 3; ++c) o[c] = static_cast<unsigned char>(p[c] * 255.0 / maxValue);
    }
}

}  // namespace

void CachedRGB8ToWxImage(const vigra::CachedFileImage<VQ::SCubicSphere::RGB8>& image,
                         wxImage& picture) {
  ToWxImage(image, picture);
}

void CachedRGB16ToWxImage(const vigra::CachedFileImage<VQ::SCubicSphere::RGB16>& image,
                          wxImage& picture) {
  ToWxImage(image, picture);
}

void CachedRGB32ToWxImage(const vigra::CachedFileImage<VQ::SCubicSphere::RGB32>& image,
                          wxImage& picture) {
  ToWxImage(image, picture);
}
