// The inpainting driver and its runner: modes, transfers, stalls, fill quality on textures with
// a known truth, the crop and write-back, failures, cancellation and thread-count independence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <cstdint>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>

#include "inpaint_fixtures.h"
#include "support/stdout_capture.h"
#include "velquin/inpaint/inpaint_front.h"

namespace {

using namespace VQ::Test::Inpaint;
using VQ::Inpaint::InpaintRunStats;
using VQ::Inpaint::LastRunStats;
using VQ::Test::BudgetScope;
using VQ::Test::RecordingListener;
using VQ::Test::SameImage;
using VQ::Test::ThreadCountScope;
using VQ::Test::ToCached;
using VQ::Test::ToMemory;

const char* const kStalled = "Cannot remove remain region!";
const char* const kCancelled = "PanoRemoveTripod Cancelled!";

// A hole painted into a texture, ready for one run.
template <class T>
struct Scene {
  // The members are initialised in declaration order, so truth and mask are in place before
  // Damaged reads them for source. Reordering the fields would build source from images that do
  // not exist yet.
  Scene(Mem<T> texture, Mem<T> holeMask)
      : truth(std::move(texture)), mask(std::move(holeMask)), source(Damaged(truth, mask)),
        work(mask) {}
  bool Run(int patch, int area, float scale,
           zedadudazev::handler::IProgressListener* listener = nullptr) {
    // The run works in place: it fills source and clears work as pixels are filled. Mask keeps the
    // marking, so tests can still ask afterwards which pixels were in the hole.
    return InpaintExemplar(source, work, patch, area, scale, listener);
  }
  Mem<T> truth, mask, source, work;
};

// Gives a square hole of exactly `side` pixels whatever the parity: width 301 and side 16 give
// (301 - 16) / 2 = 142 up to, but not including, (301 + 16) / 2 = 158.
template <class T>
Scene<T> CentredHole(Mem<T> texture, int side) {
  // The size is read before the texture is moved into the scene, because the moved-from image no
  // longer has it.
  const int w = texture.width(), h = texture.height();
  return Scene<T>(std::move(texture),
                  RectMask<T>(w, h, (w - side) / 2, (h - side) / 2, (w + side) / 2, (h + side) / 2));
}

// One picture size and the two decisions the driver takes from it: whether it searches a reduced
// copy, and whether it smooths with a box.
struct ModeCase {
  const char* name;
  int w, h;
  bool multiScale, boxSmoothing;
};
// The sizes sit on both sides of two limits. Both sides must exceed 300 for the reduced search, so
// 300 x 1000 stays at full resolution while 301 x 301 does not. Both must exceed 500 for box
// smoothing, so 500 x 600 goes without it and 501 x 501 has it.
const ModeCase kModes[] = {
    {"Square301", 301, 301, true, false},   {"Narrow300x1000", 300, 1000, false, false},
    {"Flat1000x300", 1000, 300, false, false}, {"Tall500x600", 500, 600, true, false},
    {"Wide600x500", 600, 500, true, false},  {"Square501", 501, 501, true, true}};
class InpaintModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(InpaintModes, SizeChoosesSearchAndSmoothing) {
  const ModeCase& c = GetParam();
  Scene<unsigned char> s = CentredHole(Stripes<unsigned char>(c.w, c.h), 16);
  ASSERT_TRUE(s.Run(5, 35, 2.0f));
  // LastRunStats describes the latest run, so the copy is taken straight after it, before another
  // run can replace the numbers.
  const InpaintRunStats st = LastRunStats();
  EXPECT_EQ(st.multiScale, c.multiScale);
  EXPECT_EQ(st.boxSmoothing, c.boxSmoothing);
  EXPECT_GT(st.steps, 0);
  // Transfers are counted in the reduced search alone; a full-resolution run must report none.
  EXPECT_EQ(st.transfers > 0, c.multiScale);
}
INSTANTIATE_TEST_SUITE_P(All, InpaintModes, ::testing::ValuesIn(kModes),
                         [](const auto& i) { return std::string(i.param.name); });

struct TransferCase {
  const char* name;
  float scale;
  int perStep;
};
// The counts are the squares of 1, 3 and 5, which fits a spread of half the scale, truncated, to
// either side: 1.2 gives 0 and one copy, 2 gives 1 and 3 x 3, 4 gives 2 and 5 x 5.
const TransferCase kTransfers[] = {{"Scale1_2", 1.2f, 1}, {"Scale2", 2.0f, 9}, {"Scale4", 4.0f, 25}};
class InpaintTransfers : public ::testing::TestWithParam<TransferCase> {};

// The 400 x 400 picture is large enough for the reduced search, without which there would be no
// transfers to count. The steps must be above zero, or the product would hold trivially as 0 = 0.
TEST_P(InpaintTransfers, EachReducedStepIsRepeatedOverTheScalesSpread) {
  Scene<unsigned char> s = CentredHole(Stripes<unsigned char>(400, 400), 40);
  ASSERT_TRUE(s.Run(9, 35, GetParam().scale));
  const InpaintRunStats st = LastRunStats();
  ASSERT_GT(st.steps, 0);
  EXPECT_EQ(st.transfers, GetParam().perStep * st.steps);
}
INSTANTIATE_TEST_SUITE_P(All, InpaintTransfers, ::testing::ValuesIn(kTransfers),
                         [](const auto& i) { return std::string(i.param.name); });

// Every pixel of a hole two pixels wide is on the front, so no step lowers the count of inner
// hole pixels; each step still fills pixels, and the hole is filled.
TEST(InpaintStall, ThinHoleIsFilledThoughNoStepLowersTheInnerCount) {
  Scene<unsigned char> s(Stripes<unsigned char>(400, 400),
                         RectMask<unsigned char>(400, 400, 200, 100, 202, 300));
  ASSERT_TRUE(s.Run(9, 35, 1.0f));
  EXPECT_TRUE(LastRunStats().multiScale);
  EXPECT_EQ(LastRunStats().stalls, 0);
  // With no inner hole pixels from the start, a run that took an unchanged inner count for a stall
  // would end after a few steps. The 200-row strip needs more than three.
  EXPECT_GT(LastRunStats().steps, 3);
  EXPECT_TRUE(SameImage(s.source, s.truth));
}

// Holes of the tripod job's sizes at its scale (face / 300) with the dialog's patch 9 and area
// 35: crops of 300 pixels or less run at full resolution, copying blocks of half-size
// trunc(9 x scale), larger than the refreshed window; the larger faces search a reduced copy.
struct FaceCase {
  const char* name;
  int face, hole;
  bool multiScale;
};
// The runner chooses the search by the crop, not by the face. The crop is the hole plus twice the
// margin trunc(35 x face / 300): face 900 with hole 80 gives 80 + 2 x 105 = 290 and stays at full
// resolution, while face 1200 with hole 40 gives 40 + 2 x 140 = 320 and is searched reduced.
const FaceCase kFaces[] = {{"Face600Hole40", 600, 40, false},   {"Face600Hole80", 600, 80, false},
                           {"Face900Hole40", 900, 40, false},   {"Face900Hole80", 900, 80, false},
                           {"Face1200Hole40", 1200, 40, true},  {"Face1200Hole80", 1200, 80, true},
                           {"Face1800Hole80", 1800, 80, true}};
enum class Picture { kFlat, kNoisy };
// Both bounds are values the noise can take. Tests recognise foreign pixels by a channel outside
// this range, so widening it weakens those checks.
constexpr int kNoiseLow = 60, kNoiseHigh = 140;

// The seed is fixed, so two calls with the same side return the same picture and a test can build
// the truth again.
Mem<unsigned char> FacePicture(int side, Picture picture) {
  if (picture == Picture::kFlat) return Constant<unsigned char>(side, side, Rgb<unsigned char>(90, 100, 110));
  Mem<unsigned char> img(side, side);
  std::uint32_t state = 12345;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      unsigned char v[3];
      for (unsigned char& c : v) {
        // Unsigned arithmetic wraps at 32 bits by definition. The channel is taken from the upper
        // half of the state, because the low bits of such a generator repeat after short periods.
        state = state * 1664525u + 1013904223u;
        // The remainder is taken modulo 140 - 60 + 1 = 81, so it runs from 0 to 80 and the channel
        // from 60 to 140. The first state gives 1337 in its upper half, 1337 % 81 = 41, and so a
        // first channel of 101.
        c = static_cast<unsigned char>(kNoiseLow + (state >> 16) % (kNoiseHigh - kNoiseLow + 1));
      }
      img(x, y) = Rgb<unsigned char>(v[0], v[1], v[2]);
    }
  return img;
}

