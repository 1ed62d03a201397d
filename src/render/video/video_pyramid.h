#pragma once
// The multi-band machinery of the video engines: the pyramid kernels, the half-size image and
// mask that ping-pong with the engine's full-size pair, and one 16-bit accumulator level
// (four shorts a pixel: three sums and the weight) per level. Level 0 is the engine's output
// size; the levels alternate between the full-size pair (row width W) and the half-size pair
// (row width Wh), odd levels in the half-size pair.
//
// Threads: the engine's host thread.
#include <CL/cl.h>

#include <functional>
#include <memory>
#include <vector>

#include "oclgpubaseitem/wrappers/fill_zero_kernel.h"
#include "oclgpubaseitem/wrappers/pyramid_kernels.h"
#include "render/video/video_device.h"

namespace VQ::Video {

class VideoPyramid {
 public:
  // `count` levels; the sizes hold count + 1 entries, level 0 first.
  void Plan(int count, const int* widths, const int* heights);
  int count() const { return count_; }
  int width(int level) const { return widths_[level]; }
  int height(int level) const { return heights_[level]; }

  // The half-size pair and the levels, in that order; false at the first that fails.
  bool Allocate(VideoDevice& device, bool withHalfPair = true);
  bool AllocateLevels(VideoDevice& device);
  bool AllocateHalfPair(VideoDevice& device);
  // Every accumulator level cleared.
  bool Reset(VideoDevice& device);
  // The projected image and its blend mask (full-size pair, row width `width`) added level by
  // level; both pairs are overwritten. The last kernel signals the camera's blend event.
  bool Update(VideoDevice& device, FrameEventRecord& events, cl_mem image, cl_mem mask,
              int width, bool wrap);
  // Every level divided by its weight.
  bool Normalize(VideoDevice& device);
  // Collapsed from the coarsest level into `image` (row width `width`) with `roiMask` as the
  // output's coverage; level 0 signals the frame's blend event.
  bool Reconstruct(VideoDevice& device, FrameEventRecord& events, cl_mem image, cl_mem roiMask,
                   int width, bool wrap);

  // Appends the makers of the six level kernels, built from program records `firstRecord` to
  // `firstRecord` + 5: mask and image down-sampling, Laplacian and Gaussian accumulation,
  // normalisation, reconstruction.
  void AppendLevelKernelMakers(VideoDevice& device, int firstRecord,
                               std::vector<std::function<bool()>>& create);
  void ReleaseKernels();
  void ReleaseBuffers();
  // The wrappers that exist, for clearing their events.
  std::vector<OCLGPUBaseItem*> Kernels() const;

  std::unique_ptr<FillZeroKernel> fillLevel;  // "FillZero_SHORT4"
  std::unique_ptr<GaussianDownSampleMaskBlockWiseKernel> downMask;
  std::unique_ptr<GaussianDownSampleImageBlockWiseKernel4> downImage;
  std::unique_ptr<AddLaplacianLayerToPyramidBlockWiseKernel4> addLaplacian;
  std::unique_ptr<AddGaussianLayerToPyramidKernel> addGaussian;
  std::unique_ptr<NormalizeAccumPyramidBlockWiseKernel4> normalize;
  std::unique_ptr<ReconstructUpperLayerBlockWiseKernel4> reconstruct;
  VQ::Ocl::ClMem halfImage, halfMask;
  std::vector<VQ::Ocl::ClMem> levels;

 private:
  int count_ = 0;
  std::vector<int> widths_, heights_;
};

}  // namespace VQ::Video
