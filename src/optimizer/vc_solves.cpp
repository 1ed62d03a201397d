/*
 * Solves the pose, and in some variants the lens, of one image (P.vc_image) against the other
 * images of a panorama. Each SolveVc function passes its own spec to RunVcSolve, which builds a
 * script, sends it through a work file and the parser, runs the solver and copies the results into
 * the parameter lists. The spec decides the start values, the free keys, the pass limits and what
 * happens to the target angles. Solves share state through OptimizerParams: a kCurrent start line
 * continues from the values an earlier solve left there, so the order of calls matters.
 */
#include "optimizer/vc_solves.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "optimizer/lmdif.h"
#include "optimizer/script_io.h"
#include "optimizer/script_parser.h"
#include "optimizer/script_writer.h"
#include "panocoordstrans/panocoordstrans.h"
#include "panocoordstrans/rotation.h"
#include "platform/tempdir.h"
#include "velquin/optimize/optimizer_params.h"

using VQ::Camera::DegToRad;
using VQ::Camera::RadToDeg;

namespace {

// Bounds-checked read: a negative or too large index gives the fallback, which lets callers pass
// -1 for "no partner". The fallback must have the element type exactly (0.0f for a float list), or
// T cannot be deduced.
template <class T>
T At(const std::vector<T>& list, int32_t i, T fallback) {
  return (i >= 0 && static_cast<size_t>(i) < list.size()) ? list[static_cast<size_t>(i)] : fallback;
}

constexpr const char* kNoScaleKeys = "y p r TiX TiY TiZ TrX TrY TrZ";
constexpr const char* kScaleKeys = "y p r TiX TiY TiZ TiS TrX TrY TrZ";

// "key<k> " for every key of the space-separated list; TiS written last gets one more blank.
void AppendKeys(std::string& line, const char* keys, int32_t k) {
  // Keys "y p r" with k = 3 append "y3 p3 r3 ". The caller supplies the leading "v ".
  const char* p = keys;
  while (*p) {
    while (*p == ' ') ++p;
    const char* end = p;
    while (*end && *end != ' ') ++end;
    // Blanks at the end of the list leave an empty key; without this stop a bare image number
    // would be written.
    if (end == p) break;
    line.append(p, static_cast<size_t>(end - p));
    AppendFormat(line, "%d ", k);
    // True only when the list ends right after this key. TiS in the middle, as in kScaleKeys, gets
    // the normal single blank.
    const bool last = *end == '\0';
    if (last && end - p == 3 && std::strncmp(p, "TiS", 3) == 0) line += ' ';
    p = end;
  }
}

void AppendStartLine(std::string& s, const OptimizerParams& P, VcStartLine start, int32_t k,
                     float factor, float start_pitch) {
  const int32_t w = At(P.image_widths, k, 0), h = At(P.image_heights, k, 0);
  const int32_t f = P.script_format;
  const double t = factor;
  // Writes the line of the image being solved. "=0" links a value to image 0, a plain number is a
  // start value. The factor is used by kBasic for all tilts and translations, and by the two
  // free-lens starts for b alone; the other starts ignore it.
  switch (start) {
    case VcStartLine::kBasic:
      AppendFormat(s,
                   "i w%d h%d f%d y0 p%f r0 v=0 a=0  b=0 c=0 d=0 e=0  TiX%f TiY%f  TiZ%f  TiS1.0 "
                   "TrX%f  TrY%f  TrZ%f   \n",
                   w, h, f, static_cast<double>(start_pitch), t, t, t, t, t, t);
      break;
    case VcStartLine::kFreeLens:
    case VcStartLine::kFreeLensPitchDown:
      // The lens is written as numbers here because these solves free it; the field of view starts
      // from that of image 0, not of image k.
      AppendFormat(s,
                   "i w%d h%d f%d y0 %s r0 v%f a0.0  b%f c0.0 d0.1 e0.1  TiX0.1 TiY0.1 TiZ0.1 "
                   "TiS1.0 TrX0.1 TrY0.1 TrZ0.1 \n",
                   w, h, f, start == VcStartLine::kFreeLens ? "p0" : "p-90",
                   static_cast<double>(At(P.res_hfov, 0, 0.0f)), t);
      break;
    case VcStartLine::kZero:
      AppendFormat(s,
                   "i w%d h%d f%d y0 p0 r0 v=0 a=0 b=0 c=0 d=0 e=0 g=0 t=0 TiX0.0001 TiY0.0001 "
                   "TiZ0.0001 TiS1.0 TrX0.00001 TrY0.0001 TrZ0.0001 \n",
                   w, h, f);
      break;
    case VcStartLine::kCurrent:
      // Continues from the stored results of image k. A missing tilt scale falls back to 1, the
      // same start value the other tilt lines use, while everything else falls back to 0.
      AppendFormat(s,
                   "i w%d h%d f%d y%f p%f r%f v%f a%f  b%f c%f d%f e%f TiX%f TiY%f TiZ%f TiS%f "
                   "TrX%f TrY%f TrZ%f\n",
                   w, h, f, static_cast<double>(At(P.res_yaw, k, 0.0f)),
                   static_cast<double>(At(P.res_pitch, k, 0.0f)),
                   static_cast<double>(At(P.res_roll, k, 0.0f)),
                   static_cast<double>(At(P.res_hfov, k, 0.0f)),
                   static_cast<double>(At(P.res_a, k, 0.0f)),
                   static_cast<double>(At(P.res_b, k, 0.0f)),
                   static_cast<double>(At(P.res_c, k, 0.0f)),
                   static_cast<double>(At(P.res_d, k, 0.0f)),
                   static_cast<double>(At(P.res_e, k, 0.0f)),
                   static_cast<double>(At(P.res_tilt_x, k, 0.0f)),
                   static_cast<double>(At(P.res_tilt_y, k, 0.0f)),
                   static_cast<double>(At(P.res_tilt_z, k, 0.0f)),
                   static_cast<double>(At(P.res_tilt_scale, k, 1.0f)),
                   static_cast<double>(At(P.res_trans_x, k, 0.0f)),
                   static_cast<double>(At(P.res_trans_y, k, 0.0f)),
                   static_cast<double>(At(P.res_trans_z, k, 0.0f)));
      break;
    case VcStartLine::kForced:
      AppendFormat(s, "i w%d h%d f%d y0 p0 r0 v=0 a=0 b=0 c=0 d=0 e=0 g=0 t=0  \n", w, h, f);
      break;
  }
}

RotationMatrix Rotation(double yaw, double pitch, double roll) {
  // Takes degrees, as the script and the result lists hold them; the matrix class works in
  // radians.
  return RotationMatrix::FromYawPitchRoll(DegToRad(yaw), DegToRad(pitch), DegToRad(roll));
}

void ToDegrees(const RotationMatrix& m, double& yaw, double& pitch, double& roll) {
  m.ToYawPitchRoll(yaw, pitch, roll);
  yaw = RadToDeg(yaw);
  pitch = RadToDeg(pitch);
  roll = RadToDeg(roll);
}

// Solved values of every image into the result lists.
void ReadBack(const OptProblem& problem, OptimizerParams& P, const VcSolveSpec& spec, int32_t k) {
  // Must come first: the tilt and translation of image k are then written over whatever the copy
  // left in those lists.
  problem.CopyToParams(P);
  if (spec.forced) return;  // neutral tilt and translation, both flags 0
  // The check covers the problem's images only. The result lists are indexed directly, so they
  // must already hold an entry for k.
  if (k >= 0 && k < problem.image_count()) {
    const OptImage& im = problem.images[static_cast<size_t>(k)];
    const size_t i = static_cast<size_t>(k);
    P.res_tilt_x[i] = static_cast<float>(im.tilt_x);
    P.res_tilt_y[i] = static_cast<float>(im.tilt_y);
    P.res_tilt_z[i] = static_cast<float>(im.tilt_z);
    P.res_tilt_scale[i] = static_cast<float>(im.tilt_scale);
    P.res_trans_x[i] = static_cast<float>(im.trans_x);
    P.res_trans_y[i] = static_cast<float>(im.trans_y);
    P.res_trans_z[i] = static_cast<float>(im.trans_z);
  }
  P.tilt_enabled = 1;
  P.translation_enabled = 1;
}

}  // namespace

