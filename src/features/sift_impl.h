#pragma once
// Bodies of the pixel-type forms of DetectSiftFeatures; included by one file per sample type
// (and by the tests of the resize).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include <vigra/basicimageview.hxx>
#include <vigra/recursiveconvolution.hxx>
#include <vigra/resizeimage.hxx>
#include <vigra/stdimage.hxx>

#include "features/sift.h"
#include "features/sift_internal.h"
#include "platform/threads.h"

namespace VQ::Features {

namespace sift_detail {

template <class T>
struct IsCachedImage : std::false_type {};
template <class T, class A>
struct IsCachedImage<vigra::CachedFileImage<T, A>> : std::true_type {};

template <class Pixel>
inline float GreyOf(const Pixel& p) {
  constexpr float full = sizeof(typename Pixel::value_type) == 1 ? 255.0f : 65535.0f;
  return (0.587f * static_cast<float>(p.green()) + 0.299f * static_cast<float>(p.red()) +
          0.114f * static_cast<float>(p.blue())) / full;
}

template <class Pixel>
void GreyFromMemory(const vigra::BasicImage<Pixel>& image, SiftImage& grey) {
  const int w = image.width(), h = image.height();
  VQ::Platform::ForChunks(0, h, detail::RowChunk(h), [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const Pixel* row = image[y];
      float* out = grey.Row(y);
      for (int x = 0; x < w; ++x) out[x] = GreyOf(row[x]);
    }
  });
}

template <class Pixel, class A>
void GreyFromCached(const vigra::CachedFileImage<Pixel, A>& image, SiftImage& grey) {
  const int w = image.width(), h = image.height();
  for (int y = 0; y < h; ++y) {
    float* out = grey.Row(y);
    for (int x = 0; x < w; ++x) out[x] = GreyOf(image.PixelRef(x, y));
  }
}

inline double SecondsSince(std::chrono::steady_clock::time_point t0) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - t0);
  return static_cast<double>(ms.count()) / 1000.0;
}

// The steps of VIGRA's linear resize of a line of n samples to nnew (both above 1): output k,
// 0 < k < nnew - 1, is (1 - weight[k]) * in[at[k]] + weight[k] * in[at[k] + 1], with the
// position summed up the same way, so the weights are VIGRA's to the last bit.
inline void LinearResizeSteps(int n, int nnew, std::vector<int>& at, std::vector<double>& weight) {
  at.assign(static_cast<std::size_t>(nnew), 0);
  weight.assign(static_cast<std::size_t>(nnew), 0.0);
  const double dx = static_cast<double>(n - 1) / (nnew - 1);
  double x = dx;
  int i = 0;
  for (int k = 1; k < nnew - 1; ++k, x += dx) {
    if (x >= 1.0) {
      const int xx = static_cast<int>(x);
      i += xx;
      x -= static_cast<double>(xx);
    }
    at[static_cast<std::size_t>(k)] = i;
    weight[static_cast<std::size_t>(k)] = x;
  }
}

// Lines a resize pass works on side by side: the smoothing recursion of one line waits on its
// previous sample, so several independent lines keep the arithmetic units busy.
constexpr int kResizeLanes = 8;
// Blocks of lines whose columns the column pass reads together: a source row is a page or
// more, so each visit to it should bring in more than one block's few bytes.
constexpr int kResizeBlocksPerVisit = 4;
// How far ahead of its reads the column pass asks for rows.
constexpr int kResizeRowsAhead = 8;

// Two lanes per SSE2 register; a lane's arithmetic is the plain double arithmetic.
typedef double ResizePair __attribute__((vector_size(2 * sizeof(double))));
typedef double ResizePairU __attribute__((vector_size(2 * sizeof(double)), aligned(sizeof(double))));
inline ResizePair LoadPair(const double* p) { return *reinterpret_cast<const ResizePairU*>(p); }
inline void StorePair(double* p, ResizePair v) { *reinterpret_cast<ResizePairU*>(p) = v; }

