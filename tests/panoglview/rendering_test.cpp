// What the canvases draw: frames read back from the window and compared, pixel by pixel, with
// the directions the view should show on panoramas whose every direction has its own colour.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "canvas_frame.h"
#include "panoglview/minipanointeractivecanvas.h"
#include "panoglview/panointeractivecanvas.h"
#include "support/panoramas.h"

namespace {

using namespace VQ::PanoGLView;
using VQ::Test::ImageAngles;
using Mini = VQ::MiniPanoGLView::panoInteractiveCanvas;

constexpr double kPi = 3.14159265358979323846;

struct Coverage {
  double hfov;        // the image's angle range from its left edge
  double half_vfov;   // elevation range; 90 for spheres
};
// The callback passed to CheckFrame, which carries the limits as an untyped pointer, so every
// caller must pass the address of a Coverage. Both comparisons are strict: a direction right on
// the edge of the image does not count as covered.
bool Covered(const ImageAngles& a, const void* context) {
  const auto* c = static_cast<const Coverage*>(context);
  return a.a < c->hfov && std::abs(a.e) < c->half_vfov;
}

// One view of one panorama. The flag small picks the mini canvas and also the image that
// PanoramaFor makes; name serves both as the test's name and in the saved picture's file name.
struct ViewCase {
  const char* name;
  PanoGLType type;
  bool small;
  double pan, tilt, fov;
};
const ViewCase kViews[] = {
    {"SphereStart", PanoGLType::Sphere, false, 0, 0, 75},
    {"SphereTurned", PanoGLType::Sphere, false, 30, 10, 60},
    {"SphereBehindLookingUp", PanoGLType::Sphere, false, 200, -40, 90},
    {"SpherePoleInView", PanoGLType::Sphere, false, 300, 75, 80},
    {"HalfSphereCentre", PanoGLType::HalfSphere, false, -90, 0, 75},
    {"HalfSphereEdge", PanoGLType::HalfSphere, false, -170, 20, 60},
    {"CubeFront", PanoGLType::CubeStrip, false, 0, 0, 75},
    {"CubeRight", PanoGLType::CubeStrip, false, 90, 0, 75},
    {"CubeCorner", PanoGLType::CubeStrip, false, 225, 35, 90},
    {"CubeTop", PanoGLType::CubeStrip, false, 10, -85, 75},
    {"CubeBottom", PanoGLType::CubeStrip, false, 350, 85, 75},
    {"CylinderMiddle", PanoGLType::Cylinder, false, -120, 0, 30},
    {"CylinderEnd", PanoGLType::Cylinder, false, -170, 8, 40},
    {"SmallSphere", PanoGLType::Sphere, true, 100, -20, 75},
    {"SmallCubeBack", PanoGLType::CubeStrip, true, 5, 0, 75},
    {"SmallCubeTurned", PanoGLType::CubeStrip, true, 120, 30, 80},
    {"SmallCylinder", PanoGLType::Cylinder, true, -120, 5, 30},
};

// The image and what it covers, per type and canvas.
wxImage PanoramaFor(const ViewCase& v, Coverage& coverage) {
  switch (v.type) {
    case PanoGLType::Sphere:
      coverage = {360.0, 90.0};
      // The main canvas gets a power-of-two size and the small one a size that is not, so tiles
      // are cut at different places in the two.
      return VQ::Test::SpherePanorama(v.small ? 1000 : 1024, v.small ? 500 : 512);
    case PanoGLType::HalfSphere:
      coverage = {180.0, 90.0};
      return VQ::Test::SpherePanorama(512, 512, true);
    case PanoGLType::CubeStrip:
      coverage = {360.0, 90.0};
      return VQ::Test::CubeStripPanorama(256, v.small);
    case PanoGLType::Cylinder: {
      // Sizes whose tiles hold the whole image on both canvases.
      const int w = v.small ? 1024 : 1000, h = v.small ? 256 : 300;
      // The image spans 120 degrees over w pixels, which fixes the radius and with it the
      // elevation of the top edge: atan(300 x 2.094 / 2000) is about 17.4 degrees for the main
      // canvas, and 256 rows over 1024 columns give about 14.7 for the small one.
      coverage = {120.0, std::atan(h * (120.0 * kPi / 180.0) / (2.0 * w)) * 180.0 / kPi};
      return VQ::Test::CylinderPanorama(w, h, 120.0);
    }
    case PanoGLType::None: break;
  }
  return wxImage();
}

// Checks one drawn frame in two steps, first the centre pixel and then samples over the whole
// window. It is a template because the two canvas classes are separate types. The assertions leave
// only this function, not the test that calls it.
template <class Canvas>
void ExpectFrame(Canvas& c, const ViewCase& v, const Coverage& coverage) {
  const wxImage shot = VQ::Test::SnapshotWindow(&c);
  ASSERT_TRUE(shot.IsOk());
  // Saved before anything is compared, so the picture is there to look at when a check fails.
  VQ::Test::SavePng(shot, std::string("panoglview-") + v.name);
  // The view centre, from pan and tilt alone (not from the matrix the canvas keeps).
  const double centre_a = v.pan + 180.0 + (v.small && v.type == PanoGLType::CubeStrip ? 180.0 : 0);
  const ImageAngles centre{std::fmod(centre_a + 720.0, 360.0), -v.tilt};
  // A centre within one degree of a cell edge could be drawn in either neighbour's colour, so it
  // is left to the frame check. SphereStart, at 180 and 0, is such a case.
  if (VQ::Test::CellEdgeDistance(centre) > 1.0) {
    const int x = shot.GetWidth() / 2, y = shot.GetHeight() / 2;
    const auto cell = VQ::Test::DecodeCell(wxColour(shot.GetRed(x, y), shot.GetGreen(x, y),
                                                    shot.GetBlue(x, y)));
    ASSERT_TRUE(cell.has_value()) << "nothing drawn at the centre";
    EXPECT_EQ(cell->a, VQ::Test::CellOf(centre).a);
    EXPECT_EQ(cell->e, VQ::Test::CellOf(centre).e);
  }
  const VQ::Test::FrameCheck check = VQ::Test::CheckFrame(shot, c, Covered, &coverage);
  // Without a lower limit, a frame in which hardly anything was sampled would pass with no wrong
  // pixels.
  EXPECT_GT(check.sampled, 1000);
  EXPECT_EQ(check.wrong, 0) << check.first_wrong << " (" << check.wrong << " of " << check.sampled
                            << ")";
}

class Rendering : public ::testing::TestWithParam<ViewCase> {};

TEST_P(Rendering, EveryPixelShowsItsDirection) {
  const ViewCase& v = GetParam();
  Coverage coverage{};
  const wxImage pano = PanoramaFor(v, coverage);
  const wxSize client(480, 320);
  if (v.small) {
    auto view = VQ::Test::ShowCanvas<Mini>(
        client, [&](wxWindow* parent) { return new Mini(parent, 0, client); });
    view.canvas->SetPanorama(pano, v.type, 120.0);
    ASSERT_TRUE(view.canvas->TexturesReady());
    // ResetView puts back the start view, so it has to come before SetView or the case's own
    // angles would be lost.
    view.canvas->ResetView();
    view.canvas->SetView(v.pan, v.tilt, v.fov);
    ExpectFrame(*view.canvas, v, coverage);
    if (v.type == PanoGLType::Sphere) {
      // Read after the frame has been drawn. The main canvas marks only the tiles that its view
      // needs, while this one is expected to mark them all.
      const auto& tiles = view.canvas->GetVisibleTiles();
      EXPECT_EQ(std::count(tiles.begin(), tiles.end(), 1), static_cast<long>(tiles.size()))
          << "the small canvas draws every sphere tile";
    }
  } else {
    auto view = VQ::Test::ShowCanvas<panoInteractiveCanvas>(
        client, [&](wxWindow* parent) { return new panoInteractiveCanvas(parent, client); });
    // The main canvas also takes a region of the image; an empty rectangle stands for the whole of
    // it. The 120 degrees match the cylinder images, and the other types have their coverage set
    // without it.
    view.canvas->SetPanorama(pano, v.type, wxRect(), 120.0);
    ASSERT_TRUE(view.canvas->TexturesReady());
    view.canvas->ResetView();
    view.canvas->SetView(v.pan, v.tilt, v.fov);
    ExpectFrame(*view.canvas, v, coverage);
  }
}

INSTANTIATE_TEST_SUITE_P(All, Rendering, ::testing::ValuesIn(kViews),
                         [](const auto& i) { return std::string(i.param.name); });

// The view the immersive preview starts with on each projection.
TEST(Rendering, StartViewsShowTheImageCentre) {
  const wxSize client(480, 320);
  struct Start {
    PanoGLType type;
    double a;  // the image angle at the centre
  };
  for (const Start s : {Start{PanoGLType::Sphere, 180.0}, Start{PanoGLType::CubeStrip, 180.0},
                        Start{PanoGLType::HalfSphere, 90.0}, Start{PanoGLType::Cylinder, 60.0}}) {
    // Only type and small are read, by PanoramaFor; the zero angles are not used, since ResetView
    // alone sets the view here.
    ViewCase v{"start", s.type, false, 0, 0, 0};
    Coverage coverage{};
    const wxImage pano = PanoramaFor(v, coverage);
    auto view = VQ::Test::ShowCanvas<panoInteractiveCanvas>(
        client, [&](wxWindow* parent) { return new panoInteractiveCanvas(parent, client); });
    view.canvas->SetPanorama(pano, s.type, wxRect(), 120.0);
    view.canvas->ResetView();
    const wxImage shot = VQ::Test::SnapshotWindow(view.canvas);
    // The window is 480 x 320, so its centre falls between columns 239 and 240. Column 239 lies
    // just to the left of it and row 150 ten rows above.
    const auto cell = VQ::Test::DecodeCell(wxColour(shot.GetRed(239, 150), shot.GetGreen(239, 150),
                                                    shot.GetBlue(239, 150)));
    ASSERT_TRUE(cell.has_value()) << int(s.type);
    // Just above and left of the centre: elevation cell 9, and the cell left of the centre
    // angle (which lies on a cell edge).
    EXPECT_EQ(cell->e, 9) << int(s.type);
    // Cells are 10 degrees wide and the start angles are multiples of 10. Taking off 0.1 picks the
    // cell to the left: 180 gives 17, 90 gives 8 and 60 gives 5.
    EXPECT_EQ(cell->a, static_cast<int>((s.a - 0.1) / 10.0)) << int(s.type);
    const auto check = VQ::Test::CheckFrame(shot, *view.canvas, Covered, &coverage);
    EXPECT_EQ(check.wrong, 0) << int(s.type) << ": " << check.first_wrong;
  }
}

}  // namespace
