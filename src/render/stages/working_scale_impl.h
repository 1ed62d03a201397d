/*
 * Projects the photos into the working sphere, finds where they overlap, and converts working
 * masks to the output's projection. ProjectZoomedImages must run first: it fills the per-photo
 * lists that FindOverlaps and GetZoomedMask index by photo number. It either reads photos on one
 * thread while others project them, or handles them one by one when a photo is too large to be
 * read whole. For a single photo both set-up steps return at once and leave the lists and tables
 * alone.
 */
#pragma once
// Working-scale set-up of the director: every photo projected into the 800 x 400 working
// sphere with its coverage and lens masks, the pairwise overlap tables, and the working masks
// handed out in the output's frame. Included only by stages_impl.h.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include <omp.h>

#include <vigra/error.hxx>

#include "platform/threads.h"
#include "render/director/pano_director.h"
#include "render/pixels/region_copy.h"
#include "render/projection/projection.h"
#include "render/projection/strip_projection.h"
#include "render/seams/seam_masks.h"

namespace working_scale_detail {

// A bound scaled into the working frame, truncated. The product of the last column and the
// scale (799 / (width - 1)) can land a rounding step below 799 (width 6030 gives
// 798.99999999999989): the tolerance keeps such a column instead of dropping the working
// frame's last column, and with it the panorama's last column, for every photo.
inline int ScaleBound(int v, double s) { return static_cast<int>(v * s + 1e-9); }

// Photo i's working rectangle from its full-sphere bounds, inclusive and inside the frame;
// false when the photo reaches no working pixel.
inline bool WorkingRect(const IntRect& roi, double sx, double sy, int w, int h, IntRect& out) {
  out.x0 = std::max(ScaleBound(roi.x0, sx), 0);
  out.y0 = std::max(ScaleBound(roi.y0, sy), 0);
  out.x1 = std::min(ScaleBound(roi.x1, sx), w - 1);
  out.y1 = std::min(ScaleBound(roi.y1, sy), h - 1);
  // The unscaled bounds are tested too, since scaling can hide an empty rectangle: x0 = 5 and x1 =
  // 4 at scale 0.1 both become 0 and would pass as one column.
  return roi.x0 <= roi.x1 && roi.y0 <= roi.y1 && out.x0 <= out.x1 && out.y0 <= out.y1;
}

inline long ElapsedMs(std::chrono::steady_clock::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - since)
                               .count());
}

}  // namespace working_scale_detail

// Loads the whole photo into caller-owned buffers, which may be reused for photos of other sizes.
// Without B_Use_Mask the alpha buffer is left as it was, possibly holding an earlier photo's mask,
// so ProjectZoomedSource checks the same flag before using it.
template <class T>
void PanoDirector<T>::ReadZoomedSource(int i, RgbImage& buffer, Mask& alpha) {
  const ImageParams& photo = imageParams[i];
  const RenderImage<T>& source = (*images)[i];
  const int pw = static_cast<int>(photo.width), ph = static_cast<int>(photo.height);
  const IntRect all{0, 0, pw - 1, ph - 1};
  // Initialisation is skipped because the copy that follows fills the full rectangle.
  buffer.resize(pw, ph, vigra::SkipInitialization);
  CopyCachedRectToImage(source.image, buffer, all, all);
  if ((*renderParams)[i].B_Use_Mask) {
    alpha.resize(pw, ph);
    CopyCachedRectToImage(source.alpha, alpha, all, all);
  }
}

