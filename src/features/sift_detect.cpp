// The single-channel stage of the SIFT detector: scale space, extrema, refinement,
// orientations and descriptors. All state belongs to one call.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <immintrin.h>
#include <map>
#include <new>
#include <utility>

#include "features/sift_internal.h"
#include "platform/memory.h"
#include "platform/threads.h"

namespace VQ::Features {

// ---- SiftImage ----

namespace {
// Serves both as the address alignment and as the unit that AllocFloats rounds byte counts up to.
constexpr std::size_t kAlign = 128;
constexpr int kSlack = 32;  // floats after the last row, so vector reads past it stay inside

// Rounds the byte count up to a multiple of kAlign, so 33 floats (132 bytes) take 256. The memory
// is not cleared, and the owner must release it with std::free, the counterpart of posix_memalign.
// A failed allocation throws, so callers need no null test.
float* AllocFloats(std::size_t n) {
  void* p = nullptr;
  const std::size_t bytes = ((n * sizeof(float) + kAlign - 1) / kAlign) * kAlign;
  if (posix_memalign(&p, kAlign, bytes) != 0) throw std::bad_alloc();
  return static_cast<float*>(p);
}
// Rounds up to a multiple of four: 5 gives 8 and 8 stays 8. Loops may therefore run over a whole
// stride four floats at a time.
inline int PaddedStride(int cols) { return (cols + 3) & ~3; }
}  // namespace

// A 10 x 5 image gets a stride of 8 and 10 * 8 + 32 = 112 floats. Negative rows count as 0, which
// still allocates the slack, so a constructed image has a buffer.
SiftImage::SiftImage(int r, int c) : rows(r), cols(c), stride(PaddedStride(c)) {
  capacity_ = static_cast<std::size_t>(std::max(0, r)) * static_cast<std::size_t>(stride) + kSlack;
  pixels = AllocFloats(capacity_);
  // Padding and slack are cleared too, because whole-stride loops and vector reads touch them.
  std::memset(pixels, 0, capacity_ * sizeof(float));
}

SiftImage::~SiftImage() { std::free(pixels); }

// Takes over the buffer and leaves the source with a null pointer and no capacity. Its destructor
// then frees nothing, and a later Shrink on it allocates afresh, since even an empty size needs
// the slack.
SiftImage::SiftImage(SiftImage&& o) noexcept
    : rows(o.rows), cols(o.cols), pixels(o.pixels), stride(o.stride), capacity_(o.capacity_) {
  o.pixels = nullptr;
  o.rows = o.cols = o.stride = 0;
  o.capacity_ = 0;
}

SiftImage& SiftImage::operator=(SiftImage&& o) noexcept {
  // Without this test a self-move would free the very buffer it is about to keep.
  if (this != &o) {
    std::free(pixels);
    rows = o.rows; cols = o.cols; pixels = o.pixels; stride = o.stride; capacity_ = o.capacity_;
    o.pixels = nullptr;
    o.rows = o.cols = o.stride = 0;
    o.capacity_ = 0;
  }
  return *this;
}

// Gives the whole allocation in use, slack included, and a null pointer with size 0 for a
// moved-from image.
std::pair<void*, std::size_t> SiftImage::Pages() {
  return {pixels, pixels ? capacity_ * sizeof(float) : 0};
}

// Sets a new size and keeps the buffer if it is large enough; despite the name it also grows.
// Going from 100 x 100 to 50 x 50 needs 50 * 52 + 32 = 2632 floats of the 10032 held, so nothing
// is allocated. A kept buffer is not cleared, and its old pixels no longer line up with the new
// stride, so callers must write before they read.
void SiftImage::Shrink(int r, int c) {
  const int s = PaddedStride(c);
  const std::size_t need = static_cast<std::size_t>(std::max(0, r)) * static_cast<std::size_t>(s) + kSlack;
  if (need > capacity_) {
    std::free(pixels);
    pixels = AllocFloats(need);
    capacity_ = need;
    std::memset(pixels, 0, capacity_ * sizeof(float));
  }
  rows = r;
  cols = c;
  stride = s;
}

// ---- Working size ----

SiftWorkingSize ComputeSiftWorkingSize(int W, int H, unsigned lensType) {
  SiftWorkingSize s{W, H, false, 1.0f};
  // Lens types below 2 keep the size of the input.
  if (lensType >= 2) {
    const int m = std::max(W, H);
    if (m != kSiftLongSide) {
      if (H >= W) {
        // The longer side becomes exactly kSiftLongSide and the shorter one follows in proportion,
        // cut to a whole number. Multiplying before dividing keeps the integer division from
        // losing the ratio. Smaller images are enlarged the same way.
        s.width = W * kSiftLongSide / H;
        s.height = kSiftLongSide;
      } else {
        s.width = kSiftLongSide;
        s.height = H * kSiftLongSide / W;
      }
    }
  }
  // One unchanged side means the scaling was skipped or too slight to matter: a narrow image whose
  // long side is a pixel off can keep its short side after truncation. Both sides then go back to
  // the input's, so a size is never changed along one axis alone.
  if (s.width == W || s.height == H) {
    s.width = W;
    s.height = H;
  } else {
    s.resize = true;
    // Working coordinates times this factor give input coordinates: a width of 4000 reduced to
    // 2000 gives 2. It is below 1 when the image was enlarged.
    s.factor = static_cast<float>(W) / static_cast<float>(s.width);
  }
  return s;
}

// Tests the input first and then the working size, since a long, thin image can pass as it is and
// still have too short a side after scaling.
bool TooSmallForFeatures(int width, int height, unsigned lensType) {
  if (width < kSiftMinSide || height < kSiftMinSide) return true;
  const SiftWorkingSize s = ComputeSiftWorkingSize(width, height, lensType);
  return s.width < kSiftMinSide || s.height < kSiftMinSide;
}

// ---- Detector ----

namespace detail {

// Narrows the columns first..last of window row fj to those that can fall in the descriptor's
// cells. The result may be too wide but is meant never to be too narrow, because CellSamples still
// tests each column. With fj, fy, fx and ct at 0, st at 1 and a spacing of 6, the bounds are
// -14.9994 and 14.9994, so a window of -21..21 shrinks to -17..17.
void DescriptorColumns(float fj, float st, float ct, float fy, float fx, float spacing, int& first,
                       int& last) {
  constexpr double kReach = 2.4999;  // the cell test's bounds, less 1.5
  // Dividing by a smaller slope would give huge, imprecise bounds. Sine and cosine are never both
  // this small, so at least one of the two calls below sets a bound.
  constexpr double kMinSlope = 1e-3;
  // Columns added at both ends, so that rounding differences between these doubles and the float
  // cell test cannot cut off a sample.
  constexpr double kSpare = 2.0;
  double lo = first, hi = last;
  // Position times spacing is slope * k + offset; a slope near 0 bounds no column.
  const auto within = [&](double slope, double offset) {
    if (std::fabs(slope) < kMinSlope) return;
    double a = (-kReach * spacing - offset) / slope, b = (kReach * spacing - offset) / slope;
    // A negative slope turns the two bounds round.
    if (a > b) std::swap(a, b);
    lo = std::max(lo, std::floor(a) - kSpare);
    hi = std::min(hi, std::ceil(b) + kSpare);
  };
  within(st, static_cast<double>(fj) * ct - fy);
  within(ct, -static_cast<double>(fj) * st - fx);
  // No column qualifies. The range is returned with last just below first, so that the caller's
  // loop does not run.
  if (hi < lo) {
    last = first - 1;
    return;
  }
  first = static_cast<int>(lo);
  last = static_cast<int>(hi);
}

}  // namespace detail

namespace {

using detail::kPaddedCells;
using detail::kWeightStretch;

// The lower threshold goes with lens types below 2, the higher with the rest. ScanInterval lets
// pixels through at 0.8 of it, and Refine then holds the fitted value to the full threshold.
constexpr float kPeakFisheye = 0.0016666666f;
constexpr float kPeakNormal = 0.0025f;
constexpr float kInitSigma = 1.6f;
// Six Gaussian levels give five differences. An extremum needs a difference on both sides of its
// own, which leaves D1 to D3 to be scanned.
constexpr int kLevels = 6;       // G0..G5
constexpr int kDiffLevels = 5;   // D0..D4
// Pixels this close to an edge are not scanned. This also gives room to the four-lane reads of
// PlanarExtremaOfFour, which reach column c + 4.
constexpr int kBorder = 5;
// Refine makes at most one fit more than this, as the last one may not move on.
constexpr int kMaxMoves = 5;
constexpr int kOrientationBins = 36;
// Keypoints per chunk of the orientation loop (the descriptor loop takes half as many).
constexpr int kKeypointChunk = 32;
// Side of the square blocks in which the gradients are computed where keypoints read them.
constexpr int kGradientBlock = 8;

// floor(x) of floats below 2^31 in magnitude, four at a time, as std::floor gives it (a zero
// keeps its sign).
inline __m128 FloorOf(__m128 x) {
  // Conversion cuts towards zero, which is one too high for negative fractions: -1.5 becomes -1,
  // is found greater than x, and is lowered to -2.
  const __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(x));
  const __m128 down = _mm_and_ps(_mm_cmpgt_ps(t, x), _mm_set1_ps(1.0f));
  // The trip through integers turns -0 into +0; putting back the sign bit of x restores it. Other
  // results already have that sign or are unaffected.
  return _mm_or_ps(_mm_sub_ps(t, down), _mm_and_ps(x, _mm_set1_ps(-0.0f)));
}

// Picks yes or no lane by lane. The mask lanes must be all ones or all zeros, as the comparison
// intrinsics give them.
inline __m128 Select(__m128 mask, __m128 yes, __m128 no) {
  return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}

// The places and shares of samples [0, n) four at a time, each lane through the steps of the
// one-sample code in their order: w = mag * weight, then PlaceOf(rpos, cpos, phi), then the
// cell shares w * row fraction * column fraction; the bin fractions are multiplied in as the
// shares are added. Every input array holds n rounded up to four entries.
void SharesOf(const float* mag, const float* weight, const float* rpos, const float* cpos,
              const float* phi, int n, detail::SampleShares& s) {
  const __m128 one = _mm_set1_ps(1.0f), half3 = _mm_set1_ps(1.5f), zero = _mm_setzero_ps();
  // perBin is 8 bins divided by a full turn, so a quarter turn, about 1.5708, lands on bin 2.
  const __m128 turn = _mm_set1_ps(6.2831855f), perBin = _mm_set1_ps(1.2732395f);
  for (int i = 0; i < n; i += 4) {
    const __m128 w = _mm_mul_ps(_mm_loadu_ps(mag + i), _mm_loadu_ps(weight + i));
    const __m128 rx = _mm_add_ps(_mm_loadu_ps(rpos + i), half3);
    const __m128 cx = _mm_add_ps(_mm_loadu_ps(cpos + i), half3);
    __m128 ph = _mm_loadu_ps(phi + i);
    // Repeats until no lane exceeds a full turn, changing just the lanes that do. The comparison
    // is strict, as in PlaceOf, so an angle of exactly one turn stays.
    for (__m128 m = _mm_cmpgt_ps(ph, turn); _mm_movemask_ps(m); m = _mm_cmpgt_ps(ph, turn))
      ph = Select(m, _mm_sub_ps(ph, turn), ph);
    for (__m128 m = _mm_cmplt_ps(ph, zero); _mm_movemask_ps(m); m = _mm_cmplt_ps(ph, zero))
      ph = Select(m, _mm_add_ps(ph, turn), ph);
    const __m128 ob = _mm_mul_ps(ph, perBin);
    const __m128 frx = FloorOf(rx), fcx = FloorOf(cx), fob = FloorOf(ob);
    // The aligned stores need the arrays of s to start on 16-byte boundaries, with room for n
    // rounded up to four.
    _mm_store_si128(reinterpret_cast<__m128i*>(s.r0 + i), _mm_cvttps_epi32(frx));
    _mm_store_si128(reinterpret_cast<__m128i*>(s.c0 + i), _mm_cvttps_epi32(fcx));
    _mm_store_si128(reinterpret_cast<__m128i*>(s.o0 + i), _mm_cvttps_epi32(fob));
    const __m128 dr = _mm_sub_ps(rx, frx), dc = _mm_sub_ps(cx, fcx), dob = _mm_sub_ps(ob, fob);
    const __m128 rows[2] = {_mm_sub_ps(one, dr), dr}, cols[2] = {_mm_sub_ps(one, dc), dc};
    _mm_store_ps(s.bin[0] + i, _mm_sub_ps(one, dob));
    _mm_store_ps(s.bin[1] + i, dob);
    // The four cells are stored as a * 2 + b, the row step first. With w = 1, dr = 0.25 and dc =
    // 0.5 the shares are 0.375, 0.375, 0.125 and 0.125. Multiplying by the row fraction before the
    // column fraction matches PlainDescriptor, so both round alike.
    for (int a = 0; a < 2; ++a) {
      const __m128 wr = _mm_mul_ps(w, rows[a]);
      for (int b = 0; b < 2; ++b) _mm_store_ps(s.cell[a * 2 + b] + i, _mm_mul_ps(wr, cols[b]));
    }
  }
}

// An accepted extremum. The offsets count from pixel (r, c) and from its difference level, and
// Refine admits none beyond 1.5 in magnitude. The true row is r + orow, in pixels of the current
// octave.
struct Candidate {
  long scan;  // scan position, for the occupancy order
  int r, c;   // refined pixel
  float orow, ocol, oscale;
};

struct Peaks {
  int count = 0;
  // A peak must exceed both neighbours on the ring of bins, so two adjacent bins are never both
  // peaks and at most 18 of 36 can be. The array cannot overflow.
  float orientation[kOrientationBins / 2 + 1];
};

// Runs one detection. The constructor collects the image buffers, Run works through the octaves
// and the destructor hands the buffers back. Run is good for one call: it halves the first level
// until nothing is left to scan and moves the keypoints out. Within an octave the order is fixed:
// blurs and differences first, then keypoints, whose gradients overwrite the two top levels, and
// last the smaller image for the next octave.
class Detector {
 public:
  // The grey image becomes the first Gaussian level; the other images come from `workspace`
  // when there is one, and go back there with the grey image at the end.
  // `reference`: the plain detection the others are held to (every pixel's gradient by the
  // scalar loop, each weight's exponential on its own, descriptors summed cell by cell).
  Detector(SiftImage grey, unsigned lensType, SiftWorkspace* workspace, bool reference = false)
      : lensType_(lensType), threshold_(lensType < 2 ? kPeakFisheye : kPeakNormal),
        workspace_(workspace), reference_(reference) {
    // Read before the move below, which sets the sizes of grey to 0.
    const int rows = grey.rows, cols = grey.cols;
    G_[0] = std::move(grey);
    // Slot 0 is the grey image just moved in, so the loops over the other images start at 1.
    SiftImage* const* made = Images();
    for (int i = 1; i < SiftWorkspace::kImages; ++i)
      if (workspace_) *made[i] = workspace_->Take(i);
    // New images are cleared as they are made: their pages come in side by side.
    VQ::Platform::ForChunks(1, SiftWorkspace::kImages, 1, [&](int a, int b) {
      // Each index touches its own image, so the chunks need no lock. An image taken from the
      // workspace keeps its old pixels if it is large enough.
      for (int i = a; i < b; ++i) made[i]->Shrink(rows, cols);
    });
    if (workspace_) occupancy_ = workspace_->TakeFlags();
    // The flags never shrink, so a larger array from an earlier image is kept. Each octave clears
    // just the part it uses.
    occupancy_.resize(std::max(occupancy_.size(), static_cast<std::size_t>(rows) * cols));
  }

