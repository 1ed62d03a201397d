#pragma once
// Match points of the project and control points of the alignment, and the connectivity of
// the photo set.
//
// Coordinate spaces of a photo (image indices are positions in the enabled-photo list):
//   source     shown pixels of the photo (orientation applied); stored match points use them
//   optimiser  x = xs - vx + ml, y = ys - vy + mt with (vx, vy) the top-left of the photo's
//              valid rectangle and (ml, mt) the left and top crop offsets of its feature set;
//              a circular or drum fisheye is seen as the square around its image circle
//   link       x = xs - vx, y = ys - vy; only counted, never optimised
// For a normal photo used whole the three coincide.
//
// Every operation that reads match points throws std::runtime_error "image name error" when
// the data model does not know a photo. Threads: the caller's; MapMatchesToFisheye runs an
// OpenMP loop of its own. The model is used by the calling thread only.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "datamodel/data_model.h"
#include "datamodel/image_match.h"
#include "datamodel/records.h"
#include "velquin/optimize/optimizer_params.h"

using ImageIndexPair = std::pair<int, int>;

// Control points in optimiser coordinates for every pair (i < j) outside `exclusion`, every
// stored point included.
void CollectAllControlPoints(const std::vector<SourceImage>& images,
                             const std::vector<int32_t>& exclusion, const DataModel& model,
                             std::vector<ImageMatch>& out);

// Usable points (both ends inside their valid rectangles) in link coordinates for every pair,
// and the pairs whose stored entry leaves fewer than 3 of them (an empty entry included).
// With `skip_excluded` the pairs touching `exclusion` are passed over.
void CollectLinkControlPoints(const std::vector<SourceImage>& images,
                              const std::vector<int32_t>& exclusion, const DataModel& model,
                              std::vector<ImageMatch>& points, std::vector<ImageIndexPair>& weak,
                              bool skip_excluded);

// Usable points between every photo and the photo reference[0], in optimiser coordinates,
// user flag set; the reference is always the second image of a record.
void CollectControlPoints(const std::vector<SourceImage>& images,
                          const std::vector<int32_t>& reference, std::vector<ImageMatch>& out,
                          const DataModel& model);

// Writes the automatic matches (user flag clear) back as match points, keeping the user's.
// A pair with 3 or more user points keeps its stored list unless the new matching found more
// points than it held automatic ones. Pairs touching `shift_list` are not written; every
// other pair is, and a pair where nothing remains loses its record. `distances` (may be null)
// gives each match's Dist by position.
void StoreMatchPoints(const std::vector<SourceImage>& images,
                      const std::vector<int32_t>& shift_list,
                      const std::vector<ImageMatch>& matches, const std::vector<float>* distances,
                      DataModel& model);

// Converts matches found on fisheye feature images into optimiser coordinates in place. Each
// end uses its own photo's sizes and swap flag.
void MapMatchesToFisheye(const std::vector<SourceImage>& images,
                         std::vector<ImageMatch>& matches, const DataModel& model);

// Appends to `out` the candidates that join a photo looking up or down (|pitch| >= 70
// degrees in P's results) to one near the horizon (|pitch| < 30).
void CollectCeilFloorMatches(const OptimizerParams& P, const std::vector<ImageMatch>& candidates,
                             std::vector<ImageMatch>& out);

// The connectivity report of the enabled photos: groups of photos joined by linked pairs,
// pairs with too few usable points, and photos in no linked pair.
void ComputeConnectInfo(const DataModel& model, std::vector<std::vector<int32_t>>& groups,
                        std::vector<ImageIndexPair>& weak, std::vector<int32_t>& orphaned);

// The photos linked to photo k, each once.
std::vector<int32_t> GetAdjacentImages(int32_t k, const DataModel& model);

// Groups of the photos joined by `pairs`, in the order the photos are reached.
void BuildImageGroups(int32_t n, const std::vector<ImageIndexPair>& pairs,
                      const std::vector<int32_t>& orphaned,
                      std::vector<std::vector<int32_t>>& groups);

// ---- Small list helpers ----
inline bool ListContains(const std::vector<int32_t>& list, int32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}
// The elements of `a` that are not in `b`, in order.
inline std::vector<int32_t> ListDifference(const std::vector<int32_t>& a,
                                           const std::vector<int32_t>& b) {
  std::vector<int32_t> out;
  for (int32_t v : a) {
    if (!ListContains(b, v)) out.push_back(v);
  }
  return out;
}
// Equal counts and every element of `a` found in `b`.
inline bool SameIntSet(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
  if (a.size() != b.size()) return false;
  return std::all_of(a.begin(), a.end(), [&](int32_t v) { return ListContains(b, v); });
}
