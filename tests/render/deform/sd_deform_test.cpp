/*
 * Runs SD_Deform on bands cut from one synthetic world and checks what it leaves in its record,
 * masks and progress reports. The tests prepare a StructDeformData with InitStructDeformData, pass
 * it through the Deform helper, which captures the printed text and the reports, and then read the
 * record. That record carries state between calls: a second call with the same photo count reuses
 * stored stages, while another count starts afresh. Overlapping layers exercise the flow and seam
 * stages, separate ones the path without any partner.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "render/deform/struct_deform.h"
#include "support/image_fixtures.h"
#include "support/stdout_capture.h"
#include "tests/render/deform/deform_test_support.h"

namespace {

using namespace zedadudazev::PanoStructDeform;
using VQ::Test::Deform::DeformRecorder;
using VQ::Test::Deform::WorldLayer;

constexpr int kW = 800, kH = 400;

// Two layers overlapping in columns 340..459, the right one 2 px off.
std::vector<RenderImage8> OverlappingPair() {
  // The shift makes the right layer show at column x what the world has at x + 2, so in the
  // overlap a feature sits 2 columns further left there than in the left layer.
  return {WorldLayer(kW, kH, 0, 459), WorldLayer(kW, kH, 340, kW - 1, 2)};
}

struct DeformRun {
  bool ok = false;
  std::vector<int> reports;
  std::string out;
};

DeformRun Deform(const std::vector<RenderImage8>& layers, StructDeformData& data,
                 std::vector<MaskImageRef<vigra::UInt8>>& masks) {
  DeformRun run;
  DeformRecorder listener;
  // The result of SD_Deform leaves the lambda through the captured run, because CaptureStdout
  // itself returns the printed text.
  run.out = VQ::Test::CaptureStdout([&] { run.ok = SD_Deform(layers, data, masks, &listener); });
  run.reports = listener.reports;
  return run;
}

// An empty buffer counts as all zero too, so tests that expect a field to exist check its size
// separately.
bool AllZero(const FloatBuffer& f) {
  for (float v : f)
    if (v != 0.0f) return false;
  return true;
}

TEST(SdDeform, ProgressByPhotoCount) {
  struct Case {
    std::vector<int> columns;  // start columns of 100-column layers
    std::vector<int> progress;
  };
  // The photos share the 45 points between 50 and 95: three take 15 each (65, 80, 95), two take
  // 22.5 each, reported as 73 and 95.
  const std::vector<Case> cases = {
      {{0, 400}, {20, 40, 50, 73, 95, 100}},
      {{0, 200, 400}, {20, 40, 50, 65, 80, 95, 100}},
  };
  for (const Case& c : cases) {
    std::vector<RenderImage8> layers;
    // Each band is 100 columns wide and the starts are at least 200 apart, so no two layers
    // overlap: no photo is flagged and the flow fields stay empty.
    for (int x0 : c.columns) layers.push_back(WorldLayer(kW, kH, x0, x0 + 99));
    StructDeformData data;
    InitStructDeformData(data);
    std::vector<MaskImageRef<vigra::UInt8>> masks;
    const DeformRun run = Deform(layers, data, masks);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.reports, c.progress);
    EXPECT_EQ(data.deformFlags, std::vector<int32_t>(c.columns.size(), 0));
    for (const auto& f : data.flowFields) EXPECT_TRUE(f.empty());
    EXPECT_NE(run.out.find("[console RARadi_SD] optflow "), std::string::npos);
  }
}

TEST(SdDeform, OnePhotoIsRefusedWithoutReports) {
  StructDeformData data;
  InitStructDeformData(data);
  std::vector<MaskImageRef<vigra::UInt8>> masks;
  const DeformRun run = Deform({WorldLayer(kW, kH, 0, 99)}, data, masks);
  EXPECT_FALSE(run.ok);
  EXPECT_TRUE(run.reports.empty());
  // The refusal comes after the photo count and the buffer width were written, but the run is not
  // counted.
  EXPECT_EQ(data.imageCount, 1);
  EXPECT_EQ(data.bufferWidth, 35);
  EXPECT_EQ(data.runCount, 0);

  // A photo smaller than the first one is refused by the range check.
  StructDeformData small;
  InitStructDeformData(small);
  const std::vector<RenderImage8> mixed = {WorldLayer(kW, kH, 0, 99), WorldLayer(700, kH, 0, 99)};
  EXPECT_THROW(VQ::Test::CaptureStdout([&] { SD_Deform(mixed, small, masks, nullptr); }),
               vigra::PreconditionViolation);
}

TEST(SdDeform, SameFieldsForAnyThreadCount) {
  const auto layers = OverlappingPair();
  std::vector<FloatBuffer> fields[2];
  for (int k = 0; k < 2; ++k) {
    VQ::Test::ThreadCountScope threads(k == 0 ? 1 : 4);
    StructDeformData data;
    InitStructDeformData(data);
    std::vector<MaskImageRef<vigra::UInt8>> masks;
    ASSERT_TRUE(Deform(layers, data, masks).ok);
    // The fields are copied out because the record ends with this loop pass.
    fields[k] = data.flowFields;
  }
  // Rules out that the two runs agree merely because nothing was computed; the comparison that
  // follows is exact, without a tolerance.
  EXPECT_FALSE(AllZero(fields[0][0]));
  EXPECT_EQ(fields[0], fields[1]);
}

TEST(SdDeform, StrengthZeroMarksPhotosButLeavesFieldsZero) {
  const auto layers = OverlappingPair();
  StructDeformData data;
  InitStructDeformData(data);
  data.strength = 0;
  std::vector<MaskImageRef<vigra::UInt8>> masks(1);  // wrong length: replaced
  ASSERT_TRUE(Deform(layers, data, masks).ok);
  // Photo 0 is the moving one of the pair and the last photo stays fixed, even when the strength
  // leaves nothing to move.
  EXPECT_EQ(data.deformFlags, (std::vector<int32_t>{1, 0}));
  ASSERT_EQ(data.flowFields.size(), 2u);
  // Two floats, the x and y displacement, for each working pixel: 800 * 400 * 2 = 640000.
  EXPECT_EQ(data.flowFields[0].size(), std::size_t(kW) * kH * 2);
  EXPECT_TRUE(AllZero(data.flowFields[0]));
  EXPECT_EQ(data.flowFields[1].size(), std::size_t(kW) * kH * 2);  // it has a partner
  ASSERT_EQ(masks.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(masks[i].width(), kW);
    EXPECT_EQ(masks[i].height(), kH);
  }
  // The mosaic masks split the overlap.
  EXPECT_EQ(masks[0].PixelRef(100, 200), 255);
  // Columns 100 and 700 lie outside the overlap 340..459, so their owner is certain wherever the
  // seam runs.
  EXPECT_EQ(masks[1].PixelRef(700, 200), 255);
  EXPECT_EQ(masks[0].PixelRef(700, 200), 0);
}

TEST(SdDeform, GivenMasksAreUsedAndSecondRunRecomputesOnlyStrengthParts) {
  auto layers = OverlappingPair();
  std::vector<MaskImageRef<vigra::UInt8>> masks;
  for (int i = 0; i < 2; ++i) {
    // A hard split at column 400: mask 0 owns 0..399 and mask 1 owns 400..799, an edge that is
    // then looked for in the work masks.
    masks.emplace_back(kW, kH, vigra::UInt8(0));
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if ((i == 0) == (x < 400)) masks.back().PixelRef(x, y) = 255;
  }
  StructDeformData data;
  InitStructDeformData(data);
  ASSERT_TRUE(Deform(layers, data, masks).ok);
  EXPECT_EQ(data.workMasks[0](399, 10), 255);
  EXPECT_EQ(data.workMasks[0](400, 10), 0);
  ASSERT_EQ(data.deformFlags, (std::vector<int32_t>{1, 0}));
  EXPECT_FALSE(AllZero(data.flowFields[0]));
  const StructDeformData first = data;

  // The pixels are not read again: a second run on blackened layers gives what a fresh run
  // at the new strength gives on the original ones.
  const auto original = OverlappingPair();
  // Only the colours are blackened; the alpha planes keep their coverage.
  for (auto& l : layers) l.image.Resize(kW, kH, vigra::RGBValue<vigra::UInt8>(0, 0, 0));
  data.strength = 100;
  const DeformRun second = Deform(layers, data, masks);
  ASSERT_TRUE(second.ok);
  // The full series of reports appears again although stored stages are reused.
  EXPECT_EQ(second.reports, (std::vector<int>{20, 40, 50, 73, 95, 100}));
  EXPECT_EQ(data.runCount, 2);
  EXPECT_EQ(data.bufferWidth, 60);
  EXPECT_EQ(data.rgbaImages, first.rgbaImages);
  EXPECT_EQ(data.seamLines, first.seamLines);
  EXPECT_EQ(data.cropMoving, first.cropMoving);
  // The strength sets the buffer width, 35 before and 60 now, so the seam buffers and the fields
  // that depend on them must change.
  EXPECT_NE(data.seamBuffers, first.seamBuffers);
  EXPECT_NE(data.flowFields, first.flowFields);

  StructDeformData fresh;
  InitStructDeformData(fresh);
  fresh.strength = 100;
  ASSERT_TRUE(Deform(original, fresh, masks).ok);
  EXPECT_EQ(data.seamBuffers, fresh.seamBuffers);
  EXPECT_EQ(data.flowFields, fresh.flowFields);
}

TEST(SdDeform, AnotherPhotoCountRunsAsFirstRun) {
  StructDeformData data;
  InitStructDeformData(data);
  std::vector<MaskImageRef<vigra::UInt8>> masks;
  ASSERT_TRUE(Deform(OverlappingPair(), data, masks).ok);
  auto three = OverlappingPair();
  three.push_back(WorldLayer(kW, kH, 700, 799));
  ASSERT_TRUE(Deform(three, data, masks).ok);
  // The changed photo count restarts the counter: 1 here, not 2.
  EXPECT_EQ(data.runCount, 1);
  EXPECT_EQ(data.deformFlags.size(), 3u);
  EXPECT_EQ(data.flowFields.size(), 3u);
  EXPECT_EQ(masks.size(), 3u);
}

TEST(SdDeform, CancelAndNullListener) {
  const auto layers = OverlappingPair();
  for (int at : {1, 3, 5}) {
    StructDeformData data;
    InitStructDeformData(data);
    std::vector<MaskImageRef<vigra::UInt8>> masks;
    DeformRecorder listener(at);
    try {
      VQ::Test::CaptureStdout([&] { SD_Deform(layers, data, masks, &listener); });
      ADD_FAILURE() << "no cancel at " << at;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "SD_deform cancelled!");
    }
    // A report precedes each question, so cancelling at question 3 leaves exactly three reports. A
    // cancelled run is not counted in runCount.
    EXPECT_EQ(listener.reports.size(), std::size_t(at));
    EXPECT_EQ(data.runCount, 0);
  }
  StructDeformData data;
  InitStructDeformData(data);
  std::vector<MaskImageRef<vigra::UInt8>> masks;
  bool ok = false;
  VQ::Test::CaptureStdout([&] { ok = SD_Deform(layers, data, masks, nullptr); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(data.runCount, 1);
}

}  // namespace