// Touches only photo i's outputs and reads shared settings, which lets several threads run it for
// different photos.
template <class T>
void PanoDirector<T>::ProjectZoomedSource(int i, const RgbImage& buffer, const Mask& alpha,
                                          RgbImage& image, Mask& coverage) {
  using working_scale_detail::WorkingRect;
  const int w = zoomedWidth, h = zoomedHeight;
  // Allocated before the rectangle test, so a photo that reaches no working pixel still yields a
  // black image and an empty mask of full size.
  image = RgbImage(w, h, vigra::RGBValue<T>(T(0), T(0), T(0)));
  coverage = Mask(w, h, T(0));
  const ImageParams& photo = imageParams[i];
  const bool useMask = (*renderParams)[i].B_Use_Mask;
  const CropInfo frame{w, h, w, h, 0, 0};
  IntRect rect;
  if (!WorkingRect(equirectRois[i], zoomScaleX, zoomScaleY, w, h, rect)) return;
  // The image range starts at the rectangle's corner and ends one past its inclusive bounds. The
  // coverage iterator stays at the frame's origin.
  ProjectPhotoToWindow<T>(buffer.upperLeft(), buffer.lowerRight(),
                          useMask ? alpha.upperLeft() : VQ::Render::ConstMemIter<T>(),
                          image.upperLeft() + vigra::Diff2D(rect.x0, rect.y0),
                          image.upperLeft() + vigra::Diff2D(rect.x1 + 1, rect.y1 + 1),
                          coverage.upperLeft(), zoomedTransforms[i], photo, zoomedPanoParams,
                          frame, rect.x0, rect.y0, useMask, 1.0f, 1.0f, 1.0f);
}

// Whole mode uses local buffers. Strip mode works in zoomStripImage and zoomStripMask, which
// belong to the director, so it must not run for two photos at once.
template <class T>
void PanoDirector<T>::ProjectZoomedPhoto(int i, bool wholeMode, RgbImage& image, Mask& coverage) {
  using working_scale_detail::WorkingRect;
  const int w = zoomedWidth, h = zoomedHeight;
  image = RgbImage(w, h, vigra::RGBValue<T>(T(0), T(0), T(0)));
  coverage = Mask(w, h, T(0));
  const ImageParams& photo = imageParams[i];
  const RenderImage<T>& source = (*images)[i];
  const bool useMask = (*renderParams)[i].B_Use_Mask;
  const CropInfo frame{w, h, w, h, 0, 0};

  IntRect rect;
  if (!WorkingRect(equirectRois[i], zoomScaleX, zoomScaleY, w, h, rect)) return;

  // Each photo is read at its own size: a set may mix sizes and orientations.
  if (wholeMode) {
    RgbImage buffer;
    Mask alpha;
    ReadZoomedSource(i, buffer, alpha);
    ProjectZoomedSource(i, buffer, alpha, image, coverage);
    return;
  }

  // At least one row, or the strip loop would never advance.
  const int rows = std::max(std::min(h, zoomStripRows), 1);
  if (zoomStripImage.width() != w || zoomStripImage.height() != rows)
    zoomStripImage.resize(w, rows);
  if (zoomStripMask.width() != w || zoomStripMask.height() != rows) zoomStripMask.resize(w, rows);
  // Strips are inclusive and the last may be shorter: rows 10 to 75 with 32 per strip give 10-41,
  // 42-73 and 74-75.
  for (int s0 = rect.y0; s0 <= rect.y1; s0 += rows) {
    const int s1 = std::min(s0 + rows - 1, rect.y1);
    ProjectImageStrip(source.image, source.alpha, image, coverage, zoomStripImage, zoomStripMask,
                      IntRect{0, s0, w - 1, s1}, zoomedTransforms[i], photo, zoomedPanoParams,
                      frame, rect, useMask, 1.0f, 1.0f, 1.0f);
  }
}

