/*
 * Cuts the working-scale masks so that overlapping photos meet along seams, with FindSmartSeams as
 * the entry. On the path route FindPairSeamPath stores its results in seamPaths, and
 * ApplySeamPaths then cuts zoomedSeamMasks from them. On the ordered route the masks move into
 * zoomedImageMasks by centerShifts, FindPairSeamOrdered cuts them there, and they move back. Both
 * routes need the working photos, masks and overlap tables filled beforehand, and colorPairFlags
 * decides which pairs are tried.
 */
#pragma once
// The smart-seam stage of the director: at the working scale, each overlapping pair is cut
// along the cheapest path through its colour differences, or by an ordered minimum cut whose
// sides go to the photos in yaw or pitch order; then the edited masks (edited_masks_impl.h)
// and the label resolution (seam_labels_impl.h) finish the masks. The stage also appends its
// record to "blend_info.txt". Included only by stages_impl.h.
//
// Results do not depend on the thread count: pair searches that share a photo only clear
// pixels of its mask (serialised per photo) and seam paths are kept in pair order.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <vigra/error.hxx>
#include <wx/log.h>

#include "render/director/pano_director.h"
#include "render/pixels/render_pixels.h"
#include "render/records/console_text.h"
#include "render/seams/seam_graph_cut.h"
#include "render/seams/seam_masks.h"
#include "render/seams/seam_path.h"
#include "render/stages/seam_stage_helpers.h"

// Needs exactly one entry per photo in the working lists; a mismatch logs an error and leaves the
// masks uncut. The pair loop has to end before paths are applied or masks are shifted back,
// because those steps read what the pairs wrote.
template <class T>
void PanoDirector<T>::FindSmartSeams() {
  using seam_stage_detail::Format;
  using seam_stage_detail::ParallelOver;
  const int n = static_cast<int>(imageCount);
  if (n == 1 || !computeSeamMasks) return;
  const std::size_t count = imageCount;
  if (zoomedSeamMasks.size() != count || zoomedImageMasks.size() != count ||
      zoomedOverlapMasks.size() != count || zoomedImages.size() != count || !overlapRects ||
      !overlapFlags || !overlapMatrix || !seamPaths) {
    wxLogError("Smart seams need the working-scale photos and overlaps of all %d photos", n);
    return;
  }
  if (!colorPairFlags) {
    // No colour stage ran: the pairs it would have compared are the pairs to cut.
    colorPairFlags.reset(new int[count * count]());
    // Only the half with i < j is filled, which is enough because the pair searches below are
    // called with i < j.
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
    // The angles pass through float first, so the record shows them at single precision even if
    // they are stored finer.
    std::snprintf(line, sizeof line, "m_img_num[%d] y p r [%f,%f,%f]\n", i,
                  static_cast<double>(static_cast<float>(imageParams[i].yaw)),
                  static_cast<double>(static_cast<float>(imageParams[i].pitch)),
                  static_cast<double>(static_cast<float>(imageParams[i].roll)));
    record += line;
  }
  AppendBlendInfo(record);

  if (smartSeamOption == 1) {
    // The shifts must be known before the masks move, and the same shifts, negated, bring them
    // back after the pair loop.
    ComputeCenterShifts();
    ShiftSeamMasks(true);
    const int weak = WeakBlendImage();
    const int nadir = TrueNadirImage();
    AppendBlendInfo(Format("true_nadir_id = %d, weak_blend_id = %d\n", nadir, weak));
    std::printf("true nadir ID(%d),weak blend image ID[%d]\n", nadir, weak);
    // Locks and log slots exist only while the pairs run. A log of full length tells
    // FindPairSeamOrdered to collect its lines in slot i, which one thread writes because the loop
    // runs over i; joining the slots in photo order gives the same text for any thread count.
    seamMaskLocks_.reset(new std::mutex[count]);
    seamLog_.assign(count, std::string());
    ParallelOver(n, [&](int i) {
      // With a nadir photo present, pairs that contain the weak-blend photo are left out; with
      // nadir == -1 that photo is cut like the others.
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
                         // Compares the other photo alone, so two paths of one pair keep their
                         // stored order, first then second. ApplySeamPaths relies on that order
                         // when it picks the left photo by k.
                         return a.otherIndex < b.otherIndex;
                       });
    // Each call changes the mask of photo i alone and only reads seamPaths, so this loop needs no
    // locks.
    ParallelOver(n, [&](int i) {
      std::printf("\t [info] --- img%d has %d seams\n", i, static_cast<int>(seamPaths[i].size()));
      ApplySeamPaths(i);
    });
  }

  // Both routes end with their cuts in zoomedSeamMasks, so these closing steps are shared; the
  // edits go in before the labels are resolved.
  for (int i = 0; i < n; ++i) ApplyEditedMask(i);
  ResolveSeamLabels();
}

