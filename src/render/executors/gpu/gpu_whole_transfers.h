#pragma once
// The host side of the whole-image GPU executors' transfers: a photo packed with its exclusion
// mask as the fourth sample and written to the device in chunks of whole rows, and the finished
// RGBA panorama read back the same way into the output image and alpha. Templates over the
// sample type; instantiated by the executors' per-type .cpp files.
#include <algorithm>
#include <cstddef>

#include "oclgpubaseitem/cl_api.h"
#include "oclgpubaseitem/ocl_gpu_env.h"
#include "render/director/pano_director.h"
#include "render/executors/pano_executor.h"
#include "render/pixels/region_copy.h"
#include "render/records/render_records.h"

namespace VigraPanoRender::gpu_whole {

// Photo i masks itself out where its alpha says so: the job asks for it and the alpha covers the
// photo. A 1 x 1 alpha stands for no mask.
template <class T>
bool UsesExclusionMask(const PanoDirector<T>& d, int i) {
  const RenderImage<T>& photo = (*d.images)[i];
  const auto& a = photo.alpha;
  return d.GetUseMask(i) && (a.width() > 1 || a.height() > 1) &&
         a.width() >= photo.image.width() && a.height() >= photo.image.height();
}

// Rows of `width` pixels a chunk of `stagingPixels` four-sample pixels holds; at least one.
inline int RowsPerChunk(std::size_t stagingPixels, int width, int height) {
  const std::size_t rows = stagingPixels / std::size_t(std::max(width, 1));
  return static_cast<int>(std::clamp<std::size_t>(rows, 1, std::size_t(std::max(height, 1))));
}

// The photo, with its exclusion mask (0: usable; all 0 without `masked`) in the fourth sample,
// into `buffer` from offset 0, one pw-wide row after the other. `staging` holds at least
// max(stagingPixels, pw) four-sample pixels. False at the first failed write.
template <class T>
bool UploadPhotoRgba(OCLGPUEnv& env, cl_command_queue q, cl_mem buffer,
                     const RenderImage<T>& photo, bool masked, T* staging,
                     std::size_t stagingPixels,
                     zedadudazev::PanoRender::PanoRenderProgressListener* listener) {
  using Rgb = vigra::RGBValue<T>;
  const int pw = photo.image.width(), ph = photo.image.height();
  const int rows = RowsPerChunk(stagingPixels, pw, ph);
  vigra::BasicImage<Rgb> colour(pw, rows);
  vigra::BasicImage<T> exclude(pw, rows, T(0));
  for (int y0 = 0; y0 < ph; y0 += rows) {
    CheckRenderCancelled(listener);
    const int count = std::min(rows, ph - y0);
    const IntRect from{0, y0, pw - 1, y0 + count - 1}, to{0, 0, pw - 1, count - 1};
    CopyCachedRectToImage(photo.image, colour, from, to);
    if (masked) CopyCachedRectToImage(photo.alpha, exclude, from, to);
    const std::size_t n = std::size_t(count) * std::size_t(pw);
    const Rgb* c = colour.data();
    const T* m = exclude.data();
    for (std::size_t p = 0; p < n; ++p) {
      staging[4 * p] = c[p][0];
      staging[4 * p + 1] = c[p][1];
      staging[4 * p + 2] = c[p][2];
      staging[4 * p + 3] = m[p];
    }
    const std::size_t first = std::size_t(y0) * std::size_t(pw);
    if (!env.WriteBuffer(q, buffer, CL_TRUE, first * 4 * sizeof(T), n * 4 * sizeof(T), staging, 0,
                         nullptr, nullptr))
      return false;
  }
  return true;
}

// The w x h RGBA panorama in `buffer` into the output image (RGB) and alpha (the fourth
// sample); with `part` (inclusive, inside the panorama) only that rectangle, the rest of the
// outputs left as they are. `staging` holds at least max(stagingPixels, w) four-sample pixels.
// False at the first failed read.
template <class T>
bool ReadBackPanoramaRgba(OCLGPUEnv& env, cl_command_queue q, cl_mem buffer, int w, int h,
                          T* staging, std::size_t stagingPixels, CachedPanoImage<T>& image,
                          CachedPanoAlpha<T>& alpha,
                          zedadudazev::PanoRender::PanoRenderProgressListener* listener,
                          const IntRect* part = nullptr) {
  using Rgb = vigra::RGBValue<T>;
  const int top = part ? part->y0 : 0, bottom = part ? part->y1 + 1 : h;
  const int left = part ? part->x0 : 0, right = part ? part->x1 : w - 1;
  const int rows = RowsPerChunk(stagingPixels, w, h);
  vigra::BasicImage<Rgb> colour(w, rows);
  vigra::BasicImage<T> mask(w, rows);
  for (int y0 = top; y0 < bottom; y0 += rows) {
    CheckRenderCancelled(listener);
    const int count = std::min(rows, bottom - y0);
    const std::size_t n = std::size_t(count) * std::size_t(w);
    const std::size_t first = std::size_t(y0) * std::size_t(w);
    if (!env.ReadBuffer(q, buffer, CL_TRUE, first * 4 * sizeof(T), n * 4 * sizeof(T), staging, 0,
                        nullptr, nullptr))
      return false;
    Rgb* c = colour[0];
    T* a = mask[0];
    for (std::size_t p = 0; p < n; ++p) {
      c[p] = Rgb(staging[4 * p], staging[4 * p + 1], staging[4 * p + 2]);
      a[p] = staging[4 * p + 3];
    }
    const IntRect from{left, 0, right, count - 1}, to{left, y0, right, y0 + count - 1};
    CopyImageRectToCached(colour, image, from, to);
    CopyImageRectToCached(mask, alpha, from, to);
  }
  return true;
}

}  // namespace VigraPanoRender::gpu_whole