// Works in local arrays and fills the director's lists only after every photo has succeeded, so an
// exception or a cancellation during projection leaves those lists untouched.
template <class T>
bool PanoDirector<T>::ProjectZoomedImages() {
  using working_scale_detail::ElapsedMs;
  using working_scale_detail::WorkingRect;
  const int n = static_cast<int>(imageCount);
  if (n == 1) return true;
  const int w = zoomedWidth, h = zoomedHeight;
  const bool lensMasks = lensType == 0 || lensType == 1;
  const CropInfo frame{w, h, w, h, 0, 0};
  std::vector<RgbImage> images(static_cast<std::size_t>(n));
  std::vector<Mask> coverages(static_cast<std::size_t>(n)), lenses(static_cast<std::size_t>(n));
  std::vector<long> costs(static_cast<std::size_t>(n), 0);
  std::vector<uint64_t> bytes(static_cast<std::size_t>(n));
  bool allWhole = true;
  for (int i = 0; i < n; ++i) {
    const ImageParams& photo = imageParams[i];
    // One photo over the limit of 629145600 bytes puts the whole set on the one-by-one route. At
    // 16000 x 12000, 8-bit samples take 576000000 bytes and fit; 16-bit samples take twice that
    // and do not.
    allWhole = allWhole && UseWholeZoomMode(static_cast<int>(photo.width),
                                            static_cast<int>(photo.height), int(sizeof(T)));
    bytes[static_cast<std::size_t>(i)] =
        uint64_t(photo.width) * photo.height * 4 * sizeof(T) + uint64_t(w) * h * 6 * sizeof(T);
  }
  // Needs the finished coverage of photo i: lens pixels are cleared wherever the coverage is zero,
  // so a lens mask never reaches beyond it.
  auto lensMask = [&](int i) {
    if (!lensMasks) return;
    const Mask& coverage = coverages[static_cast<std::size_t>(i)];
    Mask& lens = lenses[static_cast<std::size_t>(i)];
    lens.resize(w, h, T(0));
    IntRect rect;
    if (WorkingRect(equirectRois[i], zoomScaleX, zoomScaleY, w, h, rect))
      ProjectCoverageMask(vigra::destImageRange(lens, vigra::Rect2D(rect.x0, rect.y0,
                                                                    rect.x1 + 1, rect.y1 + 1)),
                          zoomedTransforms[i], imageParams[i], frame, rect.x0, rect.y0);
#pragma omp parallel for schedule(static)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (coverage(x, y) == 0) lens(x, y) = T(0);
  };
  if (allWhole) {
    // The calling thread reads the photos one after another (the cached photos stay with one
    // thread) into a ring of buffers while the other threads project those read: about 64 MiB
    // of photos at once, and a buffer read again once its photo is projected.
    const uint64_t most = *std::max_element(bytes.begin(), bytes.end());
    // The largest photo sets the ring size. At 2000 x 1500 in 8 bits, with an 800 x 400 frame, it
    // counts 13920000 bytes, so four buffers fit if there are that many threads; at 4000 x 3000
    // only one does.
    const int group = static_cast<int>(std::clamp<uint64_t>(
        (uint64_t(64) << 20) / std::max<uint64_t>(most, 1), 1,
        static_cast<uint64_t>(std::max(omp_get_max_threads(), 1))));
    std::vector<RgbImage> buffers(static_cast<std::size_t>(group));
    std::vector<Mask> alphas(static_cast<std::size_t>(group));
    std::vector<char> projected(static_cast<std::size_t>(n), 0);
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by the mutex, with finished <= claimed <= read <= n throughout. Photos are claimed
    // in the order they were read.
    int read = 0, claimed = 0, finished = 0;
    std::exception_ptr failure;
#pragma omp parallel
    {
      omp_set_num_threads(1);  // the projections' own loops: this thread only
      // Thread 0 of the team is the calling thread. In a team of one it does both jobs, reading
      // and projecting in turn.
      const bool reader = omp_get_thread_num() == 0;
      std::unique_lock<std::mutex> lock(mutex);
      while (!failure && finished < n) {
        // Photo `read` takes the buffer of photo read - group, once that one is projected.
        const bool slotFree = read < n && (read < group || projected[std::size_t(read - group)]);
        // Reading comes first; the reader projects only while the ring is full or nothing is left
        // to read. With four buffers, photo 6 goes into buffer 2 and waits until photo 2 is
        // projected.
        if (reader && slotFree) {
          const int i = read;
          lock.unlock();
          std::exception_ptr e;
          try {
            const auto start = std::chrono::steady_clock::now();
            ReadZoomedSource(i, buffers[std::size_t(i % group)], alphas[std::size_t(i % group)]);
            costs[std::size_t(i)] = static_cast<long>(ElapsedMs(start));
            CheckRenderCancelled(listener);
          } catch (...) {
            // An exception may not leave the parallel region, so it is held here and the first one
            // is rethrown after the region.
            e = std::current_exception();
          }
          lock.lock();
          if (e && !failure) failure = e;
          // Only now can another thread claim the photo, so no one projects from a half-filled
          // buffer. The same hand-over lets the projecting thread add to costs[i] later.
          ++read;
        } else if (claimed < read) {
          const int i = claimed++;
          lock.unlock();
          std::exception_ptr e;
          try {
            const auto start = std::chrono::steady_clock::now();
            const std::size_t at = static_cast<std::size_t>(i);
            ProjectZoomedSource(i, buffers[std::size_t(i % group)], alphas[std::size_t(i % group)],
                                images[at], coverages[at]);
            lensMask(i);
            costs[at] += static_cast<long>(ElapsedMs(start));
          } catch (...) {
            e = std::current_exception();
          }
          lock.lock();
          if (e && !failure) failure = e;
          // Releases the buffer for photo i + group.
          projected[std::size_t(i)] = 1;
          ++finished;
        } else {
          // Nothing has changed on this path, so it skips the notification and tests the loop
          // condition again after waking.
          changed.wait(lock);
          continue;
        }
        // Wakes every waiter, because one change can matter to different threads: a new photo to
        // claim, a free buffer for the reader, or the end of the loop.
        changed.notify_all();
      }
    }
    if (failure) std::rethrow_exception(failure);
    CheckRenderCancelled(listener);
  } else {
    // One photo at a time, so the loops inside a projection may use all threads and the shared
    // strip buffers have one user.
    for (int i = 0; i < n; ++i) {
      const auto start = std::chrono::steady_clock::now();
      const ImageParams& photo = imageParams[i];
      const bool whole = UseWholeZoomMode(static_cast<int>(photo.width),
                                          static_cast<int>(photo.height), int(sizeof(T)));
      ProjectZoomedPhoto(i, whole, images[static_cast<std::size_t>(i)],
                         coverages[static_cast<std::size_t>(i)]);
      lensMask(i);
      costs[static_cast<std::size_t>(i)] = static_cast<long>(ElapsedMs(start));
      CheckRenderCancelled(listener);
    }
  }
  for (int i = 0; i < n; ++i)
    std::printf("\t\t[timing] --- project zoomed-img%d cost %ld ms\n", i,
                costs[static_cast<std::size_t>(i)]);
  // Every photo's working images into the director's lists, photo i at the same place of each
  // list: copies only where two lists keep their own. Their memory is taken on this thread, so
  // that, freed before the blend, it goes back to the heap the blend allocates from; they are
  // filled side by side, which is where their pages come in.
  const bool seamLens = computeSeamMasks && outputParams->seamMode != 0 && lensMasks;
  // Appends n entries and returns where they begin. The later stages index from 0, so the lists
  // are expected to be empty on entry.
  auto extend = [n](auto& list) {
    const std::size_t at = list.size();
    list.resize(at + static_cast<std::size_t>(n));
    return at;
  };
  const std::size_t lensAt = lensMasks ? extend(zoomedLensMasks) : 0;
  const std::size_t seamAt = computeSeamMasks ? extend(zoomedSeamMasks) : 0;
  const std::size_t overlapAt = extend(zoomedOverlapMasks), copyAt = extend(zoomedMaskCopiesA);
  const std::size_t maskAt = extend(zoomedImageMasks), imageAt = extend(zoomedImages);
  // Holds pointers into the lists, which stay valid because every list has reached its final
  // length above.
  std::vector<std::pair<const Mask*, Mask*>> copies;
  auto copyInto = [&copies](Mask& to, const Mask& from) {
    to.resize(from.width(), from.height(), vigra::SkipInitialization);
    copies.emplace_back(&from, &to);
  };
  for (int i = 0; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    const Mask& coverage = coverages[k];
    // The seam mask starts from the lens mask when seamMode is not 0 and the lens type has one,
    // otherwise from the coverage.
    if (computeSeamMasks) copyInto(zoomedSeamMasks[seamAt + k], seamLens ? lenses[k] : coverage);
    copyInto(zoomedOverlapMasks[overlapAt + k], coverage);
    copyInto(zoomedMaskCopiesA[copyAt + k], coverage);
  }
  VQ::Platform::ForEachSideBySide(static_cast<int>(copies.size()), [&copies](int c) {
    const auto& [from, to] = copies[static_cast<std::size_t>(c)];
    std::copy(from->begin(), from->end(), to->begin());
  });
  // Swapping has to wait for the copies: it would empty the coverages and lenses they read from.
  for (int i = 0; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (lensMasks) zoomedLensMasks[lensAt + k].swap(lenses[k]);
    zoomedImageMasks[maskAt + k].swap(coverages[k]);
    zoomedImages[imageAt + k].swap(images[k]);
  }
  if (zoomedPanoMask.width() != w || zoomedPanoMask.height() != h)
    zoomedPanoMask = Mask(w, h, T(0));
  return true;
}

