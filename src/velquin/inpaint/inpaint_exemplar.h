#pragma once
// Exemplar-based inpainting: fills the region that a mask marks (all three channels non-zero)
// with blocks copied from the rest of the same image, one block per step, at the front pixel
// of highest priority (confidence plus structure), each from the nearest-matching wholly known
// patch within the search area. Regions of more than 300 pixels both ways are searched on a
// copy reduced by the scale, and every step is repeated at full size over the scale's spread
// of offsets; smaller ones are searched at full size over area x scale and copy blocks of the
// patch's size. A 3 x 3 smoothing of the filled positions ends a run.
//
// Entry points, for RGB pixels of unsigned 8-, 16- and 32-bit channels:
// - InpaintExemplar on in-memory images, changed in place (left partly filled on a failure);
// - InpaintMaskedRegion on cached or in-memory images: crops the hole's box grown by
//   area x scale, inpaints the crop and writes it back only on success;
// - RunTripodInpainting, the cached form with its parameter block.
//
// Blocks are copied only from pixels some photo covers: the black (every channel 0) areas the
// render leaves where no photo covers the panorama, its uncovered nadir, are never part of a
// source patch (black that no 3 x 3 square of black holds counts as picture).
//
// Failures are std::runtime_error: "PanoRemoveTripod Cancelled!" when the listener asks to
// stop (checked between steps), "Cannot remove remain region!" at the third step that gets
// nowhere, the search's "Cannot find source patch ..." and the runner's size messages; when
// the hole takes in uncovered pixels, those two read "The marked region reaches too far into
// the area no photo covers: ..." instead.
//
// Threads: the caller's thread, which alone calls the listener; the pieces run their own
// parallel loops. Results do not depend on the thread count.
#include <cstddef>
#include <vector>
#include <vigra/basicimage.hxx>
#include <vigra/diff2d.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "scubicsphere/progress_listener.h"
#include "velquin/inpaint/inpaint_pixels.h"

template <class Pixel>
struct TripodInpaintParams {
  typedef vigra::CachedFileImage<Pixel> Image;

  // A scale below 1 becomes 1.
  TripodInpaintParams(Image& source, const Image& mask, int patch, int area, float scale,
                      zedadudazev::handler::IProgressListener* progress);

  Image& source;      // repaired in place
  const Image& mask;  // the source's size; marks the hole
  int patch;          // patch half-size p
  int area;           // search half-size A
  float scale;        // working scale s, at least 1 (callers pass source height / 300)
  zedadudazev::handler::IProgressListener* progress;  // may be null: no cancel, no progress
};

// True when the region was filled and written back into the source.
template <class Pixel>
bool RunTripodInpainting(const TripodInpaintParams<Pixel>& params);

// Source and mask of the same size, both changed in place; true when nothing is left unfilled.
template <class Pixel>
bool InpaintExemplar(vigra::BasicImage<Pixel>& source, vigra::BasicImage<Pixel>& mask, int patch,
                     int area, float scale, zedadudazev::handler::IProgressListener* progress);

namespace VQ::Inpaint {

// The crop, inpainting and write-back behind RunTripodInpainting, for cached and in-memory
// images (Image is vigra::CachedFileImage<Pixel> or vigra::BasicImage<Pixel>). The crop is the
// hole's bounding box grown by trunc(area x scale), clipped to the image, last row and column
// included. Prints "Source image height and width are %d and %d.", "Remove start" and, after a
// successful write-back, "Remove end!" on standard output. Throws "The size of source image is
// 0!", "The size of source image and mask image must be same!", "The size of valid region is
// less than 0!" (an empty crop); everything from the crop on comes as std::runtime_error with
// the original text ("Unkown error" for what is not a std::exception).
template <class Image>
bool InpaintMaskedRegion(Image& source, const Image& mask, int patch, int area, float scale,
                         zedadudazev::handler::IProgressListener* progress);

// The crop of InpaintMaskedRegion (right and bottom exclusive); empty or inverted when the mask
// marks nothing and the margin is small.
template <class Image>
vigra::Rect2D HoleCrop(const Image& mask, int area, float scale);

// What the last InpaintExemplar on this thread did, also when it failed.
struct InpaintRunStats {
  bool multiScale = false;    // the reduced search ran
  bool boxSmoothing = false;  // the final smoothing covered the hole box (else the front)
  int steps = 0;              // blocks searched and copied
  int transfers = 0;          // full-size copies of the multi-scale steps
  int stalls = 0;
  std::size_t frontLength = 0;       // nodes of the full-size front list
  std::size_t smallFrontLength = 0;  // nodes of the reduced front list
  std::vector<vigra::Point2D> targets;  // the front pixel of each step (reduced when multiScale)
};
InpaintRunStats LastRunStats();

}  // namespace VQ::Inpaint

#define VQ_INPAINT_EXEMPLAR_TEMPLATES(EXTERN, P)                                               \
  EXTERN template struct TripodInpaintParams<P>;                                               \
  EXTERN template bool RunTripodInpainting<P>(const TripodInpaintParams<P>&);                  \
  EXTERN template bool InpaintExemplar<P>(vigra::BasicImage<P>&, vigra::BasicImage<P>&, int,   \
                                          int, float, zedadudazev::handler::IProgressListener*); \
  EXTERN template bool VQ::Inpaint::InpaintMaskedRegion<vigra::CachedFileImage<P>>(             \
      vigra::CachedFileImage<P>&, const vigra::CachedFileImage<P>&, int, int, float,             \
      zedadudazev::handler::IProgressListener*);                                               \
  EXTERN template vigra::Rect2D VQ::Inpaint::HoleCrop<vigra::CachedFileImage<P>>(               \
      const vigra::CachedFileImage<P>&, int, float);
VQ_INPAINT_EXEMPLAR_TEMPLATES(extern, VQ::Inpaint::RGB8)
VQ_INPAINT_EXEMPLAR_TEMPLATES(extern, VQ::Inpaint::RGB16)
VQ_INPAINT_EXEMPLAR_TEMPLATES(extern, VQ::Inpaint::RGB32)
// The tripod dialog works on its in-memory 8-bit preview.
extern template bool VQ::Inpaint::InpaintMaskedRegion<vigra::BasicImage<VQ::Inpaint::RGB8>>(
    vigra::BasicImage<VQ::Inpaint::RGB8>&, const vigra::BasicImage<VQ::Inpaint::RGB8>&, int, int,
    float, zedadudazev::handler::IProgressListener*);
extern template vigra::Rect2D VQ::Inpaint::HoleCrop<vigra::BasicImage<VQ::Inpaint::RGB8>>(
    const vigra::BasicImage<VQ::Inpaint::RGB8>&, int, float);
