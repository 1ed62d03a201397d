/*
 * Turns alignment results into render input and runs the render entries on it. RunPanoRender
 * checks the lists, builds one record per photo and settles the output geometry, then renders
 * either the whole panorama once or one layer per photo under a memory budget. Geometry has to
 * come before the budget, because the layer costs are computed from the final size in `out`.
 * Photos are moved out and back during layer renders, so the caller's vector is intact again
 * whether a layer succeeds or throws. Solved gains flow back into the parameters only after a
 * successful whole-panorama render.
 */
#include "render/entries/pano_creation.h"

#include <wx/log.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "panocoordstrans/panocoordstrans.h"
#include "platform/memory.h"
#include "platform/threads.h"
#include "render/entries/pano_render.h"
#include "render/pyramid/pyramid.h"
#include "render/pyramid/pyramid_levels.h"

namespace zedadudazev::createPano {

void PanoRenderProgressListenerImpl::OnProgress(int percent) {
  if (listener_) listener_->OnProgress(percent);
}

bool PanoRenderProgressListenerImpl::IsCancelled() {
  return listener_ ? listener_->IsCancelled() : false;
}

}  // namespace zedadudazev::createPano

namespace {

using zedadudazev::createPano::PanoRenderProgressListenerImpl;

// A missing entry reads as 0. A negative index becomes a huge unsigned value in the cast, so it
// takes the same path instead of reading before the list.
float At(const std::vector<float>& v, int i) {
  return static_cast<std::size_t>(i) < v.size() ? v[i] : 0.0f;
}

// A NaN angle counts as set.
bool AnySet(double a, double b, double c) { return !(a == 0) || !(b == 0) || !(c == 0); }

// The per-photo lists every record needs, with their names for the error line.
bool ListsCoverPhotos(const OptimizerParams& p, std::size_t n) {
  // The tilt and translation lists are left out on purpose of this check's effect: At reads their
  // missing entries as 0, and AnySet then leaves the matching flag off.
  const std::pair<const char*, const std::vector<float>*> lists[] = {
      {"a", &p.res_a},         {"b", &p.res_b},     {"c", &p.res_c},
      {"yaw", &p.res_yaw},     {"pitch", &p.res_pitch}, {"roll", &p.res_roll},
      {"d", &p.res_d},         {"e", &p.res_e},     {"hfov", &p.res_hfov}};
  for (const auto& [name, list] : lists) {
    if (list->size() < n) {
      wxLogError("Render: the optimiser holds %zu %s values for %zu photos", list->size(), name,
                  n);
      return false;
    }
  }
  return true;
}

// A layer whose render entry answered false.
struct LayerRenderFailed {};

// Both factors are widened before multiplying, since 50000 x 50000 is 2,500,000,000 and would
// overflow a 32-bit int. Sides below 1 count as 1, so the result is never 0.
std::uint64_t Pixels(int width, int height) {
  return static_cast<std::uint64_t>(std::max(width, 1)) *
         static_cast<std::uint64_t>(std::max(height, 1));
}

// What one photo's layer render holds while it runs: the panorama-size projection and its
// coverage (the layer itself keeps only the photo's part).
template <class T>
std::uint64_t LayerRenderBytes(int width, int height) {
  // An 8-bit pixel costs 3 + 1 = 4 bytes and a 16-bit pixel 8, so a 4000 x 2000 layer needs
  // 32,000,000 or 64,000,000 bytes.
  return Pixels(width, height) * (sizeof(vigra::RGBValue<T>) + sizeof(T));
}

// What the layered blend of the layers holds afterwards, as its whole-image executor counts
// it: coverage and blend mask, a layer pair, the half-size scratch and the pyramid.
template <class T>
std::uint64_t LayeredBlendBytes(int width, int height) {
  const uint32_t w = static_cast<uint32_t>(std::max(width, 1));
  const uint32_t h = static_cast<uint32_t>(std::max(height, 1));
  const int levels = VQ::Render::PanoramaPyramidLevels(w, h);
  std::vector<uint32_t> ws, hs;
  VQ::Render::PyramidLevelSizes(w, h, levels + 1, ws, hs);
  std::uint64_t levelPixels = 0;
  for (int k = 0; k < levels; ++k)
    levelPixels += static_cast<std::uint64_t>(ws[static_cast<std::size_t>(k)]) *
                   hs[static_cast<std::size_t>(k)];
  const std::uint64_t s = sizeof(T);
  // For 4000 x 2000 at 8 bits the first two terms give 48,000,000 + 5 x 2,000,000 = 58,000,000
  // bytes, and the pyramid levels come on top. Odd sides round up when halved, so 4001 counts as
  // 2001.
  return 6 * s * Pixels(width, height) + 5 * s * Pixels((width + 1) / 2, (height + 1) / 2) +
         (sizeof(VQ::Render::AccumRgbOf<T>) + sizeof(VQ::Render::WeightOf<T>)) * levelPixels;
}

// Half the memory the machine has available, as the photo searches plan, and no more than
// the blend of the layers takes afterwards: the layer renders side by side never raise the
// road's peak above the blend's.
template <class T>
std::uint64_t LayerRenderBudget(int width, int height) {
  const std::uint64_t avail = VQ::Platform::QueryMemoryStatus().availPhysical;
  // A reading of 0 sets no memory limit, which leaves the blend's own figure to decide the minimum
  // below.
  const std::uint64_t half = avail == 0 ? std::numeric_limits<std::uint64_t>::max() : avail / 2;
  return std::min(half, LayeredBlendBytes<T>(width, height));
}

// The branch is chosen at compile time because each entry accepts only its own photo type; with a
// plain if, the other call would not compile. Note that forcedMode comes before the mask and
// transform pointers in the entries but last here.
template <class T>
bool RenderOnce(std::vector<RenderImage<T>>& photos, std::vector<ImageRenderParams>& records,
                RenderImage<T>& output, PanoOutputParams& out,
                zedadudazev::PanoRender::PanoRenderProgressListener* listener, GpuDeviceInfo* gpu,
                std::vector<MaskImageRef<T>>* seamMasks,
                std::vector<ViewTransform>* viewTransforms, uint32_t forcedMode) {
  if constexpr (sizeof(T) == 1)
    return PanoRender_8bit(photos, records, output, out, listener, gpu, forcedMode, seamMasks,
                           viewTransforms);
  else
    return PanoRender_16bit(photos, records, output, out, listener, gpu, forcedMode, seamMasks,
                            viewTransforms);
}

template <class T>
bool RunPanoRender(std::vector<RenderImage<T>>& photos, OptimizerParams& params,
                   RenderImage<T>& output, std::vector<MaskImageRef<T>>* seamMasks,
                   std::vector<ViewTransform>* viewTransforms,
                   std::vector<RenderImage<T>>& layers, bool layersMode, int width, int height,
                   int panoKind, const std::vector<int>& maskFlags, GpuDeviceInfo* gpu,
                   zedadudazev::createPano::createPanoProgressListener* progress,
                   const char* note, uint32_t forcedMode) {
  const std::size_t n = photos.size();
  // The sign of image_count is tested before the cast, which would otherwise turn a negative count
  // into a huge one.
  if (n < 1 || params.image_count < 0 || n != static_cast<std::size_t>(params.image_count))
    return false;
  if (!ListsCoverPhotos(params, n)) return false;

  PanoOutputParams out;
  FillPanoOutputParams(params, out);
  out.note = note ? note : "";
  std::vector<ImageRenderParams> records;
  records.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const int idx = static_cast<int>(i);
    records.push_back(MakeImageRenderParams(params, idx, photos[i].image.width(),
                                            photos[i].image.height(), maskFlags));
    // Indices are unique, so the list gets at most one entry, and none when vc_image lies outside
    // 0..n-1.
    if (idx == params.vc_image) out.weakBlendImages.push_back(idx);
  }
  if (!SetupPanoOutputGeometry(params, width, height, panoKind, out)) {
    wxLogError("Render: no output geometry for panorama kind %d (%d x %d)", panoKind, width,
               height);
    return false;
  }

