// The restore J = (I - A) / max(t, t0) + A on the preview buffer and on cached panoramas.
#include <algorithm>
#include <cfloat>
#include <vector>

#include "velquin/retouch/cached_rows.h"
#include "velquin/retouch/dehaze.h"
#include "velquin/retouch/dehaze_steps.h"

namespace {

using VQ::Retouch::BilinearTap;
using VQ::Retouch::ClampedTap;

// MapSampler scales by the state's width but clamps by the map's own size, so the two must agree
// or t would come from the wrong places. Both restore paths ask this before they build a sampler.
bool HasMap(const DehazeState& s) {
  return s.hasWorkingCopy && s.width > 0 && s.height > 0 && s.work[0].width() == s.width &&
         s.work[0].height() == s.height;
}

// The map sampled along one row of a w x h picture: the column taps are shared by all rows.
class MapSampler {
 public:
  // One factor q = W / w serves both axes. A picture 8000 wide with W = 800 has q = 0.1: column
  // 7999 maps to 799.9, is clamped to 799 and gets i0 = i1 = 799, f = 0. The map is held by
  // reference, so the state must outlive the sampler.
  MapSampler(const DehazeState& s, int w) : map_(s.work[0]), q_(float(s.width) / float(w)) {
    columns_.reserve(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) columns_.push_back(ClampedTap(float(x) * q_, map_.width()));
  }
  // t at (x, y); the same value as SampleBilinearClamped(map, x q, y q).
  template <class F>
  void Row(int y, F f) const {
    const BilinearTap ty = ClampedTap(float(y) * q_, map_.height());
    const float fy = ty.f;
    const float* r0 = &map_(0, ty.i0);
    const float* r1 = &map_(0, ty.i1);
    for (std::size_t x = 0; x < columns_.size(); ++x) {
      const BilinearTap& tx = columns_[x];
      const float fx = tx.f;
      const float v = ((1 - fx) * r0[tx.i0] + fx * r0[tx.i1]) * (1 - fy) +
                      ((1 - fx) * r1[tx.i0] + fx * r1[tx.i1]) * fy;
      // A NaN comes through std::min unchanged; Divisor then replaces it by t0.
      f(static_cast<int>(x), std::min(v, FLT_MAX));
    }
  }

 private:
  const vigra::BasicImage<float>& map_;
  float q_;
  std::vector<BilinearTap> columns_;
};

// One channel: trunc(min(top, max(0, (v - a) / d + a))), in float.
inline float Restore(float v, float a, float d, float top) {
  // Dividing by d < 1 pushes v away from a: with a = 220 and d = 0.5, v = 200 gives 180, while v =
  // 100 gives -20 and is cut to 0. The clamp must come before the callers' casts, since converting
  // an out-of-range float to an integer type is undefined.
  return std::min(top, std::max(0.0f, (v - a) / d + a));
}

// max(t, t0); a map value that is not a number falls back to t0 as well.
inline float Divisor(float t, float t0) { return t >= t0 ? t : t0; }

template <class Pixel>
bool ApplyCached(const vigra::CachedFileImage<Pixel>& source, const DehazeState& s,
                 vigra::CachedFileImage<Pixel>& destination, float scale, float top) {
  if (!HasMap(s)) return false;
  if (destination.width() != source.width() || destination.height() != source.height())
    return false;
  const MapSampler sampler(s, source.width());
  // t has no unit, so one map serves both depths and only A is scaled: 200 becomes 51400 for 16
  // bits.
  const float a[3] = {s.atmosphere[0] * scale, s.atmosphere[1] * scale, s.atmosphere[2] * scale};
  typedef typename Pixel::value_type Channel;
  VQ::Retouch::MapCachedRows(source, destination, [&](int y, const Pixel* in, Pixel* out, int) {
    sampler.Row(y, [&](int x, float t) {
      const float d = Divisor(t, s.t0);
      for (int c = 0; c < 3; ++c)
        out[x][c] = static_cast<Channel>(Restore(static_cast<float>(in[x][c]), a[c], d, top));
    });
  });
  return true;
}

}  // namespace

bool ApplyDehaze(const unsigned char* source, int width, int height, const DehazeState& state,
                 unsigned char* destination) {
  if (!HasMap(state) || !source || !destination || width <= 0 || height <= 0) return false;
  // The rows share this sampler read-only and write disjoint bytes, so they may run in any order.
  const MapSampler sampler(state, width);
  const float a[3] = {float(state.atmosphere[0]), float(state.atmosphere[1]),
                      float(state.atmosphere[2])};
#pragma omp parallel for schedule(static)
  for (int y = 0; y < height; ++y) {
    // Widened before multiplying: row 19999 of a picture 30000 wide starts at byte 2399880000,
    // beyond a 32-bit int.
    const std::size_t row = static_cast<std::size_t>(y) * width * 4;
    sampler.Row(y, [&](int x, float t) {
      const float d = Divisor(t, state.t0);
      const std::size_t at = row + static_cast<std::size_t>(x) * 4;
      for (int c = 0; c < 3; ++c)
        destination[at + c] =
            static_cast<unsigned char>(Restore(float(source[at + c]), a[c], d, 255.0f));
    });
  }
  return true;
}

bool ApplyDehazeCachedRGB8(const vigra::CachedFileImage<vigra::RGBValue<unsigned char>>& source,
                           const DehazeState& state,
                           vigra::CachedFileImage<vigra::RGBValue<unsigned char>>& destination) {
  return ApplyCached(source, state, destination, 1.0f, 255.0f);
}

bool ApplyDehazeCachedRGB16(const vigra::CachedFileImage<vigra::RGBValue<unsigned short>>& source,
                            const DehazeState& state,
                            vigra::CachedFileImage<vigra::RGBValue<unsigned short>>& destination) {
  return ApplyCached(source, state, destination, 257.0f, 65535.0f);
}
