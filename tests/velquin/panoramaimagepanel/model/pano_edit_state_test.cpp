// The preview's edit state without a window: the list handed to the documents and the snapshot
// that travels with it, the exposure step, the runner's buffers, the tool base that lets a
// slider move rerun only the later steps, committed rotations, failing steps, the seam
// adjustment's completion, the region copy of a changed panorama and the tools' transitions.
#include "velquin/panoramaimagepanel/model/pano_edit_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "preview_fixtures.h"
#include "support/image_fixtures.h"
#include "support/log_capture.h"
#include "support/stdout_capture.h"
#include "velquin/verodedi/apply_vero_dedis.h"
#include "velquin/ypr/model/drag_geometry.h"

namespace {

using velquin::PanoEditState;
using VQ::Test::Bytes;
using VQ::Test::ColourBytes;
using VQ::Test::FirstColourDifference;
using VQ::Test::PatternPreview;
using VQ::Test::Preview;
using Matrix = PanoEditState::Matrix;
typedef vigra::RGBValue<unsigned char> RGB8;

constexpr double kPi = 3.14159265358979323846;

Matrix Yaw(double degrees) {  // about the vertical axis
  const float c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
  return {c, -s, 0, s, c, 0, 0, 0, 1};
}
Matrix Pitch(double degrees) {
  const float c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
  return {c, 0, s, 0, 1, 0, -s, 0, c};
}

// The state with a preview; the steps print their progress, which the tests keep out of the
// report.
class EditState : public ::testing::Test {
 protected:
  void Load(int w = 128, int h = 64, unsigned seed = 1) {
    Preview p = PatternPreview(w, h, seed);
    s.SetOrigImage(p);
    EXPECT_EQ(p.data, nullptr) << "the state takes the buffer";
  }
  template <class F>
  void Quiet(F&& f) {
    VQ::Test::CaptureStdout(std::forward<F>(f));
  }
  void Defog(int degree) {
    Quiet([&] {
      s.OpenDefog();
      s.DefogChanged(degree);
      s.CloseDefog();
    });
  }
  // The exposure/contrast tool opened, moved in `mode` to `value` and closed.
  void ExposureContrast(int mode, long value) {
    Quiet([&] {
      s.OpenExposureContrast();
      s.ExposureContrastMode(mode);
      s.ExposureContrastChanged(mode, value);
      s.CloseExposureContrast();
    });
  }
  std::array<long, 5> Runs() const {
    std::array<long, 5> r{};
    for (int i = 0; i < 5; ++i) r[i] = s.StepRuns(i);
    return r;
  }

  PanoEditState s;
};

// ---- The list ----

TEST_F(EditState, NoEditsGiveAnEmptyList) {
  Load();
  EXPECT_TRUE(s.GetEditOperations().empty());
  const velquin::VeroDediFileEdits file = s.FileEdits();
  EXPECT_TRUE(file.seamRanges.empty());
  EXPECT_FALSE(file.rotate || file.exposureActive || file.contrastActive || file.defogActive);
  EXPECT_TRUE(s.EditedSharesUnedited()) << "one buffer until the first run";
}

// Every edit active: the list is seam, defog, contrast, exposure, rotation, with the values,
// and its records point to copies, never to the state's own objects.
TEST_F(EditState, ListsTheActiveEditsInOrderAsCopies) {
  Load();
  PanoEditState::SeamState adjusted;
  adjusted.runCount = 4;
  s.AdoptSeamState(std::move(adjusted));
  Preview seamResult = PatternPreview(128, 64, 2);
  Quiet([&] { ASSERT_TRUE(s.OnSeamAdjustDone(20, seamResult)); });
  Defog(40);
  ExposureContrast(1, 30);
  ExposureContrast(0, 40);  // 1.2
  Quiet([&] { s.CommitRotation(Yaw(30)); });

  const VeroDediSnapshot list = s.GetEditOperations();
  ASSERT_EQ(list.size(), 5u);
  const auto& ops = list.operations();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ops[i].kind, i);
  EXPECT_EQ(ops[0].value.i, 20);
  EXPECT_EQ(ops[1].value.i, 40);
  EXPECT_EQ(ops[2].value.i, 30);
  EXPECT_DOUBLE_EQ(ops[3].value.d, 1.2);
  ASSERT_NE(ops[4].matrix, nullptr);
  EXPECT_EQ(std::memcmp(ops[4].matrix, s.rotationMatrix().data(), 9 * sizeof(float)), 0);

