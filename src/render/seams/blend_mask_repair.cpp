/*
 * Classifies every pixel of a map by how many blend masks own it, then gives unowned but covered
 * pixels to one of the photos that cover them. CheckBlendMasks writes the map and the fills read
 * it, so it has to run first. Both fills use the same pass loop, FillMissed, and differ only in
 * the function that picks among several candidates. A fill changes the blend masks but not the
 * map, which is out of date afterwards until CheckBlendMasks runs again.
 */
#include "render/seams/blend_mask_repair.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include <vigra/numerictraits.hxx>

namespace VQ::Render {

namespace {

// Larger images pass, because the loops run over the map's size only.
template <class Image>
void RequireCovers(const std::vector<Image>& images, int w, int h, const char* what) {
  for (const Image& img : images)
    if (img.width() < w || img.height() < h)
      throw std::invalid_argument(std::string(what) + " smaller than the bad-pixel map");
}

// The pixel loops index every image by map coordinates without a test of their own, so this comes
// before them. In CheckBlendMasks it also has to stay outside the OpenMP loop, since an exception
// may not leave a parallel region.
template <class T>
void RequireMasks(const std::vector<vigra::BasicImage<T>>& reference,
                  const std::vector<vigra::BasicImage<T>>& blend, const vigra::BasicImage<T>& map) {
  if (reference.size() != blend.size())
    throw std::invalid_argument("blend-mask check: reference and blend masks differ in number");
  RequireCovers(reference, map.width(), map.height(), "a reference mask");
  RequireCovers(blend, map.width(), map.height(), "a blend mask");
}

struct Point {
  int x, y;
};

// The passes both fills share. choose(p, candidates) names the winner among several
// candidates, or -1 to leave the point for a later pass.
template <class T, class Choose>
bool FillMissed(const std::vector<vigra::BasicImage<T>>& reference,
                const vigra::BasicImage<T>& badMap, std::vector<vigra::BasicImage<T>>& blend,
                const Choose& choose) {
  const T full = vigra::NumericTraits<T>::max();
  const int w = badMap.width(), h = badMap.height();
  std::vector<Point> missed;
  // The map is read just once, in row order; redundant pixels hold half and are not collected.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (badMap(x, y) == full) missed.push_back({x, y});
  const int before = static_cast<int>(missed.size());

  const int n = static_cast<int>(reference.size());
  std::vector<int> candidates;
  candidates.reserve(std::size_t(n));
  bool assigned = true;
  // Each further pass needs an assignment in the one before, so the list shrinks and the loop
  // ends. With the mask vote, take missed pixels x = 1..3 in a single row, covered by two photos,
  // one of which owns only x = 4 and the other nothing nearby: the first pass fills 3, the second
  // 2, the third 1. With the owner at x = 0 instead, one pass fills all three.
  while (!missed.empty() && assigned) {
    assigned = false;
    std::size_t kept = 0;
    for (std::size_t k = 0; k < missed.size(); ++k) {
      const Point p = missed[k];
      candidates.clear();
      // Reference masks do not change, so a point with one candidate is settled in the first pass,
      // and a point with none stays missed to the end.
      for (int i = 0; i < n; ++i)
        if (reference[std::size_t(i)](p.x, p.y) == full) candidates.push_back(i);
      int winner = -1;
      if (candidates.size() == 1)
        winner = candidates[0];
      else if (candidates.size() > 1)
        winner = choose(p, candidates);
      if (winner < 0) {
        // Compacts the list in place: kept never exceeds k, so no unread point is overwritten.
        missed[kept++] = p;
        continue;
      }
      // Written at once, so points later in the same pass already count this pixel in their vote.
      blend[std::size_t(winner)](p.x, p.y) = full;
      assigned = true;
    }
    missed.resize(kept);
  }

  std::printf("\t\t[the bad_pts_nums are [%d->%d] after the Fill oper\n]", before,
              static_cast<int>(missed.size()));
  return missed.empty();
}

}  // namespace

template <class T>
bool CheckBlendMasks(const std::vector<vigra::BasicImage<T>>& reference,
                     const std::vector<vigra::BasicImage<T>>& blend, vigra::BasicImage<T>& badMap) {
  RequireMasks(reference, blend, badMap);
  const T full = vigra::NumericTraits<T>::max();
  // 127 or 32767, distinct from both 0 and full, so one map can tell the two kinds of bad pixel
  // apart.
  const T half = T(full / 2);
  const int w = badMap.width(), h = badMap.height();
  const std::size_t n = reference.size();
  bool missed = false, redundant = false;
#pragma omp parallel for schedule(static) reduction(|| : missed, redundant)
  // Each row writes only its own part of the map, and the reduction merges the threads' flags.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int owners = 0;
      // Only the exact full value counts as ownership; 254 in an 8-bit mask does not.
      for (std::size_t i = 0; i < n; ++i) owners += blend[i](x, y) == full;
      T v = 0;
      if (owners > 1) {
        v = half;
        redundant = true;
      } else if (owners == 0) {
        // The reference masks decide only when nobody owns the pixel: covered means missed,
        // uncovered stays 0 and is good.
        for (std::size_t i = 0; i < n; ++i)
          if (reference[i](x, y) == full) {
            v = full;
            missed = true;
            break;
          }
      }
      badMap(x, y) = v;
    }
  }
  if (missed) std::printf("\t\t[BAD BLEND_MASK]missed!\n");
  if (redundant) std::printf("\t\t[BAD BLEND_MASK]redundant!\n");
  return missed || redundant;
}

