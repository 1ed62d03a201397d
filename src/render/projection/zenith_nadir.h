#pragma once
// Virtual zenith and nadir view: resampling a photo's panorama-space layers into a square pole
// view, and blending the finished view back into the panorama rows around the pole. Also the
// colour-correspondence collector of the colour-gain step.
//
// The view is described by its ImageParams (width = height = v, image centre in circle_cx /
// circle_cy, (v - 1) / 2 each) and by the two prepared transforms between it and the full
// panorama. The panorama centre used here is (W + 1) / 2 - 0.5 per axis.
//
// Threads: in-memory instances share view columns (extraction, OpenMP) or ranges of band rows
// (blend, platform/shared_rows.h) among threads, each pixel written by one thread; cached
// instances run on the calling thread.
#include <cstdint>
#include <vector>

#include "panocoordstrans/panocoordstrans.h"
#include "render/pixels/render_pixels.h"

// One colour correspondence between two photos.
struct OverlapColorSample {
  int32_t first = 0;
  int32_t second = 0;
  int32_t r1 = 0, g1 = 0, b1 = 0;
  int32_t r2 = 0, g2 = 0, b2 = 0;
  int32_t x = 0, y = 0;
};

// Where each pixel of the view reads the panorama layers: at[y * view.width + x] is
// row * pano.width + col of the panorama pixel under view pixel (x, y), or -1 where the view
// looks past the panorama. The same for every photo of a render; ExtractZenithNadirPatch reads
// through it.
void MapViewToPano(const ProjParams& viewToPano, const ImageParams& view, const ImageParams& pano,
                   std::vector<int64_t>& at);

// Resamples one photo's panorama layers (projected image, coverage, blend mask; all W x H)
// into the view layers (image, coverage, blend mask; cleared first) and the pole's claim mask,
// which keeps its contents: the first photo whose blend mask covers a view pixel claims it.
// Throws vigra::PreconditionViolation when a layer is smaller than its size. The panorama
// layers and the view layers may each be cached or in memory (cached panorama layers with
// in-memory views for the strip-wise render).
template <class PanoRgb, class PanoMask, class ViewRgb, class ViewMask>
void ExtractZenithNadirPatch(const PanoRgb& projected, const PanoMask& coverage,
                             const PanoMask& blend, ViewRgb& viewImage, ViewMask& viewCoverage,
                             ViewMask& viewBlend, ViewMask& claim,
                             const ProjParams& viewToPano, const ImageParams& view,
                             const ImageParams& pano);

// Replaces the panorama rows within `angle` degrees of the pole by the view, then fades to the
// panorama over `rampRows` rows. Only the band rows of `panoImage` change.
template <class ViewRgb, class PanoRgb>
void CreateVirtualZenithNadir(const ViewRgb& viewImage, PanoRgb& panoImage,
                              const ImageParams& view, const ImageParams& pano,
                              const ProjParams& panoToView, double angle, int rampRows,
                              bool zenith);

// The band rows [first, last] that CreateVirtualZenithNadir changes, kept inside the panorama;
// last < first when there is none.
void VirtualZenithNadirRows(const ImageParams& pano, double angle, int rampRows, bool zenith,
                            int& first, int& last);

// CreateVirtualZenithNadir on the panorama rows that `rows` holds, from panorama row `top` on:
// its band rows among them change as they would in the whole panorama.
template <class T>
void CreateVirtualZenithNadirInRows(const vigra::BasicImage<vigra::RGBValue<T>>& viewImage,
                                    vigra::BasicImage<vigra::RGBValue<T>>& rows, int top,
                                    const ImageParams& view, const ImageParams& pano,
                                    const ProjParams& panoToView, double angle, int rampRows,
                                    bool zenith);

