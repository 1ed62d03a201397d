/*
 * Turns the cached strip into tile files, one face after another, by a recursion that resamples
 * the deepest tiles and merges each parent from its four children. Run picks between a pass over
 * whole faces in memory and a block-wise pass, and both end in the same merge, write and preview
 * steps. Failed tile writes are gathered in writeFailed_, while other errors travel as exceptions:
 * they are captured inside each OpenMP loop, rethrown after it and turned into false by the pass.
 * Worker loops share scratch_, one tile per thread number, and the block-wise recursion reads
 * through ring_, which must be set before it starts.
 */
#pragma once
// Member bodies of Cubic2MultiResTiled; included by one instantiation file per pixel type.
#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vigra/basicimageview.hxx>
#include <vigra/codec.hxx>
#include <vigra/impex.hxx>
#include <vigra/resizeimage.hxx>

#include "scubicsphere/bicubic_sampler.h"
#include "scubicsphere/image_blocks.h"
#include "scubicsphere/multires/block_ring.h"
#include "scubicsphere/multires/cached_resample.h"
#include "scubicsphere/multires/grid_bicubic.h"
#include "scubicsphere/multires/multires_tiled.h"
#include "scubicsphere/multires/spline_resize.h"
#include "scubicsphere/pass_control.h"

namespace VQ::SCubicSphere::detail {

// Every tile has this edge; a child shrinks to half of it in its parent, and the block-wise resize
// works in multiples of it (5 x 512 = 2560).
constexpr int kTile = 512;
constexpr int kPreviewSlot = 256;

// Writes one image through VIGRA's exporter; 16-bit channels go down to 8 bits by the fixed
// rule v x 255 / 65535, not by the exporter's stretch of the image's own range.
template <class Pixel>
void ExportTileImage(const vigra::BasicImage<Pixel>& image, const std::string& path,
                     const std::string& compression) {
  vigra::ImageExportInfo info(path.c_str(), "w");
  info.setCompression(compression.c_str());
  // An ordinary if, so both branches are compiled for each pixel type and one of them runs.
  if (std::is_same<typename Pixel::value_type, unsigned short>::value) {
    info.setPixelType("UINT8");
    // With the input range fixed, a value maps to the same output in every tile (257 becomes 1,
    // 65535 becomes 255), so neighbouring tiles cut from one face keep matching brightness at
    // their shared edge.
    info.setForcedRangeMapping(0, 65535, 0, 255);
    vigra::exportImage(vigra::srcImageRange(image), info);
    return;
  }
  // 8-bit rows go to the exporter's encoder as they are, which is what exportImage hands it
  // for them (after a search of the image's value range that it then does not use).
  const std::unique_ptr<vigra::Encoder> encoder(vigra::encoder(info));
  // Pixel type, size and band count must be set before finalizeSettings; the scanline buffers are
  // used only after it.
  encoder->setPixelType("UINT8");
  const int w = image.width(), h = image.height();
  encoder->setWidth(w);
  encoder->setHeight(h);
  encoder->setNumBands(3);
  encoder->finalizeSettings();
  const unsigned offset = encoder->getOffset();
  for (int y = 0; y < h; ++y) {
    auto* band0 = static_cast<unsigned char*>(encoder->currentScanlineOfBand(0));
    auto* band1 = static_cast<unsigned char*>(encoder->currentScanlineOfBand(1));
    auto* band2 = static_cast<unsigned char*>(encoder->currentScanlineOfBand(2));
    const Pixel* row = &image(0, y);
    // The block copy is valid only when the encoder's scanline is interleaved R, G, B without
    // gaps, the layout of a row of RGBValue bytes. For any other offset or band order the loop
    // below steps each band pointer separately.
    if (offset == 3 && band1 == band0 + 1 && band2 == band0 + 2) {
      std::memcpy(band0, &row[0][0], std::size_t(3) * w);
    } else {
      for (int x = 0; x < w; ++x, band0 += offset, band1 += offset, band2 += offset) {
        *band0 = static_cast<unsigned char>(row[x][0]);
        *band1 = static_cast<unsigned char>(row[x][1]);
        *band2 = static_cast<unsigned char>(row[x][2]);
      }
    }
    // The band pointers belong to the current scanline, which is why they are fetched again at the
    // top of each row.
    encoder->nextScanline();
  }
  encoder->close();
}

// The square [x, x + size) x [y, y + size) of an image as a destination range.
template <class Pixel>
vigra::triple<typename vigra::BasicImage<Pixel>::traverser,
              typename vigra::BasicImage<Pixel>::traverser,
              typename vigra::BasicImage<Pixel>::Accessor>
Square(vigra::BasicImage<Pixel>& image, int x, int y, int size) {
  return vigra::destIterRange(image.upperLeft() + vigra::Diff2D(x, y),
                              image.upperLeft() + vigra::Diff2D(x + size, y + size));
}

// The source positions of a nearest-neighbour resize of `from` to `to` samples, found as
// VIGRA's resizeImageNoInterpolation finds them (the same sums), so that a row-wise copy by
// them gives its pixels without its column-wise pass.
inline std::vector<int> NearestPositions(int from, int to) {
  // Example for 512 to 256: the step is 511 / 255, about 2.004, so the positions run 0, 2, 4 ...
  // and the last sum is 511.5, giving 511. Starting at 0.5 keeps the accumulated rounding error at
  // the far end well away from a whole number, so the index neither drops to 510 nor reaches 512.
  std::vector<int> at(static_cast<std::size_t>(to), 0);
  // A single sample takes position 0; the step below would divide by zero.
  if (to == 1) return at;
  const double dx = (double)(from - 1) / (to - 1);
  double x = 0.5;
  for (int i = 0; i < to; ++i, x += dx) at[static_cast<std::size_t>(i)] = (int)x;
  return at;
}

// `source` reduced into the square `size` x `size` at (x0, y0) of `dest`, pixel for pixel as
// resizeImageNoInterpolation reduces it.
template <class Pixel>
void ResizeNearest(const vigra::BasicImage<Pixel>& source, vigra::BasicImage<Pixel>& dest, int x0,
                   int y0, int size) {
  if (source.width() < 2 || source.height() < 2 || size < 2)
    throw vigra::PreconditionViolation("resizeImageNoInterpolation(): image too small.",
                                       "src/scubicsphere/multires", __LINE__);
  // Both position tables are computed once, so the copy itself is only lookups and walks source
  // and destination along their rows.
  const std::vector<int> xs = NearestPositions(source.width(), size);
  const std::vector<int> ys = NearestPositions(source.height(), size);
  for (int y = 0; y < size; ++y) {
    const Pixel* in = &source(0, ys[static_cast<std::size_t>(y)]);
    Pixel* out = &dest(x0, y0 + y);
    for (int x = 0; x < size; ++x) out[x] = in[xs[static_cast<std::size_t>(x)]];
  }
}

// Sets the depth of active nested OpenMP regions for one scope and restores it after.
class ActiveLevelsScope {
 public:
  // The initializer reads the old depth before the body overwrites it, and the destructor puts it
  // back even when an exception leaves the scope. Copies are deleted because each would restore
  // the depth again at its own end.
  explicit ActiveLevelsScope(int levels) : saved_(omp_get_max_active_levels()) {
    omp_set_max_active_levels(levels);
  }
  ~ActiveLevelsScope() { omp_set_max_active_levels(saved_); }
  ActiveLevelsScope(const ActiveLevelsScope&) = delete;
  ActiveLevelsScope& operator=(const ActiveLevelsScope&) = delete;

