#pragma once
// Filtering of candidate matches by RANSAC: a six-parameter affine model per photo pair, the
// pair's inliers thinned to a few well spread matches, removal of pairs whose points barely
// move compared with the other pairs, and a connectivity check over the kept pairs.
//
// Progress and reasons for rejection go to standard output as tab-indented lines.
// Threads: plain functions without shared state; any thread, any number at once.
#include <utility>
#include <vector>

#include "datamodel/image_match.h"

namespace VQ::Ransac {

// Filters `matches` (image indices 0..N-1) pair by pair into `kept` and `rejected` (both
// cleared first). height and width are the one image size used for every pair. Always true.
bool RansacFilterMatches(int N, const std::vector<ImageMatch>& matches,
                         std::vector<ImageMatch>& kept, std::vector<ImageMatch>& rejected,
                         int height, int width, float confidence, float inlierRatio,
                         float tolerance, bool strict);

// Number of RANSAC iterations for a confidence and an expected inlier ratio (573 for 0.99 and
// 0.2, 4602 for 0.99 and 0.1).
int RansacIterationCount(float confidence, float inlierRatio);

// Appends the inliers of the chosen affine model of one pair's matches to `inliers`. False
// only when the pair has fewer than 4 matches; true without inliers when no reliable model
// exists.
bool FitPairAffineRansac(const std::vector<ImageMatch>& pairMatches,
                         std::vector<ImageMatch>& inliers, int width, int height,
                         float inlierRatio, float confidence, float tolerance, bool strict);

// Reduces `matches` in place to at most `target` records spread over a grid laid on the
// image-1 positions; the bounding box starts from startMinimum.
void ThinMatchesOnGrid(std::vector<ImageMatch>& matches, int startMinimum, int target);

// Gaussian elimination with partial pivoting on a 6 x 7 augmented matrix (changed in place).
void SolveLinearSystem6(float system[6][7], float solution[6]);

// True when every image has a pair of 3 or more matches and the pairs link all N images into
// one group. linkedPairs receives the linked pairs (i < j), isolated the images without a
// linked pair or, when there are none such, the images of pairs linked to nothing else.
bool CheckImageConnectivity(int N, const std::vector<ImageMatch>& matches,
                            std::vector<std::pair<int, int>>& linkedPairs,
                            std::vector<int>& isolated);

// Depth-first walk from `image` over the adjacency lists, setting visited[i] for every image
// reached.
void MarkReachableImages(const std::vector<std::vector<int>>& adjacency,
                         std::vector<char>& visited, int image);

}  // namespace VQ::Ransac
