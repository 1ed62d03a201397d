#pragma once
// Image records of a render job and the helpers every part of the render engine shares:
// cancellation checks, progress reports, the per-photo record to camera-model adapter and the
// transform to GPU block adapter.
//
// T is the sample type of a job: vigra::UInt8 for 8-bit jobs, vigra::UInt16 for 16-bit ones.
// Threads: the records are plain values used by one thread at a time (cached images are not
// thread-safe per image); the helpers are re-entrant.
#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>
#include <vigra/sized_int.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "panocoordstrans/panocoordstrans.h"
#include "render/records/render_listeners.h"
#include "render/records/render_params.h"

// One photo, layer or output panorama, held by value. In an input photo the alpha is read only
// when its record's B_Use_Mask is set: full takes the pixel away from the photo, 1..30
// (1..7471 in 16-bit jobs) gives the pixel to the photo in the seam stages. In the output and
// in layers the alpha is the coverage (full where covered).
template <class T>
struct RenderImage {
  vigra::CachedFileImage<vigra::RGBValue<T>> image;
  vigra::CachedFileImage<T> alpha;  // same size as image
};

// A cached single-channel mask of the job's sample type: seam masks (one per photo, working
// size) and mosaic masks (one per layer).
template <class T>
using MaskImageRef = vigra::CachedFileImage<T>;

using RenderImage8 = RenderImage<vigra::UInt8>;
using RenderImage16 = RenderImage<vigra::UInt16>;

// A new record whose image and alpha are 1 x 1 cached images of value 0.
RenderImage8 CreateCFImageWithAlpha8();
RenderImage16 CreateCFImageWithAlpha16();

// Copies the rectangle (left, top, width, height) of a cached mask into the top-left of an
// in-memory one. A rectangle outside the source, or a destination smaller than the rectangle,
// raises vigra::PreconditionViolation.
void CopyFromCFImage8(const vigra::CachedFileImage<vigra::UInt8>& src, int left, int top,
                      int width, int height, vigra::BasicImage<vigra::UInt8>& dest);
void CopyFromCFImage16(const vigra::CachedFileImage<vigra::UInt16>& src, int left, int top,
                       int width, int height, vigra::BasicImage<vigra::UInt16>& dest);
// Pastes a whole in-memory mask into a cached one with its top-left at (left, top); a paste
// that reaches outside the destination raises vigra::PreconditionViolation.
void CopyToCFImage8(const vigra::BasicImage<vigra::UInt8>& src,
                    vigra::CachedFileImage<vigra::UInt8>& dest, int left, int top);
void CopyToCFImage16(const vigra::BasicImage<vigra::UInt16>& src,
                     vigra::CachedFileImage<vigra::UInt16>& dest, int left, int top);

// Throw std::runtime_error "PanoRender cancelled!" (or "LAYER-PanoRender cancelled!") when the
// listener is set and answers that the user cancelled.
void CheckRenderCancelled(zedadudazev::PanoRender::PanoRenderProgressListener* listener);
void CheckLayerRenderCancelled(
    zedadudazev::PanoRender::LayersPanoRenderProgressListener* listener);

// Reports percent when the listener is set.
void NotifyProgress(zedadudazev::PanoRender::PanoRenderProgressListener* listener, int percent);

// Fills the camera-model description of one photo from its render record. Tilt and
// translation values are taken only when their flags are set; otherwise they stay.
void FillImageTransform(ImageParams& params, const ImageRenderParams& record);

// Narrows a prepared transform into the kernels' block. The projection and lens words are
// written only for projections 4..6 and lens types 0..3; the reserved words never. True.
bool ConvertTransformToGpuParams(const ProjParams& proj, GpuProjParams& out);