  std::unique_ptr<PanoRenderProgressListenerImpl> wrapper;
  if (progress) wrapper = std::make_unique<PanoRenderProgressListenerImpl>(progress);
  if (!out.weakBlendImages.empty())
    std::printf("** weaken blend img no. %d, ID = %d **\n",
                static_cast<int>(out.weakBlendImages.size()), out.weakBlendImages[0]);

  if (!layersMode) {
    if (!RenderOnce(photos, records, output, out, wrapper.get(), gpu, seamMasks, viewTransforms,
                    forcedMode))
      return false;
  } else {
    // All slots are appended before any render starts. Growing the vector later could reallocate
    // it and invalidate the layer references that running renders hold. The 1 x 1 images are
    // placeholders that the render entry resizes.
    for (std::size_t i = 0; i < n; ++i) {
      RenderImage<T> layer;
      layer.image.Resize(1, 1, vigra::RGBValue<T>(T(0), T(0), T(0)));
      layer.alpha.Resize(1, 1, T(0));
      layers.push_back(std::move(layer));
    }
    // `layers` may already hold entries from the caller; the new ones start here and the older
    // ones stay untouched.
    const std::size_t first = layers.size() - n;
    // Rounded up, so three photos give a step of 34 and reports of 0, 34 and 68 as they finish.
    // With 60 photos the step is 2 and the last product would be 118, which is why the report is
    // capped at 100.
    const int step = static_cast<int>(std::ceil(100.0f / static_cast<float>(n)));
    // Each layer is a render of its own photo alone: on the CPU they go side by side, as many
    // at once as their memory allows, the threads shared among them; the device takes them one
    // after another.
    std::atomic<int> rendered{0};
    int reported = 0;
    // Runs for several k at once. Each call touches only photos[k] and its own layer slot, and
    // works on copies of the record and output description, because the render entry writes to
    // both.
    auto renderLayer = [&](int k) {
      const std::size_t i = static_cast<std::size_t>(k);
      std::vector<RenderImage<T>> one;
      one.push_back(std::move(photos[i]));
      std::vector<ImageRenderParams> oneRecord{records[i]};
      PanoOutputParams ownOut = out;
      bool ok = false;
      try {
        // No listener is passed: a single layer's percentages would mix with those of its
        // neighbours. Progress and cancellation go through onCaller instead.
        ok = RenderOnce<T>(one, oneRecord, layers[first + i], ownOut, nullptr, gpu, nullptr,
                           viewTransforms, forcedMode);
      } catch (...) {
        // The photo must go back before the exception travels on, or the caller would be left with
        // a moved-from image.
        photos[i] = std::move(one[0]);
        throw;
      }
      photos[i] = std::move(one[0]);
      // The exception carries the failure out of the parallel loop to the catch below, which turns
      // it into a false return.
      if (!ok) throw LayerRenderFailed();
      rendered.fetch_add(1);
    };
    // `reported` is a plain int used only here, so this must not run on two threads at once; the
    // workers touch only the atomic counter. A cancellation throws from here.
    auto onCaller = [&] {
      for (const int done = rendered.load(); reported < done; ++reported)
        NotifyProgress(wrapper.get(), std::min(reported * step, 100));
      CheckRenderCancelled(wrapper.get());
    };
    CheckRenderCancelled(wrapper.get());
    try {
      VQ::Platform::ForEachWithinBudget(
          static_cast<int>(n), renderLayer,
          [&](int) { return LayerRenderBytes<T>(out.width, out.height); },
          LayerRenderBudget<T>(out.width, out.height), onCaller, gpu ? 1 : 0, true);
    } catch (const LayerRenderFailed&) {
      return false;
    }
    // Reports layers that finished after the last call from the loop and gives cancellation one
    // more chance.
    onCaller();
  }
  wrapper.reset();

