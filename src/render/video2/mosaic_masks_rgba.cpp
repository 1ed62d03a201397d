/*
 * Decides which of several overlapping RGBA images owns each pixel, by cutting a minimum-cost seam
 * through the overlap of every image pair. MosaicSeams::Update finds the overlaps and keeps one
 * label patch per pair, recutting only pairs with a changed image; Apply then uses the patches to
 * clear the losing image's mask. Clearing pair by pair can leave pixels without an owner, so Apply
 * checks the result and hands such pixels to a neighbouring owner. Alpha 255 means covered, and
 * the masks must claim each image's coverage before Apply runs.
 */
#include "render/video2/mosaic_masks_rgba.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "render/seams/grid_maxflow.h"

namespace VQ::Video {

namespace {

using VQ::Render::GridMaxFlow;

constexpr std::uint8_t kFull = 255;
// Marks of the check map. FillMissedBlendMasks acts on kMissed alone, so the two values must
// differ.
constexpr std::uint8_t kRedundant = 127;
constexpr std::uint8_t kMissed = 255;

std::size_t At(int x, int y, int width) { return std::size_t(y) * std::size_t(width) + x; }
std::uint8_t Alpha(const std::uint8_t* image, std::size_t o) { return image[o * 4 + 3]; }

// Strict on both axes: a box a single pixel wide or high counts as invalid, and Update makes no
// cut for it.
bool Valid(const IntRect& r) { return r.x0 < r.x1 && r.y0 < r.y1; }

// The margin of 3 brings in pixels beyond the overlap, where one image may stand alone and can
// anchor the cut. The corners are inclusive, hence the limits width - 1 and height - 1: columns 40
// to 98 of a 100 pixel wide image become 37 to 99.
IntRect Grown(const IntRect& r, int width, int height) {
  return IntRect{std::max(r.x0 - 3, 0), std::max(r.y0 - 3, 0), std::min(r.x1 + 3, width - 1),
                 std::min(r.y1 + 3, height - 1)};
}

void CheckImages(const RgbaImages& images, int width, int height) {
  if (width < 1 || height < 1)
    throw std::invalid_argument("mosaic masks: the working size is empty");
  for (const std::uint8_t* image : images)
    if (!image) throw std::invalid_argument("mosaic masks: an image is missing");
}

void CheckArguments(const RgbaImages& images, const ByteMasks& masks, int width, int height) {
  CheckImages(images, width, height);
  if (images.size() != masks.size())
    throw std::invalid_argument("mosaic masks: one mask per image is needed");
  for (const std::uint8_t* mask : masks)
    if (!mask) throw std::invalid_argument("mosaic masks: a mask is missing");
}

// Where a graph pixel lies relative to the two images.
enum PixelKind : std::uint8_t { kNeither = 0, kOnlyA = 1, kOnlyB = 2 };

}  // namespace

// The pixel positions are relative to rect. The cost is the same in both directions, which lets
// the caller use one value for an arc and its reverse.
int32_t SeamEdgeCostRGBA(const std::uint8_t* a, const std::uint8_t* b, int width, int height,
                         int x1, int y1, int x2, int y2, const IntRect& rect) {
  auto cost = [&](int x, int y, bool& valid) {
    x = std::clamp(x + rect.x0, 0, width - 1);
    y = std::clamp(y + rect.y0, 0, height - 1);
    const std::size_t o = At(x, y, width) * 4;
    valid = a[o + 3] != 0 && b[o + 3] != 0;
    const float dr = float(std::abs(int(a[o]) - int(b[o])));
    const float dg = float(std::abs(int(a[o + 1]) - int(b[o + 1])));
    const float db = float(std::abs(int(a[o + 2]) - int(b[o + 2])));
    // Truncated to an integer: colours that differ by 10 in red alone cost 2, so an edge between
    // two such pixels costs 2 + 2 + 1 = 5.
    return static_cast<int32_t>(0.299f * dr + 0.587f * dg + 0.114f * db);
  };
  bool valid1 = false, valid2 = false;
  const int32_t c1 = cost(x1, y1, valid1), c2 = cost(x2, y2, valid2);
  // The added 1 gives identical pixels a price too, so among perfect matches the shorter seam
  // wins. Infinite capacity keeps the seam from separating neighbours unless both images have some
  // alpha at both pixels.
  return valid1 && valid2 ? c1 + c2 + 1 : GridMaxFlow::kInfiniteCapacity;
}

namespace {

// The cut of `rect` into labels whose pixel (x, y) of the image is labels[(y - originY) * stride
// + x - originX].
void CutIntoLabels(const std::uint8_t* a, const std::uint8_t* b, int width, int height,
                   const IntRect& rect, std::uint8_t* labels, int stride, int originX,
                   int originY) {
  // The differences of the inclusive corners leave the box's last column and row out of the graph;
  // their labels keep the value the caller gave them.
  const int w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
  if (w < 1 || h < 1) return;
  GridMaxFlow grid(w, h);
  // The kinds are stored first because the choice of seeds below depends on the totals over the
  // whole box.
  std::vector<std::uint8_t> kind(std::size_t(w) * std::size_t(h), kNeither);
  long onlyA = 0, onlyB = 0;
  // Row y writes its nodes' right, left and down arcs and the up arcs of row y + 1; the last
  // row and column keep no arcs of their own, as the still-image cuts leave them.
#pragma omp parallel for schedule(static) reduction(+ : onlyA, onlyB)
  for (int y = 0; y < h; ++y) {
    // Writing into row y + 1 is no race: its up arcs are set from row y only.
    if (y + 1 < h) {
      for (int x = 0; x + 1 < w; ++x) {
        const int32_t i = grid.NodeIndex(x, y);
        const int32_t right = SeamEdgeCostRGBA(a, b, width, height, x, y, x + 1, y, rect);
        grid.capRight[i] = right;
        grid.capLeft[grid.NodeIndex(x + 1, y)] = right;
        const int32_t down = SeamEdgeCostRGBA(a, b, width, height, x, y, x, y + 1, rect);
        grid.capDown[i] = down;
        grid.capUp[grid.NodeIndex(x, y + 1)] = down;
      }
    }
    for (int x = 0; x < w; ++x) {
      const std::size_t o = At(rect.x0 + x, rect.y0 + y, width);
      const std::uint8_t pa = Alpha(a, o), pb = Alpha(b, o);
      std::uint8_t k = kNeither;
      if (pa == kFull && pb == 0) {
        k = kOnlyA;
        ++onlyA;
      } else if (pb == kFull && pa == 0) {
        k = kOnlyB;
        ++onlyB;
      }
      kind[At(x, y, w)] = k;
    }
  }

  // Queued in row order from this thread: the seeds' order decides among equally cheap cuts.
  auto tie = [&grid](int x, int y, std::uint8_t tree) {
    grid.TieToTerminal(grid.NodeIndex(x, y), tree);
  };
  // Pixels that belong to one image alone anchor that image's side, a to the source and b to the
  // sink.
  if (onlyA > 0 && onlyB > 0) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint8_t k = kind[At(x, y, w)];
        if (k == kOnlyA)
          tie(x, y, GridMaxFlow::kSourceTree);
        else if (k == kOnlyB)
          tie(x, y, GridMaxFlow::kSinkTree);
      }
  } else {
    // If either image has no pixel of its own in the box, as when one lies inside the other, the
    // borders serve as anchors: top and left for a, bottom and right for b.
    for (int x = 0; x < w; ++x) tie(x, 0, GridMaxFlow::kSourceTree);
    for (int x = 0; x < w; ++x) tie(x, h - 1, GridMaxFlow::kSinkTree);
    for (int y = 0; y < h; ++y) {
      tie(0, y, GridMaxFlow::kSourceTree);
      tie(w - 1, y, GridMaxFlow::kSinkTree);
    }
  }
  // Assigning an empty vector gives the memory back before the solver runs; clear() would keep the
  // capacity.
  kind = std::vector<std::uint8_t>();