// The fields are name, script file, start line, free keys, partner used, verdict terms, target
// handling and forced. This spec and the next share a file name, so the later run replaces the
// earlier script.
const VcSolveSpec kSolveVcBasicGlobal = {
    "SolveVcBasicGlobal", "temp_vc_c_t.txt", VcStartLine::kBasic, kScaleKeys, false,
    kVcR | kVcM | kVcL1 | kVcL2 | kVcPenalty, VcTarget::kZero, false};
// TiS is not among the free keys, so the scale stays at the 1.0 of the start line and needs no
// penalty term.
const VcSolveSpec kSolveVcBasicGlobalNoScale = {
    "SolveVcBasicGlobalNoScale", "temp_vc_c_t.txt", VcStartLine::kBasic, kNoScaleKeys, false,
    kVcR | kVcM | kVcL1 | kVcL2, VcTarget::kZero, false};
// The leading "v" in the keys is the field of view, not the line letter: for image 2 the line
// begins "v v2 y2 p2". With the lens free, the verdict also limits the lens values and the tilt
// scale.
const VcSolveSpec kSolveVcFreeLens = {
    "SolveVcFreeLens", "temp_vc_scale.txt", VcStartLine::kFreeLens,
    "v y p r a b c d e TiX TiY TiZ TiS TrX TrY TrZ", false, kVcR | kVcM | kVcL1 | kVcL2 | kVcS,
    VcTarget::kUnchanged, false};
