#pragma once
// Projection of one photo into a window of the panorama: every window pixel is mapped back
// into the photo; where the photo covers it, the bilinear sample (with channel gains) goes into
// the window image and the full value into the mask. And the mask-only form.
//
// Window pixel (i, j) is panorama pixel (crop.left + ox + i, crop.top + oy + j) of the full
// panorama crop.pano_width x crop.pano_height. The destination image range is the window
// itself; the destination mask is addressed at (ox + i, oy + j), so it is an output-window
// mask. Uncovered pixels keep what the caller put there.
//
// The photo range must hold the photo's described size (ImageParams width x height), else
// vigra::PreconditionViolation; the exclusion mask view must cover the same size. A photo
// pixel whose exclusion mask is full is never projected.
//
// Threads: the caller's thread plus OpenMP threads over the window rows; in-memory images only.
#include "panocoordstrans/panocoordstrans.h"
#include "render/pixels/render_pixels.h"
#include "render/records/crop_info.h"

template <class T>
void ProjectPhotoToWindow(VQ::Render::ConstMemIter<vigra::RGBValue<T>> photoUpperLeft,
                          VQ::Render::ConstMemIter<vigra::RGBValue<T>> photoLowerRight,
                          VQ::Render::ConstMemIter<T> photoMask,
                          VQ::Render::MemIter<vigra::RGBValue<T>> destUpperLeft,
                          VQ::Render::MemIter<vigra::RGBValue<T>> destLowerRight,
                          VQ::Render::MemIter<T> destMask, const ProjParams& proj,
                          const ImageParams& photo, const ImageParams& pano,
                          const CropInfo& crop, int ox, int oy, bool hasMask, float gainR,
                          float gainG, float gainB);

// Image-range form: srcImageRange(photo), maskImage(mask), destImageRange(window),
// destImage(outputMask).
template <class T, class SA, class MA, class DA, class DMA>
void ProjectPhotoToWindow(
    const vigra::triple<VQ::Render::ConstMemIter<vigra::RGBValue<T>>,
                        VQ::Render::ConstMemIter<vigra::RGBValue<T>>, SA>& photo,
    const vigra::pair<VQ::Render::ConstMemIter<T>, MA>& photoMask,
    const vigra::triple<VQ::Render::MemIter<vigra::RGBValue<T>>,
                        VQ::Render::MemIter<vigra::RGBValue<T>>, DA>& dest,
    const vigra::pair<VQ::Render::MemIter<T>, DMA>& destMask, const ProjParams& proj,
    const ImageParams& photoParams, const ImageParams& pano, const CropInfo& crop, int ox, int oy,
    bool hasMask, float gainR, float gainG, float gainB) {
  ProjectPhotoToWindow<T>(photo.first, photo.second, photoMask.first, dest.first, dest.second,
                          destMask.first, proj, photoParams, pano, crop, ox, oy, hasMask, gainR,
                          gainG, gainB);
}

// Sets the mask range's pixels that the photo covers to the full value; a circular fisheye
// also leaves out positions beyond 0.95 of its image-circle radius. Mask pixel (x, y) is
// window pixel (x, y).
template <class T>
void ProjectCoverageMask(VQ::Render::MemIter<T> maskUpperLeft, VQ::Render::MemIter<T> maskLowerRight,
                         const ProjParams& proj, const ImageParams& photo, const CropInfo& crop,
                         int ox, int oy);

template <class T, class A>
void ProjectCoverageMask(
    const vigra::triple<VQ::Render::MemIter<T>, VQ::Render::MemIter<T>, A>& mask,
    const ProjParams& proj, const ImageParams& photo, const CropInfo& crop, int ox, int oy) {
  ProjectCoverageMask<T>(mask.first, mask.second, proj, photo, crop, ox, oy);
}

#define VQ_PROJECTION_INSTANCES(EXT, T)                                                        \
  EXT template void ProjectPhotoToWindow<T>(                                                   \
      VQ::Render::ConstMemIter<vigra::RGBValue<T>>, VQ::Render::ConstMemIter<vigra::RGBValue<T>>, \
      VQ::Render::ConstMemIter<T>, VQ::Render::MemIter<vigra::RGBValue<T>>,                    \
      VQ::Render::MemIter<vigra::RGBValue<T>>, VQ::Render::MemIter<T>, const ProjParams&,      \
      const ImageParams&, const ImageParams&, const CropInfo&, int, int, bool, float, float,   \
      float);                                                                                  \
  EXT template void ProjectCoverageMask<T>(VQ::Render::MemIter<T>, VQ::Render::MemIter<T>,    \
                                           const ProjParams&, const ImageParams&,              \
                                           const CropInfo&, int, int);

VQ_PROJECTION_INSTANCES(extern, vigra::UInt8)
VQ_PROJECTION_INSTANCES(extern, vigra::UInt16)