 private:
  int saved_;
};

// A team of at most `wanted` threads, never more than the thread count in force.
inline int Workers(std::size_t wanted) {
  // The lower bound of 1 keeps num_threads valid when nothing is wanted. With 8 threads in force,
  // 4 wanted gives 4 and 25 wanted gives 8.
  return static_cast<int>(std::max<std::size_t>(
      1, std::min<std::size_t>(wanted, static_cast<std::size_t>(omp_get_max_threads()))));
}

}  // namespace VQ::SCubicSphere::detail

// Records one rectangle per face without reading pixels. scratch_ gets one empty tile for each
// thread allowed at this moment; loops that use it cap their team at scratch_.size(), so a thread
// count raised later cannot index past its end.
template <class Pixel>
Cubic2MultiResTiled<Pixel>::Cubic2MultiResTiled(
    const Image& strip, const std::string& folder, const std::string& compression,
    zedadudazev::handler::IProgressListener* progress)
    : W_(strip.width()),
      H_(strip.height()),
      F_(strip.height()),
      folder_(folder),
      compression_(compression),
      progress_(progress),
      scratch_(static_cast<std::size_t>(std::max(1, omp_get_max_threads()))) {
  // Right and lower edges are exclusive: in a 6000 x 1000 strip face 2 covers x = 2000 to 2999.
  if (W_ == 6 * H_) {
    for (int k = 0; k < 6; ++k)
      faceRanges_.push_back(FaceRange{&strip, vigra::Rect2D(k * H_, 0, (k + 1) * H_, H_)});
  } else if (W_ == H_) {
    faceRanges_.push_back(FaceRange{&strip, vigra::Rect2D(0, 0, W_, H_)});
  } else {
    throw std::invalid_argument(
        "Exception: the width of graph must be equals to six times of the height, or equals to "
        "th height.");
  }
}

