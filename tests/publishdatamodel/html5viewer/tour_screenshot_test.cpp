// Published HTML5 tours seen in a real browser: tours of a colour-coded cube written by the
// publishing engine, opened from disk in headless Chromium, their screenshots checked at known
// points against what the view must show. The tours and pictures stay in the test output
// folder, below "html5-viewer".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/image.h>

#include <cmath>
#include <cstdlib>
#include <array>
#include <cstdio>
#include <filesystem>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cube_view.h"
#include "publishdatamodel/config_scrambler.h"
#include "publishdatamodel/tour_config_writer.h"
#include "support/config_descrambler.h"
#include "support/gui.h"
#include "support/headless_browser.h"
#include "support/html5_tour.h"
#include "support/publish_run.h"
#include "support/temp_dir.h"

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
// Pan 0 looks at the panorama's middle, which lies in the middle of the cube's back face (the
// faces are cut from the panorama's left edge on).
constexpr int kFaceAtPanZero = 2;
constexpr double kDeg = M_PI / 180;

// A solid PNG of `width` x `height`; its path.
std::string SolidPng(const std::string& path, int width, int height, const Rgb& c) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxImage image(width, height);
  image.SetRGB(wxRect(0, 0, width, height), static_cast<unsigned char>(c.r),
               static_cast<unsigned char>(c.g), static_cast<unsigned char>(c.b));
  EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG)) << path;
  return path;
}

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

// Top-left corner of an item w x h at cell `anchor` of the 3 x 3 grid over W x H.
std::pair<int, int> Place(int anchor, int W, int H, int w, int h, int dx, int dy) {
  return {anchor % 3 * (W / 2 - w / 2) + dx, anchor / 3 * (H / 2 - h / 2) + dy};
}

// The start tag of the first element whose start holds `marker` ("" when there is none).
std::string StartTag(const std::string& dom, const std::string& marker) {
  const std::size_t at = dom.find(marker);
  if (at == std::string::npos) return {};
  const std::size_t open = dom.rfind('<', at);
  return dom.substr(open, dom.find('>', at) - open + 1);
}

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

  Picture ShootPage(const std::string& page, int width, int height,
                    const std::string& picture, std::vector<std::string> extra = {}) {
    BrowserOptions o;
    o.width = width;
    o.height = height;
    o.extraArgs = std::move(extra);
    const BrowserRun run = VQ::Test::Screenshot(page, OutputDir() + "/" + picture + ".png", o);
    EXPECT_TRUE(run.ok) << run.error;
    return Picture::Load(run.png);
  }

  std::string Dom(const std::string& page, std::vector<std::string> extra = {},
                  int budget_ms = 2000) {
    BrowserOptions o;
    o.width = 640;
    o.height = 480;
    o.virtualTimeBudgetMs = budget_ms;
    o.extraArgs = std::move(extra);
    const BrowserRun run = VQ::Test::DumpDom(page, o);
    EXPECT_TRUE(run.ok) << run.error;
    return run.dom;
  }

  PublishWorld world_;
};

// Colours of the control buttons' images: at rest, under the mouse, pressed, and the sound
// button's three switched ones.
const Rgb kButtonColours[5][3] = {{{40, 40, 40}, {90, 90, 90}, {150, 150, 150}},
                                  {{120, 60, 0}, {170, 100, 30}, {220, 140, 60}},
                                  {{0, 90, 120}, {40, 130, 160}, {80, 170, 200}},
                                  {{100, 0, 60}, {140, 40, 100}, {180, 80, 140}},
                                  {{120, 120, 0}, {160, 160, 40}, {200, 200, 80}}};
const Rgb kSoundOnColours[3] = {{0, 60, 100}, {40, 100, 140}, {80, 140, 180}};
const Rgb kHelpPicture = {250, 140, 20};
const Rgb kMarker = {90, 20, 160};
const Rgb kMapClose = {20, 20, 20};
// Print, e-mail, help, sound, map: one or two on every row of anchors.
const int kAnchors[5] = {0, 5, 6, 2, 8};
const int kOffsets[5][2] = {{8, 8}, {-8, 0}, {8, -8}, {-8, 8}, {-8, -8}};
constexpr int kButton = 32;

