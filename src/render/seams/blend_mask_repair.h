#pragma once
// Checks that blend masks give every covered working pixel to exactly one photo, and fills
// that hand missed pixels to one of the photos that cover them.
//
// All masks are in-memory images of the render's sample type, at least as large as the bad-
// pixel map, whose size sets the area checked. A pixel is covered by photo i when reference
// mask i is full there and belongs to photo i when blend mask i is full there. The bad-pixel
// map holds 0 for good pixels, full for missed ones (covered, in no blend mask) and half (127
// or 32767) for redundant ones (in several blend masks). The fills never touch redundant
// pixels.
//
// Threads: CheckBlendMasks shares rows among OpenMP threads. The fills run on the calling
// thread and modify the blend masks in place: no other thread may use them meanwhile.
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>
#include <vigra/sized_int.hxx>

namespace VQ::Render {

// Rewrites the whole bad-pixel map; prints "\t\t[BAD BLEND_MASK]missed!\n" and then
// "\t\t[BAD BLEND_MASK]redundant!\n" for the kinds found. True when a pixel is bad.
// std::invalid_argument when the vectors differ in length or a mask is smaller than the map.
template <class T>
bool CheckBlendMasks(const std::vector<vigra::BasicImage<T>>& reference,
                     const std::vector<vigra::BasicImage<T>>& blend, vigra::BasicImage<T>& badMap);

// Hands each missed pixel of the map to a photo that covers it: the only one, or the first of
// those with the most blend-mask pixels in its 3 x 3 neighbourhood (none: the pixel waits).
// Passes repeat while they assign something; fills count in later votes. Prints
// "\t\t[the bad_pts_nums are [%d->%d] after the Fill oper\n]" with the counts before and
// after. True when no missed pixel is left.
template <class T>
bool FillMissedFromMasks(const std::vector<vigra::BasicImage<T>>& reference,
                         const vigra::BasicImage<T>& badMap,
                         std::vector<vigra::BasicImage<T>>& blend);

// The same, but among several candidates the vote is weighted by how smoothly the candidate's
// photo runs into its diagonal neighbours that it owns; a candidate without such a neighbour
// gets no score. std::invalid_argument also when a photo is smaller than the map.
template <class T>
bool FillMissedFromImages(const std::vector<vigra::BasicImage<T>>& reference,
                          const std::vector<vigra::BasicImage<vigra::RGBValue<T>>>& photos,
                          const vigra::BasicImage<T>& badMap,
                          std::vector<vigra::BasicImage<T>>& blend);

#define VQ_BLEND_MASK_REPAIR_INSTANCES(EXT, T)                                                 \
  EXT template bool CheckBlendMasks<T>(const std::vector<vigra::BasicImage<T>>&,               \
                                       const std::vector<vigra::BasicImage<T>>&,               \
                                       vigra::BasicImage<T>&);                                 \
  EXT template bool FillMissedFromMasks<T>(const std::vector<vigra::BasicImage<T>>&,           \
                                           const vigra::BasicImage<T>&,                        \
                                           std::vector<vigra::BasicImage<T>>&);                \
  EXT template bool FillMissedFromImages<T>(                                                   \
      const std::vector<vigra::BasicImage<T>>&,                                                \
      const std::vector<vigra::BasicImage<vigra::RGBValue<T>>>&, const vigra::BasicImage<T>&,  \
      std::vector<vigra::BasicImage<T>>&);

VQ_BLEND_MASK_REPAIR_INSTANCES(extern, vigra::UInt8)
VQ_BLEND_MASK_REPAIR_INSTANCES(extern, vigra::UInt16)

}  // namespace VQ::Render
