/*
 * Finds the orientation of the images of a panorama from their control points and drops image
 * pairs whose matches contradict the others. RunBadMatchStage writes the task as a script, parses
 * it into an OptProblem and runs the optimizer; if the errors are large, FindBadMatches solves
 * each pair alone and chains the pair rotations to see which pairs disagree. The points of
 * rejected pairs are erased and the stage starts over with the rest. After that come the lens
 * passes, the levelling and the filling of the result lists. Angles are in degrees, except for the
 * axis angles, which are in radians.
 */
#include "optimizer/bad_match.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "optimizer/global_lens.h"
#include "optimizer/levelling.h"
#include "optimizer/lmdif.h"
#include "optimizer/script_io.h"
#include "optimizer/script_parser.h"
#include "optimizer/script_writer.h"
#include "panocoordstrans/rotation.h"
#include "velquin/optimize/optimizer_params.h"

namespace {

constexpr double kPi = 3.141592653589793;

double DegToRad(double x) { return x * 2.0 * kPi / 360.0; }

// Lets a list be shorter than the image count: a negative or too large index gives the fallback.
// The fallback must have the element type exactly, 0.0f for float lists, or T cannot be deduced.
template <class T>
T At(const std::vector<T>& list, int32_t i, T fallback) {
  return (i >= 0 && static_cast<size_t>(i) < list.size()) ? list[i] : fallback;
}

// The order within a pair does not matter: (2, 5) and (5, 2) are the same pair.
bool SamePair(const ImagePair& p, int32_t a, int32_t b) {
  return (p.first == a && p.second == b) || (p.first == b && p.second == a);
}

// For a rotation matrix the transpose is the inverse, which is how PropagatePairRotations undoes a
// rotation.
RotationMatrix Transposed(const RotationMatrix& r) {
  RotationMatrix t;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t.m[i][j] = r.m[j][i];
  return t;
}

RotationMatrix FromDegrees(double yaw, double pitch, double roll) {
  return RotationMatrix::FromYawPitchRoll(DegToRad(yaw), DegToRad(pitch), DegToRad(roll));
}

// A parameter set that only measures errors: lens type, panorama size and the points.
OptimizerParams ErrorProbe(const OptimizerParams& params, std::vector<ImageMatch> points) {
  OptimizerParams g;
  g.image_type = params.image_type;
  g.control_points = std::move(points);
  g.pano_width = params.pano_width;
  g.pano_height = params.pano_height;
  return g;
}

// Adds one entry per image to each list, in image order. It clears nothing, so the caller has to
// empty the lists first, or old and new entries would mix.
void AppendResults(OptimizerParams& p, const OptProblem& problem) {
  for (const OptImage& im : problem.images) {
    p.res_a.push_back(static_cast<float>(im.a()));
    p.res_b.push_back(static_cast<float>(im.b()));
    p.res_c.push_back(static_cast<float>(im.c()));
    p.res_d.push_back(static_cast<float>(im.hshift[0]));
    p.res_e.push_back(static_cast<float>(im.vshift[0]));
    p.res_roll.push_back(static_cast<float>(im.roll));
    p.res_pitch.push_back(static_cast<float>(im.pitch));
    p.res_yaw.push_back(static_cast<float>(im.yaw));
    p.res_hfov.push_back(static_cast<float>(im.hfov));
  }
}

// Means of the points between image 0 and image 1: (x, y) in image 0 and (X, Y) in image 1.
void MeanPairPoints(const OptimizerParams& params, double mean[4]) {
  double sum[4] = {0, 0, 0, 0};
  int count = 0;
  for (const ImageMatch& m : params.control_points) {
    // Only points stored in the order (0, 1) are counted.
    if (m.image1 != 0 || m.image2 != 1) continue;
    sum[0] += m.x1;
    sum[1] += m.y1;
    sum[2] += m.x2;
    sum[3] += m.y2;
    ++count;
  }
  // Without such points the means are 0, which avoids a division by zero.
  for (int k = 0; k < 4; ++k) mean[k] = count > 0 ? sum[k] / count : 0.0;
}

// Whether the control points of images 0 and 1 still run horizontally after levelling
// (used for circular and drum fisheyes).
bool HorizontalCheck(const OptimizerParams& params, const OptImage& first, double yaw,
                     double pitch, double roll) {
  ImagePose pose;
  pose.pano_width = params.pano_width;
  pose.pano_height = params.pano_height;
  pose.lens_type = params.image_type;
  pose.width = first.width;
  pose.height = first.height;
  pose.a = static_cast<float>(first.a());
  pose.b = static_cast<float>(first.b());
  pose.c = static_cast<float>(first.c());
  pose.d = static_cast<float>(first.hshift[0]);
  pose.e = static_cast<float>(first.vshift[0]);
  pose.hfov = static_cast<float>(first.hfov);
  pose.yaw = static_cast<float>(yaw);
  pose.pitch = static_cast<float>(pitch);
  pose.roll = static_cast<float>(roll);
  // Both mean points, the one in image 1 included, are mapped through the single pose built above.
  double mean[4];
  MeanPairPoints(params, mean);
  double x1, y1, x2, y2;
  pose.MapToPano(mean[0], mean[1], x1, y1);
  pose.MapToPano(mean[2], mean[3], x2, y2);
  const float R = static_cast<float>(std::atan2(y1 - y2, x1 - x2)) * static_cast<float>(180.0 / kPi);
  std::printf("\t[control points horizontal angle after straightening] %f deg\n", R);
  // A mapped offset of 100 across and 5 down is 2.9 degrees and passes; 100 across and 10 down is
  // 5.7 degrees and fails. The sign of the horizontal offset counts too: a reversed one gives an
  // angle near 180.
  if (std::fabs(R) >= 5.0f) {
    std::printf("\t[horizontal angle exceeds the limit, the straightening is not accepted]\n");
    return false;
  }
  return true;
}

}  // namespace