TEST_F(TourScreenshots, ControlButtonsWindowsMapAndHotspotsShowWhereTheConfigurationPutsThem) {
  PublishParam p = VQ::Test::ColourCubeSettings(world_, OutputDir(), "every-node-kind");
  ControlButtonSet& b = p.General.ControlButtons;
  ControlButton* buttons[5] = {&b.PrintBtn, &b.EmailBtn, &b.HelpBtn, &b.SoundBtn, &b.MapBtn};
  const char* kinds[5] = {"print", "email", "help", "sound", "map"};
  for (int i = 0; i < 5; ++i) {
    ControlButton& button = *buttons[i];
    const std::string stem = world_.user() + "/" + kinds[i];
    button.IsCreate = true;
    button.ButtonAnchorIndex = kAnchors[i];
    button.ButtonPosX = kOffsets[i][0];
    button.ButtonPosY = kOffsets[i][1];
    button.ButtonWidth = kButton;
    button.ButtonHeight = kButton;
    button.DefaultImagePath.Normal = W(SolidPng(stem + "_0.png", kButton, kButton,
                                                kButtonColours[i][0]));
    button.DefaultImagePath.Over = W(SolidPng(stem + "_1.png", kButton, kButton,
                                              kButtonColours[i][1]));
    button.DefaultImagePath.Down = W(SolidPng(stem + "_2.png", kButton, kButton,
                                              kButtonColours[i][2]));
  }
  for (int s = 0; s < 3; ++s) {
    const std::string path = SolidPng(world_.user() + "/sound_on_" + std::to_string(s) + ".png",
                                      kButton, kButton, kSoundOnColours[s]);
    (s == 0 ? b.SoundBtn.SwitchedImagePath.Normal
            : s == 1 ? b.SoundBtn.SwitchedImagePath.Over : b.SoundBtn.SwitchedImagePath.Down) =
        W(path);
  }
  b.EmailBtn.EmailAddress = "tours@example.org";
  b.HelpBtn.SourceFile = W(SolidPng(world_.user() + "/help.png", 120, 90, kHelpPicture));
  b.HelpBtn.SourceAnchor = 3;
  b.MapBtn.ShowWindow = {240, 150, 1};
  b.MapBtn.MapSettings.Longitude = 8.4034;
  b.MapBtn.MapSettings.Latitude = 49.0069;
  b.MapBtn.MapSettings.MapType = 1;
  // The map's images are viewer resources: solid ones in this world.
  for (int i = 0; i < 3; ++i) {
    SolidPng(world_.resource() + "/map/map_marker" + std::to_string(i) + ".png", 20, 32, kMarker);
    SolidPng(world_.resource() + "/map/map_close" + std::to_string(i) + ".png", 16, 16,
             kMapClose);
  }
  p.Flash.WebLink = "https://example.org/tours";
  ASSERT_EQ(VQ::Test::PublishColourCube(p), "");
  const std::string page = VQ::Test::Html5Page(p);

  // The engine leaves the scene's hot-spot set empty: one is put into the published
  // configuration, at pan 20 and tilt 10, showing the print button's picture.
  const std::string config = page.substr(0, page.rfind('/')) + "/config_every-node-kind.js";
  std::string plain = VQ::Test::DescrambleHtml5Config(VQ::Test::ReadFileText(config));
  const std::string hotspot =
      "<Hotspot><className>QHHotspot</className><name>Spot</name><bounds>20,10,32,32</bounds>"
      "<isInitShow>true</isInitShow><normalImg>images_every-node-kind/print_normal.png"
      "</normalImg><action>linkURL(https://example.org/next)</action></Hotspot>";
  const std::size_t set = plain.find("</HotspotSet>");
  ASSERT_NE(set, std::string::npos);
  plain.insert(set, hotspot);
  ASSERT_TRUE(VQ::Test::WriteFileText(config, Html5ConfigStatement(plain)));

  // At rest; the e-mail button under the mouse, the help button held down.
  const std::string states = VQ::Test::WriteHookedPage(
      page, "states.html",
      "var VQViewerHooks = {ready: function (v) {\n"
      "  var q = function (n) { return document.querySelector('.vq_button[data-name=\"' + n +"
      " '\"]'); };\n"
      "  q('EmailBtn').dispatchEvent(new MouseEvent('mouseenter'));\n"
      "  q('HelpBtn').dispatchEvent(new MouseEvent('mousedown', {button: 0}));\n"
      "}};");
  const Picture shot = ShootPage(states, 640, 480, "every-node-kind-buttons");
  ASSERT_TRUE(shot.ok());
  const int state_of[5] = {0, 1, 2, 0, 0};
  for (int i = 0; i < 5; ++i) {
    const auto [x, y] = Place(kAnchors[i], 640, 480, kButton, kButton, kOffsets[i][0],
                              kOffsets[i][1]);
    for (const auto& [dx, dy] : {std::pair{3, 3}, {28, 3}, {3, 28}, {28, 28}, {16, 16}}) {
      const Rgb got = shot.at(x + dx, y + dy);
      EXPECT_TRUE(Near(got, kButtonColours[i][state_of[i]], 12))
          << kinds[i] << " at (" << x + dx << ", " << y + dy << "): " << Text(got);
    }
    // Just outside, the scene.
    EXPECT_FALSE(Near(shot.at(x - 3 < 0 ? x + kButton + 3 : x - 3, y + 16),
                      kButtonColours[i][state_of[i]], 12))
        << kinds[i];
  }
  // The hot spot at pan 20, tilt 10 of a view 90 degrees high: 240 pixels to the eye.
  const double d0 = std::sin(20 * kDeg) * std::cos(10 * kDeg);
  const double d1 = std::cos(20 * kDeg) * std::cos(10 * kDeg);
  const int hx = static_cast<int>(std::lround(320 + 240 * d0 / d1));
  const int hy = static_cast<int>(std::lround(240 - 240 * std::sin(10 * kDeg) / d1));
  for (const auto& [dx, dy] : {std::pair{0, 0}, {-12, -12}, {12, 12}}) {
    EXPECT_TRUE(Near(shot.at(hx + dx, hy + dy), kButtonColours[0][0], 12))
        << "hot spot at (" << hx + dx << ", " << hy + dy << "): " << Text(shot.at(hx + dx, hy + dy));
  }
  EXPECT_TRUE(Near(shot.at(hx + 24, hy), kCubeFaceColours[kFaceAtPanZero], kTolerance));
  // The tool bar (isH5ShowToolBar) at the bottom in the middle: a dark strip over the scene's
  // blue.
  EXPECT_TRUE(Near(shot.at(258, 455), {11, 11, 126}, 25)) << Text(shot.at(258, 455));

  // Pressing help, map and sound opens the help window and the map window and turns the
  // sound on; the context menu opens where it is asked for.
  const std::string pressed = VQ::Test::WriteHookedPage(
      page, "pressed.html",
      "var VQViewerHooks = {ready: function (v) {\n"
      "  v.controls.press('HelpBtn'); v.controls.press('MapBtn'); v.controls.press('SoundBtn');\n"
      "  v.controls.openMenu(40, 330);\n"
      "}};");
  const Picture open = ShootPage(pressed, 640, 480, "every-node-kind-pressed");
  ASSERT_TRUE(open.ok());
  // Help window at cell 3 (middle left) below its 20-pixel title bar: 120 x 90.
  const auto [wx, wy] = Place(3, 640, 480, 120, 110, 0, 0);
  for (const auto& [dx, dy] : {std::pair{3, 23}, {116, 23}, {3, 106}, {116, 106}}) {
    EXPECT_TRUE(Near(open.at(wx + dx, wy + dy), kHelpPicture, 12))
        << "help at (" << wx + dx << ", " << wy + dy << "): " << Text(open.at(wx + dx, wy + dy));
  }
  // Map window at cell 1 (top middle), 240 x 150: its close button at its top right, the
  // marker's point in its middle.
  const auto [mx, my] = Place(1, 640, 480, 240, 150, 0, 0);
  EXPECT_TRUE(Near(open.at(mx + 240 - 8, my + 8), kMapClose, 12))
      << Text(open.at(mx + 240 - 8, my + 8));
  EXPECT_TRUE(Near(open.at(mx + 120, my + 75 - 16), kMarker, 12))
      << Text(open.at(mx + 120, my + 75 - 16));
  EXPECT_TRUE(Near(open.at(mx + 40, my + 120), {255, 255, 255}, 30))
      << Text(open.at(mx + 40, my + 120));
  // The sound button shows its switched image.
  const auto [sx, sy] = Place(kAnchors[3], 640, 480, kButton, kButton, kOffsets[3][0],
                              kOffsets[3][1]);
  EXPECT_TRUE(Near(open.at(sx + 16, sy + 16), kSoundOnColours[0], 12))
      << Text(open.at(sx + 16, sy + 16));
  EXPECT_TRUE(Near(open.at(45, 333), {255, 255, 255}, 12)) << "menu " << Text(open.at(45, 333));

  const std::string dom = Dom(pressed);
  EXPECT_NE(StartTag(dom, "data-name=\"windowHelp\"").find("data-shown=\"true\""),
            std::string::npos);
  EXPECT_NE(StartTag(dom, "data-name=\"MapPopupWindow\"").find("data-shown=\"true\""),
            std::string::npos);
  EXPECT_NE(StartTag(dom, "data-name=\"SoundBtn\"").find("data-state=\"on-normal\""),
            std::string::npos)
      << StartTag(dom, "data-name=\"SoundBtn\"");
  EXPECT_NE(dom.find("<div class=\"vq_menu_item\">https://example.org/tours</div>"),
            std::string::npos);
  for (const char* tool : {"zoom_in", "zoom_out", "rotate", "fullscreen"}) {
    EXPECT_NE(dom.find(std::string("data-tool=\"") + tool + "\""), std::string::npos) << tool;
  }
  EXPECT_NE(StartTag(dom, "id=\"notice_content\"").find("display:none"), std::string::npos)
      << "the notice stays hidden where CSS 3D transforms work";
}

