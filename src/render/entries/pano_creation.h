#pragma once
// The render engine in the optimiser's terms: photos plus the OptimizerParams that alignment
// produced become render records, and the render entries run once for the whole panorama or
// once per photo (one panorama-sized layer per photo, the input of the layered render).
//
// Both return false when there is no photo, when the photo count differs from the optimiser's,
// when a per-photo optimiser list is shorter than the photo count, for a cylinder without a
// field of view, or when a render entry returned false; true otherwise. A whole-panorama render
// writes the solved exposure gains back into the optimiser parameters. Cancellation passes as
// std::runtime_error "PanoRender cancelled!".
//
// Threads: each call runs on the calling thread (OpenMP inside the render).
#include <cstdint>
#include <vector>

#include "oclgpubaseitem/gpu_device_info.h"
#include "render/records/render_listeners.h"
#include "render/records/render_params.h"
#include "render/records/render_records.h"
#include "velquin/optimize/optimizer_params.h"

namespace zedadudazev::createPano {

// Hands the render's progress and cancellation queries on to the caller's listener (not owned;
// may be null: then nothing is reported and nothing cancels).
class PanoRenderProgressListenerImpl : public PanoRender::PanoRenderProgressListener {
 public:
  explicit PanoRenderProgressListenerImpl(createPanoProgressListener* listener)
      : listener_(listener) {}
  void OnProgress(int percent) override;
  bool IsCancelled() override;

 private:
  createPanoProgressListener* listener_;
};

}  // namespace zedadudazev::createPano

// panoKind: 0 spherical, 1 cylindrical (the height is recomputed from the vertical range),
// 2 little planet. maskFlags[i] == 1 makes photo i's alpha its edit mask. seamMasks serve the
// whole-panorama render only; in layers mode `layers` receives one layer per photo and
// `output` is not touched. The two pointers marked unused are accepted and not read; `note`
// (or null) goes into the output description. forcedMode is the render entries' (a RenderMode
// 0..3 forces that mode; the default, like any other value, lets the memory plan choose).
bool RunPanoRender8(std::vector<RenderImage8>& photos, OptimizerParams& params,
                    RenderImage8& output, std::vector<MaskImageRef<vigra::UInt8>>* seamMasks,
                    std::vector<ViewTransform>* viewTransforms, std::vector<RenderImage8>& layers,
                    bool layersMode, int width, int height, int panoKind,
                    const std::vector<int>& maskFlags, GpuDeviceInfo* gpu, const void* unused1,
                    zedadudazev::createPano::createPanoProgressListener* progress,
                    const void* unused2, const char* note,
                    uint32_t forcedMode = static_cast<uint32_t>(-1));

// The 16-bit render has no progress and no note, and renders without view transforms (the
// argument is not read).
bool RunPanoRender16(std::vector<RenderImage16>& photos, OptimizerParams& params,
                     RenderImage16& output, std::vector<MaskImageRef<vigra::UInt16>>* seamMasks,
                     std::vector<ViewTransform>* viewTransforms,
                     std::vector<RenderImage16>& layers, bool layersMode, int width, int height,
                     int panoKind, const std::vector<int>& maskFlags, GpuDeviceInfo* gpu,
                     uint32_t forcedMode = static_cast<uint32_t>(-1));

// Photo i's render record from the optimiser parameters, for a photo of width x height.
ImageRenderParams MakeImageRenderParams(const OptimizerParams& params, int i, int width, int height,
                                        const std::vector<int>& maskFlags);

// The output geometry of a render from the optimiser's range: panorama type, size and crop of
// `out` for panoKind 0, 1 or 2. False for an unknown kind or a cylinder without a field of view.
bool SetupPanoOutputGeometry(const OptimizerParams& params, int width, int height, int panoKind,
                             PanoOutputParams& out);