  if (!layersMode) {
    if (params.expos_correct && !params.expos_correct_valid) params.expos_correct_valid = true;
    // The gains are stored only when none are present, so a later render reuses the first solution
    // through MakeImageRenderParams instead of appending a second set.
    if (params.gain_R.empty()) {
      for (const ImageRenderParams& r : records) {
        params.gain_R.push_back(r.gain_R);
        params.gain_G.push_back(r.gain_G);
        params.gain_B.push_back(r.gain_B);
      }
    }
  }
  return true;
}

}  // namespace

ImageRenderParams MakeImageRenderParams(const OptimizerParams& p, int i, int width, int height,
                                        const std::vector<int>& maskFlags) {
  const std::size_t n = static_cast<std::size_t>(std::max(p.image_count, 0));
  ImageRenderParams r;
  r.expos_correct = p.expos_correct;
  r.expos_correct_valid = p.expos_correct_valid;
  r.expos_use_exif = p.expos_use_exif;
  r.expos_correct_ref_idx = p.expos_correct_ref_idx;
  r.expos_correct_avg_ref = p.expos_correct_avg_ref;
  // Gains count only when all three lists hold one per photo.
  if (n > 0 && p.gain_R.size() == n && p.gain_G.size() == n && p.gain_B.size() == n &&
      static_cast<std::size_t>(i) < n) {
    r.gain_R = p.gain_R[i];
    r.gain_G = p.gain_G[i];
    r.gain_B = p.gain_B[i];
  } else {
    r.gain_R = r.gain_G = r.gain_B = 1.0;
  }
  r.Alpha = At(p.res_a, i);
  r.Beta = At(p.res_b, i);
  r.Gamma = At(p.res_c, i);
  r.Hfov = At(p.res_hfov, i);
  r.Yaw = At(p.res_yaw, i);
  r.Pitch = At(p.res_pitch, i);
  r.Roll = At(p.res_roll, i);
  r.Shift_X = At(p.res_d, i);
  r.Shift_Y = At(p.res_e, i);
  r.Shear_X = 0;
  r.Shear_Y = 0;
  r.Width = width;
  r.Height = height;
  // Pixel centres sit at whole coordinates: a width of 4 gives 1.5, midway between pixels 0 and 3.
  r.Center_X = width * 0.5 - 0.5;
  r.Center_Y = height * 0.5 - 0.5;
  r.Radius = std::min(width, height) * 0.5;
  r.Src_Type = p.image_type == 1 ? 0 : p.image_type;
  // A flag list shorter than the photo list leaves the remaining photos without an edit mask.
  r.B_Use_Mask = static_cast<std::size_t>(i) < maskFlags.size() && maskFlags[i] == 1;
  r.Tilt_X = At(p.res_tilt_x, i);
  r.Tilt_Y = At(p.res_tilt_y, i);
  r.Tilt_Z = At(p.res_tilt_z, i);
  r.Tilt_Scale = At(p.res_tilt_scale, i);
  r.Trans_X = At(p.res_trans_x, i);
  r.Trans_Y = At(p.res_trans_y, i);
  r.Trans_Z = At(p.res_trans_z, i);
  r.Tilt = AnySet(r.Tilt_X, r.Tilt_Y, r.Tilt_Z);
  r.Trans = AnySet(r.Trans_X, r.Trans_Y, r.Trans_Z);
  return r;
}

