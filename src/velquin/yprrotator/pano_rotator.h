#pragma once
// The preview rotators: a spherical panorama preview (8-bit RGBA, W = 2H, rows without
// padding) turned by a 3 x 3 matrix (pano_rotation_rule.h), on the CPU or on an OpenCL device.
// A rotator serves the one size it was initialised for.
//
// Calling order: CreatePanoRotator (or Init) -> SetSource -> SetRotation -> Rotate, the last
// two as often as wanted. SetSource keeps the pointer: the buffer must stay alive until the
// last Rotate has returned (the CPU rotator reads it then, and so does the GPU rotator's CPU
// fallback). Matrices are the inverse of the edit's matrix (PanoRotatorWrapper::RotatePic
// inverts it).
//
// The GPU rotator turns to the CPU rule when its OpenCL set-up or a transfer or kernel run
// fails, for that call and every later one, so the preview never depends on a failing device.
//
// Threads: the GUI thread (one thread at a time); the CPU rotation spreads the rows over the
// OpenMP threads.
#include <cstdint>
#include <memory>

#include "velquin/yprrotator/gl_texture_image.h"

struct GpuDeviceInfo;

namespace zedadudazev::PanoRotation {
class GPUPanorama_8bit_Rotator;
}

namespace vq {

class PanoRotator {
 public:
  virtual ~PanoRotator();
  // The size (and the device for the GPU rotator). CPU: true. GPU: false without a device.
  virtual bool Init(const GpuDeviceInfo* device, int width, int height) = 0;
  // False (nothing changed) unless the size is the one given to Init.
  virtual bool SetSource(const std::uint8_t* source, int width, int height) = 0;
  // Nine row-major floats; false without a matrix or with a non-finite entry.
  virtual bool SetRotation(const float* matrix) = 0;
  // Fills `destination` (the same size) with the rotated source: R, G and B; the fourth byte
  // is left as it was on the CPU, the source's at the same pixel on the device. False without
  // a destination or source, or unless width = 2 x height.
  virtual bool Rotate(std::uint8_t* destination) = 0;

  int width() const { return width_; }
  int height() const { return height_; }
  const float* matrix() const { return matrix_; }

 protected:
  PanoRotator() = default;
  bool SizeMatches(int width, int height) const { return width == width_ && height == height_; }
  // Copies a finite matrix into matrix_.
  bool KeepMatrix(const float* matrix);

  float matrix_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  int width_ = 0;
  int height_ = 0;
  const std::uint8_t* source_ = nullptr;  // the caller's
};

class CPUPanoRotator : public PanoRotator {
 public:
  bool Init(const GpuDeviceInfo* device, int width, int height) override;
  bool SetSource(const std::uint8_t* source, int width, int height) override;
  bool SetRotation(const float* matrix) override;
  bool Rotate(std::uint8_t* destination) override;
};

class GPUPanoRotator : public PanoRotator {
 public:
  GPUPanoRotator();
  ~GPUPanoRotator() override;
  bool Init(const GpuDeviceInfo* device, int width, int height) override;
  bool SetSource(const std::uint8_t* source, int width, int height) override;
  bool SetRotation(const float* matrix) override;
  bool Rotate(std::uint8_t* destination) override;

  // True once the rotator has turned to the CPU rule (set-up or a GPU step failed).
  bool OnCpu() const { return !gpu_ || gpuFailed_; }

 private:
  void GiveUpGpu(const char* step);

  std::unique_ptr<zedadudazev::PanoRotation::GPUPanorama_8bit_Rotator> gpu_;
  bool gpuFailed_ = false;
};

// A GPU rotator for a device, a CPU rotator without one, initialised for width x height;
// *initialised (when given) receives Init's result.
std::unique_ptr<PanoRotator> CreatePanoRotator(const GpuDeviceInfo* device, int width, int height,
                                               bool* initialised = nullptr);

// The CPU rule on RGBA buffers: only R, G and B of the destination are written. False without
// source or destination, or unless width = 2 x height and both are positive.
bool RotateSphericalPanoRGBA(const std::uint8_t* source, std::uint8_t* destination, int width,
                             int height, const float matrix[9]);

class PanoRotatorWrapper {
 public:
  // The preview's yaw/pitch/roll step: `source` (RGBA, unsigned bytes, the rotator's size)
  // turned by the edit matrix M (its inverse goes to the rotator) into `output`. The output's
  // buffer is kept when it has the source's size and is not the source's buffer; otherwise the
  // old one is freed (never the source's) and a new one allocated, and the output becomes an
  // RGBA record of the source's size. On failure "Rotate Pano Error!" is logged, false, and the
  // output holds a copy of the source.
  static bool RotatePic(PanoRotator* rotator, const bn_panostitch::common_gui::GLTextureImage& source,
                        const float editMatrix[9],
                        bn_panostitch::common_gui::GLTextureImage& output);
};

}  // namespace vq
