// The strip-wise kernels on the device against a host reference of their exact formulas, bit
// for bit, on seeded random strips and on the edge cases their rules single out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "kernel_test_support.h"
#include "oclgpubaseitem/wrappers/fill_zero_kernel.h"
#include "oclgpubaseitem/wrappers/projection_kernels.h"
#include "oclgpubaseitem/wrappers/pyramid_kernels.h"
#include "render/records/crop_info.h"
#include "render/records/render_params.h"
#include "tests/panocoordstrans/camera_fixtures.h"

namespace {

using VQ::Ocl::StripProgram;
using VQ::Test::Ocl::KernelTest;

// Checks the pyramid, zero-fill and projection kernels at 8 and 16 bits per sample. For the
// pyramid kernels, a Ref function computes the expected strip on the host while a fixture method
// of similar name uploads the same inputs, runs the wrapper and downloads the result. Both start
// from equal copies of the destination, so whole buffers, row padding included, can be compared.
// Further tests use small hand-computed inputs, which do not depend on the references. Strips
// carry their own top row, and the formulas convert between strip rows and level rows.
template <class T>
struct Depth;
template <>
struct Depth<uint8_t> {
  using Acc = int16_t;
  // Largest sample value, which also stands for a fully set mask pixel.
  static constexpr int kFull = 255;
  static constexpr int kBits = 8;
};
template <>
struct Depth<uint16_t> {
  using Acc = int32_t;
  static constexpr int kFull = 65535;
  static constexpr int kBits = 16;
};

// One-dimensional weights that sum to 16. Products of two taps weight a 5 x 5 window, whose full
// weight is 256.
constexpr int kTap[5] = {1, 4, 6, 4, 1};

// ---- Host references: the kernels' formulas, in the same single-precision steps ----

// A strip of `rows` rows at row width `pitch` (elements per row of `channels` values).
template <class V>
struct Band {
  // The pitch counts pixels, not values, and may exceed w; the extra pixels are padding at the end
  // of a row.
  int w = 0, rows = 0, pitch = 0, channels = 1;
  std::vector<V> v;
  // No bounds check, so callers clamp or skip first. With pitch 40 and 3 channels, (2, 1, 1) is
  // element (40 + 2) * 3 + 1 = 127.
  V& at(int x, int y, int c = 0) { return v[(size_t(y) * pitch + x) * channels + c]; }
  V at(int x, int y, int c = 0) const { return v[(size_t(y) * pitch + x) * channels + c]; }
};

// Fills the padding as well as the visible pixels, so a stray write beyond the row width shows up
// when whole vectors are compared.
template <class V>
Band<V> RandomBand(int w, int rows, int pitch, int channels, std::mt19937& rng, int lo, int hi) {
  Band<V> s{w, rows, pitch, channels, std::vector<V>(size_t(rows) * pitch * channels)};
  // Values are drawn as int and then cast, because the standard distribution is not defined for
  // 8-bit types.
  std::uniform_int_distribution<int> d(lo, hi);
  for (V& e : s.v) e = static_cast<V>(d(rng));
  return s;
}

// Masks with empty and full runs and values between.
template <class T>
Band<T> RandomMask(int w, int rows, int pitch, std::mt19937& rng) {
  Band<T> s = RandomBand<T>(w, rows, pitch, 1, rng, 0, Depth<T>::kFull);
  std::uniform_int_distribution<int> kind(0, 3);
  for (T& e : s.v) {
    // About a quarter of the pixels become empty and a quarter full; for the other two kinds the
    // value drawn before stays.
    const int k = kind(rng);
    if (k == 0) e = 0;
    if (k == 1) e = T(Depth<T>::kFull);
  }
  return s;
}

// Halves a mask with the 5 x 5 taps. The depths differ at the borders: 8-bit clamps a tap to the
// nearest pixel, so the weight stays 256, while 16-bit drops the tap and divides by the weight
// that is left.
template <class T>
void RefMaskReduce(const Band<T>& src, Band<T>& dst, int desW, int desH, int srcTop, int desTop,
                   int wrap) {
  const bool eight = sizeof(T) == 1;
  for (int j = 0; j < desH; ++j)
    for (int i = 0; i < desW; ++i) {
      int sum = 0, weight = 0;
      // At 8 bits a wrap flag other than 0 or 1 skips the taps, the weight stays 0 and the pixel
      // is written as 0. At 16 bits such a flag acts like no wrap.
      if (!eight || wrap == 0 || wrap == 1) {
        for (int n = -2; n <= 2; ++n)
          for (int m = -2; m <= 2; ++m) {
            // Goes from destination strip row to level row, doubles it, and returns to a source
            // strip row. With desTop 2, srcTop 4, j = 0 and n = -2 this gives 4 - 2 - 4 = -2,
            // above the strip.
            int x = 2 * i + m, y = 2 * (j + desTop) + n - srcTop;
            // Wrapping has to come before the border rule, or the columns from the other side
            // would be clamped or dropped. At width 37, column -2 becomes 35 and column 38 becomes
            // 1.
            if (wrap == 1) x = x >= src.w ? x - src.w : x < 0 ? x + src.w : x;
            if (eight) {
              x = std::min(std::max(x, 0), src.w - 1);
              y = std::min(std::max(y, 0), src.rows - 1);
            } else if (x < 0 || x >= src.w || y < 0 || y >= src.rows) {
              continue;
            }
            const int k = kTap[m + 2] * kTap[n + 2];
            sum += k * src.at(x, y);
            weight += k;
          }
      }
      // Integer division truncates. The 16-bit sum is at most 65535 * 256 = 16776960, which fits
      // in int.
      dst.at(i, j) = weight ? T(sum / weight) : T(0);
    }
}

// Halves an image while averaging covered pixels alone. Unlike the mask reduction, both depths
// leave out taps beyond the strip.
template <class T>
void RefImageReduce(const Band<T>& src, const Band<T>& srcMask, Band<T>& dst, Band<T>& dstMask,
                    int desW, int desH, int srcTop, int desTop, int wrap) {
  for (int j = 0; j < desH; ++j)
    for (int i = 0; i < desW; ++i) {
      int sum[3] = {0, 0, 0}, weight = 0;
      for (int n = -2; n <= 2; ++n)
        for (int m = -2; m <= 2; ++m) {
          int x = 2 * i + m;
          const int y = 2 * (j + desTop) + n - srcTop;
          if (wrap == 1) x = x >= src.w ? x - src.w : x < 0 ? x + src.w : x;
          // The source mask is a yes or no test here: any nonzero value lets the tap count with
          // its full weight.
          if (x < 0 || x >= src.w || y < 0 || y >= src.rows || srcMask.at(x, y) == 0) continue;
          const int k = kTap[m + 2] * kTap[n + 2];
          for (int c = 0; c < 3; ++c) sum[c] += k * src.at(x, y, c);
          weight += k;
        }
      // The reduced mask is binary: a single covered tap is enough to make the pixel full.
      dstMask.at(i, j) = weight ? T(Depth<T>::kFull) : T(0);
      // Multiplies by a rounded reciprocal rather than dividing, since the two can differ in the
      // last bit and the truncation below would expose that. The sums stay under 2^24, so their
      // conversion to float is exact.
      const float r = weight ? 1.0f / float(weight) : 0.0f;
      for (int c = 0; c < 3; ++c) dst.at(i, j, c) = weight ? T(float(sum[c]) * r) : T(0);
    }
}

// Expansion at fine pixel (i, J) of a coarse strip whose rows start at level row `top`.
template <class V>
int RefExpand(const Band<V>& coarse, int i, int J, int top, int wrap, int sum[3]) {
  // Returns the total tap weight and leaves the weighted channel sums in sum; the caller divides,
  // because the kernels do not all divide in the same way.
  int weight = 0;
  sum[0] = sum[1] = sum[2] = 0;
  for (int n = -2; n <= 2; ++n) {
    // Coarse samples sit on even fine positions, so other taps have nothing to read. Comparing
    // with 0 also works for negative positions, whose odd remainder is -1.
    if ((J + n) % 2 != 0) continue;
    // The parity test uses the level row J, and the strip's top row is subtracted only after
    // halving. Rows outside the coarse strip repeat its first or last row.
    const int y = std::min(std::max(((J + n) >> 1) - top, 0), coarse.rows - 1);
    for (int m = -2; m <= 2; ++m) {
      if ((i + m) % 2 != 0) continue;
      int x = (i + m) >> 1;
      // At fine column 0 the tap m = -2 lands on coarse column -1, which becomes the last column
      // with wrap and is clamped to column 0 without it.
      if (wrap == 1) {
        if (x < 0) x += coarse.w;
        if (x >= coarse.w) x -= coarse.w;
      }
      x = std::min(std::max(x, 0), coarse.w - 1);
      const int k = kTap[m + 2] * kTap[n + 2];
      for (int c = 0; c < 3; ++c) sum[c] += k * coarse.at(x, y, c);
      // Clamping moves taps but drops none, so the weight is 64 for every pixel: per axis 1 + 6 +
      // 1 = 8 on even positions and 4 + 4 = 8 on odd ones. Callers can therefore divide without a
      // zero check.
      weight += k;
    }
  }
  return weight;
}

// Adds one photo's detail layer to the running pyramid: the fine image minus the expanded coarse
// image, scaled by the blend mask. Both weight and pyr are added to, not replaced, so their
// earlier contents matter.
template <class T>
void RefLaplacian(const Band<T>& dn, const Band<T>& up, const Band<T>& blend,
                  Band<typename Depth<T>::Acc>& weight, Band<typename Depth<T>::Acc>& pyr,
                  int desW, int desH, int dnTop, int upTop, int wrap) {
  using Acc = typename Depth<T>::Acc;
  for (int j = 0; j < desH; ++j)
    for (int i = 0; i < desW; ++i) {
      int sum[3];
      const int w = RefExpand(dn, i, j + upTop, dnTop, wrap, sum);
      const float r = 1.0f / float(w);
      const T m = blend.at(i, j);
      // The 8-bit factor is a rounded constant, not 1/255: a full mask gives 255 * 0.003922 =
      // 1.00011. Replacing it with an exact division could change the rounded result.
      const float factor = sizeof(T) == 1 ? float(m) * 0.003922f : float(m) / 65535.0f;
      // The weight collects the raw mask value, not the factor; RefNormalize later divides by this
      // sum.
      weight.at(i, j) = Acc(weight.at(i, j) + m);
      for (int c = 0; c < 3; ++c) {
        // The expanded value is rounded to a whole sample before the subtraction, so the
        // difference is an integer.
        const T avg = T(std::floor(float(sum[c]) * r + 0.5f));
        const int diff = int(up.at(i, j, c)) - int(avg);
        // Floor after adding 0.5 rounds halves upward for negative numbers too: -2.5 becomes -2,
        // where rounding away from zero would give -3.
        pyr.at(i, j, c) = Acc(pyr.at(i, j, c) + Acc(std::floor(float(diff) * factor + 0.5f)));
      }
    }
}

// Rescales accumulated values as if the weights had summed to a full mask. At 8 bits, a value of
// 64 over weight 128 gives 64 * 255 / 128 = 127.5, rounded to 128.
template <class T>
void RefNormalize(const Band<typename Depth<T>::Acc>& weight, Band<typename Depth<T>::Acc>& pyr,
                  int w, int h) {
  using Acc = typename Depth<T>::Acc;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const Acc wt = weight.at(i, j);
      const float factor = wt ? float(Depth<T>::kFull) / float(wt) : 0.0f;
      // Pixels without weight are set to 0 whatever pyr held before.
      for (int c = 0; c < 3; ++c)
        pyr.at(i, j, c) = wt ? Acc(std::floor(float(pyr.at(i, j, c)) * factor + 0.5f)) : Acc(0);
    }
}

