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
// Threads: the caller's thread plus threads over ranges of the window rows (ForRowRanges of
// platform/shared_rows.h); in-memory images only.
// The window's per-column and per-row parts of the mapping are computed once each
// (detail::WindowMapping).
#include <memory>
#include <utility>
#include <vector>

#include "panocoordstrans/panocoordstrans.h"
#include "platform/recycled_blocks.h"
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

// The projection of ProjectPhotoToWindow into a box of the window kept apart: box column i is
// window column columns[i] (a box may run over the wrap), box row j window row firstRow + j.
// dest and destMask are the box (columns.size() x rows); covered pixels get the sample and the
// full value, the others keep theirs. Each pixel is the one ProjectPhotoToWindow gives. With
// `where` (box-sized flags, row by row) only the flagged pixels are projected.
template <class T, class ImageAlloc = std::allocator<vigra::RGBValue<T>>,
          class MaskAlloc = std::allocator<T>>
void ProjectPhotoToBox(VQ::Render::ConstMemIter<vigra::RGBValue<T>> photoUpperLeft,
                       VQ::Render::ConstMemIter<vigra::RGBValue<T>> photoLowerRight,
                       VQ::Render::ConstMemIter<T> photoMask,
                       vigra::BasicImage<vigra::RGBValue<T>, ImageAlloc>& dest,
                       vigra::BasicImage<T, MaskAlloc>& destMask, const std::vector<int>& columns,
                       int firstRow, const ProjParams& proj, const ImageParams& photo,
                       const ImageParams& pano, const CropInfo& crop, bool hasMask, float gainR,
                       float gainG, float gainB, const std::vector<char>* where = nullptr);

// The pixels of a photo image of imageWidth x imageHeight that ProjectPhotoToBox reads for the
// box pixels `where` flags (box of columns.size() x rows pixels): their bilinear cells and
// exclusion-mask pixels, inclusive; x1 < x0 when it reads none. A photo read only there
// projects the same.
template <class T>
IntRect PhotoRectOfBox(int imageWidth, int imageHeight, const std::vector<int>& columns,
                       int rows, int firstRow, const ProjParams& proj, const ImageParams& photo,
                       const ImageParams& pano, const CropInfo& crop,
                       const std::vector<char>& where);

// Where ProjectPhotoToWindow would set the mask inside `rect` (window coordinates, inclusive),
// without sampling: coveredColumns[i] becomes 1 when window column rect.x0 + i has such a pixel
// (0 otherwise; resized to the rect's width), firstRow .. lastRow the rows that have one.
// False when no pixel is covered.
template <class T>
bool FindPhotoCoverage(VQ::Render::ConstMemIter<T> photoMask, const ProjParams& proj,
                       const ImageParams& photo, const ImageParams& pano, const CropInfo& crop,
                       const IntRect& rect, bool hasMask, std::vector<char>& coveredColumns,
                       int& firstRow, int& lastRow);

// For each window pixel (x, y) of `pixels`: whether ProjectPhotoToWindow would set the mask
// there (covered[k] 1 or 0).
template <class T>
void FindCoveredPixels(VQ::Render::ConstMemIter<T> photoMask, const ProjParams& proj,
                       const ImageParams& photo, const ImageParams& pano, const CropInfo& crop,
                       bool hasMask, const std::vector<std::pair<int, int>>& pixels,
                       std::vector<char>& covered);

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
  EXT template void ProjectPhotoToBox<T>(                                                      \
      VQ::Render::ConstMemIter<vigra::RGBValue<T>>, VQ::Render::ConstMemIter<vigra::RGBValue<T>>, \
      VQ::Render::ConstMemIter<T>, vigra::BasicImage<vigra::RGBValue<T>>&, vigra::BasicImage<T>&, \
      const std::vector<int>&, int, const ProjParams&, const ImageParams&, const ImageParams&,  \
      const CropInfo&, bool, float, float, float, const std::vector<char>*);                  \
  EXT template void ProjectPhotoToBox<T>(                                                      \
      VQ::Render::ConstMemIter<vigra::RGBValue<T>>, VQ::Render::ConstMemIter<vigra::RGBValue<T>>, \
      VQ::Render::ConstMemIter<T>,                                                             \
      vigra::BasicImage<vigra::RGBValue<T>, VQ::Platform::RecycledAllocator<vigra::RGBValue<T>>>&, \
      vigra::BasicImage<T, VQ::Platform::RecycledAllocator<T>>&, const std::vector<int>&, int,  \
      const ProjParams&, const ImageParams&, const ImageParams&, const CropInfo&, bool, float,  \
      float, float, const std::vector<char>*);                                                 \
  EXT template IntRect PhotoRectOfBox<T>(int, int, const std::vector<int>&, int, int,          \
                                         const ProjParams&,                                     \
                                         const ImageParams&, const ImageParams&,                \
                                         const CropInfo&, const std::vector<char>&);            \
  EXT template bool FindPhotoCoverage<T>(VQ::Render::ConstMemIter<T>, const ProjParams&,       \
                                         const ImageParams&, const ImageParams&, const CropInfo&, \
                                         const IntRect&, bool, std::vector<char>&, int&, int&); \
  EXT template void FindCoveredPixels<T>(VQ::Render::ConstMemIter<T>, const ProjParams&,       \
                                         const ImageParams&, const ImageParams&, const CropInfo&, \
                                         bool, const std::vector<std::pair<int, int>>&,        \
                                         std::vector<char>&);                                  \
  EXT template void ProjectCoverageMask<T>(VQ::Render::MemIter<T>, VQ::Render::MemIter<T>,    \
                                           const ProjParams&, const ImageParams&,              \
                                           const CropInfo&, int, int);

VQ_PROJECTION_INSTANCES(extern, vigra::UInt8)
VQ_PROJECTION_INSTANCES(extern, vigra::UInt16)