// VIGRA's recursiveSmoothLine (factor b, edges repeated; none when b is 0) followed by its
// resizeLineLinearInterpolation, for kResizeLanes lines of n samples at once, with the same
// operations in the same order for every line. in[i * kResizeLanes + j] is sample i of line j;
// `line` (as large as `in`) receives the smoothed lines; put(k, v) gets output k of every line,
// v[j] for line j.
template <class Put>
void SmoothAndResizeLanes(const double* in, double* line, int n, int nnew, double b,
                          const std::vector<int>& at, const std::vector<double>& weight,
                          const Put& put) {
  constexpr int L = kResizeLanes, P = L / 2;
  const double* from = in;
  // The loops over a sample's registers are unrolled, so that each line's running value stays
  // in a register: through memory, every step of the recursion waited on a store.
  if (b != 0.0) {
    const double c = 1.0 / (1.0 - b);
    const double norm = (1.0 - b) / (1.0 + b);
    ResizePair old[P];
#pragma GCC unroll 4
    for (int q = 0; q < P; ++q) old[q] = c * LoadPair(in + 2 * q);
    for (int i = 0; i < n; ++i) {
      const double* s = in + static_cast<std::ptrdiff_t>(i) * L;
      double* d = line + static_cast<std::ptrdiff_t>(i) * L;
#pragma GCC unroll 4
      for (int q = 0; q < P; ++q) {
        old[q] = LoadPair(s + 2 * q) + b * old[q];
        StorePair(d + 2 * q, old[q]);
      }
    }
#pragma GCC unroll 4
    for (int q = 0; q < P; ++q) old[q] = c * LoadPair(in + static_cast<std::ptrdiff_t>(n - 1) * L + 2 * q);
    for (int i = n - 1; i >= 0; --i) {
      const double* s = in + static_cast<std::ptrdiff_t>(i) * L;
      double* d = line + static_cast<std::ptrdiff_t>(i) * L;
#pragma GCC unroll 4
      for (int q = 0; q < P; ++q) {
        const ResizePair f = b * old[q];
        old[q] = LoadPair(s + 2 * q) + f;
        StorePair(d + 2 * q, norm * (LoadPair(d + 2 * q) + f));
      }
    }
    from = line;
  }
  put(0, from);
  put(nnew - 1, from + static_cast<std::ptrdiff_t>(n - 1) * L);
  double v[L];
  for (int k = 1; k < nnew - 1; ++k) {
    const double x = weight[static_cast<std::size_t>(k)];
    const double x1 = 1.0 - x;
    const double* p = from + static_cast<std::ptrdiff_t>(at[static_cast<std::size_t>(k)]) * L;
#pragma GCC unroll 4
    for (int q = 0; q < P; ++q)
      StorePair(v + 2 * q, x1 * LoadPair(p + 2 * q) + x * LoadPair(p + L + 2 * q));
    put(k, v);
  }
}