// Rebuilds a finer level by adding its stored detail to the expanded coarser level. Above level 0
// the sum replaces the detail in high and out is left alone; at level 0 the sum goes to out and
// high is left alone.
template <class T>
void RefReconstruct(const Band<typename Depth<T>::Acc>& low, Band<typename Depth<T>::Acc>& high,
                    Band<T>& out, const Band<T>& mask, int desW, int desH, int level,
                    int lowTop, int highTop, int wrap) {
  using Acc = typename Depth<T>::Acc;
  for (int j = 0; j < desH; ++j)
    for (int i = 0; i < desW; ++i) {
      int sum[3];
      const int w = RefExpand(low, i, j + highTop, lowTop, wrap, sum);
      int value[3];
      for (int c = 0; c < 3; ++c) {
        // The depths divide differently, by reciprocal at 8 bits and directly at 16, and each form
        // follows the rounding of its kernel.
        const float avg = sizeof(T) == 1 ? float(sum[c]) * (1.0f / float(w)) + 0.5f
                                         : float(sum[c]) / float(w) + 0.5f;
        // Coarse values can be negative, so floor is needed; a plain cast would round them toward
        // zero.
        value[c] = int(std::floor(avg)) + high.at(i, j, c);
      }
      for (int c = 0; c < 3; ++c) {
        if (level > 0) {
          high.at(i, j, c) = Acc(value[c]);
        } else {
          // The clamp belongs to level 0, where values become samples. Coarser levels keep
          // negative and oversized sums for the next expansion.
          const int v = std::min(std::max(value[c], 0), Depth<T>::kFull);
          out.at(i, j, c) = mask.at(i, j) > 0 ? T(v) : T(0);
        }
      }
    }
}