// Reads zoomedOverlapMasks, so the projection must be done. Both tables are symmetric, and the
// thread with the smaller index writes both entries of a pair, so no two threads write the same
// one.
template <class T>
bool PanoDirector<T>::FindOverlaps() {
  const int n = static_cast<int>(imageCount);
  if (n == 1) return true;
  const int w = zoomedWidth, h = zoomedHeight;
  // An inverted rectangle, (801, 401, 0, 0) in an 800 x 400 frame, marks pairs whose bounds do not
  // meet.
  const IntRect empty{w + 1, h + 1, 0, 0};
  overlapRects.reset(new std::unique_ptr<IntRect[]>[imageCount]);
  for (int i = 0; i < n; ++i) overlapRects[i].reset(new IntRect[imageCount]);
  overlapFlags.reset(new int[std::size_t(imageCount) * imageCount]());
#pragma omp parallel for schedule(static)
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) overlapRects[i][k] = empty;

#pragma omp parallel for schedule(static)
  for (int i = 0; i < n; ++i) {
    for (int k = i + 1; k < n; ++k) {
      IntRect r;
      if (!IntersectRect(equirectRois[i], equirectRois[k], r)) continue;
      // The window in working pixels, right and bottom exclusive.
      const int left = std::clamp(static_cast<int>(r.x0 * zoomScaleX), 0, w);
      const int top = std::clamp(static_cast<int>(r.y0 * zoomScaleY), 0, h);
      // The + 1 turns the inclusive bound into an exclusive one: 1000 at scale 0.25 gives 251.
      // Clamping from left upwards keeps the width from going negative.
      const int right = std::clamp(static_cast<int>(r.x1 * zoomScaleX) + 1, left, w);
      const int bottom = std::clamp(static_cast<int>(r.y1 * zoomScaleY) + 1, top, h);
      IntRect& rect = overlapRects[i][k];
      const Mask& a = zoomedOverlapMasks[i];
      const Mask& b = zoomedOverlapMasks[k];
      if (VQ::Render::FindMaskOverlapRect<T>(a.upperLeft() + vigra::Diff2D(left, top),
                                             b.upperLeft() + vigra::Diff2D(left, top),
                                             right - left, bottom - top, rect)) {
        // The rectangle was found relative to the search window; adding the window's corner brings
        // it into the working frame.
        rect.x0 += left;
        rect.x1 += left;
        rect.y0 += top;
        rect.y1 += top;
      }
      overlapRects[k][i] = rect;
      // Set when the photos' bounds intersect, even if their masks share no pixel, so a set flag
      // alone does not promise a usable rectangle.
      overlapFlags[std::size_t(i) * n + k] = overlapFlags[std::size_t(k) * n + i] = 1;
    }
  }
  return true;
}

