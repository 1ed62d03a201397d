/*
 * Turns stored match points into records for the optimiser and the connectivity check, writes
 * automatic matches back to the data model, and groups photos by their links. The collectors visit
 * photo pairs, read each through ReadPair and shift the points by the photo's valid rectangle and,
 * for the optimiser, its crop offsets; StoreMatchPoints undoes that shift. ComputeConnectInfo runs
 * the chain from link points through CheckImageConnectivity to BuildImageGroups. Records name
 * photos by position, so an index has meaning just for the photo list it was made from. The
 * collectors append to their output and do not clear it.
 */
#include "velquin/optimize/control_points.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "features/feature_image.h"
#include "ransac/ransac.h"

namespace {

// Where a photo's content lies and where its crop square starts, for coordinate changes.
struct PhotoFrame {
  ImageRect valid;
  int32_t ml = 0, mt = 0;  // left and top crop offsets (0 without a feature set)
};

PhotoFrame FrameOf(const SourceImage& image, const DataModel& model) {
  PhotoFrame f;
  f.valid = image.GetValidRect();
  FeatureSize source, work;
  // Starts at zero so that a photo without a feature set gets no crop shift.
  int32_t offsets[4] = {0, 0, 0, 0};
  int32_t turned = 0;
  model.GetFeatureImageSize(image.FileName, source, work, offsets, turned);
  // Element 0 is the left offset and element 2 the top one; the other two are not needed here.
  f.ml = offsets[0];
  f.mt = offsets[2];
  return f;
}

// Computed once per photo, since the pair loops would otherwise repeat the model lookup for every
// partner.
std::vector<PhotoFrame> FramesOf(const std::vector<SourceImage>& images, const DataModel& model) {
  std::vector<PhotoFrame> frames;
  frames.reserve(images.size());
  for (const SourceImage& s : images) frames.push_back(FrameOf(s, model));
  return frames;
}

// The stored points of the pair; false when it has no entry.
bool ReadPair(const DataModel& model, const SourceImage& a, const SourceImage& b,
              std::vector<MatchPoint>& points) {
  // Callers reuse one vector across pairs, so the previous pair's points must go first.
  points.clear();
  // Negative means an unknown photo name and throws; 1 means the pair has an entry; any other
  // result counts as no entry.
  const int32_t r = model.GetMatchPoints(a.FileName, b.FileName, points);
  if (r < 0) throw std::runtime_error("image name error");
  return r == 1;
}

// Fractions are cut before the test, so 99.9 is judged as pixel 99 and -0.4 as pixel 0.
bool Inside(const ImageRect& r, double x, double y) {
  // Truncation toward zero, as the points are counted on whole pixels.
  return r.Contains(static_cast<int32_t>(std::trunc(x)), static_cast<int32_t>(std::trunc(y)));
}

ImageMatch MakeRecord(int32_t i, int32_t j, double x1, double y1, double x2, double y2,
                      bool user) {
  ImageMatch m;
  m.image1 = i;
  m.image2 = j;
  m.x1 = x1;
  m.y1 = y1;
  m.x2 = x2;
  m.y2 = y2;
  m.user_flag = user;
  m.weight = 1.0f;
  return m;
}

int32_t Count(const std::vector<SourceImage>& images) {
  return static_cast<int32_t>(images.size());
}

}  // namespace

void CollectAllControlPoints(const std::vector<SourceImage>& images,
                             const std::vector<int32_t>& exclusion, const DataModel& model,
                             std::vector<ImageMatch>& out) {
  const std::vector<PhotoFrame> f = FramesOf(images, model);
  const int32_t n = Count(images);
  std::vector<MatchPoint> points;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = i + 1; j < n; ++j) {
      // Tested by position in `images`, before the model is asked for the pair.
      if (ListContains(exclusion, i) || ListContains(exclusion, j)) continue;
      if (!ReadPair(model, images[i], images[j], points)) continue;
      const PhotoFrame &a = f[i], &b = f[j];
      for (const MatchPoint& p : points) {
        // For example Left_X 500 with a valid rectangle starting at 40 and a left crop offset of
        // 12 gives 500 - 40 + 12 = 472. Points outside the valid rectangle are kept, unlike in the
        // two collectors below.
        out.push_back(MakeRecord(i, j, p.Left_X - a.valid.x + a.ml, p.Left_Y - a.valid.y + a.mt,
                                 p.Right_X - b.valid.x + b.ml, p.Right_Y - b.valid.y + b.mt,
                                 p.SysOrUser == 1));
      }
    }
  }
}