class InpaintTripodFaces
    : public ::testing::TestWithParam<std::tuple<FaceCase, Picture>> {};

// Runs the whole path on cached images: the runner crops around the hole, fills the crop and
// writes it back to source. What can be asked of the result depends on the picture: a flat one has
// a known answer, while noise cannot be recovered and is checked by range.
TEST_P(InpaintTripodFaces, HoleIsFilledAtTheJobsScale) {
  const auto& [c, picture] = GetParam();
  // The hole is [x0, x1) on both axes: face 600 with hole 40 gives 280 to 320.
  const int x0 = (c.face - c.hole) / 2, x1 = x0 + c.hole;
  const Mem<unsigned char> truth = FacePicture(c.face, picture);
  const Mem<unsigned char> mask = RectMask<unsigned char>(c.face, c.face, x0, x0, x1, x1);
  auto source = ToCached(Damaged(truth, mask));
  const auto cachedMask = ToCached(mask);
  bool ok = false;
  std::string error;
  const std::string printed = VQ::Test::CaptureStdout([&] {
    error = ErrorText([&] {
      ok = RunTripodInpainting(TripodInpaintParams<Rgb<unsigned char>>(
          source, cachedMask, 9, 35, static_cast<float>(c.face) / 300.0f, nullptr));
    });
  });
  // ErrorText yields an empty string when nothing was thrown. It is checked before ok, so a
  // failure shows the message and not just a false result.
  ASSERT_EQ(error, "");
  ASSERT_TRUE(ok);
  EXPECT_EQ(LastRunStats().multiScale, c.multiScale);
  EXPECT_EQ(LastRunStats().stalls, 0);
  EXPECT_NE(printed.find("Remove end!\n"), std::string::npos);
  const Mem<unsigned char> result = ToMemory(source);
  if (picture == Picture::kFlat) {
    // Any block of a flat picture equals any other, so whichever sources the search picks, the
    // face must come back exactly.
    EXPECT_TRUE(SameImage(result, truth));
    return;
  }
  // Every hole pixel holds the picture's noise, none the paint; nothing outside the crop moved.
  long painted = 0, moved = 0;
  // The same truncated margin as the crop's: 70 pixels at face 600, 105 at face 900. A different
  // rounding here would blame the runner for pixels it may write.
  const int g = static_cast<int>(35.0f * static_cast<float>(c.face) / 300.0f);
  for (int y = 0; y < c.face; ++y)
    for (int x = 0; x < c.face; ++x) {
      const Rgb<unsigned char> p = result(x, y);
      const bool inHole = x >= x0 && x < x1 && y >= x0 && y < x1;
      const bool inCrop = x >= x0 - g && x < x1 + g && y >= x0 - g && y < x1 + g;
      // This counts channels, not pixels, so one pixel left in the paint colour can add up to
      // three.
      if (inHole)
        for (int k = 0; k < 3; ++k) painted += p[k] < kNoiseLow || p[k] > kNoiseHigh;
      // Pixels in the ring between hole and crop edge are not compared; beyond the crop the face
      // must equal the truth exactly.
      if (!inCrop) moved += p != truth(x, y);
    }
  EXPECT_EQ(painted, 0);
  EXPECT_EQ(moved, 0);
}
INSTANTIATE_TEST_SUITE_P(All, InpaintTripodFaces,
                         ::testing::Combine(::testing::ValuesIn(kFaces),
                                            ::testing::Values(Picture::kFlat, Picture::kNoisy)),
                         [](const auto& i) {
                           // The picture is part of the name because the seven faces run with both
                           // pictures and the generated names have to differ.
                           return std::string(std::get<0>(i.param).name) +
                                  (std::get<1>(i.param) == Picture::kFlat ? "Flat" : "Noisy");
                         });