template <class T>
bool FillMissedFromMasks(const std::vector<vigra::BasicImage<T>>& reference,
                         const vigra::BasicImage<T>& badMap,
                         std::vector<vigra::BasicImage<T>>& blend) {
  RequireMasks(reference, blend, badMap);
  const T full = vigra::NumericTraits<T>::max();
  const int w = badMap.width(), h = badMap.height();
  return FillMissed(reference, badMap, blend, [&](Point p, const std::vector<int>& candidates) {
    int best = -1, bestVotes = 0;
    for (int c : candidates) {
      const vigra::BasicImage<T>& mask = blend[std::size_t(c)];
      int votes = 0;
      for (int y = p.y - 1; y <= p.y + 1; ++y)
        for (int x = p.x - 1; x <= p.x + 1; ++x)
          if (x >= 0 && y >= 0 && x < w && y < h && mask(x, y) == full) ++votes;
      // The strict comparison gives ties to the lowest photo index and refuses zero votes: votes
      // 3, 5, 5 pick the second candidate, while 0, 0 returns -1 and the point waits for a
      // neighbour to be filled.
      if (votes > bestVotes) {
        best = c;
        bestVotes = votes;
      }
    }
    return best;
  });
}

template <class T>
bool FillMissedFromImages(const std::vector<vigra::BasicImage<T>>& reference,
                          const std::vector<vigra::BasicImage<vigra::RGBValue<T>>>& photos,
                          const vigra::BasicImage<T>& badMap,
                          std::vector<vigra::BasicImage<T>>& blend) {
  RequireMasks(reference, blend, badMap);
  if (photos.size() != reference.size())
    throw std::invalid_argument("blend-mask fill: photos and masks differ in number");
  const int w = badMap.width(), h = badMap.height();
  RequireCovers(photos, w, h, "a photo");
  const T full = vigra::NumericTraits<T>::max();
  const float F = static_cast<float>(full);
  auto luminance = [](const vigra::RGBValue<T>& c) {
    return 0.299f * float(c[0]) + 0.587f * float(c[1]) + 0.114f * float(c[2]);
  };
  return FillMissed(reference, badMap, blend, [&](Point p, const std::vector<int>& candidates) {
    int best = -1;
    float bestScore = -1.0f;
    for (int c : candidates) {
      const vigra::BasicImage<T>& mask = blend[std::size_t(c)];
      const vigra::BasicImage<vigra::RGBValue<T>>& photo = photos[std::size_t(c)];
      const float l0 = luminance(photo(p.x, p.y));
      int owned = 0, diagonal = 0;
      float step = 0.0f;
      for (int y = p.y - 1; y <= p.y + 1; ++y)
        for (int x = p.x - 1; x <= p.x + 1; ++x) {
          if (x < 0 || y < 0 || x >= w || y >= h || mask(x, y) != full) continue;
          ++owned;
          // Only diagonal neighbours measure the smoothness.
          if (x != p.x && y != p.y) {
            step += std::fabs(luminance(photo(x, y)) - l0);
            ++diagonal;
          }
        }
      // Skips candidates whose owned neighbours are all straight ones, which also avoids a
      // division by zero.
      if (owned == 0 || diagonal == 0) continue;
      // Neighbour count times closeness in brightness. In 8 bits, 3 owned neighbours with diagonal
      // steps 10 and 20 score 3 * (255 - 15) = 720, and 2 owned with a mean step of 5 score 2 *
      // 250 = 500, so the first wins.
      const float score = float(owned) * std::fabs(F - step / float(diagonal));
      if (score > bestScore) {
        best = c;
        bestScore = score;
      }
    }
    // A score of 0, from a mean step of the whole sample range, does not win either; the point
    // waits.
    return bestScore > 0.0f ? best : -1;
  });
}

// The template bodies live in this file, so a further sample type needs a line here and a matching
// extern line in the header.
VQ_BLEND_MASK_REPAIR_INSTANCES(, vigra::UInt8)
VQ_BLEND_MASK_REPAIR_INSTANCES(, vigra::UInt16)

}  // namespace VQ::Render