  EXPECT_NE(ops[0].state, &s.seamState());
  EXPECT_EQ(static_cast<const PanoEditState::SeamState*>(ops[0].state)->runCount, 4);
  EXPECT_NE(ops[1].state, &s.dehazeState());
  EXPECT_NE(ops[2].state, &s.claheState());
  EXPECT_NE(ops[4].matrix, s.rotationMatrix().data());
  EXPECT_NE(ops[4].value.ptr, &s.rotationSeries());
  EXPECT_EQ(static_cast<const VeroDediRotationSeries*>(ops[4].value.ptr)->size(), 1u);
}

vigra::CachedFileImage<RGB8> CachedOf(const Preview& p) {
  vigra::CachedFileImage<RGB8> c(p.width, p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const std::uint8_t* px = p.data + (static_cast<std::size_t>(y) * p.width + x) * 4;
      c.PixelRef(x, y) = RGB8(px[0], px[1], px[2]);
    }
  return c;
}

// A job keeps its list while the panel resets its edits, takes a new preview and goes: the
// replay reads only the snapshot's copies (AddressSanitizer would see anything else).
TEST(EditList, ASnapshotOutlivesResetsAndTheState) {
  Preview source = PatternPreview(128, 64, 5);
  const vigra::CachedFileImage<RGB8> picture = CachedOf(source);
  source.Release();
  auto state = std::make_unique<PanoEditState>();
  VeroDediSnapshot list;
  vigra::CachedFileImage<RGB8> expected = picture;
  VQ::Test::CaptureStdout([&] {
    Preview p = PatternPreview(128, 64, 5);
    state->SetOrigImage(p);
    state->OpenDefog();
    state->DefogChanged(60);
    state->CloseDefog();
    state->OpenExposureContrast();
    state->ExposureContrastMode(1);
    state->ExposureContrastChanged(1, 50);
    state->CloseExposureContrast();
    state->CommitRotation(Pitch(20));
    list = state->GetEditOperations();
    ApplyVeroDedis(expected, list.operations());
    state->ResetEdits();
    Preview other = PatternPreview(64, 32, 6);
    state->SetOrigImage(other);
    state.reset();
  });
  ASSERT_EQ(list.size(), 3u);
  vigra::CachedFileImage<RGB8> replayed = picture;
  VQ::Test::CaptureStdout([&] { ApplyVeroDedis(replayed, list.operations()); });
  EXPECT_TRUE(VQ::Test::SameImage(VQ::Test::ToMemory(expected), VQ::Test::ToMemory(replayed)));
  EXPECT_FALSE(VQ::Test::SameImage(VQ::Test::ToMemory(picture), VQ::Test::ToMemory(replayed)))
      << "the edits were replayed";
}

// ---- Steps ----

TEST(ExposureStep, TruncatesLimitsAboveOneAndLeavesAlpha) {
  struct Case {
    long tool;  // the tool's value: exposure x 100
    std::uint8_t expected[3];
  } cases[] = {
      {200, {255, 200, 255}},  // 2.0: 200 -> 255 (limited), 100 -> 200
      {-100, {100, 50, 127}},  // 0.5: trunc(255 x 0.5) = 127
      {0, {200, 100, 255}},    // 1.0
      {-200, {0, 0, 0}},       // 0
      {10, {210, 105, 255}},   // 1.05: trunc(210.0) and trunc(105.0), 255 limited
  };
  for (const Case& c : cases) {
    PanoEditState s;
    Preview p;
    p.width = 2, p.height = 1;
    p.data = new std::uint8_t[8]{200, 100, 255, 9, 200, 100, 255, 9};
    s.SetOrigImage(p);
    s.OpenExposureContrast();
    s.ExposureContrastMode(0);
    ASSERT_TRUE(s.ExposureContrastChanged(0, c.tool));
    Preview out;
    out.width = 2, out.height = 1;
    out.data = new std::uint8_t[8]{1, 1, 1, 77, 1, 1, 1, 77};
    ASSERT_TRUE(PanoEditState::DoExposure(s, s.unedited(), out));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(out.data[k], c.expected[k]) << c.tool << " channel " << k;
    EXPECT_EQ(out.data[3], 77) << "alpha of the output is not written";
    EXPECT_EQ(out.data[7], 77);
    out.Release();
  }
}