// vigra::resizeImageLinearInterpolation of a memory image, a colour band at a time: the band's
// columns, then its rows, each pass kResizeLanes lines at a time, the blocks of lines side by
// side. Every line is smoothed and resampled with VIGRA's operations in VIGRA's order, so the
// pixels are the same. `columns` holds the column pass of one band.
template <class Pixel, class DestPixel>
void ResizeLinear(const vigra::BasicImage<Pixel>& src, vigra::BasicImage<DestPixel>& dest,
                  std::vector<double>& columns) {
  using DestTraits = vigra::NumericTraits<typename DestPixel::value_type>;
  constexpr int L = kResizeLanes;
  constexpr int G = kResizeBlocksPerVisit;
  const int w = src.width(), h = src.height();
  const int wnew = dest.width(), hnew = dest.height();
  vigra_precondition(w > 1 && h > 1,
                     "resizeImageLinearInterpolation(): Source image too small.\n");
  vigra_precondition(wnew > 1 && hnew > 1,
                     "resizeImageLinearInterpolation(): Destination image too small.\n");
  constexpr double scale = 2.0;
  // VIGRA smooths only a line it shrinks.
  const double bColumns = hnew < h ? std::exp(-1.0 / (static_cast<double>(h) / hnew / scale)) : 0.0;
  const double bRows = wnew < w ? std::exp(-1.0 / (static_cast<double>(w) / wnew / scale)) : 0.0;
  std::vector<int> atColumns, atRows;
  std::vector<double> weightColumns, weightRows;
  LinearResizeSteps(h, hnew, atColumns, weightColumns);
  LinearResizeSteps(w, wnew, atRows, weightRows);
  columns.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(hnew));
  double* const tmp = columns.data();
  const int visits = (w + G * L - 1) / (G * L), rowBlocks = (hnew + L - 1) / L;
  // Each thread's lane buffers serve all of its chunks: a chunk's own would take fresh pages
  // from the system every time. The chunks run on the caller's team, or on a team of their own.
  struct LaneBuffers {
    std::vector<double> in, line, out;
  };
  std::vector<LaneBuffers> perThread(
      static_cast<std::size_t>(omp_in_parallel() ? omp_get_num_threads() : omp_get_max_threads()));
  auto buffers = [&perThread](std::size_t in, std::size_t line, std::size_t out) -> LaneBuffers& {
    LaneBuffers& b = perThread[static_cast<std::size_t>(omp_get_thread_num())];
    if (b.in.size() < in) b.in.resize(in);
    if (b.line.size() < line) b.line.resize(line);
    if (b.out.size() < out) b.out.resize(out);
    return b;
  };
  // The band being resized, on its own: the column pass then reads a few bytes of rows three
  // times closer together, fewer pages and cache lines than out of the interleaved pixels.
  using Sample = typename Pixel::value_type;
  std::vector<Sample> plane(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int band = 0; band < 3; ++band) {
    VQ::Platform::ForChunks(0, h, detail::RowChunk(h), [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        const Pixel* row = src[y];
        Sample* out = plane.data() + static_cast<std::ptrdiff_t>(y) * w;
        for (int x = 0; x < w; ++x) out[x] = row[x][band];
      }
    });
    VQ::Platform::ForChunks(0, visits, std::max(1, visits / 32), [&](int v0, int v1) {
      LaneBuffers& b = buffers(static_cast<std::size_t>(h) * L * G, static_cast<std::size_t>(h) * L, 0);
      std::vector<double>& in = b.in;
      std::vector<double>& line = b.line;
      for (int visit = v0; visit < v1; ++visit) {
        const int x0 = visit * G * L, count = std::min(G * L, w - x0);
        // Columns past the last repeat it; their results are dropped.
        for (int y = 0; y < h; ++y) {
          const Sample* row = plane.data() + static_cast<std::ptrdiff_t>(y) * w + x0;
          // Rows lie far apart, where the hardware fetches nothing ahead by itself.
          const int next = std::min(y + kResizeRowsAhead, h - 1);
          const Sample* ahead = plane.data() + static_cast<std::ptrdiff_t>(next) * w + x0;
          __builtin_prefetch(ahead);
          __builtin_prefetch(ahead + count - 1);
          for (int g = 0; g < G; ++g) {
            double* d = in.data() + (static_cast<std::ptrdiff_t>(g) * h + y) * L;
            if (count == G * L) {
              for (int j = 0; j < L; ++j) d[j] = static_cast<double>(row[g * L + j]);
            } else {
              for (int j = 0; j < L; ++j)
                d[j] = static_cast<double>(row[std::min(g * L + j, count - 1)]);
            }
          }
        }
        for (int g = 0; g * L < count; ++g) {
          const int lanes = std::min(L, count - g * L);
          double* const out = tmp + x0 + g * L;
          SmoothAndResizeLanes(in.data() + static_cast<std::ptrdiff_t>(g) * h * L, line.data(), h,
                               hnew, bColumns, atColumns, weightColumns,
                               [&](int k, const double* v) {
                                 double* d = out + static_cast<std::ptrdiff_t>(k) * w;
                                 // A whole block's copy of known size is a few stores, not
                                 // a call.
                                 if (lanes == L)
                                   std::memcpy(d, v, sizeof(double) * L);
                                 else
                                   std::copy(v, v + lanes, d);
                               });
        }
      }
    });
    VQ::Platform::ForChunks(0, rowBlocks, std::max(1, rowBlocks / 32), [&](int b0, int b1) {
      LaneBuffers& b = buffers(static_cast<std::size_t>(w) * L, static_cast<std::size_t>(w) * L,
                               static_cast<std::size_t>(wnew) * L);
      std::vector<double>& in = b.in;
      std::vector<double>& line = b.line;
      std::vector<double>& out = b.out;
      for (int block = b0; block < b1; ++block) {
        const int y0 = block * L, lanes = std::min(L, hnew - y0);
        const double* rows[L];
        for (int j = 0; j < L; ++j)
          rows[j] = tmp + static_cast<std::ptrdiff_t>(y0 + std::min(j, lanes - 1)) * w;
        for (int x = 0; x < w; ++x) {
          double* d = in.data() + static_cast<std::ptrdiff_t>(x) * L;
          for (int j = 0; j < L; ++j) d[j] = rows[j][x];
        }
        double* const o = out.data();
        SmoothAndResizeLanes(in.data(), line.data(), w, wnew, bRows, atRows, weightRows,
                             [o](int k, const double* v) {
                               std::copy(v, v + kResizeLanes,
                                         o + static_cast<std::ptrdiff_t>(k) * kResizeLanes);
                             });
        for (int j = 0; j < lanes; ++j) {
          DestPixel* d = dest[y0 + j];
          for (int k = 0; k < wnew; ++k)
            d[k][band] = DestTraits::fromRealPromote(o[static_cast<std::ptrdiff_t>(k) * L + j]);
        }
      }
    });
  }
}

}  // namespace sift_detail