// ---- Device runs ----

template <class T>
class StripKernels : public KernelTest {
 protected:
  using Acc = typename Depth<T>::Acc;
  static constexpr int kBits = Depth<T>::kBits;

  // Uploads the whole vector, padding and prior contents included, so elements the kernel does not
  // write come back unchanged.
  template <class V>
  VQ::Ocl::ClMem Put(const Band<V>& s) {
    return this->Upload(s.v);
  }
  template <class V>
  void Get(cl_mem m, Band<V>& s) {
    s.v = this->template Download<V>(m, s.v.size());
  }

  // Takes wrap as an int, unlike the other helpers, so that a flag value other than 0 and 1 can be
  // tested.
  void MaskReduce(const Band<T>& src, Band<T>& dst, int desW, int desH, int srcTop,
                  int desTop, int wrap) {
    const auto& p = this->Strip(StripProgram::kMaskDownSample);
    GaussianDownSampleMaskBlockWiseKernel k(this->env_.get(), kBits, p.binary(), p.size());
    this->Built(k);
    auto s = Put(src), d = Put(dst);
    this->RunOnce(k, [&] {
      return k.Run(s.get(), d.get(), src.w, src.rows, desW, desH, src.pitch, dst.pitch, srcTop,
                   desTop, wrap != 0);
    });
    // Run receives a bool, so a 2 would arrive as true. Kernel arguments persist between runs, so
    // replacing argument 10, the last in the Run call, and running again is enough; the second run
    // overwrites the first one's output.
    if (wrap > 1) {  // only the kernel itself sees other flag values
      cl_int flag = wrap;
      ASSERT_EQ(VQ::Ocl::Cl().SetKernelArg(k.kernel(), 10, sizeof flag, &flag), CL_SUCCESS);
      ASSERT_EQ(k.RunKernel(), 0.0f);
      this->Finish();
    }
    Get(d.get(), dst);
  }

  // One pitch is passed for each image and mask pair, so src and srcMask must share a pitch, and
  // so must dst and dstMask.
  void ImageReduce(const Band<T>& src, const Band<T>& srcMask, Band<T>& dst,
                   Band<T>& dstMask, int desW, int desH, int srcTop, int desTop, bool wrap) {
    const auto& p = this->Strip(StripProgram::kImageDownSample);
    GaussianDownSampleImageBlockWiseKernel k(this->env_.get(), kBits, p.binary(), p.size());
    this->Built(k);
    auto s = Put(src), sm = Put(srcMask), d = Put(dst), dm = Put(dstMask);
    this->RunOnce(k, [&] {
      return k.Run(s.get(), sm.get(), d.get(), dm.get(), src.w, src.rows, desW, desH, src.pitch,
                   dst.pitch, srcTop, desTop, wrap);
    });
    Get(d.get(), dst);
    Get(dm.get(), dstMask);
  }

  // The blend mask is read with the pitch of up, and weight with the pitch of pyr; build those
  // bands alike.
  void Laplacian(const Band<T>& dn, const Band<T>& up, const Band<T>& blend,
                 Band<Acc>& weight, Band<Acc>& pyr, int desW, int desH, int dnTop, int upTop,
                 bool wrap) {
    const auto& p = this->Strip(StripProgram::kLaplacian);
    AddLaplacianLayerToPyramidBlockWiseKernel k(this->env_.get(), kBits, p.binary(), p.size());
    this->Built(k);
    auto a = Put(dn), b = Put(up), m = Put(blend), w = Put(weight), y = Put(pyr);
    this->RunOnce(k, [&] {
      return k.Run(a.get(), b.get(), m.get(), w.get(), y.get(), dn.w, dn.rows, desW, desH,
                   dn.pitch, up.pitch, pyr.pitch, dnTop, upTop, wrap);
    });
    Get(w.get(), weight);
    Get(y.get(), pyr);
  }