TEST_F(EditState, RunsIntoBuffersOfTheirOwnAndNeverWriteTheUnedited) {
  Load();
  const std::vector<std::uint8_t> original = Bytes(s.unedited());
  const std::uint8_t* uneditedBuffer = s.unedited().data;

  // No occupied slot: an unchanged copy in a new buffer.
  s.RunAllSteps();
  EXPECT_FALSE(s.EditedSharesUnedited());
  EXPECT_EQ(Bytes(s.edited()), original);

  ExposureContrast(0, -100);  // 0.5
  EXPECT_EQ(s.unedited().data, uneditedBuffer);
  EXPECT_EQ(Bytes(s.unedited()), original) << "the unedited image is never written";
  for (std::size_t i = 0; i < original.size(); ++i) {
    const std::uint8_t want = i % 4 == 3 ? original[i] : original[i] / 2;
    ASSERT_EQ(s.edited().data[i], want) << i;
  }

  // A destination sharing the source's buffer gets its own; first >= end only copies.
  Preview shared = s.unedited();
  s.RunEditSteps(3, -1, s.unedited(), shared);
  EXPECT_NE(shared.data, s.unedited().data);
  EXPECT_EQ(Bytes(s.unedited()), original);
  Preview copy;
  s.RunEditSteps(4, 3, s.unedited(), copy);
  EXPECT_EQ(Bytes(copy), original);
  shared.Release();
  copy.Release();
}

// While the exposure tool is open the tool base holds the unedited image with the earlier
// slots applied (defog here), so a slider move runs only the exposure and the rotation, and
// the defog's statistics stay as they were.
TEST_F(EditState, ASliderMoveRerunsOnlyTheLaterSlotsFromTheToolBase) {
  Load();
  Defog(50);
  Quiet([&] { s.CommitRotation(Yaw(45)); });
  ASSERT_TRUE(s.SlotOccupied(PanoEditState::kDefogSlot));
  const auto* workingCopy = s.dehazeState().working.data();

  Quiet([&] {
    s.OpenExposureContrast();
    s.ExposureContrastMode(0);
  });
  ASSERT_TRUE(s.toolBase().IsValid());
  Preview defogged;
  Quiet([&] { s.RunEditSteps(0, 3, s.unedited(), defogged); });
  EXPECT_EQ(FirstColourDifference(s.toolBase(), defogged), "") << "the tool base is slots 0-2";
  const int dehazeRuns = s.dehazeState().runCount;

  for (long value : {100, 20, -60}) {
    const std::array<long, 5> before = Runs();
    Quiet([&] { ASSERT_TRUE(s.ExposureContrastChanged(0, value)); });
    const std::array<long, 5> after = Runs();
    EXPECT_EQ(after[1] - before[1], 0) << value << ": defog not run again";
    EXPECT_EQ(after[2] - before[2], 0) << value;
    EXPECT_EQ(after[3] - before[3], 1) << value;
    EXPECT_EQ(after[4] - before[4], 1) << value;
  }
  EXPECT_EQ(s.dehazeState().runCount, dehazeRuns);
  EXPECT_EQ(s.dehazeState().working.data(), workingCopy);
  // The edited image is the tool base run through slots 3 and 4.
  Preview expected;
  Quiet([&] { s.RunEditSteps(3, 5, s.toolBase(), expected); });
  EXPECT_EQ(FirstColourDifference(s.edited(), expected), "");
  defogged.Release();
  expected.Release();
}

TEST_F(EditState, ExposureChangeOfOneHundredIsFactorOnePointFiveOnTheToolBase) {
  Load();
  ExposureContrast(1, 25);  // a contrast edit before the exposure's slot
  s.OpenExposureContrast();
  Quiet([&] { s.ExposureContrastMode(0); });
  const std::vector<std::uint8_t> base = Bytes(s.toolBase());
  Quiet([&] { ASSERT_TRUE(s.ExposureContrastChanged(0, 100)); });
  EXPECT_DOUBLE_EQ(s.exposure(), 1.5);
  EXPECT_EQ(Bytes(s.toolBase()), base) << "the tool base stays";
  for (std::size_t i = 0; i < base.size(); ++i) {
    if (i % 4 == 3) continue;
    ASSERT_EQ(s.edited().data[i], std::min(255, static_cast<int>(base[i] * 1.5))) << i;
  }
  EXPECT_FALSE(s.ExposureContrastChanged(2, 10)) << "another mode is ignored";
  s.CloseExposureContrast();
  EXPECT_FALSE(s.toolBase().IsValid());
  EXPECT_FALSE(s.ExposureContrastChanged(0, 10)) << "ignored without a tool base";
}