void CollectLinkControlPoints(const std::vector<SourceImage>& images,
                              const std::vector<int32_t>& exclusion, const DataModel& model,
                              std::vector<ImageMatch>& out, std::vector<ImageIndexPair>& weak,
                              bool skip_excluded) {
  const int32_t n = Count(images);
  std::vector<ImageRect> valid;
  for (const SourceImage& s : images) valid.push_back(s.GetValidRect());
  std::vector<MatchPoint> points;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = i + 1; j < n; ++j) {
      // Without `skip_excluded` the exclusion list has no effect.
      if (skip_excluded && (ListContains(exclusion, i) || ListContains(exclusion, j))) continue;
      // A pair without an entry is passed over here and so is not reported as weak; weak means
      // that an entry exists but holds too little.
      if (!ReadPair(model, images[i], images[j], points)) continue;
      const ImageRect &a = valid[i], &b = valid[j];
      int counted = 0;
      for (const MatchPoint& p : points) {
        if (!Inside(a, p.Left_X, p.Left_Y) || !Inside(b, p.Right_X, p.Right_Y)) continue;
        out.push_back(MakeRecord(i, j, p.Left_X - a.x, p.Left_Y - a.y, p.Right_X - b.x,
                                 p.Right_Y - b.y, p.SysOrUser == 1));
        ++counted;
      }
      // With 5 stored points of which 2 lie inside, the pair is weak, yet those 2 points are
      // already in `out`.
      if (points.empty() || counted < 3) weak.emplace_back(i, j);
    }
  }
}

void CollectControlPoints(const std::vector<SourceImage>& images,
                          const std::vector<int32_t>& reference, std::vector<ImageMatch>& out,
                          const DataModel& model) {
  if (reference.empty()) return;
  const int32_t r = reference[0];
  const int32_t n = Count(images);
  // An empty or out-of-range reference leaves `out` as it was.
  if (r < 0 || r >= n) return;
  const std::vector<PhotoFrame> f = FramesOf(images, model);
  const PhotoFrame& fr = f[r];
  std::vector<MatchPoint> points;
  for (int32_t i = 0; i < n; ++i) {
    if (i == r) continue;
    // The pair is asked for as (i, r) even when i > r, and the Left fields are then read as photo
    // i's end.
    if (!ReadPair(model, images[i], images[r], points)) continue;
    const PhotoFrame& fi = f[i];
    for (const MatchPoint& p : points) {
      if (!Inside(fi.valid, p.Left_X, p.Left_Y) || !Inside(fr.valid, p.Right_X, p.Right_Y))
        continue;
      // The user flag is set whatever SysOrUser says, so StoreMatchPoints would skip these records
      // if it were given them.
      out.push_back(MakeRecord(i, r, p.Left_X - fi.valid.x + fi.ml, p.Left_Y - fi.valid.y + fi.mt,
                               p.Right_X - fr.valid.x + fr.ml, p.Right_Y - fr.valid.y + fr.mt,
                               true));
    }
  }
}