// A floor face whose middle no photo covers (black), as a handheld panorama's nadir is: a
// repair beside that hole copies nothing of its black, at full resolution and on the reduced
// search; a marking of the whole hole fails with the message that says why, and nothing is
// written.
TEST(InpaintUncovered, BlackIsNeverCopiedAndTheWholeHoleIsRefused) {
  const char* const kUncovered =
      "The marked region reaches too far into the area no photo covers: the tripod removal fills "
      "only from the photo around it. Mark the tripod alone, or cover the floor with a patch.";
  for (int side : {240, 600}) {
    SCOPED_TRACE(side);
    // Side 240 gives a black disc of radius 40 around (120, 120), side 600 one of radius 100
    // around (300, 300).
    const int c = side / 2, r = side / 6;
    auto inDisc = [&](int x, int y, int radius) {
      return (x - c) * (x - c) + (y - c) * (y - c) <= radius * radius;
    };
    Mem<unsigned char> face = FacePicture(side, Picture::kNoisy);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        if (inDisc(x, y, r)) face(x, y) = Rgb<unsigned char>(0, 0, 0);
    // Side 240 gives 0.8, which the call below lifts to 1; side 600 gives 2.
    const float scale = static_cast<float>(side) / 300.0f;
    struct Marking {
      const char* name;
      Mem<unsigned char> mask;
      bool fills;
    };
    // The unit of the markings, so they grow with the face: 8 pixels at side 240, 20 at side 600.
    const int e = side / 30;
    // At side 240 the first marking spans x 144 to 184 and y 104 to 136, across the disc's edge at
    // x = 160, so it has black on one side and photo on the other. The second is a disc of radius
    // 48, which takes in the black and a ring of photo 8 pixels wide.
    const Marking markings[] = {
        {"BesideTheHole", RectMask<unsigned char>(side, side, c + r - 2 * e, c - 2 * e, c + r + 3 * e, c + 2 * e), true},
        {"TheWholeHole", MaskWhere<unsigned char>(side, side, [&](int x, int y) { return inDisc(x, y, r + e); }), false},
    };
    for (const Marking& m : markings) {
      SCOPED_TRACE(m.name);
      // A fresh cached copy for each marking keeps the result of one repair out of the next.
      auto source = ToCached(face);
      const auto mask = ToCached(m.mask);
      bool ok = false;
      std::string error;
      VQ::Test::CaptureStdout([&] {
        error = ErrorText([&] {
          ok = RunTripodInpainting(
              TripodInpaintParams<Rgb<unsigned char>>(source, mask, 9, 35, std::max(1.0f, scale), nullptr));
        });
      });
      const Mem<unsigned char> result = ToMemory(source);
      if (!m.fills) {
        EXPECT_EQ(error, kUncovered);
        EXPECT_TRUE(SameImage(result, face)) << "a refused repair writes nothing";
        continue;
      }
      ASSERT_EQ(error, "");
      ASSERT_TRUE(ok);
      long black = 0;
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
          const Rgb<unsigned char> p = result(x, y);
          // The noise starts at 60, so a pixel with its three channels below 30 cannot come from
          // the photo. The face is not painted over beforehand, so black still inside the marking
          // was either left there or copied there.
          if (m.mask(x, y)[0] && p[0] < kNoiseLow / 2 && p[1] < kNoiseLow / 2 && p[2] < kNoiseLow / 2)
            ++black;
        }
      EXPECT_EQ(black, 0) << "black copied from the uncovered hole";
    }
  }
}