TEST_F(EditState, TwoCommitsMultiplyTheMatrixAndRecordBoth) {
  Load();
  Quiet([&] {
    s.CommitRotation(Yaw(30));
    s.CommitRotation(Pitch(20));
  });
  const Matrix expected = bn_panostitch::common_gui::MultiplyRotations(
      bn_panostitch::common_gui::MultiplyRotations(bn_panostitch::common_gui::IdentityRotation(), Yaw(30)),
      Pitch(20));
  EXPECT_EQ(s.rotationMatrix(), expected) << "M x R1 x R2";
  EXPECT_NE(s.rotationMatrix(), bn_panostitch::common_gui::MultiplyRotations(Pitch(20), Yaw(30)));
  ASSERT_EQ(s.rotationSeries().size(), 2u);
  EXPECT_NEAR(std::fabs(s.rotationSeries()[0].yaw), 30, 1e-4);
  EXPECT_NEAR(s.rotationSeries()[0].pitch, 0, 1e-4);
  EXPECT_NEAR(std::fabs(s.rotationSeries()[1].pitch), 20, 1e-4);
  EXPECT_NEAR(s.rotationSeries()[1].yaw, 0, 1e-4);
  EXPECT_EQ(s.FileEdits().series.size(), 2u);

  const VeroDediRotation zero = velquin::RotationRecordOf(bn_panostitch::common_gui::IdentityRotation());
  EXPECT_EQ(zero.yaw, 0);
  EXPECT_EQ(zero.pitch, 0);
  EXPECT_EQ(zero.roll, 0);

  Quiet([&] { ASSERT_TRUE(s.ResetRotation()); });
  EXPECT_EQ(s.rotationMatrix(), bn_panostitch::common_gui::IdentityRotation());
  EXPECT_TRUE(s.rotationSeries().empty());
  EXPECT_FALSE(s.SlotOccupied(PanoEditState::kRotateSlot));
  EXPECT_EQ(FirstColourDifference(s.edited(), s.unedited()), "");
}

// A step that fails passes its input on: the defog made before it stays in the picture.
TEST_F(EditState, AFailingStepKeepsTheEarlierEdits) {
  Load();
  Defog(60);
  ExposureContrast(0, -100);  // 0.5 after the failing step
  s.OccupySlot(PanoEditState::kContrastSlot, [](PanoEditState&, const Preview&, Preview& out) {
    std::memset(out.data, 0, out.BufferSize());  // scribbles, then fails
    return false;
  });
  Quiet([&] { s.RunAllSteps(); });
  Preview defogged;
  Quiet([&] { s.RunEditSteps(0, 2, s.unedited(), defogged); });
  const std::vector<std::uint8_t> want = ColourBytes(defogged);
  const std::vector<std::uint8_t> got = ColourBytes(s.edited());
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i] / 2) << i;
  defogged.Release();
}

// The real rotation fails on a preview that is not twice as wide as high: the defog stays.
TEST_F(EditState, AFailingRotationKeepsTheDefog) {
  Load(100, 64);
  Defog(60);
  Preview defogged;
  Quiet([&] { s.RunEditSteps(0, 2, s.unedited(), defogged); });
  VQ::Test::LogCapture log;
  Quiet([&] { s.CommitRotation(Yaw(90)); });
  EXPECT_EQ(FirstColourDifference(s.edited(), defogged), "");
  EXPECT_NE(FirstColourDifference(s.edited(), s.unedited()), "");
  defogged.Release();
}

// ---- Seam adjustment ----

