// The band kernels of the strip-wise pyramid on the bands a photo gives on a 6030-wide sphere:
// 578 fine rows of a 6030-wide level (289 reduced rows), the photo's coverage an ellipse over
// 40 % of the width, and a band of a pole photo that covers the whole width and wraps. On 1 and
// on every OpenMP thread; "Mpix/s" counts destination pixels. Each kernel is checked once
// against the same kernel run row by row on one thread, so a fast wrong result fails the run.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdint>
#include <cstring>
#include <random>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "render/pyramid/pyramid.h"

namespace {

using T = vigra::UInt8;
using Rgb = vigra::RGBValue<T>;

constexpr int kFineWidth = 6030, kFineRows = 578;
// The width rounds up, as an odd width needs a column for its last pixel; here 6030 gives 3015.
// The row count is even, so 578 gives exactly 289.
constexpr int kCoarseWidth = (kFineWidth + 1) / 2, kCoarseRows = kFineRows / 2;

// One fine level with its mask, and room for the level below it. Only BM_AddLaplacianBand fills
// the coarse images.
struct Band {
  vigra::BasicImage<Rgb> fine, coarse;
  vigra::BasicImage<T> fineMask, coarseMask;
  bool wrap;
};

// Coverage: an ellipse over 40 % of the width, or the whole width for the pole band.
const Band& TheBand(bool pole) {
  static Band bands[2];
  Band& b = bands[pole ? 1 : 0];
  // A width of zero marks a band not built yet. Later calls return the same object, so its fine
  // pixels and coverage must stay unchanged between benchmarks.
  if (b.fine.width() != 0) return b;
  b.wrap = pole;
  b.fine.resize(kFineWidth, kFineRows);
  b.fineMask.resize(kFineWidth, kFineRows, T(0));
  // The fixed seed is set anew for each band, so both hold the same colours and differ only in
  // coverage and wrapping.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> d(0, 255);
  const double cx = kFineWidth * 0.5, rx = kFineWidth * 0.2, cy = kFineRows * 0.5;
  for (int y = 0; y < kFineRows; ++y)
    for (int x = 0; x < kFineWidth; ++x) {
      b.fine(x, y) = Rgb(T(d(rng)), T(d(rng)), T(d(rng)));
      // The half height is 0.6 * 578 = 346.8 rows, more than the 289 available, so the top and
      // bottom of the band cut the ellipse. It reaches about 1206 columns to each side in the
      // middle row, and about 666 in row 0.
      const double u = (x - cx) / rx, v = (y - cy) / (kFineRows * 0.6);
      if (pole || u * u + v * v <= 1.0) b.fineMask(x, y) = 255;
    }
  b.coarse.resize(kCoarseWidth, kCoarseRows);
  b.coarseMask.resize(kCoarseWidth, kCoarseRows);
  return b;
}

template <class Img>
bool Same(const Img& a, const Img& b) {
  // Compares raw bytes, so the two runs must agree bit for bit, with no rounding tolerance. The
  // sizes are tested first because the length is taken from a alone.
  return a.width() == b.width() && a.height() == b.height() &&
         std::memcmp(a.data(), b.data(), sizeof(*a.data()) * a.width() * a.height()) == 0;
}

void Reduce(const Band& b, vigra::BasicImage<Rgb>& out, vigra::BasicImage<T>& outMask) {
  GaussianDownSampleImageStrip<T>(b.fine.upperLeft(), b.fineMask.upperLeft(), out.upperLeft(),
                                  outMask.upperLeft(), kFineWidth, kFineRows, kCoarseWidth,
                                  kCoarseRows, 0, 0, b.wrap);
}

// The same rows one at a time on one thread: the kernel's threads and blocks must not matter.
bool ReduceRowByRowAgrees(const Band& b, const vigra::BasicImage<Rgb>& got,
                          const vigra::BasicImage<T>& gotMask) {
  // The count is saved here and restored before returning, since the caller's timed loop runs
  // afterwards and must use the number of threads it asked for.
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  vigra::BasicImage<Rgb> want(kCoarseWidth, kCoarseRows);
  vigra::BasicImage<T> wantMask(kCoarseWidth, kCoarseRows);
  // The source pointers stay at the top of the band while the destination pointer moves down; the
  // row argument tells the kernel where it is. For y = 5 it writes one row, row 5 of want, and can
  // still read the fine rows around it.
  for (int y = 0; y < kCoarseRows; ++y)
    GaussianDownSampleImageStrip<T>(b.fine.upperLeft(), b.fineMask.upperLeft(),
                                    want.upperLeft() + vigra::Diff2D(0, y),
                                    wantMask.upperLeft() + vigra::Diff2D(0, y), kFineWidth,
                                    kFineRows, kCoarseWidth, 1, 0, y, b.wrap);
  omp_set_num_threads(threads);
  return Same(got, want) && Same(gotMask, wantMask);
}

void BM_ReduceImageBand(benchmark::State& st) {
  omp_set_num_threads(st.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(st.range(0)));
  const Band& b = TheBand(st.range(1) != 0);
  vigra::BasicImage<Rgb> out(kCoarseWidth, kCoarseRows);
  vigra::BasicImage<T> outMask(kCoarseWidth, kCoarseRows);
  Reduce(b, out, outMask);
  // The check runs before the timed loop, so its single-threaded pass does not count towards the
  // result.
  if (!ReduceRowByRowAgrees(b, out, outMask)) {
    st.SkipWithError("the band reduce differs from its row-by-row form");
    return;
  }
  for (auto _ : st) {
    Reduce(b, out, outMask);
    benchmark::DoNotOptimize(out(0, 0));
  }
  // Counts reduced pixels, not the fine ones read: 3015 * 289 = 871335, about 0.87 Mpix per
  // iteration.
  st.counters["Mpix/s"] =
      benchmark::Counter(double(kCoarseWidth) * kCoarseRows / 1e6,
                         benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReduceMaskBand(benchmark::State& st) {
  omp_set_num_threads(st.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(st.range(0)));
  const Band& b = TheBand(st.range(1) != 0);
  vigra::BasicImage<T> out(kCoarseWidth, kCoarseRows), want(kCoarseWidth, kCoarseRows);
  // Serves both forms: all rows from 0 for the band, or one row at a given top for the reference.
  // The destination pointer and the row argument must move together, or the row would be computed
  // for another position.
  auto once = [&](vigra::BasicImage<T>& to, int rows, int top) {
    GaussianDownSampleMaskStrip<T>(b.fineMask.upperLeft(), to.upperLeft() + vigra::Diff2D(0, top),
                                   kFineWidth, kFineRows, kCoarseWidth, rows, 0, top, b.wrap);
  };
  once(out, kCoarseRows, 0);
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  for (int y = 0; y < kCoarseRows; ++y) once(want, 1, y);
  // Restored before the comparison, so the timed loop below gets the requested threads again.
  omp_set_num_threads(threads);
  if (!Same(out, want)) {
    st.SkipWithError("the band reduce differs from its row-by-row form");
    return;
  }
  for (auto _ : st) {
    once(out, kCoarseRows, 0);
    benchmark::DoNotOptimize(out(0, 0));
  }
  st.counters["Mpix/s"] =
      benchmark::Counter(double(kCoarseWidth) * kCoarseRows / 1e6,
                         benchmark::Counter::kIsIterationInvariantRate);
}

using Acc = VQ::Render::AccumRgbOf<T>;
using Weight = VQ::Render::WeightOf<T>;

// Adds rows fine rows starting at top. The fine image, its mask, the weights and the sums are all
// moved down by top, while the coarse pointer stays at the band's origin with its full size, so
// that a single row can still find its coarse neighbours.
void AddLaplacian(const Band& b, vigra::BasicImage<Weight>& weight, vigra::BasicImage<Acc>& acc,
                  int rows, int top) {
  const vigra::Diff2D at(0, top);
  AddLaplacianLayerStrip<T>(b.coarse.upperLeft(), b.fine.upperLeft() + at,
                            b.fineMask.upperLeft() + at, weight.upperLeft() + at,
                            acc.upperLeft() + at, kCoarseWidth, kCoarseRows, kFineWidth, rows, 0,
                            top, b.wrap);
}

// The fine band's Laplacian against the coarse band (its reduce) added under the coverage.
void BM_AddLaplacianBand(benchmark::State& st) {
  omp_set_num_threads(st.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(st.range(0)));
  // Dropping const is allowed because the static bands are not const objects. Only the coarse
  // images are written, and nothing else reads them.
  Band& b = const_cast<Band&>(TheBand(st.range(1) != 0));
  // TheBand merely sizes the coarse images, so this must come before the first AddLaplacian.
  // Repeated calls write the same values again.
  Reduce(b, b.coarse, b.coarseMask);
  // All four images start at zero, which the check relies on: the kernel adds to what is there.
  // For the same reason the comparison has to be made after one pass each, before the timed loop
  // adds more.
  vigra::BasicImage<Weight> weight(kFineWidth, kFineRows), wantWeight(kFineWidth, kFineRows);
  vigra::BasicImage<Acc> acc(kFineWidth, kFineRows), wantAcc(kFineWidth, kFineRows);
  AddLaplacian(b, weight, acc, kFineRows, 0);
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  for (int y = 0; y < kFineRows; ++y) AddLaplacian(b, wantWeight, wantAcc, 1, y);
  omp_set_num_threads(threads);
  if (!Same(weight, wantWeight) || !Same(acc, wantAcc)) {
    st.SkipWithError("the band's Laplacian differs from its row-by-row form");
    return;
  }
  for (auto _ : st) {
    AddLaplacian(b, weight, acc, kFineRows, 0);
    benchmark::DoNotOptimize(acc(0, 0));
  }
  // Here the destination is the fine level: 6030 * 578 = 3485340, about 3.49 Mpix per iteration.
  st.counters["Mpix/s"] = benchmark::Counter(double(kFineWidth) * kFineRows / 1e6,
                                             benchmark::Counter::kIsIterationInvariantRate);
}

// As in AddLaplacian, the fine-level pointers move down by top and the coarse one stays, which
// lets the same call do the whole band or a single row. Both fine and out are passed whatever the
// level.
void Collapse(const vigra::BasicImage<Acc>& coarse, vigra::BasicImage<Acc>& fine,
              vigra::BasicImage<Rgb>& out, const vigra::BasicImage<T>& mask, int level, int rows,
              int top, bool wrap) {
  const vigra::Diff2D at(0, top);
  ReconstructBand<T>(coarse.upperLeft(), fine.upperLeft() + at, out.upperLeft() + at,
                     mask.upperLeft() + at, kCoarseWidth, kCoarseRows, kFineWidth, rows, level,
                     0, top, wrap);
}

// A collapse step into a level above 0 (the sums) and into the output (level 0).
void BM_CollapseBand(benchmark::State& st) {
  omp_set_num_threads(st.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(st.range(0)));
  const Band& b = TheBand(st.range(1) != 0);
  const int level = static_cast<int>(st.range(2));
  std::mt19937 rng(9);
  // The sums are signed, since Laplacian differences can be negative, so the random input covers
  // both signs.
  std::uniform_int_distribution<int> d(-200, 200);
  vigra::BasicImage<Acc> coarse(kCoarseWidth, kCoarseRows), fine(kFineWidth, kFineRows);
  for (auto& p : coarse) p = Acc(d(rng), d(rng), d(rng));
  for (auto& p : fine) p = Acc(d(rng), d(rng), d(rng));
  // Copied before the first Collapse, because that call may change fine in place; both runs must
  // start from the same sums.
  vigra::BasicImage<Acc> fineRows = fine;
  vigra::BasicImage<Rgb> out(kFineWidth, kFineRows), outRows(kFineWidth, kFineRows);
  Collapse(coarse, fine, out, b.fineMask, level, kFineRows, 0, b.wrap);
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  for (int y = 0; y < kFineRows; ++y)
    Collapse(coarse, fineRows, outRows, b.fineMask, level, 1, y, b.wrap);
  omp_set_num_threads(threads);
  // The output image is compared at level 0 only, as the steps above it leave their result in the
  // sums.
  if (!Same(fine, fineRows) || (level == 0 && !Same(out, outRows))) {
    st.SkipWithError("the band's collapse differs from its row-by-row form");
    return;
  }
  for (auto _ : st) {
    Collapse(coarse, fine, out, b.fineMask, level, kFineRows, 0, b.wrap);
    benchmark::DoNotOptimize(out(0, 0));
  }
  st.counters["Mpix/s"] = benchmark::Counter(double(kFineWidth) * kFineRows / 1e6,
                                             benchmark::Counter::kIsIterationInvariantRate);
}

void CollapseArgs(benchmark::internal::Benchmark* b) {
  // The middle value is fixed at 1, so the collapse runs on the wrapping band only, in four
  // combinations of threads and level. The order must match range(0), range(1) and range(2) in
  // BM_CollapseBand.
  for (int threads : {1, 0})
    for (int level : {1, 0}) b->Args({threads, 1, level});
  b->ArgNames({"threads", "pole", "level"})->UseRealTime()->Unit(benchmark::kMillisecond);
}

// Threads: 1, or 0 for every processor; band: 0 for the ellipse, 1 for the wrapping pole band.
void Args(benchmark::internal::Benchmark* b) {
  // Gives four runs per kernel. The benchmarks read the thread setting as range(0) and the band as
  // range(1), so the two must keep this order.
  for (int threads : {1, 0})
    for (int pole : {0, 1}) b->Args({threads, pole});
  b->ArgNames({"threads", "pole"})->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ReduceImageBand)->Apply(Args);
BENCHMARK(BM_ReduceMaskBand)->Apply(Args);
BENCHMARK(BM_AddLaplacianBand)->Apply(Args);
// Needs CollapseArgs, since BM_CollapseBand reads a third argument that Args does not supply.
BENCHMARK(BM_CollapseBand)->Apply(CollapseArgs);

}  // namespace

BENCHMARK_MAIN();