// The hole covers 50 to 149, so its centre is about 50 pixels from the photo, while the reach is
// 35 - 9 = 26. The rim can still be filled, which is why the failure comes late.
TEST(InpaintSearch, NoCandidateInReachFailsAfterEarlierSteps) {
  // The centre of a 100-pixel hole lies further than area - patch from anything known.
  Scene<unsigned char> s = CentredHole(Stripes<unsigned char>(200, 200), 100);
  EXPECT_EQ(ErrorText([&] { s.Run(9, 35, 1.0f); }),
            "Cannot find source patch in the search range! Please increase the value of "
            "areasize, and try again.");
  // The statistics remain readable after a run that throws, and show that the error came once the
  // reachable rim had been worked on.
  EXPECT_GT(LastRunStats().steps, 5);
}

template <class T>
class InpaintQuality : public ::testing::Test {};
// The tests of this suite run once for each type in Channels, so their pictures and limits have to
// be written in terms of T.
TYPED_TEST_SUITE(InpaintQuality, Channels);

TYPED_TEST(InpaintQuality, StripesRestoredExactlyAtFullResolution) {
  using T = TypeParam;
  Scene<T> s(Stripes<T>(200, 160), RectMask<T>(200, 160, 80, 60, 120, 100));
  ASSERT_TRUE(s.Run(9, 35, 1.0f));
  EXPECT_FALSE(LastRunStats().multiScale);
  EXPECT_TRUE(SameImage(s.source, s.truth));
  // The run clears the working mask as it fills; a pixel still marked here would be one it had
  // missed.
  EXPECT_TRUE(SameImage(s.work, Mem<T>(200, 160, Rgb<T>(0, 0, 0))));
}

// Matches are found on a reduced copy and then carried to full size, so a few pixels may differ:
// 95 percent of the 60 x 60 hole is 3420 of 3600 pixels.
TYPED_TEST(InpaintQuality, StripesRestoredThroughTheReducedSearch) {
  using T = TypeParam;
  Scene<T> s = CentredHole(Stripes<T>(400, 400), 60);
  ASSERT_TRUE(s.Run(9, 35, 2.0f));
  ASSERT_TRUE(LastRunStats().multiScale);
  const HoleMatch m = MatchInHole(s.source, s.truth, s.mask);
  EXPECT_GE(m.Share(), 0.95) << m.equal << " of " << m.holePixels;
}

