/*
 * Projects one strip of a photo into the device block buffers and, on request, pastes the result
 * into window-sized cached targets. Bind has to come first, and Paste belongs directly after the
 * Project call for the same strip, because it reads whatever the block buffers hold at that
 * moment. Project goes through Upload, which returns at once when the photo is already on the
 * device with the same mask choice, so taking a photo's strips one after another costs one upload.
 * Strips arrive in full-panorama coordinates; the crop offsets turn them into window coordinates.
 */
#pragma once
// Bodies of gpu_strip_projector.h; included by gpu_executors_rgb8.cpp and _rgb16.cpp.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "render/executors/cpu/executor_steps.h"
#include "render/executors/gpu/gpu_strip_projector.h"
#include "render/pixels/region_copy.h"
#include "render/records/render_params.h"

namespace VigraPanoRender {

template <class T>
bool GpuStripProjector<T>::Bind(const Device& device, const CropInfo& crop) {
  dev_ = device;
  // Staging rows are exactly pitch pixels wide, so Paste can read whole device rows into them in
  // one transfer.
  imageStage_.resize(dev_.pitch, dev_.blockLines);
  maskStage_.resize(dev_.pitch, dev_.blockLines);
  // The source buffers may be different ones now, so the photo recorded for the old ones no longer
  // counts.
  uploaded_ = -1;
  return dev_.env->WriteBuffer(dev_.env->GetCommandQueue(0), dev_.crop, CL_TRUE, 0, sizeof crop,
                               &crop, 0, nullptr, nullptr);
}

template <class T>
void GpuStripProjector<T>::Reset() {
  // The environment pointer goes too, so another Bind is needed before anything touches the
  // device.
  dev_ = Device{};
  imageStage_.resize(0, 0);
  maskStage_.resize(0, 0);
  uploaded_ = -1;
}

template <class T>
bool GpuStripProjector<T>::Upload(const PanoDirector<T>& d, int i, bool useMask) {
  // Only the index and the mask choice are compared, not the pixels or the transform: a different
  // photo set under the same indices needs a Bind first.
  if (i == uploaded_ && useMask == uploadedMask_) return true;
  OCLGPUEnv& env = *dev_.env;
  const cl_command_queue q = env.GetCommandQueue(0);
  const RenderImage<T>& photo = (*d.images)[i];
  const int pw = photo.image.width(), ph = photo.image.height();
  if (pw < 1 || ph < 1 || pw > dev_.srcWidth || ph > dev_.srcHeight) return false;
  // From here the device holds a mix of two photos. The record stays at -1 until the last write
  // has succeeded, so a call that ends early makes the next one upload everything again.
  uploaded_ = -1;
  // Chunks of whole photo rows, at most the staging's pixels each.
  const std::size_t capacity =
      std::size_t(imageStage_.width()) * std::size_t(imageStage_.height());
  // With staging of 4096 x 512 pixels and a 6000 x 4000 photo this is 2097152 / 6000 = 349 rows,
  // hence 12 chunks, the last of 161 rows. The size check above keeps the divisor and the upper
  // clamp bound at 1 or more.
  const int rows = static_cast<int>(
      std::clamp<std::size_t>(capacity / std::size_t(pw), 1, std::size_t(ph)));
  vigra::BasicImage<Rgb> image(pw, rows);
  vigra::BasicImage<T> mask(useMask ? pw : 1, useMask ? rows : 1);
  for (int y0 = 0; y0 < ph; y0 += rows) {
    CheckRenderCancelled(dev_.listener);
    const int n = std::min(rows, ph - y0);
    const IntRect from{0, y0, pw - 1, y0 + n - 1}, to{0, 0, pw - 1, n - 1};
    // Photo rows lie packed on the device at the photo's own width, not at the pitch, so chunk
    // offsets count in units of pw.
    const std::size_t first = std::size_t(y0) * std::size_t(pw), count = std::size_t(n) * pw;
    const std::uint32_t start = TickCountMs();
    CopyCachedRectToImage(photo.image, image, from, to);
    if (dev_.timing) dev_.timing->totalSeconds += (TickCountMs() - start) / 1000.0f;
    if (!env.WriteBuffer(q, dev_.srcImage, CL_TRUE, first * sizeof(Rgb), count * sizeof(Rgb),
                         image.data(), 0, nullptr, nullptr))
      return false;
    if (useMask) {
      CopyCachedRectToImage(photo.alpha, mask, from, to);
      if (!env.WriteBuffer(q, dev_.srcMask, CL_TRUE, first * sizeof(T), count * sizeof(T),
                           mask.data(), 0, nullptr, nullptr))
        return false;
    }
  }
  CheckRenderCancelled(dev_.listener);
  GpuProjParams record{};
  ConvertTransformToGpuParams(d.panoTransforms[i], record);
  if (!env.WriteBuffer(q, dev_.projection, CL_TRUE, 0, sizeof record, &record, 0, nullptr,
                       nullptr))
    return false;
  uploaded_ = i;
  uploadedMask_ = useMask;
  return true;
}

template <class T>
bool GpuStripProjector<T>::Project(const PanoDirector<T>& d, int i, const IntRect& strip,
                                   const IntRect& box, bool useMask, float gain, int& rows) {
  // Set before any exit, so a failed or empty strip leaves 0 and Paste then does nothing.
  rows = 0;
  OCLGPUEnv& env = *dev_.env;
  const cl_command_queue q = env.GetCommandQueue(0);
  // A 1 x 1 alpha stands for no mask.
  const RenderImage<T>& photo = (*d.images)[i];
  const bool masked = useMask && (photo.alpha.width() > 1 || photo.alpha.height() > 1);
  if (!Upload(d, i, masked)) return false;
  const CropInfo crop = d.GetCropInfo();
  // Strip bounds are inclusive: rows 100 to 163 give n = 64.
  const int w = dev_.pitch, n = strip.y1 - strip.y0 + 1;
  if (strip.x1 < strip.x0 || n < 1) return true;
  if (n > dev_.blockLines) return false;  // the render's strips never are
  const cl_int roi[4] = {strip.x0, strip.y0, strip.x1, strip.y1};
  if (!env.WriteBuffer(q, dev_.roi, CL_TRUE, 0, sizeof roi, roi, 0, nullptr, nullptr))
    return false;
  dev_.fill->SetCommandQueue(q);
  dev_.fill->SetEvents(nullptr, 0, nullptr);
  dev_.proj->SetCommandQueue(q);
  dev_.proj->SetEvents(nullptr, 0, nullptr);
  // The fill counts samples, hence three per image pixel. The whole buffers are cleared, even for
  // a short strip, so nothing of the previous strip or photo remains where this one projects no
  // pixels.
  if (dev_.fill->RunExact(dev_.blockImage, w * dev_.blockLines * 3) != 0.0f ||
      dev_.fill->RunExact(dev_.blockMask, w * dev_.blockLines) != 0.0f)
    return false;
  if (dev_.proj->Run(dev_.blockImage, dev_.blockMask, dev_.srcImage, dev_.srcMask,
                     dev_.projection, dev_.crop, dev_.roi, d.rotatedImageParams[i], box.x0,
                     strip.y0 - crop.top, static_cast<cl_uint>(crop.pano_width),
                     static_cast<cl_uint>(crop.pano_height),
                     static_cast<cl_uint>(strip.x1 - strip.x0 + 1), static_cast<cl_uint>(n),
                     masked ? 1 : 0, gain, gain, gain) != 0.0f)
    return false;
  rows = n;
  return true;
}

template <class T>
bool GpuStripProjector<T>::Paste(const PanoDirector<T>& d, const IntRect& strip, int rows,
                                 vigra::CachedFileImage<Rgb>& image,
                                 vigra::CachedFileImage<T>& mask) {
  if (rows < 1) return true;
  OCLGPUEnv& env = *dev_.env;
  const cl_command_queue q = env.GetCommandQueue(0);
  const std::size_t count = std::size_t(dev_.pitch) * std::size_t(rows);
  if (!env.ReadBuffer(q, dev_.blockImage, CL_TRUE, 0, count * sizeof(Rgb), imageStage_[0], 0,
                      nullptr, nullptr) ||
      !env.ReadBuffer(q, dev_.blockMask, CL_TRUE, 0, count * sizeof(T), maskStage_[0], 0,
                      nullptr, nullptr))
    return false;
  // Only the strip's columns: the targets hold other photos' pixels elsewhere.
  const std::uint32_t start = TickCountMs();
  const CropInfo crop = d.GetCropInfo();
  // Staging columns are already window columns, so source and target share x0 and x1 and only the
  // rows shift. With crop.top 200, a strip starting at panorama row 264 goes from staging row 0 to
  // window row 64.
  const int x0 = strip.x0 - crop.left, x1 = strip.x1 - crop.left, y0 = strip.y0 - crop.top;
  const IntRect from{x0, 0, x1, rows - 1}, to{x0, y0, x1, y0 + rows - 1};
  CopyImageRectToCached(imageStage_, image, from, to);
  CopyImageRectToCached(maskStage_, mask, from, to);
  if (dev_.timing) dev_.timing->totalSeconds += (TickCountMs() - start) / 1000.0f;
  return true;
}

}  // namespace VigraPanoRender