  // The pitch of pyr also serves weight, so both bands need the same row width.
  void Normalize(const Band<Acc>& weight, Band<Acc>& pyr, int w, int h) {
    const auto& p = this->Strip(StripProgram::kNormalize);
    NormalizeAccumPyramidBlockWiseKernel k(this->env_.get(), kBits, p.binary(), p.size());
    this->Built(k);
    auto wt = Put(weight), y = Put(pyr);
    this->RunOnce(k, [&] { return k.Run(wt.get(), y.get(), w, h, pyr.pitch); });
    Get(y.get(), pyr);
  }

  // The mask shares the pitch of out. Both high and out are read back, whichever of them the level
  // makes the kernel write.
  void Reconstruct(const Band<Acc>& low, Band<Acc>& high, Band<T>& out, const Band<T>& mask,
                   int desW, int desH, int level, int lowTop, int highTop, bool wrap) {
    const auto& p = this->Strip(StripProgram::kReconstruct);
    ReconstructUpperLayerBlockWiseKernel k(this->env_.get(), kBits, p.binary(), p.size());
    this->Built(k);
    auto l = Put(low), h = Put(high), o = Put(out), m = Put(mask);
    this->RunOnce(k, [&] {
      return k.Run(l.get(), h.get(), o.get(), m.get(), low.w, low.rows, desW, desH, low.pitch,
                   high.pitch, out.pitch, level, lowTop, highTop, wrap);
    });
    Get(h.get(), high);
    Get(o.get(), out);
  }
};

using SampleTypes = ::testing::Types<uint8_t, uint16_t>;
TYPED_TEST_SUITE(StripKernels, SampleTypes);

// Destination level rows 2..6 of a source strip holding level rows 4..12: the first and last
// destination rows reach beyond the strip, so the clamp and leave-out rules both show.
constexpr int kSrcW = 37, kSrcRows = 9, kSrcTop = 4, kDesW = 19, kDesRows = 5, kDesTop = 2;

TYPED_TEST(StripKernels, MaskReduceMatchesItsFormula) {
  using T = TypeParam;
  // The sample size shifts the seed, giving the two depths different but repeatable data.
  std::mt19937 rng(11 + sizeof(T));
  const Band<T> src = RandomMask<T>(kSrcW, kSrcRows, kSrcW + 3, rng);
  for (int wrap : {0, 1, 2}) {
    SCOPED_TRACE(wrap);
    Band<T> want = RandomBand<T>(kDesW, kDesRows, kDesW + 2, 1, rng, 0, 9);
    // Copied before the reference runs, so both sides start from the same filler in pixels and
    // padding.
    Band<T> got = want;
    RefMaskReduce(src, want, kDesW, kDesRows, kSrcTop, kDesTop, wrap);
    this->MaskReduce(src, got, kDesW, kDesRows, kSrcTop, kDesTop, wrap);
    EXPECT_EQ(got.v, want.v);
  }
}

TYPED_TEST(StripKernels, MaskReduceEdgesAndWrap) {
  using T = TypeParam;
  const int full = Depth<T>::kFull;
  // A mask full everywhere: every destination pixel full, strip edges included, when all taps
  // count (8-bit) and when the missing ones are left out (16-bit).
  Band<T> all{kSrcW, kSrcRows, kSrcW, 1, std::vector<T>(kSrcW * kSrcRows, T(full))};
  Band<T> out{kDesW, kDesRows, kDesW, 1, std::vector<T>(kDesW * kDesRows, T(0))};
  this->MaskReduce(all, out, kDesW, kDesRows, kSrcTop, kDesTop, 0);
  EXPECT_EQ(out.v, std::vector<T>(out.v.size(), T(full)));

  // Columns 0, 1, 2 and the last two hold distinct values, rows alike: at destination column 0
  // of an interior row, wrap takes columns w - 2 and w - 1, no wrap leaves them out (16-bit:
  // weight 11 x 16 = 176) or repeats column 0 (8-bit).
  Band<T> cols{kSrcW, kSrcRows, kSrcW, 1, std::vector<T>(kSrcW * kSrcRows, T(0))};
  // At 8 bits these are 36, 85, 127, 51 and 255. With wrap the row sum is 36 + 340 + 762 + 204 +
  // 255 = 1597, and 1597 * 16 / 256 truncates to 99.
  const int v[5] = {full / 7, full / 3, full / 2, full / 5, full};  // cols w-2, w-1, 0, 1, 2
  for (int y = 0; y < kSrcRows; ++y) {
    cols.at(kSrcW - 2, y) = T(v[0]);
    cols.at(kSrcW - 1, y) = T(v[1]);
    cols.at(0, y) = T(v[2]);
    cols.at(1, y) = T(v[3]);
    cols.at(2, y) = T(v[4]);
  }
  for (int wrap : {0, 1}) {
    // Destination row 1 is level row 3: source rows 4..8, all inside the strip.
    Band<T> o{kDesW, kDesRows, kDesW, 1, std::vector<T>(kDesW * kDesRows, T(0))};
    this->MaskReduce(cols, o, kDesW, kDesRows, 0, 2, wrap);
    int want;
    if (wrap == 1) {
      want = (v[0] + 4 * v[1] + 6 * v[2] + 4 * v[3] + v[4]) * 16 / 256;
    } else if (sizeof(T) == 1) {
      // The taps at -2, -1 and 0 all read column 0, so its weight is 1 + 4 + 6 = 11. The result is
      // 1856 * 16 / 256 = 116.
      want = (11 * v[2] + 4 * v[3] + v[4]) * 16 / 256;
    } else {
      want = (6 * v[2] + 4 * v[3] + v[4]) * 16 / 176;
    }
    EXPECT_EQ(int(o.at(0, 1)), want) << "wrap " << wrap;
  }
}