// The anchor gets a full line with all its start values; the other images are linked to it. The
// anchor index must be valid, which RunBadMatchStage checks beforehand. An unknown image type
// returns false and leaves both strings as they were.
bool BuildOrientationScript(const OptimizerParams& p, std::string& script, std::string& cp_block) {
  const int32_t format = ScriptFormatCode(p.image_type);
  if (format < 0) {
    std::printf("no valid img type\n");
    return false;
  }
  const int32_t n = p.image_count, a = p.anchor_image;
  script = PanoScriptLine(p.pano_width, p.pano_height);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t w = At(p.image_widths, k, 0), h = At(p.image_heights, k, 0);
    if (k == a) {
      script += FullImageScriptLine(w, h, format, At(p.start_yaw, k, 0.0f),
                                    At(p.start_pitch, k, 0.0f), At(p.start_roll, k, 0.0f),
                                    At(p.start_hfov, k, 0.0f), At(p.start_a, k, 0.0f),
                                    At(p.start_b, k, 0.0f), At(p.start_c, k, 0.0f),
                                    At(p.start_d, k, 0.0f), At(p.start_e, k, 0.0f));
    } else {
      const double own = At(p.start_hfov, k, 0.0f);
      // An image gets a field of view of its own only if it differs from the anchor's.
      const bool differs = std::fabs(own - static_cast<double>(At(p.start_hfov, a, 0.0f))) > 1e-7;
      script += LinkedImageScriptLine(w, h, format, a, differs, own);
    }
  }
  // The point lines are also handed back separately, because the lens passes take them as a block.
  // The string is reused from round to round, hence the clearing.
  cp_block.clear();
  for (const ImageMatch& m : p.control_points)
    cp_block += ControlPointScriptLine(m.image1, m.image2, m.x1, m.y1, m.x2, m.y2);
  script += cp_block;
  // Lists the angles to be solved, leaving out the anchor so that it stays fixed as the reference.
  // With 3 images and anchor 1 the line reads "v y0 p0 r0 y2 p2 r2 ".
  script += "v ";
  for (int32_t k = 0; k < n; ++k)
    if (k != a) AppendFormat(script, "y%d p%d r%d ", k, k, k);
  script += "\n";
  return true;
}

