#pragma once
// One photo's share of a multi-band accumulation pyramid, computed over boxes of its own: at
// every level the photo's Gaussian image, coverage and blend mask are kept only over the box
// that its non-zero samples can reach, and its weighted Laplacian is added from there into the
// panorama's level sums. Outside its box a level of one photo is zero, so the kernels read zero
// there without storing it, while they weigh the taps by the whole level's edges and wrap; each
// value is then the one the whole-level kernels of pyramid.h give (AccumulatePhotoPyramid), and
// photos can be computed side by side. The Laplacian sums and weights are added modulo their
// width (as the whole-level kernels add them), so their order does not change them; the top
// level, whose sum rounds, is added by AddBoxTopLevel in photo order.
//
// Columns: a box spans `count` columns of a level from `first` on, over the last column to the
// first one where the level wraps; rows never wrap.
//
// Threads: Allocate, the reductions, NeededImagePixels and AddBoxLaplacian share row ranges
// among threads (platform/shared_rows.h: an OpenMP loop, or beside other photos the threads
// without a photo of their own); AddBoxLaplacian takes the lock of each band of level rows it
// adds to, so photos may add into the same level at once. AddBoxTopLevel on one thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <vigra/basicimage.hxx>

#include "platform/recycled_blocks.h"
#include "render/pixels/render_pixels.h"
#include "render/pyramid/pyramid.h"

namespace VQ::Render {

struct ColumnSpan {
  int first = 0, count = 0, levelWidth = 0;
  bool wraps = false;  // the level's columns close around

  // The level column of box column i, and the box column of level column c (-1 outside).
  int Column(int i) const {
    const int c = first + i;
    return c >= levelWidth ? c - levelWidth : c;
  }
  int Index(int c) const {
    int d = c - first;
    if (d < 0 && wraps) d += levelWidth;
    return d >= 0 && d < count ? d : -1;
  }
  // The level columns of the box, in box order.
  std::vector<int> Columns() const;
};

// The smallest span of a level of marked.size() columns holding every marked column: with wrap
// the complement of the longest run of unmarked columns around the circle, which may run over
// the wrap; without, first to last marked. Count 0 when nothing is marked.
ColumnSpan SpanOfMarkedColumns(const std::vector<char>& marked, bool wrap);

// A box's images: photo after photo takes and frees them, and inside the blend's RecycleScope
// each takes the memory of one freed before, its pages already mapped.
template <class P>
using BoxImage = vigra::BasicImage<P, VQ::Platform::RecycledAllocator<P>>;

template <class T>
struct BoxLevel {
  ColumnSpan columns;
  int firstRow = 0, rows = 0;
  BoxImage<vigra::RGBValue<T>> image;  // columns.count x rows
  BoxImage<T> coverage, blend;

  // VIGRA's default image leaves its row table unset, which Swap would copy: a size change
  // sets it.
  BoxLevel() {
    image.resize(1, 0);
    image.resize(0, 0);
    coverage.resize(1, 0);
    coverage.resize(0, 0);
    blend.resize(1, 0);
    blend.resize(0, 0);
  }
  // Sized to the span and rows, every sample 0.
  void Allocate(const ColumnSpan& span, int first, int rowCount);
  bool Empty() const { return columns.count <= 0 || rows <= 0; }
  // The images change hands without a copy (VIGRA's images do not move).
  void Swap(BoxLevel& other) {
    std::swap(columns, other.columns);
    std::swap(firstRow, other.firstRow);
    std::swap(rows, other.rows);
    image.swap(other.image);
    coverage.swap(other.coverage);
    blend.swap(other.blend);
  }
  // Bytes of the three images of a box of w x h pixels.
  static uint64_t Bytes(uint64_t w, uint64_t h) { return w * h * (3 + 2) * sizeof(T); }
};

// The columns and rows of a level that a box covers.
struct BoxExtent {
  ColumnSpan columns;
  int firstRow = 0, rows = 0;
  bool Holds(int column, int row) const {
    return row >= firstRow && row < firstRow + rows && columns.Index(column) >= 0;
  }
};

// The coarse columns and rows a reduce of `fine` can make non-zero, which ReduceBoxLevel and
// ReduceBoxBlend allocate: every coarse column and row with a tap in it. Empty for an empty
// fine box.
BoxExtent ReducedExtent(const BoxExtent& fine, int coarseWidth, int coarseHeight, bool wrap);

// The sums and weights of one level of the panorama's pyramid, shared by the photos that add
// into it, with one lock per kLockRows rows.
template <class T>
class SharedLevelSums {
 public:
  static constexpr int kLockRows = 16;
  SharedLevelSums(vigra::BasicImage<AccumRgbOf<T>>& sums,
                  vigra::BasicImage<WeightOf<T>>& weights, int width, int height);
  vigra::BasicImage<AccumRgbOf<T>>& sums;
  vigra::BasicImage<WeightOf<T>>& weights;
  int width, height;
  std::mutex& LockOfRow(int row) { return locks_[static_cast<std::size_t>(row / kLockRows)]; }