  ~Detector() {
    if (!workspace_) return;
    SiftImage* const* made = Images();
    // All slots go back, the grey image's buffer in slot 0 included. This happens when an
    // exception ends Run too, so the workspace does not lose its buffers.
    for (int i = 0; i < SiftWorkspace::kImages; ++i) workspace_->GiveBack(i, std::move(*made[i]));
    workspace_->GiveBackFlags(std::move(occupancy_));
  }
  // A copy would hold pointers into the other object's images and give the same buffers back a
  // second time.
  Detector(const Detector&) = delete;
  Detector& operator=(const Detector&) = delete;

  std::vector<SiftKeypoint> Run() {
    // Variances of Gaussian blurs add up. Taking the input as blurred by 0.5, a further blur of
    // sqrt(2.56 - 0.25), about 1.52, brings it to kInitSigma.
    const float initial = std::sqrt(2.5600002f - 0.5f * 0.5f);
    detail::BlurSiftImage(G_[0], G_[0], Kernel(initial), work_);
    // The side of an octave's pixel in input pixels: 1, 2, 4 and so on. It scales positions and
    // sizes back to the input.
    float p = 1.0f;
    const float k = std::pow(2.0f, 0.33333334f);
    // Going from sigma to k * sigma takes an added blur of sigma * sqrt(k * k - 1). Here t is
    // about 0.766, so the first step blurs by about 1.23.
    const float t = std::sqrt(k * k - 1.0f);
    // A 100 x 60 input is searched at 100 x 60, 50 x 30 and 25 x 15; the next size, 12 x 7, ends
    // the loop.
    while (G_[0].rows > 12 && G_[0].cols > 12) {
      const int rows = G_[0].rows, cols = G_[0].cols;
      float sigma = kInitSigma;
      for (int i = 0; i < kDiffLevels; ++i) {
        // Each level is blurred from the one before, so the levels must be made in ascending
        // order. Level i has a blur of 1.6 * k^i.
        detail::BlurSiftImage(G_[i + 1], G_[i], Kernel(sigma * t), work_);
        D_[i].Shrink(rows, cols);
        Subtract(G_[i], G_[i + 1], D_[i]);
        sigma *= k;
      }
      // Must follow the last Subtract, since it puts gradients into G4 and G5.
      FindOctaveKeypoints(p);
      // Next octave from G3: every second pixel of every second row.
      const int nr = rows / 2, nc = cols / 2;
      SiftImage& g0 = G_[0];
      // Three steps of k double the blur, so G3 has 3.2, which is 1.6 again once the pixels are
      // twice as large. The new octave thus needs no starting blur. G3 is not one of the levels
      // that the gradients overwrite.
      const SiftImage& g3 = G_[3];
      g0.Shrink(nr, nc);
      VQ::Platform::ForChunks(0, nr, detail::RowChunk(nr), [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
          const float* s = g3.Row(2 * r);
          float* d = g0.Row(r);
          for (int c = 0; c < nc; ++c) d[c] = s[2 * c];
        }
      });
      p *= 2.0f;
    }
    // A member is not moved by a plain return, so without std::move the whole list would be
    // copied.
    return std::move(keypoints_);
  }