template <class T>
bool PanoDirector<T>::GetZoomedSeamMask(int i, Mask& out) {
  return GetZoomedMask(i, zoomedSeamMasks, true, out);
}

// Reads zoomedOverlapMasks rather than zoomedImageMasks, because the ordered seam route replaces
// the latter with shifted, cut masks.
template <class T>
bool PanoDirector<T>::GetZoomedImageMask(int i, Mask& out) {
  return GetZoomedMask(i, zoomedOverlapMasks, false, out);
}

// For types 1 and 2 it walks the output pixels backwards: output to photo, photo to working
// sphere, then the nearest source pixel. Pixels that map nowhere are not written, so the caller
// has to clear the mask beforehand. Any other type than 0 to 2 returns true without touching it.
template <class T>
bool PanoDirector<T>::GetZoomedMask(int i, const std::vector<Mask>& source, bool seam,
                                    Mask& out) {
  if (panoType < 0 || panoType > 2) return true;
  const int W = zoomedWidth, H = zoomedHeight;
  int wo = 0, ho = 0;
  GetZoomedMaskSize(wo, ho);
  vigra_precondition(i >= 0 && static_cast<std::size_t>(i) < source.size() &&
                         source[i].width() == W && source[i].height() == H,
                     "GetZoomedMask(): no working mask of that photo.");
  vigra_precondition(out.width() >= wo && out.height() >= ho,
                     "GetZoomedMask(): the mask is smaller than the working mask size.");

  if (panoType == 0) {
    const Mask* from = &source[i];
    // The rotated view is built in zoomedPanoMask, one buffer for all photos, so these calls must
    // not overlap.
    if (hasViewRotation) {
      if (seam)
        ReprojectSeamMaskToView(i);
      else
        ReprojectImageMaskToView(i);
      from = &zoomedPanoMask;
    }
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) out(x, y) = (*from)(x, y);
    return true;
  }

  const bool planet = panoType == 2;
  ImageParams frame;
  frame.type = planet ? VQ::Camera::kStereographic : VQ::Camera::kCylindrical;
  frame.SetHfov(planet ? 300.0 : static_cast<double>(cylinderHfov));
  frame.SetSize(static_cast<uint32_t>(wo), static_cast<uint32_t>(ho));
  ProjParams toPano, toPhoto;
  // The first step uses the rotated photo parameters and the second the unrotated ones; that
  // difference carries the view rotation into the lookup.
  zoomedPanoParams.InitProjParams(imageParams[i], toPano, 1);
  frame.InitProjParams(rotatedImageParams[i], toPhoto, 0);

  const ImageParams& photo = rotatedImageParams[i];
  const double pw = photo.width, ph = photo.height;
  const double pcx = photo.circle_cx, pcy = photo.circle_cy, r2 = photo.circle_radius2;
  const bool circular =
      photo.type == VQ::Camera::kCircularFisheye || photo.type == VQ::Camera::kDrumFisheye;
  const double ocx = (wo + 0.5) * 0.5, ocy = (ho + 0.5) * 0.5;
  const double scx = (W + 0.5) * 0.5, scy = (H + 0.5) * 0.5;
  const Mask& src = source[i];