TEST_F(TourScreenshots, TheLoadingWindowShowsUntilTheFirstLevelIsIn) {
  PublishParam p = VQ::Test::ColourCubeSettings(world_, OutputDir(), "loading");
  LoadingWndSettings& lw = p.General.LoadingWndSettings;
  lw.BackgroundColor = wxColour(30, 60, 90);
  lw.ProgressBarContainerColor = wxColour(200, 200, 200);
  lw.ProgressBarForeColor = wxColour(0, 160, 0);
  lw.StandardProBarPosX = 0;
  lw.StandardProBarPosY = 40;
  lw.StandardProBarWidth = 200;
  lw.StandardProBarHeight = 12;
  ASSERT_EQ(VQ::Test::PublishColourCube(p), "");
  // The tiles are held back: the configuration is in (a tenth of the bar), no level yet.
  const std::string held = VQ::Test::WriteHookedPage(VQ::Test::Html5Page(p), "held.html",
                                                     "var VQViewerHooks = {holdTiles: true};");
  const Picture shot = ShootPage(held, 640, 480, "loading-held");
  ASSERT_TRUE(shot.ok());
  const auto [bx, by] = Place(4, 640, 480, 200, 12, 0, 40);
  EXPECT_TRUE(Near(shot.at(20, 20), {30, 60, 90}, 8)) << Text(shot.at(20, 20));
  EXPECT_TRUE(Near(shot.at(620, 460), {30, 60, 90}, 8)) << Text(shot.at(620, 460));
  EXPECT_TRUE(Near(shot.at(bx + 5, by + 6), {0, 160, 0}, 8)) << Text(shot.at(bx + 5, by + 6));
  EXPECT_TRUE(Near(shot.at(bx + 150, by + 6), {200, 200, 200}, 8))
      << Text(shot.at(bx + 150, by + 6));
  EXPECT_TRUE(Near(shot.at(bx - 5, by + 6), {30, 60, 90}, 8));
  const std::string dom = Dom(held);
  EXPECT_EQ(VQ::Test::ElementAttribute(dom, "vq_viewer", "data-vq-state"), "loading");
  EXPECT_NE(dom.find("data-percent=\"10\""), std::string::npos);

  // Without the hold the same page ends on the scene, the loading window gone.
  const Picture loaded = ShootPage(VQ::Test::Html5Page(p), 640, 480, "loading-done");
  ASSERT_TRUE(loaded.ok());
  EXPECT_TRUE(Near(loaded.at(320, 240), kCubeFaceColours[kFaceAtPanZero], kTolerance));
  EXPECT_TRUE(Near(loaded.at(bx + 150, by + 6), kCubeFaceColours[kFaceAtPanZero], kTolerance));
}