 private:
  // Looks up a kernel by its sigma within 0.001 and builds it when missing. The octaves repeat the
  // same five sigmas, so these and the starting blur make six kernels. The returned reference
  // lasts until the next new kernel, which may move the list's storage; use it at once.
  const std::vector<float>& Kernel(float sigma) {
    for (auto& e : kernels_)
      if (std::fabs(e.first - sigma) < 0.001f) return e.second;
    kernels_.emplace_back(sigma, SiftGaussianKernel(sigma));
    return kernels_.back().second;
  }

  // Subtracts the more blurred level from the less blurred one, so bright spots come out positive.
  // It covers the padding too, which requires the same stride in all three images.
  static void Subtract(const SiftImage& a, const SiftImage& b, SiftImage& d) {
    const int rows = a.rows, w = a.stride;
    VQ::Platform::ForChunks(0, rows, detail::RowChunk(rows), [&](int r0, int r1) {
      for (int r = r0; r < r1; ++r) {
        const float* pa = a.Row(r);
        const float* pb = b.Row(r);
        float* pd = d.Row(r);
        for (int c = 0; c < w; ++c) pd[c] = pa[c] - pb[c];
      }
    });
  }

  // The gradients live in the two top Gaussian levels: past the differences of an octave they
  // are free until the next octave's blurs write them again.
  SiftImage& Magnitudes() { return G_[kLevels - 2]; }
  SiftImage& Angles() { return G_[kLevels - 1]; }
  const SiftImage& Magnitudes() const { return G_[kLevels - 2]; }
  const SiftImage& Angles() const { return G_[kLevels - 1]; }

  // Gradients of g in the blocks that the keypoints' windows reach (every block with
  // reference_). Each pixel's values are those of a whole-image pass; the pixels left out
  // keep what the top levels held and are never read.
  void Gradients(const SiftImage& g, const std::vector<Candidate>& found, int s) {
    const int rows = g.rows, cols = g.cols;
    SiftImage& mag_ = Magnitudes();
    SiftImage& ori_ = Angles();
    mag_.Shrink(rows, cols);
    ori_.Shrink(rows, cols);
    // Rounded up, so that 100 rows make 13 blocks, the last with four rows.
    const int blockRows = (rows + kGradientBlock - 1) / kGradientBlock;
    const int blockCols = (cols + kGradientBlock - 1) / kGradientBlock;
    // Set afresh for each interval, as the keypoints and the levels differ.
    blocks_.assign(static_cast<std::size_t>(blockRows) * blockCols, reference_ ? 1 : 0);
    if (!reference_)
      for (const Candidate& c : found) {
        // The reach must rest on the same sigma that Orientations and Descriptor get. A smaller
        // one would let them read pixels that were left out.
        const float sigma = CandidateSigma(c, s);
        const int reach = detail::KeypointGradientReach(sigma);
        // Rounds the centre just as Orientations and WindowOf do. The sum is positive, since
        // Refine keeps the row and column at 3 or more and the offset at -1.5 or more, so the cast
        // rounds to the nearest pixel.
        const int yi = static_cast<int>(static_cast<float>(c.r) + c.orow + 0.5f);
        const int xi = static_cast<int>(static_cast<float>(c.c) + c.ocol + 0.5f);
        const int r0 = std::max(0, yi - reach), r1 = std::min(rows - 1, yi + reach);
        const int c0 = std::max(0, xi - reach), c1 = std::min(cols - 1, xi + reach);
        // With a centre row of 50 and a reach of 20 in 100 rows, rows 30 to 70 mark block rows 3
        // to 8.
        for (int br = r0 / kGradientBlock; br <= r1 / kGradientBlock; ++br) {
          unsigned char* line = blocks_.data() + static_cast<std::size_t>(br) * blockCols;
          std::fill(line + c0 / kGradientBlock, line + c1 / kGradientBlock + 1, 1);
        }
      }
    // The marks are complete before this starts. The chunks read them and write to their own rows.
    VQ::Platform::ForChunks(0, rows, detail::RowChunk(rows), [&](int r0, int r1) {
      for (int r = r0; r < r1; ++r) {
        const float* row = g.Row(r);
        const float* up = g.Row(r > 0 ? r - 1 : 0);
        const float* down = g.Row(r < rows - 1 ? r + 1 : rows - 1);
        float* m = mag_.Row(r);
        float* o = ori_.Row(r);
        // The first and last rows have one vertical neighbour, so their difference spans one pixel
        // instead of two. Doubling it keeps it on the same scale.
        const float vScale = r == 0 || r == rows - 1 ? 2.0f : 1.0f;
        const unsigned char* marked =
            blocks_.data() + static_cast<std::size_t>(r / kGradientBlock) * blockCols;
        // Adjacent marked blocks are joined into one run, so GradientSpan gets spans as long as
        // possible.
        for (int b = 0; b < blockCols;) {
          if (!marked[b]) {
            ++b;
            continue;
          }
          int e = b + 1;
          while (e < blockCols && marked[e]) ++e;
          const int cBegin = b * kGradientBlock, cEnd = std::min(cols, e * kGradientBlock);
          // The one-pixel gradient. dy is the row above minus the row below, so angles turn as if
          // the vertical axis pointed up. atan2 keeps them within -pi to pi.
          auto pixel = [&](int c) {
            float dx, dy;
            if (c == 0) dx = 2.0f * (row[1] - row[0]);
            else if (c == cols - 1) dx = 2.0f * (row[c] - row[c - 1]);
            else dx = row[c + 1] - row[c - 1];
            if (r == 0) dy = 2.0f * (row[c] - down[c]);
            else if (r == rows - 1) dy = 2.0f * (up[c] - row[c]);
            else dy = up[c] - down[c];
            m[c] = std::sqrt(dx * dx + dy * dy);
            o[c] = std::atan2(dy, dx);
          };
          // The first and last columns, and every column of the reference, one at a time.
          const int inner0 = reference_ ? cEnd : std::max(cBegin, 1);
          // The outer max keeps the last loop from computing the final column a second time in the
          // reference.
          const int inner1 = std::max(inner0, std::min(cEnd, cols - 1));
          for (int c = cBegin; c < inner0; ++c) pixel(c);
          if (inner0 < inner1)
            detail::GradientSpan(row, r == 0 ? row : up, r == rows - 1 ? row : down, vScale,
                                 inner0, inner1, m, o);
          for (int c = inner1; c < cEnd; ++c) pixel(c);
          b = e;
        }
      }
    });
  }