TYPED_TEST(StripKernels, ImageReduceMatchesItsFormula) {
  using T = TypeParam;
  std::mt19937 rng(21 + sizeof(T));
  const Band<T> src = RandomBand<T>(kSrcW, kSrcRows, kSrcW + 1, 3, rng, 0, Depth<T>::kFull);
  Band<T> mask = RandomMask<T>(kSrcW, kSrcRows, kSrcW + 1, rng);
  // A block of the mask empty: destination pixels with no covered tap.
  for (int y = 0; y < kSrcRows; ++y)
    for (int x = 10; x < 20; ++x) mask.at(x, y) = 0;
  for (bool wrap : {false, true}) {
    SCOPED_TRACE(wrap);
    Band<T> want = RandomBand<T>(kDesW, kDesRows, kDesW + 4, 3, rng, 0, 99);
    // Filler starts at 1, so a 0 in the result must have been written by the kernel.
    Band<T> wantMask = RandomBand<T>(kDesW, kDesRows, kDesW + 4, 1, rng, 1, 99);
    Band<T> got = want, gotMask = wantMask;
    RefImageReduce(src, mask, want, wantMask, kDesW, kDesRows, kSrcTop, kDesTop, wrap);
    this->ImageReduce(src, mask, got, gotMask, kDesW, kDesRows, kSrcTop, kDesTop, wrap);
    EXPECT_EQ(got.v, want.v);
    EXPECT_EQ(gotMask.v, wantMask.v);
    // Destination column 7 reads source columns 12 to 16, all within the emptied block of columns
    // 10 to 19.
    EXPECT_EQ(int(gotMask.at(7, 2)), 0) << "no covered tap";
    EXPECT_EQ(int(got.at(7, 2, 1)), 0);
  }
}

TYPED_TEST(StripKernels, ImageReduceWrapReadsTheLastColumns) {
  using T = TypeParam;
  const int full = Depth<T>::kFull;
  Band<T> src{kSrcW, 5, kSrcW, 3, std::vector<T>(kSrcW * 5 * 3, T(0))};
  Band<T> mask{kSrcW, 5, kSrcW, 1, std::vector<T>(kSrcW * 5, T(0))};
  // Coverage is limited to the last two columns. Destination column 0 reads columns -2 to 2, so it
  // finds covered pixels just when -2 and -1 wrap to them; their weight is then (1 + 4) * 16 = 80.
  for (int y = 0; y < 5; ++y)
    for (int x : {kSrcW - 2, kSrcW - 1}) {
      mask.at(x, y) = T(full);
      for (int c = 0; c < 3; ++c) src.at(x, y, c) = T(full / 2);
    }
  for (bool wrap : {false, true}) {
    Band<T> d{kDesW, 1, kDesW, 3, std::vector<T>(kDesW * 3, T(0))};
    Band<T> dm{kDesW, 1, kDesW, 1, std::vector<T>(kDesW, T(7))};
    // Destination level row 1 reads source rows 0 to 4, the whole strip, so no row is left out.
    this->ImageReduce(src, mask, d, dm, kDesW, 1, 0, 1, wrap);
    EXPECT_EQ(int(dm.at(0, 0)), wrap ? full : 0) << "only the wrapped columns are covered";
    EXPECT_EQ(int(d.at(0, 0, 0)), wrap ? full / 2 : 0);
  }
}

TYPED_TEST(StripKernels, LaplacianMatchesItsFormula) {
  using T = TypeParam;
  using Acc = typename Depth<T>::Acc;
  std::mt19937 rng(31 + sizeof(T));
  // Fine strip rows 6..13 (up_top 6) expanding from coarse rows 2..7 (dn_top 2): rows at both
  // ends reach past the coarse strip.
  const int fineW = 2 * kDesW - 1, fineRows = 8, upTop = 6, dnTop = 2;
  const Band<T> dn = RandomBand<T>(kDesW, 6, kDesW + 2, 3, rng, 0, Depth<T>::kFull);
  const Band<T> up = RandomBand<T>(fineW, fineRows, fineW + 1, 3, rng, 0, Depth<T>::kFull);
  const Band<T> blend = [&] {
    Band<T> b = RandomMask<T>(fineW, fineRows, fineW + 1, rng);
    return b;
  }();
  for (bool wrap : {false, true}) {
    SCOPED_TRACE(wrap);
    // Nonzero starting values tell adding from overwriting.
    Band<Acc> wantW = RandomBand<Acc>(fineW, fineRows, fineW + 3, 1, rng, 0, 2000);
    Band<Acc> wantP = RandomBand<Acc>(fineW, fineRows, fineW + 3, 3, rng, -3000, 3000);
    Band<Acc> gotW = wantW, gotP = wantP;
    RefLaplacian(dn, up, blend, wantW, wantP, fineW, fineRows, dnTop, upTop, wrap);
    this->Laplacian(dn, up, blend, gotW, gotP, fineW, fineRows, dnTop, upTop, wrap);
    EXPECT_EQ(gotW.v, wantW.v);
    EXPECT_EQ(gotP.v, wantP.v);
  }
}

