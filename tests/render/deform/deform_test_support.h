#pragma once
// Layers for the structure-deformation tests: bands of columns of the textured procedural
// world (the flow needs structure to match), optionally shifted sideways, and listeners that
// record the progress and cancel from a chosen question on.
#include <algorithm>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "render/pixels/region_copy.h"
#include "render/records/render_listeners.h"
#include "render/records/render_records.h"
#include "support/synthetic_scene.h"

namespace VQ::Test::Deform {

// An 800 x 400 world, built once.
inline const VQ::Test::SyntheticWorld& SmallWorld() {
  static const VQ::Test::SyntheticWorld world(800, 400, 11, 1500);
  return world;
}

// A w x h layer showing the world at column x + shift where x0 <= x <= x1 (alpha 255), black
// and transparent elsewhere. The world wraps around horizontally and is scaled to w x h.
inline RenderImage8 WorldLayer(int w, int h, int x0, int x1, int shift = 0) {
  const auto& world = SmallWorld().image();
  vigra::BasicImage<vigra::RGBValue<vigra::UInt8>> img(w, h);
  vigra::BasicImage<vigra::UInt8> alpha(w, h);
  const int ww = world.width(), wh = world.height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (x < x0 || x > x1) continue;
      const int sx = ((static_cast<long>(x + shift) * ww / w) % ww + ww) % ww;
      img(x, y) = world(sx, static_cast<int>(static_cast<long>(y) * wh / h));
      alpha(x, y) = 255;
    }
  RenderImage8 layer;
  layer.image.Resize(w, h, vigra::RGBValue<vigra::UInt8>(0, 0, 0));
  layer.alpha.Resize(w, h, 0);
  const IntRect all{0, 0, w - 1, h - 1};
  CopyImageRectToCached(img, layer.image, all, all);
  CopyImageRectToCached(alpha, layer.alpha, all, all);
  return layer;
}

// Records the reports; answers the cancel question with true from question `cancelAt` on
// (never when 0).
template <class Base>
class Recorder : public Base {
 public:
  explicit Recorder(int cancelAt = 0) : cancelAt_(cancelAt) {}
  void OnProgress(unsigned int percent) override { reports.push_back(static_cast<int>(percent)); }
  bool IsCancelled() override { return cancelAt_ > 0 && ++questions >= cancelAt_; }
  std::vector<int> reports;
  int questions = 0;

 private:
  int cancelAt_;
};
using DeformRecorder = Recorder<zedadudazev::PanoStructDeform::SD_Deform_ProgressListener>;
using ResampleRecorder = Recorder<zedadudazev::PanoStructDeform::SD_Resample_ProgressListener>;

}  // namespace VQ::Test::Deform
