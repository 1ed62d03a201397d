#pragma once
// The panorama render core behind every production output: the project's photos and
// parameters become the render engine's inputs, blend masks are exchanged with the CommParam,
// the engine renders (or, when the edit list starts with a seam adjustment, the photos are
// rendered as layers, resampled by the structure deformation and blended by the layered
// render), the edit list is replayed, a sphere becomes a cube strip when one is asked for, and
// the horizontal field of view is reported.
//
// Seam-mask exchange by the CommParam's mask depth D (BitDepth) and recording flag R
// (IgnoreMasks): D != 0 and R != 0 hand no masks and record none; D = 8 or 16 with R = 0 hand
// copies of the stored masks (converted to the render's depth: full where the stored mask is
// full, 0 elsewhere); D = 0 with R = 1 hand an empty list and store what the engine computed
// as the render's depth; anything else hands none and records none.
//
// Failures are std::runtime_error (every standard exception is rewrapped with its text):
// "make pano error", "resample layers error", "create panorama error", "make cubic pano
// error", "crop cubic image error", the render inputs' texts (render_inputs.h) and the
// engine's ("PanoRender cancelled!" when the progress control reports a cancel).
//
// Threads: the calling (job) thread; the engine works on OpenMP workers and maybe a GPU.
#include <cstdint>
#include <vector>

#include "datamodel/records.h"
#include "oclgpubaseitem/gpu_device_info.h"
#include "render/records/render_params.h"
#include "render/records/render_records.h"
#include "velquin/optimize/optimizer_params.h"
#include "velquin/production/core/pano_output_spec.h"
#include "velquin/production/run/progress_control.h"
#include "velquin/verodedi/vero_dedi_operation.h"

namespace velquin {

// The engine's output description of `spec`: geometry only; the caller adds the render
// settings. Types 0, 1 and 3 keep the size and render all of it; a cylinder gets the height
// its vertical range needs (at most 80 degrees from the horizon) and the crop rows of that
// range within the requested crop rows, or with the fit flag the whole panorama rounded
// down to multiples of 4.
PanoOutputParams BuildPanoRenderConfig(const PanoOutputSpec& spec, const CommParam& comm);

// Spherical range of the photos in degrees: longitude left..right (0..360) and polar angle
// top..bottom (0 at the zenith, 180 at the nadir).
struct SphericalRange {
  double left = 0;
  double right = 0;
  double top = 0;
  double bottom = 0;
};
SphericalRange ComputeImagesSphericalRange(const std::vector<ImageRenderParams>& params);
// The range in whole degrees: x = ceil(left), y = ceil(top), width = floor(right) - x,
// height = floor(bottom) - y.
ImageRect GetSphericalPanoRect(const std::vector<ImageRenderParams>& params);

// The seam masks to hand the engine for the CommParam (the exchange above); true when the
// engine's masks are to be recorded afterwards.
bool PrepareSeamMasks(const CommParam& comm, std::vector<MaskImageRef<vigra::UInt8>>& masks);
bool PrepareSeamMasks(const CommParam& comm, std::vector<MaskImageRef<vigra::UInt16>>& masks);
// The masks become the CommParam's stored list of their depth (copies sharing the old list
// keep it), and that depth its mask depth.
void RecordSeamMasks(const std::vector<MaskImageRef<vigra::UInt8>>& masks, CommParam& comm);
void RecordSeamMasks(const std::vector<MaskImageRef<vigra::UInt16>>& masks, CommParam& comm);

// Renders into `pano` (resized by the render). `hfov` receives the horizontal field of view
// (360 for sphere and cube, the cropped share of the photos' range for a cylinder, else 0);
// `cropEdges`, when given, the right and bottom edge of the rendered crop (8-bit only). Use-mask
// flags reach the engine only for photos whose alpha is full-size. `forcedMode` is a RenderMode
// 0..3, or -1 for the memory plan's choice. `progress` may be null.
void MakePanoImp(const std::vector<SourceImage>& images, const std::vector<ImageParam>& params,
                 const std::vector<ShiftParam>& shifts, const std::vector<VeroDediOperation>& edits,
                 const std::vector<GpuDeviceInfo>& gpus, CommParam& comm,
                 const PanoOutputSpec& spec, const OptimizerParams& optimizer, RenderImage8& pano,
                 double* hfov, int32_t* cropEdges, PanoCreatorProgressControl* progress,
                 int forcedMode = -1);
void MakePanoImp(const std::vector<SourceImage>& images, const std::vector<ImageParam>& params,
                 const std::vector<ShiftParam>& shifts, const std::vector<VeroDediOperation>& edits,
                 const std::vector<GpuDeviceInfo>& gpus, CommParam& comm,
                 const PanoOutputSpec& spec, const OptimizerParams& optimizer, RenderImage16& pano,
                 double* hfov, int32_t* cropEdges, PanoCreatorProgressControl* progress,
                 int forcedMode = -1);

// One 8-bit panorama-size layer per photo, in photo order, each with only that photo
// projected (the engine's layers mode); `pano` is handed to the engine, which fills only the
// layers. A cube strip is asked for as the sphere it would be cut from. `views` are the
// yaw/pitch/roll rotations to apply (may be empty). The seam masks are handed as the core
// would, and never recorded. `progress` reports 5 and 10, then the engine within
// (start + 11 % of the window, end), a window it keeps. Failures: "Create layer failed" when the
// engine renders none, the render inputs' texts, "PanoRender cancelled!".
void MakeLayerImp(std::vector<RenderImage8>& layers, const std::vector<SourceImage>& images,
                  const std::vector<ImageParam>& params, const std::vector<ShiftParam>& shifts,
                  const std::vector<ViewTransform>& views, const std::vector<GpuDeviceInfo>& gpus,
                  const CommParam& comm, const PanoOutputSpec& spec,
                  const OptimizerParams& optimizer, RenderImage8& pano, double* hfov,
                  int32_t* cropEdges, PanoCreatorProgressControl* progress);

}  // namespace velquin