  // The blur at a refined level, in pixels of the octave: s = 1 with no offset gives 1.6 *
  // 2^(1/3), about 2.02. Gradients, the orientations and the descriptors must all use this value.
  static float CandidateSigma(const Candidate& c, int s) {
    return kInitSigma * std::pow(2.0f, (static_cast<float>(s) + c.oscale) / 3.0f);
  }

  // True if no pixel in the 3 x 3 x 3 neighbourhood lies beyond the value; equal neighbours are
  // allowed. It reads levels s - 1 to s + 1 and one pixel around, so s must be 1 to 3 and the
  // pixel off the edge.
  bool IsExtremum(int s, int r, int c) const {
    const float v = D_[s].At(r, c);
    for (int l = s - 1; l <= s + 1; ++l) {
      const SiftImage& d = D_[l];
      for (int rr = r - 1; rr <= r + 1; ++rr) {
        const float* p = d.Row(rr) + c - 1;
        if (v > 0.0f) {
          if (p[0] > v || p[1] > v || p[2] > v) return false;
        } else {
          if (p[0] < v || p[1] < v || p[2] < v) return false;
        }
      }
    }
    return true;
  }

  // Bit i set when pixel (r, c + i) of d passes the contrast test and no pixel of its 3 x 3
  // neighbourhood in d lies beyond it (above a positive value, below any other): what
  // IsExtremum asks of the middle level, four pixels at a time. Reads columns c - 1 to c + 4.
  static int PlanarExtremaOfFour(const SiftImage& d, int r, int c, float contrast) {
    const float* up = d.Row(r - 1) + c;
    const float* mid = d.Row(r) + c;
    const float* down = d.Row(r + 1) + c;
    const __m128 v = _mm_loadu_ps(mid);
    const __m128 zero = _mm_setzero_ps();
    const __m128 high = _mm_set1_ps(contrast), low = _mm_set1_ps(-contrast);
    const __m128 strong = _mm_or_ps(_mm_cmpgt_ps(v, high), _mm_cmplt_ps(v, low));
    // Gathers for each lane whether some neighbour is greater and whether some is smaller. The
    // centre is compared with itself too, which never counts, as both tests are strict.
    __m128 above = zero, below = zero;
    const float* rows[3] = {up, mid, down};
    for (const float* p : rows) {
      for (int dc = -1; dc <= 1; ++dc) {
        const __m128 n = _mm_loadu_ps(p + dc);
        above = _mm_or_ps(above, _mm_cmpgt_ps(n, v));
        below = _mm_or_ps(below, _mm_cmplt_ps(n, v));
      }
    }
    const __m128 positive = _mm_cmpgt_ps(v, zero);
    // Positive lanes are beaten by a greater neighbour, the others by a smaller one.
    const __m128 beaten = _mm_or_ps(_mm_and_ps(positive, above), _mm_andnot_ps(positive, below));
    return _mm_movemask_ps(_mm_andnot_ps(beaten, strong));
  }

  // Rejects points on edges, where the surface bends strongly one way and weakly the other. The
  // determinant must be positive and the squared trace below 12.1 times it. Second derivatives of
  // -1 and -1 give 121 > 40 and pass; -1 and -0.05 give 6.05 against 11.025 and fail.
  bool PassesEdgeTest(const SiftImage& d, int r, int c) const {
    const float v = d.At(r, c);
    const float dxx = d.At(r, c - 1) - 2.0f * v + d.At(r, c + 1);
    const float dyy = d.At(r - 1, c) - 2.0f * v + d.At(r + 1, c);
    const float dxy = ((d.At(r + 1, c + 1) - d.At(r + 1, c - 1)) -
                       (d.At(r - 1, c + 1) - d.At(r - 1, c - 1))) * 0.25f;
    return (dxx * dyy - dxy * dxy) * 11.0f * 11.0f > (dxx + dyy) * (dxx + dyy) * 10.0f;
  }

  // Fits a quadratic at (s, r, c); offsets in the order scale, row, column.
  void Fit(int s, int r, int c, float o[3], float& value) const {
    const SiftImage& d0 = D_[s - 1];
    const SiftImage& d1 = D_[s];
    const SiftImage& d2 = D_[s + 1];
    const float v = d1.At(r, c);
    // Central differences between levels, rows and columns, in the order of the offsets o.
    const float g[3] = {(d2.At(r, c) - d0.At(r, c)) * 0.5f,
                        (d1.At(r + 1, c) - d1.At(r - 1, c)) * 0.5f,
                        (d1.At(r, c + 1) - d1.At(r, c - 1)) * 0.5f};
    const float dss = d0.At(r, c) - 2.0f * v + d2.At(r, c);
    const float drr = d1.At(r - 1, c) - 2.0f * v + d1.At(r + 1, c);
    const float dcc = d1.At(r, c - 1) - 2.0f * v + d1.At(r, c + 1);
    const float dsr = ((d2.At(r + 1, c) - d2.At(r - 1, c)) - (d0.At(r + 1, c) - d0.At(r - 1, c))) * 0.25f;
    const float dsc = ((d2.At(r, c + 1) - d2.At(r, c - 1)) - (d0.At(r, c + 1) - d0.At(r, c - 1))) * 0.25f;
    const float drc = ((d1.At(r + 1, c + 1) - d1.At(r + 1, c - 1)) -
                       (d1.At(r - 1, c + 1) - d1.At(r - 1, c - 1))) * 0.25f;
    // The equations to solve: second derivatives times the offsets equal the negated gradient,
    // which stands in the fourth column.
    float a[3][4] = {{dss, dsr, dsc, -g[0]}, {dsr, drr, drc, -g[1]}, {dsc, drc, dcc, -g[2]}};
    for (int col = 0; col < 3; ++col) {
      // Takes the largest remaining entry of the column as pivot, which limits rounding errors. If
      // that is 0 too, the division below gives non-finite values, which Refine rejects.
      int piv = col;
      for (int row = col + 1; row < 3; ++row)
        if (std::fabs(a[row][col]) > std::fabs(a[piv][col])) piv = row;
      if (piv != col)
        for (int k = 0; k < 4; ++k) std::swap(a[col][k], a[piv][k]);
      for (int row = col + 1; row < 3; ++row) {
        const float f = a[row][col] / a[col][col];
        for (int k = col; k < 4; ++k) a[row][k] -= f * a[col][k];
      }
    }
    // Solves from the last unknown upwards, as each row needs the offsets after it.
    for (int row = 2; row >= 0; --row) {
      float sum = a[row][3];
      for (int k = row + 1; k < 3; ++k) sum -= a[row][k] * o[k];
      o[row] = sum / a[row][row];
    }
    // The height of the fitted quadratic at its extremum. In one dimension, a gradient of 0.2 and
    // a second derivative of -1 give an offset of 0.2 and add 0.02.
    value = v + 0.5f * (g[0] * o[0] + g[1] * o[1] + g[2] * o[2]);
  }

