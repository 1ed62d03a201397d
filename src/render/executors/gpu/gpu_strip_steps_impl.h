/*
 * Adds photos into a Laplacian pyramid held in cached images, then normalises and collapses it,
 * taking each level strip by strip through host staging, device buffers and a kernel.
 * UpdatePyramid runs once per photo and alternates between two image sets as it reduces and
 * accumulates. NormalizePyramid follows once after the last photo, and ReconstructPyramid comes
 * last because it expects levels already divided by their weights. The steps share the staging
 * images and device buffers, so results pass from one strip or step to the next only through the
 * cached images.
 */
#pragma once
// Bodies of gpu_strip_steps.h; included by one .cpp per sample type.
#include <algorithm>

#include "render/executors/gpu/gpu_strip_steps.h"
#include "render/pixels/region_copy.h"
#include "render/pyramid/pyramid.h"

namespace VigraPanoRender {

// The general stages have upLines rows because they carry the tallest strips, the source rows of a
// reduction; block strips pass through the same stages, so upLines must not be below blockLines.
// The lower bound of 1 keeps every stage non-empty when the context has a zero pitch.
template <class T>
GpuStripSteps<T>::GpuStripSteps(const GpuStripContext& context)
    : c_(context),
      imageStage_(std::max(1, c_.pitch), std::max(1, c_.upLines)),
      maskStage_(std::max(1, c_.pitch), std::max(1, c_.upLines)),
      accumStage_(std::max(1, c_.pitch), std::max(1, c_.upLines)),
      weightStage_(std::max(1, c_.pitch), std::max(1, c_.upLines)),
      lowpassStage_(std::max(1, c_.lowpassPitch > 0 ? c_.lowpassPitch : c_.pitch),
                    std::max(1, c_.blockLines / 2 + 5)) {}

template <class T>
template <class P>
void GpuStripSteps<T>::ToStage(const vigra::CachedFileImage<P>& src, vigra::BasicImage<P>& stage,
                               int w, int y0, int y1) {
  const std::uint32_t start = TickCountMs();
  // Only w columns are filled. The columns from w up to the stage width keep older content, which
  // Write sends along, so the kernels are given the level width as well as the pitch.
  CopyCachedRectToImage(src, stage, IntRect{0, y0, w - 1, y1}, IntRect{0, 0, w - 1, y1 - y0});
  if (c_.timing) c_.timing->totalSeconds += (TickCountMs() - start) / 1000.0f;
}

template <class T>
template <class P>
void GpuStripSteps<T>::FromStage(const vigra::BasicImage<P>& stage, vigra::CachedFileImage<P>& dst,
                                 int w, int y0, int y1) {
  const std::uint32_t start = TickCountMs();
  // The copy stops at column w - 1, so the stale columns that Read brings back beyond the level
  // width never reach the cached image.
  CopyImageRectToCached(stage, dst, IntRect{0, 0, w - 1, y1 - y0}, IntRect{0, y0, w - 1, y1});
  if (c_.timing) c_.timing->totalSeconds += (TickCountMs() - start) / 1000.0f;
}

template <class T>
template <class P>
bool GpuStripSteps<T>::Write(cl_mem buffer, const vigra::BasicImage<P>& stage, int rows) {
  // A stage is as wide as the pitch of the buffer it feeds.
  const std::size_t bytes = std::size_t(stage.width()) * std::size_t(rows) * sizeof(P);
  return c_.env->WriteBuffer(c_.env->GetCommandQueue(0), buffer, CL_TRUE, 0, bytes, stage.data(),
                             0, nullptr, nullptr);
}

template <class T>
template <class P>
bool GpuStripSteps<T>::Read(cl_mem buffer, vigra::BasicImage<P>& stage, int rows) {
  const std::size_t bytes = std::size_t(stage.width()) * std::size_t(rows) * sizeof(P);
  return c_.env->ReadBuffer(c_.env->GetCommandQueue(0), buffer, CL_TRUE, 0, bytes, stage[0],
                            0, nullptr, nullptr);
}

// The wrappers hold their queue and events as settings, so both are set before each run: queue 0,
// the one the transfers use, and no events.
template <class T>
template <class K>
K& GpuStripSteps<T>::OnQueue(K& kernel) {
  kernel.SetCommandQueue(c_.env->GetCommandQueue(0));
  kernel.SetEvents(nullptr, 0, nullptr);
  return kernel;
}

// For s = 64, dh = 200 and sh = 400, the strip at m = 64 has l = 127, u = 126 and t = 256, giving
// 131 source rows for 64 results. The last strip, m = 192, is cut at both level ends: l = 199, u =
// 382, t = 399, so 18 source rows for 8 results.
template <class T>
void GpuStripSteps<T>::ReduceWindow(int m, int s, int sh, int dh, int& u, int& srcRows,
                                    int& dstRows) const {
  // Destination rows m .. l read source rows 2m - 2 .. 2l + 2.
  const int l = std::min(m + s - 1, dh - 1);
  u = std::max(2 * m - 2, 0);
  const int t = std::min(2 * l + 2, sh - 1);
  // A full strip of s rows needs 2s + 3 source rows, so upLines has to be at least 2 * blockLines
  // + 3. With a smaller value this limit protects the buffers, but the last result rows would lack
  // part of their source.
  srcRows = std::min(t - u + 1, c_.upLines);
  dstRows = std::min(l - m + 1, c_.blockLines);
}

template <class T>
bool GpuStripSteps<T>::DownSampleMaskBlockWise(const vigra::CachedFileImage<T>& src,
                                               vigra::CachedFileImage<T>& dst, int sw, int sh,
                                               int dw, int dh, bool wrap) {
  if (dh < 1 || dw < 1) return true;
  // Strips are sized by the destination, since the block buffer receives the results; the source
  // rows go into the taller up buffer.
  const int s = std::min(c_.blockLines, dh);
  for (int m = 0; m < dh; m += s) {
    int u = 0, srcRows = 0, dstRows = 0;
    ReduceWindow(m, s, sh, dh, u, srcRows, dstRows);
    ToStage(src, maskStage_, sw, u, u + srcRows - 1);
    if (!Write(c_.upMask, maskStage_, srcRows)) return false;
    // u and m are the level rows that row 0 of the source and destination buffers stand for; the
    // buffers themselves start at 0 for every strip.
    if (OnQueue(*c_.downMask)
            .Run(c_.upMask, c_.blockMask, sw, srcRows, dw, dstRows, c_.pitch, c_.pitch, u, m,
                 wrap) != 0.0f)
      return false;
    // The source rows in the stage are already on the device, so the same stage can take the
    // results.
    if (!Read(c_.blockMask, maskStage_, dstRows)) return false;
    FromStage(maskStage_, dst, dw, m, m + dstRows - 1);
  }
  return true;
}

template <class T>
bool GpuStripSteps<T>::DownSampleImageBlockWise(const vigra::CachedFileImage<Rgb>& src,
                                                const vigra::CachedFileImage<T>& srcAlpha,
                                                vigra::CachedFileImage<Rgb>& dst,
                                                vigra::CachedFileImage<T>& dstAlpha, int sw,
                                                int sh, int dw, int dh, bool wrap) {
  if (dh < 1 || dw < 1) return true;
  const int s = std::min(c_.blockLines, dh);
  for (int m = 0; m < dh; m += s) {
    int u = 0, srcRows = 0, dstRows = 0;
    ReduceWindow(m, s, sh, dh, u, srcRows, dstRows);
    // Alpha and image use the same source window, so row k of one buffer belongs to row k of the
    // other.
    ToStage(srcAlpha, maskStage_, sw, u, u + srcRows - 1);
    if (!Write(c_.upMask, maskStage_, srcRows)) return false;
    ToStage(src, imageStage_, sw, u, u + srcRows - 1);
    if (!Write(c_.upImage, imageStage_, srcRows)) return false;
    if (OnQueue(*c_.downImage)
            .Run(c_.upImage, c_.upMask, c_.blockImage, c_.blockMask, sw, srcRows, dw, dstRows,
                 c_.pitch, c_.pitch, u, m, wrap) != 0.0f)
      return false;
    if (!Read(c_.blockMask, maskStage_, dstRows)) return false;
    FromStage(maskStage_, dstAlpha, dw, m, m + dstRows - 1);
    if (!Read(c_.blockImage, imageStage_, dstRows)) return false;
    FromStage(imageStage_, dst, dw, m, m + dstRows - 1);
  }
  return true;
}

template <class T>
bool GpuStripSteps<T>::NormalizePyramidLevel(vigra::CachedFileImage<Accum>& accum,
                                             const vigra::CachedFileImage<Weight>& weights, int w,
                                             int h) {
  if (h < 1 || w < 1) return true;
  // Each pixel is divided by its own weight and needs no neighbouring rows, so strips can fill the
  // full upLines rows and do not overlap.
  const int s = std::min(c_.upLines, h);
  for (int r0 = 0; r0 < h; r0 += s) {
    const int r1 = std::min(r0 + s - 1, h - 1), rows = r1 - r0 + 1;
    ToStage(weights, weightStage_, w, r0, r1);
    if (!Write(c_.weight, weightStage_, rows)) return false;
    ToStage(accum, accumStage_, w, r0, r1);
    if (!Write(c_.pyramid, accumStage_, rows)) return false;
    if (OnQueue(*c_.normalize).Run(c_.weight, c_.pyramid, w, rows, c_.pitch) != 0.0f)
      return false;
    // The kernel works in place on the accumulators. The weights are not read back because they do
    // not change, which also means that a second run over the same level would divide it again.
    if (!Read(c_.pyramid, accumStage_, rows)) return false;
    FromStage(accumStage_, accum, w, r0, r1);
  }
  return true;
}

template <class T>
bool GpuStripSteps<T>::AddLaplacianLayerBlockWise(const vigra::CachedFileImage<Rgb>& coarse,
                                                  const vigra::CachedFileImage<Rgb>& fine,
                                                  const vigra::CachedFileImage<T>& fineBlend,
                                                  vigra::CachedFileImage<Weight>& weights,
                                                  vigra::CachedFileImage<Accum>& accum, int cw,
                                                  int ch, int fw, int fh, bool wrap) {
  if (ch < 1 || fh < 1) return true;
  // Fine strips in the block buffers and the accumulator pair, their coarse rows in the up
  // image buffer (at most blockLines / 2 + 3 rows, well inside up_lines).
  const int s = std::min(c_.blockLines, fh);
  for (int f0 = 0; f0 < fh; f0 += s) {
    const int f1 = std::min(f0 + s - 1, fh - 1), rf = f1 - f0 + 1;
    // Fine row f draws on coarse rows c with 2c within two rows of f. For f0 = 64 and f1 = 127
    // this gives a = 31 and b = 64, so 34 coarse rows. At f0 = 0 the division gives -1, which the
    // lower bound turns into 0.
    const int a = std::max((f0 - 2) / 2, 0), b = std::min((f1 + 2) / 2, ch - 1), rc = b - a + 1;
    ToStage(fine, imageStage_, fw, f0, f1);
    if (!Write(c_.blockImage, imageStage_, rf)) return false;
    ToStage(fineBlend, maskStage_, fw, f0, f1);
    if (!Write(c_.blockMask, maskStage_, rf)) return false;
    // The sums so far go up with the strip because the kernel adds to them; this keeps the
    // contributions of earlier photos.
    ToStage(accum, accumStage_, fw, f0, f1);
    if (!Write(c_.pyramid, accumStage_, rf)) return false;
    ToStage(weights, weightStage_, fw, f0, f1);
    if (!Write(c_.weight, weightStage_, rf)) return false;
    // The image stage is used a second time here, which works only because the fine rows have
    // already been written to the block buffer.
    ToStage(coarse, imageStage_, cw, a, b);
    if (!Write(c_.upImage, imageStage_, rc)) return false;
    if (OnQueue(*c_.addLaplacian)
            .Run(c_.upImage, c_.blockImage, c_.blockMask, c_.weight, c_.pyramid, cw, rc, fw, rf,
                 c_.pitch, c_.pitch, c_.pitch, a, f0, wrap) != 0.0f)
      return false;
    if (!Read(c_.pyramid, accumStage_, rf)) return false;
    FromStage(accumStage_, accum, fw, f0, f1);
    // Accumulators and weights both change and both go back; if one were left out, the later
    // division would no longer match the sums.
    if (!Read(c_.weight, weightStage_, rf)) return false;
    FromStage(weightStage_, weights, fw, f0, f1);
  }
  return true;
}

template <class T>
bool GpuStripSteps<T>::ReconstructPyramidLevel(const vigra::CachedFileImage<Accum>& lowpass,
                                               vigra::CachedFileImage<Accum>& highpass,
                                               vigra::CachedFileImage<Rgb>& output,
                                               const vigra::CachedFileImage<T>& outputAlpha,
                                               int cw, int ch, int fw, int fh, int level,
                                               bool wrap) {
  if (fh < 1 || ch < 1) return true;
  const int capacity = c_.blockLines / 2 + 5;
  const int s = std::min(c_.blockLines, fh);
  for (int r0 = 0; r0 < fh; r0 += s) {
    const int r1 = std::min(r0 + s - 1, fh - 1), rh = r1 - r0 + 1;
    // The same coarse window as in the Laplacian step, so a level is expanded from the rows that
    // were used when it was subtracted.
    const int a = std::max((r0 - 2) / 2, 0), b = std::min((r1 + 2) / 2, ch - 1);
    // The window needs at most blockLines / 2 + 3 rows, so the stage's capacity of blockLines / 2
    // + 5 leaves two to spare.
    const int rl = std::min(capacity, b - a + 1);
    // Only level 0 produces output pixels, so only there is the output alpha loaded.
    if (level == 0) {
      ToStage(outputAlpha, maskStage_, fw, r0, r1);
      if (!Write(c_.blockMask, maskStage_, rh)) return false;
    }
    ToStage(highpass, accumStage_, fw, r0, r1);
    if (!Write(c_.pyramid, accumStage_, rh)) return false;
    // Lowpass rows have their own, possibly narrower pitch. A coarse level wider than the stage is
    // refused before the first strip has changed any destination.
    if (cw > lowpassStage_.width()) return false;
    ToStage(lowpass, lowpassStage_, cw, a, a + rl - 1);
    if (!Write(c_.lowpass, lowpassStage_, rl)) return false;
    if (OnQueue(*c_.reconstruct)
            .Run(c_.lowpass, c_.pyramid, c_.blockImage, c_.blockMask, cw, rl, fw, rh,
                 static_cast<cl_uint>(lowpassStage_.width()), c_.pitch, c_.pitch, level, a, r0,
                 wrap) != 0.0f)
      return false;
    // Above level 0 the collapsed accumulators must go back, because the next finer step reads
    // them as its lowpass level. At level 0 only the output image is stored and the cached
    // accumulators keep their normalised values.
    if (level > 0) {
      if (!Read(c_.pyramid, accumStage_, rh)) return false;
      FromStage(accumStage_, highpass, fw, r0, r1);
    } else {
      if (!Read(c_.blockImage, imageStage_, rh)) return false;
      FromStage(imageStage_, output, fw, r0, r1);
    }
  }
  return true;
}

template <class T>
bool GpuStripSteps<T>::UpdatePyramid(
    vigra::CachedFileImage<Rgb>& image, vigra::CachedFileImage<Rgb>& halfImage,
    vigra::CachedFileImage<T>& alpha, vigra::CachedFileImage<T>& halfAlpha,
    vigra::CachedFileImage<T>& blend, vigra::CachedFileImage<T>& halfBlend,
    std::vector<vigra::CachedFileImage<Accum>>& accums,
    std::vector<vigra::CachedFileImage<Weight>>& weights, int levels,
    const std::uint32_t* widths, const std::uint32_t* heights, bool wrap) {
  vigra::CachedFileImage<Rgb>* img[2] = {&image, &halfImage};
  vigra::CachedFileImage<T>* alp[2] = {&alpha, &halfAlpha};
  vigra::CachedFileImage<T>* bld[2] = {&blend, &halfBlend};
  // With four levels, i = 1 reduces full to half and adds level 0, i = 2 reduces half to full and
  // adds level 1, and i = 3 reduces full to half again and adds level 2, then level 3 from the
  // half-size set.
  for (int i = 1; i < levels; ++i) {
    const int f = (i - 1) % 2, c = i % 2;  // odd i: full-size set fine, half-size set coarse
    const int fw = int(widths[i - 1]), fh = int(heights[i - 1]);
    const int cw = int(widths[i]), ch = int(heights[i]);
    // Both reductions come before the Laplacian step, which needs the coarse image. That step in
    // turn has to finish within this round, because the next round overwrites the fine set with
    // the level after.
    if (!DownSampleMaskBlockWise(*bld[f], *bld[c], fw, fh, cw, ch, wrap)) return false;
    if (!DownSampleImageBlockWise(*img[f], *alp[f], *img[c], *alp[c], fw, fh, cw, ch, wrap))
      return false;
    if (!AddLaplacianLayerBlockWise(*img[c], *img[f], *bld[f], weights[i - 1], accums[i - 1], cw,
                                    ch, fw, fh, wrap))
      return false;
    // The coarsest level has nothing below it to subtract, so its plain image is accumulated. The
    // collapse starts from this level, and without it the low frequencies would be missing from
    // the result.
    if (i == levels - 1)
      AccumulateWeightedRGB(*img[c], *bld[c], weights[i], accums[i], cw, ch);
  }
  return true;
}

template <class T>
bool GpuStripSteps<T>::NormalizePyramid(std::vector<vigra::CachedFileImage<Accum>>& accums,
                                        const std::vector<vigra::CachedFileImage<Weight>>& weights,
                                        int levels, const std::uint32_t* widths,
                                        const std::uint32_t* heights) {
  // The levels do not depend on each other here, but all of them must be divided before the
  // collapse mixes them. After a failure the levels before k are already divided, so the pass
  // cannot simply be repeated on the same accumulators.
  for (int k = 0; k < levels; ++k)
    if (!NormalizePyramidLevel(accums[k], weights[k], int(widths[k]), int(heights[k])))
      return false;
  return true;
}

template <class T>
bool GpuStripSteps<T>::ReconstructPyramid(std::vector<vigra::CachedFileImage<Accum>>& accums,
                                          vigra::CachedFileImage<Rgb>& output,
                                          const vigra::CachedFileImage<T>& outputAlpha,
                                          int levels, const std::uint32_t* widths,
                                          const std::uint32_t* heights, bool wrap) {
  // Coarsest first: with four levels the steps are 3 into 2, 2 into 1 and 1 into 0. Each step
  // needs the level above it fully collapsed, and the coarsest level needs no step since it was
  // accumulated as a plain image. Levels above 0 are overwritten on the way, so the same
  // accumulators cannot be collapsed twice.
  for (int n = levels - 2; n >= 0; --n)
    if (!ReconstructPyramidLevel(accums[n + 1], accums[n], output, outputAlpha,
                                 int(widths[n + 1]), int(heights[n + 1]), int(widths[n]),
                                 int(heights[n]), n, wrap))
      return false;
  return true;
}

}  // namespace VigraPanoRender
