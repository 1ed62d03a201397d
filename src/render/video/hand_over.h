#pragma once
// The covered pixels that no resized seam mask claims. Once every camera's masks are updated,
// a pixel that a camera covers fully but no camera's seam mask blends has coverage 1; the still
// executors hand each of them to the first camera, in camera order, that covers it fully, and
// blend it there at full weight. A video engine finds those pixels once for its geometry and
// seams, on a frame (the survey: coverage only, nothing blended), and from then on each
// camera's step of every frame adds its own ones to its blend mask (Apply), so the coverage is
// the still executors' and no camera is projected twice in a frame. Owners are stored as
// camera + 1 in one byte: a rig of more than 255 cameras leaves the pixels of the later ones
// unclaimed.
//
// Threads: the engine's host thread.
#include <CL/cl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "oclgpubaseitem/wrappers/mask_kernels.h"
#include "render/video/video_device.h"

namespace VQ::Video {

class HandOver {
 public:
  // A survey of w x h pixels of `cameras` cameras.
  void Begin(int w, int h, int cameras);
  // Camera i's projected coverage (w x h bytes, 255 full), cameras in order.
  void AddCoverage(int camera, const unsigned char* coverage);
  // The panorama coverage after every camera (1: covered, blended by none): only those pixels
  // keep their owner. Returns how many there are; the survey is done.
  long long Finish(const unsigned char* roi);
  // The owners onto the device (a w x h buffer made on first use, counted in the device's
  // bytes) when any pixel is handed over; false when that fails.
  bool Upload(VideoDevice& device);

  bool surveyed() const { return surveyed_; }
  // Geometry or seams changed: the next frame surveys again.
  void Forget() { surveyed_ = false; }
  // The device is going: buffer and kernel dropped, a new survey needed.
  void Release();

  long long count() const { return count_; }
  bool Takes(int camera) const;
  const std::vector<unsigned char>& owners() const { return owners_; }

  // Camera i's handed-over pixels into its blend mask and the panorama coverage, on the kernel
  // queue after the camera's UpdateMasks; nothing to do (true) when it takes none.
  bool Apply(VideoDevice& device, int camera, cl_mem projMask, cl_mem roiMask, cl_mem blendMask,
             int w, int h);

  std::unique_ptr<HandOverMasksKernel> kernel;  // made with the engine's mask kernels

 private:
  int w_ = 0, h_ = 0;
  std::vector<unsigned char> owners_;
  std::vector<char> takes_;
  long long count_ = 0;
  bool surveyed_ = false;
  VQ::Ocl::ClMem buffer_;
  std::size_t bufferBytes_ = 0;
};

}  // namespace VQ::Video