TEST_F(TourScreenshots, NamesWithMarkupCharactersStayText) {
  PublishParam p = VQ::Test::ColourCubeSettings(world_, OutputDir(), "Tour & <b>x");
  p.Flash.WebLink = "https://example.org/?q=<b>bold</b>&x=1";
  ASSERT_EQ(VQ::Test::PublishColourCube(p), "");
  const std::string page = VQ::Test::WriteHookedPage(
      VQ::Test::Html5Page(p), "menu.html",
      "var VQViewerHooks = {ready: function (v) { v.controls.openMenu(50, 50); }};");
  const std::string dom = Dom(page);
  // The tour loads through its name in every path, and the link's text is only text.
  EXPECT_EQ(VQ::Test::ElementAttribute(dom, "vq_viewer", "data-vq-state"), "ready") << dom;
  EXPECT_NE(dom.find("<div class=\"vq_menu_item\">https://example.org/?q=&lt;b&gt;bold&lt;/b&gt;"
                     "&amp;x=1</div>"),
            std::string::npos)
      << dom;
  EXPECT_EQ(dom.find("<b>"), std::string::npos);
  const Picture shot = ShootPage(page, 400, 300, "markup-name");
  ASSERT_TRUE(shot.ok());
  EXPECT_TRUE(Near(shot.at(200, 150), kCubeFaceColours[kFaceAtPanZero], kTolerance))
      << Text(shot.at(200, 150));
}