namespace sift_detail {

// The grey image a detection starts from: the source at its working size (through `scratch`
// when it is resized); t0 is when the resize is done, where the detection's time starts.
template <class Image, class Scratch>
SiftImage WorkingGrey(const Image& source, Scratch& scratch, const SiftWorkingSize& ws,
                      std::chrono::steady_clock::time_point& t0, SiftWorkspace* workspace) {
  constexpr bool cached = IsCachedImage<Image>::value;
  if (ws.resize) {
    if (!cached) std::printf("\tSIFT resize to(%d,%d)\n", ws.width, ws.height);
    scratch.resize(ws.width, ws.height);
    // A cached image is read by one thread at a time.
    if constexpr (cached) {
      vigra::resizeImageLinearInterpolation(vigra::srcImageRange(source),
                                            vigra::destImageRange(scratch));
    } else if (workspace) {
      std::vector<double> columns = workspace->TakeColumns();
      ResizeLinear(source, scratch, columns);
      workspace->GiveBackColumns(std::move(columns));
    } else {
      std::vector<double> columns;
      ResizeLinear(source, scratch, columns);
    }
  }
  t0 = std::chrono::steady_clock::now();
  SiftImage grey = workspace ? workspace->Take(0) : SiftImage();
  grey.Shrink(ws.height, ws.width);
  if (ws.resize) {
    GreyFromMemory(scratch, grey);
  } else if constexpr (cached) {
    GreyFromCached(source, grey);
  } else {
    GreyFromMemory(source, grey);
  }
  return grey;
}

template <class Image>
void DetectFromGrey(SiftImage&& grey, const SiftWorkingSize& ws, unsigned lensType,
                    std::chrono::steady_clock::time_point t0, std::vector<SiftFeature>& features,
                    SiftWorkspace* workspace) {
  constexpr bool cached = IsCachedImage<Image>::value;
  const std::vector<SiftKeypoint> keypoints =
      workspace ? DetectSiftKeypoints(std::move(grey), lensType, *workspace)
                : DetectSiftKeypoints(std::move(grey), lensType);
  AppendSiftFeatures(keypoints, ws.factor, features);
  if (!cached) {
    if (ws.resize)
      std::printf("[console vq] omp+sift cost:%f s\n", SecondsSince(t0));
    else
      std::printf("[console vq] OMP + sift cost :%f s\n", SecondsSince(t0));
  }
}

}  // namespace sift_detail

template <class Image, class Scratch>
bool DetectSiftFeatures(const Image& source, Scratch& scratch, std::vector<SiftFeature>& features,
                        unsigned lensType) {
  if (TooSmallForFeatures(source.width(), source.height(), lensType)) return true;
  const SiftWorkingSize ws = ComputeSiftWorkingSize(source.width(), source.height(), lensType);
  std::chrono::steady_clock::time_point t0;
  SiftImage grey = sift_detail::WorkingGrey(source, scratch, ws, t0, nullptr);
  sift_detail::DetectFromGrey<Image>(std::move(grey), ws, lensType, t0, features, nullptr);
  return true;
}

namespace sift_detail {

// Without a workspace the resized copy goes as soon as the grey image is made, before the
// detection's scale space is built; a workspace keeps it for the next photo, whose resize then
// writes into memory already mapped.
template <class Image>
bool DetectWithOwnScratch(const Image& source, std::vector<SiftFeature>& features,
                          unsigned lensType, SiftWorkspace* workspace) {
  using Pixel = typename Image::value_type;
  if (TooSmallForFeatures(source.width(), source.height(), lensType)) return true;
  const SiftWorkingSize ws = ComputeSiftWorkingSize(source.width(), source.height(), lensType);
  std::chrono::steady_clock::time_point t0;
  SiftImage grey;
  if (workspace) {
    grey = WorkingGrey(source, workspace->Resized<Pixel>(), ws, t0, workspace);
  } else {
    vigra::BasicImage<Pixel> scratch;
    grey = WorkingGrey(source, scratch, ws, t0, workspace);
  }
  DetectFromGrey<Image>(std::move(grey), ws, lensType, t0, features, workspace);
  return true;
}

}  // namespace sift_detail

template <class Image>
bool DetectSiftFeatures(const Image& source, std::vector<SiftFeature>& features,
                        unsigned lensType) {
  return sift_detail::DetectWithOwnScratch(source, features, lensType, nullptr);
}

template <class Image>
bool DetectSiftFeatures(const Image& source, std::vector<SiftFeature>& features,
                        unsigned lensType, SiftWorkspace& workspace) {
  return sift_detail::DetectWithOwnScratch(source, features, lensType, &workspace);
}

}  // namespace VQ::Features
