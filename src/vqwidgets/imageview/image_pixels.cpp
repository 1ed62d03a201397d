/*
 * Copies and scales blocks of raw wxImage pixels, row by row, without going through a device
 * context. ScaledPart hands borrowed plane pointers to the nearest-neighbour resampler, and
 * CopyScaledNearest builds on it to paste the result into a rectangle of an existing image. Bad
 * input gives an invalid image or leaves the target untouched, so callers test IsOk() on what they
 * get back.
 */
#include "vqwidgets/imageview/image_pixels.h"

#include <cstdlib>
#include <cstring>

#include "vqwidgets/model/imageview/pixel_ops.h"

namespace VQ::Widgets {

namespace {

// The pointers are borrowed from `image` and hold only while it keeps its pixels. A null alpha
// pointer tells that there is no alpha plane.
ConstRgbaPlanes Planes(const wxImage& image) {
  return {image.GetData(), image.HasAlpha() ? image.GetAlpha() : nullptr, image.GetWidth(),
          image.GetHeight()};
}

PixelRect ToPixelRect(const wxRect& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

wxImage MakeTransparentImage(int width, int height) {
  wxImage image(width, height, true);
  // Taken from malloc because wxImage releases its planes with free(); new[] would not match.
  auto* alpha = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(width) * height));
  if (alpha == nullptr) return wxImage();
  std::memset(alpha, 0, static_cast<std::size_t>(width) * height);
  image.SetAlpha(alpha, false);  // the image frees it
  return image;
}

void Unshare(wxImage& image) {
  const wxObjectRefData* data = image.GetRefData();
  // Copy() duplicates the pixels, and the assignment drops this object's share of the old ones. An
  // image without data has nothing to share and stays as it is.
  if (data != nullptr && data->GetRefCount() > 1) image = image.Copy();
}

wxImage ScaledPart(const wxImage& src, const wxRect& part, const wxSize& size) {
  if (!src.IsOk() || part.IsEmpty() || size.x <= 0 || size.y <= 0) return wxImage();
  // The pixels start uninitialised, since the resampler is to fill the whole target.
  wxImage out(size.x, size.y, false);
  // The alpha plane has to exist before the target pointers are taken below, or the resampler
  // would be given null and the source's alpha would be lost.
  if (src.HasAlpha()) out.SetAlpha();
  ResampleNearest(Planes(src), ToPixelRect(part),
                  {out.GetData(), out.HasAlpha() ? out.GetAlpha() : nullptr, size.x, size.y});
  return out;
}

void CopyScaledNearest(const wxImage& src, const wxRect& part, wxImage& dst,
                       const wxRect& dst_rect) {
  if (!src.IsOk() || !dst.IsOk() || part.IsEmpty() || dst_rect.IsEmpty()) return;
  if (!dst.HasAlpha()) dst.SetAlpha();
  // Resample into a scratch picture of the target size (unless the source is one already),
  // then copy its rows in place.
  const bool as_is = part.GetSize() == dst_rect.GetSize() && part.GetPosition() == wxPoint(0, 0) &&
                     src.GetSize() == part.GetSize();
  // With `as_is` this only shares the source's pixels, so a plain paste costs no resampling.
  // Either way `scaled` has exactly the size of `dst_rect`, which the row copies rely on.
  const wxImage scaled = as_is ? src : ScaledPart(src, part, dst_rect.GetSize());
  const int w = dst_rect.width, dw = dst.GetWidth();
  unsigned char* rgb = dst.GetData();
  unsigned char* alpha = dst.GetAlpha();
  for (int j = 0; j < dst_rect.height; ++j) {
    // Pixel index of the row's start in `dst`; RGB takes three bytes per pixel, alpha one. For a
    // target 21 wide and a rectangle at (3, 2), row 0 starts at pixel 2 * 21 + 3 = 45, which is
    // RGB byte 135.
    const std::size_t at = static_cast<std::size_t>(dst_rect.y + j) * dw + dst_rect.x;
    std::memcpy(rgb + at * 3, scaled.GetData() + static_cast<std::size_t>(j) * w * 3,
                static_cast<std::size_t>(w) * 3);
    if (scaled.HasAlpha()) {
      std::memcpy(alpha + at, scaled.GetAlpha() + static_cast<std::size_t>(j) * w,
                  static_cast<std::size_t>(w));
    } else {
      std::memset(alpha + at, 255, static_cast<std::size_t>(w));
    }
  }
}

}  // namespace VQ::Widgets