TEST_F(EditState, ASeamResultBecomesTheUneditedImageAndTheEditsRunOnIt) {
  Load();
  ExposureContrast(0, 100);  // 1.5
  Preview result = PatternPreview(128, 64, 9);
  const std::vector<std::uint8_t> pixels = Bytes(result);
  std::uint8_t* buffer = result.data;
  PanoEditState::SeamState adjusted;
  adjusted.runCount = 5;
  s.AdoptSeamState(std::move(adjusted));
  Quiet([&] { ASSERT_TRUE(s.OnSeamAdjustDone(35, result)); });
  EXPECT_EQ(result.data, nullptr);
  EXPECT_EQ(s.unedited().data, buffer) << "the result's buffer is taken";
  EXPECT_FALSE(s.EditedSharesUnedited());
  EXPECT_EQ(s.seamRange(), 35);
  EXPECT_EQ(s.seamState().runCount, 5);
  EXPECT_EQ(s.edited().data[0], std::min(255, int(pixels[0] * 1.5)));
  ASSERT_EQ(s.GetEditOperations().operations().front().kind, kVeroDediSeamAdjust);
  EXPECT_EQ(s.FileEdits().seamRanges, std::vector<int>{35});

  // Range 0 (a file asked for it): the state starts over and nothing is written.
  Preview again = PatternPreview(128, 64, 10);
  Quiet([&] { ASSERT_TRUE(s.OnSeamAdjustDone(0, again)); });
  EXPECT_EQ(s.seamState().runCount, 0);
  EXPECT_TRUE(s.FileEdits().seamRanges.empty());
  EXPECT_TRUE(s.GetEditOperations().operations().front().kind != kVeroDediSeamAdjust);

  Preview none;
  EXPECT_FALSE(s.OnSeamAdjustDone(50, none)) << "no preview: nothing changes";
  EXPECT_EQ(s.seamRange(), 0);
  EXPECT_TRUE(s.unedited().IsValid());
}

// ---- A changed region ----

TEST_F(EditState, AChangedRegionIsCopiedInsideThePreviewOnly) {
  Load(8, 4);
  s.RunAllSteps();  // the edited image has its own buffer
  const std::vector<std::uint8_t> before = Bytes(s.unedited());
  // A 4 x 3 RGB picture, no alpha, every pixel (10 + x, 20 + y, 30).
  std::vector<std::uint8_t> rgb(4 * 3 * 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      rgb[(y * 4 + x) * 3] = 10 + x;
      rgb[(y * 4 + x) * 3 + 1] = 20 + y;
      rgb[(y * 4 + x) * 3 + 2] = 30;
    }
  const velquin::PixelBox written = s.UpdateOrigRegion(rgb.data(), nullptr, 4, 3, {0, 0, 4, 3}, 6, 2);
  EXPECT_EQ(written.x, 6);
  EXPECT_EQ(written.y, 2);
  EXPECT_EQ(written.width, 2);
  EXPECT_EQ(written.height, 2);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * 8 + x) * 4;
      const bool inside = x >= 6 && y >= 2;
      for (const Preview* p : {&s.unedited(), &s.edited()}) {
        if (inside) {
          EXPECT_EQ(p->data[at], 10 + (x - 6));
          EXPECT_EQ(p->data[at + 1], 20 + (y - 2));
          EXPECT_EQ(p->data[at + 3], 255);
        } else {
          EXPECT_EQ(p->data[at], before[at]) << x << "," << y;
        }
      }
    }
  // A source box reaching past its picture changes nothing.
  VQ::Test::LogCapture log;
  EXPECT_TRUE(s.UpdateOrigRegion(rgb.data(), nullptr, 4, 3, {1, 0, 4, 3}, 0, 0).Empty());
  EXPECT_TRUE(log.Contains("update original image : src range error"));
  // Above and left of the preview: clipped there too, with the alpha given.
  const std::vector<std::uint8_t> alpha(12, 40);
  const velquin::PixelBox topLeft = s.UpdateOrigRegion(rgb.data(), alpha.data(), 4, 3, {0, 0, 4, 3}, -2, -1);
  EXPECT_EQ(topLeft.x, 0);
  EXPECT_EQ(topLeft.y, 0);
  EXPECT_EQ(topLeft.width, 2);
  EXPECT_EQ(topLeft.height, 2);
  EXPECT_EQ(s.unedited().data[0], 12);
  EXPECT_EQ(s.unedited().data[1], 21);
  EXPECT_EQ(s.unedited().data[3], 40);
}

// ---- The tools ----