  grid.Solve();

#pragma omp parallel for schedule(static)
  // Labels are only set, not reset, so the caller must pass them zeroed. A set label gives the
  // pixel to a.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (grid.GetSegment(grid.NodeIndex(x, y)) == 0)
        labels[At(rect.x0 + x - originX, rect.y0 + y - originY, stride)] = kFull;
}

}  // namespace

// Here labels spans the whole image, whereas Update passes a patch the size of the box.
void GraphCutSeamRGBA(const std::uint8_t* a, const std::uint8_t* b, int width, int height,
                      std::uint8_t* labels, const IntRect& rect) {
  CutIntoLabels(a, b, width, height, rect, labels, width, 0, 0);
}

// Does not reset rect: start from an inverted box such as (width + 1, height + 1, -1, -1),
// otherwise the old bounds take part in the result.
bool FindOverlapBoxRGBA(const std::uint8_t* a, const std::uint8_t* b, int width, int height,
                        IntRect& rect) {
  bool any = false;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t o = At(x, y, width);
      if (Alpha(a, o) == kFull && Alpha(b, o) == kFull) {
        ExpandBounds(rect, x, y);
        any = true;
      }
    }
  return any;
}

// An invalid rect asks for the overlap to be searched. Without any overlap the labels stay
// untouched.
void GraphCutSeamRGBAInBox(const std::uint8_t* a, const std::uint8_t* b, int width, int height,
                           IntRect rect, std::uint8_t* labels) {
  if (!Valid(rect)) {
    rect = IntRect{width + 1, height + 1, -1, -1};
    if (!FindOverlapBoxRGBA(a, b, width, height, rect)) return;
  }
  GraphCutSeamRGBA(a, b, width, height, labels, Grown(rect, width, height));
}

