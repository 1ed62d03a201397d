/*
 * Converts cached RGB images between sample depths and crops them in place, reaching pixels one at
 * a time through PixelRef. Sources of 8 and 16 bits look each sample up in a table built once per
 * pair of types, while 32-bit sources compute every sample. Both routes share one pixel loop,
 * which also fits the destination's size. The crop reads from a copy, because resizing clears the
 * image it refills.
 */
#include "cached_file_image/cf_convert.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace {

// The largest product, 32-bit by 16-bit, stays below 2^48, so a double holds it exactly where
// 32-bit integers would overflow. From 32 to 8 bits, 2147483648 gives just over 127.5 and becomes
// 128; 2147483647 gives just under and becomes 127.
template <class To, class From>
To ConvertSample(From v) {
  const double toMax = static_cast<double>(std::numeric_limits<To>::max());
  const double fromMax = static_cast<double>(std::numeric_limits<From>::max());
  const double r = static_cast<double>(v) * toMax / fromMax;
  if (r <= 0.0) return To(0);
  if (r >= toMax) return std::numeric_limits<To>::max();
  return static_cast<To>(r + 0.5);
}

// Every value of a source channel of at most 16 bits, converted once.
template <class To, class From>
const std::vector<To>& SampleTable() {
  static const std::vector<To> table = [] {
    // The maximum is widened before 1 is added: 256 entries for 8-bit sources, 65536 for 16-bit
    // ones. A 32-bit source would need 2^32, hence ConvertDirect.
    std::vector<To> t(std::size_t(std::numeric_limits<From>::max()) + 1);
    for (std::size_t v = 0; v < t.size(); ++v) t[v] = ConvertSample<To>(static_cast<From>(v));
    return t;
  }();
  return table;
}

template <class To, class From, class Convert>
void ConvertImage(const vigra::CachedFileImage<vigra::RGBValue<From>>& source,
                  vigra::CachedFileImage<vigra::RGBValue<To>>& destination, Convert convert) {
  const int w = source.width(), h = source.height();
  // With equal sizes the old content can stay, since the loop overwrites every pixel.
  if (destination.width() != w || destination.height() != h)
    destination.Resize(w, h, vigra::RGBValue<To>(0, 0, 0));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A value, not a reference: the next pixel access may move the source's tile.
      const vigra::RGBValue<From> p = source.PixelRef(x, y);
      destination.PixelRef(x, y) =
          vigra::RGBValue<To>(convert(p[0]), convert(p[1]), convert(p[2]));
    }
}

template <class To, class From>
void ConvertByTable(const vigra::CachedFileImage<vigra::RGBValue<From>>& source,
                    vigra::CachedFileImage<vigra::RGBValue<To>>& destination) {
  // Fetched once, so the static's initialization check is not repeated for each sample.
  const std::vector<To>& table = SampleTable<To, From>();
  ConvertImage(source, destination, [&table](From v) { return table[v]; });
}

template <class To, class From>
void ConvertDirect(const vigra::CachedFileImage<vigra::RGBValue<From>>& source,
                   vigra::CachedFileImage<vigra::RGBValue<To>>& destination) {
  ConvertImage(source, destination, [](From v) { return ConvertSample<To>(v); });
}

}  // namespace

void ConvertCFImage16To8(const vigra::CachedFileImage<CFRgb16>& source,
                         vigra::CachedFileImage<CFRgb8>& destination) {
  ConvertByTable<unsigned char>(source, destination);
}

void ConvertCFImage32To8(const vigra::CachedFileImage<CFRgb32>& source,
                         vigra::CachedFileImage<CFRgb8>& destination) {
  ConvertDirect<unsigned char>(source, destination);
}

void ConvertCFImage8To16(const vigra::CachedFileImage<CFRgb8>& source,
                         vigra::CachedFileImage<CFRgb16>& destination) {
  ConvertByTable<unsigned short>(source, destination);
}

void ConvertCFImage32To16(const vigra::CachedFileImage<CFRgb32>& source,
                          vigra::CachedFileImage<CFRgb16>& destination) {
  ConvertDirect<unsigned short>(source, destination);
}

template <class Pixel>
bool CropCachedImage(const CropCachedImageArgs<Pixel>& a) {
  if (a.image == nullptr || a.x1 <= a.x0 || a.y1 <= a.y0) return false;
  vigra::CachedFileImage<Pixel>& image = *a.image;
  const int oldW = image.width(), oldH = image.height();
  const int w = a.x1 - a.x0, h = a.y1 - a.y0;
  if (a.x0 == 0 && a.y0 == 0 && w == oldW && h == oldH) return true;
  // Must be taken before the resize, which wipes the pixels still to be copied.
  const vigra::CachedFileImage<Pixel> old(image);
  // A resize to the same size clears as well: every pixel not copied below is black.
  image.Resize(w, h, Pixel(0, 0, 0));
  // The part of the rectangle inside the old image. For a width of 100, x0 = -10 and x1 = 50,
  // columns 0 to 49 are copied to 10 to 59, and 0 to 9 stay black. Without any overlap the loops
  // do nothing and the result is all black, still with true.
  const int xs = std::max(a.x0, 0), xe = std::min(oldW, a.x1);
  const int ys = std::max(a.y0, 0), ye = std::min(oldH, a.y1);
  for (int y = ys; y < ye; ++y)
    for (int x = xs; x < xe; ++x) {
      const Pixel p = old.PixelRef(x, y);
      image.PixelRef(x - a.x0, y - a.y0) = p;
    }
  return true;
}

// The header declares these instances extern and the body is visible only here, so another pixel
// type needs a line in both places.
template bool CropCachedImage<CFRgb8>(const CropCachedImageArgs<CFRgb8>&);
template bool CropCachedImage<CFRgb16>(const CropCachedImageArgs<CFRgb16>&);