const VcSolveSpec kSolveVcFreeLensPitchDown = {
    "SolveVcFreeLensPitchDown", "temp_vc_scale.txt", VcStartLine::kFreeLensPitchDown,
    "v y p r a b c d e TiX TiY TiZ TiS TrX TrY TrZ", false, kVcR | kVcM, VcTarget::kUnchanged,
    false};
// The partner's yaw, pitch and roll are solved together with image k, so the remaining images have
// to be turned afterwards to follow the partner (kFromPartner).
const VcSolveSpec kSolveVcLocalNoScale = {
    "SolveVcLocalNoScale", "temp_vc_no_scale_local1.txt", VcStartLine::kZero, kNoScaleKeys, true,
    kVcR, VcTarget::kFromPartner, false};
const VcSolveSpec kSolveVcLocalScale = {
    "SolveVcLocalScale", "temp_vc_scale_local.txt", VcStartLine::kZero, kScaleKeys, true, kVcR,
    VcTarget::kFromPartner, false};
// kVcAlways accepts the solve whatever its residual; false then comes only from a script that
// could not be built, stored or parsed.
const VcSolveSpec kSolveVcLocalReferenceOnly = {
    "SolveVcLocalReferenceOnly", "temp_vc_no_scale_local2.txt", VcStartLine::kZero, kNoScaleKeys,
    false, kVcAlways, VcTarget::kZero, false};
// Starts from stored values, so the lists must hold a usable earlier result. The scale is written
// as stored but not freed.
const VcSolveSpec kSolveVcGlobalNoScale = {
    "SolveVcGlobalNoScale", "temp_vc_no_scale_g1_c.txt", VcStartLine::kCurrent, kNoScaleKeys,
    false, kVcR | kVcM, VcTarget::kUnchanged, false};
const VcSolveSpec kSolveVcGlobalScale = {
    "SolveVcGlobalScale", "temp_vc_scale_global.txt", VcStartLine::kCurrent, kScaleKeys, false,
    kVcR | kVcM | kVcPenalty, VcTarget::kUnchanged, false};
const VcSolveSpec kSolveVcGlobalMixed = {
    "SolveVcGlobalMixed", "temp_vc_no_scale_g2_c.txt", VcStartLine::kCurrent,
    "y p r TiX TiY TiZ TrX TrY TrZ TiS", false, kVcR | kVcM, VcTarget::kUnchanged, false};
const VcSolveSpec kSolveVcNoScale = {
    "SolveVcNoScale", "temp_vc_no_scale.txt", VcStartLine::kZero, kNoScaleKeys, false,
    kVcR | kVcM | kVcL1OrL2, VcTarget::kUnchanged, false};
// Frees only the orientation. Its start line has no tilt or translation keys, and ReadBack skips
// those values for a forced spec.
const VcSolveSpec kSolveVcForced = {
    "SolveVcForced", "temp_vc_no_scale_fc.txt", VcStartLine::kForced, "y p r", false, kVcF,
    VcTarget::kUnchanged, true};