// The defog and contrast statistics come from one 800-pixel working copy, built on the first
// run after the tool opened; later slider moves only recompute the mappings from it.
TEST_F(EditState, SliderMovesReuseTheWorkingCopiesOfDefogAndContrast) {
  Load(1600, 800);
  std::vector<std::vector<std::uint8_t>> results;
  Quiet([&] {
    s.OpenDefog();
    ASSERT_TRUE(s.DefogChanged(20));
  });
  const DehazeState& dehaze = s.dehazeState();
  ASSERT_TRUE(dehaze.hasWorkingCopy);
  EXPECT_EQ(dehaze.width, 800);
  EXPECT_EQ(dehaze.height, 400);
  const void* working = dehaze.working.data();
  const void* dark = dehaze.dark.data();
  const std::vector<std::uint32_t> histogram = dehaze.histogram;
  int runs = dehaze.runCount;  // started over on a rebuild
  results.push_back(ColourBytes(s.edited()));
  for (int degree : {45, 80}) {
    Quiet([&] { ASSERT_TRUE(s.DefogChanged(degree)); });
    EXPECT_EQ(dehaze.runCount, ++runs) << degree;
    EXPECT_EQ(dehaze.working.data(), working) << degree;
    EXPECT_EQ(dehaze.dark.data(), dark) << degree;
    EXPECT_EQ(dehaze.histogram, histogram) << degree;
    results.push_back(ColourBytes(s.edited()));
  }
  EXPECT_NE(results[0], results[1]) << "each degree still changes the preview";
  EXPECT_NE(results[1], results[2]);
  Quiet([&] { s.CloseDefog(); });

  Quiet([&] {
    s.OpenExposureContrast();
    s.ExposureContrastMode(1);
    ASSERT_TRUE(s.ExposureContrastChanged(1, 10));
  });
  const ClaheState& clahe = s.claheState();
  ASSERT_TRUE(clahe.hasPlanes);
  EXPECT_EQ(clahe.width, 800);
  const void* plane = clahe.planes[0].data();
  std::vector<std::uint32_t> raw(&clahe.rawHistograms[0][0][0], &clahe.rawHistograms[0][0][0] + 3 * 4 * 256);
  const std::vector<std::uint8_t> weak = ColourBytes(s.edited());
  int mappings = clahe.runCount;
  for (long contrast : {40, 90}) {
    Quiet([&] { ASSERT_TRUE(s.ExposureContrastChanged(1, contrast)); });
    EXPECT_EQ(clahe.runCount, ++mappings) << contrast;
    EXPECT_EQ(clahe.planes[0].data(), plane) << contrast;
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), &clahe.rawHistograms[0][0][0])) << contrast;
  }
  EXPECT_NE(ColourBytes(s.edited()), weak) << "the stronger contrast shows";
  EXPECT_EQ(s.dehazeState().working.data(), working) << "the defog ran on its kept statistics";
  Quiet([&] { s.CloseExposureContrast(); });
}

TEST_F(EditState, ToolsOccupyAndEmptyTheirSlots) {
  Load();
  Quiet([&] { s.OpenDefog(); });
  EXPECT_TRUE(s.SlotOccupied(PanoEditState::kDefogSlot));
  EXPECT_FALSE(s.EditedSharesUnedited());
  EXPECT_EQ(Bytes(s.toolBase()), Bytes(s.unedited())) << "the tool base before the defog slot";
  s.CloseDefog();
  EXPECT_FALSE(s.SlotOccupied(PanoEditState::kDefogSlot)) << "closed at degree 0";
  EXPECT_FALSE(s.dehazeState().hasWorkingCopy);

  ExposureContrast(0, 2);  // 1.01: below the margin, dropped, the value kept
  EXPECT_FALSE(s.SlotOccupied(PanoEditState::kExposureSlot));
  EXPECT_DOUBLE_EQ(s.exposure(), 1.01);
  ExposureContrast(0, 6);  // 1.03
  EXPECT_TRUE(s.SlotOccupied(PanoEditState::kExposureSlot));
  ExposureContrast(1, 0);  // contrast left at 0
  EXPECT_FALSE(s.SlotOccupied(PanoEditState::kContrastSlot));
  EXPECT_FALSE(s.claheState().hasPlanes);

  Preview seam = PatternPreview(128, 64, 3);
  Quiet([&] { s.OnSeamAdjustDone(12, seam); });
  s.ResetEdits();
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(s.SlotOccupied(i));
  EXPECT_DOUBLE_EQ(s.exposure(), 1.0);
  EXPECT_EQ(s.seamRange(), 12) << "the seam adjustment stays";
  EXPECT_TRUE(s.unedited().IsValid()) << "the images stay";
}

}  // namespace
