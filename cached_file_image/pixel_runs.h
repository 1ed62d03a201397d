#pragma once
// Runs of pixels moved and filled by their bytes. A pixel of plain samples (a number, or an
// RGB value or small vector of numbers without padding) is nothing but its bytes, so a run of
// them goes as one memmove or memset; VIGRA's element-wise assignments take several times
// longer, and tiles and bands are moved by the megabyte.
#include <vigra/rgbvalue.hxx>
#include <vigra/tinyvector.hxx>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace vigra::cf_detail {

template <class T>
struct PlainPixel : std::is_arithmetic<T> {};
template <class V, unsigned R, unsigned G, unsigned B>
struct PlainPixel<RGBValue<V, R, G, B>>
    : std::bool_constant<std::is_arithmetic_v<V> && sizeof(RGBValue<V, R, G, B>) == 3 * sizeof(V)> {
};
template <class V, int N>
struct PlainPixel<TinyVector<V, N>>
    : std::bool_constant<std::is_arithmetic_v<V> && sizeof(TinyVector<V, N>) == N * sizeof(V)> {};

// n pixels from `from` to `to`; the runs may overlap.
template <class T>
inline void MovePixels(const T* from, std::ptrdiff_t n, T* to) {
  if (n <= 0) return;
  if constexpr (PlainPixel<T>::value)
    std::memmove(static_cast<void*>(to), static_cast<const void*>(from),
                 static_cast<std::size_t>(n) * sizeof(T));
  else
    std::copy(from, from + n, to);
}

// True when every byte of a plain pixel is 0.
template <class T>
inline bool ZeroBytes(const T& value) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, static_cast<const void*>(&value), sizeof(T));
  return std::all_of(bytes, bytes + sizeof(T), [](unsigned char b) { return b == 0; });
}

// n pixels at `to` become `value`.
template <class T>
inline void FillPixels(T* to, std::ptrdiff_t n, const T& value) {
  if (n <= 0) return;
  if constexpr (PlainPixel<T>::value) {
    if (ZeroBytes(value)) {
      std::memset(static_cast<void*>(to), 0, static_cast<std::size_t>(n) * sizeof(T));
      return;
    }
  }
  std::fill(to, to + n, value);
}

}  // namespace vigra::cf_detail
