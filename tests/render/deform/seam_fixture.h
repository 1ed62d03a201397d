#pragma once
// The seam fixture of the structure deformation: two photos of the textured procedural world
// rendered as panorama layers through the layers mode of the pano-creation entry, the second
// photo's camera turned by a few panorama pixels more than its record says, so that the layers
// disagree along their seam; and the error of a blend in a band around that seam.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/deform/struct_deform.h"
#include "render/entries/pano_creation.h"
#include "render/layered/layers_render.h"
#include "render/pixels/region_copy.h"
#include "support/synthetic_scene.h"
#include "tests/render/support/exec_test_support.h"

namespace VQ::Test::Deform {

// Renders the two layers (w x h sphere, photos at yaw -30 and 30 with 90 degrees of view);
// `offsetPx` turns the second camera. False when the render fails.
inline bool RenderSeamLayers(int w, int h, double offsetPx, std::vector<RenderImage8>& layers) {
  VQ::Test::MemoryFigures memory(16ull << 30);
  VQ::Test::Exec::SceneJob<vigra::UInt8> job(w, h);
  const int pw = 600, ph = 450;
  const double yaws[2] = {-30.0, 30.0};
  for (int i = 0; i < 2; ++i) {
    job.params.push_back(VQ::Test::RectilinearPhoto(yaws[i], 0.0, 90.0, pw, ph));
    VQ::Test::SceneCamera camera;
    camera.width = pw;
    camera.height = ph;
    camera.hfov = 90.0;
    camera.yaw = yaws[i] + (i == 1 ? offsetPx * 360.0 / w : 0.0);
    const VQ::Test::SceneImage8 photo = VQ::Test::RenderPhoto(VQ::Test::DefaultWorld(), camera);
    RenderImage8 image;
    image.image.Resize(pw, ph, vigra::RGBValue<vigra::UInt8>(0, 0, 0));
    image.alpha.Resize(pw, ph, 0);
    const IntRect all{0, 0, pw - 1, ph - 1};
    CopyImageRectToCached(photo, image.image, all, all);
    job.images.push_back(std::move(image));
  }
  OptimizerParams params = VQ::Test::Exec::OptimizerParamsOf(job.params);
  params.work_folder = job.output.workFolder;
  RenderImage8 unused;
  const std::vector<int> flags(2, 0);
  layers.clear();
  return RunPanoRender8(job.images, params, unused, nullptr, nullptr, layers, true, w, h, 0, flags,
                        nullptr, nullptr, nullptr, nullptr, nullptr) &&
         layers.size() == 2;
}

// Mean absolute difference (per channel, 0..255) of `blend` from the fixed layer over the
// pixels within `reach` pixels of the seam between the mosaic masks (8-bit, any size: read
// by nearest neighbour) that both layers and the blend cover fully; their count in `count`.
inline double SeamBandError(const RenderImage8& blend, const std::vector<RenderImage8>& layers,
                            const std::vector<MaskImageRef<vigra::UInt8>>& masks, int reach,
                            long& count) {
  const int w = blend.image.width(), h = blend.image.height();
  const int mw = masks[0].width(), mh = masks[0].height();
  auto owner = [&](int x, int y) {
    const int mx = std::min(mw - 1, x * mw / w), my = std::min(mh - 1, y * mh / h);
    return masks[0].PixelRef(mx, my) != 0 ? 0 : masks[1].PixelRef(mx, my) != 0 ? 1 : -1;
  };
  std::vector<uint8_t> seam(std::size_t(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x + 1 < w; ++x)
      if (owner(x, y) >= 0 && owner(x + 1, y) >= 0 && owner(x, y) != owner(x + 1, y))
        seam[std::size_t(y) * w + x] = 1;
  double sum = 0;
  count = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool near = false;
      for (int dx = -reach; dx <= reach && !near; ++dx)
        near = x + dx >= 0 && x + dx < w && seam[std::size_t(y) * w + x + dx];
      if (!near || layers[0].alpha.PixelRef(x, y) != 255 || layers[1].alpha.PixelRef(x, y) != 255 ||
          blend.alpha.PixelRef(x, y) != 255)
        continue;
      const auto p = blend.image.PixelRef(x, y), q = layers[1].image.PixelRef(x, y);
      for (int c = 0; c < 3; ++c) sum += std::abs(int(p[c]) - int(q[c]));
      ++count;
    }
  return count ? sum / (3.0 * count) : 0.0;
}

// The whole road at 800 x 400: layers `offsetPx` apart deformed (strength 50, mosaic masks
// computed by SD_Deform with mask mode 2), resampled and blended, the same layers blended
// plainly, and aligned layers blended with the same masks; seam-band errors at reach 3.
struct SeamRun {
  bool ok = false;
  std::vector<RenderImage8> layers, warped, aligned;
  std::vector<MaskImageRef<vigra::UInt8>> masks;
  zedadudazev::PanoStructDeform::StructDeformData data;
  RenderImage8 plain, deformed, alignedBlend;
  double errorPlain = 0, errorDeformed = 0, errorAligned = 0;
  long countPlain = 0, countDeformed = 0;
};

inline void RunSeamFixture(double offsetPx, SeamRun& run) {
  using namespace zedadudazev::PanoStructDeform;
  InitStructDeformData(run.data);
  run.data.maskMode = 2;
  run.ok = RenderSeamLayers(800, 400, offsetPx, run.layers) &&
           SD_Deform(run.layers, run.data, run.masks, nullptr) &&
           SD_Resample(run.layers, run.data, run.warped, nullptr) &&
           LayersPanoRender_8bit(run.warped, run.deformed, &run.masks, nullptr, nullptr) &&
           LayersPanoRender_8bit(run.layers, run.plain, &run.masks, nullptr, nullptr) &&
           RenderSeamLayers(800, 400, 0.0, run.aligned) &&
           LayersPanoRender_8bit(run.aligned, run.alignedBlend, &run.masks, nullptr, nullptr);
  if (!run.ok) return;
  long n = 0;
  run.errorAligned = SeamBandError(run.alignedBlend, run.aligned, run.masks, 3, n);
  run.errorPlain = SeamBandError(run.plain, run.layers, run.masks, 3, run.countPlain);
  run.errorDeformed = SeamBandError(run.deformed, run.layers, run.masks, 3, run.countDeformed);
}

}  // namespace VQ::Test::Deform
