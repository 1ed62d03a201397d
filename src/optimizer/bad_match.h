#pragma once
// The bad-match stage (OptimizerParams::RunBadMatchStage, defined in bad_match.cpp) and what
// it is made of: the orientation and pair scripts, the per-pair solves, the chaining of pair
// solutions into one set of orientations, and the search for the start pair that contradicts
// the fewest others. Angles are degrees, axis angles radians.
//
// Threads: the alignment job's; every function works on the data it is given.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/image_match.h"
#include "optimizer/opt_problem.h"

struct OptimizerParams;

using ImagePair = std::pair<int32_t, int32_t>;

// Yaw, pitch, roll of a pair's first image, then of its second, from its two-image solve.
struct PairSolution {
  float angles[6] = {0, 0, 0, 0, 0, 0};
};

// An image's place in a chained set: its orientation once placed.
struct ChainedAngles {
  bool placed = false;
  double yaw = 0, pitch = 0, roll = 0;
};

// The orientation script of the whole set (anchor fixed, every other image's yaw, pitch and
// roll free) and its control-point block. False (and "no valid img type") for a lens type
// outside 0..3.
bool BuildOrientationScript(const OptimizerParams& params, std::string& script,
                            std::string& cp_block);

// The script of one pair, its points written from image 0 to image 1.
bool BuildPairScript(const OptimizerParams& params, const ImagePair& pair,
                     const std::vector<ImageMatch>& points, std::string& script);

// Writes, parses and solves the pair's script into `problem`. False for an invalid lens type
// or a script that does not parse.
bool SolveImagePair(OptProblem& problem, const ImagePair& pair,
                    const std::vector<ImageMatch>& points, const OptimizerParams& params);

// Angle in radians between the optical axes of two orientations (degrees).
float AxisAngle(double yaw1, double pitch1, double yaw2, double pitch2);

// Places every image of the good pairs by chaining the pair solutions from pair `start`, and
// lists the good pairs whose axis angle in the chain differs from their own by more than 40
// degrees. Nothing is placed and nothing listed when the pairs do not connect.
std::vector<ChainedAngles> PropagatePairRotations(int32_t image_count, int32_t start,
                                                  const std::vector<ImagePair>& good,
                                                  const std::vector<PairSolution>& solutions,
                                                  const std::vector<float>& axis_angles,
                                                  std::vector<ImagePair>& disagreeing);

// The first start pair whose chain lists the fewest (at least one, fewer than the image
// count) disagreeing pairs; false and -1 when there is none.
bool FindLeastBadPair(int32_t image_count, const std::vector<ImagePair>& good,
                      const std::vector<PairSolution>& solutions,
                      const std::vector<float>& axis_angles, int32_t& index);

// Solves every pair alone and lists the pairs that fail their own solve or contradict the
// chain. True when none is listed; `problem`'s orientations are then the chained ones.
bool FindBadMatches(OptProblem& problem, const OptimizerParams& params,
                    std::vector<ImagePair>& bad_pairs);

// Angle of the mean line between image 0's and image 1's control points, folded to
// [0, 180] degrees (90 for a horizontal line).
float MaxVerticalProjectionAngle(const OptimizerParams& params);
