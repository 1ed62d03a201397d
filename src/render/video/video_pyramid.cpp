/*
 * Blends the cameras of a frame by summing their pyramids into shared accumulator levels. Plan
 * sets the sizes that the allocation and all later passes read. For a frame, Reset clears the
 * accumulators, Update adds one camera at a time, Normalize divides the sums once the last camera
 * is in, and Reconstruct collapses them into the output image. A camera added after Normalize
 * would mix raw sums with divided ones.
 */
#include "render/video/video_pyramid.h"

#include "render/executors/gpu/gpu_level_steps.h"

namespace VQ::Video {

void VideoPyramid::Plan(int count, const int* widths, const int* heights) {
  count_ = count;
  // Copies count + 1 entries, so both arrays must be that long; entry 1, the half size, therefore
  // exists even for a single level.
  widths_.assign(widths, widths + count + 1);
  heights_.assign(heights, heights + count + 1);
}

bool VideoPyramid::Allocate(VideoDevice& device, bool withHalfPair) {
  return (!withHalfPair || AllocateHalfPair(device)) && AllocateLevels(device);
}

bool VideoPyramid::AllocateHalfPair(VideoDevice& device) {
  // Widened before multiplying, so a large panorama cannot overflow int.
  const std::size_t half = std::size_t(widths_[1]) * std::size_t(heights_[1]);
  return device.Create(halfImage, half * 4, "halfImage") &&
         device.Create(halfMask, half, "halfMask");
}

bool VideoPyramid::AllocateLevels(VideoDevice& device) {
  levels.clear();
  levels.resize(std::size_t(count_));
  // Eight bytes a pixel are the four shorts: a 1000 x 500 level takes 4,000,000 bytes.
  for (int l = 0; l < count_; ++l)
    if (!device.Create(levels[l], std::size_t(widths_[l]) * std::size_t(heights_[l]) * 8,
                       "levelBuffer"))
      return false;
  return true;
}

bool VideoPyramid::Reset(VideoDevice& device) {
  for (int l = 0; l < count_; ++l)
    if (device.On(*fillLevel).Run(levels[l].get(), widths_[l] * heights_[l]) != 0.0f)
      return false;
  return true;
}

bool VideoPyramid::Update(VideoDevice& device, FrameEventRecord& events, cl_mem image,
                          cl_mem mask, int width, bool wrap) {
  using namespace VigraPanoRender;
  OCLGPUEnv& env = *device.core.env;
  cl_mem images[2] = {image, halfImage.get()}, masks[2] = {mask, halfMask.get()};
  // A pitch belongs to the buffer, not to the level. With `width` 1000 and level widths 1000, 500,
  // 250, level 2 sits in the full-size pair as 250 pixels used out of rows of 1000.
  const cl_uint pitches[2] = {cl_uint(width), cl_uint(widths_[1])};
  for (int l = 1; l < count_; ++l) {
    // Source and target swap on each pass: l = 1 reads the full-size pair and writes the half-size
    // one, l = 2 goes back and overwrites level 0.
    const int s = l % 2 == 1 ? 0 : 1, t = 1 - s;
    const cl_uint fw = cl_uint(widths_[l - 1]), fh = cl_uint(heights_[l - 1]);
    const cl_uint cw = cl_uint(widths_[l]), ch = cl_uint(heights_[l]);
    // The Laplacian step needs the finer level in `s` and its down-sampled form in `t` together,
    // so it must run before the next pass overwrites `s`. It adds to level l - 1.
    if (!DownSampleMaskLevel(env, *downMask, masks[s], masks[t], pitches[s], pitches[t], fw, fh,
                             cw, ch, wrap) ||
        !DownSampleImageLevel(env, *downImage, images[s], images[t], pitches[s], pitches[t], fw,
                              fh, cw, ch, wrap) ||
        !AddLaplacianLevel(env, *addLaplacian, images[t], images[s], masks[s],
                           levels[l - 1].get(), cw, ch, fw, fh, pitches[t], pitches[s], fw, wrap))
      return false;
    // The coarsest level has nothing below it to subtract, so its image is added as it is. With
    // five levels, passes 1 to 4 fill levels 0 to 3 with Laplacians and pass 4 also fills level 4.
    if (l == count_ - 1 &&
        device.On(*addGaussian, events, {}, FrameEventRecord::kCameraBlended)
                .Run(images[t], masks[t], levels[l].get(), cl_int(cw), cl_int(ch),
                     cl_int(pitches[t]), cl_int(cw)) != 0.0f)
      return false;
  }
  return true;
}

bool VideoPyramid::Normalize(VideoDevice& device) {
  for (int l = 0; l < count_; ++l)
    if (device.On(*normalize).Run(levels[l].get(), cl_uint(widths_[l]), cl_uint(heights_[l]),
                                  cl_uint(widths_[l])) != 0.0f)
      return false;
  return true;
}

bool VideoPyramid::Reconstruct(VideoDevice& device, FrameEventRecord& events, cl_mem image,
                               cl_mem roiMask, int width, bool wrap) {
  // Runs from coarse to fine because pass j builds on level j + 1, which the pass before has
  // completed; five levels give j = 3, 2, 1, 0.
  for (int j = count_ - 2; j >= 0; --j) {
    const cl_uint lw = cl_uint(widths_[j + 1]), lh = cl_uint(heights_[j + 1]);
    const cl_uint hw = cl_uint(widths_[j]), hh = cl_uint(heights_[j]);
    ReconstructUpperLayerBlockWiseKernel4& k =
        j == 0 ? device.On(*reconstruct, events, {}, FrameEventRecord::kFrameBlended)
               : device.On(*reconstruct);
    if (k.Run(levels[j + 1].get(), levels[j].get(), image, roiMask, lw, lh, hw, hh, lw, hw,
              cl_uint(width), cl_uint(j), 0, 0, wrap) != 0.0f)
      return false;
  }
  return true;
}

void VideoPyramid::AppendLevelKernelMakers(VideoDevice& d, int first,
                                           std::vector<std::function<bool()>>& create) {
  // The makers hold `this` and the device by reference, so both must outlive the list. The zero
  // fill is not among them, yet Reset needs `fillLevel` to be made.
  create.push_back([this, &d, first] { return d.Make(downMask, first); });
  create.push_back([this, &d, first] { return d.Make(downImage, first + 1); });
  create.push_back([this, &d, first] { return d.Make(addLaplacian, first + 2); });
  create.push_back([this, &d, first] { return d.Make(addGaussian, first + 3); });
  create.push_back([this, &d, first] { return d.Make(normalize, first + 4); });
  create.push_back([this, &d, first] { return d.Make(reconstruct, first + 5); });
}

void VideoPyramid::ReleaseKernels() {
  Drop(fillLevel);
  Drop(downMask);
  Drop(downImage);
  Drop(addLaplacian);
  Drop(addGaussian);
  Drop(normalize);
  Drop(reconstruct);
}

// The planned sizes stay, so Allocate can run again without a new Plan.
void VideoPyramid::ReleaseBuffers() {
  halfImage.reset();
  halfMask.reset();
  levels.clear();
}

std::vector<OCLGPUBaseItem*> VideoPyramid::Kernels() const {
  // Wrappers not yet made appear as null, and the pointers go stale with ReleaseKernels.
  return {fillLevel.get(), downMask.get(), downImage.get(), addLaplacian.get(),
          addGaussian.get(), normalize.get(), reconstruct.get()};
}

}  // namespace VQ::Video