TYPED_TEST(InpaintQuality, ConstantPictureFillsConstant) {
  using T = TypeParam;
  // Three different channel values expose swapped channels, and the one at the type's maximum
  // exposes an overflow in the resizing or averaging.
  const Rgb<T> c(T(40), T(kMax<T> / 3), T(kMax<T>));
  // Full resolution, and the reduced search at a scale that is no whole number.
  for (const auto& [size, scale] : {std::pair<int, float>{200, 1.0f}, {420, 1.5f}}) {
    Scene<T> s = CentredHole(Constant<T>(size, size, c), 60);
    ASSERT_TRUE(s.Run(9, 35, scale)) << size;
    EXPECT_TRUE(SameImage(s.source, s.truth)) << size;
  }
}

TEST(InpaintQuality, HoleAtTheTripodScaleWithTheDialogDefaults) {
  // A 1000-pixel face at the scale the job uses (height / 300) with patch 9 and area 35; the
  // stripes' period of 10 is three reduced pixels.
  Scene<unsigned char> s = CentredHole(Stripes<unsigned char>(1000, 1000, 10), 150);
  ASSERT_TRUE(s.Run(9, 35, 1000 / 300.0f));
  // At 1000 pixels a side both size limits are passed, so this case covers the reduced search
  // together with box smoothing.
  EXPECT_TRUE(LastRunStats().boxSmoothing);
  const HoleMatch m = MatchInHole(s.source, s.truth, s.mask);
  EXPECT_GE(m.Share(), 0.95) << m.equal << " of " << m.holePixels;
}

// The first step takes the front pixel of greatest priority, the first in list order among
// equals: on a flat picture the data term is 0 and the confidence favours the hole's first
// corner; a strong edge through the hole draws the first step to where it meets the front.
TEST(InpaintOrder, FirstStepFollowsConfidenceThenStructure) {
  const Mem<unsigned char> mask = RectMask<unsigned char>(120, 100, 40, 30, 80, 70);
  Scene<unsigned char> flat(Constant<unsigned char>(120, 100, Rgb<unsigned char>(70, 80, 90)), mask);
  ASSERT_TRUE(flat.Run(9, 35, 1.0f));
  ASSERT_FALSE(LastRunStats().targets.empty());
  // With patch 9 the window holds 19 x 19 = 361 pixels. At a corner 100 of them are hole, leaving
  // a confidence of 261 / 361, against 171 / 361 in the middle of a side. The four corners tie,
  // and (40, 30) comes first in row order.
  EXPECT_EQ(LastRunStats().targets[0], vigra::Point2D(40, 30));

  Mem<unsigned char> edge(120, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 120; ++x) edge(x, y) = x < 57 ? Rgb<unsigned char>(0, 0, 0) : Rgb<unsigned char>(200, 200, 200);
  Scene<unsigned char> s(edge, mask);
  // The expected pixel is worked out with the driver's own building blocks. This has to come
  // before the run, which fills source and clears the work mask that both calls read.
  InpaintLevel lv(120, 100);
  InitFillFront(s.work, lv.status, lv.confidence, lv.front, lv.box, lv.holeCount);
  double best = 0;
  vigra::Point2D expected(0, 0);
  for (const FrontPixel& n : lv.front) {
    const double p = PatchPriority(s.source, s.work, n.x, n.y, 9, lv.confidence, lv.status);
    // The strict comparison keeps the earliest of equal priorities, the same rule the front list
    // uses to select.
    if (p > best) {
      best = p;
      expected = vigra::Point2D(n.x, n.y);
    }
  }
  ASSERT_TRUE(s.Run(9, 35, 1.0f));
  const vigra::Point2D first = LastRunStats().targets[0];
  EXPECT_EQ(first, expected);
  // The step lies between columns 56 and 57, and a window centred on 47 just reaches column 56;
  // hence a limit of 10 for a half-size of 9.
  EXPECT_LE(std::abs(first.x - 57), 10) << first.x;  // the edge lies in its patch
  EXPECT_NE(first, vigra::Point2D(40, 30));
}

