// The working-scale stages seen through a whole render: photos taken at different exposures
// come out of the full-size multi-band render balanced, with every covered pixel rendered.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/entries/pano_render.h"
#include "tests/render/support/stage_test_support.h"

namespace {

using VQ::Render::FullValue;
using VQ::Test::MemoryFigures;
using VQ::Test::Stages::kGiB;
using VQ::Test::Stages::Quiet;
using VQ::Test::Stages::SceneFractions;
using VQ::Test::Stages::StageJob;

bool Render(std::vector<RenderImage8>& photos, std::vector<ImageRenderParams>& params,
            RenderImage8& out, PanoOutputParams& o, std::vector<MaskImageRef<vigra::UInt8>>* m) {
  return PanoRender_8bit(photos, params, out, o, nullptr, nullptr, uint32_t(-1), m, nullptr);
}
bool Render(std::vector<RenderImage16>& photos, std::vector<ImageRenderParams>& params,
            RenderImage16& out, PanoOutputParams& o, std::vector<MaskImageRef<vigra::UInt16>>* m) {
  return PanoRender_16bit(photos, params, out, o, nullptr, nullptr, uint32_t(-1), m, nullptr);
}

// Per photo: the mean of rendered luminance over scene luminance in the part of the output
// its seam mask gives it (rows within 25 degrees of the horizon, away from the rims).
template <class T>
std::vector<double> BrightnessPerOwner(const RenderImage<T>& pano,
                                       const std::vector<MaskImageRef<T>>& seams) {
  const int w = pano.image.width(), h = pano.image.height();
  std::vector<double> sum(seams.size(), 0.0);
  std::vector<long> count(seams.size(), 0);
  const double full = FullValue<T>();
  for (int y = h / 2 - h * 25 / 180; y <= h / 2 + h * 25 / 180; ++y)
    for (int x = 0; x < w; ++x) {
      if (pano.alpha.PixelRef(x, y) != FullValue<T>()) continue;
      const int wx = std::min(799, x * 800 / w), wy = std::min(399, y * 400 / h);
      int owner = -1;
      for (std::size_t k = 0; k < seams.size(); ++k)
        if (seams[k].PixelRef(wx, wy)) owner = static_cast<int>(k);
      if (owner < 0) continue;
      const double lon = (x - (w * 0.5 - 0.5)) / w * 360, lat = -(y - (h * 0.5 - 0.5)) / h * 180;
      double f[3];
      SceneFractions(lon, lat, f);
      const auto p = pano.image.PixelRef(x, y);
      const double rendered = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
      const double scene = (0.299 * f[0] + 0.587 * f[1] + 0.114 * f[2]) * full;
      sum[owner] += rendered / scene;
      ++count[owner];
    }
  for (std::size_t k = 0; k < sum.size(); ++k) sum[k] = count[k] ? sum[k] / count[k] : 0.0;
  return sum;
}

template <class T>
class BalancedRender : public ::testing::Test {
 protected:
  MemoryFigures memory_{8 * kGiB};
};
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(BalancedRender, SampleTypes);

TYPED_TEST(BalancedRender, ExposureDifferencesAreGoneFromTheFullRender) {
  using T = TypeParam;
  const double gains[4] = {1.0, 0.7, 1.3, 1.0};
  for (bool correct : {true, false}) {
    StageJob<T> job(2000, 1000);
    for (int k = 0; k < 4; ++k) job.AddPhoto(-135 + 90 * k, 0, 110, gains[k], 400, 300);
    job.params[0].expos_correct = correct;
    job.params[0].expos_correct_ref_idx = 0;
    std::vector<MaskImageRef<T>> seams;
    bool ok = false;
    Quiet([&] { ok = Render(job.images, job.params, job.pano, job.output, &seams); });
    ASSERT_TRUE(ok);
    ASSERT_EQ(job.pano.image.width(), 2000);
    ASSERT_EQ(seams.size(), 4u);
    const std::vector<double> level = BrightnessPerOwner(job.pano, seams);
    for (int k = 0; k < 4; ++k) {
      ASSERT_GT(level[k], 0) << k;
      if (correct) {
        // Every photo's part is at the reference photo's exposure, and so each seam joins two
        // equally bright sides.
        // 2 %: well below the brightness step an eye sees across a seam
        EXPECT_NEAR(level[k], 1.0, 0.02) << "photo " << k;
        EXPECT_NEAR(level[k] / level[(k + 1) % 4], 1.0, 0.02) << k;
      }
    }
    // Without correction the blend only softens the step between the dark and bright photo.
    if (!correct) {
      EXPECT_LT(level[1] / level[2], 0.9);
    }
    if (correct) {
      EXPECT_NEAR(job.params[1].gain_R, 1.0 / 0.7, 0.02 / 0.7);
    }
  }
}

TYPED_TEST(BalancedRender, EveryCoveredPixelIsRendered) {
  using T = TypeParam;
  StageJob<T> job(2000, 1000);
  for (int k = 0; k < 6; ++k) job.AddPhoto(60.0 * k, 0, 90, 1.0, 400, 300);
  job.AddPhoto(0, 90, 120, 1.0, 400, 300);
  job.AddPhoto(0, -90, 120, 1.0, 400, 300);
  std::vector<MaskImageRef<T>> seams;
  bool ok = false;
  Quiet([&] { ok = Render(job.images, job.params, job.pano, job.output, &seams); });
  ASSERT_TRUE(ok);
  long holes = 0, covered = 0;
  for (int y = 0; y < 1000; y += 3)
    for (int x = 0; x < 2000; x += 3) {
      const int wx = x * 800 / 2000, wy = y * 400 / 1000;
      int owners = 0;
      for (const auto& s : seams) owners += s.PixelRef(wx, wy) != 0;
      if (owners == 0) continue;
      ++covered;
      holes += job.pano.alpha.PixelRef(x, y) != FullValue<T>();
    }
  EXPECT_GT(covered, 150000);
  // Owned working pixels whose full-size pixels lie just past a photo's rim: under 1 %.
  EXPECT_LT(holes, covered / 100);
}

}  // namespace