// Appends a sample for every 6th pixel (rows outer) where both masks are full. Image B and the
// masks are addressed with image A's offsets from their own upper-left corners.
template <class T>
void CollectOverlapColorSamples(VQ::Render::ConstMemIter<vigra::RGBValue<T>> aUpperLeft,
                                VQ::Render::ConstMemIter<vigra::RGBValue<T>> aLowerRight,
                                VQ::Render::ConstMemIter<vigra::RGBValue<T>> b,
                                VQ::Render::ConstMemIter<T> maskA,
                                VQ::Render::ConstMemIter<T> maskB, int firstIndex,
                                int secondIndex, std::vector<OverlapColorSample>& samples);

#define VQ_ZENITH_NADIR_MIXED_INSTANCES(EXT, PANORGB, PANOMASK, VIEWRGB, VIEWMASK)            \
  EXT template void ExtractZenithNadirPatch(const PANORGB&, const PANOMASK&, const PANOMASK&, \
                                            VIEWRGB&, VIEWMASK&, VIEWMASK&, VIEWMASK&,         \
                                            const ProjParams&, const ImageParams&,             \
                                            const ImageParams&);                               \
  EXT template void CreateVirtualZenithNadir(const VIEWRGB&, PANORGB&, const ImageParams&,    \
                                             const ImageParams&, const ProjParams&, double,    \
                                             int, bool);
#define VQ_ZENITH_NADIR_INSTANCES(EXT, RGBIMG, MASKIMG)                                        \
  VQ_ZENITH_NADIR_MIXED_INSTANCES(EXT, RGBIMG, MASKIMG, RGBIMG, MASKIMG)
#define VQ_VIEW_ROWS_INSTANCE(EXT, T)                                                          \
  EXT template void CreateVirtualZenithNadirInRows<T>(                                         \
      const vigra::BasicImage<vigra::RGBValue<T>>&, vigra::BasicImage<vigra::RGBValue<T>>&, int, \
      const ImageParams&, const ImageParams&, const ProjParams&, double, int, bool);
#define VQ_COLOR_SAMPLE_INSTANCES(EXT, T)                                                      \
  EXT template void CollectOverlapColorSamples<T>(                                             \
      VQ::Render::ConstMemIter<vigra::RGBValue<T>>, VQ::Render::ConstMemIter<vigra::RGBValue<T>>, \
      VQ::Render::ConstMemIter<vigra::RGBValue<T>>, VQ::Render::ConstMemIter<T>,               \
      VQ::Render::ConstMemIter<T>, int, int, std::vector<OverlapColorSample>&);

VQ_ZENITH_NADIR_INSTANCES(extern, vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>,
                          vigra::BasicImage<vigra::UInt8>)
VQ_ZENITH_NADIR_INSTANCES(extern, vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>,
                          vigra::CachedFileImage<vigra::UInt8>)
VQ_ZENITH_NADIR_MIXED_INSTANCES(extern, vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>,
                                vigra::CachedFileImage<vigra::UInt8>,
                                vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>,
                                vigra::BasicImage<vigra::UInt8>)
VQ_VIEW_ROWS_INSTANCE(extern, vigra::UInt8)
VQ_COLOR_SAMPLE_INSTANCES(extern, vigra::UInt8)
VQ_ZENITH_NADIR_INSTANCES(extern, vigra::BasicImage<vigra::RGBValue<vigra::UInt16>>,
                          vigra::BasicImage<vigra::UInt16>)
VQ_ZENITH_NADIR_INSTANCES(extern, vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>,
                          vigra::CachedFileImage<vigra::UInt16>)
VQ_ZENITH_NADIR_MIXED_INSTANCES(extern, vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>,
                                vigra::CachedFileImage<vigra::UInt16>,
                                vigra::BasicImage<vigra::RGBValue<vigra::UInt16>>,
                                vigra::BasicImage<vigra::UInt16>)
VQ_VIEW_ROWS_INSTANCE(extern, vigra::UInt16)
VQ_COLOR_SAMPLE_INSTANCES(extern, vigra::UInt16)