// Writes a script for two images alone, numbered 0 and 1 whatever their numbers in the panorama.
// The sizes come from the images themselves, the start values from entry 0 of the lists. Image 0
// stays fixed and only the three angles of image 1 are solved.
bool BuildPairScript(const OptimizerParams& p, const ImagePair& pair,
                     const std::vector<ImageMatch>& points, std::string& script) {
  const int32_t format = ScriptFormatCode(p.image_type);
  if (format < 0) {
    std::printf("no valid img type\n");
    return false;
  }
  script = PanoScriptLine(p.pano_width, p.pano_height);
  script += FullImageScriptLine(At(p.image_widths, pair.first, 0),
                                At(p.image_heights, pair.first, 0), format,
                                At(p.start_yaw, 0, 0.0f), At(p.start_pitch, 0, 0.0f),
                                At(p.start_roll, 0, 0.0f), At(p.start_hfov, 0, 0.0f),
                                At(p.start_a, 0, 0.0f), At(p.start_b, 0, 0.0f),
                                At(p.start_c, 0, 0.0f), At(p.start_d, 0, 0.0f),
                                At(p.start_e, 0, 0.0f));
  script += LinkedImageScriptLine(At(p.image_widths, pair.second, 0),
                                  At(p.image_heights, pair.second, 0), format, 0, false, 0.0);
  for (const ImageMatch& m : points) script += ControlPointScriptLine(0, 1, m.x1, m.y1, m.x2, m.y2);
  AppendFormat(script, "v y%d p%d r%d \n", 1, 1, 1);
  return true;
}

// True means that the script was valid and the optimizer ran, not that the fit is good;
// FindBadMatches judges that from the errors.
bool SolveImagePair(OptProblem& problem, const ImagePair& pair,
                    const std::vector<ImageMatch>& points, const OptimizerParams& params) {
  std::string script;
  if (!BuildPairScript(params, pair, points, script)) return false;
  if (ParseOptimizerScript(script, problem) != 0) {
    std::printf("\t[opt error reason] pair (%d,%d) script does not parse\n", pair.first,
                pair.second);
    return false;
  }
  RunOptimizer(problem);
  return true;
}

// Angle in radians between two viewing directions given in degrees. Roll is absent because turning
// about the axis does not move it. Yaws of 0 and 90 at pitch 0 give a dot product of 0 and so
// about 1.571.
float AxisAngle(double yaw1, double pitch1, double yaw2, double pitch2) {
  auto axis = [](double yaw, double pitch) {
    const double y = DegToRad(yaw), p = DegToRad(pitch);
    Vector3 v{std::cos(y) * std::cos(p), std::sin(y) * std::cos(p), std::sin(p)};
    NormalizeVector(v);
    return v;
  };
  const double dot = DotProduct(axis(yaw1, pitch1), axis(yaw2, pitch2));
  // Unit vectors' dot product can round just outside [-1, 1].
  return static_cast<float>(std::acos(std::max(-1.0, std::min(1.0, dot))));
}