#pragma omp parallel for schedule(static)
  for (int y = 0; y < ho; ++y) {
    for (int x = 0; x < wo; ++x) {
      double u, v;
      if (!toPhoto.PanoToImage(x - ocx, y - ocy, u, v, true)) continue;
      const double px = u + pcx, py = v + pcy;
      // The planet view accepts positions strictly inside the photo, while the cylinder allows a
      // margin of two pixels around it.
      if (planet) {
        if (!(px >= 0 && px < pw && py >= 0 && py < ph)) continue;
      } else if (!(px >= -2 && px < pw + 2 && py >= -2 && py < ph + 2)) {
        continue;
      }
      // u and v are measured from the circle's centre, so the squared distance compares directly
      // with the squared radius.
      if (circular && !(u * u + v * v < r2)) continue;
      double X, Y;
      if (!toPano.ImageToPano(u, v, X, Y)) continue;
      // Floor rather than a plain cast, which would round -0.3 up to 0. For W = 800 the centre is
      // 400.25, so X = 0 lands in column 400.
      const double fc = std::floor(X + scx + 0.5), fr = std::floor(Y + scy + 0.5);
      // Far outside (or not a number): no source pixel.
      if (!(fc > -1e6 && fc < 1e6 && fr > -1e6 && fr < 1e6)) continue;
      int c = static_cast<int>(fc), r = static_cast<int>(fr);
      if (planet) {
        if (c < -1 || c > W || r < -1 || r > H) continue;
      } else {
        const float cf = static_cast<float>(c), rf = static_cast<float>(r);
        if (!(cf >= -2.0f && cf < W + 2.0f && rf >= -2.0f && rf < H + 2.0f)) continue;
      }
      // Rows stop at the edge while columns wrap around the full turn. In an 800 x 400 frame row
      // -1 becomes 0 and row 400 becomes 399, but column -1 becomes 799 and column 800 becomes 0.
      // The range tests above keep one wrap sufficient.
      r = std::max(r, 0);
      if (r >= H) r = H - 1;
      if (c < 0) c += W;
      if (c >= W) c -= W;
      out(x, y) = src(c, r);
    }
  }
  return true;
}
