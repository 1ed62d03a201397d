/*
 * Runs in two steps: a setup that copies the incoming seam masks, checks the edited masks and
 * finds the weak-blend and true nadir photos, then a per-pixel decision over the working panorama.
 * A pixel's decision reads the coverage and seam masks, projects the pixel into the photos that
 * may take it, and hands it to one photo through ForceSeamPixel, which clears the others. The
 * working images, masks and transforms must therefore be ready for all photos before the pass
 * starts.
 */
#pragma once
// The last pass of the seam stage: every covered working pixel ends in exactly one seam mask,
// with the weak-blend and true nadir photos giving way to the others. Included only by
// stages_impl.h.
//
// Results do not depend on the thread count: every decision reads and writes one pixel.
#include <cstdio>
#include <exception>
#include <vector>

#include <vigra/error.hxx>

#include "render/director/pano_director.h"
#include "render/pixels/render_pixels.h"
#include "render/records/console_text.h"
#include "render/stages/seam_stage_helpers.h"

template <class T>
bool PanoDirector<T>::ResolveSeamLabels() {
  const int n = static_cast<int>(imageCount);
  const int W = zoomedWidth, H = zoomedHeight;
  if (zoomedMaskCopiesA.size() != imageCount) zoomedMaskCopiesA.resize(imageCount);
  // Taken before any pixel is decided, so the copies keep the seam masks as they entered this
  // pass.
  seam_stage_detail::ParallelOver(n, [&](int i) { zoomedMaskCopiesA[i] = zoomedSeamMasks[i]; });
  // These two indexes only feed the console lines below; the pixel decisions use weak and
  // trueNadir.
  int zenith = -1, nadir = -1;
  bool edited = false;
  for (int i = 0; i < n; ++i) {
    if (imageParams[i].pitch >= 80.0 && zenith == -1) zenith = i;
    if (imageParams[i].pitch <= -80.0 && !IsWeakBlendImage(i) && nadir == -1) nadir = i;
    if (!(*renderParams)[i].B_Use_Mask) continue;
    edited = true;
    // ResolveSeamPixel reads the edited mask at photo coordinates, up to width - 1 and height - 1,
    // so a smaller mask would be read out of bounds.
    vigra_precondition((*images)[i].alpha.width() >= static_cast<int>(imageParams[i].width) &&
                           (*images)[i].alpha.height() >= static_cast<int>(imageParams[i].height),
                       "ResolveSeamLabels(): an edited mask is smaller than its photo.");
  }
  if (nadir != -1) {
    VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightYellow);
    std::printf("nadir image is available:[%d]\n", nadir);
    VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightWhite);
  }
  if (zenith != -1) {
    VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightYellow);
    std::printf("zenith image is available:[%d]\n", zenith);
    VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightWhite);
  }
  const int weak = WeakBlendImage();
  const int trueNadir = TrueNadirImage();

  // Each decision reads and writes one pixel, so rows may go in parallel, except that edited
  // masks are cached images, read from this thread only.
  std::exception_ptr failure;
#pragma omp parallel if (!edited)
  {
    // Declared inside the parallel region so that each thread reuses its own scratch lists from
    // pixel to pixel.
    std::vector<int> coverers, weakList;
    coverers.reserve(imageCount);
    weakList.reserve(imageCount);
#pragma omp for schedule(static)
    for (int y = 0; y < H; ++y) {
      // An exception must not leave an OpenMP loop body. The first one is kept and rethrown after
      // the region; the rest of its row stays undecided.
      try {
        for (int x = 0; x < W; ++x) ResolveSeamPixel(x, y, weak, trueNadir, coverers, weakList);
      } catch (...) {
#pragma omp critical(vq_smart_seam_failure)
        if (!failure) failure = std::current_exception();
      }
    }
  }
  if (failure) std::rethrow_exception(failure);
  return true;
}

template <class T>
void PanoDirector<T>::ResolveSeamPixel(int x, int y, int weak, int trueNadir,
                                       std::vector<int>& coverers, std::vector<int>& weakList) {
  const int n = static_cast<int>(imageCount);
  const T full = VQ::Render::FullValue<T>();
  int labels = 0, last = -1;
  coverers.clear();
  for (int k = 0; k < n; ++k) {
    if (zoomedSeamMasks[k](x, y) == full) {
      ++labels;
      last = k;
    }
    if (zoomedOverlapMasks[k](x, y) == full) coverers.push_back(k);
  }
  // A pixel no photo fully covers keeps its labels as they are.
  if (coverers.empty()) return;
  // A single owner stays unless it is the weak or true nadir photo, others cover the pixel too,
  // and both special photos exist. With weak = 2 and trueNadir = 5, a pixel owned by 5 and also
  // covered by 1 is decided anew; with weak = -1 it stays with 5.
  if (labels == 1 && ((last != trueNadir && last != weak) || coverers.size() == 1 ||
                      (last == trueNadir && weak == -1) || (last == weak && trueNadir == -1)))
    return;

  const bool anyWeak = !outputParams->weakBlendImages.empty();
  const double cw = zoomedWidth * 0.5 - 0.5, ch = zoomedHeight * 0.5 - 0.5;
  weakList.clear();
  int candidates = 0, only = -1, best = -1;
  float bestRadius = 2.0f;
  for (int k = 0; k < n; ++k) {
    // Weak photos are never candidates; those already holding the pixel are only a fallback.
    if (anyWeak && IsWeakBlendImage(k)) {
      if (zoomedSeamMasks[k](x, y) == full) weakList.push_back(k);
      continue;
    }
    if (zoomedOverlapMasks[k](x, y) != full) continue;
    const ImageParams& photo = imageParams[k];
    double u, v;
    if (!zoomedTransforms[k].PanoToImage(x - cw, y - ch, u, v, true)) continue;
    const bool circular =
        photo.type == VQ::Camera::kCircularFisheye || photo.type == VQ::Camera::kDrumFisheye;
    const double d2 = u * u + v * v;
    if (circular && !(d2 < photo.circle_radius2)) continue;
    const double px = u + photo.circle_cx, py = v + photo.circle_cy;
    if (!(px >= 0 && px <= photo.width - 1.0 && py >= 0 && py <= photo.height - 1.0)) continue;
    // Distance from the photo's centre as a share of its circle radius. For circular photos the
    // outer rim is refused: at radius 1000, a point 960 out gives 0.96 and drops out.
    const float radius = static_cast<float>(std::sqrt(d2 / photo.circle_radius2));
    if (circular && !(radius <= 0.95)) continue;
    if ((*renderParams)[k].B_Use_Mask &&
        VQ::Render::GetPixel((*images)[k].alpha, static_cast<int>(px), static_cast<int>(py)) ==
            full)
      continue;
    ++candidates;
    only = k;
    // The strict comparison leaves ties with the lower index.
    if (radius < bestRadius) {
      bestRadius = radius;
      best = k;
    }
  }
  int chosen = -1;
  if (candidates >= 2)
    chosen = best;
  else if (candidates == 1)
    chosen = only;
  else if (!weakList.empty())
    chosen = weakList.front();
  // Every projection may have been refused, yet a covered pixel still needs an owner; coverers is
  // not empty here.
  if (chosen < 0) chosen = coverers.front();
  ForceSeamPixel(chosen, x, y);
}
