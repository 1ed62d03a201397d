// The in-memory removal record: the hole's crop is filled and copied back, failures leave the
// source as it was, and the job's progress control sees progress and stops the run.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "scubicsphere/progress_listener.h"
#include "support/image_fixtures.h"
#include "velquin/tripod/removetripoddlg.h"

namespace {

typedef vigra::RGBValue<unsigned char> RGB;

// A w x h picture of vertical stripes (period 8) and an all-black mask.
RemoveTripodParam Striped(int w, int h) {
  // Four columns of 40 alternate with four of 200 in red and green, while blue carries the row
  // number. No red value is below 40, which lets the fill test tell an unfilled pixel from a
  // striped one. The black mask marks nothing.
  RemoveTripodParam p;
  p.src.resize(w, h);
  p.mask.resize(w, h, RGB(0, 0, 0));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char v = (x / 4) % 2 ? 200 : 40;
      p.src(x, y) = RGB(v, v, static_cast<unsigned char>(y % 256));
    }
  return p;
}

// The upper bounds are exclusive, so 90 to 110 marks 20 columns. The source is blackened along
// with the mask so that a pixel the fill misses stays visibly dark.
void MarkHole(RemoveTripodParam& p, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      p.mask(x, y) = RGB(255, 255, 255);
      p.src(x, y) = RGB(0, 0, 0);
    }
}

// Counts the reports and answers the cancel query from a plain flag. The record holds a raw
// pointer to it, so it has to outlive the run.
class Control : public zedadudazev::handler::IProgressControl {
 public:
  bool cancel = false;
  int reports = 0;
  bool IsCancelled() override { return cancel; }
  void SetProgress(int) override { ++reports; }
};

TEST(RemoveTripodParam, FillsTheHoleAndLeavesTheRestAlone) {
  RemoveTripodParam p = Striped(200, 150);
  // Copied before the hole is painted; the comparison outside the hole needs the untouched
  // stripes.
  const vigra::BasicImage<RGB> original = p.src;
  MarkHole(p, 90, 60, 110, 80);
  p.scale = 1.0f;
  Control control;
  p.progress = &control;
  ASSERT_TRUE(p.Run());
  EXPECT_GT(control.reports, 0) << "the job's control hears the progress";
  long dark = 0, outsideChanged = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool inHole = x >= 90 && x < 110 && y >= 60 && y < 80;
      // The limit of 30 lies between the hole's 0 and the darkest stripe's 40.
      if (inHole && p.src(x, y).red() < 30) ++dark;
      if (!inHole && !(p.src(x, y) == original(x, y))) ++outsideChanged;
    }
  EXPECT_EQ(dark, 0) << "the dark hole is filled from the stripes";
  EXPECT_EQ(outsideChanged, 0);
}

TEST(RemoveTripodParam, FailuresKeepTheSource) {
  struct FailCase {
    const char* name;
    const char* message;
  };
  // The name also selects the preparation in the loop. "NothingMarked" has none, because the mask
  // starts all black.
  const FailCase cases[] = {
      {"NothingMarked", "The size of valid region is less than 0!"},
      {"MaskOfAnotherSize", "The size of source image and mask image must be same!"},
      {"Cancelled", "PanoRemoveTripod Cancelled!"},
      {"Empty", "The size of source image is 0!"},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveTripodParam p = Striped(200, 150);
    Control control;
    const std::string name = c.name;
    if (name == "MaskOfAnotherSize") p.mask.resize(199, 150);
    if (name == "Cancelled") {
      MarkHole(p, 90, 60, 110, 80);
      control.cancel = true;
      p.progress = &control;
    }
    if (name == "Empty") {
      p.src = vigra::BasicImage<RGB>();
      p.mask = vigra::BasicImage<RGB>();
    }
    // Taken after the preparation, so for the cancelled case it includes the black hole, which
    // must still be there after the failure.
    const vigra::BasicImage<RGB> before = p.src;
    try {
      p.Run();
      // Reached just when Run returns without throwing; without this line such a case would pass
      // unnoticed.
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_TRUE(VQ::Test::SameImage(p.src, before));
  }
}

}  // namespace