TYPED_TEST(StripKernels, LaplacianBlendFactors) {
  using T = TypeParam;
  using Acc = typename Depth<T>::Acc;
  const int full = Depth<T>::kFull;
  // Coarse constant c, so the expansion is c and diff = fine - c.
  const int c = full / 2, w = 8, rows = 4;
  Band<T> dn{w / 2, rows, w / 2, 3, std::vector<T>(w / 2 * rows * 3, T(c))};
  Band<T> up{w, rows, w, 3, std::vector<T>(w * rows * 3, T(c))};
  Band<T> blend{w, rows, w, 1, std::vector<T>(w * rows, T(full))};
  // Half of full, rounded up. Its factor is about 0.502 at 8 bits and 0.50001 at 16, so a
  // difference of 10 gives 5 at both depths.
  const int half = sizeof(T) == 1 ? 128 : 32768;
  up.at(1, 1, 0) = T(c + 100);
  up.at(1, 1, 1) = T(c - 100);
  up.at(2, 1, 0) = T(c + 10);
  blend.at(2, 1) = T(half);
  Band<Acc> weight{w, rows, w, 1, std::vector<Acc>(w * rows, 0)};
  Band<Acc> pyr{w, rows, w, 3, std::vector<Acc>(w * rows * 3, 0)};
  this->Laplacian(dn, up, blend, weight, pyr, w, rows, 0, 0, false);
  EXPECT_EQ(pyr.at(1, 1, 0), 100) << "full blend keeps a difference of 100";
  EXPECT_EQ(pyr.at(1, 1, 1), -100);
  EXPECT_EQ(pyr.at(2, 1, 0), 5) << "half blend halves a difference of 10";
  EXPECT_EQ(weight.at(2, 1), half);
  EXPECT_EQ(weight.at(1, 1), full);
}

TYPED_TEST(StripKernels, NormalizeMatchesItsFormula) {
  using T = TypeParam;
  using Acc = typename Depth<T>::Acc;
  std::mt19937 rng(41 + sizeof(T));
  const int w = 23, h = 7;
  // Weights reach one and a half times full, so values are scaled down as well as up.
  Band<Acc> weight = RandomBand<Acc>(w, h, w + 2, 1, rng, 0, 3 * Depth<T>::kFull / 2);
  // Forces a pixel without weight, which the random draw does not guarantee.
  weight.at(3, 3) = 0;
  Band<Acc> want = RandomBand<Acc>(w, h, w + 2, 3, rng, -5000, 5000);
  Band<Acc> got = want;
  RefNormalize<T>(weight, want, w, h);
  this->Normalize(weight, got, w, h);
  EXPECT_EQ(got.v, want.v);
  EXPECT_EQ(got.at(3, 3, 1), 0) << "no weight, no value";

  // 300 accumulated over weight 510 (two full masks at 8 bits) is 150.
  if (sizeof(T) == 1) {
    Band<Acc> wt{1, 1, 1, 1, {510}}, v{1, 1, 1, 3, {300, 300, 300}};
    this->Normalize(wt, v, 1, 1);
    EXPECT_EQ(v.at(0, 0, 0), 150);
  }
}

TYPED_TEST(StripKernels, ReconstructMatchesItsFormula) {
  using T = TypeParam;
  using Acc = typename Depth<T>::Acc;
  std::mt19937 rng(51 + sizeof(T));
  const int fineW = 2 * kDesW, fineRows = 8, highTop = 6, lowTop = 2;
  const int full = Depth<T>::kFull;
  const Band<Acc> low = RandomBand<Acc>(kDesW, 6, kDesW + 1, 3, rng, -full / 4, full);
  const Band<T> mask = RandomMask<T>(fineW, fineRows, fineW + 2, rng);
  // Level 0 writes out and level 2 writes high. Comparing both buffers each time also shows that
  // the other one is left untouched.
  for (int level : {0, 2}) {
    for (bool wrap : {false, true}) {
      SCOPED_TRACE(testing::Message() << "level " << level << " wrap " << wrap);
      Band<Acc> wantH = RandomBand<Acc>(fineW, fineRows, fineW + 3, 3, rng, -full / 2, full / 2);
      Band<T> wantO = RandomBand<T>(fineW, fineRows, fineW + 2, 3, rng, 0, 9);
      Band<Acc> gotH = wantH;
      Band<T> gotO = wantO;
      RefReconstruct<T>(low, wantH, wantO, mask, fineW, fineRows, level, lowTop, highTop, wrap);
      this->Reconstruct(low, gotH, gotO, mask, fineW, fineRows, level, lowTop, highTop, wrap);
      EXPECT_EQ(gotH.v, wantH.v);
      EXPECT_EQ(gotO.v, wantO.v);
    }
  }
}