void AssignOverlapByLabels(const std::uint8_t* a, const std::uint8_t* b,
                           const std::uint8_t* labels, std::uint8_t* maskA, std::uint8_t* maskB,
                           int width, int height) {
  const std::size_t n = std::size_t(width) * std::size_t(height);
  for (std::size_t o = 0; o < n; ++o) {
    // Pixels not fully covered by both images keep their masks. Elsewhere exactly one mask is
    // cleared and none is set, so an image that claimed nothing before gains nothing here.
    if (Alpha(a, o) != kFull || Alpha(b, o) != kFull) continue;
    if (labels[o] != 0)
      maskB[o] = 0;
    else
      maskA[o] = 0;
  }
}

// Returns true when something is wrong, not when the masks are good. Writes every pixel of check,
// so it needs no clearing beforehand.
bool CheckBlendMasksRGBA(const RgbaImages& images, const ByteMasks& masks, int width, int height,
                         std::uint8_t* check) {
  CheckArguments(images, masks, width, height);
  const std::size_t n = images.size();
  bool missed = false, redundant = false;
#pragma omp parallel for schedule(static) reduction(|| : missed, redundant)
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t o = At(x, y, width);
      int claims = 0;
      // Only 255 counts as a claim; other mask values are ignored.
      for (std::size_t i = 0; i < n; ++i) claims += masks[i][o] == kFull;
      std::uint8_t mark = 0;
      if (claims >= 2) {
        mark = kRedundant;
        redundant = true;
      } else if (claims == 0) {
        // An unclaimed pixel counts as missed only if some image fully covers it; areas no image
        // reaches are no error.
        for (std::size_t i = 0; i < n && mark == 0; ++i)
          if (Alpha(images[i], o) == kFull) mark = kMissed;
        missed = missed || mark != 0;
      }
      check[o] = mark;
    }
  if (missed) std::printf("\t\t[BAD BLEND_MASK]missed!\n");
  if (redundant) std::printf("\t\t[BAD BLEND_MASK]redundant!\n");
  return missed || redundant;
}

