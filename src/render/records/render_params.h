#pragma once
// Records through which panorama production hands a render job to the engine.
// Plain values, filled on the caller's thread and read by the render.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/records.h"

// One photo's camera, lens and exposure record: the same fields, in the same order, as the
// project's per-photo parameter record, whose keys are its field names.
struct ImageRenderParams : ImageParam {};

// Output description of a render job. A fresh record has empty lists and texts, blendMode 0,
// seamMode 1, graphCutOption 0 and no workFolder; the filler sets the rest.
struct PanoOutputParams {
  int32_t width = 0;
  int32_t height = 0;
  int32_t panoType = 0;  // 0 spherical, 1 cube (rendered as spherical), 2 cylindrical, 3 little planet
  bool littlePlanetUp = false;
  int32_t cropLeft = 0;  // rendered area; right and bottom exclusive
  int32_t cropTop = 0;
  int32_t cropRight = 0;
  int32_t cropBottom = 0;
  float hfov = 0;
  std::vector<int32_t> weakBlendImages;
  std::string note;
  std::vector<ImageRenderParams> rotatedParams;  // written by the render
  int32_t blendMode = 0;  // 0 multi-band, 1 feather
  int32_t featherWidth = 0;
  int32_t seamMode = 1;  // 0 smart seams, 1 "C-Version GC", 2 "H-Version GC"
  int32_t graphCutOption = 0;
  int32_t cpuReserveMB = 0;
  // Where the render's diagnostic files go; empty: the run's work folder (the program's
  // private temporary folder), never the process's current folder.
  std::string workFolder;
  // The caller reads the photos no more after the render: the whole-image multi-band render
  // frees their pixels once it has read them for the last time (it then falls back to no other
  // mode).
  bool releasePhotos = false;
};

// A rotation of the output view: by the three angles (degrees) when |yaw| + |pitch| + |roll| is
// at least 1e-4, else the rotation that brings the output pixel (centerX, centerY) to the
// panorama centre when |centerX| + |centerY| is at least 1e-4, else nothing.
struct ViewTransform {
  float yaw = 0;
  float pitch = 0;
  float roll = 0;
  float centerX = 0;
  float centerY = 0;
};

// Rendering modes of the mode loop; a job's forced mode is one of them or -1 (automatic).
enum RenderMode : int32_t {
  kRenderModeAuto = -1,
  kRenderModeCpuWhole = 0,  // CPU, whole image at once, OpenMP
  kRenderModeCpuStrips = 1, // CPU, strip-wise (out of core), OpenMP
  kRenderModeGpuWhole = 2,  // GPU, whole image at once, OpenCL
  kRenderModeGpuStrips = 3, // GPU, strip-wise, OpenCL
};

// One prepared projection transform as the OpenCL kernels read it: 104 bytes, little-endian,
// no padding beyond the reserved words, which the converter never writes.
struct GpuProjParams {
  float distance;
  float matrix[9];  // row by row
  float radial[4];  // constant term first
  float radialLimit;
  float radialNorm;
  uint8_t reserved[8];
  float shiftX;
  float shiftY;
  float yawShift;
  float scaleX;
  float scaleY;
  int32_t direction;  // 0 panorama to photo, 1 photo to panorama
  int32_t panoType;   // 4 equirectangular, 5 cylindrical, 6 stereographic
  int32_t imageType;  // lens type 0..3
};
static_assert(sizeof(GpuProjParams) == 104, "the kernels read a 104-byte block");
static_assert(offsetof(GpuProjParams, matrix) == 4 && offsetof(GpuProjParams, radial) == 40 &&
                  offsetof(GpuProjParams, radialLimit) == 56 &&
                  offsetof(GpuProjParams, radialNorm) == 60 &&
                  offsetof(GpuProjParams, reserved) == 64 &&
                  offsetof(GpuProjParams, shiftX) == 72 && offsetof(GpuProjParams, yawShift) == 80 &&
                  offsetof(GpuProjParams, scaleX) == 84 && offsetof(GpuProjParams, scaleY) == 88 &&
                  offsetof(GpuProjParams, direction) == 92 &&
                  offsetof(GpuProjParams, panoType) == 96 &&
                  offsetof(GpuProjParams, imageType) == 100,
              "kernel block layout");