  // Refinement without the occupancy step, which runs afterwards in scan order.
  bool Refine(int s, int r, int c, Candidate& out) const {
    const int rows = D_[s].rows, cols = D_[s].cols;
    // Refits after each move to a neighbouring pixel. Just the row and column move, never the
    // level s. When no moves are left, the current fit is judged as it stands.
    for (int moves = kMaxMoves;; --moves) {
      float o[3], value;
      Fit(s, r, c, o, value);
      // An offset up to 0.6 stays on its pixel, although beyond 0.5 the next one is nearer, which
      // helps against jumping back and forth. The limits keep rows within 3 to rows - 3, and
      // columns likewise, so Fit has its neighbours. Non-finite offsets fail all these comparisons
      // and cause no move.
      int nr = r, nc = c;
      if (o[1] > 0.6f && r < rows - 3) nr = r + 1;
      else if (o[1] < -0.6f && r > 3) nr = r - 1;
      if (o[2] > 0.6f && c < cols - 3) nc = c + 1;
      else if (o[2] < -0.6f && c > 3) nc = c - 1;
      if (moves > 0 && (nr != r || nc != c)) {
        r = nr;
        c = nc;
        continue;
      }
      // A singular fit gives non-finite offsets: rejected like a far one.
      if (!(std::fabs(o[0]) <= 1.5f && std::fabs(o[1]) <= 1.5f && std::fabs(o[2]) <= 1.5f))
        return false;
      // Written as a negation so that a NaN value is rejected as well.
      if (!(std::fabs(value) >= threshold_)) return false;
      out.r = r;
      out.c = c;
      out.oscale = o[0];
      out.orow = o[1];
      out.ocol = o[2];
      return true;
    }
  }

  void ScanInterval(int s, std::vector<Candidate>& found) const {
    const SiftImage& d = D_[s];
    const int rows = d.rows, cols = d.cols;
    found.clear();
    // At least one pixel must remain between the borders, which takes 11 rows and 11 columns.
    if (rows <= 2 * kBorder || cols <= 2 * kBorder) return;
    // Looser than the final threshold, because the fitted extremum can lie beyond the sampled
    // pixel.
    const float contrast = 0.8f * threshold_;
    const bool disc = lensType_ < 2;
    // For lens types below 2, points in a disc around the centre are dropped, its rim included. At
    // 1000 columns the radius is 200 pixels.
    const float discR = 0.2f * static_cast<float>(cols);
    const int hr = rows / 2, hc = cols / 2;
    const int first = kBorder, end = rows - kBorder;
    const int grain = detail::RowChunk(rows);
    // A list per chunk of rows, joined in chunk order: the candidates in scan order.
    const int chunks = (end - first + grain - 1) / grain;
    std::vector<std::vector<Candidate>> perChunk(static_cast<std::size_t>(std::max(0, chunks)));
    VQ::Platform::ForChunks(first, end, grain, [&](int r0, int r1) {
      // The list number comes from the chunk's first row, so chunks must begin at whole multiples
      // of grain from first. Each list then has a single writer.
      std::vector<Candidate>& mine = perChunk[static_cast<std::size_t>((r0 - first) / grain)];
      for (int r = r0; r < r1; ++r) {
        const float* row = d.Row(r);
        const int last = cols - kBorder - 1;
        for (int c0 = kBorder; c0 <= last; c0 += 4) {
          int lanes = PlanarExtremaOfFour(d, r, c0, contrast);
          // Drops lanes in the right border. With 20 columns the last one scanned is 14; the group
          // at 13 keeps two lanes, 13 and 14.
          if (c0 + 4 > last + 1) lanes &= (1 << (last + 1 - c0)) - 1;
          // Takes the set bits from the lowest up and clears each in turn, so candidates come in
          // column order.
          for (; lanes != 0; lanes &= lanes - 1) {
            const int c = c0 + __builtin_ctz(static_cast<unsigned>(lanes));
            const float v = row[c];
            if (!(std::fabs(v) > contrast)) continue;
            if (disc) {
              const float dr = static_cast<float>(r - hr), dc = static_cast<float>(c - hc);
              if (dr * dr + dc * dc <= discR * discR) continue;
            }
            // The planar pass has settled the pixel's own level, so this adds the levels on either
            // side. Refine, the costliest step, runs last.
            if (!IsExtremum(s, r, c) || !PassesEdgeTest(d, r, c)) continue;
            Candidate cand;
            cand.scan = static_cast<long>(r) * cols + c;
            if (Refine(s, r, c, cand)) mine.push_back(cand);
          }
        }
      }
    });
    // Joining by chunk number makes the order independent of which thread finished first, on which
    // the occupancy step relies.
    for (auto& v : perChunk) found.insert(found.end(), v.begin(), v.end());
  }

  // Builds a histogram of gradient angles around the point, weighted by magnitude and nearness,
  // and returns its peaks. It reads Magnitudes and Angles, so Gradients must have run for this
  // interval. An empty histogram gives no peaks and thus no keypoint.
  void Orientations(float sigma, float y, float x, Peaks& peaks) const {
    const SiftImage& mag_ = Magnitudes();
    const SiftImage& ori_ = Angles();
    const int rows = mag_.rows, cols = mag_.cols;
    float hist[kOrientationBins] = {};
    // 4.5 sigma cut to a whole number: a sigma of 2 gives 9.
    const int R = static_cast<int>(sigma * 1.5f * 3.0f);
    const int yi = static_cast<int>(y + 0.5f), xi = static_cast<int>(x + 0.5f);
    const float limit = static_cast<float>(R * R) + 0.5f;
    // This is 2 * (1.5 * sigma)^2, so the weights fall off as a Gaussian of 1.5 sigma.
    const float denom = 4.5f * sigma * sigma;
    // The weights of a stretch of a row are worked out together, then added in column order.
    float d2s[kWeightStretch], weights[kWeightStretch];
    // Columns are clipped at the image, and the last two are left out, as are the last two rows in
    // the loop below.
    const int cFirst = std::max(0, xi - R), cLast = std::min(xi + R, cols - 3);
    for (int rr = std::max(0, yi - R); rr <= yi + R && rr < rows - 2; ++rr) {
      const float* m = mag_.Row(rr);
      const float* o = ori_.Row(rr);
      const float dy = static_cast<float>(rr) - y;
      for (int s0 = cFirst; s0 <= cLast; s0 += kWeightStretch) {
        const int n = std::min(kWeightStretch, cLast - s0 + 1);
        for (int i = 0; i < n; ++i) {
          const float dx = static_cast<float>(s0 + i) - x;
          d2s[i] = dy * dy + dx * dx;
          weights[i] = -d2s[i] / denom;
        }
        Exponentials(weights, n);
        for (int i = 0; i < n; ++i) {
          const int cc = s0 + i;
          // Flat pixels have no direction. The circle test after it trims the corners of the
          // square window.
          if (!(m[cc] > 0.0f)) continue;
          if (!(d2s[i] < limit)) continue;
          // Maps -pi to pi onto 36 bins: -pi gives 0.006, bin 0, and 0 gives bin 18. An angle of
          // pi gives 36.006, which the next line puts in the last bin.
          int bin = static_cast<int>(o[cc] * 5.729578f + 18.00573f);
          if (bin == kOrientationBins) bin = kOrientationBins - 1;
          if (bin > kOrientationBins) {
            std::fprintf(stderr, "bin %d\n", bin);
            bin = 0;
          }
          if (bin < 0) bin = 0;
          hist[bin] += weights[i] * m[cc];
        }
      }
    }
    // Smooths the histogram six times with the mean of three neighbours, treating it as a ring.
    for (int pass = 0; pass < 6; ++pass) {
      float prev[kOrientationBins];
      // The old values are kept apart, as otherwise a bin would mix in a neighbour already
      // smoothed.
      std::memcpy(prev, hist, sizeof(hist));
      for (int b = 0; b < kOrientationBins; ++b) {
        const float l = prev[(b + kOrientationBins - 1) % kOrientationBins];
        const float n = prev[(b + 1) % kOrientationBins];
        // The two constants are adjacent float values. Merging them would change the last bin's
        // sums in their final digits.
        const float f = b == kOrientationBins - 1 ? 0.3333333f : 0.33333334f;
        hist[b] = (l + prev[b] + n) * f;
      }
    }
    float m = hist[0];
    for (int b = 1; b < kOrientationBins; ++b) m = std::max(m, hist[b]);
    peaks.count = 0;
    for (int b = 0; b < kOrientationBins; ++b) {
      const float v = hist[b];
      const float l = hist[(b + kOrientationBins - 1) % kOrientationBins];
      const float n = hist[(b + 1) % kOrientationBins];
      // A plateau is no peak, since both comparisons are strict. Peaks down to 80 % of the highest
      // count, so one point can yield several keypoints.
      if (v > l && v > n && v >= 0.8f * m) {
        // The vertex of a parabola through the three bins: heights 2, 4 and 3 give 0.5 * -1 / -3,
        // about 0.17 bins towards the higher neighbour. The divisor is negative, as v exceeds both
        // others, so the offset stays within half a bin.
        const float offset = 0.5f * (l - n) / (l - 2.0f * v + n);
        // Bins are 10 degrees wide and the first is centred at -175 degrees, so bin 18 without
        // offset means 5 degrees.
        peaks.orientation[peaks.count++] =
            (static_cast<float>(b) + offset) * 0.17453294f - 3.0543263f;
      }
    }
  }