template <class Pixel>
Cubic2MultiResTiled<Pixel>::~Cubic2MultiResTiled() = default;

// Gives the calling worker its own tile without a lock, chosen by its number in the innermost
// team. Call it directly in the body of a loop whose team is capped at scratch_.size(): in a
// nested team the numbers start at 0 again and two workers could get the same tile. The pixels are
// left over from the previous use, so the caller must overwrite them all.
template <class Pixel>
typename Cubic2MultiResTiled<Pixel>::Tile& Cubic2MultiResTiled<Pixel>::Scratch() {
  Tile& t = scratch_[static_cast<std::size_t>(omp_get_thread_num())];
  if (t.width() != VQ::SCubicSphere::detail::kTile || t.height() != VQ::SCubicSphere::detail::kTile)
    t.resize(VQ::SCubicSphere::detail::kTile, VQ::SCubicSphere::detail::kTile);
  return t;
}

// Whole-number percentages: the faces give 16, 33, 50, 66 and 83, and the last one, which would
// give 100, is held at 99 while the preview is still to be written. Without a listener nothing is
// reported.
template <class Pixel>
void Cubic2MultiResTiled<Pixel>::ReportFace(int faceIndex) {
  if (!progress_) return;
  const unsigned p = (unsigned(faceIndex) + 1) * 100u / 6u;
  progress_->OnProgress(static_cast<int>(std::min(99u, std::max(1u, p))));
}

// Tries the whole-face pass when the face is within the limit and starts again from face 0
// block-wise if that pass returns false. A tile that could not be written does not cause the
// second pass: RunEntire still returns true and the flag alone makes the result false.
template <class Pixel>
bool Cubic2MultiResTiled<Pixel>::Run() {
  if (!VQ::SCubicSphere::PrepareTileFolder(folder_)) return false;
  // Both passes index faceRanges_ from 0 to 5, so only a 6:1 strip may go further, although the
  // constructor also accepts a square image.
  if (W_ != 6 * H_ || H_ < 10) {
    std::fputs("invalid source image size.", stdout);
    return false;
  }
  if (F_ <= VQ::SCubicSphere::CurrentWholePassLimits().multiResWholeFace && RunEntire())
    return !writeFailed_.load();
  return RunBlockWise() && !writeFailed_.load();
}

// Returns false for an exception, a memory refusal or a failed preview, and each of these sends
// Run on to the block-wise pass.
template <class Pixel>
bool Cubic2MultiResTiled<Pixel>::RunEntire() {
  std::fputs("Start entire multires tile\n", stdout);
  writeFailed_ = false;
  const Sizes sizes{W_, H_, F_};
  // The quadrant workers under the level-1 tile share the threads of their resamples.
  VQ::SCubicSphere::detail::ActiveLevelsScope nested(2);
  try {
    // With overcommit a face that does not fit is not refused but gets the process killed
    // later: ask first, and let a refusal take the block-wise mode like a failed allocation.
    if (!VQ::SCubicSphere::WholePassFits(double(F_) * F_ * sizeof(Pixel))) throw std::bad_alloc();
    // One face buffer serves all six faces in turn. The preview starts empty and gets its size
    // when the first slot is filled.
    Tile face(F_, F_), preview;
    bool ok = true;
    for (int i = 0; i < 6 && ok; ++i) {
      VQ::SCubicSphere::detail::CopyRectToMemory(*faceRanges_[i].image, faceRanges_[i].rect, face);
      ok = TileFaceEntire(face, i, sizes, folder_, compression_, preview);
      if (ok) ReportFace(i);
    }
    if (ok && WritePreview(preview, folder_, compression_)) {
      std::fputs("multires tile Done\n", stdout);
      return true;
    }
  } catch (const std::exception& e) {
    // Nothing is thrown on from here, because Run needs a plain false to choose the other pass.
    std::printf("multires tile exception: %s\n", e.what());
  } catch (...) {
    std::fputs("multires tile unknown exception. \n", stdout);
  }
  std::fputs("Fail to multires tile entire.\n", stdout);
  return false;
}

// The last attempt, so every exception ends as false.
template <class Pixel>
bool Cubic2MultiResTiled<Pixel>::RunBlockWise() {
  std::fputs("Start block wise multires tile\n", stdout);
  // Clears write failures left by an abandoned whole-face pass; its tiles are written again here
  // under the same names.
  writeFailed_ = false;
  const Sizes sizes{W_, H_, F_};
  bool ok = true;
  try {
    Tile preview;
    for (int i = 0; i < 6 && ok; ++i) {
      ok = TileFaceBlockWise(faceRanges_[i], i, sizes, folder_, compression_, preview);
      if (ok) ReportFace(i);
    }
    ok = ok && WritePreview(preview, folder_, compression_);
  } catch (const std::exception& e) {
    std::printf("multires tile exception: %s\n", e.what());
    ok = false;
  } catch (...) {
    std::fputs("multires tile unknown exception\n", stdout);
    ok = false;
  }
  if (!ok) std::fputs("Fail to multires tile block\n", stdout);
  return ok;
}