// Starts from the two solved poses of one pair and reaches the other images through pairs that
// share an image with those already placed, so all results are in the frame of the start pair.
// good, solutions and axis_angles must run in parallel. A start index out of range, a start pair
// with an invalid image number, or pairs that do not all connect give a list with nothing placed
// and no disagreeing pairs.
std::vector<ChainedAngles> PropagatePairRotations(int32_t image_count, int32_t start,
                                                  const std::vector<ImagePair>& good,
                                                  const std::vector<PairSolution>& solutions,
                                                  const std::vector<float>& axis_angles,
                                                  std::vector<ImagePair>& disagreeing) {
  disagreeing.clear();
  const size_t count = image_count > 0 ? static_cast<size_t>(image_count) : 0;
  std::vector<ChainedAngles> placed(count);
  auto valid = [count](int32_t i) { return i >= 0 && static_cast<size_t>(i) < count; };
  if (start < 0 || static_cast<size_t>(start) >= good.size()) return placed;

  std::vector<bool> counted(count, false);
  // Number of distinct valid images named in the pairs. Images without a pair are not counted;
  // otherwise the loop below could not reach its goal.
  size_t to_place = 0;
  for (const ImagePair& p : good) {
    for (int32_t i : {p.first, p.second}) {
      if (valid(i) && !counted[static_cast<size_t>(i)]) {
        counted[static_cast<size_t>(i)] = true;
        ++to_place;
      }
    }
  }

  auto place = [&](int32_t i, double y, double p, double r) {
    ChainedAngles& c = placed[static_cast<size_t>(i)];
    c.placed = true;
    c.yaw = y;
    c.pitch = p;
    c.roll = r;
  };
  const ImagePair& s = good[static_cast<size_t>(start)];
  const float* sa = solutions[static_cast<size_t>(start)].angles;
  if (!valid(s.first) || !valid(s.second)) return std::vector<ChainedAngles>(count);
  place(s.first, sa[0], sa[1], sa[2]);
  place(s.second, sa[3], sa[4], sa[5]);
  // A pair of an image with itself places one image, not two.
  size_t placed_count = s.first == s.second ? 1 : 2;

  // Each pass either places an image or gives up, so the loop ends. With pairs (2,3), (1,2), (0,1)
  // and the last as start, the first pass places image 2 through (1,2), and the second places
  // image 3 through (2,3).
  while (placed_count < to_place) {
    size_t placed_now = 0;
    for (size_t k = 0; k < good.size(); ++k) {
      const ImagePair& pr = good[k];
      if (!valid(pr.first) || !valid(pr.second)) continue;
      const bool a = placed[static_cast<size_t>(pr.first)].placed;
      const bool b = placed[static_cast<size_t>(pr.second)].placed;
      // Both placed: nothing to add, and the check after the loop compares them. Neither placed: a
      // later pass may reach them.
      if (a == b) continue;
      const int32_t known = a ? pr.first : pr.second;
      const int32_t other = a ? pr.second : pr.first;
      const float* ang = solutions[k].angles;
      const float* sp = a ? ang : ang + 3;
      const float* so = a ? ang + 3 : ang;
      const ChainedAngles& P = placed[static_cast<size_t>(known)];
      // Undoes the known image's rotation within the pair, then applies its rotation in the chain.
      // This carries the pair's frame into the common one, so the other image's pair angles can be
      // converted with the same matrix.
      const RotationMatrix r = RotationMatrix::Multiply(
          FromDegrees(P.yaw, P.pitch, P.roll), Transposed(FromDegrees(sp[0], sp[1], sp[2])));
      double y = so[0], p = so[1], q = so[2];
      RotationMatrix::ApplyToAngles(r, 1, &y, &p, &q);
      place(other, y, p, q);
      ++placed_now;
      ++placed_count;
    }
    // No pair touches the placed images any more although some are still missing, so the pairs
    // fall into separate groups and no common frame exists.
    if (placed_now == 0) return std::vector<ChainedAngles>(count);
  }

  // 40 degrees, in radians like the axis angles.
  const float limit = static_cast<float>(40.0 * kPi / 180.0);
  for (size_t k = 0; k < good.size(); ++k) {
    const ImagePair& pr = good[k];
    if (!valid(pr.first) || !valid(pr.second)) continue;
    const ChainedAngles& a = placed[static_cast<size_t>(pr.first)];
    const ChainedAngles& b = placed[static_cast<size_t>(pr.second)];
    const float chained = AxisAngle(a.yaw, a.pitch, b.yaw, b.pitch);
    // Pairs whose two images were both reached through other pairs get their first check here. If
    // a pair alone gave 30 degrees and the chain gives 75, the difference of 45 makes it disagree.
    if (std::fabs(chained - axis_angles[k]) > limit) disagreeing.push_back(pr);
  }
  return placed;
}