bool SetupPanoOutputGeometry(const OptimizerParams& p, int width, int height, int panoKind,
                             PanoOutputParams& out) {
  out.cropTop = 0;
  switch (panoKind) {
    case 0:
      out.panoType = 0;
      break;
    case 2:
      out.panoType = 3;
      break;
    case 1: {
      out.panoType = 2;
      const double fov = VQ::Camera::DegToRad(p.sph_roi_hfov);
      // Written as a negation so that a NaN field of view is rejected too.
      if (!(fov > 0) || width <= 0) return false;
      // Pixels per radian: 3600 pixels over 180 degrees give about 1145.9.
      const double f = width / fov;
      // The range is counted from 0 at the top with the horizon at 90, so 60 to 100 becomes -30 to
      // 10.
      float t = static_cast<float>(p.sph_pano_vfov_top - 90.0);
      float b = static_cast<float>(p.sph_pano_vfov_bottom - 90.0);
      // The tangent grows without bound towards 90 degrees, so the cap at 80 keeps the height
      // finite.
      const float widest = std::min(80.0f, std::max(std::fabs(t), std::fabs(b)));
      const float tanWidest =
          std::tan(static_cast<float>(VQ::Camera::DegToRad(static_cast<double>(widest))));
      // The canvas is symmetric about the horizon and sized by the wider side; the crop then cuts
      // the narrower one. With f = 1145.9 and -30 to 10 degrees, the height is ceil(1323.2) =
      // 1324, cropTop is 0 and cropBottom is 662 + 202 = 864.
      height = static_cast<int>(std::ceil(tanWidest * 2.0 * f));
      const bool topClamped = std::fabs(t) >= 80.0f;
      const bool bottomClamped = std::fabs(b) >= 80.0f;
      if (topClamped) t = t < 0 ? -80.0f : 80.0f;
      if (bottomClamped) b = b < 0 ? -80.0f : 80.0f;
      out.cropTop = topClamped ? 0
                               : static_cast<int>(height / 2 +
                                                  std::tan(VQ::Camera::DegToRad(t)) * f);
      out.cropBottom = bottomClamped ? height
                                     : static_cast<int>(std::tan(VQ::Camera::DegToRad(b)) * f +
                                                        height / 2);
      break;
    }
    default:
      return false;
  }
  out.width = width;
  out.height = height;
  out.cropLeft = 0;
  out.cropRight = width;
  // The cylinder has already set its own bottom crop above, and overwriting it would bring back
  // the rows cut there.
  if (panoKind != 1) out.cropBottom = height;
  out.hfov = static_cast<float>(p.sph_roi_hfov);
  out.littlePlanetUp = true;
  return true;
}