TEST_F(TourScreenshots, TheCombinedPageSendsOnlyBrowsersWithAFlashPlayerToTheFlashPage) {
  PublishParam p = VQ::Test::ColourCubeSettings(world_, OutputDir(), "combined");
  p.Format.html5 = false;
  p.Format.CombinedPage = true;
  ASSERT_EQ(VQ::Test::PublishColourCube(p), "");
  const std::string combined = p.Format.FilePath.utf8_string() + "/combined/_flash_html5/combined.html";
  // A phone's browser and a desktop browser without a Flash player (this one) go to the
  // HTML5 tour.
  const Picture phone =
      ShootPage(combined, 400, 300, "combined-phone",
                {"--user-agent=Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 "
                 "(KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36"});
  ASSERT_TRUE(phone.ok());
  EXPECT_TRUE(Near(phone.at(200, 150), kCubeFaceColours[kFaceAtPanZero], kTolerance))
      << Text(phone.at(200, 150));
  const std::string desktop = Dom(combined);
  EXPECT_EQ(VQ::Test::ElementAttribute(desktop, "vq_viewer", "data-vq-state"), "ready") << desktop;
  EXPECT_EQ(desktop.find("flashcontent"), std::string::npos);
  // A desktop browser that announces a Flash player goes to the Flash page, which keeps its
  // notice: the player announced is not there.
  const std::string with_player = VQ::Test::WriteHookedPage(
      combined, "with-player.html",
      "Object.defineProperty(navigator, 'mimeTypes', {value: {'application/x-shockwave-flash':"
      " {enabledPlugin: {name: 'Shockwave Flash'}}}});");
  const std::string dom = Dom(with_player);
  const std::string notice = VQ::Test::ElementText(dom, "flashcontent");
  EXPECT_NE(notice.find("Flash Player"), std::string::npos) << dom;
  EXPECT_EQ(dom.find("<embed"), std::string::npos);
  EXPECT_EQ(dom.find("vq_viewer"), std::string::npos);
}

TEST_F(TourScreenshots, TheFaceInViewIsTheOneThePanAndTiltPointAt) {
  struct Case {
    const char* tour;
    double pan, tilt;
    int face;  // in the middle of the window
  };
  // From the back face a turn to the right reaches the left face; looking up from the front
  // face's side, the top face.
  const Case cases[] = {{"colour-cube", 0, 0, kFaceAtPanZero},
                        {"colour-cube-pan90", 90, 0, 3},
                        {"colour-cube-tilt90", 180, 90, 4}};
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
  const std::string page = Publish("colour-cube-aspect", 0, 0);
  // 90 degrees high: a wide window reaches the faces left and right of the back face, a narrow
  // one shows the back face alone, as high as the window.
  CubeView wide;
  wide.width = 800;
  wide.height = 300;
  const Picture w = Shoot(page, wide, "colour-cube-aspect-800x300");
  unsigned seen = 0;
  EXPECT_EQ(CompareGrid(w, wide, 24, 8, kTolerance, &seen), "");
  EXPECT_EQ(seen, 0b1110u) << "back, right and left";
  EXPECT_TRUE(Near(w.at(30, 150), kCubeFaceColours[1], kTolerance)) << Text(w.at(30, 150));
  EXPECT_TRUE(Near(w.at(770, 150), kCubeFaceColours[3], kTolerance)) << Text(w.at(770, 150));

  CubeView narrow;
  narrow.width = 300;
  narrow.height = 600;
  const Picture n = Shoot(page, narrow, "colour-cube-aspect-300x600");
  seen = 0;
  EXPECT_EQ(CompareGrid(n, narrow, 8, 24, kTolerance, &seen), "");
  EXPECT_EQ(seen, 1u << kFaceAtPanZero) << "the back face alone";
  for (const auto& [x, y] : {std::pair{5, 300}, {294, 300}, {150, 10}, {150, 540}}) {
    EXPECT_TRUE(Near(n.at(x, y), kCubeFaceColours[kFaceAtPanZero], kTolerance))
        << x << "," << y << " " << Text(n.at(x, y));
  }
}

