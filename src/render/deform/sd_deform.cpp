#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <vigra/resizeimage.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "render/deform/seam_geometry.h"
#include "render/deform/seam_matching.h"
#include "render/deform/struct_deform.h"
#include "render/layered/mosaic_masks.h"
#include "render/pixels/band_resize.h"
#include "render/pixels/region_copy.h"
#include "render/records/console_text.h"

namespace zedadudazev::PanoStructDeform {

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

template <class B>
void AppendEmpty(PairLists<B>& lists, std::size_t count) {
  lists.emplace_back(count);
}

// The working copies of the layers and their seam masks.
void PrepareWorkImages(const std::vector<RenderImage8>& images, StructDeformData& data,
                       std::vector<MaskImageRef<vigra::UInt8>>& masks, int W, int H, double& zoomMs,
                       double& seamMs, SD_Deform_ProgressListener* listener) {
  const std::size_t n = images.size();
  const int ww = data.workWidth, wh = data.workHeight;
  auto start = Clock::now();
  data.workImages.assign(n, vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>(ww, wh));
  data.workAlphas.assign(n, vigra::BasicImage<vigra::UInt8>(ww, wh));
  for (std::size_t i = 0; i < n; ++i) {
    vigra::resizeImageLinearInterpolation(
        vigra::srcImageRange(images[i].image, vigra::Rect2D(0, 0, W, H)),
        vigra::destImageRange(data.workImages[i]));
    VQ::Render::ResizeNoInterpolation(images[i].alpha, W, H, data.workAlphas[i]);
  }
  zoomMs = MsSince(start);
  start = Clock::now();
  NotifyProgress(listener, 20);
  CheckDeformCancelled(listener);

  data.workMasks.clear();
  if (masks.size() == n) {
    data.workMasks.assign(n, vigra::BasicImage<vigra::UInt8>(ww, wh));
    const int mw = masks[0].width(), mh = masks[0].height();
    for (std::size_t i = 0; i < n; ++i)
      VQ::Render::ResizeNoInterpolation(masks[i], mw, mh, data.workMasks[i]);
  } else {
    VQ::Render::ComputeMosaicMasks(data.workImages, data.workAlphas, data.workMasks, data.maskMode);
    masks.clear();
    const IntRect all{0, 0, ww - 1, wh - 1};
    for (std::size_t i = 0; i < n; ++i) {
      masks.emplace_back(ww, wh, vigra::UInt8(0));
      CopyImageRectToCached(data.workMasks[i], masks.back(), all, all);
    }
  }
  seamMs = MsSince(start);
}

// RGBA copies, mask copies and the overlapping pairs.
void PrepareBuffersAndPairs(StructDeformData& data) {
  const std::size_t n = data.workImages.size();
  const int ww = data.workWidth, wh = data.workHeight;
  const std::size_t pixels = std::size_t(ww) * wh;
  data.rgbaImages.assign(n, ByteBuffer(pixels * 4));
  data.maskImages.assign(n, ByteBuffer(pixels));
  for (std::size_t i = 0; i < n; ++i) {
    uint8_t* rgba = data.rgbaImages[i].data();
    uint8_t* mask = data.maskImages[i].data();
    for (int y = 0; y < wh; ++y)
      for (int x = 0; x < ww; ++x) {
        const std::size_t k = std::size_t(y) * ww + x;
        const auto& c = data.workImages[i](x, y);
        rgba[k * 4 + 0] = c.red();
        rgba[k * 4 + 1] = c.green();
        rgba[k * 4 + 2] = c.blue();
        rgba[k * 4 + 3] = data.workAlphas[i](x, y);
        mask[k] = data.workMasks[i](x, y);
      }
  }
  data.neighbours.assign(n, {});
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (HasOverlap(data.rgbaImages[i].data(), data.rgbaImages[j].data(), ww, wh)) {
        data.neighbours[i].push_back(static_cast<int32_t>(j));
        data.neighbours[j].push_back(static_cast<int32_t>(i));
      }
}

void ComputeSeamBuffers(StructDeformData& data, bool firstRun) {
  const std::size_t n = data.neighbours.size();
  const int ww = data.workWidth, wh = data.workHeight;
  const std::size_t pixels = std::size_t(ww) * wh;
  for (std::size_t t = 0; t < n; ++t) {
    const std::size_t count = data.neighbours[t].size();
    if (firstRun) {
      AppendEmpty(data.seamLines, count);
      AppendEmpty(data.seamBuffers, count);
      AppendEmpty(data.overlaps, count);
      AppendEmpty(data.pairRois, count);
    }
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t p = static_cast<std::size_t>(data.neighbours[t][k]);
      if (p <= t) continue;
      if (firstRun) {
        data.seamLines[t][k].assign(pixels, 0);
        data.overlaps[t][k].assign(pixels, 0);
        FindSeamLineAndOverlap(data.rgbaImages[t].data(), data.rgbaImages[p].data(),
                               data.maskImages[t].data(), data.maskImages[p].data(), ww, wh,
                               data.seamLines[t][k].data(), data.overlaps[t][k].data(),
                               data.pairRois[t][k]);
      }
      data.seamBuffers[t][k] = ComputeSeamBuffer(
          data.overlaps[t][k].data(), data.seamLines[t][k].data(), ww, wh, data.bufferWidth);
    }
  }
}

