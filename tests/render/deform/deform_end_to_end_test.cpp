// Layers that disagree by 2 pixels along their seam: deformed, resampled and blended, the seam
// band is closer to the fixed layer than the plain blend of the same layers and masks. Even
// aligned layers differ a little (each photo samples the world on its own grid); that part of
// the error is measured on aligned layers and left out of both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/deform/struct_deform.h"
#include "render/layered/layers_render.h"
#include "support/image_fixtures.h"
#include "support/stdout_capture.h"
#include "tests/render/deform/seam_fixture.h"

namespace {

using namespace zedadudazev::PanoStructDeform;

TEST(DeformEndToEnd, DeformationHalvesTheSeamError) {
  std::vector<RenderImage8> layers, warped, aligned;
  std::vector<MaskImageRef<vigra::UInt8>> masks;
  StructDeformData data;
  InitStructDeformData(data);
  data.maskMode = 2;
  RenderImage8 plain, deformed, alignedBlend;
  bool ok = false;
  const std::string out = VQ::Test::CaptureStdout([&] {
    ok = VQ::Test::Deform::RenderSeamLayers(800, 400, 2.0, layers) &&
         SD_Deform(layers, data, masks, nullptr) && SD_Resample(layers, data, warped, nullptr) &&
         LayersPanoRender_8bit(warped, deformed, &masks, nullptr, nullptr) &&
         LayersPanoRender_8bit(layers, plain, &masks, nullptr, nullptr) &&
         VQ::Test::Deform::RenderSeamLayers(800, 400, 0.0, aligned) &&
         LayersPanoRender_8bit(aligned, alignedBlend, &masks, nullptr, nullptr);
  });
  ASSERT_TRUE(ok) << out;
  ASSERT_EQ(data.deformFlags, (std::vector<int32_t>{1, 0}));
  // The fixed layer is copied as it is.
  EXPECT_TRUE(VQ::Test::SameImage(VQ::Test::ToMemory(warped[1].image),
                                  VQ::Test::ToMemory(layers[1].image)));
  long plainCount = 0, deformedCount = 0, alignedCount = 0;
  const double floor =
      VQ::Test::Deform::SeamBandError(alignedBlend, aligned, masks, 3, alignedCount);
  const double plainError =
      VQ::Test::Deform::SeamBandError(plain, layers, masks, 3, plainCount) - floor;
  const double deformedError =
      VQ::Test::Deform::SeamBandError(deformed, layers, masks, 3, deformedCount) - floor;
  EXPECT_GT(plainCount, 1000);
  EXPECT_EQ(plainCount, deformedCount);
  EXPECT_GT(plainError, 1.0);
  EXPECT_LE(deformedError, 0.5 * plainError) << plainError << " -> " << deformedError;
}

}  // namespace