// Returns true once no missed pixel is left. Redundant pixels are neither changed nor reported.
bool FillMissedBlendMasks(const RgbaImages& images, const std::uint8_t* check,
                          const ByteMasks& masks, int width, int height) {
  CheckArguments(images, masks, width, height);
  std::vector<std::pair<int, int>> left;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (check[At(x, y, width)] == kMissed) left.emplace_back(x, y);
  const std::size_t before = left.size();
  const int n = static_cast<int>(images.size());
  std::vector<int> candidates;
  bool gave = true;
  // Each pass must place at least one pixel or the loop ends, so it terminates even when some
  // pixels can't be given away.
  while (!left.empty() && gave) {
    gave = false;
    std::vector<std::pair<int, int>> waiting;
    for (const auto& [x, y] : left) {
      const std::size_t o = At(x, y, width);
      candidates.clear();
      for (int i = 0; i < n; ++i)
        if (Alpha(images[i], o) == kFull) candidates.push_back(i);
      int winner = -1;
      // A sole covering image gets the pixel even with no claimed neighbour.
      if (candidates.size() == 1) {
        winner = candidates[0];
      } else {
        int best = 0;
        for (int i : candidates) {
          int votes = 0;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              const int nx = x + dx, ny = y + dy;
              if (nx >= 0 && nx < width && ny >= 0 && ny < height &&
                  masks[i][At(nx, ny, width)] == kFull)
                ++votes;
            }
          // The strict comparison gives a tie to the lower image index and leaves a pixel with no
          // votes waiting for a later pass.
          if (votes > best) {
            best = votes;
            winner = i;
          }
        }
      }
      if (winner < 0) {
        waiting.emplace_back(x, y);
        continue;
      }
      // Written in place, so pixels later in the same pass already count this one as a vote.
      // Ownership can thus spread rightwards and downwards within one pass, and the scan order
      // affects the result.
      masks[winner][o] = kFull;
      gave = true;
    }
    left.swap(waiting);
  }
  std::printf("\t\t[the bad_pts_nums are [%d->%d] after the Fill oper]\n", int(before),
              int(left.size()));
  return left.empty();
}

void MosaicSeams::Clear() {
  // No image count equals -1, so the next Update rebuilds and cuts every pair.
  count_ = -1;
  pairs_.clear();
  pairsCut_ = 0;
}

// Mark every image whose pixels have changed; an unmarked one keeps its old seams. With three
// images and only image 1 marked, pairs (0,1) and (1,2) are cut again and (0,2) is kept.
void MosaicSeams::Update(const RgbaImages& images, int width, int height,
                         const std::vector<int>& stale) {
  CheckImages(images, width, height);
  const int n = static_cast<int>(images.size());
  if (stale.size() != images.size())
    throw std::invalid_argument("mosaic masks: one stale mark per image is needed");
  const bool all = n != count_ || width != width_ || height != height_;
  if (all) {
    pairs_.clear();
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) {
        Pair p;
        p.a = i;
        p.b = j;
        pairs_.push_back(std::move(p));
      }
    count_ = n;
    width_ = width;
    height_ = height;
  }
  // The pointers stay valid because pairs_ is not resized while they are in use.
  std::vector<Pair*> due;
  for (Pair& p : pairs_)
    if (all || stale[std::size_t(p.a)] || stale[std::size_t(p.b)]) due.push_back(&p);
  bool failed = false;
  int cut = 0;