// Reduces the 512-pixel level-1 tile to its 256-pixel slot by nearest neighbour; face 2 fills x =
// 512 to 767.
template <class Pixel>
void Cubic2MultiResTiled<Pixel>::FillPreviewSlot(const Tile& levelOne, int faceIndex,
                                                 Tile& preview) {
  using VQ::SCubicSphere::detail::kPreviewSlot;
  // True for the first face only, where the whole strip becomes black. Resizing again for a later
  // face would wipe the slots already filled.
  if (preview.width() != 6 * kPreviewSlot || preview.height() != kPreviewSlot)
    preview.resize(6 * kPreviewSlot, kPreviewSlot, Pixel(0, 0, 0));
  vigra::resizeImageNoInterpolation(
      vigra::srcImageRange(levelOne),
      VQ::SCubicSphere::detail::Square(preview, kPreviewSlot * faceIndex, 0, kPreviewSlot));
}

// Reports errors by exception, not by its result. The side-by-side path is taken only with several
// threads and outside any team; otherwise the chain is walked from level 1, and levels 3 and 5,
// which that walk never visits, follow as flat loops.
template <class Pixel>
bool Cubic2MultiResTiled<Pixel>::TileFaceEntire(const Tile& face, int faceIndex,
                                                const Sizes& sizes, const std::string& folder,
                                                const std::string& compression, Tile& preview) {
  const int F = sizes.F;
  const int L = GetLevelCount(F);
  Tile levelOne(VQ::SCubicSphere::detail::kTile, VQ::SCubicSphere::detail::kTile);
  if (omp_get_max_threads() > 1 && !omp_in_parallel()) {
    TileFaceSideBySide(face, faceIndex, F, L, folder, compression, levelOne);
    FillPreviewSlot(levelOne, faceIndex, preview);
    return true;
  }
  tileLevel(levelOne, 0, 0, 1, folder, compression, L, face, F, faceIndex);
  FillPreviewSlot(levelOne, faceIndex, preview);
  for (const int level : {3, 5}) {
    // A pyramid of 4 levels gets level 3 and stops here before level 5.
    if (L < level) break;
    VQ::SCubicSphere::detail::FirstError errors;
    const int tiles = level * level;
#pragma omp parallel for schedule(static) \
    num_threads(VQ::SCubicSphere::detail::Workers(std::min<std::size_t>(tiles, scratch_.size())))
    for (int i = 0; i < tiles; ++i) {
      try {
        // An OpenMP loop cannot be left with break, so after the first error the remaining
        // iterations run empty.
        if (errors.Failed()) continue;
        // The running index is split into row and column: i = 13 of level 5 is row 2, column 3.
        tileLevel(Scratch(), i / level, i % level, level, folder, compression, L, face, F,
                  faceIndex);
      } catch (...) {
        errors.Capture();
      }
    }
    // An exception must not leave an OpenMP region, so the captured one is thrown only after the
    // loop has joined.
    errors.Rethrow();
  }
  return true;
}