  // Where a window sample falls among the cells and orientation bins: the first cell row and
  // column and the first bin it adds to, and its fractions towards the next ones.
  struct SamplePlace {
    int r0, c0, o0;
    float dr, dc, dob;
  };
  // Adding 1.5 puts the cell centres on whole numbers 0 to 3. A position of 0.2 becomes 1.7, so
  // cell 1 gets 0.3 of the sample and cell 2 gets 0.7. Positions just outside the grid give a
  // first cell of -1.
  static SamplePlace PlaceOf(float rpos, float cpos, float phi) {
    const float rx = rpos + 1.5f, cx = cpos + 1.5f;
    while (phi > 6.2831855f) phi -= 6.2831855f;
    while (phi < 0.0f) phi += 6.2831855f;
    const float ob = phi * 1.2732395f;
    const float frx = std::floor(rx), fcx = std::floor(cx), fob = std::floor(ob);
    return SamplePlace{static_cast<int>(frx), static_cast<int>(fcx), static_cast<int>(fob),
                       rx - frx, cx - fcx, ob - fob};
  }

  // A descriptor's window: its cell spacing, the keypoint's pixel and the offsets below it,
  // the orientation's sine and cosine, and the rows and columns from that pixel it covers.
  struct DescriptorWindow {
    float spacing, st, ct, fy, fx;
    int iy, ix, j0, j1, k0, k1;
  };
  // Both descriptor versions take their window from here, so they cover the same pixels.
  DescriptorWindow WindowOf(const SiftKeypoint& kp, float sigma, float y, float x) const {
    const int rows = Magnitudes().rows, cols = Magnitudes().cols;
    DescriptorWindow w;
    w.spacing = 3.0f * sigma;
    // Half the diagonal of a square of 5 x 5 cells, enough at any rotation. A sigma of 2 gives a
    // spacing of 6 and a radius of 21.
    const int R = static_cast<int>(w.spacing * 1.4142137f * 5.0f * 0.5f + 0.5f);
    w.iy = static_cast<int>(y + 0.5f);
    w.ix = static_cast<int>(x + 0.5f);
    w.st = std::sin(kp.orientation);
    w.ct = std::cos(kp.orientation);
    w.fy = y - static_cast<float>(w.iy);
    w.fx = x - static_cast<float>(w.ix);
    // Clips the window to the image: with the keypoint in row 10 and a radius of 21, rows start at
    // -10 from it.
    w.j0 = std::max(-R, -w.iy);
    w.j1 = std::min(R, rows - 1 - w.iy);
    w.k0 = std::max(-R, -w.ix);
    w.k1 = std::min(R, cols - 1 - w.ix);
    return w;
  }

  // Replaces n exponents by their exponentials in place.
  void Exponentials(float* x, int n) const {
    if (reference_)
      for (int i = 0; i < n; ++i) x[i] = std::exp(x[i]);
    else
      detail::ExpOf(x, x, n);
  }