// Runs two equal scenes with one thread and with eight and compares pixels, work masks and the
// order of the targets. Comparing the targets also catches a tie that is broken by whichever
// thread finishes first.
TEST(InpaintThreads, ResultDoesNotDependOnTheThreadCount) {
  // Big enough that the level set-up and the searches run in parallel.
  Mem<unsigned short> texture(520, 520);
  for (int y = 0; y < 520; ++y)
    for (int x = 0; x < 520; ++x)
      texture(x, y) = Rgb<unsigned short>((x * 37 + y * 11) % 9 * 7000, (x * x + 3 * y) % 5 * 9000,
                                          (x / 4 + y / 3) % 7 * 8000);
  Scene<unsigned short> one = CentredHole(texture, 60);
  Scene<unsigned short> eight = CentredHole(texture, 60);
  {
    ThreadCountScope scope(1);
    ASSERT_TRUE(one.Run(9, 110, 2.0f));
  }
  // Copied before the second run, which replaces the shared statistics.
  const InpaintRunStats st1 = LastRunStats();
  {
    ThreadCountScope scope(8);
    ASSERT_TRUE(eight.Run(9, 110, 2.0f));
  }
  const InpaintRunStats st8 = LastRunStats();
  EXPECT_TRUE(SameImage(one.source, eight.source));
  EXPECT_TRUE(SameImage(one.work, eight.work));
  EXPECT_EQ(st1.steps, st8.steps);
  EXPECT_EQ(st1.frontLength, st8.frontLength);
  EXPECT_EQ(st1.targets, st8.targets);
  // Confirms that 520 pixels a side took the path with box smoothing, so that path is covered by
  // the comparison too.
  EXPECT_TRUE(st1.boxSmoothing);
}

TEST(InpaintProgress, OnePercentPerStepRisingTowardsHundred) {
  RecordingListener listener;
  Scene<unsigned char> s = CentredHole(Stripes<unsigned char>(400, 400), 40);
  ASSERT_TRUE(s.Run(9, 35, 2.0f, &listener));
  const std::vector<int> p = listener.Percents();
  // One report per step is required, so neither a skipped report nor an extra closing one passes.
  ASSERT_EQ(int(p.size()), LastRunStats().steps);
  for (std::size_t i = 0; i < p.size(); ++i) {
    EXPECT_GE(p[i], 0);
    EXPECT_LE(p[i], 100);
    if (i > 0) {
      EXPECT_GE(p[i], p[i - 1]);
    }
  }
  EXPECT_GT(listener.Questions(), int(p.size()));  // priorities, resizes, steps and transfer rows
}

// ---------------------------------------------------------------------------------------------
// The runner.

struct CropCase {
  const char* name;
  int x, y, area;
  float scale;
  int left, top, right, bottom;
};
// Left and top are inclusive, right and bottom exclusive. Pixel 500 with margin 35 gives 500 - 35
// = 465 and 500 + 35 + 1 = 536. The margin is truncated, so 35 x 1.5 = 52.5 becomes 52 and pixel 0
// ends at 53. Bounds past the image are clipped to it, as 999 + 35 + 1 is to 1000.
const CropCase kCrops[] = {
    {"Inside", 500, 400, 35, 1.0f, 465, 365, 536, 436},
    {"ScaledMargin", 500, 400, 35, 2.0f, 430, 330, 571, 471},
    {"LastColumnAndRow", 999, 799, 35, 1.0f, 964, 764, 1000, 800},
    {"FirstColumnAndRow", 0, 0, 35, 1.5f, 0, 0, 53, 53},
};
class InpaintCrop : public ::testing::TestWithParam<CropCase> {};

TEST_P(InpaintCrop, HoleBoxGrownByTheMarginLastRowAndColumnIncluded) {
  const CropCase& c = GetParam();
  // The hole is a single pixel, so the expected box comes from the margin and the clipping alone.
  const Mem<unsigned char> mask = RectMask<unsigned char>(1000, 800, c.x, c.y, c.x + 1, c.y + 1);
  const vigra::Rect2D crop = VQ::Inpaint::HoleCrop(mask, c.area, c.scale);
  EXPECT_EQ(crop, vigra::Rect2D(c.left, c.top, c.right, c.bottom));
}
INSTANTIATE_TEST_SUITE_P(All, InpaintCrop, ::testing::ValuesIn(kCrops),
                         [](const auto& i) { return std::string(i.param.name); });

struct BorderCase {
  const char* name;
  int x0, y0, x1, y1;
};
// The holes touch one or two borders of the 120 x 90 picture, where the margin is clipped and
// known pixels lie on the remaining sides only.
const BorderCase kBorders[] = {{"LastColumnAndRow", 100, 70, 120, 90},
                               {"FirstColumnAndRow", 0, 0, 20, 20},
                               {"LeftEdge", 0, 20, 10, 70},
                               {"BottomEdge", 30, 80, 90, 90}};
class RunTripodBorder : public ::testing::TestWithParam<BorderCase> {};