// Works in three steps: choose the split level from tile counts, run all independent tasks in one
// dynamic loop, then merge upwards until one tile is left. Every tile is written exactly once,
// either inside its subtree or during the merging.
template <class Pixel>
void Cubic2MultiResTiled<Pixel>::TileFaceSideBySide(const Tile& face, int faceIndex, int F, int L,
                                                    const std::string& folder,
                                                    const std::string& compression,
                                                    Tile& levelOne) {
  using VQ::SCubicSphere::ChildLevel;
  // The chain 1, 2, 4, 6, 7, ... down to the deepest level, and the tiles under one tile of
  // each of its levels (itself included).
  const int deepest = VQ::SCubicSphere::DeepestChainLevel(L);
  // Ends for any L of at least 1, because DeepestChainLevel never gives 3 or 5 and ChildLevel
  // steps over exactly these two.
  std::vector<int> chain{1};
  while (chain.back() != deepest) chain.push_back(ChildLevel(chain.back()));
  std::vector<double> under(chain.size(), 0.0);
  // Counts one tile plus its descendants at each deeper chain level. For an 8192 px face the grids
  // are 1, 2, 4, 8 and 16 per side, so the counts are 341, 85, 21, 5 and 1.
  for (std::size_t i = chain.size(); i-- > 0;) {
    const double n = TilesPerSide(chain[i]);
    under[i] = 1.0;
    for (std::size_t k = i + 1; k < chain.size(); ++k) {
      const double m = double(TilesPerSide(chain[k])) / n;
      under[i] += m * m;
    }
  }
  const int separate = (L >= 3 ? 9 : 0) + (L >= 5 ? 25 : 0);
  // The split level: the shallowest whose subtrees are small enough that the threads share
  // the face evenly (at least two subtrees' worth of work each), held in memory at most 8 x 8.
  const double share = (under[0] + separate) / (2.0 * omp_get_max_threads());
  // Continuing with 8192 px and 8 threads: the share is (341 + 34) / 16, about 23.4, so the search
  // passes 341 and 85 and stops at 21, which is level 4 with 16 subtrees. If no subtree is small
  // enough, the deepest level within the 8 x 8 limit is kept.
  std::size_t split = chain.size() - 1;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (TilesPerSide(chain[i]) > 8) break;
    split = i;
    if (under[i] <= share) break;
  }
  const int splitLevel = chain[split];
  const int n = TilesPerSide(splitLevel);

  // One task per subtree of the split level (each written whole, its top tile kept), and one
  // per tile of levels 3 and 5; the largest first.
  struct Task {
    int level, row, col;
  };
  std::vector<Task> tasks;
  for (int i = 0; i < n * n; ++i) tasks.push_back({splitLevel, i / n, i % n});
  for (const int level : {5, 3})
    if (L >= level)
      for (int i = 0; i < level * level; ++i) tasks.push_back({level, i / level, i % level});
  // Keeps the top tile of each subtree for the merging below. The tiles start empty, and tileLevel
  // gives each its size.
  std::vector<Tile> held(static_cast<std::size_t>(n) * n);
  VQ::SCubicSphere::detail::FirstError errors;
  const int count = static_cast<int>(tasks.size());
#pragma omp parallel for schedule(dynamic, 1) \
    num_threads(VQ::SCubicSphere::detail::Workers(std::min<std::size_t>(tasks.size(), scratch_.size())))
  for (int t = 0; t < count; ++t) {
    try {
      if (errors.Failed()) continue;
      const Task& task = tasks[static_cast<std::size_t>(t)];
      // Levels 3 and 5 are never the split level, so the level number tells the two kinds of task
      // apart. Each held slot belongs to one task and needs no lock, while a scratch tile is free
      // again once its file is written.
      Tile& tile = task.level == splitLevel
                       ? held[static_cast<std::size_t>(task.row) * n + task.col]
                       : Scratch();
      tileLevel(tile, task.row, task.col, task.level, folder, compression, L, face, F, faceIndex);
    } catch (...) {
      errors.Capture();
    }
  }
  errors.Rethrow();

  // The levels above the split, each merged from the one below, side by side.
  for (std::size_t i = split; i-- > 0;) {
    const int level = chain[i];
    const int m = TilesPerSide(level);
    std::vector<Tile> parents(static_cast<std::size_t>(m) * m);
    const int childSide = TilesPerSide(chain[i + 1]);
    // Finds a parent's four children in the row-major grid below. With m = 2 and childSide = 4,
    // parent (1, 0) takes the children at indices 8, 9, 12 and 13.
    auto mergeOne = [&](int k) {
      const int row = k / m, col = k % m;
      auto child = [&](int dr, int dc) -> const Tile& {
        return held[static_cast<std::size_t>(2 * row + dr) * childSide + 2 * col + dc];
      };
      // The level-1 result goes straight to the caller's tile, so its entry in parents stays empty
      // and is not read afterwards.
      Tile& parent = level == 1 ? levelOne : parents[static_cast<std::size_t>(k)];
      parent.resize(VQ::SCubicSphere::detail::kTile, VQ::SCubicSphere::detail::kTile);
      MergeChildTiles(parent, child(0, 0), child(0, 1), child(1, 0), child(1, 1), level);
      WriteTile(parent, folder, level, faceIndex, row, col, compression);
    };
    if (m == 1) {
      mergeOne(0);  // its four quadrants are merged side by side
    } else {
#pragma omp parallel for schedule(dynamic, 1) \
    num_threads(VQ::SCubicSphere::detail::Workers(static_cast<std::size_t>(m) * m))
      for (int k = 0; k < m * m; ++k) {
        try {
          if (errors.Failed()) continue;
          mergeOne(k);
        } catch (...) {
          errors.Capture();
        }
      }
      errors.Rethrow();
    }
    // The new parents become the children of the next round, and the old children are freed when
    // this iteration ends.
    held.swap(parents);
  }
  // With the split at level 1 no merging took place, and the finished tile is still the only one
  // held.
  if (split == 0) levelOne = held.front();
}