void StoreMatchPoints(const std::vector<SourceImage>& images,
                      const std::vector<int32_t>& shift_list,
                      const std::vector<ImageMatch>& matches, const std::vector<float>* distances,
                      DataModel& model) {
  const int32_t n = Count(images);
  if (n < 2) return;
  // Pair (a, b), a < b, at position a * n + b.
  std::vector<std::vector<MatchPoint>> fresh(static_cast<size_t>(n) * static_cast<size_t>(n));
  const std::vector<PhotoFrame> f = FramesOf(images, model);
  // The inverse of the shift in CollectAllControlPoints: 472 - 12 + 40 gives 500 again. Photos
  // whose type is neither 0 nor 1 keep their coordinates unchanged.
  auto to_source = [&](int32_t i, double& x, double& y) {
    const int32_t type = images[i].Info.Type;
    if (type != 0 && type != 1) return;
    x = x - f[i].ml + f[i].valid.x;
    y = y - f[i].mt + f[i].valid.y;
  };
  for (size_t k = 0; k < matches.size(); ++k) {
    const ImageMatch& m = matches[k];
    // The user's points are read back from the model further down; taking them from here too would
    // store them twice.
    if (m.user_flag) continue;
    int32_t a = m.image1, b = m.image2;
    double x1 = m.x1, y1 = m.y1, x2 = m.x2, y2 = m.y2;
    // The coordinates swap along with the indices, so Left belongs to the lower index. Afterwards
    // a <= b, which is why checking a from below and b from above covers both ends.
    if (a > b) {
      std::swap(a, b);
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    // A record naming a photo outside the list, or one photo twice, belongs to no pair.
    if (a < 0 || b >= n || a == b) continue;
    to_source(a, x1, y1);
    to_source(b, x2, y2);
    MatchPoint p;
    p.Left_X = x1;
    p.Left_Y = y1;
    p.Right_X = x2;
    p.Right_Y = y2;
    p.SysOrUser = 0;
    // Looked up by the position in `matches`, skipped records included, so `distances` has to run
    // parallel to the unfiltered list. A missing value becomes 0.
    p.Dist = (distances && k < distances->size()) ? (*distances)[k] : 0.0f;
    fresh[static_cast<size_t>(a) * n + b].push_back(p);
  }

  std::vector<MatchPoint> stored;
  for (int32_t a = 0; a < n; ++a) {
    for (int32_t b = a + 1; b < n; ++b) {
      // A pair passed over here keeps its record in the model untouched, even when new matches
      // were gathered for it.
      if (ListContains(shift_list, a) || ListContains(shift_list, b)) continue;
      ReadPair(model, images[a], images[b], stored);  // an absent entry reads as empty
      std::vector<MatchPoint> user;
      for (const MatchPoint& p : stored) {
        if (p.SysOrUser == 1) user.push_back(p);
      }
      std::vector<MatchPoint>& list = fresh[static_cast<size_t>(a) * n + b];
      const size_t stored_auto = stored.size() - user.size();
      if (user.size() < 3 || list.size() < stored_auto) {
        list.insert(list.end(), user.begin(), user.end());
      } else {
        list = stored;
      }
      // A pair left without points gets no record: an empty one would count as a weak pair in
      // the connectivity report although the photos never overlapped.
      if (list.empty())
        model.RemoveMatchPoints(images[a].FileName, images[b].FileName);
      else
        model.SetMatchPoints(images[a].FileName, images[b].FileName, list);
    }
  }
}

void MapMatchesToFisheye(const std::vector<SourceImage>& images,
                         std::vector<ImageMatch>& matches, const DataModel& model) {
  // The next line needs a first photo to read.
  if (matches.empty() || images.empty()) return;
  // The first photo's field of view is applied to the whole set, so the photos are taken to share
  // one lens setting.
  const double fov = VQ::Features::FeatureImageFov(images[0].Info);
  struct Sizes {
    FeatureSize region, work;
    int32_t swap = 0;
  };
  // Sizes are fetched before the parallel loop, which then reads this table and does not touch the
  // model.
  std::vector<Sizes> sizes(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    int32_t offsets[4] = {0, 0, 0, 0};
    model.GetFeatureImageSize(images[i].FileName, sizes[i].region, sizes[i].work, offsets,
                              sizes[i].swap);
  }
  const int32_t n = Count(images);
  auto map_end = [&](int32_t i, double& x, double& y) {
    // A record with an index outside the list keeps that end's coordinates.
    if (i < 0 || i >= n) return;
    const Sizes& s = sizes[static_cast<size_t>(i)];
    // Separate outputs keep x and y intact as inputs while the mapping writes its result.
    double ox = x, oy = y;
    // Each photo was unwrapped with its own swap flag, so its points go back with it.
    if (s.swap != 0) {
      VQ::Features::MapEquirectPointToFisheyeSwapped(
          x, y, static_cast<unsigned>(s.work.width), static_cast<unsigned>(s.work.height),
          static_cast<unsigned>(s.region.width), static_cast<unsigned>(s.region.height), fov, fov,
          ox, oy);
    } else {
      VQ::Features::MapEquirectPointToFisheye(
          x, y, static_cast<unsigned>(s.work.width), static_cast<unsigned>(s.work.height),
          static_cast<unsigned>(s.region.width), static_cast<unsigned>(s.region.height), fov, fov,
          ox, oy);
    }
    x = ox;
    y = oy;
  };
  const long count = static_cast<long>(matches.size());
#pragma omp parallel for schedule(static)
  // Each iteration changes just its own record, so the threads need no lock.
  for (long k = 0; k < count; ++k) {
    ImageMatch& m = matches[static_cast<size_t>(k)];
    map_end(m.image1, m.x1, m.y1);
    map_end(m.image2, m.x2, m.y2);
  }
}

void CollectCeilFloorMatches(const OptimizerParams& P, const std::vector<ImageMatch>& candidates,
                             std::vector<ImageMatch>& out) {
  // An index without a result reads as pitch 0, so it cannot count as steep but does count as
  // level when it is the partner.
  auto pitch = [&](int32_t i) {
    return (i >= 0 && static_cast<size_t>(i) < P.res_pitch.size())
               ? std::fabs(P.res_pitch[static_cast<size_t>(i)])
               : 0.0f;
  };
  for (int32_t i = 0; i < P.image_count; ++i) {
    // Written as a negation so that a NaN pitch is skipped too.
    if (!(pitch(i) >= 70.0f)) continue;
    for (const ImageMatch& m : candidates) {
      // One end must be steep and the other level, so a candidate matches for a single i and is
      // appended at most once. A pair at 80 and 75 degrees is left out.
      if ((m.image1 == i && pitch(m.image2) < 30.0f) || (m.image2 == i && pitch(m.image1) < 30.0f))
        out.push_back(m);
    }
  }
}

void BuildImageGroups(int32_t n, const std::vector<ImageIndexPair>& pairs,
                      const std::vector<int32_t>& orphaned,
                      std::vector<std::vector<int32_t>>& groups) {
  // Orphans count as placed, so the total reaches n once every photo is either grouped or
  // orphaned.
  auto total = [&] {
    size_t t = orphaned.size();
    for (const auto& g : groups) t += g.size();
    return t;
  };
  // The pointer leads into `groups` and is valid until the next push_back, so it must be used
  // before a group is added.
  auto find_group = [&](int32_t image) -> std::vector<int32_t>* {
    for (auto& g : groups) {
      if (ListContains(g, image)) return &g;
    }
    return nullptr;
  };
  // Adds the missing image of a pair that has exactly one image in the group.
  auto add_pair = [](std::vector<int32_t>& g, const ImageIndexPair& p) {
    const bool has_a = ListContains(g, p.first), has_b = ListContains(g, p.second);
    if (has_a && !has_b) {
      g.push_back(p.second);
      return true;
    }
    if (has_b && !has_a) {
      g.push_back(p.first);
      return true;
    }
    return false;
  };
  for (size_t k = 0; k < pairs.size(); ++k) {
    // Stops early once no photo is left to place; a negative n counts as 0 and ends the loop at
    // once.
    if (total() >= static_cast<size_t>(n > 0 ? n : 0)) break;
    const ImageIndexPair& p = pairs[k];
    std::vector<int32_t>* g = find_group(p.first);
    if (!g) g = find_group(p.second);
    if (g) {
      // Changes nothing when the group already holds both photos, as it does for pairs absorbed
      // while the group was grown below.
      add_pair(*g, p);
      continue;
    }
    std::vector<int32_t> fresh{p.first, p.second};
    // Repeats until a pass adds nothing, because a later pair can make an earlier one reachable.
    // With (0,1), (2,3), (1,2) the first pass adds 2 and the second adds 3, giving 0, 1, 2, 3.
    for (bool grew = true; grew;) {
      grew = false;
      // add_pair stands first in the expression; the other way round, the short circuit would skip
      // pairs once one had been added.
      for (size_t q = k + 1; q < pairs.size(); ++q) grew = add_pair(fresh, pairs[q]) || grew;
    }
    groups.push_back(std::move(fresh));
  }
}

void ComputeConnectInfo(const DataModel& model, std::vector<std::vector<int32_t>>& groups,
                        std::vector<ImageIndexPair>& weak, std::vector<int32_t>& orphaned) {
  std::vector<SourceImage> images;
  model.GetEnabledImages(images);
  std::vector<ImageMatch> points;
  // The empty exclusion list and false make every enabled photo take part.
  CollectLinkControlPoints(images, {}, model, points, weak, false);
  std::vector<ImageIndexPair> linked;
  std::vector<int> isolated;
  VQ::Ransac::CheckImageConnectivity(Count(images), points, linked, isolated);
  // Images of a pair linked only to each other are grouped, not orphaned.
  orphaned.clear();
  for (int i : isolated) {
    const bool in_pair = std::any_of(linked.begin(), linked.end(), [&](const ImageIndexPair& p) {
      return p.first == i || p.second == i;
    });
    if (!in_pair) orphaned.push_back(i);
  }
  // Must follow the orphan loop, since the size of `orphaned` decides when grouping may stop.
  // Groups already in `groups` are kept and counted, so pass it in empty for a fresh report.
  BuildImageGroups(Count(images), linked, orphaned, groups);
}

// k is a position in the enabled-photo list; one that occurs in no linked pair gives an empty
// result.
std::vector<int32_t> GetAdjacentImages(int32_t k, const DataModel& model) {
  std::vector<SourceImage> images;
  model.GetEnabledImages(images);
  std::vector<ImageMatch> points;
  std::vector<ImageIndexPair> weak;
  // Uses the same points and connectivity check as ComputeConnectInfo, so both agree on what is
  // linked. The whole set is collected again on each call, which makes calling this for every
  // photo costly.
  CollectLinkControlPoints(images, {}, model, points, weak, false);
  std::vector<ImageIndexPair> linked;
  std::vector<int> isolated;
  VQ::Ransac::CheckImageConnectivity(Count(images), points, linked, isolated);
  std::vector<int32_t> out;
  for (const ImageIndexPair& p : linked) {
    // k may be either end of a pair, so both sides are tested and the opposite photo is taken.
    if (p.first == k && !ListContains(out, p.second)) out.push_back(p.second);
    if (p.second == k && !ListContains(out, p.first)) out.push_back(p.first);
  }
  return out;
}