TEST_P(RunTripodBorder, FillsAHoleThatTouchesTheImageBorder) {
  const BorderCase& c = GetParam();
  const Mem<unsigned char> truth = Stripes<unsigned char>(120, 90);
  const Mem<unsigned char> mask = RectMask<unsigned char>(120, 90, c.x0, c.y0, c.x1, c.y1);
  auto source = ToCached(Damaged(truth, mask));
  const auto cachedMask = ToCached(mask);
  bool ok = false;
  const std::string printed = VQ::Test::CaptureStdout([&] {
    ok = RunTripodInpainting(TripodInpaintParams<Rgb<unsigned char>>(source, cachedMask, 9, 35, 1.0f, nullptr));
  });
  ASSERT_TRUE(ok);
  EXPECT_TRUE(SameImage(ToMemory(source), truth));
  // The message gives the height before the width, and the text is compared literally.
  EXPECT_NE(printed.find("Source image height and width are 90 and 120.\nRemove start\n"), std::string::npos);
  EXPECT_NE(printed.find("Remove end!\n"), std::string::npos);
}
INSTANTIATE_TEST_SUITE_P(All, RunTripodBorder, ::testing::ValuesIn(kBorders),
                         [](const auto& i) { return std::string(i.param.name); });

// The parameter object raises the scale on construction, so no run is needed and tiny images will
// do.
TEST(RunTripodInpainting, ScaleBelowOneIsRaised) {
  vigra::CachedFileImage<Rgb<unsigned char>> image(4, 4), mask(4, 4);
  EXPECT_EQ(TripodInpaintParams<Rgb<unsigned char>>(image, mask, 9, 35, 0.25f, nullptr).scale, 1.0f);
  EXPECT_EQ(TripodInpaintParams<Rgb<unsigned char>>(image, mask, 9, 35, 2.5f, nullptr).scale, 2.5f);
}

// Throws from the cancellation question, which the run asks as it works, so the error starts
// inside the algorithm. The flag selects a standard exception or a plain int, which a handler for
// std::exception does not catch.
class ThrowingListener : public zedadudazev::handler::IProgressListener {
 public:
  explicit ThrowingListener(bool standard) : standard_(standard) {}
  void OnProgress(int) override {}
  bool IsCancelled() override {
    if (standard_) throw std::logic_error("listener broke");
    throw 42;
  }

 private:
  bool standard_;
};

struct FailureCase {
  const char* name;
  int w, h, mw, mh;
  bool hole;
  int area;
  int listener;  // 0 none, 1 throws std::logic_error, 2 throws an int
  const char* message;
};
// With nothing marked, the results fit an empty box whose minimum is the image size and whose
// maximum is 0. At 100 pixels and margin 35, the left edge is 100 - 35 = 65 and the right edge 0 +
// 35 + 1 = 36, so the width is negative. At height 20 the rows clip to the full 0 to 20, and the
// width alone is refused.
const FailureCase kFailures[] = {
    {"EmptySource", 0, 0, 0, 0, false, 35, 0, "The size of source image is 0!"},
    {"MaskOfOtherWidth", 40, 30, 41, 30, true, 35, 0,
     "The size of source image and mask image must be same!"},
    {"MaskOfOtherHeight", 40, 30, 40, 29, true, 35, 0,
     "The size of source image and mask image must be same!"},
    {"NothingMarked", 100, 100, 100, 100, false, 35, 0, "The size of valid region is less than 0!"},
    {"NothingMarkedOneSideEmpty", 100, 20, 100, 20, false, 35, 0,
     "The size of valid region is less than 0!"},
    {"StandardErrorKeepsItsText", 60, 60, 60, 60, true, 35, 1, "listener broke"},
    {"OtherThrowIsUnknown", 60, 60, 60, 60, true, 35, 2, "Unkown error"},
};
class InpaintFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(InpaintFailures, RuntimeErrorAndTheSourceUnchanged) {
  const FailureCase& c = GetParam();
  Mem<unsigned char> source = Stripes<unsigned char>(c.w, c.h);
  // A full copy of the pixels, taken before the call that could change them.
  const Mem<unsigned char> original(source);
  const Mem<unsigned char> mask =
      c.hole ? RectMask<unsigned char>(c.mw, c.mh, 20, 10, 25, 15) : Mem<unsigned char>(c.mw, c.mh);
  ThrowingListener listener(c.listener == 1);
  std::string printed;
  try {
    printed = VQ::Test::CaptureStdout([&] {
      VQ::Inpaint::InpaintMaskedRegion(source, mask, 9, c.area, 1.0f, c.listener ? &listener : nullptr);
    });
    // FAIL leaves the test at once, so the comparison of the source is reached only after an error
    // was caught.
    FAIL() << "no failure";
  } catch (const std::exception& e) {
    // The dynamic type must be std::runtime_error itself, not a class derived from it. The
    // listener's std::logic_error therefore has to arrive rewrapped, with its text kept.
    EXPECT_EQ(typeid(e), typeid(std::runtime_error));
    EXPECT_STREQ(e.what(), c.message);
  }
  EXPECT_TRUE(SameImage(source, original));
}
INSTANTIATE_TEST_SUITE_P(All, InpaintFailures, ::testing::ValuesIn(kFailures),
                         [](const auto& i) { return std::string(i.param.name); });

