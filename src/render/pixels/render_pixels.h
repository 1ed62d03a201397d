#pragma once
// Pixel kinds of the CPU renderer and the small image-access helpers that let one algorithm
// body run on in-memory (vigra::BasicImage) and cached (vigra::CachedFileImage) images.
//
// A render works at one sample depth T (8 or 16 bit); masks have the sample's width and use
// its maximum as "full". Pyramid accumulators are signed and wider than the sample.
//
// Threads: plain types and inline helpers. Cached images may only be touched from one thread
// and never inside an OpenMP region, so algorithms branch on IsCached before going parallel.
#include <cstdint>
#include <type_traits>

#include <vigra/basicimage.hxx>
#include <vigra/numerictraits.hxx>
#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cf_opaque.h"

namespace VQ::Render {

template <class T>
struct SampleTraits;

template <>
struct SampleTraits<vigra::UInt8> {
  using Sample = vigra::UInt8;
  using Rgb = vigra::RGBValue<vigra::UInt8>;
  using Mask = vigra::UInt8;
  using Accum = vigra::Int16;  // Laplacian accumulator channel
  using AccumRgb = vigra::RGBValue<vigra::Int16>;
  using Weight = vigra::Int16;  // accumulated blend weight
  static constexpr int kFull = 255;
};

template <>
struct SampleTraits<vigra::UInt16> {
  using Sample = vigra::UInt16;
  using Rgb = vigra::RGBValue<vigra::UInt16>;
  using Mask = vigra::UInt16;
  using Accum = vigra::Int32;
  using AccumRgb = vigra::RGBValue<vigra::Int32>;
  using Weight = vigra::Int32;
  static constexpr int kFull = 65535;
};

// Full value of a mask or sample type.
template <class T>
constexpr T FullValue() {
  return vigra::NumericTraits<T>::max();
}

template <class T>
using Rgb = vigra::RGBValue<T>;
template <class T>
using MemImage = vigra::BasicImage<T>;
template <class T>
using CachedImage = vigra::CachedFileImage<T>;
// Traversers of in-memory images; T is deduced through these aliases.
template <class T>
using MemIter = vigra::BasicImageIterator<T, T**>;
template <class T>
using ConstMemIter = vigra::ConstBasicImageIterator<T, T**>;
template <class T>
using CachedView = vigra::CachedImageView<T>;

template <class Image>
struct IsCachedImage : std::false_type {};
template <class T, class A>
struct IsCachedImage<vigra::CachedFileImage<T, A>> : std::true_type {};
template <class T, class A>
struct IsCachedImage<vigra::CachedImageView<T, A>> : std::true_type {};

template <class... Images>
inline constexpr bool kAllInMemory = !(IsCachedImage<std::decay_t<Images>>::value || ...);

// One pixel by value (a cached address is good only until the next cached access).
template <class T, class A>
inline T GetPixel(const vigra::BasicImage<T, A>& img, int x, int y) {
  return img(x, y);
}
template <class T, class A>
inline T GetPixel(const vigra::CachedFileImage<T, A>& img, int x, int y) {
  return img.PixelRef(x, y);
}
template <class T, class A>
inline void SetPixel(vigra::BasicImage<T, A>& img, int x, int y, const T& v) {
  img(x, y) = v;
}
template <class T, class A>
inline void SetPixel(vigra::CachedFileImage<T, A>& img, int x, int y, const T& v) {
  img.PixelRef(x, y) = v;
}

// The same through views: in-memory traversers and cached views.
template <class It>
inline typename It::value_type GetAt(const It& view, int dx, int dy) {
  return view(dx, dy);
}
template <class It, class V>
inline void SetAt(const It& view, int dx, int dy, const V& v) {
  const typename It::value_type t(v);
  view(dx, dy) = t;
}

}  // namespace VQ::Render