TYPED_TEST(StripKernels, ExpandWeightsAndLevelZeroClamp) {
  using T = TypeParam;
  using Acc = typename Depth<T>::Acc;
  const int full = Depth<T>::kFull;
  // One coarse pixel of 64 k: the expansion of a delta is its tap weight times k, the weights
  // of each parity class summing to 64 (checked against a constant coarse strip as well).
  const int k = 10, cw = 6, ch = 6;
  Band<Acc> delta{cw, ch, cw, 3, std::vector<Acc>(cw * ch * 3, 0)};
  // With a single nonzero coarse pixel, a fine pixel shows one tap product: at (4, 4) the sum is
  // 640 * 36, and dividing by 64 gives 360.
  delta.at(2, 2, 0) = Acc(64 * k);
  Band<Acc> high{2 * cw, 2 * ch, 2 * cw, 3, std::vector<Acc>(4 * cw * ch * 3, 0)};
  Band<T> out{2 * cw, 2 * ch, 2 * cw, 3, std::vector<T>(4 * cw * ch * 3, T(0))};
  Band<T> mask{2 * cw, 2 * ch, 2 * cw, 1, std::vector<T>(4 * cw * ch, T(full))};
  // Level 1 sends the sums to high, unclamped and without regard to the mask.
  this->Reconstruct(delta, high, out, mask, 2 * cw, 2 * ch, 1, 0, 0, false);
  EXPECT_EQ(high.at(4, 4, 0), 36 * k) << "even/even: centre tap 6 x 6";
  EXPECT_EQ(high.at(5, 5, 0), 16 * k) << "odd/odd: tap 4 x 4";
  EXPECT_EQ(high.at(4, 5, 0), 24 * k) << "even/odd: tap 6 x 4";
  EXPECT_EQ(high.at(6, 6, 0), k) << "even/even two away: tap 1 x 1";

  // Level 0: sums below 0 become 0, above full become full, and pixels outside the mask 0.
  Band<Acc> zero{cw, ch, cw, 3, std::vector<Acc>(cw * ch * 3, 0)};
  // The coarse strip is now all zero, so level 0 output is the stored detail itself after clamp
  // and mask.
  Band<Acc> h2 = high;
  h2.at(1, 1, 0) = -5;
  h2.at(1, 1, 1) = Acc(full + 300);
  h2.at(1, 1, 2) = 77;
  h2.at(2, 1, 0) = 50;
  mask.at(2, 1) = 0;
  this->Reconstruct(zero, h2, out, mask, 2 * cw, 2 * ch, 0, 0, 0, false);
  EXPECT_EQ(int(out.at(1, 1, 0)), 0);
  EXPECT_EQ(int(out.at(1, 1, 1)), full);
  EXPECT_EQ(int(out.at(1, 1, 2)), 77);
  EXPECT_EQ(int(out.at(2, 1, 0)), 0) << "outside the mask";
}

// ---- Zero fill ----

struct FillCase {
  // Used as the test name suffix, so it has to be unique and alphanumeric.
  const char* name;
  // The number alone does not identify a kernel: 16 appears for a scalar fill of 2-byte elements
  // and for a vector fill of 8-byte ones.
  int type;
  bool vector;
  size_t elementBytes;  // bytes of one element (four lanes for the vector kernels)
};
// GoogleTest finds this overload by argument type and prints the name instead of the raw bytes.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

const FillCase kFills[] = {
    {"Uchar", 8, false, 1},   {"Ushort", 16, false, 2}, {"Uchar4", 8, true, 4},
    {"Short4", 9, true, 8},   {"Ushort4", 10, true, 8}, {"Ushort4As16", 16, true, 8},
    {"Int4", 17, true, 16},
};

class StripZeroFill : public KernelTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(StripZeroFill, LengthFiveClearsFiveElements) {
  const FillCase& c = GetParam();
  const auto& p = Strip(StripProgram::kZeroFill);
  FillZeroKernel k(env_.get(), c.type, p.binary(), p.size());
  std::string out;
  bool built = false;
  // Build output is held back and shown only if the build fails.
  out = VQ::Test::Ocl::CaptureStdout([&] { built = c.vector ? k.Build4() : k.Build(); });
  ASSERT_TRUE(built) << out;
  // Ten elements leave two beyond the eight work items, so writes past the requested length or
  // past the work size both show.
  const std::vector<unsigned char> sentinel(10 * c.elementBytes, 0xA5);
  auto buf = Upload(sentinel);
  // Vector fills round 5 up to 8 items; the scalar one runs 8 items as well, by hand.
  if (c.vector) {
    // Items 5 to 7 do run here, so the kernel's own length check has to keep them from writing.
    RunOnce(k, [&] { return k.Run(buf.get(), 5); });
    EXPECT_EQ(k.globalWorkSize(), std::vector<size_t>{8});
  } else {
    RunOnce(k, [&] { return k.RunExact(buf.get(), 5); });
    EXPECT_EQ(k.globalWorkSize(), std::vector<size_t>{5});
    // RunExact starts just five items, which cannot show whether the kernel checks its length. The
    // arguments, including the length of 5, stay set for this wider run.
    const size_t eight = 8;
    ASSERT_EQ(VQ::Ocl::Cl().EnqueueNDRangeKernel(env_->GetCommandQueue(0), k.kernel(), 1, nullptr,
                                                 &eight, nullptr, 0, nullptr, nullptr),
              CL_SUCCESS);
    Finish();
  }
  const std::vector<unsigned char> got = Download<unsigned char>(buf.get(), sentinel.size());
  // For Int4 the first 5 * 16 = 80 bytes must be 0 and the other 80 must keep the sentinel.
  for (size_t b = 0; b < got.size(); ++b)
    EXPECT_EQ(got[b], b < 5 * c.elementBytes ? 0 : 0xA5) << "byte " << b;
}

