#pragma once
// Bodies of the block ring; included by one instantiation file per pixel type.
#include <algorithm>
#include <vigra/copyimage.hxx>
#include <vigra/error.hxx>

#include "cached_file_image/cfimage_manager.h"

#include "scubicsphere/bicubic_sampler.h"
#include "scubicsphere/image_blocks.h"
#include "scubicsphere/multires/block_ring.h"
#include "scubicsphere/multires/grid_bicubic.h"
#include "scubicsphere/pass_control.h"

namespace VQ::SCubicSphere {

namespace detail {

// Holds an OpenMP lock for one scope.
class OmpLockGuard {
 public:
  explicit OmpLockGuard(omp_lock_t& lock) : lock_(lock) { omp_set_lock(&lock_); }
  ~OmpLockGuard() { omp_unset_lock(&lock_); }
  OmpLockGuard(const OmpLockGuard&) = delete;
  OmpLockGuard& operator=(const OmpLockGuard&) = delete;

 private:
  omp_lock_t& lock_;
};

}  // namespace detail

template <class Pixel>
BlockGraph<Pixel>::BlockGraph(const CachedFaceRange<Pixel>& face, int F, int n, int B)
    : face(face), F(F), n(n), B(B), t(B / 512) {
  if (B <= 0 || B % 512 != 0)
    throw vigra::PreconditionViolation("Block Graph: Wrong Size", "src/scubicsphere/multires",
                                       __LINE__);
}

template <class Pixel>
void BlockGraph<Pixel>::Load(int row, int col) {
  if (Holds(row, col)) return;
  // Loads run on whichever worker holds the ring's lock: none of them may keep a tile of the
  // strip claimed once it goes back to tiling.
  struct LeaveStrip {
    ~LeaveStrip() { vigra::cf_detail::LeaveLastTile(); }
  } leave;
  const int nr0 = row / t * t, nc0 = col / t * t;
  const int nr1 = nr0 + t - 1, nc1 = nc0 + t - 1;
  const int fx = face.rect.left(), fy = face.rect.top();
  // Forget the old block first: a failure below must not leave it described as loaded.
  r0 = r1 = c0 = c1 = -1;
  if (block.width() != B || block.height() != B) block.resize(B, B);
  if (std::int64_t(n) * 512 == F) {
    detail::CopyRectToMemory(*face.image,
                             vigra::Rect2D(fx + 512 * nc0, fy + 512 * nr0, fx + 512 * nc0 + B,
                                           fy + 512 * nr0 + B),
                             block);
  } else {
    const double s = double(F) / (double(n) * 512);
    const double u = double(nc0) * F / n, v = double(nr0) * F / n;
    const int xs = std::max(0, static_cast<int>(u - 3));
    const int xe = std::min(F, static_cast<int>(double(nc1 + 1) * F / n + 3));
    const int ys = std::max(0, static_cast<int>(v - 3));
    const int ye = std::min(F, static_cast<int>(double(nr1 + 1) * F / n + 3));
    MemImage window(xe - xs, ye - ys);
    detail::CopyRectToMemory(*face.image, vigra::Rect2D(fx + xs, fy + ys, fx + xe, fy + ye),
                             window);
    const BicubicView<Pixel> view = MakeBicubicView(window.upperLeft(), window.lowerRight());
    // All threads: the other quadrant worker soon waits for this block or is merging.
    ResampleBicubicGrid(
        view, B, B, [&](int x) { return x * s + u - xs; }, [&](int y) { return y * s + v - ys; },
        [&](int y) { return &block(0, y); }, omp_get_max_threads());
  }
  r0 = nr0;
  r1 = nr1;
  c0 = nc0;
  c1 = nc1;
}

template <class Pixel>
BlockRing<Pixel>::BlockRing(const CachedFaceRange<Pixel>& face, int F, int n, int B)
    : first_(face, F, n, B), second_(face, F, n, B), fill_(&first_) {
  first_.next = &second_;
  second_.next = &first_;
  omp_init_lock(&lock_);
}

template <class Pixel>
BlockRing<Pixel>::~BlockRing() {
  omp_destroy_lock(&lock_);
}

template <class Pixel>
BlockGraph<Pixel>* BlockRing<Pixel>::Find(int row, int col) {
  if (first_.Holds(row, col)) return &first_;
  if (first_.next->Holds(row, col)) return first_.next;
  BlockGraph<Pixel>* node = fill_;
  node->Load(row, col);
  fill_ = fill_->next;
  return node;
}

template <class Pixel>
void BlockRing<Pixel>::CopyTile(int row, int col, MemImage& tile) {
  detail::OmpLockGuard guard(lock_);
  const BlockGraph<Pixel>* node = Find(row, col);
  const int bx = (col - node->c0) * 512, by = (row - node->r0) * 512;
  vigra::copyImage(node->block.upperLeft() + vigra::Diff2D(bx, by),
                   node->block.upperLeft() + vigra::Diff2D(bx + 512, by + 512),
                   node->block.accessor(), tile.upperLeft(), tile.accessor());
}

}  // namespace VQ::SCubicSphere
