#pragma once
// Candidate correspondences between all photos of an alignment run: one kd-tree over every
// photo's SIFT features, two nearest neighbours per feature among the unmatched features of
// the other photos, a distance-ratio test, at most 300 matches per photo pair and a 3% border.
//
// Threads: one call at a time per set list; the call runs OpenMP regions of its own.
#include <vector>

#include "datamodel/image_match.h"
#include "features/sift_feature.h"
#include "kdtreematch/kdtree.h"

namespace VQ::KdTree {

struct ImageFeatureSet {
  int image = 0;  // index of the photo within the run (0..N-1)
  std::vector<SiftFeature> features;
};

// A photo's features kept elsewhere (the data model's), matched without a copy.
struct FeatureSpan {
  int image = 0;
  const SiftFeature* features = nullptr;
  std::size_t count = 0;
};

constexpr int kMatchNeighbours = 2;
constexpr int kMatchMaxChecks = 96;
constexpr double kMatchRatio = 0.6;
constexpr int kMaxMatchesPerPair = 300;

// Appends the accepted matches of all pairs to `matches` (image1 < image2, in acceptance
// order). height and width give the border of every photo. False only for an empty list.
bool MatchFeaturesKdTree(const std::vector<ImageFeatureSet>& sets,
                         std::vector<ImageMatch>& matches, int height, int width);
// The same on features kept elsewhere.
bool MatchFeatureSpansKdTree(const std::vector<FeatureSpan>& sets,
                             std::vector<ImageMatch>& matches, int height, int width);

// Both points lie within [3%, 97%] of width and height.
bool MatchInsideBorder(const KdFeature& point1, const KdFeature& point2, int height, int width);

}  // namespace VQ::KdTree
