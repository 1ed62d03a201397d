#pragma once
// Pyramid steps of the strip-wise GPU executor that walk a level in horizontal strips: the
// source rows of a strip are copied from cached images into host staging, written to the
// device strip buffers, one kernel runs, and the result is read back into the destination
// rectangle. A strip's source window reaches two rows beyond the rows its results need, so
// several strips give the same result as one strip holding the whole level.
//
// Built here: the mask and image reductions, the Laplacian accumulation, the level
// normalisation and the level collapse. The Laplacian and collapse steps walk strips of fine
// rows and take every coarse row those rows' taps reach, so each fine row comes from exactly
// one strip. Every step is false at the first failed write, read or kernel run (a failed
// read-back of a collapsed level included: copying stale staging on would corrupt the level).
//
// Threads: the render job's thread; all transfers are blocking on queue 0, so the staging is
// free again as soon as a transfer returns.
#include <CL/cl.h>

#include <cstdint>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "oclgpubaseitem/linear_buffer.h"
#include "oclgpubaseitem/ocl_gpu_env.h"
#include "oclgpubaseitem/wrappers/pyramid_kernels.h"
#include "render/pixels/render_pixels.h"
#include "render/pyramid/pyramid.h"

namespace VigraPanoRender {

// What the steps use of the executor: environment, wrappers, device strip buffers (block:
// blockLines rows, up, pyramid and weight: upLines rows, all of `pitch` pixels) and the
// transfer-time total. Nothing is owned.
struct GpuStripContext {
  OCLGPUEnv* env = nullptr;
  GaussianDownSampleMaskBlockWiseKernel* downMask = nullptr;
  GaussianDownSampleImageBlockWiseKernel* downImage = nullptr;
  AddLaplacianLayerToPyramidBlockWiseKernel* addLaplacian = nullptr;
  NormalizeAccumPyramidBlockWiseKernel* normalize = nullptr;
  ReconstructUpperLayerBlockWiseKernel* reconstruct = nullptr;
  cl_mem blockImage = nullptr, blockMask = nullptr, upImage = nullptr, upMask = nullptr;
  cl_mem pyramid = nullptr, weight = nullptr;
  cl_mem lowpass = nullptr;  // floor(blockLines / 2) + 5 rows of accumulators, lowpassPitch wide
  int pitch = 0, blockLines = 1, upLines = 1;
  int lowpassPitch = 0;  // the widest coarse level of a collapse step (level 1); 0: pitch
  TransferTiming* timing = nullptr;
};

template <class T>
class GpuStripSteps {
 public:
  using Rgb = vigra::RGBValue<T>;
  using Accum = VQ::Render::AccumRgbOf<T>;
  using Weight = VQ::Render::WeightOf<T>;

  explicit GpuStripSteps(const GpuStripContext& context);