// The per-pair lists of photo t get their entries (first run).
void AppendPairEntries(StructDeformData& data, std::size_t count) {
  for (auto* l : {&data.cropMoving, &data.cropFixed, &data.cropValid, &data.solveMask,
                  &data.seamLineCrop, &data.seamBufferCrop, &data.grayMoving, &data.alphaMoving,
                  &data.grayFixed, &data.alphaFixed})
    AppendEmpty(*l, count);
  for (auto* l : {&data.dispX, &data.dispY, &data.flowMovingToFixed, &data.flowFixedToMoving})
    AppendEmpty(*l, count);
}

struct PairTimes {
  double roi = 0, flow = 0, solve = 0;
};

// Matches one pair (t, its k-th neighbour p) and writes its displacement into t's field.
void DeformPair(StructDeformData& data, std::size_t t, std::size_t k, bool firstRun,
                PairTimes& times) {
  const std::size_t p = static_cast<std::size_t>(data.neighbours[t][k]);
  const int ww = data.workWidth, wh = data.workHeight;
  const PairRoi roi = data.pairRois[t][k];
  const int w = roi.Width(), h = roi.Height();
  const std::size_t m = std::size_t(w) * h;
  auto tick = Clock::now();
  if (firstRun) {
    data.cropMoving[t][k].assign(m * 4, 0);
    data.cropFixed[t][k].assign(m * 4, 0);
    data.cropValid[t][k].assign(m, 0);
    data.seamLineCrop[t][k].assign(m, 0);
    data.grayMoving[t][k].assign(m, 0);
    data.alphaMoving[t][k].assign(m, 0);
    data.grayFixed[t][k].assign(m, 0);
    data.alphaFixed[t][k].assign(m, 0);
    data.flowMovingToFixed[t][k].assign(m * 2, 0.0f);
    data.flowFixedToMoving[t][k].assign(m * 2, 0.0f);
    CropPairRoi(data.rgbaImages[t].data(), data.rgbaImages[p].data(), roi, ww, wh,
                data.cropMoving[t][k].data(), data.cropFixed[t][k].data(),
                data.cropValid[t][k].data());
  }
  times.roi += MsSince(tick);
  data.dispX[t][k].assign(m, 0.0f);
  data.dispY[t][k].assign(m, 0.0f);
  data.solveMask[t][k].assign(m, 255);
  if (firstRun)
    CropMaskClamped(data.seamLines[t][k].data(), ww, wh, roi, data.seamLineCrop[t][k].data());
  data.seamBufferCrop[t][k].assign(m, 0);
  CropMaskClamped(data.seamBuffers[t][k].data(), ww, wh, roi, data.seamBufferCrop[t][k].data());
  tick = Clock::now();
  if (firstRun)
    PreparePairChannels(data.cropMoving[t][k].data(), data.cropFixed[t][k].data(), w, h,
                        data.grayMoving[t][k].data(), data.alphaMoving[t][k].data(),
                        data.grayFixed[t][k].data(), data.alphaFixed[t][k].data());
  const PairBuffers pair{data.cropMoving[t][k].data(),
                         data.cropFixed[t][k].data(),
                         data.cropValid[t][k].data(),
                         data.seamLineCrop[t][k].data(),
                         data.seamBufferCrop[t][k].data(),
                         data.grayMoving[t][k].data(),
                         data.alphaMoving[t][k].data(),
                         data.grayFixed[t][k].data(),
                         data.alphaFixed[t][k].data(),
                         data.flowMovingToFixed[t][k].data(),
                         data.flowFixedToMoving[t][k].data(),
                         data.dispX[t][k].data(),
                         data.dispY[t][k].data(),
                         data.solveMask[t][k].data()};
  const bool ok =
      data.strength != 0 && MatchSeamLine(pair, data.matchThreshold, data.matchWindow, w, h);
  times.flow += MsSince(tick);
  tick = Clock::now();
  if (ok) {
    InterpolateDisplacement(pair.solveMask, pair.dispX, w, h, data.solveMaxIterations);
    InterpolateDisplacement(pair.solveMask, pair.dispY, w, h, data.solveMaxIterations);
    float* field = data.flowFields[t].data();
    for (int y = 0; y < h; ++y) {
      const int Y = std::clamp(roi.yMin + y, 0, wh - 1);
      for (int x = 0; x < w; ++x) {
        const int X = std::clamp(roi.xMin + x, 0, ww - 1);
        const float dx = pair.dispX[std::size_t(y) * w + x];
        const float dy = pair.dispY[std::size_t(y) * w + x];
        if (std::fabs(dx) >= 0.01f || std::fabs(dy) >= 0.01f) {
          field[(std::size_t(Y) * ww + X) * 2] = dx;
          field[(std::size_t(Y) * ww + X) * 2 + 1] = dy;
        }
      }
    }
  }
  times.solve += MsSince(tick);
}

}  // namespace

