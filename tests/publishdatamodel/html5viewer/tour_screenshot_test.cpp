// Published HTML5 tours seen in a real browser: tours of a colour-coded cube written by the
// publishing engine, opened from disk in headless Chromium, their screenshots checked at known
// points against what the view must show. The tours and pictures stay in the test output
// folder, below "html5-viewer".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "cube_view.h"
#include "support/gui.h"
#include "support/headless_browser.h"
#include "support/html5_tour.h"
#include "support/publish_run.h"

namespace {

using Html5ViewerTest::CompareGrid;
using Html5ViewerTest::CubeView;
using VQ::Test::BrowserMissing;
using VQ::Test::BrowserOptions;
using VQ::Test::BrowserRun;
using VQ::Test::kCubeFaceColours;
using VQ::Test::kCubeMarkerColour;
using VQ::Test::Picture;
using VQ::Test::PublishWorld;
using VQ::Test::Rgb;

constexpr int kTolerance = 40;

std::string OutputDir() {
  const std::string dir = VQ::Test::TestOutputDir() + "/html5-viewer";
  ::mkdir(dir.c_str(), 0755);
  return dir;
}

class TourScreenshots : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(BrowserMissing(), ""); }

  // Publishes the colour cube as `name` with the view (pan, tilt) and returns its page.
  std::string Publish(const std::string& name, double pan, double tilt) {
    PublishParam p = VQ::Test::ColourCubeSettings(world_, OutputDir(), name);
    p.General.ViewParams[1] = pan;
    p.General.ViewParams[4] = tilt;
    const std::string failure = VQ::Test::PublishColourCube(p);
    EXPECT_EQ(failure, "");
    return VQ::Test::Html5Page(p);
  }

  // A screenshot of the page in a window of the view's size, named after the picture.
  Picture Shoot(const std::string& page, const CubeView& view, const std::string& picture) {
    BrowserOptions o;
    o.width = view.width;
    o.height = view.height;
    const BrowserRun run =
        VQ::Test::Screenshot(page, OutputDir() + "/" + picture + ".png", o);
    EXPECT_TRUE(run.ok) << run.error;
    const Picture shot = Picture::Load(run.png);
    EXPECT_TRUE(shot.ok()) << run.png;
    EXPECT_EQ(shot.width(), view.width);
    EXPECT_EQ(shot.height(), view.height);
    return shot;
  }

  PublishWorld world_;
};

TEST_F(TourScreenshots, TheFaceInViewIsTheOneThePanAndTiltPointAt) {
  struct Case {
    const char* tour;
    double pan, tilt;
    int face;  // in the middle of the window
  };
  const Case cases[] = {{"colour-cube", 0, 0, 0},
                        {"colour-cube-pan90", 90, 0, 1},
                        {"colour-cube-tilt90", 0, 90, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tour);
    const std::string page = Publish(c.tour, c.pan, c.tilt);
    CubeView view;
    view.pan = c.pan;
    view.tilt = c.tilt;
    const Picture shot = Shoot(page, view, std::string(c.tour) + "-400x300");
    if (!shot.ok()) continue;
    const Rgb centre = shot.at(view.width / 2, view.height / 2);
    EXPECT_TRUE(Near(centre, kCubeFaceColours[c.face], kTolerance)) << Text(centre);
    // The marked quarter of the face shows at its top-left corner: nothing is mirrored or
    // turned, on the side faces and on the top alike.
    EXPECT_TRUE(Near(shot.at(60, 20), kCubeMarkerColour, kTolerance)) << Text(shot.at(60, 20));
    EXPECT_TRUE(Near(shot.at(340, 20), kCubeFaceColours[c.face], kTolerance));
    EXPECT_TRUE(Near(shot.at(60, 280), kCubeFaceColours[c.face], kTolerance));
    EXPECT_EQ(CompareGrid(shot, view, 16, 12, kTolerance), "");
  }
}

TEST_F(TourScreenshots, TheVerticalFieldOfViewHoldsInWideAndNarrowWindows) {
  const std::string page = Publish("colour-cube", 0, 0);
  // 90 degrees high: a wide window reaches the left and right faces, a narrow one shows the
  // front alone, as high as the window.
  CubeView wide;
  wide.width = 800;
  wide.height = 300;
  const Picture w = Shoot(page, wide, "colour-cube-800x300");
  unsigned seen = 0;
  EXPECT_EQ(CompareGrid(w, wide, 24, 8, kTolerance, &seen), "");
  EXPECT_EQ(seen, 0b1011u) << "front, right and left";
  EXPECT_TRUE(Near(w.at(30, 150), kCubeFaceColours[3], kTolerance)) << Text(w.at(30, 150));
  EXPECT_TRUE(Near(w.at(770, 150), kCubeFaceColours[1], kTolerance)) << Text(w.at(770, 150));

  CubeView narrow;
  narrow.width = 300;
  narrow.height = 600;
  const Picture n = Shoot(page, narrow, "colour-cube-300x600");
  seen = 0;
  EXPECT_EQ(CompareGrid(n, narrow, 8, 24, kTolerance, &seen), "");
  EXPECT_EQ(seen, 0b1u) << "the front alone";
  for (const auto& [x, y] : {std::pair{5, 300}, {294, 300}, {150, 10}, {150, 540}}) {
    EXPECT_TRUE(Near(n.at(x, y), kCubeFaceColours[0], kTolerance)) << x << "," << y << " "
                                                                    << Text(n.at(x, y));
  }
}

}  // namespace