  // The columns s0 .. s0 + n - 1 of window row fj that lie in the descriptor's cells, four at
  // a time, each lane through InDescriptorCells's steps in their order: their cell positions,
  // the exponents of their weights, their magnitudes and their angles from the keypoint's, in
  // column order. Returns how many there are.
  static int CellSamples(int s0, int n, float fj, const DescriptorWindow& win, const float* m,
                         const float* o, float orientation, float* rposs, float* cposs,
                         float* exponents, float* mags, float* phis) {
    // The arithmetic follows the order of the one-sample code so that positions round the same
    // way; regrouping it could move a sample across a cell boundary.
    const __m128 st = _mm_set1_ps(win.st), ct = _mm_set1_ps(win.ct);
    const __m128 fy = _mm_set1_ps(win.fy), fx = _mm_set1_ps(win.fx);
    const __m128 spacing = _mm_set1_ps(win.spacing);
    const __m128 fjct = _mm_set1_ps(fj * win.ct), fjst = _mm_set1_ps(fj * win.st);
    const __m128 half3 = _mm_set1_ps(1.5f), lo = _mm_set1_ps(-0.9999f);
    const __m128 hi = _mm_set1_ps(3.9999f), eighth = _mm_set1_ps(0.125f);
    const __m128 sign = _mm_set1_ps(-0.0f);
    int inside = 0;
    for (int i = 0; i < n; i += 4) {
      const __m128i k = _mm_add_epi32(_mm_set1_epi32(s0 + i), _mm_setr_epi32(0, 1, 2, 3));
      const __m128 fk = _mm_cvtepi32_ps(k);
      const __m128 rpos =
          _mm_div_ps(_mm_sub_ps(_mm_add_ps(_mm_mul_ps(fk, st), fjct), fy), spacing);
      const __m128 cpos =
          _mm_div_ps(_mm_sub_ps(_mm_sub_ps(_mm_mul_ps(fk, ct), fjst), fx), spacing);
      const __m128 rx = _mm_add_ps(rpos, half3), cx = _mm_add_ps(cpos, half3);
      const __m128 in = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(rx, lo), _mm_cmplt_ps(rx, hi)),
                                   _mm_and_ps(_mm_cmpgt_ps(cx, lo), _mm_cmplt_ps(cx, hi)));
      // Past the end of the stretch the surplus lanes are cut: two columns left give the mask 3.
      int bits = _mm_movemask_ps(in) & ((1 << std::min(4, n - i)) - 1);
      if (!bits) continue;
      const __m128 d2 = _mm_add_ps(_mm_mul_ps(rpos, rpos), _mm_mul_ps(cpos, cpos));
      alignas(16) float r[4], c[4], e[4];
      _mm_store_ps(r, rpos);
      _mm_store_ps(c, cpos);
      // Flipping the sign bit negates the squared distance. Dividing by 8 makes the weight a
      // Gaussian of two cell widths.
      _mm_store_ps(e, _mm_mul_ps(_mm_xor_ps(d2, sign), eighth));
      // Packs the samples inside together, so the outputs hold no gaps. Magnitude and angle are
      // read just for these, as other columns may lie in blocks without gradients.
      for (int l = 0; bits; ++l, bits >>= 1) {
        if (!(bits & 1)) continue;
        const int col = s0 + i + l;
        rposs[inside] = r[l];
        cposs[inside] = c[l];
        exponents[inside] = e[l];
        mags[inside] = m[col];
        // May be negative or more than a turn; SharesOf brings it into range.
        phis[inside] = o[col] - orientation;
        ++inside;
      }
    }
    return inside;
  }

  void Descriptor(SiftKeypoint& kp, float sigma, float y, float x) const {
    if (reference_) {
      PlainDescriptor(kp, sigma, y, x);
      return;
    }
    const SiftImage& mag_ = Magnitudes();
    const SiftImage& ori_ = Angles();
    float* desc = kp.descriptor;
    // The 4 x 4 cells with a margin of one cell on every side, 8 bins each.
    alignas(32) float padded[kPaddedCells * kPaddedCells * 8] = {};
    const DescriptorWindow win = WindowOf(kp, sigma, y, x);
    const float spacing = win.spacing, st = win.st, ct = win.ct, fy = win.fy, fx = win.fx;
    const int iy = win.iy, ix = win.ix, j0 = win.j0, j1 = win.j1, k0 = win.k0, k1 = win.k1;
    alignas(16) float rposs[kWeightStretch], cposs[kWeightStretch], weights[kWeightStretch];
    alignas(16) float mags[kWeightStretch], phis[kWeightStretch];
    detail::SampleShares shares;
    for (int j = j0; j <= j1; ++j) {
      // The pointers start at the keypoint's column, so column offsets, negative ones too, index
      // them directly.
      const float* m = mag_.Row(iy + j) + ix;
      const float* o = ori_.Row(iy + j) + ix;
      const float fj = static_cast<float>(j);
      int kFirst = k0, kLast = k1;
      detail::DescriptorColumns(fj, st, ct, fy, fx, spacing, kFirst, kLast);
      // The weights and shares of a stretch of the row are worked out together, then added in
      // order.
      for (int s0 = kFirst; s0 <= kLast; s0 += kWeightStretch) {
        const int n = std::min(kWeightStretch, kLast - s0 + 1);
        const int inside = CellSamples(s0, n, fj, win, m, o, kp.orientation, rposs, cposs,
                                       weights, mags, phis);
        Exponentials(weights, inside);
        // The lanes past the last sample take zeros: their shares are never added.
        const int lanes = (inside + 3) & ~3;
        for (int i = inside; i < lanes; ++i)
          rposs[i] = cposs[i] = weights[i] = mags[i] = phis[i] = 0.0f;
        SharesOf(mags, weights, rposs, cposs, phis, inside, shares);
        // Shares that fall just outside the grid go to the margin, which spares a range test for
        // each sample.
        detail::AddCellShares(shares, inside, padded);
      }
    }
    // Copies the inner 4 x 4 cells and drops the margin. With six cells a side the first row
    // starts at float (6 + 1) * 8 = 56.
    for (int r = 0; r < 4; ++r)
      std::copy_n(padded + ((r + 1) * kPaddedCells + 1) * 8, 4 * 8, desc + r * 4 * 8);
    NormaliseDescriptor(desc);
  }

  // Caps every entry at 0.2 of the vector's length, then makes it a unit vector.
  static void NormaliseDescriptor(float* desc) {
    // The cap comes from the length before any change. Entries of 3 and 4 alone give a length of 5
    // and a cap of 1; both become 1, and dividing by sqrt(2) leaves about 0.71.
    float s2 = 0.0f;
    for (int i = 0; i < kSiftDescriptorLength; ++i) s2 += desc[i] * desc[i];
    const float cap = 0.2f * std::sqrt(s2);
    for (int i = 0; i < kSiftDescriptorLength; ++i) {
      if (desc[i] > cap) {
        // Swaps the entry's old square for the capped one, so the sum needs no second pass.
        s2 -= desc[i] * desc[i] - cap * cap;
        desc[i] = cap;
      }
    }
    // A descriptor of zeros divides 0 by 0 here and becomes NaN; AppendSiftFeatures drops such
    // points.
    const float norm = std::sqrt(s2);
    for (int i = 0; i < kSiftDescriptorLength; ++i) desc[i] /= norm;
  }

  // The descriptor pixel by pixel, each of its weights added to the cells in range.
  void PlainDescriptor(SiftKeypoint& kp, float sigma, float y, float x) const {
    const SiftImage& mag_ = Magnitudes();
    const SiftImage& ori_ = Angles();
    float* desc = kp.descriptor;
    // The shares are added up in place, so the array must start at zero.
    std::fill(desc, desc + kSiftDescriptorLength, 0.0f);
    const DescriptorWindow win = WindowOf(kp, sigma, y, x);
    const float spacing = win.spacing, st = win.st, ct = win.ct, fy = win.fy, fx = win.fx;
    const int iy = win.iy, ix = win.ix, j0 = win.j0, j1 = win.j1, k0 = win.k0, k1 = win.k1;
    for (int j = j0; j <= j1; ++j) {
      const float* m = mag_.Row(iy + j) + ix;
      const float* o = ori_.Row(iy + j) + ix;
      const float fj = static_cast<float>(j);
      for (int k = k0; k <= k1; ++k) {
        float rpos, cpos;
        if (!detail::InDescriptorCells(static_cast<float>(k), fj, st, ct, fy, fx, spacing, rpos,
                                       cpos))
          continue;
        const float w = m[k] * std::exp(-(rpos * rpos + cpos * cpos) * 0.125f);
        const SamplePlace p = PlaceOf(rpos, cpos, o[k] - kp.orientation);
        const int r0 = p.r0, c0 = p.c0, o0 = p.o0;
        const float dr = p.dr, dc = p.dc, dob = p.dob;
        for (int a = 0; a < 2; ++a) {
          const int cr = r0 + a;
          // A share for a cell outside the grid is lost, as is the one the margin takes in
          // Descriptor.
          if (cr < 0 || cr > 3) continue;
          const float wr = w * (a ? dr : 1.0f - dr);
          for (int b = 0; b < 2; ++b) {
            const int cc = c0 + b;
            if (cc < 0 || cc > 3) continue;
            const float wc = wr * (b ? dc : 1.0f - dc);
            float* cell = desc + (cr * 4 + cc) * 8;
            // The bins form a ring, so bin 7 passes its second share to bin 0, and a first bin of
            // 8, from an angle of a full turn, wraps to 0 as well.
            cell[o0 & 7] += wc * (1.0f - dob);
            cell[(o0 + 1) & 7] += wc * dob;
          }
        }
      }
    }
    NormaliseDescriptor(desc);
  }

  // Takes the octave's three inner differences one after another. Their gradients share the two
  // top levels, so an interval must finish its descriptors before the next begins.
  void FindOctaveKeypoints(float p) {
    const int rows = D_[0].rows, cols = D_[0].cols;
    // Cleared once per octave and not per interval, so a pixel taken at one level blocks the later
    // ones.
    std::fill(occupancy_.begin(), occupancy_.begin() + static_cast<std::ptrdiff_t>(rows) * cols, 0);
    std::vector<Candidate> found;
    std::vector<Peaks> peaks;
    std::vector<int> first;
    for (int s = 1; s <= 3; ++s) {
      ScanInterval(s, found);
      // At most one refined point per pixel per octave, the first in scan order.
      std::size_t kept = 0;
      // Runs on one thread, as the result depends on the order. Kept entries move to the front of
      // the same list, never past the one being read.
      for (const Candidate& c : found) {
        unsigned char& o = occupancy_[static_cast<std::size_t>(c.r) * cols + c.c];
        if (o) continue;
        o = 1;
        found[kept++] = c;
      }
      found.resize(kept);
      if (found.empty()) continue;
      // G1 to G3 are still intact here, since the gradients go into G4 and G5.
      Gradients(G_[s], found, s);

      const int n = static_cast<int>(found.size());
      peaks.resize(found.size());
      VQ::Platform::ForChunks(0, n, kKeypointChunk, [&](int i0, int i1) {
        for (int i = i0; i < i1; ++i) {
          const Candidate& c = found[static_cast<std::size_t>(i)];
          const float sigma = CandidateSigma(c, s);
          Orientations(sigma, static_cast<float>(c.r) + c.orow, static_cast<float>(c.c) + c.ocol,
                       peaks[static_cast<std::size_t>(i)]);
        }
      });
      first.assign(found.size() + 1, 0);
      // Running totals give each candidate its first slot: counts of 1, 0 and 2 make 0, 1, 1 and
      // 3. The last entry is the number of new keypoints.
      for (int i = 0; i < n; ++i) first[static_cast<std::size_t>(i) + 1] = first[static_cast<std::size_t>(i)] + peaks[static_cast<std::size_t>(i)].count;
      const std::size_t base = keypoints_.size();
      // Sized once before the parallel loop, which fills fixed slots without locks. Growing the
      // list inside the loop would invalidate the references that other threads hold.
      keypoints_.resize(base + static_cast<std::size_t>(first.back()));
      VQ::Platform::ForChunks(0, n, kKeypointChunk / 2, [&](int i0, int i1) {
        for (int i = i0; i < i1; ++i) {
          const Candidate& c = found[static_cast<std::size_t>(i)];
          const float sigma = CandidateSigma(c, s);
          const float y = static_cast<float>(c.r) + c.orow, x = static_cast<float>(c.c) + c.ocol;
          const Peaks& pk = peaks[static_cast<std::size_t>(i)];
          for (int q = 0; q < pk.count; ++q) {
            SiftKeypoint& kp = keypoints_[base + static_cast<std::size_t>(first[static_cast<std::size_t>(i)] + q)];
            // Output positions and scale are in input pixels: row 10.5 at p = 4 becomes 42. The
            // descriptor gets the unscaled values, as it reads this octave's gradients.
            kp.row = y * p;
            kp.col = x * p;
            kp.scale = sigma * p;
            // Must be set before Descriptor, which turns its window by this angle.
            kp.orientation = pk.orientation[q];
            Descriptor(kp, sigma, y, x);
          }
        }
      });
    }
  }

  // Every image, the first Gaussian level first.
  SiftImage* const* Images() {
    static_assert(kLevels + kDiffLevels + 1 == SiftWorkspace::kImages, "one slot per image");
    // The order gives each image its workspace slot, so the same buffer returns to the same role
    // in the next detection.
    for (int i = 0; i < kLevels; ++i) images_[i] = &G_[i];
    for (int i = 0; i < kDiffLevels; ++i) images_[kLevels + i] = &D_[i];
    images_[kLevels + kDiffLevels] = &work_;
    return images_;
  }

  unsigned lensType_;
  float threshold_;
  SiftWorkspace* workspace_;
  bool reference_;
  std::vector<unsigned char> blocks_;  // the gradient blocks to compute, row-major
  SiftImage G_[kLevels];
  SiftImage D_[kDiffLevels];
  SiftImage work_;
  SiftImage* images_[SiftWorkspace::kImages];
  // One flag per pixel of the current octave, row-major; it may be longer than the octave needs.
  std::vector<unsigned char> occupancy_;
  std::vector<std::pair<float, std::vector<float>>> kernels_;
  std::vector<SiftKeypoint> keypoints_;
};