// The hook script's helpers: put(key) notes the view as "pan,tilt,hfov,width,height",
// done() writes the notes into <pre id="results">, pointer(type, x, y) sends a pointer event
// to the scene, wheel(dy, n) n wheel turns.
const char kNotes[] =
    "var notes = [];\n"
    "function put(v, key) { notes.push(key + '=' + v.pan.toFixed(3) + ',' + v.tilt.toFixed(3) +"
    " ',' + v.horizontalFov().toFixed(3) + ',' + v.width() + ',' + v.height()); }\n"
    "function done() { var pre = document.createElement('pre'); pre.id = 'results';"
    " pre.textContent = notes.join('\\n'); document.body.appendChild(pre); }\n"
    "function pointer(v, type, x, y) { v.stage.dispatchEvent(new PointerEvent(type, {clientX: x,"
    " clientY: y, button: 0, pointerId: 1, bubbles: true})); }\n"
    "function wheel(v, dy, n) { for (var i = 0; i < n; i++) v.stage.dispatchEvent(new "
    "WheelEvent('wheel', {deltaY: dy, deltaMode: 0, bubbles: true, cancelable: true})); }\n";

// key -> (pan, tilt, hfov, width, height) from the notes of a page.
std::map<std::string, std::array<double, 5>> Notes(const std::string& dom) {
  std::map<std::string, std::array<double, 5>> out;
  std::string text = VQ::Test::ElementText(dom, "results");
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(from, end - from);
    std::array<double, 5> v{};
    char key[64] = {};
    if (std::sscanf(line.c_str(), "%63[^=]=%lf,%lf,%lf,%lf,%lf", key, &v[0], &v[1], &v[2], &v[3],
                    &v[4]) == 6) {
      out[key] = v;
    }
    from = end + 1;
  }
  return out;
}

TEST_F(TourScreenshots, DragAndWheelMoveTheViewWithinItsLimits) {
  PublishParam p = VQ::Test::ColourCubeSettings(world_, OutputDir(), "drag-and-wheel");
  p.General.DragRotateDirection = 0;  // "Forward": the picture follows the pointer
  p.General.ViewParams = {-180, 0, 180, -60, 0, 60, 30, 90, 120};
  ASSERT_EQ(VQ::Test::PublishColourCube(p), "");
  const std::string page = VQ::Test::WriteHookedPage(
      VQ::Test::Html5Page(p), "moved.html",
      std::string(kNotes) +
          "var VQViewerHooks = {ready: function (v) {\n"
          "  put(v, 'start');\n"
          "  pointer(v, 'pointerdown', 300, 200); pointer(v, 'pointermove', 340, 220);\n"
          "  put(v, 'dragged');\n"
          "  pointer(v, 'pointermove', 340, 2000); put(v, 'dragged_far');\n"
          "  pointer(v, 'pointerup', 340, 2000); v.velocity = null;\n"
          "  wheel(v, 300, 10); put(v, 'zoomed_out');\n"
          "  wheel(v, -300, 40); put(v, 'zoomed_in');\n"
          "  done();\n"
          "}};");
  const auto notes = Notes(Dom(page));
  ASSERT_EQ(notes.size(), 5u) << "the hook ran";
  // The page's own size: a browser without a screen may lay it out smaller than its window.
  const int w = static_cast<int>(notes.at("start")[3]);
  const int h = static_cast<int>(notes.at("start")[4]);
  const double per_pixel = 1 / (h / 2.0) * 180 / M_PI;  // a view 90 degrees high
  EXPECT_NEAR(notes.at("start")[0], 0, 1e-3);
  EXPECT_NEAR(notes.at("start")[2], TourConfigWriter::ViewerHfov(w, h, 90), 1e-3);
  // 40 pixels right and 20 down: the picture follows, so the view turns left and up.
  EXPECT_NEAR(notes.at("dragged")[0], -40 * per_pixel, 1e-3);
  EXPECT_NEAR(notes.at("dragged")[1], 20 * per_pixel, 1e-3);
  // Far down: the tilt stops at its limit of 60 degrees.
  EXPECT_NEAR(notes.at("dragged_far")[1], 60, 1e-3);
  // The wheel zooms within the vertical limits 30 and 120, shown as horizontal ones.
  EXPECT_NEAR(notes.at("zoomed_out")[2], TourConfigWriter::ViewerHfov(w, h, 120), 1e-3);
  EXPECT_NEAR(notes.at("zoomed_in")[2], TourConfigWriter::ViewerHfov(w, h, 30), 1e-3);
}

