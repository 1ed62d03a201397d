#pragma once
// The two in-memory blocks through which the block-wise tiler makes the deepest level of one
// face: each node holds B x B deepest-level pixels (t = B / 512 tiles per side) cut from the
// face in the cached strip, resampled unless the deepest level has the face's own size. A miss
// reloads the node loaded longest ago.
//
// Threads: any number of workers call CopyTile; it holds the ring's OpenMP lock from the
// lookup until the tile is copied, so a block is never reloaded while another worker copies
// from it, and the cached strip is read by one worker at a time.
#include <omp.h>

#include <vigra/basicimage.hxx>

#include "scubicsphere/multires/multires_tiled.h"

namespace VQ::SCubicSphere {

template <class Pixel>
struct BlockGraph {
  typedef vigra::BasicImage<Pixel> MemImage;

  // Throws vigra::PreconditionViolation "Block Graph: Wrong Size" unless B is a nonzero
  // multiple of 512.
  BlockGraph(const CachedFaceRange<Pixel>& face, int F, int n, int B);

  bool Holds(int row, int col) const { return r0 <= row && row <= r1 && c0 <= col && col <= c1; }
  // Fills the node with the block that holds deepest-level tile (row, col); nothing to do when
  // it holds it already.
  void Load(int row, int col);

  BlockGraph* next = nullptr;
  CachedFaceRange<Pixel> face;
  int F, n, B, t;
  MemImage block;
  int r0 = -1, r1 = -1, c0 = -1, c1 = -1;
};

template <class Pixel>
class BlockRing {
 public:
  typedef vigra::BasicImage<Pixel> MemImage;

  BlockRing(const CachedFaceRange<Pixel>& face, int F, int n, int B);
  ~BlockRing();
  BlockRing(const BlockRing&) = delete;
  BlockRing& operator=(const BlockRing&) = delete;

  // The node whose block holds deepest-level tile (row, col), loading it on a miss. The
  // caller holds the lock.
  BlockGraph<Pixel>* Find(int row, int col);
  // Tile (row, col) of the deepest level into `tile` (512 x 512), under the lock.
  void CopyTile(int row, int col, MemImage& tile);

  BlockGraph<Pixel>* head() { return &first_; }
  BlockGraph<Pixel>* fill() { return fill_; }

 private:
  BlockGraph<Pixel> first_, second_;
  BlockGraph<Pixel>* fill_;
  omp_lock_t lock_;
};

extern template struct BlockGraph<vigra::RGBValue<unsigned char>>;
extern template struct BlockGraph<vigra::RGBValue<unsigned short>>;
extern template class BlockRing<vigra::RGBValue<unsigned char>>;
extern template class BlockRing<vigra::RGBValue<unsigned short>>;

}  // namespace VQ::SCubicSphere
