// Layers that disagree by 2 pixels along their seam: deformed, resampled and blended, the seam
// band is closer to the fixed layer than the plain blend of the same layers and masks: its
// error is at most half, as measured and also with the part that even aligned layers show
// (each photo samples the world on its own grid) left out of both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/image_fixtures.h"
#include "support/stdout_capture.h"
#include "tests/render/deform/seam_fixture.h"

namespace {

TEST(DeformEndToEnd, DeformationHalvesTheSeamError) {
  VQ::Test::Deform::SeamRun run;
  const std::string out =
      VQ::Test::CaptureStdout([&] { VQ::Test::Deform::RunSeamFixture(2.0, run); });
  ASSERT_TRUE(run.ok) << out;
  ASSERT_EQ(run.data.deformFlags, (std::vector<int32_t>{1, 0}));
  // The fixed layer is copied as it is.
  EXPECT_TRUE(VQ::Test::SameImage(VQ::Test::ToMemory(run.warped[1].image),
                                  VQ::Test::ToMemory(run.layers[1].image)));
  EXPECT_GT(run.countPlain, 1000);
  EXPECT_EQ(run.countPlain, run.countDeformed);
  const double plain = run.errorPlain - run.errorAligned;
  const double deformed = run.errorDeformed - run.errorAligned;
  EXPECT_GT(plain, 1.0);
  EXPECT_LE(deformed, 0.5 * plain) << plain << " -> " << deformed;
  // The raw errors too, the aligned layers' part included.
  EXPECT_LE(run.errorDeformed, 0.5 * run.errorPlain)
      << run.errorPlain << " -> " << run.errorDeformed;
}

}  // namespace