  // The sw x sh source mask reduced into the dw x dh corner of the destination.
  bool DownSampleMaskBlockWise(const vigra::CachedFileImage<T>& src,
                               vigra::CachedFileImage<T>& dst, int sw, int sh, int dw, int dh,
                               bool wrap);
  // The image over its alpha reduced into destination image and alpha.
  bool DownSampleImageBlockWise(const vigra::CachedFileImage<Rgb>& src,
                                const vigra::CachedFileImage<T>& srcAlpha,
                                vigra::CachedFileImage<Rgb>& dst,
                                vigra::CachedFileImage<T>& dstAlpha, int sw, int sh, int dw,
                                int dh, bool wrap);
  // accumulator += (fine - expand(coarse)) x blend, weights += blend, over the fw x fh fine
  // level; the coarse level is cw x ch.
  bool AddLaplacianLayerBlockWise(const vigra::CachedFileImage<Rgb>& coarse,
                                  const vigra::CachedFileImage<Rgb>& fine,
                                  const vigra::CachedFileImage<T>& fineBlend,
                                  vigra::CachedFileImage<Weight>& weights,
                                  vigra::CachedFileImage<Accum>& accum, int cw, int ch, int fw,
                                  int fh, bool wrap);
  // One collapse step from the cw x ch lowpass level into the fw x fh highpass level `level`:
  // above level 0 the highpass level becomes the Gaussian level, at level 0 the output image
  // is written under the output alpha (black where it is 0).
  bool ReconstructPyramidLevel(const vigra::CachedFileImage<Accum>& lowpass,
                               vigra::CachedFileImage<Accum>& highpass,
                               vigra::CachedFileImage<Rgb>& output,
                               const vigra::CachedFileImage<T>& outputAlpha, int cw, int ch,
                               int fw, int fh, int level, bool wrap);
  // One photo's Laplacian pyramid added into the level lists (L levels of widths x heights):
  // the full-size set (image, alpha, blend) holds level 0 on entry and the even levels after,
  // the half-size set the odd ones; both are overwritten. The coarsest level is added on the
  // host, weighted by its blend mask.
  bool UpdatePyramid(vigra::CachedFileImage<Rgb>& image, vigra::CachedFileImage<Rgb>& halfImage,
                     vigra::CachedFileImage<T>& alpha, vigra::CachedFileImage<T>& halfAlpha,
                     vigra::CachedFileImage<T>& blend, vigra::CachedFileImage<T>& halfBlend,
                     std::vector<vigra::CachedFileImage<Accum>>& accums,
                     std::vector<vigra::CachedFileImage<Weight>>& weights, int levels,
                     const std::uint32_t* widths, const std::uint32_t* heights, bool wrap);
  // Every level normalised, then collapsed from the coarsest into level 0 and the output.
  bool NormalizePyramid(std::vector<vigra::CachedFileImage<Accum>>& accums,
                        const std::vector<vigra::CachedFileImage<Weight>>& weights, int levels,
                        const std::uint32_t* widths, const std::uint32_t* heights);
  bool ReconstructPyramid(std::vector<vigra::CachedFileImage<Accum>>& accums,
                          vigra::CachedFileImage<Rgb>& output,
                          const vigra::CachedFileImage<T>& outputAlpha, int levels,
                          const std::uint32_t* widths, const std::uint32_t* heights, bool wrap);
  // Each accumulator of the w x h level divided by its weight; the weights stay.
  bool NormalizePyramidLevel(vigra::CachedFileImage<Accum>& accum,
                             const vigra::CachedFileImage<Weight>& weights, int w, int h);

 private:
  // Rows y0 .. y1 (inclusive), columns 0 .. w-1, of a cached image into staging row 0 and up.
  template <class P>
  void ToStage(const vigra::CachedFileImage<P>& src, vigra::BasicImage<P>& stage, int w, int y0,
               int y1);
  template <class P>
  void FromStage(const vigra::BasicImage<P>& stage, vigra::CachedFileImage<P>& dst, int w,
                 int y0, int y1);
  template <class P>
  bool Write(cl_mem buffer, const vigra::BasicImage<P>& stage, int rows);
  template <class P>
  bool Read(cl_mem buffer, vigra::BasicImage<P>& stage, int rows);
  template <class K>
  K& OnQueue(K& kernel);
  // The source rows of the reduction strip of destination rows m .. m + s - 1.
  void ReduceWindow(int m, int s, int sh, int dh, int& u, int& srcRows, int& dstRows) const;

  GpuStripContext c_;
  vigra::BasicImage<Rgb> imageStage_;
  vigra::BasicImage<T> maskStage_;
  vigra::BasicImage<Accum> accumStage_;
  vigra::BasicImage<Weight> weightStage_;
  vigra::BasicImage<Accum> lowpassStage_;  // lowpassPitch wide
};

}  // namespace VigraPanoRender

extern template class VigraPanoRender::GpuStripSteps<vigra::UInt8>;
extern template class VigraPanoRender::GpuStripSteps<vigra::UInt16>;