// The counterpart of the refused empty masks: at 30 pixels with margin 35 the edges clip to 0 and
// 30, the crop is the whole image, and a run with nothing to fill succeeds.
TEST(InpaintMaskedRegion, NothingMarkedWithAWideMarginSucceedsUnchanged) {
  Mem<unsigned char> source = HardStripes<unsigned char>(30, 30);
  const Mem<unsigned char> original(source);
  bool ok = false;
  VQ::Test::CaptureStdout([&] {
    ok = VQ::Inpaint::InpaintMaskedRegion(source, Mem<unsigned char>(30, 30), 9, 35, 1.0f, nullptr);
  });
  EXPECT_TRUE(ok);
  EXPECT_TRUE(SameImage(source, original));
}

// A 1200-pixel face at scale 4 (height / 300) with a 120-pixel hole: a 400-pixel crop searched
// at a quarter of its size.
class InpaintCancel : public ::testing::TestWithParam<double> {
 protected:
  // The mask is declared before the damaged picture, which is built from it.
  InpaintCancel()
      : mask(RectMask<unsigned short>(1200, 1200, 540, 540, 660, 660)),
        damaged(Damaged(Stripes<unsigned short>(1200, 1200), mask)) {}

  // The error text of a run on cached copies that cancels at question `cancelAt` (never: 0).
  std::string Run(int cancelAt, vigra::CachedFileImage<Rgb<unsigned short>>& source,
                  const vigra::CachedFileImage<Rgb<unsigned short>>& cachedMask, int& questions) {
    RecordingListener listener(cancelAt);
    std::string error;
    VQ::Test::CaptureStdout([&] {
      error = ErrorText([&] {
        RunTripodInpainting(TripodInpaintParams<Rgb<unsigned short>>(source, cachedMask, 9, 35,
                                                                    1200 / 300.0f, &listener));
      });
    });
    // The number of questions goes out through the reference, so a full run can tell the caller
    // where later runs may be cancelled.
    questions = listener.Questions();
    return error;
  }

  Mem<unsigned short> mask, damaged;
};

// Under a budget far below the two images, tiles go to swap and back during the run.
TEST_P(InpaintCancel, LeavesTheCachedSourceByteIdentical) {
  // Each image takes 1200 x 1200 x 6 bytes, about 8.6 million, against a budget of 4 MiB. Declared
  // first, the budget outlives the cached images made under it.
  BudgetScope budget(4 * VQ::Test::kMiB);
  auto cachedMask = ToCached(mask);
  int all = 0;
  {
    auto source = ToCached(damaged);
    ASSERT_EQ(Run(0, source, cachedMask, all), "");
    ASSERT_TRUE(LastRunStats().multiScale);
    // Proves that an undisturbed run does change the source; otherwise the unchanged source after
    // a cancel would show nothing.
    ASSERT_FALSE(SameImage(ToMemory(source), damaged));
  }
  // Turns the fraction into a question number: 0.0 is lifted to the first question, because 0
  // would mean no cancel, and 1.0 is the last question, when the work is nearly done.
  const int at = std::max(1, int(GetParam() * all));
  auto source = ToCached(damaged);
  int asked = 0;
  EXPECT_EQ(Run(at, source, cachedMask, asked), kCancelled);
  // No further question may follow the one answered with a cancel.
  EXPECT_EQ(asked, at);
  EXPECT_TRUE(SameImage(ToMemory(source), damaged));
  EXPECT_TRUE(SameImage(ToMemory(cachedMask), mask));
}
INSTANTIATE_TEST_SUITE_P(All, InpaintCancel, ::testing::Values(0.0, 0.01, 0.5, 1.0));

// The same promise for the in-memory entry point: by the tenth question the run is under way, and
// the caller's image must still be untouched.
TEST(InpaintMaskedRegion, CancelLeavesAnInMemorySourceUnchanged) {
  Scene<unsigned char> s = CentredHole(Stripes<unsigned char>(200, 200), 30);
  const Mem<unsigned char> before(s.source);
  RecordingListener listener(10);
  std::string error;
  VQ::Test::CaptureStdout([&] {
    error = ErrorText([&] { VQ::Inpaint::InpaintMaskedRegion(s.source, s.mask, 9, 35, 1.0f, &listener); });
  });
  EXPECT_EQ(error, kCancelled);
  EXPECT_TRUE(SameImage(s.source, before));
}

}  // namespace

