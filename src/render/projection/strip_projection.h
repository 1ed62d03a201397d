#pragma once
// Strip-wise projection: one horizontal strip of panorama rows filled from a band of photo rows
// (ProjectPhotoIntoStrip), and the driver that cuts the band out of the photo, projects the
// strip and pastes it into output-sized targets (ProjectImageStrip), or leaves it in the strip
// buffers (ProjectStripIntoBuffers).
//
// Coordinates: rectangles are inclusive. Strip buffer column x - crop.left holds panorama
// column x; strip row 0 is the strip's first panorama row.
//
// Threads: the caller's thread, plus OpenMP threads over the strip rows on in-memory buffers
// only. Photos and targets may be cached images; those are touched on the calling thread only.
#include "panocoordstrans/panocoordstrans.h"
#include "render/pixels/render_pixels.h"
#include "render/records/crop_info.h"

// Fills the pixels of `rect` (full-panorama coordinates) that the photo covers: the strip mask
// gets the full value, the strip image the bilinear sample of the band at (u, v - bandTop)
// with the channel gains. The band holds photo rows from `bandTop` on at the photo's full width
// (and its alpha band the same rows); with `hasAlpha` a photo pixel whose alpha is full is not
// projected. Row y of the rectangle lands in strip row y - rect.y0. Other pixels keep their
// values.
template <class T>
void ProjectPhotoIntoStrip(VQ::Render::ConstMemIter<vigra::RGBValue<T>> bandUpperLeft,
                           VQ::Render::ConstMemIter<vigra::RGBValue<T>> bandLowerRight,
                           VQ::Render::ConstMemIter<T> alphaBand,
                           VQ::Render::MemIter<vigra::RGBValue<T>> strip,
                           VQ::Render::MemIter<T> stripMask, const ProjParams& proj,
                           const ImageParams& photo, const CropInfo& crop, const IntRect& rect,
                           int bandTop, bool hasAlpha, float gainR, float gainG, float gainB);

// The photo rows a strip samples, kept from strip to strip by a caller that projects a photo's
// strips one after another: a band made anew for each strip takes fresh pages from the system
// every time. It grows to the widest and tallest band asked of it and keeps that memory until
// it goes.
template <class Pixel, class Mask>
struct PhotoBand {
  vigra::BasicImage<Pixel> image;
  vigra::BasicImage<Mask> alpha;
  // Gives the memory back; the next strip makes the band anew.
  void Release() {
    image.resize(0, 0);
    alpha.resize(0, 0);
  }
};

// Projects the part of one photo that falls into the strip `stripRect` (full-panorama rows
// s0..s1) into the targets (output-window sized, W x H): copies the photo rows the strip
// samples (grown by 20 pixels) into a band sized for this photo, clears the strip buffers,
// projects, and pastes strip rows s0..s1 onto target rows s0 - top .. s1 - top. `box` is the
// photo's bounding box in output coordinates. Returns true; a photo or strip that does not meet
// leaves the targets unchanged. A photo image smaller than its description throws
// vigra::PreconditionViolation ("srcImageRange(): ROI rectangle outside image."), as do strip
// buffers or targets too small for the strip. The band is `band`'s when one is given, else one
// of its own.
template <class PhotoImage, class PhotoMask, class TargetImage, class TargetMask>
bool ProjectImageStrip(
    const PhotoImage& photo, const PhotoMask& photoAlpha, TargetImage& target,
    TargetMask& targetMask, vigra::BasicImage<typename PhotoImage::value_type>& stripImage,
    vigra::BasicImage<typename PhotoMask::value_type>& stripMask, const IntRect& stripRect,
    const ProjParams& proj, const ImageParams& photoParams, const ImageParams& pano,
    const CropInfo& crop, const IntRect& box, bool hasAlpha, float gainR, float gainG,
    float gainB,
    PhotoBand<typename PhotoImage::value_type, typename PhotoMask::value_type>* band = nullptr);

// ProjectImageStrip without the paste: the strip buffers hold the projected strip of the photo
// (strip row 0 is panorama row stripRect.y0, strip column x - crop.left panorama column x),
// cleared first. False, leaving them untouched, when the strip misses the photo's box or
// samples no photo row; the same precondition errors for the photo and the strip buffers.
template <class PhotoImage, class PhotoMask>
bool ProjectStripIntoBuffers(
    const PhotoImage& photo, const PhotoMask& photoAlpha,
    vigra::BasicImage<typename PhotoImage::value_type>& stripImage,
    vigra::BasicImage<typename PhotoMask::value_type>& stripMask, const IntRect& stripRect,
    const ProjParams& proj, const ImageParams& photoParams, const ImageParams& pano,
    const CropInfo& crop, const IntRect& box, bool hasAlpha, float gainR, float gainG,
    float gainB,
    PhotoBand<typename PhotoImage::value_type, typename PhotoMask::value_type>* band = nullptr);