// Copies row by row without the padding. Detection overwrites its first level, so a caller's const
// image needs this copy.
SiftImage CopyOf(const SiftImage& grey) {
  SiftImage copy(grey.rows, grey.cols);
  for (int r = 0; r < grey.rows; ++r)
    std::memcpy(copy.Row(r), grey.Row(r), sizeof(float) * static_cast<std::size_t>(grey.cols));
  return copy;
}

}  // namespace

std::vector<SiftKeypoint> DetectSiftKeypoints(SiftImage&& grey, unsigned lensType) {
  // The same limit as the loop in Run, tested before any buffers are set up.
  if (grey.rows <= 12 || grey.cols <= 12) return {};
  Detector d(std::move(grey), lensType, nullptr);
  return d.Run();
}

std::vector<SiftKeypoint> DetectSiftKeypoints(SiftImage&& grey, unsigned lensType,
                                              SiftWorkspace& workspace) {
  if (grey.rows <= 12 || grey.cols <= 12) {
    // Even an image too small to search leaves its buffer with the workspace for the next call.
    workspace.GiveBack(0, std::move(grey));
    return {};
  }
  Detector d(std::move(grey), lensType, &workspace);
  return d.Run();
}

namespace detail {

std::vector<SiftKeypoint> DetectSiftKeypointsPlain(const SiftImage& grey, unsigned lensType) {
  if (grey.rows <= 12 || grey.cols <= 12) return {};
  Detector d(CopyOf(grey), lensType, nullptr, true);
  return d.Run();
}

}  // namespace detail

// ---- SiftWorkspace ----

namespace {
template <class Pixel>
std::pair<void*, std::size_t> PagesOf(vigra::BasicImage<Pixel>& image) {
  // An empty image has no pixel (0, 0) whose address could be taken.
  if (image.width() <= 0 || image.height() <= 0) return {nullptr, 0};
  return {&image(0, 0), sizeof(Pixel) * std::size_t(image.width()) * std::size_t(image.height())};
}
}  // namespace

// Passes the pages of all the buffers to ReleasePages side by side. The members still own their
// memory and free it in their own destructors, which run after this body.
SiftWorkspace::~SiftWorkspace() {
  std::vector<std::pair<void*, std::size_t>> buffers = {
      PagesOf(std::get<0>(resized_)), PagesOf(std::get<1>(resized_)),
      PagesOf(std::get<0>(photos_)), PagesOf(std::get<1>(photos_))};
  for (SiftImage& image : images_) buffers.push_back(image.Pages());
  VQ::Platform::ForChunks(0, static_cast<int>(buffers.size()), 1, [&](int first, int last) {
    for (int i = first; i < last; ++i)
      if (buffers[i].first) VQ::Platform::ReleasePages(buffers[i].first, buffers[i].second);
  });
}

// The slot is left empty, so a buffer cannot be handed out twice; a second Take gives an empty
// image, which Shrink can fill.
SiftImage SiftWorkspace::Take(int i) { return std::move(images_[i]); }

// Whatever the slot still held is freed by the move assignment.
void SiftWorkspace::GiveBack(int i, SiftImage&& image) { images_[i] = std::move(image); }

std::vector<unsigned char> SiftWorkspace::TakeFlags() { return std::move(flags_); }

void SiftWorkspace::GiveBackFlags(std::vector<unsigned char>&& flags) { flags_ = std::move(flags); }

std::vector<double> SiftWorkspace::TakeColumns() { return std::move(columns_); }

void SiftWorkspace::GiveBackColumns(std::vector<double>&& columns) {
  columns_ = std::move(columns);
}

std::vector<SiftKeypoint> DetectSiftKeypoints(const SiftImage& grey, unsigned lensType) {
  // Tested here as well, so that a small image is not copied for nothing.
  if (grey.rows <= 12 || grey.cols <= 12) return {};
  return DetectSiftKeypoints(CopyOf(grey), lensType);
}

// Appends the keypoints in their order and leaves existing features alone. One factor scales both
// axes.
void AppendSiftFeatures(const std::vector<SiftKeypoint>& keypoints, float factor,
                        std::vector<SiftFeature>& features) {
  features.reserve(features.size() + keypoints.size());
  for (const SiftKeypoint& kp : keypoints) {
    bool finite = true;
    // A single NaN or infinite entry rules the whole point out.
    for (int i = 0; i < kSiftDescriptorLength; ++i) finite = finite && std::isfinite(kp.descriptor[i]);
    if (!finite) {
      std::printf("[console vq] a SIFT point with a floating-point exception was detected and deleted\n");
      continue;
    }
    SiftFeature f;
    f.x = static_cast<double>(factor * kp.col);
    f.y = static_cast<double>(factor * kp.row);
    f.length = kSiftDescriptorLength;
    f.descriptor.resize(kSiftDescriptorLength);
    // The entries of a unit vector without negative values lie between 0 and 1, so these lie
    // between 0 and 255, unrounded.
    for (int i = 0; i < kSiftDescriptorLength; ++i)
      f.descriptor[static_cast<std::size_t>(i)] = 255.0 * static_cast<double>(kp.descriptor[i]);
    f.flag = false;
    features.push_back(std::move(f));
  }
}

}  // namespace VQ::Features