INSTANTIATE_TEST_SUITE_P(Types, StripZeroFill, ::testing::ValuesIn(kFills),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- Block projection ----

// The panorama's centre pixel maps to the photo point (shift_x, shift_y) exactly: every step of
// the mapping keeps the origin. So a 1 x 1 ROI on the centre pixel samples a chosen position.
template <class T>
class BlockProjection : public KernelTest {
 protected:
  static constexpr int kPanoW = 9, kPanoH = 5;  // centre pixel (4, 2)

  struct Result {
    std::vector<T> rgb;
    T mask;
  };

  // Samples the photo at (shiftX, shiftY) and returns the one output pixel. The photo holds w * h
  // interleaved triples, the mask w * h values; the one gain applies to all three channels.
  Result Project(const std::vector<T>& photo, const std::vector<T>& photoMask, int w, int h,
                 int lens, double r2, float shiftX, float shiftY, float gain, bool maskValid) {
    GpuProjParams rec = VQ::Test::Ocl::StraightRecord(lens);
    rec.shiftX = shiftX;
    rec.shiftY = shiftY;
    const CropInfo crop{kPanoW, kPanoH, kPanoW, kPanoH, 0, 0};
    // Both corners are inclusive, so equal corners select a single pixel.
    const int32_t roi[4] = {4, 2, 4, 2};
    ImageParams image = VQ::Test::MakePhoto(lens, w, h, 50.0, 0, 0, 0);
    image.SetCircleCentre(0.0, 0.0);  // positions count from the top-left pixel
    image.SetCircleRadius2(r2);
    const auto& p = this->Strip(StripProgram::kProjection);
    ProjBlockImageKernel k(this->env_.get(), Depth<T>::kBits, p.binary(), p.size());
    this->Built(k);
    auto src = this->Upload(photo), srcMask = this->Upload(photoMask);
    auto recBuf = this->Upload(std::vector<GpuProjParams>{rec});
    auto cropBuf = this->Upload(std::vector<CropInfo>{crop});
    auto roiBuf = this->Upload(std::vector<int32_t>(roi, roi + 4));
    // Strip row 0 is the ROI's row and strip column x panorama column x: the one output pixel
    // is at index (2 - 2) * 9 + 4; the rest keeps its sentinels 3 (image) and 7 (mask).
    auto desWide = this->Upload(std::vector<T>(3 * kPanoW, T(3)));
    auto maskWide = this->Upload(std::vector<T>(kPanoW, T(7)));
    this->RunOnce(k, [&] {
      return k.Run(desWide.get(), maskWide.get(), src.get(), srcMask.get(), recBuf.get(),
                   cropBuf.get(), roiBuf.get(), image, 0, 0, kPanoW, kPanoH, 1, 1,
                   maskValid ? 1 : 0, gain, gain, gain);
    });
    const std::vector<T> rgb = this->template Download<T>(desWide.get(), 3 * kPanoW);
    const std::vector<T> m = this->template Download<T>(maskWide.get(), kPanoW);
    // Pixel 4 of the strip starts at value 4 * 3 = 12. Sentinels still in place here mean the
    // kernel skipped the pixel.
    return Result{std::vector<T>(rgb.begin() + 12, rgb.begin() + 15), m[4]};
  }
};
TYPED_TEST_SUITE(BlockProjection, SampleTypes);

TYPED_TEST(BlockProjection, SamplesTruncatesAndClamps) {
  using T = TypeParam;
  const int full = Depth<T>::kFull;
  const int w = 4, h = 3;
  std::vector<T> photo(w * h * 3, T(0)), mask(w * h, T(0));
  // Writes the same value to all three channels, so a check may look at any one of them.
  auto px = [&](int x, int y, int v) {
    for (int c = 0; c < 3; ++c) photo[(y * w + x) * 3 + c] = T(v);
  };
  // 254 and 255 at 0.9 between them: 254.9, written 254 (16-bit: full - 1 and full alike).
  px(1, 1, full - 1);
  px(2, 1, full);
  auto r = this->Project(photo, mask, w, h, 2, 0, 1.9f, 1.0f, 1.0f, false);
  EXPECT_EQ(int(r.rgb[0]), full - 1);
  EXPECT_EQ(int(r.mask), full);
  // A gained value beyond full is written full: 200 x 1.5 = 300 -> 255.
  px(1, 1, full * 200 / 255);
  r = this->Project(photo, mask, w, h, 2, 0, 1.0f, 1.0f, 1.5f, false);
  EXPECT_EQ(int(r.rgb[1]), full);
  // The last column and row: both neighbours are the corner pixel itself.
  px(w - 1, h - 1, 77);
  // An exact hit on the corner must be accepted, although a neighbour one further right or down
  // would lie outside the photo.
  r = this->Project(photo, mask, w, h, 2, 0, float(w - 1), float(h - 1), 1.0f, false);
  EXPECT_EQ(int(r.rgb[2]), 77);
  EXPECT_EQ(int(r.mask), full);
  // Beyond the last column: nothing written.
  r = this->Project(photo, mask, w, h, 2, 0, float(w - 1) + 0.001f, 1.0f, 1.0f, false);
  EXPECT_EQ(int(r.mask), 7);
  EXPECT_EQ(int(r.rgb[0]), 3);
}

TYPED_TEST(BlockProjection, ImageCircleAndExclusionMask) {
  using T = TypeParam;
  const int full = Depth<T>::kFull;
  const int w = 8, h = 8;
  std::vector<T> photo(w * h * 3, T(40)), mask(w * h, T(0));
  // (3, 4) from the circle centre: u^2 + v^2 = 25 is outside a circle of R2 = 25, inside 25.5;
  // lens types other than 0 and 1 have no circle.
  for (int lens : {0, 1, 2, 3}) {
    auto r = this->Project(photo, mask, w, h, lens, 25.0, 3.0f, 4.0f, 1.0f, false);
    EXPECT_EQ(int(r.mask), lens <= 1 ? 7 : full) << "lens " << lens;
  }
  auto r = this->Project(photo, mask, w, h, 0, 25.5, 3.0f, 4.0f, 1.0f, false);
  EXPECT_EQ(int(r.mask), full);
  // A full exclusion mask at the truncated position stops the pixel, any other value does not.
  mask[4 * w + 3] = T(full);
  r = this->Project(photo, mask, w, h, 2, 0, 3.5f, 4.5f, 1.0f, true);
  EXPECT_EQ(int(r.mask), 7);
  r = this->Project(photo, mask, w, h, 2, 0, 3.5f, 4.5f, 1.0f, false);
  EXPECT_EQ(int(r.mask), full) << "the mask counts only when valid";
  // One below full is the closest value that must still let the pixel through, so the test is for
  // equality with full, not for nonzero.
  mask[4 * w + 3] = T(full - 1);
  r = this->Project(photo, mask, w, h, 2, 0, 3.5f, 4.5f, 1.0f, true);
  EXPECT_EQ(int(r.mask), full);
}

}  // namespace
