/*
 * Checks how the deform settings are set up, derived from a strength and released. Initialisation
 * writes fixed defaults, a separate update turns the strength into a buffer width and a match
 * threshold, and release empties the buffers while the strength stays.
 */
#include <gtest/gtest.h>

#include "render/deform/struct_deform_data.h"

namespace {

using namespace zedadudazev::PanoStructDeform;

// The width is 10 plus half the strength in integer division, and the threshold falls by 0.007 a
// step: strength 33 gives 10 + 16 = 26 and 0.85 - 0.231 = 0.619.
TEST(StructDeformData, StrengthSetsBufferWidthAndThreshold) {
  struct Case {
    int strength, bufferWidth;
    float threshold;
  };
  for (const Case& c :
       {Case{0, 10, 0.85f}, Case{50, 35, 0.5f}, Case{100, 60, 0.15f}, Case{33, 26, 0.619f}}) {
    StructDeformData data;
    InitStructDeformData(data);
    data.strength = c.strength;
    UpdateDeformSettings(data);
    EXPECT_EQ(data.bufferWidth, c.bufferWidth) << c.strength;
    EXPECT_NEAR(data.matchThreshold, c.threshold, 1e-6) << c.strength;
  }
}

TEST(StructDeformData, InitSetsDefaultsAndKeepsMaskMode) {
  StructDeformData data;
  data.maskMode = 2;
  data.strength = 80;
  data.runCount = 4;
  data.deformFlags = {1, 0};
  InitStructDeformData(data);
  EXPECT_EQ(data.maskMode, 2);
  EXPECT_EQ(data.strength, 50);
  EXPECT_EQ(data.workSize, 800);
  // Width 30 and threshold 0.6 are set directly; the update would give 35 and 0.5 for strength 50.
  EXPECT_EQ(data.bufferWidth, 30);
  EXPECT_EQ(data.solveMaxIterations, 3000);
  EXPECT_EQ(data.matchWindow, 17);
  EXPECT_FLOAT_EQ(data.matchThreshold, 0.6f);
  EXPECT_EQ(data.runCount, 0);
  EXPECT_TRUE(data.deformFlags.empty());
}

TEST(StructDeformData, ReleaseFreesBuffersKeepsSettingsAndMayRepeat) {
  StructDeformData data;
  InitStructDeformData(data);
  ReleaseStructDeformData(data);  // nothing to free
  EXPECT_TRUE(data.flowFields.empty());

  data.strength = 70;
  data.runCount = 2;
  data.flowFields.assign(3, FloatBuffer(16, 1.0f));
  data.seamLines.assign(3, std::vector<ByteBuffer>(2, ByteBuffer(8)));
  data.pairRois.assign(3, std::vector<PairRoi>(2));
  ReleaseStructDeformData(data);
  ReleaseStructDeformData(data);
  EXPECT_TRUE(data.flowFields.empty());
  EXPECT_TRUE(data.seamLines.empty());
  EXPECT_TRUE(data.pairRois.empty());
  EXPECT_EQ(data.runCount, 0);
  EXPECT_EQ(data.strength, 70);
}

}  // namespace