// Tries each good pair as the start and picks the one that leaves the fewest disagreeing pairs.
// Starts without any are passed over, whether all pairs agreed or the chain failed to connect, as
// the two look alike here. If that covers all starts, the result is false and index is -1.
bool FindLeastBadPair(int32_t image_count, const std::vector<ImagePair>& good,
                      const std::vector<PairSolution>& solutions,
                      const std::vector<float>& axis_angles, int32_t& index) {
  index = -1;
  size_t fewest = 0;
  for (size_t i = 0; i < good.size(); ++i) {
    std::vector<ImagePair> bad;
    PropagatePairRotations(image_count, static_cast<int32_t>(i), good, solutions, axis_angles, bad);
    if (bad.empty()) continue;
    std::printf("\t bad_match ");
    for (const ImagePair& p : bad) std::printf("(%d,%d) ", p.first, p.second);
    std::printf("\n ");
    // A start with as many disagreeing pairs as there are images, or more, cannot be chosen. Ties
    // keep the earlier one: with 5 images and counts of 3, 0, 2, 2 the index is 2.
    if (bad.size() < static_cast<size_t>(image_count) && (index < 0 || bad.size() < fewest)) {
      index = static_cast<int32_t>(i);
      fewest = bad.size();
    }
  }
  if (index < 0) return false;
  const ImagePair& p = good[static_cast<size_t>(index)];
  std::printf("*least_bad_match_ref_pair[%d](%d,%d)*\n", index, p.first, p.second);
  return true;
}

// Returns true if no pair is bad, and then writes the chained angles into problem; otherwise
// problem is left alone and bad_pairs names the offenders. Pairs are dropped in two steps: first
// those that fail on their own, then those that contradict the chain built from the rest.
bool FindBadMatches(OptProblem& problem, const OptimizerParams& params,
                    std::vector<ImagePair>& bad_pairs) {
  bad_pairs.clear();
  std::vector<ImagePair> groups;
  std::vector<std::vector<ImageMatch>> group_points;
  // Collects the points by image pair in either order, in order of first appearance, so each pair
  // is solved and reported once.
  for (const ImageMatch& m : params.control_points) {
    size_t g = 0;
    while (g < groups.size() && !SamePair(groups[g], m.image1, m.image2)) ++g;
    if (g == groups.size()) {
      groups.emplace_back(m.image1, m.image2);
      group_points.emplace_back();
    }
    group_points[g].push_back(m);
  }

  std::vector<ImagePair> good;
  std::vector<PairSolution> solutions;
  std::vector<float> axis_angles;
  for (size_t g = 0; g < groups.size(); ++g) {
    OptProblem pair_problem;
    // A pair that cannot be set up counts as bad.
    if (!SolveImagePair(pair_problem, groups[g], group_points[g], params)) {
      bad_pairs.push_back(groups[g]);
      continue;
    }
    // The pair problem knows its images as 0 and 1, so the points need those numbers for the error
    // measurement. This is a copy; the real numbers remain in groups[g].
    std::vector<ImageMatch> renumbered = group_points[g];
    for (ImageMatch& m : renumbered) {
      m.image1 = 0;
      m.image2 = 1;
    }
    OptimizerParams probe = ErrorProbe(params, std::move(renumbered));
    pair_problem.CopyToParams(probe);
    probe.ComputeControlPointErrors();
    const OptImage& a = pair_problem.images[0];
    const OptImage& b = pair_problem.images[1];
    const float G = AxisAngle(a.yaw, a.pitch, b.yaw, b.pitch);
    // A mean error of 25 with a standard error of 30 adds up to 55 and fails. So does a pair whose
    // axes are less than 0.4 radians, about 23 degrees, apart.
    if (probe.all_std_error + probe.all_mean_error > 50.0f || G < 0.4f) {
      bad_pairs.push_back(groups[g]);
      continue;
    }
    // The three lists grow together, because PropagatePairRotations looks them up with one index.
    good.push_back(groups[g]);
    PairSolution s;
    const double v[6] = {a.yaw, a.pitch, a.roll, b.yaw, b.pitch, b.roll};
    for (int k = 0; k < 6; ++k) s.angles[k] = static_cast<float>(v[k]);
    solutions.push_back(s);
    axis_angles.push_back(G);
  }

  std::vector<ChainedAngles> chained;
  if (!good.empty()) {
    int32_t s = -1;
    FindLeastBadPair(params.image_count, good, solutions, axis_angles, s);
    std::vector<ImagePair> disagreeing;
    // When no least bad start was found, s is -1 and the first good pair is used as the start.
    chained = PropagatePairRotations(params.image_count, std::max(s, 0), good, solutions,
                                     axis_angles, disagreeing);
    bad_pairs.insert(bad_pairs.end(), disagreeing.begin(), disagreeing.end());
  }

  if (bad_pairs.empty()) {
    std::printf("\t **no bad match exist!**\n");
    // Images that were not placed keep the angles they came with. If the pairs did not connect,
    // that is all of them.
    for (size_t i = 0; i < chained.size() && i < problem.images.size(); ++i) {
      if (!chained[i].placed) continue;
      problem.images[i].yaw = chained[i].yaw;
      problem.images[i].pitch = chained[i].pitch;
      problem.images[i].roll = chained[i].roll;
    }
    return true;
  }
  for (const ImagePair& p : bad_pairs) std::printf("\t **final bad_match[%d,%d]**\n ", p.first, p.second);
  return false;
}