TEST_F(TourScreenshots, AutoRotationTurnsAtItsSpeedStopsForTheUserAndResumes) {
  PublishParam p = VQ::Test::ColourCubeSettings(world_, OutputDir(), "auto-rotation");
  p.General.PlaySpeed = 30;
  p.General.AutoPlayDirection = 0;  // to the left
  p.Flash.AutoResume = true;
  p.Flash.ResumePlayTime = 1;
  ASSERT_EQ(VQ::Test::PublishColourCube(p), "");
  const std::string page = VQ::Test::WriteHookedPage(
      VQ::Test::Html5Page(p), "turning.html",
      std::string(kNotes) +
          "var VQViewerHooks = {ready: function (v) {\n"
          "  put(v, 'start');\n"
          "  setTimeout(function () {\n"
          "    put(v, 'turned');\n"
          "    pointer(v, 'pointerdown', 300, 200); pointer(v, 'pointerup', 300, 200);\n"
          "    put(v, 'stopped');\n"
          "    setTimeout(function () {\n"
          "      put(v, 'still');\n"
          "      setTimeout(function () { put(v, 'resumed'); done(); }, 1500);\n"
          "    }, 500);\n"
          "  }, 1000);\n"
          "}};");
  const auto notes = Notes(Dom(page, {}, 8000));
  ASSERT_EQ(notes.size(), 5u) << "the hook ran";
  auto turn = [&notes](const char* from, const char* to) {
    double d = notes.at(to)[0] - notes.at(from)[0];
    return d > 180 ? d - 360 : d < -180 ? d + 360 : d;
  };
  // 30 degrees a second to the left; frames under the browser's clock are uneven, so the
  // second gives between a third and one and a half of that.
  EXPECT_LT(turn("start", "turned"), -10);
  EXPECT_GT(turn("start", "turned"), -45);
  EXPECT_NEAR(turn("stopped", "still"), 0, 1e-3) << "a press stops the rotation";
  EXPECT_LT(turn("still", "resumed"), -5) << "it resumes after a second";
}

TEST_F(TourScreenshots, TheLevelFollowsTheFaceSizeAndOnlyTilesInViewLoad) {
  PublishParam p = VQ::Test::ColourCubeSettings(world_, OutputDir(), "levels", 4);
  // 20 degrees high, looking at the marked corner of the back face.
  p.General.ViewParams = {-180, -26, 180, -90, 20, 90, 10, 20, 120};
  ASSERT_EQ(VQ::Test::PublishColourCube(p), "");
  const std::string page = VQ::Test::Html5Page(p);
  CubeView view;
  view.pan = -26;
  view.tilt = 20;
  view.vfov = 20;
  view.width = 640;
  view.height = 480;
  const Picture shot = Shoot(page, view, "levels-640x480");
  ASSERT_TRUE(shot.ok());
  EXPECT_EQ(CompareGrid(shot, view, 16, 12, kTolerance), "");

  // A face some 2,000 pixels on screen: level 4 (4 x 4 tiles of 512), of which only those in
  // view are asked for, and none of the front face.
  const std::string dom = Dom(page);
  EXPECT_EQ(VQ::Test::ElementAttribute(dom, "vq_viewer", "data-vq-level"), "4");
  EXPECT_NE(VQ::Test::ElementAttribute(dom, "vq_viewer", "data-vq-finest-level-ms"), "");
  int finest = 0;
  for (std::size_t at = dom.find("src=\"scene/levels/3_"); at != std::string::npos;
       at = dom.find("src=\"scene/levels/3_", at + 1)) {
    ++finest;
  }
  EXPECT_GT(finest, 0);
  EXPECT_LT(finest, 6 * 16 / 2);
  EXPECT_EQ(dom.find("src=\"scene/levels/3_0_"), std::string::npos);
  EXPECT_NE(dom.find("src=\"scene/levels/3_2_0_0.jpg\""), std::string::npos);
  // The levels between stay unasked for: the view goes from the first to the fourth.
  EXPECT_EQ(dom.find("src=\"scene/levels/1_"), std::string::npos);
}

