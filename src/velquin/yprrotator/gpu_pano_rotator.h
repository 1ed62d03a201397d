#pragma once
// The OpenCL side of the preview rotation: one environment, the program "enGPUPanoRotation.cl"
// (cached per device as "VQGPU_PANOROTATE.kernel"), the kernel "SpherePanoRotate_UCHAR4" and
// three device buffers (source, destination, matrix), all made once by the constructor for one
// size. A stale or damaged cached binary is rebuilt from the source once. Set-up failures print
// their line on standard output ("FAIL TO INIT OCL ENV", "FAIL TO INIT ALL OCL IMPLS",
// "FAIL TO ALLOC ALL OCL MEM"); such a rotator answers every call with false and makes no
// OpenCL call.
//
// Threads: one thread at a time.
#include <cstdint>
#include <memory>

struct GpuDeviceInfo;

namespace zedadudazev::PanoRotation {

class GPUPanorama_8bit_Rotator {
 public:
  virtual ~GPUPanorama_8bit_Rotator() = default;
  // Runs the kernel and reads width x height x 4 bytes back into `destination` (blocking).
  // False unless width = 2 x height, on a failed argument, run or read.
  virtual bool Rotate(std::uint8_t* destination) = 0;
  // Uploads width x height x 4 bytes (blocking).
  virtual bool SetSource(const std::uint8_t* source) = 0;
  // Uploads nine row-major floats (blocking).
  virtual bool SetMatrix(const float* matrix) = 0;
  // The set-up succeeded.
  virtual bool IsReady() const = 0;
  // Rotations finished.
  virtual int RotationCount() const = 0;
};

// The rotator for width x height on `device` (its folders are copied; the record is not kept).
std::unique_ptr<GPUPanorama_8bit_Rotator> CreateGPUPanorama_8bit_Rotator(int width, int height,
                                                                         const GpuDeviceInfo& device);

}  // namespace zedadudazev::PanoRotation
