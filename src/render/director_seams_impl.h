/*
 * Decides which photo owns each covered pixel of the reduced panorama, with zoomedSeamMasks as the
 * shared result. FindSmartSeams drives the stage. With smartSeamOption 1 it moves the masks into
 * zoomedImageMasks, lets FindPairSeamOrdered cut pairs there and moves them back; otherwise
 * FindPairSeamPath collects paths in seamPaths and ApplySeamPaths cuts the masks by them.
 * ApplyEditedMask and then ResolveSeamLabels finish both routes, in that order, because the
 * resolving pass fills pixels the edits left without an owner.
 */
#pragma once
// The smart-seam stage of the director: at the working scale, each overlapping pair is cut
// along the cheapest path through its colour differences, or by an ordered minimum cut whose
// sides go to the photos in yaw or pitch order; the edited masks then take pixels away or give
// them, and a final pass leaves every covered working pixel to exactly one photo. The stage
// also appends its record to "blend_info.txt". Included only by director_stages_impl.h.
//
// Results do not depend on the thread count: pair searches that share a photo only clear
// pixels of its mask (serialised per photo), seam paths are kept in pair order, and every
// final decision reads and writes one pixel.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <vigra/error.hxx>
#include <wx/log.h>

#include "render/console_text.h"
#include "render/pano_director.h"
#include "render/render_pixels.h"
#include "render/seam_graph_cut.h"
#include "render/seam_masks.h"
#include "render/seam_path.h"