bool RunPanoRender8(std::vector<RenderImage8>& photos, OptimizerParams& params,
                    RenderImage8& output, std::vector<MaskImageRef<vigra::UInt8>>* seamMasks,
                    std::vector<ViewTransform>* viewTransforms, std::vector<RenderImage8>& layers,
                    bool layersMode, int width, int height, int panoKind,
                    const std::vector<int>& maskFlags, GpuDeviceInfo* gpu, const void*,
                    zedadudazev::createPano::createPanoProgressListener* progress, const void*,
                    const char* note, uint32_t forcedMode) {
  return RunPanoRender(photos, params, output, seamMasks, viewTransforms, layers, layersMode,
                       width, height, panoKind, maskFlags, gpu, progress, note, forcedMode);
}

bool RunPanoRender16(std::vector<RenderImage16>& photos, OptimizerParams& params,
                     RenderImage16& output, std::vector<MaskImageRef<vigra::UInt16>>* seamMasks,
                     std::vector<ViewTransform>*, std::vector<RenderImage16>& layers,
                     bool layersMode, int width, int height, int panoKind,
                     const std::vector<int>& maskFlags, GpuDeviceInfo* gpu,
                     uint32_t forcedMode) {
  return RunPanoRender<vigra::UInt16>(photos, params, output, seamMasks, nullptr, layers,
                                      layersMode, width, height, panoKind, maskFlags, gpu,
                                      nullptr, nullptr, forcedMode);
}
