/*
 * Turns a preview panorama by a matrix, on an OpenCL device when one is given and otherwise in a
 * CPU loop. Both rotators keep the caller's source pointer and their own copy of the matrix; this
 * lets the GPU rotator change to the CPU loop at any step, even within a Rotate call. RotatePic
 * ties the steps together: it inverts the edit matrix, prepares the output buffer, calls
 * SetSource, SetRotation and Rotate in that order, and puts the source's pixels back if one of
 * them fails.
 */
#include "velquin/yprrotator/pano_rotator.h"

#include <wx/log.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "oclgpubaseitem/gpu_device_info.h"
#include "panocoordstrans/rotation.h"
#include "velquin/yprrotator/gpu_pano_rotator.h"
#include "velquin/yprrotator/pano_rotation_rule.h"
#include "velquin/yprrotator/rotation_progress.h"

namespace vq {

using bn_panostitch::common_gui::GLTextureImage;

PanoRotator::~PanoRotator() = default;

bool PanoRotator::KeepMatrix(const float* matrix) {
  if (!matrix) return false;
  // One NaN or infinity refuses the whole matrix before matrix_ is touched, so the previous
  // rotation stays in force.
  for (int k = 0; k < 9; ++k)
    if (!std::isfinite(matrix[k])) return false;
  std::memcpy(matrix_, matrix, sizeof matrix_);
  return true;
}

// ---- CPU ----

bool CPUPanoRotator::Init(const GpuDeviceInfo*, int width, int height) {
  width_ = width;
  height_ = height;
  // A pointer kept for the former size must not be read with the new one; Rotate returns false
  // until SetSource is called again.
  source_ = nullptr;
  return true;
}

bool CPUPanoRotator::SetSource(const std::uint8_t* source, int width, int height) {
  if (!SizeMatches(width, height)) return false;
  source_ = source;
  return true;
}

bool CPUPanoRotator::SetRotation(const float* matrix) { return KeepMatrix(matrix); }

bool CPUPanoRotator::Rotate(std::uint8_t* destination) {
  return RotateSphericalPanoRGBA(source_, destination, width_, height_, matrix_);
}

// The two buffers must not overlap: rows are written while other rows still sample the source, so
// an in-place call would read pixels already rotated.
bool RotateSphericalPanoRGBA(const std::uint8_t* source, std::uint8_t* destination, int width,
                             int height, const float matrix[9]) {
  using namespace vq::rotation;
  if (!source || !destination || !matrix) return false;
  if (height <= 0 || width != 2 * height) return false;
  const int w = width, h = height;
  // The longitudes are the same in every row.
  std::vector<float> cosPhi(static_cast<std::size_t>(w)), sinPhi(static_cast<std::size_t>(w));
  // For w = 8, column 0 lies at -pi, column 4 at 0 and column 7 at 3/4 pi; +pi itself has no
  // column.
  for (int j = 0; j < w; ++j) {
    const float phi = ColumnAngle(j, w);
    cosPhi[j] = std::cos(phi);
    sinPhi[j] = std::sin(phi);
  }
  RotationProgress progress(h);
  const std::size_t stride = std::size_t(w) * 4;
  // Whole rows per thread: a row is a fraction of a millisecond, too little for a region.
#pragma omp parallel for schedule(static)
  for (int i = 0; i < h; ++i) {
    // For h = 4 and w = 8, row 0 is the pole at +pi/2, row 2 the equator and row 3 lies at -pi/4.
    const float theta = RowAngle(i, w, h);
    const float ct = std::cos(theta), st = std::sin(theta);
    std::uint8_t* out = destination + std::size_t(i) * stride;
    for (int j = 0; j < w; ++j) {
      const SamplePoint p = Locate(cosPhi[j], sinPhi[j], ct, st, matrix, w, h);
      // Locate clamps its indices, so for y0 = h - 1 both pointers name the last row and no read
      // leaves the source.
      const std::uint8_t* r0 = source + std::size_t(p.y0) * stride;
      const std::uint8_t* r1 = source + std::size_t(p.y1) * stride;
      const std::size_t a = std::size_t(p.x0) * 4, b = std::size_t(p.x1) * 4;
      for (int c = 0; c < 3; ++c) {
        // Fractions are cut off, not rounded: neighbours 10 and 21 with fx = 0.5 and fy = 0 blend
        // to 15.5 and store 15.
        out[4 * std::size_t(j) + c] = Store<std::uint8_t>(
            Blend(r0[a + c], r0[b + c], r1[a + c], r1[b + c], p.fx, p.fy), 255.0f);
      }
    }
    progress.RowDone();
  }
  return true;
}

// ---- GPU ----

GPUPanoRotator::GPUPanoRotator() = default;
GPUPanoRotator::~GPUPanoRotator() = default;

bool GPUPanoRotator::Init(const GpuDeviceInfo* device, int width, int height) {
  if (!device) return false;
  width_ = width;
  height_ = height;
  source_ = nullptr;
  // A new Init gives the device another chance. The device buffers are new as well, so source and
  // matrix have to be uploaded again.
  gpuFailed_ = false;
  gpu_ = zedadudazev::PanoRotation::CreateGPUPanorama_8bit_Rotator(width, height, *device);
  // A failed set-up is still a successful Init, since the CPU rule serves the same size.
  if (!gpu_->IsReady()) GiveUpGpu("set-up");
  return true;
}

void GPUPanoRotator::GiveUpGpu(const char* step) {
  // Only the first failure since Init is reported.
  if (!gpuFailed_)
    std::printf("[pano rotator] the OpenCL %s failed: rotating on the CPU from now on\n", step);
  gpuFailed_ = true;
}

bool GPUPanoRotator::SetSource(const std::uint8_t* source, int width, int height) {
  if (!SizeMatches(width, height) || !gpu_) return false;
  // Stored before the upload, so that a failed upload still leaves the CPU rule its source; hence
  // the result is true either way.
  source_ = source;
  if (!OnCpu() && !gpu_->SetSource(source)) GiveUpGpu("source upload");
  return true;
}

bool GPUPanoRotator::SetRotation(const float* matrix) {
  if (!gpu_ || !KeepMatrix(matrix)) return false;
  if (!OnCpu() && !gpu_->SetMatrix(matrix_)) GiveUpGpu("matrix upload");
  return true;
}

bool GPUPanoRotator::Rotate(std::uint8_t* destination) {
  // These checks repeat the device rotator's own on purpose: it would answer a bad argument or
  // shape with false too, which would be taken for a device failure and end GPU use until the next
  // Init.
  if (!gpu_ || !destination || !source_) return false;
  if (height_ <= 0 || width_ != 2 * height_) return false;
  if (!OnCpu()) {
    // After a failed run the same call goes on to the CPU loop, which writes the colours of every
    // pixel again.
    if (gpu_->Rotate(destination)) return true;
    GiveUpGpu("rotation");
  }
  return RotateSphericalPanoRGBA(source_, destination, width_, height_, matrix_);
}

std::unique_ptr<PanoRotator> CreatePanoRotator(const GpuDeviceInfo* device, int width, int height,
                                               bool* initialised) {
  std::unique_ptr<PanoRotator> rotator;
  if (device)
    rotator = std::make_unique<GPUPanoRotator>();
  else
    rotator = std::make_unique<CPUPanoRotator>();
  // Init gives true on both paths here, as the GPU rotator is made only with a device; a device
  // that could not be set up shows in OnCpu, not in *initialised.
  const bool ok = rotator->Init(device, width, height);
  if (initialised) *initialised = ok;
  return rotator;
}

// ---- The edit step ----

bool PanoRotatorWrapper::RotatePic(PanoRotator* rotator, const GLTextureImage& source,
                                   const float editMatrix[9], GLTextureImage& output) {
  if (!source.IsValid() || !source.IsRGBA8() || !editMatrix) {
    wxLogMessage("Rotate Pano Error!");
    return false;
  }
  float inverse[9];
  std::memcpy(inverse, editMatrix, sizeof inverse);
  InvertRotation3x3f(inverse);

  // A buffer shared with the source cannot be the target, because the rotation would read its own
  // output.
  const bool keep = output.data && output.data != source.data && output.width == source.width &&
                    output.height == source.height && output.IsRGBA8();
  if (!keep) {
    if (output.data != source.data) delete[] output.data;
    // Clearing the record before the allocation means that a throwing `new` leaves no pointer to
    // the freed buffer behind.
    output = GLTextureImage();
    output.width = source.width;
    output.height = source.height;
    output.data = new std::uint8_t[source.BufferSize()];
  }
  // The CPU rule writes only the colours: the alpha comes with this copy, and a failed
  // rotation leaves the source to show.
  std::memcpy(output.data, source.data, source.BufferSize());
  const bool ok = rotator && rotator->SetSource(source.data, source.width, source.height) &&
                  rotator->SetRotation(inverse) && rotator->Rotate(output.data);
  if (ok) return true;
  wxLogMessage("Rotate Pano Error!");
  // A failed rotation may have written part of the output, so the source is copied once more.
  std::memcpy(output.data, source.data, source.BufferSize());
  return false;
}

}  // namespace vq