// Forward reads zoomedSeamMasks and writes zoomedImageMasks; backward does the reverse with the
// negated shift. Whatever zoomedImageMasks held before is therefore overwritten by the ordered
// route.
template <class T>
void PanoDirector<T>::ShiftSeamMasks(bool forward) {
  const int n = static_cast<int>(imageCount);
  const int w = zoomedWidth, h = zoomedHeight;
  seam_stage_detail::ParallelOver(n, [&](int i) {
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

// Returns true when the pair has stored paths, now or from an earlier call, and false when it is
// skipped, not flagged, without a seam direction or too short. The masks are only read here; the
// cutting is left to ApplySeamPaths.
template <class T>
bool PanoDirector<T>::FindPairSeamPath(int i, int j) {
  const int n = static_cast<int>(imageCount);
  bool announce = false;
  if (SkipSeamPair(i, j, announce)) {
    if (announce) std::printf("\t[info] skip(%d,%d) seam\n", i, j);
    return false;
  }
  // Set once a pair's paths are stored, so a repeated call does not add them to the lists again.
  if (overlapMatrix[std::size_t(i) * n + j]) return true;
  if (!colorPairFlags[std::size_t(i) * n + j]) return false;
  int t = 0;
  if (!CheckSeamPair(i, j, t)) return false;
  std::printf("\t [progress] --- find seam in [%d,%d]\n", i, j);

  const IntRect& r = overlapRects[i][j];
  // The rectangle's ends are inclusive, hence the + 1: columns 10 to 19 make a width of 10.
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
  const int pi = GetPoleSide(i), pj = GetPoleSide(j);
  // A pole side of 1 on either photo takes precedence over -1 on the other. For h = 200 the search
  // gets 100 to 200 in the first case and 150 to 200 in the second.
  if (pi == 1 || pj == 1) {
    search(first, h / 2, h);
  } else if (pi == -1 || pj == -1) {
    search(first, (3 * h) / 4, h);
  } else if (lensType != 0 || n != 2) {
    search(first, 0, t == 1 ? h : w);
  } else if (t == 0) {
    // Two photos of lens type 0 get two paths, one for each half of the overlap: for w = 101 the
    // ranges are 0 to 50 and 50 to 101.
    search(first, 0, w / 2);
    search(second, w / 2, w);
  } else {
    search(first, 0, h / 2);
    search(second, h / 2, h);
  }

  // Only the first path is measured, and it must exceed both limits. In an 800 x 400 frame these
  // are 80 and 40, so 80 points are rejected and 81 pass.
  const double m = static_cast<double>(first.xs.size());
  if (m <= 0.1 * zoomedHeight || m <= 0.1 * zoomedWidth) {
    std::printf("\t [info] --- not valid: find seams in [%d,%d](short)\n", i, j);
    return false;
  }
  first.seamDirection = second.seamDirection = t;
  // Takes the path by value, so each photo gets its own copy with the indices seen from its side.
  // The critical section is needed because pairs on other threads may append to the same photo's
  // list.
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

// Cuts photo i's seam mask by its stored paths, one after another. The photo's bounds are scaled
// to the working frame and clamped, so the cuts stay within its rectangle.
template <class T>
bool PanoDirector<T>::ApplySeamPaths(int i) {
  const int n = static_cast<int>(imageCount);
  const int W = zoomedWidth, H = zoomedHeight;
  const double cx = PhotoCentreX(i);
  const IntRect& roi = equirectRois[i];
  const int x0 = std::max(static_cast<int>(roi.x0 * zoomScaleX), 0);
  const int x1 = std::min(static_cast<int>(roi.x1 * zoomScaleX), W - 1);
  const int y0 = std::max(static_cast<int>(roi.y0 * zoomScaleY), 0);
  const int y1 = std::min(static_cast<int>(roi.y1 * zoomScaleY), H - 1);
  Mask& seam = zoomedSeamMasks[i];
  // A read-only name for the same mask, not a copy: each path works on what the paths before it
  // have left.
  const Mask& reference = seam;
  const std::vector<VQ::Render::SeamPath>& paths = seamPaths[i];
  for (std::size_t k = 0; k < paths.size(); ++k) {
    const VQ::Render::SeamPath& path = paths[k];
    const int o = path.otherIndex;
    if (path.seamDirection == 0) {
      double yi, yo;
      seam_stage_detail::UnwrappedYaws(imageParams[i].yaw, imageParams[o].yaw, yi, yo);
      // Smaller unwrapped yaw means left. Yaws 170 and -170 become 350 and 10, then 350 and 370,
      // so the photo at 170 is the left one although its raw yaw is larger.
      int left = yi < yo ? i : o;
      // Two photos of lens type 0 meet on both sides, so yaw cannot decide: photo 1 is left of the
      // first path and photo 0 left of the second.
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

// Cuts the shifted masks in zoomedImageMasks directly instead of storing a path, so it is meant to
// run between the two ShiftSeamMasks calls. False means that the pair was not tried.
template <class T>
bool PanoDirector<T>::FindPairSeamOrdered(int i, int j) {
  using seam_stage_detail::Format;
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
  // Such a pair reports success with its masks unchanged; no cut is computed for it.
  if (lensType == 0 && n == 2) return true;

  const IntRect& r = overlapRects[i][j];
  const int w = r.x1 - r.x0 + 1, h = r.y1 - r.y0 + 1;
  const vigra::Diff2D at(r.x0, r.y0);
  // Lens masks are used only if there is one for every photo; otherwise the coverage masks bound
  // the cut.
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
  // The labels cover just the overlap in the unshifted frame. Each photo's mask has its own shift,
  // so the same labels are pasted once per photo.
  Mask pastedI(W, H, T(0)), pastedJ(W, H, T(0));
  VQ::Render::PasteSeamLabels<T>(clabels.upperLeft(), pastedI.upperLeft(), r.x0, r.y0, w, h,
                                 centerShifts[i], W, H, t);
  VQ::Render::PasteSeamLabels<T>(clabels.upperLeft(), pastedJ.upperLeft(), r.x0, r.y0, w, h,
                                 centerShifts[j], W, H, t);

  int first;
  if (t == 0) {
    double yi, yj;
    seam_stage_detail::UnwrappedYaws(imageParams[i].yaw, imageParams[j].yaw, yi, yj);
    first = yi < yj ? i : j;
  } else {
    // The photo with the greater pitch comes first; on equal pitches it is i.
    first = imageParams[i].pitch < imageParams[j].pitch ? j : i;
  }
  const int second = first == i ? j : i;
  // Holds one photo's lock at a time, so pairs that share photos cannot block each other in a
  // circle. Without the lock array the merge runs unlocked, which suits a call from a single
  // thread.
  auto merge = [&](int k, const Mask& pasted, bool keep) {
    Mask& shifted = zoomedImageMasks[k];
    const Mask& cshifted = shifted;
    std::unique_lock<std::mutex> lock;
    if (seamMaskLocks_) lock = std::unique_lock<std::mutex>(seamMaskLocks_[k]);
    VQ::Render::MergeMaskLabels<T>(pasted.upperLeft(), cshifted.upperLeft(), shifted.upperLeft(),
                                   W, H, keep);
  };
  // The opposite keep values give the two photos opposite sides of the same cut.
  merge(first, first == i ? pastedI : pastedJ, true);
  merge(second, second == i ? pastedI : pastedJ, false);
  return true;
}