bool BuildVcScript(OptimizerParams& P, const VcSolveSpec& spec, const std::string& cp_block,
                   float factor, float start_pitch, int32_t partner, std::string& script) {
  script = PanoScriptLine(P.pano_width, P.pano_height);
  // On this failure the script holds just the panorama line.
  if (P.image_type < 0 || P.image_type > 3) {
    std::printf("no valid img type\n");
    return false;
  }
  // Has to be set before the loop, since AppendStartLine takes the format from P.
  P.script_format = ScriptFormatCode(P.image_type);
  const int32_t k = P.vc_image;
  const int32_t q = spec.partner ? partner : -1;
  // Images are written in index order because links, free keys and control points refer to them by
  // position. Image k is tested first, so it gets its start line even if the partner has the same
  // number.
  for (int32_t i = 0; i < P.image_count; ++i) {
    const int32_t w = At(P.image_widths, i, 0), h = At(P.image_heights, i, 0);
    const double hfov = At(P.res_hfov, i, 0.0f), a = At(P.res_a, i, 0.0f),
                 b = At(P.res_b, i, 0.0f), c = At(P.res_c, i, 0.0f), d = At(P.res_d, i, 0.0f),
                 e = At(P.res_e, i, 0.0f);
    if (i == k) {
      AppendStartLine(script, P, spec.start, k, factor, start_pitch);
    } else if (i == q) {
      // The partner starts at orientation 0 but keeps its own lens. Its stored pose is not in the
      // script; RunVcSolve saves it to work out how far the partner moved.
      script += FullImageScriptLine(w, h, P.script_format, 0.0, 0.0, 0.0, hfov, a, b, c, d, e);
    } else {
      script += FullImageScriptLine(w, h, P.script_format, At(P.res_yaw, i, 0.0f),
                                    At(P.res_pitch, i, 0.0f), At(P.res_roll, i, 0.0f), hfov, a, b,
                                    c, d, e);
    }
  }
  script += cp_block;
  // Ends the last control point line if the block has no newline of its own; otherwise it adds an
  // empty line, which the parser ignores.
  script += "\n";
  std::string line = "v ";
  // Keeps the keys in ascending image order: k = 3 with partner 1 gives "v y1 p1 r1 y3 p3 r3 ...",
  // while k = 1 with partner 3 puts the partner last.
  if (q >= 0 && q < k) AppendKeys(line, "y p r", q);
  AppendKeys(line, spec.keys, k);
  if (q >= 0 && q >= k) AppendKeys(line, "y p r", q);
  script += line;
  script += "\n\n";
  return true;
}

void SetVcFailureResidual(OptimizerParams& P) {
  // Far beyond the pass limits: for a 4000 x 2000 panorama this stores residual 4000 and mean
  // 2000, against limits of 40 and 60.
  P.vc_residual = static_cast<float>(P.pano_width);
  P.vc_mean_error = static_cast<float>(P.pano_width / 2.0);
}

bool EvaluateVcVerdict(OptimizerParams& P, uint32_t terms) {
  if (terms & kVcAlways) return true;
  // The error limits scale with panorama height. At 2000 they are 40 for kVcR, 60 for kVcM and 100
  // for kVcF.
  const double H = P.pano_height;
  const int32_t k = P.vc_image;
  const double a = At(P.res_a, k, 0.0f), b = At(P.res_b, k, 0.0f), c = At(P.res_c, k, 0.0f);
  const double d = At(P.res_d, k, 0.0f), e = At(P.res_e, k, 0.0f);
  const double wk = At(P.image_widths, k, 0), hk = At(P.image_heights, k, 0);
  const double scale = At(P.res_tilt_scale, k, 1.0f);
  const bool l1 = std::fabs(a) <= 1.0 && std::fabs(b) <= 1.0 && std::fabs(c) <= 1.0;
  // The shift may reach a quarter of the image size, e.g. 1000 for an image 4000 wide.
  const bool l2 = std::fabs(d) <= 0.25 * wk && std::fabs(e) <= 0.25 * hk;
  bool ok = true;
  if (terms & kVcR) ok = ok && P.vc_residual <= 0.02 * H;
  if (terms & kVcM) ok = ok && P.vc_mean_error <= 0.03 * H;
  if (terms & kVcF) ok = ok && P.vc_residual <= 0.05 * H;
  if (terms & kVcL1) ok = ok && l1;
  if (terms & kVcL2) ok = ok && l2;
  if (terms & kVcL1OrL2) ok = ok && (l1 || l2);
  if (terms & kVcS) ok = ok && scale <= 2000.0;
  // Applies only if the other terms passed. Unlike kVcS, it also overwrites the residual with the
  // panorama height, so a caller comparing residuals sees a bad solve too.
  if ((terms & kVcPenalty) && ok && P.vc_free_pose == 1 && scale > 2000.0) {
    std::printf("\t[vc penalty] tilt scale %f\n", scale);
    P.vc_residual = static_cast<float>(H);
    return false;
  }
  return ok;
}