TEST_F(TourScreenshots, TilesAndFacesMeetWithoutALineAtAnyZoom) {
  PublishParam p = VQ::Test::ColourCubeSettings(world_, OutputDir(), "uniform", 4);
  p.General.ViewParams = {-180, 0, 180, -90, 0, 90, 5, 90, 120};
  ASSERT_EQ(VQ::Test::PublishColourCube(p, 512), "");
  // Every tile of every level one colour: whatever is not that colour comes from between
  // the tiles.
  const Rgb kColour = {200, 90, 40};
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
  wxImage tile(512, 512);
  tile.SetRGB(wxRect(0, 0, 512, 512), kColour.r, kColour.g, kColour.b);
  tile.SetOption(wxIMAGE_OPTION_QUALITY, 95);
  const std::string page = VQ::Test::Html5Page(p);
  const std::string scene = page.substr(0, page.rfind('/')) + "/scene/uniform";
  int tiles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scene)) {
    const std::string name = entry.path().filename().string();
    if (name == "preview.jpg") continue;
    ASSERT_TRUE(tile.SaveFile(W(entry.path().string()), wxBITMAP_TYPE_JPEG)) << name;
    ++tiles;
  }
  ASSERT_EQ(tiles, 6 * (1 + 4 + 9 + 16));

  struct View {
    double pan, tilt, vfov;
    const char* what;
  };
  // In a window 300 pixels high: level 1 across a face edge and at a corner of three faces;
  // level 2 (2 x 2 tiles a face) across the middle of the back face, level 3 (3 x 3) at a
  // corner of four tiles, level 4 (4 x 4) zoomed in across a face edge and at a tile corner.
  const View views[] = {{45, 0, 90, "face-edge"},           {45, 35, 90, "face-corner"},
                        {0, 0, 40, "level-2"},              {18.43, 17.55, 28, "level-3-corner"},
                        {45, 0, 10, "level-4-face-edge"},   {26.57, 24.09, 5, "level-4-corner"}};
  const CubeView window;
  for (const View& v : views) {
    SCOPED_TRACE(v.what);
    std::ostringstream view;
    view.imbue(std::locale::classic());
    view << v.pan << ", " << v.tilt << ", " << v.vfov;
    const std::string hooked = VQ::Test::WriteHookedPage(
        page, std::string(v.what) + ".html",
        "var VQViewerHooks = {ready: function (v) { v.setView(" + view.str() + "); }};");
    const Picture shot = Shoot(hooked, window, std::string("uniform-") + v.what);
    if (!shot.ok()) continue;
    const Html5ViewerTest::Box toolbar = Html5ViewerTest::ToolbarBox(window);
    int off = 0;
    std::string first;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        // The outermost pixels of a plane seen this close may stay unpainted: a frame of
        // three pixels is left out.
        const bool frame = x < 3 || y < 3 || x >= shot.width() - 3 || y >= shot.height() - 3;
        if (frame || toolbar.Holds(x, y) || Near(shot.at(x, y), kColour, 12)) continue;
        if (off++ == 0) {
          first = std::to_string(x) + ", " + std::to_string(y) + ": " + Text(shot.at(x, y));
        }
      }
    }
    EXPECT_EQ(off, 0) << "pixels off the panorama's colour, the first at " << first;
  }
}

}  // namespace