void NotifyProgress(SD_Deform_ProgressListener* listener, unsigned int percent) {
  if (listener) listener->OnProgress(percent);
}

void CheckDeformCancelled(SD_Deform_ProgressListener* listener) {
  if (listener && listener->IsCancelled()) throw std::runtime_error("SD_deform cancelled!");
}

bool SD_Deform(const std::vector<RenderImage8>& images, StructDeformData& data,
               std::vector<MaskImageRef<vigra::UInt8>>& masks,
               SD_Deform_ProgressListener* listener) {
  UpdateDeformSettings(data);
  const int32_t n = static_cast<int32_t>(images.size());
  const bool sameList = data.imageCount == n;
  data.imageCount = n;
  if (n < 2) return false;

  const int W = images[0].image.width(), H = images[0].image.height();
  const float scale = static_cast<float>(data.workSize) / static_cast<float>(std::max(W, H));
  const int ww = static_cast<int>(std::floor(W * scale + 0.5f));
  const int wh = static_cast<int>(std::floor(H * scale + 0.5f));
  // A record filled for another list cannot be reused: its per-photo lists would not fit.
  if (data.runCount > 0 && (!sameList || ww != data.workWidth || wh != data.workHeight))
    data.runCount = 0;
  const bool firstRun = data.runCount == 0;
  if (firstRun) ReleaseStructDeformData(data);
  data.workWidth = ww;
  data.workHeight = wh;

  double zoomMs = 0, seamMs = 0, rgbaMs = 0;
  if (firstRun) {
    PrepareWorkImages(images, data, masks, W, H, zoomMs, seamMs, listener);
  } else {
    NotifyProgress(listener, 20);
    CheckDeformCancelled(listener);
  }
  NotifyProgress(listener, 40);
  CheckDeformCancelled(listener);

  auto start = Clock::now();
  if (firstRun) {
    PrepareBuffersAndPairs(data);
    rgbaMs = MsSince(start);
  }
  start = Clock::now();
  ComputeSeamBuffers(data, firstRun);
  const double bufferMs = MsSince(start);
  NotifyProgress(listener, 50);
  CheckDeformCancelled(listener);
  unsigned int progress = 50;

  if (firstRun) {
    data.flowFields.assign(static_cast<std::size_t>(n), {});
    for (int32_t t = 0; t < n; ++t)
      if (!data.neighbours[t].empty()) data.flowFields[t].assign(std::size_t(ww) * wh * 2, 0.0f);
  }
  const unsigned int step =
      static_cast<unsigned int>(std::max(1.0f, std::ceil(45.0f / static_cast<float>(n))));
  PairTimes times;
  for (int32_t t = 0; t < n; ++t) {
    std::fill(data.flowFields[t].begin(), data.flowFields[t].end(), 0.0f);
    if (firstRun)
      data.deformFlags.push_back(0);
    else
      data.deformFlags[t] = 0;
    const std::size_t count = data.neighbours[t].size();
    if (firstRun) AppendPairEntries(data, count);
    for (std::size_t k = 0; k < count; ++k) {
      if (data.neighbours[t][k] <= t) continue;
      data.deformFlags[t] = 1;
      DeformPair(data, static_cast<std::size_t>(t), k, firstRun, times);
    }
    progress = std::min(progress + step, 95u);
    NotifyProgress(listener, progress);
    CheckDeformCancelled(listener);
  }

  VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightYellow);
  std::printf("[console RARadi_SD] zoom %f ms\n", zoomMs);
  std::printf("[console RARadi_SD] seam %f ms\n", seamMs);
  std::printf("[console RARadi_SD] RGBA %f ms\n", rgbaMs);
  std::printf("[console RARadi_SD] seam buffer %f ms\n", bufferMs);
  std::printf("[console RARadi_SD] roi_olp %f ms\n", times.roi);
  std::printf("[console RARadi_SD] PE %f ms\n", times.solve);
  std::printf("[console RARadi_SD] optflow %f ms\n", times.flow);
  VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightWhite);

  NotifyProgress(listener, 100);
  CheckDeformCancelled(listener);
  ++data.runCount;
  return true;
}

}  // namespace zedadudazev::PanoStructDeform