bool RunVcSolve(OptProblem& problem, OptimizerParams& P, const std::string& cp_block,
                const VcSolveSpec& spec, float factor, float start_pitch, int32_t partner) {
  const std::string path = VQ::Platform::WorkFilePath(P.work_folder, spec.file);
  std::string script;
  if (!BuildVcScript(P, spec, cp_block, factor, start_pitch, partner, script)) {
    // The incomplete script is still written out. The residual and mean error keep their previous
    // values on this path, so they say nothing about this call.
    WriteWorkFile(path, script);
    return false;
  }
  const int32_t k = P.vc_image;
  const int32_t q = spec.partner ? partner : -1;
  // Read before the solve, because ReadBack overwrites the result lists. Without a partner, q is
  // -1 and the angles are 0.
  const double old_y = At(P.res_yaw, q, 0.0f), old_p = At(P.res_pitch, q, 0.0f),
               old_r = At(P.res_roll, q, 0.0f);

  // The file is kept for inspection; the solver runs what was read back, and only when it is
  // exactly what was written.
  std::string text;
  if (!WriteWorkFile(path, script) || !ReadScriptFile(path, text) || text != script) {
    std::printf("\t[%s] script file %s unusable, not solved\n", spec.name, path.c_str());
    SetVcFailureResidual(P);
    return false;
  }
  // A failed parse leaves the problem partly filled, so it must not reach the solver or ReadBack.
  if (ParseOptimizerScript(text, problem) != 0) {
    std::printf("\t[%s] script does not parse, not solved\n", spec.name);
    SetVcFailureResidual(P);
    return false;
  }
  RunOptimizer(problem);
  ReadBack(problem, P, spec, k);

  double target[3] = {0, 0, 0};
  if (spec.target == VcTarget::kFromPartner && q >= 0 && q < problem.image_count()) {
    const OptImage& qi = problem.images[static_cast<size_t>(q)];
    // D is the turn that takes the partner from its old pose to its solved one (new times inverse
    // of old). Applying it to the other images keeps their orientation relative to the partner.
    // With yaw alone, a partner going from 30 to 10 gives D = -20, so an image at 50 moves to 30
    // and the target yaw becomes 20.
    const RotationMatrix D = RotationMatrix::Multiply(Rotation(qi.yaw, qi.pitch, qi.roll),
                                                      Rotation(old_y, old_p, old_r).Inverse());
    for (int32_t i = 0; i < problem.image_count(); ++i) {
      // These two were solved in the new frame already; turning them again would break their fit.
      if (i == k || i == q) continue;
      const size_t s = static_cast<size_t>(i);
      double y, p, r;
      ToDegrees(RotationMatrix::Multiply(D, Rotation(P.res_yaw[s], P.res_pitch[s], P.res_roll[s])),
                y, p, r);
      P.res_yaw[s] = static_cast<float>(y);
      P.res_pitch[s] = static_cast<float>(p);
      P.res_roll[s] = static_cast<float>(r);
    }
    ToDegrees(D.Inverse(), target[0], target[1], target[2]);
  }

  // Must follow the turning above, so that the errors belong to the final poses; the messages and
  // the verdict below depend on them.
  P.ComputeControlPointErrors();
  const double H = P.pano_height;
  if (spec.forced) {
    std::printf("\t[forced optimization] mean %f, std %f\n", P.vc_mean_error, P.vc_residual);
  } else if (P.vc_residual < 0.01 * H) {
    std::printf("\t*[%s] mean %f, std %f*\n", spec.name, P.vc_mean_error, P.vc_residual);
  } else {
    std::printf("\t[%s] mean %f, std %f\n", spec.name, P.vc_mean_error, P.vc_residual);
  }
  // Stored before the verdict, so the target changes even if the solve is then rejected. If
  // kFromPartner has no valid partner, zeros are stored.
  if (spec.target != VcTarget::kUnchanged) {
    P.target_yaw = target[0];
    P.target_pitch = target[1];
    P.target_roll = target[2];
  }
  // Comes last because the penalty may replace the residual; the message above shows the value
  // before that.
  return EvaluateVcVerdict(P, spec.verdict);
}