namespace director_seams_detail {

// Yaws of a pair (a, b) moved into one turn so that "smaller" means "further left".
inline void UnwrappedYaws(double yawA, double yawB, double& ya, double& yb) {
  ya = yawA + 180.0;
  yb = yawB + 180.0;
  if (ya < 0) ya += 360.0;
  if (yb < 0) yb += 360.0;
  // Yaws 170 and -170 become 350 and 10; they lie more than half a turn apart, so 10 becomes 370
  // and the photo at 170 counts as the left one.
  if (std::fabs(ya - yb) > 180.0) {
    if (ya > 180.0 && yb <= 180.0) yb += 360.0;
    if (yb > 180.0 && ya <= 180.0) ya += 360.0;
  }
}

// body(i) for i in [0, n) on OpenMP threads (static schedule); the first exception thrown
// inside leaves after the loop.
template <class Body>
void ParallelOver(int n, const Body& body) {
  // An exception must not leave an OpenMP loop body, so it is parked here and thrown again
  // afterwards; the remaining iterations still run.
  std::exception_ptr failure;
#pragma omp parallel for schedule(static)
  for (int i = 0; i < n; ++i) {
    try {
      body(i);
    } catch (...) {
#pragma omp critical(vq_smart_seam_failure)
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

inline std::string Format(const char* format, int a, int b) {
  char line[128];
  std::snprintf(line, sizeof line, format, a, b);
  return line;
}

}  // namespace director_seams_detail

// Changes zoomedSeamMasks in place. A single photo has no seam to find, so its mask stays as it
// is.
template <class T>
void PanoDirector<T>::FindSmartSeams() {
  using director_seams_detail::Format;
  using director_seams_detail::ParallelOver;
  const int n = static_cast<int>(imageCount);
  if (n == 1 || !computeSeamMasks) return;
  const std::size_t count = imageCount;
  // Checked up front because the pair loops index these without looking again. zoomedLensMasks is
  // left out, since FindPairSeamOrdered falls back to zoomedOverlapMasks.
  if (zoomedSeamMasks.size() != count || zoomedImageMasks.size() != count ||
      zoomedOverlapMasks.size() != count || zoomedImages.size() != count || !overlapRects ||
      !overlapFlags || !overlapMatrix || !seamPaths) {
    wxLogError("Smart seams need the working-scale photos and overlaps of all %d photos", n);
    return;
  }
  if (!colorPairFlags) {
    // No colour stage ran: the pairs it would have compared are the pairs to cut.
    colorPairFlags.reset(new int[count * count]());
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) {
        int t = 0;
        if (overlapFlags[std::size_t(i) * n + j] && CheckSeamPair(i, j, t))
          colorPairFlags[std::size_t(i) * n + j] = 1;
      }
  }

  std::string record = Format("weak_blend_num = %d, m_img_num = %d\n",
                              static_cast<int>(outputParams->weakBlendImages.size()), n);
  for (int i = 0; i < n; ++i) {
    char line[160];
    std::snprintf(line, sizeof line, "m_img_num[%d] y p r [%f,%f,%f]\n", i,
                  static_cast<double>(static_cast<float>(imageParams[i].yaw)),
                  static_cast<double>(static_cast<float>(imageParams[i].pitch)),
                  static_cast<double>(static_cast<float>(imageParams[i].roll)));
    record += line;
  }
  AppendBlendInfo(record);

  if (smartSeamOption == 1) {
    ComputeCenterShifts();
    ShiftSeamMasks(true);
    const int weak = WeakBlendImage();
    const int nadir = TrueNadirImage();
    AppendBlendInfo(Format("true_nadir_id = %d, weak_blend_id = %d\n", nadir, weak));
    std::printf("true nadir ID(%d),weak blend image ID[%d]\n", nadir, weak);
    // Pairs (0, 1) and (1, 2) can run on different threads and both change photo 1's mask, so each
    // photo gets a lock.
    seamMaskLocks_.reset(new std::mutex[count]);
    // One thread handles all pairs of a given i, so each string has a single writer; joining them
    // in photo order gives the same record for any thread count.
    seamLog_.assign(count, std::string());
    ParallelOver(n, [&](int i) {
      // When a true nadir photo exists, pairs with the weak blend image are passed over; without
      // one, every pair i < j is tried.
      for (int j = 0; j < n; ++j)
        if (i < j && (nadir == -1 || (i != weak && j != weak))) FindPairSeamOrdered(i, j);
    });
    std::string lines;
    for (const std::string& s : seamLog_) lines += s;
    seamLog_.clear();
    seamMaskLocks_.reset();
    AppendBlendInfo(lines);
    ShiftSeamMasks(false);
  } else {
    ParallelOver(n, [&](int i) {
      for (int j = 0; j < n; ++j)
        if (i < j) FindPairSeamPath(i, j);
    });
    // Keep each photo's paths in pair order, whatever thread stored them first.
    for (int i = 0; i < n; ++i)
      std::stable_sort(seamPaths[i].begin(), seamPaths[i].end(),
                       [](const VQ::Render::SeamPath& a, const VQ::Render::SeamPath& b) {
                         // The sort has to be stable: where a pair stored two paths, they share
                         // otherIndex, and ApplySeamPaths tells them apart by position.
                         return a.otherIndex < b.otherIndex;
                       });
    ParallelOver(n, [&](int i) {
      std::printf("\t [info] --- img%d has %d seams\n", i, static_cast<int>(seamPaths[i].size()));
      ApplySeamPaths(i);
    });
  }

  // One photo after another, because ForceSeamPixel writes into every photo's mask. Where two
  // edited masks both give a pixel, the higher index wins.
  for (int i = 0; i < n; ++i) ApplyEditedMask(i);
  ResolveSeamLabels();
}

// Forward overwrites zoomedImageMasks with the shifted seam masks; backward applies the opposite
// shift and overwrites zoomedSeamMasks. The cuts of FindPairSeamOrdered belong between the two
// calls.
template <class T>
void PanoDirector<T>::ShiftSeamMasks(bool forward) {
  const int n = static_cast<int>(imageCount);
  const int w = zoomedWidth, h = zoomedHeight;
  director_seams_detail::ParallelOver(n, [&](int i) {
    if (forward) {
      const Mask& src = zoomedSeamMasks[i];
      VQ::Render::WrapShiftMask<T>(src.upperLeft(), zoomedImageMasks[i].upperLeft(), w, h,
                                   centerShifts[i]);
    } else {
      const Mask& src = zoomedImageMasks[i];
      VQ::Render::WrapShiftMask<T>(src.upperLeft(), zoomedSeamMasks[i].upperLeft(), w, h,
                                   -centerShifts[i]);
    }
  });
}

// True means that the pair is marked as cut, by this call or before it; false covers skipped or
// unflagged pairs, a missing seam direction and too short a path.
template <class T>
bool PanoDirector<T>::FindPairSeamPath(int i, int j) {
  const int n = static_cast<int>(imageCount);
  bool announce = false;
  if (SkipSeamPair(i, j, announce)) {
    if (announce) std::printf("\t[info] skip(%d,%d) seam\n", i, j);
    return false;
  }
  // Set at the end of this method, so a repeated call adds no duplicate paths.
  if (overlapMatrix[std::size_t(i) * n + j]) return true;
  if (!colorPairFlags[std::size_t(i) * n + j]) return false;
  int t = 0;
  if (!CheckSeamPair(i, j, t)) return false;
  std::printf("\t [progress] --- find seam in [%d,%d]\n", i, j);

  const IntRect& r = overlapRects[i][j];
  // Both corners belong to the rectangle: x0 = 10 and x1 = 19 make 10 columns.
  const int w = r.x1 - r.x0 + 1, h = r.y1 - r.y0 + 1;
  const vigra::Diff2D at(r.x0, r.y0);
  const RgbImage& imageI = zoomedImages[i];
  const RgbImage& imageJ = zoomedImages[j];
  const Mask& maskI = zoomedOverlapMasks[i];
  const Mask& maskJ = zoomedOverlapMasks[j];
  const VQ::Render::RgbGains gainsI{gainSolver.gains[0][i], gainSolver.gains[1][i],
                                    gainSolver.gains[2][i]};
  const VQ::Render::RgbGains gainsJ{gainSolver.gains[0][j], gainSolver.gains[1][j],
                                    gainSolver.gains[2][j]};
  vigra::CachedFileImage<double> cost(w, h, 0.0);
  VQ::Render::ComputeSeamCostMap<T>(imageI.upperLeft() + at, imageI.upperLeft() + at + vigra::Diff2D(w, h),
                                    imageJ.upperLeft() + at, maskI.upperLeft() + at,
                                    maskJ.upperLeft() + at, cost.upperLeft(), gainsI, gainsJ, t);

  VQ::Render::SeamPath first, second;
  auto search = [&](VQ::Render::SeamPath& path, int s, int e) {
    VQ::Render::FindMinCostSeamPath(cost.upperLeft(), w, h, t, r.x0, r.y0, path, s, e);
  };
  // For h = 200 a pole side of 1 on either photo limits the search to 100..200; failing that, -1
  // limits it to 150..200.
  const int pi = GetPoleSide(i), pj = GetPoleSide(j);
  if (pi == 1 || pj == 1) {
    search(first, h / 2, h);
  } else if (pi == -1 || pj == -1) {
    search(first, (3 * h) / 4, h);
  } else if (lensType != 0 || n != 2) {
    search(first, 0, t == 1 ? h : w);
  } else if (t == 0) {
    // Two photos of lens type 0 get two seams, one in each half: w = 1000 is searched as 0..500
    // and 500..1000.
    search(first, 0, w / 2);
    search(second, w / 2, w);
  } else {
    search(first, 0, h / 2);
    search(second, h / 2, h);
  }

  // The path needs more points than a tenth of both working dimensions: at 2000 by 1000, 200
  // points are rejected and 201 pass.
  const double m = static_cast<double>(first.xs.size());
  if (m <= 0.1 * zoomedHeight || m <= 0.1 * zoomedWidth) {
    std::printf("\t [info] --- not valid: find seams in [%d,%d](short)\n", i, j);
    return false;
  }
  first.seamDirection = second.seamDirection = t;
  // The path is taken by value, so each photo owns a copy naming itself and its partner. The
  // critical section is needed because pairs (0, 2) and (1, 2) both append to photo 2's list.
  auto store = [&](VQ::Render::SeamPath path, int own, int other) {
    path.imageIndex = own;
    path.otherIndex = other;
#pragma omp critical(vq_smart_seam_insert)
    seamPaths[own].push_back(std::move(path));
  };
  store(first, i, j);
  store(first, j, i);
  if (!second.xs.empty()) {
    store(second, i, j);
    store(second, j, i);
  }
  overlapMatrix[std::size_t(j) * n + i] = overlapMatrix[std::size_t(i) * n + j] = 1;
  return true;
}

// Cuts photo i's seam mask by its sorted paths in turn; each cut starts from what the previous one
// left.
template <class T>
bool PanoDirector<T>::ApplySeamPaths(int i) {
  const int n = static_cast<int>(imageCount);
  const int W = zoomedWidth, H = zoomedHeight;
  const double cx = PhotoCentreX(i);
  const IntRect& roi = equirectRois[i];
  // The rectangle is at full size, so it is scaled down, truncated and clamped to the mask: a
  // scale of 0.25 turns 403 into 100.
  const int x0 = std::max(static_cast<int>(roi.x0 * zoomScaleX), 0);
  const int x1 = std::min(static_cast<int>(roi.x1 * zoomScaleX), W - 1);
  const int y0 = std::max(static_cast<int>(roi.y0 * zoomScaleY), 0);
  const int y1 = std::min(static_cast<int>(roi.y1 * zoomScaleY), H - 1);
  Mask& seam = zoomedSeamMasks[i];
  const Mask& reference = seam;
  const std::vector<VQ::Render::SeamPath>& paths = seamPaths[i];
  for (std::size_t k = 0; k < paths.size(); ++k) {
    const VQ::Render::SeamPath& path = paths[k];
    const int o = path.otherIndex;
    if (path.seamDirection == 0) {
      double yi, yo;
      director_seams_detail::UnwrappedYaws(imageParams[i].yaw, imageParams[o].yaw, yi, yo);
      int left = yi < yo ? i : o;
      // Two photos of lens type 0 meet twice around the panorama, so yaw cannot name one left
      // photo: photo 1 is left at the first path and photo 0 at the second.
      if (n == 2 && lensType == 0) left = k == 0 ? 1 : 0;
      VQ::Render::CutMaskByVerticalSeamPath<T>(reference.upperLeft(), seam.upperLeft(), x0, y0,
                                               x1, y1, W, cx, i == left, path);
    } else {
      const int upper = imageParams[o].pitch > imageParams[i].pitch ? o : i;
      VQ::Render::CutMaskByHorizontalSeamPath<T>(reference.upperLeft(), seam.upperLeft(), x0, y0,
                                                 x1, y1, i == upper, path);
    }
  }
  return true;
}

// Cuts one pair in the shifted frame, so ShiftSeamMasks(true) must have run: labels from the
// minimum cut are pasted into two full-size masks and merged into zoomedImageMasks. True is also
// returned without a cut, for a pair already marked or for two photos of lens type 0.
template <class T>
bool PanoDirector<T>::FindPairSeamOrdered(int i, int j) {
  using director_seams_detail::Format;
  const int n = static_cast<int>(imageCount);
  const int W = zoomedWidth, H = zoomedHeight;
  // Lines for "blend_info.txt": kept with the pair's first photo during the stage.
  auto log = [&](const std::string& line) {
    if (seamLog_.size() == imageCount)
      seamLog_[std::size_t(i)] += line;
    else
      AppendBlendInfo(line);
  };
  bool announce = false;
  if (SkipSeamPair(i, j, announce)) {
    if (announce) {
      std::printf("\t[info] skip(%d,%d) seam\n", i, j);
      log(Format("\t[info] skip(%d,%d) seam\n", i, j));
    }
    return false;
  }
  if (overlapMatrix[std::size_t(i) * n + j]) return true;
  if (!colorPairFlags[std::size_t(i) * n + j]) return false;
  int t = 0;
  if (!CheckSeamPair(i, j, t)) {
    log("\t[info] no seam direction for this pair\n");
    return false;
  }
  char line[96];
  std::snprintf(line, sizeof line, "\t[progress] --- find seam in [%d,%d] search_order %d\n", i, j,
                t);
  std::fputs(line, stdout);
  log(line);
  // No cut here: ownership is left to ResolveSeamLabels, which prefers the photo whose centre is
  // relatively nearest.
  if (lensType == 0 && n == 2) return true;

  const IntRect& r = overlapRects[i][j];
  const int w = r.x1 - r.x0 + 1, h = r.y1 - r.y0 + 1;
  const vigra::Diff2D at(r.x0, r.y0);
  const bool lens = (lensType == 0 || lensType == 1) && zoomedLensMasks.size() == imageCount;
  const std::vector<Mask>& masks = lens ? zoomedLensMasks : zoomedOverlapMasks;
  const RgbImage& imageI = zoomedImages[i];
  const RgbImage& imageJ = zoomedImages[j];
  const Mask& maskI = masks[i];
  const Mask& maskJ = masks[j];
  const VQ::Render::RgbGains gainsI{gainSolver.gains[0][i], gainSolver.gains[1][i],
                                    gainSolver.gains[2][i]};
  const VQ::Render::RgbGains gainsJ{gainSolver.gains[0][j], gainSolver.gains[1][j],
                                    gainSolver.gains[2][j]};
  Mask labels(w, h, T(0));
  VQ::Render::GraphCutSeamWithOrder<T>(imageI.upperLeft() + at,
                                       imageI.upperLeft() + at + vigra::Diff2D(w, h),
                                       imageJ.upperLeft() + at, maskI.upperLeft() + at,
                                       maskJ.upperLeft() + at, labels.upperLeft(), gainsI, gainsJ,
                                       t);
  const Mask& clabels = labels;
  // The same labels are pasted twice, since each photo's mask is shifted by its own amount.
  Mask pastedI(W, H, T(0)), pastedJ(W, H, T(0));
  VQ::Render::PasteSeamLabels<T>(clabels.upperLeft(), pastedI.upperLeft(), r.x0, r.y0, w, h,
                                 centerShifts[i], W, H, t);
  VQ::Render::PasteSeamLabels<T>(clabels.upperLeft(), pastedJ.upperLeft(), r.x0, r.y0, w, h,
                                 centerShifts[j], W, H, t);

  int first;
  if (t == 0) {
    double yi, yj;
    director_seams_detail::UnwrappedYaws(imageParams[i].yaw, imageParams[j].yaw, yi, yj);
    first = yi < yj ? i : j;
  } else {
    // The photo with the higher pitch goes first. Equal pitches give i and equal yaws above give
    // j, so exactly one photo is first in either case.
    first = imageParams[i].pitch < imageParams[j].pitch ? j : i;
  }
  const int second = first == i ? j : i;
  // Each merge takes its lock and releases it on return, so a thread never holds two of them and
  // pairs sharing photos cannot deadlock. Without seamMaskLocks_ it runs unlocked.
  auto merge = [&](int k, const Mask& pasted, bool keep) {
    Mask& shifted = zoomedImageMasks[k];
    const Mask& cshifted = shifted;
    std::unique_lock<std::mutex> lock;
    if (seamMaskLocks_) lock = std::unique_lock<std::mutex>(seamMaskLocks_[k]);
    VQ::Render::MergeMaskLabels<T>(pasted.upperLeft(), cshifted.upperLeft(), shifted.upperLeft(),
                                   W, H, keep);
  };
  merge(first, first == i ? pastedI : pastedJ, true);
  merge(second, second == i ? pastedI : pastedJ, false);
  return true;
}

// Projects each working pixel of the photo's rectangle into the photo and lets the edited mask
// decide. Full clears the pixel for this photo; 1 to maxGive hands it over if the photo's seam
// mask is 0 there; other values change nothing, so with 8-bit samples 30 gives and 31 does not.
template <class T>
bool PanoDirector<T>::ApplyEditedMask(int i) {
  if (!(*renderParams)[i].B_Use_Mask) return true;
  const int W = zoomedWidth, H = zoomedHeight;
  const ImageParams& photo = imageParams[i];
  const vigra::CachedFileImage<T>& edited = (*images)[i].alpha;
  vigra_precondition(edited.width() >= static_cast<int>(photo.width) &&
                         edited.height() >= static_cast<int>(photo.height),
                     "ApplyEditedMask(): the edited mask is smaller than its photo.");
  const IntRect& roi = equirectRois[i];
  const int x0 = std::max(static_cast<int>(roi.x0 * zoomScaleX), 0);
  const int x1 = std::min(static_cast<int>(roi.x1 * zoomScaleX), W - 1);
  const int y0 = std::max(static_cast<int>(roi.y0 * zoomScaleY), 0);
  const int y1 = std::min(static_cast<int>(roi.y1 * zoomScaleY), H - 1);
  const ProjParams& proj = zoomedTransforms[i];
  const bool circular =
      photo.type == VQ::Camera::kCircularFisheye || photo.type == VQ::Camera::kDrumFisheye;
  // Centre of the pixel grid: W = 1000 gives 499.5, so x - cw runs from -499.5 to 499.5.
  const double cw = W * 0.5 - 0.5, ch = H * 0.5 - 0.5;
  const double pw = photo.width, ph = photo.height;
  const T full = VQ::Render::FullValue<T>();
  const int maxGive = sizeof(T) == 1 ? 30 : 7471;
  Mask& seam = zoomedSeamMasks[i];
  // The edited mask is a cached image: read on this thread only, pixel by pixel.
  for (int x = x0; x <= x1; ++x) {
    for (int y = y0; y <= y1; ++y) {
      double u, v;
      if (!proj.PanoToImage(x - cw, y - ch, u, v, true)) continue;
      // Written as a negated less-than so that NaN is rejected too; the bounds test below works
      // the same way.
      if (circular && !(u * u + v * v < photo.circle_radius2)) continue;
      const double px = u + photo.circle_cx, py = v + photo.circle_cy;
      if (!(px >= 0 && px <= pw - 1 && py >= 0 && py <= ph - 1)) continue;
      const T m = VQ::Render::GetPixel(edited, static_cast<int>(px), static_cast<int>(py));
      if (m == full)
        seam(x, y) = T(0);
      else if (seam(x, y) == 0 && m >= 1 && m <= maxGive)
        ForceSeamPixel(i, x, y);
    }
  }
  return true;
}

// Fills the pixel in photo i's mask and zeroes it in the others, so exactly one mask is full
// there. Two threads must not call it for the same pixel.
template <class T>
void PanoDirector<T>::ForceSeamPixel(int i, int x, int y) {
  const int n = static_cast<int>(imageCount);
  for (int k = 0; k < n; ++k) zoomedSeamMasks[k](x, y) = k == i ? VQ::Render::FullValue<T>() : T(0);
}

template <class T>
bool PanoDirector<T>::ResolveSeamLabels() {
  const int n = static_cast<int>(imageCount);
  const int W = zoomedWidth, H = zoomedHeight;
  if (zoomedMaskCopiesA.size() != imageCount) zoomedMaskCopiesA.resize(imageCount);
  // Keeps the masks as the cuts and edits left them, before the loop below reassigns pixels.
  director_seams_detail::ParallelOver(n, [&](int i) { zoomedMaskCopiesA[i] = zoomedSeamMasks[i]; });
  // zenith and nadir feed the console messages below; the pixel decisions use weak and trueNadir
  // instead.
  int zenith = -1, nadir = -1;
  bool edited = false;
  for (int i = 0; i < n; ++i) {
    if (imageParams[i].pitch >= 80.0 && zenith == -1) zenith = i;
    if (imageParams[i].pitch <= -80.0 && !IsWeakBlendImage(i) && nadir == -1) nadir = i;
    if (!(*renderParams)[i].B_Use_Mask) continue;
    edited = true;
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
    // Scratch lists per thread, reserved to the photo count so that they need not grow inside the
    // pixel loop.
    std::vector<int> coverers, weakList;
    coverers.reserve(imageCount);
    weakList.reserve(imageCount);
#pragma omp for schedule(static)
    for (int y = 0; y < H; ++y) {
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

// Leaves the pixel alone if no photo covers it or its single owner is acceptable; otherwise gives
// it to one photo. Preference goes to the candidate nearest its own centre, then to a weak blend
// image that already holds the pixel, then to the first photo that covers it.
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
  if (coverers.empty()) return;
  // A single owner is kept unless it is the true nadir or the weak blend image, both of those
  // exist, and more than one photo covers the pixel. With trueNadir 4 and weak 5, a pixel owned by
  // 4 and covered by 2 and 4 is decided again.
  if (labels == 1 && ((last != trueNadir && last != weak) || coverers.size() == 1 ||
                      (last == trueNadir && weak == -1) || (last == weak && trueNadir == -1)))
    return;

  const bool anyWeak = !outputParams->weakBlendImages.empty();
  const double cw = zoomedWidth * 0.5 - 0.5, ch = zoomedHeight * 0.5 - 0.5;
  weakList.clear();
  int candidates = 0, only = -1, best = -1;
  float bestRadius = 2.0f;
  for (int k = 0; k < n; ++k) {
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
    const float radius = static_cast<float>(std::sqrt(d2 / photo.circle_radius2));
    // The outer rim of a circular image is ruled out: a distance of 0.90 of the radius passes,
    // 0.96 does not.
    if (circular && !(radius <= 0.95)) continue;
    if ((*renderParams)[k].B_Use_Mask &&
        VQ::Render::GetPixel((*images)[k].alpha, static_cast<int>(px), static_cast<int>(py)) ==
            full)
      continue;
    ++candidates;
    only = k;
    // Strictly less, so the lower index wins a tie. With the starting value 2, a candidate at
    // twice the radius or more is never best.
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
  // Reached when nothing above qualified, for instance when each covering photo fails the rim
  // test; a covered pixel still gets an owner.
  if (chosen < 0) chosen = coverers.front();
  ForceSeamPixel(chosen, x, y);
}
