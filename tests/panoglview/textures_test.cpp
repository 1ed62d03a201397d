// Loading panoramas into textures: tile plans on real canvases, texel contents read back with
// glGetTexImage, wrap modes, failure logs and builds that wait for the window.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "canvas_frame.h"
#include "panoglview/minipanointeractivecanvas.h"
#include "panoglview/model/tile_texels.h"
#include "panoglview/panointeractivecanvas.h"
#include "support/panoramas.h"
#include "support/log_capture.h"

namespace {

using namespace VQ::PanoGLView;
using VQ::Test::CanvasFrame;
using VQ::Test::Coord;
using VQ::Test::DecodeCoord;
using VQ::Test::ReadTexture;
using Mini = VQ::MiniPanoGLView::panoInteractiveCanvas;

// Shows a main canvas in a frame of its own. The canvas is a child window, so wxWidgets destroys
// it together with its parent and a test must not delete it. The default size has the aspect of
// 1.5 on which the count of visible tiles below depends.
CanvasFrame<panoInteractiveCanvas> MainCanvas(const wxSize& client = wxSize(600, 400)) {
  return VQ::Test::ShowCanvas<panoInteractiveCanvas>(
      client, [&](wxWindow* parent) { return new panoInteractiveCanvas(parent, client); });
}
CanvasFrame<Mini> MiniCanvas(const wxSize& client = wxSize(500, 320)) {
  return VQ::Test::ShowCanvas<Mini>(
      client, [&](wxWindow* parent) { return new Mini(parent, 0, client); });
}

// Reads which source pixel a texel came from. The width has to be that of the texture read back,
// since it gives the length of a row: 256 for bordered tiles, but 128 for the plain cylinder ones.
Coord TexelCoord(const std::vector<std::uint8_t>& t, int width, int x, int y) {
  return DecodeCoord(&t[(static_cast<std::size_t>(y) * width + x) * 3]);
}

TEST(Textures, SphereOf4096IsScaledToWholeBorderedTiles) {
  auto view = MainCanvas();
  panoInteractiveCanvas& c = *view.canvas;
  const wxImage image = VQ::Test::CodedImage(4096, 2048);
  c.SetPanorama(image, PanoGLType::Sphere, wxRect(), 0);
  ASSERT_TRUE(c.TexturesReady());
  EXPECT_EQ(c.GetTilesAcross(), 17);
  EXPECT_EQ(c.GetTilesDown(), 9);
  EXPECT_EQ(c.GetTileContentW(), 240);
  EXPECT_EQ(c.GetTileContentH(), 227);
  EXPECT_EQ(c.GetTextures().size(), 153u);
  EXPECT_EQ(c.GetSphereMesh().quadsPerTileH, 8);
  EXPECT_EQ(c.GetSphereMesh().quadsPerTileV, 8);
  EXPECT_EQ(VQ::Test::TextureWrapS(c, 0), GL_REPEAT);
  // Tiled from a copy scaled to 4080 x 2043.
  const wxImage scaled = image.Scale(4080, 2043, wxIMAGE_QUALITY_NORMAL);
  const BorderedPlan plan = PlanBorderedTiles(4096, 2048);
  const RgbView source{scaled.GetData(), 4080, 2043};
  // The two ends of the first row, a tile in the middle (row 4, column 8) and the very last one,
  // so wrapped, clamped and inner borders are all covered.
  for (int tile : {0, 16, 76, 152}) {
    std::vector<std::uint8_t> want;
    BuildBorderedTile(source, {0, 0, 4080, 2043}, plan, tile / 17, tile % 17, want);
    int w = 0, h = 0;
    const auto got = ReadTexture(c, tile, &w, &h);
    ASSERT_EQ(w, 256);
    ASSERT_EQ(h, 256);
    EXPECT_TRUE(got == want) << "tile " << tile;
  }
  // Drawn at the start view: rows 2 to 6 and columns 6 to 10 only.
  c.ResetView();
  // The snapshot makes the canvas draw, and drawing is what brings the flags up to date for the
  // new view.
  VQ::Test::SnapshotWindow(&c);
  const auto& flags = c.GetVisibleTiles();
  ASSERT_EQ(flags.size(), 153u);
  EXPECT_EQ(std::accumulate(flags.begin(), flags.end(), 0), 25);
  // Two opposite corners of the marked block, then one tile just above it and one just to its
  // right, so a block of 25 in the wrong place would not pass.
  EXPECT_TRUE(flags[2 * 17 + 6] && flags[6 * 17 + 10]);
  EXPECT_FALSE(flags[1 * 17 + 8] || flags[4 * 17 + 11]);
}

TEST(Textures, CylinderBordersWrapAcrossAndClampDown) {
  auto view = MainCanvas();
  panoInteractiveCanvas& c = *view.canvas;
  const wxImage image = VQ::Test::CodedImage(1000, 600);
  // The region starts away from the origin, so a tile read from the image's own corner would show.
  // It gives 3 x 2 tiles of 233 x 150, and one of its 700 columns is not part of any tile's
  // content.
  const PixelRect r{100, 50, 700, 300};
  c.SetPanorama(image, PanoGLType::Cylinder, wxRect(r.x, r.y, r.width, r.height), 120.0);
  ASSERT_TRUE(c.TexturesReady());
  const BorderedPlan plan = PlanBorderedTiles(r.width, r.height);
  ASSERT_EQ(c.GetTilesAcross(), 3);
  ASSERT_EQ(c.GetTilesDown(), 2);
  const int cw = plan.contentW, ch = plan.contentH;  // 233, 150
  EXPECT_EQ(c.GetHfov(), 120.0);
  EXPECT_NEAR(c.GetCylinderHalfVFov(), CylinderHalfVFovDegrees(700, 300, 120.0), 1e-12);
  EXPECT_EQ(VQ::Test::TextureWrapS(c, 0), GL_CLAMP_TO_EDGE);
  int w = 0;
  // First tile: the border column is the region's last column, the border row its first row.
  auto t = ReadTexture(c, 0, &w, nullptr);
  ASSERT_EQ(w, 256);
  // Expected is 100 + 700 - 1 = 799, the region's true last column, although the content of the
  // third tile ends at 798.
  EXPECT_EQ(TexelCoord(t, w, 255, 7).x, r.x + r.width - 1);
  EXPECT_EQ(TexelCoord(t, w, 255, 7).y, r.y + 7);
  EXPECT_EQ(TexelCoord(t, w, 9, 255).x, r.x + 9);
  EXPECT_EQ(TexelCoord(t, w, 9, 255).y, r.y);
  EXPECT_EQ(TexelCoord(t, w, cw, 0).x, r.x + cw) << "the next tile's first column";
  // Last tile: left neighbour and row above as borders, the region's first column after the
  // content and its last row under it.
  t = ReadTexture(c, 5, &w, nullptr);
  // Texture 5 is row 1, column 2, so its content starts at x 100 + 466 = 566 and y 50 + 150 = 200.
  // The border column holds 565, the border row 199, and the row after the content repeats 349.
  EXPECT_EQ(TexelCoord(t, w, 255, 0).x, r.x + 2 * cw - 1);
  EXPECT_EQ(TexelCoord(t, w, 0, 255).y, r.y + ch - 1);
  EXPECT_EQ(TexelCoord(t, w, cw, 3).x, r.x);
  EXPECT_EQ(TexelCoord(t, w, cw, 3).y, r.y + ch + 3);
  EXPECT_EQ(TexelCoord(t, w, 4, ch).y, r.y + r.height - 1);
  EXPECT_EQ(TexelCoord(t, w, 4, ch).x, r.x + 2 * cw + 4);
  // Every texture equals its tile as built on the CPU.
  const RgbView source{image.GetData(), 1000, 600};
  for (int i = 0; i < 6; ++i) {
    std::vector<std::uint8_t> want;
    BuildBorderedTile(source, r, plan, i / 3, i % 3, want);
    EXPECT_TRUE(ReadTexture(c, i, nullptr, nullptr) == want) << "tile " << i;
  }
}

TEST(Textures, CylinderRegionAndFieldFallBacks) {
  auto view = MainCanvas();
  panoInteractiveCanvas& c = *view.canvas;
  const wxImage image = VQ::Test::CodedImage(1000, 300);
  // The region would end at 1200 in an image 1000 wide. The width of 250 shows that the whole
  // image was taken, as 1000 / 4; a region of 300 would have given 150. The angle of 0 becomes a
  // full turn.
  c.SetPanorama(image, PanoGLType::Cylinder, wxRect(900, 0, 300, 300), 0.0);
  EXPECT_EQ(c.GetTileContentW(), 250) << "a region reaching outside gives the whole image";
  EXPECT_EQ(c.GetHfov(), 360.0);
  c.SetPanorama(image, PanoGLType::Cylinder, wxRect(), 400.0);
  EXPECT_EQ(c.GetHfov(), 360.0);
  EXPECT_EQ(c.GetWrapMode(), static_cast<GLenum>(GL_CLAMP_TO_EDGE)) << "Mesa passes the 1.2 test";
}

// Another type of this name is defined in the tile plan tests. Both sit in unnamed namespaces, so
// they stay separate types even when linked into one program.
struct StripCase {
  const char* name;
  int width, height;
  int tile, per_side;
};
const StripCase kStrips[] = {{"Wide6144", 6144, 1024, 512, 2},
                             {"Wide1536", 1536, 256, 128, 2},
                             {"Wide600", 600, 100, 32, 3},
                             {"Stacked", 256, 1536, 128, 2}};
class CubeTextures : public ::testing::TestWithParam<StripCase> {};
TEST_P(CubeTextures, FacesInTilesOfTheirSize) {
  const StripCase& s = GetParam();
  auto view = MainCanvas(wxSize(320, 240));
  panoInteractiveCanvas& c = *view.canvas;
  const wxImage image = VQ::Test::CodedImage(s.width, s.height);
  c.SetPanorama(image, PanoGLType::CubeStrip, wxRect(), 0);
  ASSERT_TRUE(c.TexturesReady());
  EXPECT_EQ(c.GetTileSize(), s.tile);
  EXPECT_EQ(c.GetTilesAcross(), s.per_side);
  EXPECT_EQ(c.GetTextures().size(), static_cast<std::size_t>(6 * s.per_side * s.per_side));
  const int face = std::min(s.width, s.height);
  EXPECT_EQ(c.GetFaceSize(), face);
  // Face 1, tile row 0, column 1: from the right face, scaled to per_side x tile.
  int w = 0, h = 0;
  // Textures are ordered by face, then row, then column, so face 1 begins after per_side x
  // per_side textures. For Wide600 this is texture 10.
  const auto t = ReadTexture(c, s.per_side * s.per_side + 1, &w, &h);
  ASSERT_EQ(w, s.tile);
  ASSERT_EQ(h, s.tile);
  // Source pixels per scaled pixel. Wide600 shrinks its face from 100 to 96, so the second tile
  // starts at 100 + 32 x 100 / 96 = 133.3 in the strip; one pixel of tolerance allows for the
  // rounding in the scaling.
  const double scale = double(face) / (s.per_side * s.tile);
  const Coord first = TexelCoord(t, w, 0, 0);
  const bool wide = s.width > s.height;
  EXPECT_NEAR(first.x, (wide ? face : 0) + s.tile * scale, 1.0);
  EXPECT_NEAR(first.y, wide ? 0 : face, 1.0);
  EXPECT_EQ(VQ::Test::TextureWrapS(c, 0), GL_CLAMP_TO_EDGE);
}
INSTANTIATE_TEST_SUITE_P(All, CubeTextures, ::testing::ValuesIn(kStrips),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Textures, AShortStripFailsAtItsFirstMissingFace) {
  auto view = MainCanvas(wxSize(320, 240));
  VQ::Test::LogCapture log;
  // The faces are 100 wide and a sixth would start at 500, outside the image, so the build has to
  // give up and report it.
  view.canvas->SetPanorama(VQ::Test::CodedImage(500, 100), PanoGLType::CubeStrip, wxRect(), 0);
  EXPECT_FALSE(view.canvas->TexturesReady());
  bool named = false;
  for (const auto& r : log.records()) {
    // The record must also carry the right function name. The two canvas classes log the same text
    // and differ only in their namespace, so the name tells which of them failed.
    if (r.text == "create cubic face fail.") named = r.func == "VQ::PanoGLView::panoCanvas::CreateCube";
  }
  EXPECT_TRUE(named) << log.AllText();

  auto mini = MiniCanvas(wxSize(320, 240));
  VQ::Test::LogCapture mini_log;
  mini.canvas->SetPanorama(VQ::Test::CodedImage(500, 100), PanoGLType::CubeStrip, 0);
  EXPECT_FALSE(mini.canvas->TexturesReady());
  // Cleared so that a match found for the main canvas cannot pass for one from the small canvas.
  named = false;
  for (const auto& r : mini_log.records()) {
    if (r.text == "create cubic face fail.") named = r.func == "VQ::MiniPanoGLView::panoCanvas::CreateCube";
  }
  EXPECT_TRUE(named) << mini_log.AllText();
}

TEST(Textures, AnInvalidImageChangesNothingOnTheMainCanvas) {
  auto view = MainCanvas(wxSize(320, 240));
  panoInteractiveCanvas& c = *view.canvas;
  c.SetPanorama(VQ::Test::CodedImage(600, 300), PanoGLType::Sphere, wxRect(), 0);
  ASSERT_TRUE(c.TexturesReady());
  // A copy, not a reference: it has to keep the texture names from before the failed load, or the
  // comparison below would be of the list with itself.
  const auto names = c.GetTextures();
  c.SetPanorama(wxImage(), PanoGLType::CubeStrip, wxRect(), 0);
  EXPECT_EQ(c.GetType(), PanoGLType::Sphere);
  EXPECT_TRUE(c.TexturesReady());
  EXPECT_EQ(c.GetTextures(), names);
  // Clear, unlike an invalid image, drops everything: the type, the textures and the angle, which
  // goes back to the unset value and not to 0 or 360.
  c.Clear();
  EXPECT_EQ(c.GetType(), PanoGLType::None);
  EXPECT_FALSE(c.TexturesReady());
  EXPECT_TRUE(c.GetTextures().empty());
  EXPECT_EQ(c.GetHfov(), kUnsetAngle);
}

TEST(Textures, SmallCanvasTilesSpheresUnscaledAndCylindersPlain) {
  auto view = MiniCanvas();
  Mini& c = *view.canvas;
  c.SetPanorama(VQ::Test::CodedImage(1000, 600), PanoGLType::Sphere, 0);
  ASSERT_TRUE(c.TexturesReady());
  // 1000 x 600: 4 x 3 tiles of 250 x 200 from the image itself.
  int w = 0;
  auto t = ReadTexture(c, 5, &w, nullptr);  // row 1, column 1
  // The coordinates must match exactly, because nothing has been scaled: the second tile each way
  // starts at 1000 / 4 = 250 and 600 / 3 = 200.
  EXPECT_EQ(TexelCoord(t, w, 0, 0).x, 250);
  EXPECT_EQ(TexelCoord(t, w, 0, 0).y, 200);
  c.SetPanorama(VQ::Test::CodedImage(1000, 300), PanoGLType::Cylinder, 120.0);
  ASSERT_TRUE(c.TexturesReady());
  EXPECT_EQ(c.GetTilesAcross(), 7);  // 896 x 256 in 128 x 64 tiles
  EXPECT_EQ(c.GetTilesDown(), 4);
  int h = 0;
  t = ReadTexture(c, 0, &w, &h);
  EXPECT_EQ(w, 128);
  EXPECT_EQ(h, 64);
  // The field follows the scaled size of 896 x 256, not the 1000 x 300 that was loaded, as the two
  // have slightly different proportions. This canvas reports the full angle, while the main one
  // reports half of it.
  EXPECT_NEAR(c.GetCylinderVFov(), c.CylinderVFov(896, 256), 1e-12);
  EXPECT_NEAR(c.GetCylinderVFov(), 2 * CylinderHalfVFovDegrees(896, 256, 120.0), 1e-12);
}

TEST(Textures, ABuildWaitsForTheWindow) {
  auto view = VQ::Test::ShowCanvas<panoInteractiveCanvas>(
      wxSize(320, 240),
      [](wxWindow* parent) { return new panoInteractiveCanvas(parent, wxSize(320, 240)); },
      /*show=*/false);
  panoInteractiveCanvas& c = *view.canvas;
  c.SetPanorama(VQ::Test::CodedImage(1000, 300), PanoGLType::Cylinder, wxRect(), 120.0);
  // With the frame still hidden the load is only noted. Pending and ready are two separate states,
  // and the build moves the canvas from the first to the second.
  EXPECT_TRUE(c.HasPendingBuild());
  EXPECT_FALSE(c.TexturesReady());
  // The geometry is there at once, so the view can be reset before the window shows.
  EXPECT_NEAR(c.GetCylinderHalfVFov(), CylinderHalfVFovDegrees(1000, 300, 120.0), 1e-12);
  ASSERT_TRUE(VQ::Test::ShowAndWait(view.frame.get()));
  // The build is finished while events are handled, at a moment the test cannot know, so it keeps
  // the event loop running until the textures are there.
  EXPECT_TRUE(VQ::Test::PumpUntil([&] { return c.TexturesReady(); }));
  EXPECT_FALSE(c.HasPendingBuild());
  // Four tiles of 250 across and two of 150 down.
  EXPECT_EQ(c.GetTextures().size(), 8u);
}

// The progress dialog lets other windows paint during a build; another GL window painting then
// must not take the rest of the build into its own context.
TEST(Textures, AnotherCanvasPaintingDuringABuildKeepsItsOwnTextures) {
  VQ::Test::WindowPtr<wxFrame> frame(VQ::Test::MakeTestFrame("Two viewers", wxSize(640, 240)));
  auto* left = new panoInteractiveCanvas(frame.get(), wxSize(320, 240));
  auto* right = new panoInteractiveCanvas(frame.get(), wxSize(320, 240));
  left->SetPosition(wxPoint(0, 0));
  right->SetPosition(wxPoint(320, 0));
  ASSERT_TRUE(VQ::Test::ShowAndWait(frame.get()));
  // Both canvases must be able to use their GL contexts before anything is loaded; otherwise the
  // build on the left could be put off and no paint would fall inside it.
  ASSERT_TRUE(VQ::Test::PumpUntil([&] { return left->MakeCurrent() && right->MakeCurrent(); }));
  right->SetPanorama(VQ::Test::SpherePanorama(512, 256), PanoGLType::Sphere, wxRect(), 0);
  right->ResetView();
  const std::size_t right_count = right->GetTextures().size();
  // The number of textures on the right and the bytes of its first one are noted before the left
  // build, so that both can be compared afterwards.
  const auto right_first = ReadTexture(*right, 0, nullptr, nullptr);
  // Keep the right canvas asking for paints while the left one builds.
  int paints = 0;
  // Each paint asks for the next one, so the right canvas keeps painting for as long as events are
  // handled. Skip passes the event on to the canvas's own handler; without it the canvas would not
  // draw, and its context would not get in the way of the build.
  const auto repaint = [&](wxPaintEvent& e) {
    ++paints;
    right->Refresh();
    e.Skip();
  };
  right->Bind(wxEVT_PAINT, repaint);
  right->Refresh();
  const wxImage image = VQ::Test::CodedImage(2000, 1000);
  left->SetPanorama(image, PanoGLType::Sphere, wxRect(), 0);
  // Unbind finds a handler by its function object, so it needs the same named lambda that was
  // bound. It must come off before the test returns, because it refers to local variables that are
  // destroyed before the frame.
  right->Unbind(wxEVT_PAINT, repaint);
  ASSERT_TRUE(left->TexturesReady());
  // Without a single paint during the build, the checks that follow would pass without having
  // tested anything.
  EXPECT_GT(paints, 0) << "the right canvas never painted during the build";
  const BorderedPlan plan = PlanBorderedTiles(2000, 1000);
  const wxImage scaled = image.Scale(plan.tilesAcross * plan.contentW,
                                     plan.tilesDown * plan.contentH, wxIMAGE_QUALITY_NORMAL);
  const RgbView source{scaled.GetData(), scaled.GetWidth(), scaled.GetHeight()};
  // A paint can fall between any two uploads, so every tile is compared, all 8 x 4 of them, and
  // not just a sample.
  for (std::size_t i = 0; i < left->GetTextures().size(); ++i) {
    std::vector<std::uint8_t> want;
    BuildBorderedTile(source, {0, 0, scaled.GetWidth(), scaled.GetHeight()}, plan,
                      static_cast<int>(i) / plan.tilesAcross, static_cast<int>(i) % plan.tilesAcross,
                      want);
    ASSERT_TRUE(ReadTexture(*left, i, nullptr, nullptr) == want) << "left tile " << i;
  }
  EXPECT_EQ(right->GetTextures().size(), right_count);
  EXPECT_TRUE(ReadTexture(*right, 0, nullptr, nullptr) == right_first);
}

}  // namespace
