/*
 * Renders one panorama at a sample depth fixed at compile time. The guarded entry calls the main
 * routine, which turns photos, parameters and output spec into engine records and a description,
 * then takes one of two paths: a direct render, or a layered one that deforms the layers before
 * blending them. Both leave their picture in `pano` and work on the same list of seam masks. The
 * edits run on that picture while a cube is still a sphere; the cut into a strip and its crop come
 * last.
 */
#pragma once
// MakePanoImp over the render's sample type; included by render_core_8.cpp and
// render_core_16.cpp only.
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include <wx/log.h>
#include <wx/translation.h>

#include "cached_file_image/cf_convert.h"
#include "render/deform/struct_deform.h"
#include "render/entries/pano_creation.h"
#include "render/entries/pano_render.h"
#include "render/layered/layers_render.h"
#include "scubicsphere/sphere2cubic.h"
#include "velquin/production/run/progress_adapters.h"
#include "velquin/production/core/render_core.h"
#include "velquin/production/inputs/render_inputs.h"
#include "velquin/verodedi/apply_vero_dedis.h"

namespace velquin::detail {

template <class T>
struct DepthOps;

template <>
struct DepthOps<vigra::UInt8> {
  static std::vector<RenderImage8> Build(const std::vector<SourceImage>& i,
                                         const std::vector<ShiftParam>& s,
                                         std::vector<int32_t>* f) {
    return BuildRenderImages8(i, s, f);
  }
};

template <>
struct DepthOps<vigra::UInt16> {
  static std::vector<RenderImage16> Build(const std::vector<SourceImage>& i,
                                          const std::vector<ShiftParam>& s,
                                          std::vector<int32_t>* f) {
    return BuildRenderImages16(i, s, f);
  }
};

// The sizes must match exactly. The 1 x 1 test decides only for a 1 x 1 photo, where comparing
// sizes alone would accept the alpha; 4000 x 3000 against 1 x 1 is false either way.
inline bool FullSizeAlpha(int imageW, int imageH, int alphaW, int alphaH) {
  return !(alphaW == 1 && alphaH == 1) && alphaW == imageW && alphaH == imageH;
}

inline int RenderProjectionCode(int type) { return type == 2 ? 1 : type == 3 ? 2 : 0; }

// The horizontal field of view of a render of `type`: 360 for sphere and cube, the cropped
// share of the photos' range for a cylinder, else 0.
inline double RenderedHfov(int type, const PanoOutputSpec& spec,
                           const std::vector<ImageRenderParams>& records) {
  if (type == 0 || type == 1) return 360.0;
  if (type != 2 || spec.width == 0) return 0.0;
  const SphericalRange range = ComputeImagesSphericalRange(records);
  // With a range 200 wide, a width of 8000 and a crop width of 6000, the result is 6000 * 200 /
  // 8000 = 150.
  return static_cast<double>(spec.cropWidth) * (range.right - range.left) / spec.width;
}

// A cube strip of face `faceHeight` is rendered as the sphere it is cut from: about pi/2
// faces high, twice as wide, uncropped.
inline void RenderCubeAsSphere(PanoOutputParams& description, int faceHeight) {
  // The added 0.5 rounds to the nearest pixel: a face of 1000 gives 1571.3, cut to 1571, and so a
  // sphere of 3142 x 1571.
  const int h = static_cast<int>(faceHeight * 3.1415926 * 0.5 + 0.5);
  description.height = h;
  description.width = 2 * h;
  description.panoType = 0;
  description.littlePlanetUp = false;
  description.cropLeft = 0;
  description.cropTop = 0;
  description.cropRight = 2 * h;
  description.cropBottom = h;
}

// Three stages, each feeding the next: photos become layers, `deform` resamples the layers, and
// the resampled set is blended into `pano`. `masks` goes to the first and the last. A stage that
// reports failure throws its own error text.
template <class T>
void RenderLayeredWithDeformation(std::vector<RenderImage<T>>& photos,
                                  const OptimizerParams& optimizer, RenderImage<T>& pano,
                                  std::vector<MaskImageRef<T>>& masks,
                                  const PanoOutputParams& description,
                                  const std::vector<int32_t>& maskFlags, GpuDeviceInfo* gpu,
                                  const zedadudazev::PanoStructDeform::StructDeformData& deform,
                                  PanoCreatorProgressControl* progress, int forcedMode) {
  OptimizerParams params = optimizer;
  std::vector<RenderImage<T>> layers;
  const int code = RenderProjectionCode(description.panoType);
  // Each step reports within its share of the window from its start: the layers up to 40, the
  // resampling to 69, the layered blend to 80.
  int s = 0, e = 100;
  if (progress) progress->GetRange(&s, &e);
  // For a window of 20 to 70, q is 0.5, so share(40, 69) sets 40 to 54: 34.5 is cut to 34 before
  // 20 is added.
  const double q = (e - s) / 100.0;
  auto share = [&](int from, int to) {
    if (progress) progress->SetRange(s + static_cast<int>(from * q), s + static_cast<int>(to * q));
  };
  auto done = [&](int percent) {
    if (!progress) return;
    // The whole window is put back before reporting, so neither the next stage nor the caller is
    // left with a narrowed one.
    progress->SetRange(s, e);
    progress->SetPercent(percent);
  };
  bool ok = false;
  {
    share(0, 40);
    CreatePanoProgressListenerImp listener(progress);
    // `if constexpr` is needed because the entries take images of different sample types, and the
    // branch not chosen is never instantiated. The 16-bit call is given no listener.
    if constexpr (sizeof(T) == 1)
      ok = RunPanoRender8(photos, params, pano, &masks, nullptr, layers, true, description.width,
                          description.height, code, maskFlags, gpu, nullptr, &listener, nullptr,
                          nullptr, static_cast<uint32_t>(forcedMode));
    else
      ok = RunPanoRender16(photos, params, pano, &masks, nullptr, layers, true, description.width,
                           description.height, code, maskFlags, gpu,
                           static_cast<uint32_t>(forcedMode));
  }
  if (!ok) throw std::runtime_error(wxTRANSLATE("make pano error"));
  done(40);
  std::vector<RenderImage<T>> resampled;
  SDProgressListenerImp listener(progress);
  share(40, 69);
  if constexpr (sizeof(T) == 1)
    ok = zedadudazev::PanoStructDeform::SD_Resample(layers, deform, resampled, &listener);
  else
    ok = zedadudazev::PanoStructDeform::SD_Resample(layers, deform, resampled);
  if (!ok) throw std::runtime_error(wxTRANSLATE("resample layers error"));
  done(69);
  // The originals are dropped once resampled, so that two sets of layers are not held through the
  // blend.
  layers.clear();
  share(69, 80);
  // The layered entries print the release line and release their engine on every way out.
  if constexpr (sizeof(T) == 1)
    ok = LayersPanoRender_8bit(resampled, pano, &masks, &listener, gpu);
  else
    ok = LayersPanoRender_16bit(resampled, pano, &masks, nullptr, gpu);
  if (!ok) throw std::runtime_error(wxTRANSLATE("create panorama error"));
  done(80);
}

// Replaces the sphere in `pano` by its cropped strip. `requested` must be the description from
// before the sphere rewrite, since its crop is measured on the strip and not on the sphere.
template <class T>
void CubeFromSphere(RenderImage<T>& pano, int faceSize, const PanoOutputParams& requested) {
  using Rgb = vigra::RGBValue<T>;
  vigra::CachedFileImage<Rgb> sphere = std::move(pano.image);
  pano.image = vigra::CachedFileImage<Rgb>(1, 1, Rgb(0, 0, 0));
  SphereToCubic<Rgb> cube;
  cube.source = &sphere;
  cube.destination = &pano.image;
  cube.listener = nullptr;
  cube.angle = 2.0 * 3.141592653589793;
  cube.face = 6;
  cube.faceSize = faceSize;
  if (!cube.Run()) throw std::runtime_error(wxTRANSLATE("make cubic pano error"));
  CropCachedImageArgs<Rgb> crop;
  crop.image = &pano.image;
  crop.x0 = requested.cropLeft;
  crop.y0 = requested.cropTop;
  crop.x1 = requested.cropRight;
  crop.y1 = requested.cropBottom;
  if (!CropCachedImage(crop)) throw std::runtime_error(wxTRANSLATE("crop cubic image error"));
}

template <class T>
void MakePanoImpT(const std::vector<SourceImage>& images, const std::vector<ImageParam>& params,
                  const std::vector<ShiftParam>& shifts,
                  const std::vector<VeroDediOperation>& edits,
                  const std::vector<GpuDeviceInfo>& gpus, CommParam& comm,
                  const PanoOutputSpec& spec, const OptimizerParams& optimizer,
                  RenderImage<T>& pano, double* hfov, int32_t* cropEdges,
                  PanoCreatorProgressControl* progress, int forcedMode) {
  std::vector<ImageRenderParams> records = BuildImageRenderParams(images, params);
  PanoOutputParams description = BuildPanoRenderConfig(spec, comm);
  FillPanoOutputParams(optimizer, description);
  // The edges are read before a cube's description is rewritten, so a strip reports its own right
  // and bottom. A 16-bit render leaves the caller's array untouched.
  if constexpr (sizeof(T) == 1) {
    if (cropEdges) {
      cropEdges[0] = description.cropRight;
      cropEdges[1] = description.cropBottom;
    }
  }
  // The rewrite below sets type 0 and the sphere's own crop, so the later cube test, the strip's
  // crop and the field of view need this copy.
  const PanoOutputParams requested = description;
  // A cube strip is rendered once as a sphere and converted.
  if (requested.panoType == 1) RenderCubeAsSphere(description, spec.height);

  wxLogMessage("time test: load image begin");
  std::vector<int32_t> maskFlags;
  std::vector<RenderImage<T>> photos = DepthOps<T>::Build(images, shifts, &maskFlags);
  wxLogMessage("time test: load image end");
  // The engine reads an alpha only when the flag says so: never a 1 x 1 one.
  for (std::size_t i = 0; i < photos.size(); ++i) {
    const bool full = FullSizeAlpha(photos[i].image.width(), photos[i].image.height(),
                                    photos[i].alpha.width(), photos[i].alpha.height());
    // Both switches are lowered together because the paths read different ones: the direct render
    // takes the records, the layered one the flags. Both lists are indexed by photo, so each needs
    // at least as many entries as `photos`.
    records[i].B_Use_Mask = records[i].B_Use_Mask && full;
    maskFlags[i] = maskFlags[i] == 1 && full ? 1 : 0;
  }

  GpuDeviceInfo gpu;
  GpuDeviceInfo* gpuRequest = nullptr;
  if (!gpus.empty()) {
    // Only the first device is used, copied because the list is const and the entries take a
    // writable pointer. An empty list leaves the request null.
    gpu = gpus.front();
    gpuRequest = &gpu;
  }
  std::vector<MaskImageRef<T>> masks;
  const bool record = PrepareSeamMasks(comm, masks);

  wxLogMessage("time test: make pano begin");
  int s = 0, e = 100;
  if (progress) progress->GetRange(&s, &e);
  const double q = (e - s) / 100.0;
  // Only the first edit selects the path; a seam adjustment further down the list does not. The
  // empty test must precede front().
  const bool deformed = !edits.empty() && edits.front().kind == kVeroDediSeamAdjust;
  if (!deformed) {
    if (progress) progress->SetRange(s, s + static_cast<int>(89 * q));
    PanoRenderProgressListenerImp listener(progress);
    // The photos are cleared after the render: it may free them as soon as it is done with them.
    description.releasePhotos = true;
    bool ok = false;
    if constexpr (sizeof(T) == 1)
      ok = PanoRender_8bit(photos, records, pano, description, &listener, gpuRequest,
                           static_cast<uint32_t>(forcedMode), &masks, nullptr);
    else
      ok = PanoRender_16bit(photos, records, pano, description, &listener, gpuRequest,
                            static_cast<uint32_t>(forcedMode), &masks, nullptr);
    if (!ok) throw std::runtime_error(wxTRANSLATE("make pano error"));
    if (progress) progress->SetRange(s, e);
  } else {
    const auto* deform =
        static_cast<const zedadudazev::PanoStructDeform::StructDeformData*>(edits.front().state);
    if (deform == nullptr) throw std::runtime_error(wxTRANSLATE("resample layers error"));
    RenderLayeredWithDeformation(photos, optimizer, pano, masks, description, maskFlags,
                                 gpuRequest, *deform, progress, forcedMode);
  }
  photos.clear();

  // Runs before the cube is cut, so for a strip too the edits work on the sphere's pixels.
  ApplyVeroDedis(pano.image, edits);
  if (progress) progress->SetPercent(90);
  if constexpr (sizeof(T) == 1) wxLogMessage("time test: make pano end");
  if (record) RecordSeamMasks(masks, comm);
  masks.clear();

  if (requested.panoType == 1) CubeFromSphere(pano, spec.height, requested);

  if (hfov) *hfov = RenderedHfov(requested.panoType, spec, records);
}

// Every standard exception leaves as std::runtime_error with its text.
template <class T>
void MakePanoImpGuarded(const std::vector<SourceImage>& images,
                        const std::vector<ImageParam>& params,
                        const std::vector<ShiftParam>& shifts,
                        const std::vector<VeroDediOperation>& edits,
                        const std::vector<GpuDeviceInfo>& gpus, CommParam& comm,
                        const PanoOutputSpec& spec, const OptimizerParams& optimizer,
                        RenderImage<T>& pano, double* hfov, int32_t* cropEdges,
                        PanoCreatorProgressControl* progress, int forcedMode) {
  try {
    MakePanoImpT<T>(images, params, shifts, edits, gpus, comm, spec, optimizer, pano, hfov,
                    cropEdges, progress, forcedMode);
  } catch (const std::runtime_error&) {
    // The bare rethrow keeps the exception object, so a class derived from runtime_error stays
    // itself. Others, such as std::bad_alloc, fall to the next handler and keep only their text.
    // The order matters: the broader handler, if first, would catch both.
    throw;
  } catch (const std::exception& e) {
    throw std::runtime_error(e.what());
  }
}

}  // namespace velquin::detail
