#pragma once
// The edit list replayed on a full-size panorama held in a cached image of 8- or 16-bit RGB,
// in place and in list order: defog and contrast through the retouching states, exposure by a
// factor, yaw/pitch/roll by the rotation matrix. Seam adjustment and unknown kinds are
// skipped, and so is an operation whose state or matrix is missing. Steps that need a second
// full-size picture (defog, contrast, rotation) make it in the cached store and move it in
// place of the panorama; nothing is copied back.
//
// Threads: the calling thread (a job's); the steps run parallel loops on in-memory rows. The
// states the records point to must not change meanwhile (jobs replay a VeroDediSnapshot).
#include <vector>

#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "velquin/verodedi/vero_dedi_operation.h"

template <class Pixel>
void ApplyVeroDedis(vigra::CachedFileImage<Pixel>& image,
                    const std::vector<VeroDediOperation>& edits);

// Every channel becomes trunc(min(channel x factor, M) + 0.5), 0 for values <= 0, M (255 or
// 65535) for values >= M.
template <class Pixel>
void ScaleExposure(vigra::CachedFileImage<Pixel>& image, double factor);

// Turns a 2:1 spherical panorama by `rotation` (nine floats, row by row; the picture is
// resampled through its inverse). Any other picture stays as it is.
void RotatePanoYpr(vigra::CachedFileImage<vigra::RGBValue<unsigned char>>& image,
                   const float rotation[9]);
void RotatePanoYpr(vigra::CachedFileImage<vigra::RGBValue<unsigned short>>& image,
                   const float rotation[9]);

// The operations of the list a replay would apply (kinds 1 to 4); 32-bit panoramas, which
// have no replay, report these as skipped.
int CountReplayedEdits(const std::vector<VeroDediOperation>& edits);

#define VQ_VERO_DEDI_TEMPLATES(EXTERN, P)                                                      \
  EXTERN template void ApplyVeroDedis<P>(vigra::CachedFileImage<P>&,                           \
                                         const std::vector<VeroDediOperation>&);               \
  EXTERN template void ScaleExposure<P>(vigra::CachedFileImage<P>&, double);
VQ_VERO_DEDI_TEMPLATES(extern, vigra::RGBValue<unsigned char>)
VQ_VERO_DEDI_TEMPLATES(extern, vigra::RGBValue<unsigned short>)
