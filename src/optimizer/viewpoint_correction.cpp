/*
 * Selects control points, passes them as script text to the SolveVc members and compares the
 * residual that each scheme leaves in its own copy of the parameters. RunViewpointCorrection picks
 * the schemes by image type, and ChooseVcSlot ranks them by vc_residual alone, so the bool a
 * scheme returns has no say in the choice. Within a scheme the solves follow each other on one
 * parameter set, except in the basic global mode, where each attempt gets a fresh copy. Schemes
 * reuse the same file names in the work folder, so they have to run one after another.
 */
#include "optimizer/viewpoint_correction.h"

#include <cstdio>

#include "optimizer/opt_problem.h"
#include "optimizer/script_io.h"
#include "optimizer/script_writer.h"
#include "optimizer/vc_solves.h"
#include "platform/tempdir.h"
#include "velquin/optimize/optimizer_params.h"

namespace {

// Start values of b (full-frame mode) and of tilt and translation (basic global mode).
constexpr float kVcFactors[6] = {-1e-6f, -1e-5f, -1e-4f, -1e-3f, -1e-2f, -1e-1f};

// Writes the selection to `name` in the work folder and reads it back as the control-point
// block. False (the mode then cannot solve) when the file cannot be written or read back.
bool WriteControlPointFile(const OptimizerParams& P, const char* name,
                           const std::vector<ImageMatch>& points, std::string& block) {
  const std::string path = VQ::Platform::WorkFilePath(P.work_folder, name);
  const std::string text = VcControlPointLines(points);
  // Comparing the text read back with the text written catches a partial write, so after a true
  // return block equals the selection exactly. Clearing it on failure keeps an earlier selection
  // from staying in a string that the caller reuses.
  if (!WriteWorkFile(path, text) || !ReadScriptFile(path, block) || block != text) {
    std::printf("\t[viewpoint correction] control-point file %s unusable\n", path.c_str());
    block.clear();
    return false;
  }
  return true;
}

// The enumerator values index kNames in RunLocalGlobal, so both orders have to agree.
enum class LocalGlobal { kNoScale, kScale, kScaleMixed };

// Two stages on one parameter set: the local solve sees only the points shared with the partner,
// then the global solve goes on from its values with the points touching vc_image. Only the global
// verdict is returned.
bool RunLocalGlobal(OptimizerParams& P, LocalGlobal mode) {
  static const char* kNames[3] = {"no-scale", "scale", "scale-mixed"};
  std::printf("\t[viewpoint correction] %s local-global optimization mode\n",
              kNames[static_cast<int>(mode)]);
  const int32_t partner = FindVcPartner(P);
  std::string block;
  if (!WriteControlPointFile(P, "local_cpts.txt", VcPointsWith(P, partner), block)) {
    SetVcFailureResidual(P);
    return false;
  }
  {
    // The local verdict is dropped on purpose of the flow: P holds the solved values either way,
    // and the global stage takes them from there.
    OptProblem local;
    switch (mode) {
      case LocalGlobal::kNoScale: SolveVcLocalNoScale(local, P, block, partner); break;
      case LocalGlobal::kScale: SolveVcLocalScale(local, P, block, partner); break;
      case LocalGlobal::kScaleMixed: SolveVcLocalReferenceOnly(local, P, block); break;
    }
    local.Release();
  }
  if (!WriteControlPointFile(P, "global_cpts.txt", VcPointsTouching(P), block)) {
    // Replaces the residual left by the local stage, so a scheme that stops halfway is ranked as
    // failed and not by its local result.
    SetVcFailureResidual(P);
    return false;
  }
  // A solve expects an empty problem, so the global stage gets its own object.
  OptProblem global;
  bool ok = false;
  switch (mode) {
    case LocalGlobal::kNoScale: ok = SolveVcGlobalNoScale(global, P, block); break;
    case LocalGlobal::kScale: ok = SolveVcGlobalScale(global, P, block); break;
    case LocalGlobal::kScaleMixed: ok = SolveVcGlobalMixed(global, P, block); break;
  }
  global.Release();
  return ok;
}

}  // namespace

std::string VcControlPointLines(const std::vector<ImageMatch>& points) {
  std::string text;
  for (const ImageMatch& m : points)
    text += ControlPointScriptLine(m.image1, m.image2, m.x1, m.y1, m.x2, m.y2);
  return text;
}

// Keeps the order of P.control_points; a point with both ends in vc_image is taken once.
std::vector<ImageMatch> VcPointsTouching(const OptimizerParams& P) {
  std::vector<ImageMatch> out;
  for (const ImageMatch& m : P.control_points) {
    if (m.image1 == P.vc_image || m.image2 == P.vc_image) out.push_back(m);
  }
  return out;
}