#pragma omp parallel for schedule(dynamic) reduction(|| : failed) reduction(+ : cut) \
    if (due.size() > 1)
  for (std::size_t k = 0; k < due.size(); ++k) {
    Pair& p = *due[k];
    const std::uint8_t* a = images[std::size_t(p.a)];
    const std::uint8_t* b = images[std::size_t(p.b)];
    IntRect box{width + 1, height + 1, -1, -1};
    p.cut = FindOverlapBoxRGBA(a, b, width, height, box) && Valid(box);
    p.labels.clear();
    if (!p.cut) continue;
    std::printf("\t[Mosaic_Mask calc] Get smart-seam in [%d, %d]\n", p.a, p.b);
    p.rect = Grown(box, width, height);
    // Unlike the graph, the patch includes the box's last column and row, because Apply reads
    // them; hence the + 1.
    const int w = p.rect.x1 - p.rect.x0 + 1;
    try {
      p.labels.assign(std::size_t(w) * std::size_t(p.rect.y1 - p.rect.y0 + 1), 0);
      CutIntoLabels(a, b, width, height, p.rect, p.labels.data(), w, p.rect.x0, p.rect.y0);
      ++cut;
    } catch (const std::bad_alloc&) {
      // An exception must not leave an OpenMP loop, so the failure is only recorded here and
      // thrown again after the loop.
      p.cut = false;
      failed = true;
    }
  }
  pairsCut_ = cut;
  if (failed) {
    // Some pairs may be new and others lost at this point; dropping them all prevents a later
    // Apply from mixing them.
    Clear();
    throw std::bad_alloc();
  }
}

// Const, so one Update can serve several sets of masks. Returns true when each pixel fully covered
// by some image is claimed by at least one mask.
bool MosaicSeams::Apply(const RgbaImages& images, const ByteMasks& masks, int width,
                        int height) const {
  CheckArguments(images, masks, width, height);
  // Compares count and size only; changed pixels go unnoticed unless Update was told about them.
  if (static_cast<int>(images.size()) != count_ || width != width_ || height != height_)
    throw std::invalid_argument("mosaic masks: the seams are of other images");
  // In pair order; every change clears mask pixels, so the order does not change the result.
  for (const Pair& p : pairs_) {
    if (!p.cut) continue;
    const std::uint8_t* a = images[std::size_t(p.a)];
    const std::uint8_t* b = images[std::size_t(p.b)];
    std::uint8_t* maskA = masks[std::size_t(p.a)];
    std::uint8_t* maskB = masks[std::size_t(p.b)];
    const int w = p.rect.x1 - p.rect.x0 + 1;
    for (int y = p.rect.y0; y <= p.rect.y1; ++y)
      for (int x = p.rect.x0; x <= p.rect.x1; ++x) {
        const std::size_t o = At(x, y, width);
        // Coverage is read from the images again, so their alpha must be the one Update saw.
        if (Alpha(a, o) != kFull || Alpha(b, o) != kFull) continue;
        if (p.labels[At(x - p.rect.x0, y - p.rect.y0, w)] != 0)
          maskB[o] = 0;
        else
          maskA[o] = 0;
      }
  }
  // With three images over one pixel, pair (0,1) may clear mask 1, (0,2) mask 0 and (1,2) mask 2,
  // leaving no owner. The check finds such pixels and the fill below assigns them.
  std::vector<std::uint8_t> check(std::size_t(width) * std::size_t(height));
  if (!CheckBlendMasksRGBA(images, masks, width, height, check.data())) return true;
  std::printf("\t\t *Fill for redundant slice*\n");
  return FillMissedBlendMasks(images, check.data(), masks, width, height);
}

bool ComputeMosaicMasksRGBA(const RgbaImages& images, const ByteMasks& masks, int width,
                            int height) {
  CheckArguments(images, masks, width, height);
  MosaicSeams seams;
  // Marks every image as changed, as nothing is kept between calls. Use a lasting MosaicSeams to
  // reuse cuts.
  seams.Update(images, width, height, std::vector<int>(images.size(), 1));
  return seams.Apply(images, masks, width, height);
}

}  // namespace VQ::Video
