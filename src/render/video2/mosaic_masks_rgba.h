#pragma once
// Mosaic (seam) masks of N images of one panorama at a small working size: every pixel that
// several images cover ends up in exactly one image's mask, the split between two overlapping
// images following a minimum-cost seam cut on the pixel grid (GridMaxFlow); a final check finds
// pixels no mask claims and gives them to an image that covers them.
//
// Buffers are host arrays of W x H pixels, rows packed: images RGBA (alpha 255 where the image
// has pixels), masks and labels one byte (255 = the image's pixel, 0 = not). Rectangles are
// IntRect {left, top, right, bottom}, inclusive; an empty one is {W + 1, H + 1, -1, -1}.
//
// Threads: the pairs are cut on OpenMP threads and each cut shares its rows among them when it
// runs alone; the masks are changed on the calling thread in pair order, so the result does
// not depend on the thread count. A MosaicSeams object is used by one thread at a time.
// Console lines go to standard output.
#include <cstdint>
#include <vector>

#include "panocoordstrans/panocoordstrans.h"

namespace VQ::Video {

using RgbaImages = std::vector<const std::uint8_t*>;
using ByteMasks = std::vector<std::uint8_t*>;

// The masks (each on entry the coverage of its image) become mosaic masks: a seam per pair
// whose common box is more than one pixel wide and high, then the check and, when a pixel is
// redundant or missed, the fill. False when the fill leaves missed pixels.
// std::invalid_argument for lists of different lengths, a missing buffer or an empty size.
bool ComputeMosaicMasksRGBA(const RgbaImages& images, const ByteMasks& masks, int width,
                            int height);

// The seams of every overlapping pair of one set of working images, kept between calls so that
// after some images changed only their pairs are cut again; the masks it makes are those of
// ComputeMosaicMasksRGBA over the current images.
class MosaicSeams {
 public:
  // Cuts every pair with an image marked in `stale` (every pair after the image count or size
  // changed, or after Clear) and keeps the other pairs' seams. std::invalid_argument as for
  // ComputeMosaicMasksRGBA, or when `stale` does not hold one entry per image.
  void Update(const RgbaImages& images, int width, int height, const std::vector<int>& stale);
  // The masks (each the coverage of its image on entry) cut by the kept seams, then the check
  // and the fill. False when the fill leaves missed pixels.
  bool Apply(const RgbaImages& images, const ByteMasks& masks, int width, int height) const;
  void Clear();
  // Pairs the last Update cut.
  int pairsCut() const { return pairsCut_; }

 private:
  struct Pair {
    int a = 0, b = 0;
    bool cut = false;  // the common box is more than one pixel wide and high
    IntRect rect;      // the grown box the graph was built on, inclusive
    std::vector<std::uint8_t> labels;  // over `rect`, row-major; 255 = image a's side
  };
  int count_ = -1, width_ = 0, height_ = 0;
  std::vector<Pair> pairs_;
  int pairsCut_ = 0;
};

// Labels the pixels of `rect` (255 = image a's side); the rectangle's last column and row stay
// outside the graph, and pixels outside the graph keep their label. Only-a pixels are tied to
// the source and only-b pixels to the sink when both kinds exist, else the top row and left
// column to the source and the bottom row and right column to the sink.
void GraphCutSeamRGBA(const std::uint8_t* a, const std::uint8_t* b, int width, int height,
                      std::uint8_t* labels, const IntRect& rect);

// Capacity of the edge between two neighbours (x1, y1) and (x2, y2) given relative to the
// rectangle's top-left corner (clamped into the image): the luminance-weighted colour
// difference at both points plus 1 where both images have pixels (alpha not 0) at both
// points, GridMaxFlow::kInfiniteCapacity otherwise.
int32_t SeamEdgeCostRGBA(const std::uint8_t* a, const std::uint8_t* b, int width, int height,
                         int x1, int y1, int x2, int y2, const IntRect& rect);

// The check map (W x H, zeroed first): 127 where two or more masks claim the pixel, 255 where
// none does but an image covers it (alpha 255), 0 elsewhere. True when any pixel is marked.
bool CheckBlendMasksRGBA(const RgbaImages& images, const ByteMasks& masks, int width, int height,
                         std::uint8_t* check);

// Gives every missed pixel (255 in the check map) to an image that covers it: the only one, or
// the first of those whose mask holds most of the 3 x 3 neighbourhood, in passes until none is
// left or a pass gives none away. Redundant pixels stay. True when no missed pixel is left.
bool FillMissedBlendMasks(const RgbaImages& images, const std::uint8_t* check,
                          const ByteMasks& masks, int width, int height);

// Widens `rect` over the pixels opaque (alpha 255) in both images; true when there is one.
bool FindOverlapBoxRGBA(const std::uint8_t* a, const std::uint8_t* b, int width, int height,
                        IntRect& rect);
// GraphCutSeamRGBA over `rect` when it is valid (left < right, top < bottom), else over the
// box of the pixels opaque in both (nothing when there is none), grown by 3 pixels on each
// side and clamped to the image.
void GraphCutSeamRGBAInBox(const std::uint8_t* a, const std::uint8_t* b, int width, int height,
                           IntRect rect, std::uint8_t* labels);
// Where both images are opaque: a label other than 0 clears mask b, label 0 clears mask a.
void AssignOverlapByLabels(const std::uint8_t* a, const std::uint8_t* b,
                           const std::uint8_t* labels, std::uint8_t* maskA, std::uint8_t* maskB,
                           int width, int height);

}  // namespace VQ::Video