std::vector<ImageMatch> VcPointsWith(const OptimizerParams& P, int32_t partner) {
  std::vector<ImageMatch> out;
  const int32_t k = P.vc_image;
  for (const ImageMatch& m : P.control_points) {
    if ((m.image1 == k && m.image2 == partner) || (m.image1 == partner && m.image2 == k))
      out.push_back(m);
  }
  return out;
}

// Counts, per image, the points that link it to vc_image. Points naming an image outside 0..n-1
// are skipped, as they would index past the counters.
int32_t FindVcPartner(const OptimizerParams& P) {
  const int32_t n = P.image_count > 0 ? P.image_count : 0;
  std::vector<int32_t> count(static_cast<size_t>(n), 0);
  const int32_t k = P.vc_image;
  for (const ImageMatch& m : P.control_points) {
    if (m.image1 == k && m.image2 >= 0 && m.image2 < n) ++count[static_cast<size_t>(m.image2)];
    if (m.image2 == k && m.image1 >= 0 && m.image1 < n) ++count[static_cast<size_t>(m.image1)];
  }
  int32_t best = 0;
  // The strict comparison gives the lower index on a tie: counts 0, 4, 4 select image 1. Starting
  // at 1 also means that count is not read when there are no images.
  for (int32_t i = 1; i < n; ++i) {
    if (count[static_cast<size_t>(i)] > count[static_cast<size_t>(best)]) best = i;
  }
  return best;
}

// Tries the free-lens solve with growing start values of b and stops at the first accepted one.
// Otherwise it falls back to the no-scale solve, then to the forced one, and may retry with pitch
// -90. All attempts work on this same object, so each one finds the values left by the one before.
bool OptimizerParams::VcFullFrameMode() {
  std::printf("\t[viewpoint correction] full-frame optimization mode\n");
  std::string block;
  if (!WriteControlPointFile(*this, "cpts.txt", VcPointsTouching(*this), block)) {
    SetVcFailureResidual(*this);
    return false;
  }
  bool loop_ok = false;
  for (float f : kVcFactors) {
    std::printf("\t[distortion parameter factor] %g\n", static_cast<double>(f));
    OptProblem problem;
    if (SolveVcFreeLens(problem, *this, block, f)) {
      loop_ok = true;
      break;
    }
  }
  bool verdict = loop_ok;
  if (!loop_ok) {
    OptProblem no_scale;
    verdict = SolveVcNoScale(no_scale, *this, block);
    if (!verdict) {
      OptProblem forced;
      verdict = SolveVcForced(forced, *this, block);
      // Set only when the forced solve is accepted; RunViewpointCorrection zeroes it before making
      // the copies.
      if (verdict) vc_status = 1;
    }
  }
  const double H = pano_height;
  // With pano_height 4000 the limit is 40. A fallback accepted above that limit still gets the
  // pitch-down attempts, which must pass both their verdict and this limit to end the loop.
  if (vc_residual > 0.01 * H && !loop_ok) {
    for (float f : kVcFactors) {
      std::printf("\t[distortion parameter factor, pitch -90] %g\n", static_cast<double>(f));
      OptProblem problem;
      if (SolveVcFreeLensPitchDown(problem, *this, block, f) && vc_residual < 0.01 * H) {
        verdict = true;
        break;
      }
    }
  }
  if (verdict) {
    target_yaw = 0;
    target_pitch = 0;
    target_roll = 0;
  }
  return verdict;
}

// Runs the six factors once without and once with scale and takes over the better result. Past the
// file step it returns true even if nothing was accepted, so the quality has to be read from
// vc_residual.
bool OptimizerParams::VcBasicGlobalMode() {
  std::printf("\t[viewpoint correction] basic global optimization mode\n");
  std::string block;
  if (!WriteControlPointFile(*this, "local_cpts.txt", VcPointsTouching(*this), block)) {
    SetVcFailureResidual(*this);
    return false;
  }
  std::printf("\t[initial pitch] -90\n");
  constexpr float kStartPitch = -90.0f;
  // Each pass tries the factors on fresh copies and keeps the smallest residual, stopping at
  // the first success that improves on it.
  auto pass = [&](bool with_scale, OptimizerParams& best, float& best_residual) {
    best_residual = 10000000.0f;
    bool have = false;
    for (int i = 0; i < 6; ++i) {
      // A fresh copy per factor keeps a diverged attempt from spoiling the start of the next one.
      OptimizerParams candidate = *this;
      std::printf("\t[parameter factor] %g\n", static_cast<double>(kVcFactors[i]));
      OptProblem problem;
      const bool ok =
          with_scale ? SolveVcBasicGlobal(problem, candidate, block, kVcFactors[i], kStartPitch)
                     : SolveVcBasicGlobalNoScale(problem, candidate, block, kVcFactors[i],
                                                 kStartPitch);
      // A NaN residual fails this test and is not kept. With residuals 50 (rejected), 60
      // (accepted) and 30 (accepted), the 60 is passed over and the loop ends at 30.
      if (candidate.vc_residual < best_residual) {
        best_residual = candidate.vc_residual;
        best = std::move(candidate);
        have = true;
        if (ok) break;
      }
    }
    return have;
  };
  OptimizerParams first, second;
  float r_first = 0, r_second = 0;
  const bool have_first = pass(false, first, r_first);
  const bool have_second = pass(true, second, r_second);
  // Equal residuals keep the pass without scale. If neither pass has a candidate, the object stays
  // as it was.
  if (have_first && !(have_second && r_first > r_second)) {
    *this = std::move(first);
  } else if (have_second) {
    *this = std::move(second);
  }
  return true;
}