// Walks depth first: children are built and written before their parent and freed when the call
// returns, so a worker holds only the tiles along its current path. Levels 3, 5 and the deepest
// one end the recursion and are sampled straight from the face.
template <class Pixel>
void Cubic2MultiResTiled<Pixel>::tileLevel(Tile& tile, int row, int col, int level,
                                           const std::string& folder,
                                           const std::string& compression, int maxLevel,
                                           const Tile& face, int F, int faceIndex) {
  using VQ::SCubicSphere::detail::kTile;
  const int deepest = VQ::SCubicSphere::DeepestChainLevel(maxLevel);
  if (level != 3 && level != 5 && level != deepest) {
    const int child = VQ::SCubicSphere::ChildLevel(level);
    Tile children[4];
    VQ::SCubicSphere::detail::FirstError errors;
    // Must happen before the merge, which writes into the parent's quadrants but does not size it.
    tile.resize(kTile, kTile);
    // Four quadrant workers under the level-1 tile; below, each walks its quadrant.
#pragma omp parallel for schedule(static, 1) num_threads(VQ::SCubicSphere::detail::Workers(4)) \
    if (level <= 1)
    for (int s = 0; s < 4; ++s) {
      try {
        if (errors.Failed()) continue;
        // s runs over top left, top right, bottom left, bottom right, the order in which
        // MergeChildTiles takes its arguments.
        tileLevel(children[s], 2 * row + s / 2, 2 * col + s % 2, child, folder, compression,
                  maxLevel, face, F, faceIndex);
      } catch (...) {
        errors.Capture();
      }
    }
    // Stops here before a merge could read a child that was left unfinished.
    errors.Rethrow();
    MergeChildTiles(tile, children[0], children[1], children[2], children[3], level);
  } else {
    if (tile.width() != kTile || tile.height() != kTile) tile.resize(kTile, kTile);
    ResampleTile(face, row, col, level, tile, F);
  }
  // The result is not needed here: a failure is remembered in writeFailed_, and the walk goes on
  // because the parent needs this tile's pixels, not its file.
  WriteTile(tile, folder, level, faceIndex, row, col, compression);
}

// Maps each tile pixel back to a face position. For F = 3000 at level 5, s = 3000 / 2560, about
// 1.172, and column 2 starts at x0 = 1200. The tile must already be 512 x 512, since the resampler
// is handed raw row pointers into it.
template <class Pixel>
void Cubic2MultiResTiled<Pixel>::ResampleTile(const Tile& face, int row, int col, int level,
                                              Tile& tile, int F) {
  using VQ::SCubicSphere::detail::kTile;
  const int n = TilesPerSide(level);
  const double s = double(F) / (double(n) * kTile);
  const double x0 = double(col) * F / n, y0 = double(row) * F / n;
  const VQ::SCubicSphere::BicubicView<Pixel> view =
      VQ::SCubicSphere::MakeBicubicView(face.upperLeft(), face.lowerRight());
  VQ::SCubicSphere::ResampleBicubicGrid(
      view, kTile, kTile, [&](int x) { return x * s + x0; }, [&](int y) { return y * s + y0; },
      [&](int y) { return &tile(0, y); }, VQ::SCubicSphere::ThreadsHere());
}

// Child q lands at x = 256 (q % 2), y = 256 (q / 2), so the four workers write separate quadrants
// and need no lock. The parent must already have its full size.
template <class Pixel>
void Cubic2MultiResTiled<Pixel>::MergeChildTiles(Tile& parent, const Tile& topLeft,
                                                 const Tile& topRight, const Tile& bottomLeft,
                                                 const Tile& bottomRight, int parentLevel) {
  using VQ::SCubicSphere::detail::Square;
  constexpr int half = VQ::SCubicSphere::detail::kTile / 2;
  const Tile* children[4] = {&topLeft, &topRight, &bottomLeft, &bottomRight};
  VQ::SCubicSphere::detail::FirstError errors;
  // Four sections where a team is free to take them; a worker of a team merges alone.
#pragma omp parallel for schedule(static, 1) num_threads(VQ::SCubicSphere::detail::Workers(4)) \
    if (!omp_in_parallel())
  for (int q = 0; q < 4; ++q) {
    try {
      // The spline is spent on the one level-1 tile of a face, which also feeds the preview; every
      // other level uses the cheap nearest-neighbour copy.
      if (parentLevel == 1)
        VQ::SCubicSphere::detail::ResizeCubicSpline(
            vigra::srcImageRange(*children[q]), Square(parent, half * (q % 2), half * (q / 2), half));
      else
        VQ::SCubicSphere::detail::ResizeNearest(*children[q], parent, half * (q % 2), half * (q / 2),
                                                half);
    } catch (...) {
      errors.Capture();
    }
  }
  errors.Rethrow();
}