 private:
  std::unique_ptr<std::mutex[]> locks_;
};

// The next level of the photo: coarse becomes the reduce of fine (a level of fineWidth x
// fineHeight) into a level of coarseWidth x coarseHeight, over the box a reduce of fine's box
// can make non-zero: the blend mask weighted over every tap inside the level, the image over
// its covered taps.
template <class T>
void ReduceBoxLevel(const BoxLevel<T>& fine, BoxLevel<T>& coarse, int fineWidth, int fineHeight,
                    int coarseWidth, int coarseHeight, bool wrap);

// ReduceBoxLevel in two parts, for a photo whose blend mask is known before its image: the
// blend mask alone into a new coarse box, then the image and coverage into that box at the
// pixels `need` flags (box-sized, row by row), the others left 0.
template <class T>
void ReduceBoxBlend(const BoxLevel<T>& fine, BoxLevel<T>& coarse, int fineWidth, int fineHeight,
                    int coarseWidth, int coarseHeight, bool wrap);
template <class T>
void ReduceBoxImage(const BoxLevel<T>& fine, BoxLevel<T>& coarse, int fineHeight, bool wrap,
                    const std::vector<char>& need);

// The image pixels each level must have for the Laplacians and the top level of a photo whose
// blend levels (ReduceBoxBlend from level 0 on; the last may be all zero, where the mask has
// faded) are `levels`, of a pyramid of levelCount levels of the given heights: where a level's
// blend mask is set, the coarse pixels the expansions there read, and what the reductions to
// all of those read, down to level 0. needs[k] flags level k's box pixels. Computing only those
// gives every value the sums read as the whole boxes give it.
template <class T>
void NeededImagePixels(const std::vector<BoxLevel<T>>& levels, const uint32_t* heights,
                       int levelCount, bool wrap, std::vector<std::vector<char>>& needs);

// sums += (fine - expand(coarse)) x fine blend / full and weights += fine blend, at the fine
// box's pixels whose blend is set; coarse is the next level of the photo (ReduceBoxLevel).
template <class T>
void AddBoxLaplacian(const BoxLevel<T>& coarse, const BoxLevel<T>& fine, int coarseWidth,
                     int coarseHeight, bool wrap, SharedLevelSums<T>& target);

// The top level of a photo into the sums: sum = round(image x blend / full + sum), weight +=
// blend, as AccumulateWeightedRGB adds it; pixels outside the box add nothing there either.
template <class T>
void AddBoxTopLevel(const BoxLevel<T>& top, vigra::BasicImage<AccumRgbOf<T>>& sums,
                    vigra::BasicImage<WeightOf<T>>& weights);

}  // namespace VQ::Render

#define VQ_BOX_PYRAMID_INSTANCES(EXT, T)                                                       \
  EXT template struct VQ::Render::BoxLevel<T>;                                                 \
  EXT template class VQ::Render::SharedLevelSums<T>;                                           \
  EXT template void VQ::Render::ReduceBoxLevel<T>(const BoxLevel<T>&, BoxLevel<T>&, int, int,  \
                                                  int, int, bool);                             \
  EXT template void VQ::Render::AddBoxLaplacian<T>(const BoxLevel<T>&, const BoxLevel<T>&, int, \
                                                   int, bool, SharedLevelSums<T>&);            \
  EXT template void VQ::Render::ReduceBoxBlend<T>(const BoxLevel<T>&, BoxLevel<T>&, int, int,  \
                                                  int, int, bool);                             \
  EXT template void VQ::Render::ReduceBoxImage<T>(const BoxLevel<T>&, BoxLevel<T>&, int, bool, \
                                                  const std::vector<char>&);                   \
  EXT template void VQ::Render::NeededImagePixels<T>(                                          \
      const std::vector<BoxLevel<T>>&, const uint32_t*, int, bool,                             \
      std::vector<std::vector<char>>&);                                                        \
  EXT template void VQ::Render::AddBoxTopLevel<T>(                                             \
      const BoxLevel<T>&, vigra::BasicImage<AccumRgbOf<T>>&, vigra::BasicImage<WeightOf<T>>&);

VQ_BOX_PYRAMID_INSTANCES(extern, vigra::UInt8)
VQ_BOX_PYRAMID_INSTANCES(extern, vigra::UInt16)