bool OptimizerParams::VcNoScaleLocalGlobalMode() {
  return RunLocalGlobal(*this, LocalGlobal::kNoScale);
}

bool OptimizerParams::VcScaleLocalGlobalMode() { return RunLocalGlobal(*this, LocalGlobal::kScale); }

bool OptimizerParams::VcScaleMixedLocalGlobalMode() {
  return RunLocalGlobal(*this, LocalGlobal::kScaleMixed);
}

VcSchemes VcSchemes::Default() {
  VcSchemes s;
  s.full_frame = [](OptimizerParams& p) { return p.VcFullFrameMode(); };
  s.basic_global = [](OptimizerParams& p) { return p.VcBasicGlobalMode(); };
  s.no_scale_local_global = [](OptimizerParams& p) { return p.VcNoScaleLocalGlobalMode(); };
  s.scale_local_global = [](OptimizerParams& p) { return p.VcScaleLocalGlobalMode(); };
  s.scale_mixed_local_global = [](OptimizerParams& p) {
    return p.VcScaleMixedLocalGlobalMode();
  };
  return s;
}

// Compares the winners of two pairs. Too few residuals give slot 0 instead of a read past the end.
int32_t ChooseVcSlot(int32_t image_type, const std::vector<float>& r) {
  if (image_type == 2 || image_type == 3) {
    if (r.size() < 3) return 0;
    const int a = r[0] > r[1] ? 1 : 0;
    const int b = r[2] <= r[1] ? 2 : 1;
    return r[static_cast<size_t>(a)] > r[static_cast<size_t>(b)] ? b : a;
  }
  if (r.size() < 4) return 0;
  const int a = r[0] > r[1] ? 1 : 0;
  // For 5, 4, 3, 3 this gives a = 1 and b = 3, and slot 3 wins; for 3, 4, 3, 3 slot 0 wins,
  // because the last comparison is strict.
  const int b = r[3] <= r[2] ? 3 : 2;
  return r[static_cast<size_t>(a)] > r[static_cast<size_t>(b)] ? b : a;
}

bool RunViewpointCorrection(OptimizerParams& P) {
  return RunViewpointCorrection(P, VcSchemes::Default());
}

bool RunViewpointCorrection(OptimizerParams& P, const VcSchemes& schemes) {
  P.vc_free_pose = 0;
  P.vc_status = 0;
  std::vector<OptimizerParams> copies;
  std::vector<float> residuals;
  const char* lens_class = nullptr;
  if (P.image_type == 2 || P.image_type == 3) {
    lens_class = "full-frame/normal";
    copies.assign(3, P);
    schemes.no_scale_local_global(copies[0]);
    // Arms the kVcPenalty term: a tilt scale above 2000 can then raise the residual to the
    // panorama height, which makes this copy unlikely to win.
    copies[1].vc_free_pose = 1;
    schemes.scale_local_global(copies[1]);
    schemes.full_frame(copies[2]);
  } else if (P.image_type == 0 || P.image_type == 1) {
    lens_class = "full-circle/drum fisheye";
    copies.assign(4, P);
    schemes.basic_global(copies[0]);
    schemes.no_scale_local_global(copies[1]);
    schemes.scale_local_global(copies[2]);
    schemes.scale_mixed_local_global(copies[3]);
  } else {
    return true;
  }
  for (const OptimizerParams& c : copies) residuals.push_back(c.vc_residual);
  const int32_t slot = ChooseVcSlot(P.image_type, residuals);
  std::printf("\t[viewpoint correction, %s] slot %d, residual %f\n", lens_class, slot,
              static_cast<double>(residuals[static_cast<size_t>(slot)]));
  P = std::move(copies[static_cast<size_t>(slot)]);
  // Slot 2 is the full-frame scheme only for types 2 and 3; for 0 and 1 it is scale local-global,
  // hence the test of the type as well.
  P.vc_free_pose = ((P.image_type == 2 || P.image_type == 3) && slot == 2) ? 0 : 1;
  return true;
}