// Direction from the mean point in image 0 to the one in image 1, folded so that 90 means side by
// side and 0 or 180 means one above the other. The image centre cancels out of both differences.
// Without points both are 0 and the result is 90.
float MaxVerticalProjectionAngle(const OptimizerParams& params) {
  double mean[4];
  MeanPairPoints(params, mean);
  const double cx = At(params.image_widths, 0, 0) * 0.5;
  const double cy = At(params.image_heights, 0, 0) * 0.5;
  const float dy = static_cast<float>(-(mean[3] - cy) + (mean[1] - cy));
  const float dx = static_cast<float>((mean[2] - cx) - (mean[0] - cx));
  float I = std::atan2(dy, dx) * static_cast<float>(57.29577951308232);
  // An angle of 0 gives -90 and then 90; -90 gives 180; -45 gives 225, then 45. The result lies
  // between 0 and 180.
  if (I < 0.0f) {
    I += 270.0f;
  } else {
    I -= 90.0f;
  }
  if (I > 180.0f) I -= 180.0f;
  return std::fabs(I);
}

// Each round solves all images together and, if the errors are large, looks for bad pairs. A new
// round begins only after points were erased, so the loop ends. The returns inside the loop leave
// the result lists untouched. control_points and bad_match_pairs keep their changes after the
// call.
bool OptimizerParams::RunBadMatchStage() {
  OptProblem E;
  std::string cp_block;
  for (;;) {
    const int32_t n = image_count, a = anchor_image;
    if (a < 0 || a > n - 1) {
      std::printf("no valid ref img was provided!\n");
      return false;
    }
    std::string script;
    if (!BuildOrientationScript(*this, script, cp_block)) return false;
    // Kept in a member because the levelling check near the end depends on it.
    script_format = ScriptFormatCode(image_type);
    if (ParseOptimizerScript(script, E) != 0) {
      // Nothing was solved: keep the result set and report the failure errors.
      std::printf("\t[opt error reason] orientation script does not parse\n");
      all_std_error = static_cast<float>(pano_width);
      all_mean_error = static_cast<float>(pano_width / 2.0);
      return false;
    }

    // Given angles replace the solving: neither the optimizer nor the pair check runs. An image
    // beyond the end of one of these lists keeps its parsed angle.
    if (!robust_yaw.empty()) {
      std::printf("\t[get optimize (y,p,r) from robust init values...]\n");
      for (int32_t k = 0; k < E.image_count(); ++k) {
        OptImage& im = E.images[static_cast<size_t>(k)];
        im.yaw = At(robust_yaw, k, static_cast<float>(im.yaw));
        im.pitch = At(robust_pitch, k, static_cast<float>(im.pitch));
        im.roll = At(robust_roll, k, static_cast<float>(im.roll));
      }
      break;
    }
    std::printf("\t[execute local optimization, optimize (y,p,r)...]\n");
    RunOptimizer(E);
    // A value below 1 turns off the pair check, and the joint solution goes straight to the final
    // stage.
    if (bad_match_check < 1) break;

    // Measured on a separate parameter set, so the errors and result lists of this object do not
    // change yet.
    OptimizerParams G = ErrorProbe(*this, control_points);
    E.CopyToParams(G);
    G.ComputeControlPointErrors();
    std::printf("\t*[local optimization error(global strategy)]mean:%f,std_error:%f*\n",
                G.all_mean_error, G.all_std_error);
    // Accepted when neither error exceeds 15; a single larger one is enough to start the pair
    // check.
    if (!(G.all_mean_error > 15.0f) && !(G.all_std_error > 15.0f)) break;

    std::printf("\t*[bad global strategy error,try to use local strategy]\n");
    // A copy, because FindBadMatches may overwrite the angles while the joint solution in E is
    // still needed for the comparison below.
    OptProblem B = E;
    std::vector<ImagePair> bad;
    FindBadMatches(B, *this, bad);
    if (!bad.empty()) {
      std::vector<ImagePair> remaining;
      for (const ImagePair& p : bad) {
        // Pairs listed as good matches, in either order, are never dropped, whatever the check
        // says.
        const bool confirmed = std::any_of(good_match_pairs.begin(), good_match_pairs.end(),
                                           [&](const std::pair<int32_t, int32_t>& g) {
                                             return SamePair(g, p.first, p.second);
                                           });
        if (confirmed) {
          std::printf("skip bad_match[%d,%d](confirmed good match)\n", p.first, p.second);
        } else {
          remaining.push_back(p);
        }
      }
      if (!remaining.empty()) {
        control_points.erase(
            std::remove_if(control_points.begin(), control_points.end(),
                           [&](const ImageMatch& m) {
                             return std::any_of(remaining.begin(), remaining.end(),
                                                [&](const ImagePair& p) {
                                                  return SamePair(p, m.image1, m.image2);
                                                });
                           }),
            control_points.end());
        // Added to what is already there, so the list gathers the rejected pairs of all rounds.
        bad_match_pairs.insert(bad_match_pairs.end(), remaining.begin(), remaining.end());
        if (control_points.empty()) return false;
        // Solves again from a new script, since the rejected points had also distorted the joint
        // solution.
        continue;
      }
    }

    OptimizerParams L = ErrorProbe(*this, control_points);
    B.CopyToParams(L);
    L.ComputeControlPointErrors();
    std::printf("\t*[local optimization error(local strategy)]mean:%f,std_error:%f*\n",
                L.all_mean_error, L.all_std_error);
    // The chained angles win only if their summed error is strictly smaller: 20 + 18 against 9 + 6
    // takes B. If all bad pairs were confirmed good, B still has the angles of E and E stays.
    if (G.all_mean_error + G.all_std_error > L.all_mean_error + L.all_std_error) {
      std::printf("\t\t*[revise the local opt res!]*\n");
      E = B;
    }
    break;
  }

  // Final stage: lens passes, levelling, result set, range and errors.
  OptProblem C;
  // cp_block belongs to the last script built, and no points were erased after that, so it matches
  // control_points.
  const bool lens_ok = SolveGlobalLensPasses(E, *this, cp_block, C);

  // Emptied only now that there is something to put in, because AppendResults and the loop at the
  // end add to the lists.
  for (auto* l : {&res_a, &res_b, &res_c, &res_d, &res_e, &res_yaw, &res_pitch, &res_roll,
                  &res_hfov, &res_tilt_x, &res_tilt_y, &res_tilt_z, &res_tilt_scale,
                  &res_trans_x, &res_trans_y, &res_trans_z})
    l->clear();

  if (lens_ok) {
    const int32_t n = C.image_count();
    std::vector<double> yaw(static_cast<size_t>(n)), pitch(static_cast<size_t>(n)),
        roll(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
      yaw[static_cast<size_t>(k)] = C.images[static_cast<size_t>(k)].yaw;
      pitch[static_cast<size_t>(k)] = C.images[static_cast<size_t>(k)].pitch;
      roll[static_cast<size_t>(k)] = C.images[static_cast<size_t>(k)].roll;
    }
    const float V = MaxVerticalProjectionAngle(*this);
    std::printf("*[max vertical projection angle] %f deg*\n", V);
    StraightenPanorama(n, yaw.data(), pitch.data(), roll.data());
    // How far the line between the matches is from running sideways: 0 is level, 90 is upright.
    const float D = std::fabs(V - 90.0f);
    bool rejected = false;
    // V = 5 gives D = 85, so with more than two images the straightened angles are rejected.
    if (D >= 80.0f && n > 2) {
      std::printf("\t[the images may have been rotated before straightening, the straightening "
                  "result is not accepted]\n");
      rejected = true;
    } else if (script_format == 2 && D >= 10.0f && n > 0 &&
               !HorizontalCheck(*this, C.images[0], yaw[0], pitch[0], roll[0])) {
      rejected = true;
    }
    if (rejected && n > 0) {
      // Fallback levelling: centre on the first image, then roll everything by V - 90 degrees. V =
      // 5 gives a roll of -85, and V = 90 gives none.
      CentreFirstImage(n, yaw.data(), pitch.data(), roll.data());
      const RotationMatrix r0 =
          RotationMatrix::FromYawPitchRoll(0.0, 0.0, -DegToRad(90.0 - static_cast<double>(V)));
      RotationMatrix::ApplyToAngles(r0, n, yaw.data(), pitch.data(), roll.data());
    }
    max_vertical_angle = V;
    for (int32_t k = 0; k < n; ++k) {
      C.images[static_cast<size_t>(k)].yaw = yaw[static_cast<size_t>(k)];
      C.images[static_cast<size_t>(k)].pitch = pitch[static_cast<size_t>(k)];
      C.images[static_cast<size_t>(k)].roll = roll[static_cast<size_t>(k)];
    }
    AppendResults(*this, C);
  } else {
    std::printf("\t[global optimization failed, the local optimization result is taken as the "
                "global result]\n");
    // The locally solved angles still fill the lists, but the method returns false, so a false
    // result does not mean that the lists are empty.
    AppendResults(*this, E);
  }

  tilt_enabled = 0;
  translation_enabled = 0;
  // Gives each image fixed tilt and translation entries, matching the two switches set to 0 above.
  for (int32_t k = 0; k < E.image_count(); ++k) {
    res_tilt_x.push_back(0.0f);
    res_tilt_y.push_back(0.0f);
    res_tilt_z.push_back(0.0f);
    res_tilt_scale.push_back(1.0f);
    res_trans_x.push_back(0.0f);
    res_trans_y.push_back(0.0f);
    res_trans_z.push_back(0.0f);
  }
  // The errors come last, so that they are computed after the centring.
  CentreSphericalRange();
  ComputeControlPointErrors();
  return lens_ok;
}
