#pragma once
// Match points of the project: the point pairs of one photo pair in shown pixels of the two
// photos, as the user placed them or the alignment found them. Plain values; any thread, one
// at a time per object.
#include <cstdint>
#include <string>
#include <vector>

struct MatchPoint {
  double Left_X = 0, Left_Y = 0;    // on the pair's left photo
  double Right_X = 0, Right_Y = 0;  // on the right photo
  int32_t SysOrUser = 0;            // 0 found by the automatic matching, 1 placed by the user
  float Dist = 0;  // the pair's error from the last alignment (-1 rejected, 0 unknown)
};

// The match points of one unordered photo pair, stored under the names it was first set with.
struct ImagePairMatches {
  std::string LeftFileName;
  std::string RightFileName;
  std::vector<MatchPoint> Points;
};
