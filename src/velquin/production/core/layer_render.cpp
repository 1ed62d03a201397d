// One panorama-size layer per photo, rendered by the engine's layers mode (8 bits only).
#include <cmath>
#include <stdexcept>
#include <string>

#include <wx/log.h>

#include "platform/tempdir.h"
#include "render/entries/pano_creation.h"
#include "velquin/production/core/render_core.h"
#include "velquin/production/core/render_core_impl.h"
#include "velquin/production/inputs/render_inputs.h"
#include "velquin/production/run/progress_adapters.h"

namespace velquin {

namespace {

// Turns the project's records into engine inputs, runs the engine in layers mode and reports the
// field of view. Throws when the engine returns false.
void MakeLayerImpT(std::vector<RenderImage8>& layers, const std::vector<SourceImage>& images,
                   const std::vector<ImageParam>& params, const std::vector<ShiftParam>& shifts,
                   const std::vector<ViewTransform>& views, const std::vector<GpuDeviceInfo>& gpus,
                   const CommParam& comm, const PanoOutputSpec& spec,
                   const OptimizerParams& optimizer, RenderImage8& pano, double* hfov,
                   int32_t* cropEdges, PanoCreatorProgressControl* progress) {
  std::vector<ImageRenderParams> records = BuildImageRenderParams(images, params);
  PanoOutputParams description = BuildPanoRenderConfig(spec, comm);
  // Read from the description as first built, before a cube strip is turned into a sphere, so the
  // edges belong to the requested output.
  if (cropEdges) {
    cropEdges[0] = description.cropRight;
    cropEdges[1] = description.cropBottom;
  }
  // Kept because the field of view at the end is reported for the type that was asked for, while
  // the engine gets its projection from the description.
  const int requestedType = description.panoType;
  // Layers of a cube strip stay spherical: the sphere the cube would be cut from.
  if (requestedType == 1) detail::RenderCubeAsSphere(description, spec.height);
  int s = 0, e = 100;
  if (progress) progress->GetRange(&s, &e);
  // Width of one percent of the caller's progress window. A window of 20 to 80 gives 0.6, so the
  // engine's part below starts at 0.6 * 11 + 20 = 26.6, cut to 26, and ends at 80.
  const float q = static_cast<float>(e - s) / 100.0f;

  std::vector<int32_t> maskFlags;
  std::vector<RenderImage8> photos = BuildRenderImages8(images, shifts, &maskFlags);
  for (std::size_t i = 0; i < photos.size(); ++i) {
    const bool full = detail::FullSizeAlpha(photos[i].image.width(), photos[i].image.height(),
                                            photos[i].alpha.width(), photos[i].alpha.height());
    // A flag survives only if it is exactly 1 and the photo's alpha is full-size; otherwise it
    // becomes 0.
    maskFlags[i] = maskFlags[i] == 1 && full ? 1 : 0;
  }
  if (progress) progress->SetPercent(5);

  GpuDeviceInfo gpu;
  GpuDeviceInfo* gpuRequest = nullptr;
  if (!gpus.empty()) {
    // Only the first device is offered. The copy must outlive the engine call, which gets a
    // pointer to it; with no devices that pointer stays null.
    gpu = gpus.front();
    gpuRequest = &gpu;
  }
  // Layers never record seams: where the core would record, an empty list goes and is dropped.
  std::vector<MaskImageRef<vigra::UInt8>> masks;
  if (PrepareSeamMasks(comm, masks)) masks.clear();

  if (progress) {
    progress->SetPercent(10);
    progress->SetRange(static_cast<int>(q * 11 + s), e);
  }
  CreatePanoProgressListenerImp listener(progress);
  const std::string logFile = VQ::Platform::WorkFilePath(optimizer.work_folder, "alg_log.txt");
  // The engine gets its own copies of the settings and rotations, so the caller's stay as they
  // were.
  OptimizerParams engineParams = optimizer;
  std::vector<ViewTransform> transforms = views;
  const int code = detail::RenderProjectionCode(description.panoType);
  const bool ok = RunPanoRender8(photos, engineParams, pano, &masks, &transforms, layers, true,
                                 description.width, description.height, code, maskFlags,
                                 gpuRequest, nullptr, &listener, nullptr, logFile.c_str());
  // Logged before the throw below, so a failed render leaves this line too.
  wxLogMessage("create res : %d, img size :%d, opt_img_num : %d", ok ? 1 : 0,
               static_cast<int>(photos.size()), optimizer.image_count);
  photos.clear();
  masks.clear();
  if (!ok) throw std::runtime_error("Create layer failed");

  if (hfov) *hfov = detail::RenderedHfov(requestedType, spec, records);
}

}  // namespace

void MakeLayerImp(std::vector<RenderImage8>& layers, const std::vector<SourceImage>& images,
                  const std::vector<ImageParam>& params, const std::vector<ShiftParam>& shifts,
                  const std::vector<ViewTransform>& views, const std::vector<GpuDeviceInfo>& gpus,
                  const CommParam& comm, const PanoOutputSpec& spec,
                  const OptimizerParams& optimizer, RenderImage8& pano, double* hfov,
                  int32_t* cropEdges, PanoCreatorProgressControl* progress) {
  try {
    MakeLayerImpT(layers, images, params, shifts, views, gpus, comm, spec, optimizer, pano, hfov,
                  cropEdges, progress);
  } catch (const std::runtime_error&) {
    // Must come before the general handler, so that runtime errors pass on unchanged; other
    // standard exceptions, such as std::bad_alloc, become a runtime_error with the same text.
    throw;
  } catch (const std::exception& e) {
    throw std::runtime_error(e.what());
  }
}

}  // namespace velquin