// Lets no exception out, so one bad file neither stops the pass nor escapes the parallel loops
// this is called from. Several workers may set the flag at once, which is why it is atomic.
template <class Pixel>
bool Cubic2MultiResTiled<Pixel>::WriteTile(const Tile& tile, const std::string& folder, int level,
                                           int faceIndex, int row, int col,
                                           const std::string& compression) {
  const std::string path = VQ::SCubicSphere::TilePath(folder, level, faceIndex, row, col);
  try {
    VQ::SCubicSphere::detail::ExportTileImage(tile, path, compression);
    return true;
  } catch (const std::exception&) {
    std::printf("save file exception: %s\n", path.c_str());
  } catch (...) {
    std::printf("save file error: %s\n", path.c_str());
  }
  writeFailed_ = true;
  return false;
}

// Unlike WriteTile it leaves writeFailed_ alone. Its result decides whether the pass succeeded, so
// a failed preview in the whole-face pass leads to a block-wise attempt.
template <class Pixel>
bool Cubic2MultiResTiled<Pixel>::WritePreview(const Tile& preview, const std::string& folder,
                                              const std::string& compression) {
  const std::string path = VQ::SCubicSphere::PreviewPath(folder);
  try {
    VQ::SCubicSphere::detail::ExportTileImage(preview, path, compression);
    return true;
  } catch (const std::exception&) {
    std::printf("save file exception: %s\n", path.c_str());
  } catch (...) {
    std::printf("save file error: %s\n", path.c_str());
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Block-wise mode.

template <class Pixel>
bool Cubic2MultiResTiled<Pixel>::TileFaceBlockWise(const FaceRange& face, int faceIndex,
                                                   const Sizes& sizes, const std::string& folder,
                                                   const std::string& compression,
                                                   Tile& preview) {
  const int F = sizes.F;
  const int L = GetLevelCount(F);
  const int n = TilesPerSide(VQ::SCubicSphere::DeepestChainLevel(L));
  // For a 16384 px face L is 8 and n is 32, so the block starts at 8192 and is halved to 4096,
  // eight tiles per side.
  const int B = VQ::SCubicSphere::MultiResBlockSize(n);
  Tile levelOne(VQ::SCubicSphere::detail::kTile, VQ::SCubicSphere::detail::kTile);
  {
    // The inner scope frees the ring's blocks before the resized image for levels 3 and 5 is
    // allocated.
    VQ::SCubicSphere::BlockRing<Pixel> ring(face, F, n, B);
    // Declared after the ring and therefore destroyed first, so ring_ is null again before the
    // ring goes away, on an exception too.
    struct RingScope {
      VQ::SCubicSphere::BlockRing<Pixel>*& slot;
      ~RingScope() { slot = nullptr; }
    } scope{ring_};
    ring_ = &ring;
    // The quadrant workers fork the block loads and merges below them.
    VQ::SCubicSphere::detail::ActiveLevelsScope nested(2);
    // Tile write failures are not checked here; they reach Run through writeFailed_.
    tileLevelBlock(levelOne, 0, 0, 1, folder, compression, L, F, faceIndex);
  }
  WriteResizedLevels(face, L, faceIndex, folder, compression);
  FillPreviewSlot(levelOne, faceIndex, preview);
  return true;
}

// Resizes the face once, to 2560 px when level 5 exists and otherwise to 1536 px, and cuts the
// tiles of that level from the result. This way the cached strip is read for one resize instead of
// once per tile.
template <class Pixel>
void Cubic2MultiResTiled<Pixel>::WriteResizedLevels(const FaceRange& face, int L, int faceIndex,
                                                    const std::string& folder,
                                                    const std::string& compression) {
  using VQ::SCubicSphere::detail::kTile;
  if (L < 3) return;
  const int side = L >= 5 ? 5 * kTile : 3 * kTile;
  Tile resized(side, side);
  // Runs before the parallel loops, so the workers below read only the in-memory copy and never
  // the cached face.
  VQ::SCubicSphere::resizeImageSplineInterpolation(face, resized);
  const int cutLevel = L >= 5 ? 5 : 3;
  const int cuts = cutLevel * cutLevel;
  VQ::SCubicSphere::detail::FirstError errors;
#pragma omp parallel for schedule(static) num_threads(VQ::SCubicSphere::detail::Workers(scratch_.size()))
  for (int i = 0; i < cuts; ++i) {
    try {
      if (errors.Failed()) continue;
      const int row = i / cutLevel, col = i % cutLevel;
      Tile& tile = Scratch();
      // Tile (row, col) is an exact 512 px cut, with no further resampling: row 1, column 2 starts
      // at (1024, 512).
      vigra::copyImage(vigra::srcIterRange(resized.upperLeft() + vigra::Diff2D(kTile * col, kTile * row),
                                           resized.upperLeft() + vigra::Diff2D(kTile * (col + 1), kTile * (row + 1))),
                       vigra::destImage(tile));
      WriteTile(tile, folder, cutLevel, faceIndex, row, col, compression);
    } catch (...) {
      errors.Capture();
    }
  }
  errors.Rethrow();
  // With 3 or 4 levels the cut above was already level 3.
  if (L < 5) return;
  // Level 3 is resampled from the 2560 px image.
  const VQ::SCubicSphere::BicubicView<Pixel> view =
      VQ::SCubicSphere::MakeBicubicView(resized.upperLeft(), resized.lowerRight());
  // Source pixels per tile pixel: 2560 / 1536, about 1.667.
  const double s = double(side) / (3 * kTile);
#pragma omp parallel for schedule(static) num_threads(VQ::SCubicSphere::detail::Workers(scratch_.size()))
  for (int i = 0; i < 9; ++i) {
    try {
      if (errors.Failed()) continue;
      const int row = i / 3, col = i % 3;
      const double ox = side * col / 3, oy = side * row / 3;
      Tile& tile = Scratch();
      VQ::SCubicSphere::ResampleBicubicGrid(
          view, kTile, kTile, [&](int x) { return x * s + ox; }, [&](int y) { return y * s + oy; },
          [&](int y) { return &tile(0, y); }, VQ::SCubicSphere::ThreadsHere());
      WriteTile(tile, folder, 3, faceIndex, row, col, compression);
    } catch (...) {
      errors.Capture();
    }
  }
  errors.Rethrow();
}

// The counterpart of tileLevel that takes its deepest tiles from the ring instead of a face in
// memory, so ring_ must be set for the whole call. The result covers this tile's own file only;
// failures further down show in writeFailed_.
template <class Pixel>
bool Cubic2MultiResTiled<Pixel>::tileLevelBlock(Tile& tile, int row, int col, int level,
                                                const std::string& folder,
                                                const std::string& compression, int maxLevel,
                                                int F, int faceIndex) {
  using VQ::SCubicSphere::detail::kTile;
  // The ring holds the face at the deepest chain level's scale, and these two levels come from
  // WriteResizedLevels instead.
  if (level == 3 || level == 5)
    throw vigra::PreconditionViolation(" tileLevelBlock do not support level 3 and level 5.",
                                       "src/scubicsphere/multires", __LINE__);
  const int deepest = VQ::SCubicSphere::DeepestChainLevel(maxLevel);
  if (level == deepest) {
    if (tile.width() != kTile || tile.height() != kTile) tile.resize(kTile, kTile);
    ring_->CopyTile(row, col, tile);
  } else {
    const int child = VQ::SCubicSphere::ChildLevel(level);
    Tile children[4];
    VQ::SCubicSphere::detail::FirstError errors;
    // Under the level-1 tile the quadrants run two at a time, so that each of the two
    // workers keeps a node of the two-node ring: four at once would evict each other's block
    // at almost every leaf. Below, each walks its quadrant depth first, so that its leaves
    // mostly fall into the block it loaded last.
    const auto quadrant = [&](int s) {
      // Caught inside the lambda because it also runs as the body of a parallel loop, which an
      // exception must not leave.
      try {
        tileLevelBlock(children[s], 2 * row + s / 2, 2 * col + s % 2, child, folder, compression,
                       maxLevel, F, faceIndex);
      } catch (...) {
        errors.Capture();
      }
    };
    tile.resize(kTile, kTile);
    if (level <= 1) {
      // Pair 0 is the two top quadrants, pair 1 the two bottom ones; an error in the first pair
      // keeps the second from starting.
      for (int pair = 0; pair < 2 && !errors.Failed(); ++pair) {
#pragma omp parallel for schedule(static, 1) num_threads(VQ::SCubicSphere::detail::Workers(2))
        for (int s = 2 * pair; s < 2 * pair + 2; ++s) quadrant(s);
      }
    } else {
      for (int s = 0; s < 4 && !errors.Failed(); ++s) quadrant(s);
    }
    // Must come before the merge, since after an error some children may still be empty.
    errors.Rethrow();
    MergeChildTiles(tile, children[0], children[1], children[2], children[3], level);
  }
  return WriteTile(tile, folder, level, faceIndex, row, col, compression);
}
