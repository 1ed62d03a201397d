/*
 * Computes a displacement field per photo that bends overlapping layers towards each other along
 * their seams. SD_Deform shrinks the layers to a working size, finds overlapping pairs, extracts
 * seam lines and buffers, then matches each pair and spreads the seam displacements over its
 * region. All intermediate results stay in the caller's StructDeformData; while runCount is above
 * zero, a later run with the same photo count and working size reuses them and repeats only the
 * buffer, matching and solving steps. Each pair belongs to its lower-numbered photo, which lets
 * the photos be processed in parallel without locks. Progress and cancellation are handled between
 * the stages and on the calling thread.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include <vigra/resizeimage.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "platform/memory.h"
#include "platform/threads.h"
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

// Half the memory the machine has available, as the photo searches plan.
std::uint64_t HalfAvailableMemory() {
  const std::uint64_t avail = VQ::Platform::QueryMemoryStatus().availPhysical;
  // A reading of 0 counts as unknown and lifts the limit, since a budget of 0 would leave no room
  // for any layer.
  return avail == 0 ? std::numeric_limits<std::uint64_t>::max() : avail / 2;
}

template <class B>
void AppendEmpty(PairLists<B>& lists, std::size_t count) {
  // Adds one photo's row, with a still empty entry for each of its neighbours.
  lists.emplace_back(count);
}

// vigra::resizeImageLinearInterpolation, pixel for pixel, without its work on the columns and
// rows that hold only black: each pass of a black line gives black (a layer is black outside
// its photo). The passes and their real type are VIGRA's own.
void ResizeLinearSkippingBlack(const vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>& src,
                               vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>& dst) {
  using Rgb = vigra::RGBValue<vigra::UInt8>;
  using Real = vigra::NumericTraits<Rgb>::RealPromote;
  const int w = src.width(), h = src.height(), wnew = dst.width(), hnew = dst.height();
  if (w < 2 || h < 2 || wnew < 2 || hnew < 2) {
    // VIGRA's own refusal.
    vigra::resizeImageLinearInterpolation(vigra::srcImageRange(src), vigra::destImageRange(dst));
    return;
  }
  // Smoothing before shrinking uses half the reduction factor: from 4000 rows to 1000 the scale is
  // 4 / 2 = 2.
  const double scale = 2.0;
  // Marks the columns with at least one pixel that is not black; only these go through the
  // vertical pass.
  std::vector<char> lit(static_cast<std::size_t>(w), 0);
  for (int y = 0; y < h; ++y) {
    const Rgb* row = &src(0, y);
    for (int x = 0; x < w; ++x)
      if (row[x].red() | row[x].green() | row[x].blue()) lit[x] = 1;
  }
  // VIGRA zero-fills a new image, so the skipped columns already read as black in the horizontal
  // pass.
  vigra::BasicImage<Real> tmp(w, hnew);
  // One scratch line serves both passes, hence the longer of the two sides.
  vigra::BasicImage<Real> line(std::max(h, w), 1);
  auto lt = line.upperLeft().rowIterator();
  for (int x = 0; x < w; ++x) {
    if (!lit[x]) continue;
    auto c1 = (src.upperLeft() + vigra::Diff2D(x, 0)).columnIterator();
    auto ct = (tmp.upperLeft() + vigra::Diff2D(x, 0)).columnIterator();
    // Only shrinking is smoothed first; at equal or larger size the source is interpolated
    // directly.
    if (hnew < h) {
      vigra::recursiveSmoothLine(c1, c1 + h, src.accessor(), lt, line.accessor(),
                                 static_cast<double>(h) / hnew / scale);
      vigra::resizeLineLinearInterpolation(lt, lt + h, line.accessor(), ct, ct + hnew,
                                           tmp.accessor());
    } else {
      vigra::resizeLineLinearInterpolation(c1, c1 + h, src.accessor(), ct, ct + hnew,
                                           tmp.accessor());
    }
  }
  for (int y = 0; y < hnew; ++y) {
    auto rd = (dst.upperLeft() + vigra::Diff2D(0, y)).rowIterator();
    auto rt = (tmp.upperLeft() + vigra::Diff2D(0, y)).rowIterator();
    bool black = true;
    // Tested on the result of the vertical pass, since that is what the horizontal pass reads. The
    // loop stops at the first lit pixel.
    for (int x = 0; x < w && black; ++x) black = tmp(x, y) == Real(0.0);
    if (black) {
      // The row is written even when black, so nothing that dst held before remains.
      std::fill(rd, rd + wnew, Rgb(0, 0, 0));
    } else if (wnew < w) {
      vigra::recursiveSmoothLine(rt, rt + w, tmp.accessor(), lt, line.accessor(),
                                 static_cast<double>(w) / wnew / scale);
      vigra::resizeLineLinearInterpolation(lt, lt + w, line.accessor(), rd, rd + wnew,
                                           dst.accessor());
    } else {
      vigra::resizeLineLinearInterpolation(rt, rt + w, tmp.accessor(), rd, rd + wnew,
                                           dst.accessor());
    }
  }
}

// The working copies of the layers and their seam masks.
void PrepareWorkImages(const std::vector<RenderImage8>& images, StructDeformData& data,
                       std::vector<MaskImageRef<vigra::UInt8>>& masks, int W, int H, double& zoomMs,
                       double& seamMs, SD_Deform_ProgressListener* listener) {
  const std::size_t n = images.size();
  const int ww = data.workWidth, wh = data.workHeight;
  auto start = Clock::now();
  // All images are created before the parallel part, so each task only writes into its own
  // element.
  data.workImages.assign(n, vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>(ww, wh));
  data.workAlphas.assign(n, vigra::BasicImage<vigra::UInt8>(ww, wh));
  // Layers side by side, each read into memory first: the resize walks the columns, which a
  // cached image serves a pixel at a time.
  auto zoom = [&](int k) {
    const std::size_t i = static_cast<std::size_t>(k);
    {
      // The inner block frees the full-size copy before the alpha is resized.
      vigra::BasicImage<vigra::RGBValue<vigra::UInt8>> whole(W, H);
      const IntRect all{0, 0, W - 1, H - 1};
      CopyCachedRectToImage(images[i].image, whole, all, all);
      ResizeLinearSkippingBlack(whole, data.workImages[i]);
    }
    VQ::Render::ResizeNoInterpolation(images[i].alpha, W, H, data.workAlphas[i]);
  };
  // The copy, and the resize's real-valued column pass.
  const std::uint64_t zoomBytes = std::uint64_t(W) * H * sizeof(vigra::RGBValue<vigra::UInt8>) +
                                  std::uint64_t(W) * wh * sizeof(vigra::RGBValue<double>);
  // For a layer of 10000 x 5000 and a working height of 500, the copy takes 150 MB at 3 bytes a
  // pixel and the column pass 120 MB at 24, so each layer is charged 270 MB.
  VQ::Platform::ForEachWithinBudget(
      static_cast<int>(n), zoom, [&](int) { return zoomBytes; }, HalfAvailableMemory(), [] {});
  zoomMs = MsSince(start);
  start = Clock::now();
  NotifyProgress(listener, 20);
  CheckDeformCancelled(listener);

  data.workMasks.clear();
  // One mask per layer means that the caller's masks are used. Any other count is replaced by
  // computed masks, which are also handed back through masks at the working size.
  if (masks.size() == n) {
    data.workMasks.assign(n, vigra::BasicImage<vigra::UInt8>(ww, wh));
    // The first mask's size is applied to all of them, so the caller's masks must share one size.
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
  VQ::Platform::ForEachSideBySide(static_cast<int>(n), [&](int l) {
    const std::size_t i = static_cast<std::size_t>(l);
    uint8_t* rgba = data.rgbaImages[i].data();
    uint8_t* mask = data.maskImages[i].data();
    for (int y = 0; y < wh; ++y)
      for (int x = 0; x < ww; ++x) {
        const std::size_t k = std::size_t(y) * ww + x;
        const auto& c = data.workImages[i](x, y);
        rgba[k * 4 + 0] = c.red();
        rgba[k * 4 + 1] = c.green();
        rgba[k * 4 + 2] = c.blue();
        // The alpha travels in the fourth byte, so the pair functions that receive only the RGBA
        // buffers have the coverage as well.
        rgba[k * 4 + 3] = data.workAlphas[i](x, y);
        mask[k] = data.workMasks[i](x, y);
      }
  });
  // The pairs are tested side by side; the lists are filled afterwards, in ascending order.
  std::vector<std::vector<char>> overlapping(n, std::vector<char>(n, 0));
  VQ::Platform::ForEachSideBySide(static_cast<int>(n), [&](int l) {
    const std::size_t i = static_cast<std::size_t>(l);
    // Row i is written by task i alone, and only for j > i; the lower half stays 0.
    for (std::size_t j = i + 1; j < n; ++j)
      overlapping[i][j] = HasOverlap(data.rgbaImages[i].data(), data.rgbaImages[j].data(), ww, wh);
  });
  data.neighbours.assign(n, {});
  // Walking i upwards keeps every list ascending: if photos 0, 1 and 2 all overlap, photo 1 gets 0
  // first and then 2. The index k within a list is the key to all per-pair data, so this order
  // must not change between runs.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (overlapping[i][j]) {
        data.neighbours[i].push_back(static_cast<int32_t>(j));
        data.neighbours[j].push_back(static_cast<int32_t>(i));
      }
}

// The pairs of one photo after another's are independent: photos side by side.
void ComputeSeamBuffers(StructDeformData& data, bool firstRun) {
  const std::size_t n = data.neighbours.size();
  const int ww = data.workWidth, wh = data.workHeight;
  const std::size_t pixels = std::size_t(ww) * wh;
  if (firstRun) {
    // The rows are appended before the parallel loop, because growing the outer lists there would
    // move entries that other tasks are using.
    for (std::size_t t = 0; t < n; ++t) {
      const std::size_t count = data.neighbours[t].size();
      AppendEmpty(data.seamLines, count);
      AppendEmpty(data.seamBuffers, count);
      AppendEmpty(data.overlaps, count);
      AppendEmpty(data.pairRois, count);
    }
  }
  VQ::Platform::ForEachSideBySide(static_cast<int>(n), [&](int l) {
    const std::size_t t = static_cast<std::size_t>(l);
    const std::size_t count = data.neighbours[t].size();
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t p = static_cast<std::size_t>(data.neighbours[t][k]);
      // The pair is handled from its lower-numbered photo; the matching entry of the higher one
      // stays empty.
      if (p <= t) continue;
      if (firstRun) {
        data.seamLines[t][k].assign(pixels, 0);
        data.overlaps[t][k].assign(pixels, 0);
        FindSeamLineAndOverlap(data.rgbaImages[t].data(), data.rgbaImages[p].data(),
                               data.maskImages[t].data(), data.maskImages[p].data(), ww, wh,
                               data.seamLines[t][k].data(), data.overlaps[t][k].data(),
                               data.pairRois[t][k]);
      }
      // Recomputed in every run with the current bufferWidth, while the seam line and the overlap
      // are kept from the first run.
      data.seamBuffers[t][k] = ComputeSeamBuffer(
          data.overlaps[t][k].data(), data.seamLines[t][k].data(), ww, wh, data.bufferWidth);
    }
  });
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

// Milliseconds, added up over all pairs of one photo.
struct PairTimes {
  double roi = 0, flow = 0, solve = 0;
};

// Matches one pair (t, its k-th neighbour p) and writes its displacement into t's field.
void DeformPair(StructDeformData& data, std::size_t t, std::size_t k, bool firstRun,
                PairTimes& times) {
  const std::size_t p = static_cast<std::size_t>(data.neighbours[t][k]);
  const int ww = data.workWidth, wh = data.workHeight;
  // Photo t supplies the moving side and p the fixed one. All buffers below cover this region
  // only, row by row, w * h entries each.
  const PairRoi roi = data.pairRois[t][k];
  const int w = roi.Width(), h = roi.Height();
  const std::size_t m = std::size_t(w) * h;
  auto tick = Clock::now();
  // The crops depend only on the working images and the region, so later runs take them from data.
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
  // The displacements and the solve mask are reset in every run, so nothing from an earlier match
  // enters the new one.
  data.dispX[t][k].assign(m, 0.0f);
  data.dispY[t][k].assign(m, 0.0f);
  data.solveMask[t][k].assign(m, 255);
  if (firstRun)
    CropMaskClamped(data.seamLines[t][k].data(), ww, wh, roi, data.seamLineCrop[t][k].data());
  data.seamBufferCrop[t][k].assign(m, 0);
  CropMaskClamped(data.seamBuffers[t][k].data(), ww, wh, roi, data.seamBufferCrop[t][k].data());
  // The clock restarts here, so the resets and mask crops above count towards neither the region
  // time nor the matching time.
  tick = Clock::now();
  if (firstRun)
    PreparePairChannels(data.cropMoving[t][k].data(), data.cropFixed[t][k].data(), w, h,
                        data.grayMoving[t][k].data(), data.alphaMoving[t][k].data(),
                        data.grayFixed[t][k].data(), data.alphaFixed[t][k].data());
  // Plain pointers into the vectors above, given by position. The vectors must have their final
  // size by now, since a later assign could move their storage.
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
  // A strength of 0 skips the matching. The pair then adds nothing to the field, just as when the
  // match fails.
  const bool ok =
      data.strength != 0 && MatchSeamLine(pair, data.matchThreshold, data.matchWindow, w, h);
  times.flow += MsSince(tick);
  tick = Clock::now();
  if (ok) {
    // The two components are solved separately over the same mask.
    InterpolateDisplacement(pair.solveMask, pair.dispX, w, h, data.solveMaxIterations);
    InterpolateDisplacement(pair.solveMask, pair.dispY, w, h, data.solveMaxIterations);
    float* field = data.flowFields[t].data();
    for (int y = 0; y < h; ++y) {
      // Positions outside the working image are folded onto its nearest edge pixel, so the writes
      // stay inside the field.
      const int Y = std::clamp(roi.yMin + y, 0, wh - 1);
      for (int x = 0; x < w; ++x) {
        const int X = std::clamp(roi.xMin + x, 0, ww - 1);
        const float dx = pair.dispX[std::size_t(y) * w + x];
        const float dy = pair.dispY[std::size_t(y) * w + x];
        // Writes only where at least one component reaches 0.01 pixel: (0.02, 0) is stored,
        // (0.005, 0.009) is not. A pair thus leaves an earlier pair's displacement alone where it
        // has none of its own; where both have one, the later pair wins.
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
  // Cancelling unwinds the whole run as an exception, so callers must expect a throw as well as a
  // false result.
  if (listener && listener->IsCancelled()) throw std::runtime_error("SD_deform cancelled!");
}

// Returns true after a complete run and false for fewer than two layers, where there is no pair to
// match. The size of the first layer is used for all of them.
bool SD_Deform(const std::vector<RenderImage8>& images, StructDeformData& data,
               std::vector<MaskImageRef<vigra::UInt8>>& masks,
               SD_Deform_ProgressListener* listener) {
  UpdateDeformSettings(data);
  const int32_t n = static_cast<int32_t>(images.size());
  // Must be read before the count is overwritten. Lists are compared by length only, so other
  // photos of the same number and working size count as the same list.
  const bool sameList = data.imageCount == n;
  data.imageCount = n;
  // The new count is already stored here, so a following call with the earlier, longer list is
  // seen as a change and starts afresh.
  if (n < 2) return false;

  const int W = images[0].image.width(), H = images[0].image.height();
  // The longer side becomes workSize and the other is rounded to nearest: with a workSize of 1000,
  // 6000 x 4001 gives 1000 x 667.
  const float scale = static_cast<float>(data.workSize) / static_cast<float>(std::max(W, H));
  const int ww = static_cast<int>(std::floor(W * scale + 0.5f));
  const int wh = static_cast<int>(std::floor(H * scale + 0.5f));
  // A record filled for another list cannot be reused: its per-photo lists would not fit.
  if (data.runCount > 0 && (!sameList || ww != data.workWidth || wh != data.workHeight))
    data.runCount = 0;
  const bool firstRun = data.runCount == 0;
  // Old results are dropped before the new sizes are stored; the per-pair rows are appended later
  // and would otherwise pile up behind the previous ones.
  if (firstRun) ReleaseStructDeformData(data);
  data.workWidth = ww;
  data.workHeight = wh;

  double zoomMs = 0, seamMs = 0, rgbaMs = 0;
  if (firstRun) {
    PrepareWorkImages(images, data, masks, W, H, zoomMs, seamMs, listener);
  } else {
    // The working masks were computed by the first run; a caller without masks of its own
    // gets them again, so that the blend after a later run cuts the layers as after the first.
    if (masks.size() != static_cast<std::size_t>(n) &&
        data.workMasks.size() == static_cast<std::size_t>(n)) {
      masks.clear();
      const IntRect all{0, 0, ww - 1, wh - 1};
      for (const vigra::BasicImage<vigra::UInt8>& mask : data.workMasks) {
        masks.emplace_back(ww, wh, vigra::UInt8(0));
        CopyImageRectToCached(mask, masks.back(), all, all);
      }
    }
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
    // Photos without neighbours keep an empty field, so a reader has to check the size first.
    data.flowFields.assign(static_cast<std::size_t>(n), {});
    for (int32_t t = 0; t < n; ++t)
      if (!data.neighbours[t].empty()) data.flowFields[t].assign(std::size_t(ww) * wh * 2, 0.0f);
  }
  // Shares the range from 50 to 95 among the photos. Four photos give ceil(11.25) = 12 and report
  // 62, 74, 86 and then 95, where the cap takes effect. The step is at least 1, so with 100 photos
  // the cap is reached after 45 of them.
  const unsigned int step =
      static_cast<unsigned int>(std::max(1.0f, std::ceil(45.0f / static_cast<float>(n))));
  if (firstRun) {
    data.deformFlags.assign(static_cast<std::size_t>(n), 0);
    for (int32_t t = 0; t < n; ++t) AppendPairEntries(data, data.neighbours[t].size());
  }
  // Photos side by side: a photo's pairs write its own field and its own pair entries.
  std::vector<PairTimes> photoTimes(static_cast<std::size_t>(n));
  // The workers only count finished photos; the listener is called from onCaller.
  std::atomic<int> matched{0};
  int reported = 0;
  auto deform = [&](int l) {
    const std::size_t t = static_cast<std::size_t>(l);
    // Cleared in every run, because DeformPair skips small displacements and would leave old
    // values standing.
    std::fill(data.flowFields[t].begin(), data.flowFields[t].end(), 0.0f);
    data.deformFlags[t] = 0;
    const std::size_t count = data.neighbours[t].size();
    for (std::size_t k = 0; k < count; ++k) {
      // Neighbours with a lower number have handled this pair as their own. The last photo
      // therefore never gets a deform flag, and its field stays zero.
      if (data.neighbours[t][k] <= l) continue;
      data.deformFlags[t] = 1;
      DeformPair(data, t, k, firstRun, photoTimes[t]);
    }
    matched.fetch_add(1);
  };
  auto onCaller = [&] {
    // Several photos may finish between two calls, so this catches up with one report for each.
    for (const int done = matched.load(); reported < done; ++reported) {
      progress = std::min(progress + step, 95u);
      NotifyProgress(listener, progress);
    }
    CheckDeformCancelled(listener);
  };
  // Every photo costs 1 against the largest possible budget, so memory holds none of them back.
  VQ::Platform::ForEachWithinBudget(
      static_cast<int>(n), deform, [](int) { return std::uint64_t(1); },
      std::numeric_limits<std::uint64_t>::max(), onCaller);
  // Reports the photos that finished after the last callback and checks once more for
  // cancellation.
  onCaller();
  // Sums over photos that ran side by side, so these figures can exceed the time that really
  // passed.
  PairTimes times;
  for (const PairTimes& p : photoTimes) {
    times.roi += p.roi;
    times.flow += p.flow;
    times.solve += p.solve;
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
  // Counted only after the last cancellation check. A first run that was cancelled leaves the
  // count at 0, and the next call rebuilds everything.
  ++data.runCount;
  return true;
}

}  // namespace zedadudazev::PanoStructDeform