#define VQ_STRIP_PROJECTION_INSTANCES(EXT, T)                                                  \
  EXT template void ProjectPhotoIntoStrip<T>(                                                  \
      VQ::Render::ConstMemIter<vigra::RGBValue<T>>, VQ::Render::ConstMemIter<vigra::RGBValue<T>>, \
      VQ::Render::ConstMemIter<T>, VQ::Render::MemIter<vigra::RGBValue<T>>,                    \
      VQ::Render::MemIter<T>, const ProjParams&, const ImageParams&, const CropInfo&,          \
      const IntRect&, int, bool, float, float, float);
#define VQ_STRIP_DRIVER_INSTANCE(EXT, PIMG, PMASK, TIMG, TMASK)                                \
  EXT template bool ProjectImageStrip(const PIMG&, const PMASK&, TIMG&, TMASK&,               \
                                      vigra::BasicImage<PIMG::value_type>&,                    \
                                      vigra::BasicImage<PMASK::value_type>&, const IntRect&,   \
                                      const ProjParams&, const ImageParams&,                   \
                                      const ImageParams&, const CropInfo&, const IntRect&,     \
                                      bool, float, float, float,                               \
                                      PhotoBand<PIMG::value_type, PMASK::value_type>*);
#define VQ_STRIP_BUFFER_INSTANCE(EXT, PIMG, PMASK)                                             \
  EXT template bool ProjectStripIntoBuffers(const PIMG&, const PMASK&,                         \
                                            vigra::BasicImage<PIMG::value_type>&,              \
                                            vigra::BasicImage<PMASK::value_type>&,             \
                                            const IntRect&, const ProjParams&,                 \
                                            const ImageParams&, const ImageParams&,            \
                                            const CropInfo&, const IntRect&, bool, float,      \
                                            float, float,                                      \
                                            PhotoBand<PIMG::value_type, PMASK::value_type>*);
// Photo and targets each in memory or cached.
#define VQ_STRIP_DRIVER_INSTANCES(EXT, T)                                                      \
  VQ_STRIP_BUFFER_INSTANCE(EXT, VQ::Render::MemImage<vigra::RGBValue<T>>,                      \
                           VQ::Render::MemImage<T>)                                            \
  VQ_STRIP_BUFFER_INSTANCE(EXT, VQ::Render::CachedImage<vigra::RGBValue<T>>,                   \
                           VQ::Render::CachedImage<T>)                                         \
  VQ_STRIP_DRIVER_INSTANCE(EXT, VQ::Render::MemImage<vigra::RGBValue<T>>,                      \
                           VQ::Render::MemImage<T>, VQ::Render::MemImage<vigra::RGBValue<T>>,  \
                           VQ::Render::MemImage<T>)                                            \
  VQ_STRIP_DRIVER_INSTANCE(EXT, VQ::Render::MemImage<vigra::RGBValue<T>>,                      \
                           VQ::Render::MemImage<T>, VQ::Render::CachedImage<vigra::RGBValue<T>>, \
                           VQ::Render::CachedImage<T>)                                         \
  VQ_STRIP_DRIVER_INSTANCE(EXT, VQ::Render::CachedImage<vigra::RGBValue<T>>,                   \
                           VQ::Render::CachedImage<T>, VQ::Render::MemImage<vigra::RGBValue<T>>, \
                           VQ::Render::MemImage<T>)                                            \
  VQ_STRIP_DRIVER_INSTANCE(EXT, VQ::Render::CachedImage<vigra::RGBValue<T>>,                   \
                           VQ::Render::CachedImage<T>,                                         \
                           VQ::Render::CachedImage<vigra::RGBValue<T>>,                        \
                           VQ::Render::CachedImage<T>)

VQ_STRIP_PROJECTION_INSTANCES(extern, vigra::UInt8)
VQ_STRIP_DRIVER_INSTANCES(extern, vigra::UInt8)
VQ_STRIP_PROJECTION_INSTANCES(extern, vigra::UInt16)
VQ_STRIP_DRIVER_INSTANCES(extern, vigra::UInt16)