bool SolveVcBasicGlobal(OptProblem& problem, OptimizerParams& P, const std::string& cp_block,
                        float factor, float start_pitch) {
  return RunVcSolve(problem, P, cp_block, kSolveVcBasicGlobal, factor, start_pitch, -1);
}
bool SolveVcBasicGlobalNoScale(OptProblem& problem, OptimizerParams& P,
                               const std::string& cp_block, float factor, float start_pitch) {
  return RunVcSolve(problem, P, cp_block, kSolveVcBasicGlobalNoScale, factor, start_pitch, -1);
}
bool SolveVcFreeLens(OptProblem& problem, OptimizerParams& P, const std::string& cp_block,
                     float factor) {
  // The zero start pitch is not read: the free-lens start lines carry a fixed pitch of 0 or -90.
  return RunVcSolve(problem, P, cp_block, kSolveVcFreeLens, factor, 0.0f, -1);
}
bool SolveVcFreeLensPitchDown(OptProblem& problem, OptimizerParams& P,
                              const std::string& cp_block, float factor) {
  return RunVcSolve(problem, P, cp_block, kSolveVcFreeLensPitchDown, factor, 0.0f, -1);
}
bool SolveVcLocalNoScale(OptProblem& problem, OptimizerParams& P, const std::string& cp_block,
                         int32_t partner) {
  // The kZero start line reads neither factor nor start pitch, so both zeros are placeholders.
  return RunVcSolve(problem, P, cp_block, kSolveVcLocalNoScale, 0.0f, 0.0f, partner);
}
bool SolveVcLocalScale(OptProblem& problem, OptimizerParams& P, const std::string& cp_block,
                       int32_t partner) {
  return RunVcSolve(problem, P, cp_block, kSolveVcLocalScale, 0.0f, 0.0f, partner);
}
bool SolveVcLocalReferenceOnly(OptProblem& problem, OptimizerParams& P,
                               const std::string& cp_block) {
  return RunVcSolve(problem, P, cp_block, kSolveVcLocalReferenceOnly, 0.0f, 0.0f, -1);
}
bool SolveVcGlobalNoScale(OptProblem& problem, OptimizerParams& P, const std::string& cp_block) {
  return RunVcSolve(problem, P, cp_block, kSolveVcGlobalNoScale, 0.0f, 0.0f, -1);
}
bool SolveVcGlobalScale(OptProblem& problem, OptimizerParams& P, const std::string& cp_block) {
  return RunVcSolve(problem, P, cp_block, kSolveVcGlobalScale, 0.0f, 0.0f, -1);
}
bool SolveVcGlobalMixed(OptProblem& problem, OptimizerParams& P, const std::string& cp_block) {
  return RunVcSolve(problem, P, cp_block, kSolveVcGlobalMixed, 0.0f, 0.0f, -1);
}
bool SolveVcNoScale(OptProblem& problem, OptimizerParams& P, const std::string& cp_block) {
  return RunVcSolve(problem, P, cp_block, kSolveVcNoScale, 0.0f, 0.0f, -1);
}
bool SolveVcForced(OptProblem& problem, OptimizerParams& P, const std::string& cp_block) {
  // No factor, start pitch or partner plays a part here; the result is judged by the wider 5%
  // limit of kVcF alone.
  return RunVcSolve(problem, P, cp_block, kSolveVcForced, 0.0f, 0.0f, -1);
}
