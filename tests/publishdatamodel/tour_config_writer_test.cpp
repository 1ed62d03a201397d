// The viewer configuration of a tour, read back as the viewers read it: whole documents against
// golden files after descrambling, the scene values of each variant, and values that hold
// markup characters.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "publish_fixtures.h"
#include "publishdatamodel/publish_param.h"
#include "publishdatamodel/tour_config_writer.h"
#include "support/config_descrambler.h"
#include "support/python.h"
#include "support/temp_dir.h"

namespace {

using PublishFixtures::PublishTree;
using PublishFixtures::WritePng;
using VQ::Test::ReadFileText;
using Variant = TourConfigWriter::Variant;

wxString U(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

// The text of the first element `name` of a document ("(none)" when there is none).
std::string Element(const wxString& doc, const std::string& name) {
  // The search runs on UTF-8 bytes and needs the bare tag, so an element with attributes isn't
  // found. The text is returned as it stands in the document, with its entities still escaped.
  const std::string d = doc.utf8_string();
  const std::string open = "<" + name + ">", close = "</" + name + ">";
  const size_t at = d.find(open);
  if (at == std::string::npos) return "(none)";
  const size_t from = at + open.size();
  return d.substr(from, d.find(close, from) - from);
}

// Builds the document in memory only. No file is written and nothing is scrambled, so the values
// can be read directly.
wxString Build(const PublishParam& p, Variant v) {
  TourConfigWriter w(p);
  w.BuildDocument(v);
  return w.Document;
}

// The base for the other projections too: callers change ProjectionKind afterwards, to 1 for a
// cylinder, 3 for a cube strip or 5 for a still image.
PublishParam Sphere(int width, int height) {
  PublishParam p;
  p.ProjectionKind = 2;
  p.PanoWidth = width;
  p.PanoHeight = height;
  p.CroppedHfov = 360;
  p.VersionText = "10.03.5436";
  return p;
}

// The golden fixtures: the Flash document is the golden file; the HTML5 one differs in five
// values only.
struct Golden {
  // The name is used twice, as the golden file's name without ".xml" and as the name of the test.
  const char* name;
  // Fills the settings. The tree is passed in because some fixtures point at pictures which SetUp
  // has put there.
  void (*make)(PublishParam&, const PublishTree&);
  const char* html5_kind;
  const char* html5_block;
  const char* html5_detail;
};

void NoButtons(PublishParam& p, const PublishTree&) { p = Sphere(8000, 4000); }

void AllButtons(PublishParam& p, const PublishTree& tree) {
  // Replaces the whole object, so it must come before the settings below; afterwards it would wipe
  // them out.
  p = Sphere(6000, 3000);
  ViewerSettings& g = p.General;
  g.ViewerSizeUseSpecify = true;
  g.ViewerSizeWidth = 800;
  g.ViewerSizeHeight = 600;
  g.ViewParams = {-170, 10, 170, -80, -5, 80, 40, 70, 120};
  g.SoundFilePath = "/music/my song (1).mp3";
  g.SoundLoop = true;
  g.AutoPlayDirection = 0;
  g.PlaySpeed = 4;
  g.DragRotateDirection = 0;
  g.LoadingWndSettings.IsDisplayProgress = false;
  p.Flash.AutoResume = false;
  p.Flash.InitLitPlanet = true;
  p.Flash.LitPlanetDuration = 5;
  p.Flash.DragSpeed = 35;
  ControlButtonSet& b = g.ControlButtons;
  b.Toolbar.IsCreate = true;
  b.Toolbar.ButtonTicIndex = 6;
  // Steps by two, so the five buttons get the anchors 0, 2, 4, 6 and 8 and the x positions 10 to
  // 18. With different values for each button, a mix-up between two buttons shows in the document.
  int anchor = 0;
  for (ControlButton* button : std::vector<ControlButton*>{&b.PrintBtn, &b.EmailBtn, &b.HelpBtn,
                                                           &b.SoundBtn, &b.MapBtn}) {
    button->IsCreate = true;
    button->ButtonAnchorIndex = anchor;
    button->ButtonPosX = 10 + anchor;
    button->ButtonPosY = -4;
    button->ButtonWidth = 24;
    button->ButtonHeight = 24;
    anchor += 2;
  }
  // An image without an extension keeps the dot of its name.
  b.PrintBtn.DefaultImagePath.Over = U(tree.file("over-image"));
  b.EmailBtn.EmailAddress = "tours@example.org";
  b.HelpBtn.SourceFile = U(tree.file("help picture.png"));
  b.HelpBtn.SourceAnchor = 3;
  b.SoundBtn.SwitchedImagePath.Down = U(tree.file("stop pressed.gif"));
  // The map gets values for its window, place and type that differ from one another, so that a
  // swapped pair, such as longitude and latitude, changes the document.
  ControlBtnMap& map = b.MapBtn;
  map.ShowWindow = {500, 350, 1};
  map.MapSettings.APIKey = "KEY-123";
  map.MapSettings.Longitude = 8.4034;
  map.MapSettings.Latitude = 49.0069;
  map.MapSettings.ZoomLevel = 12;
  map.MapSettings.MapType = 1;
  map.MapSettings.IsShowToolbar = false;
  map.MapSettings.MapName = "baidu";
}

void Cylinder(PublishParam& p, const PublishTree&) {
  p = Sphere(9000, 1500);
  // The width of 9000 covers only 271 degrees, so this fixture also covers the pan limits of a
  // panorama that isn't a full circle.
  p.ProjectionKind = 1;
  p.CroppedHfov = 271;
  p.General.ViewParams = {-180, 0, 180, -60, 0, 60, 30, 60, 150};
}

void MultiResCube(PublishParam& p, const PublishTree&) {
  p = Sphere(19200, 3200);
  p.ProjectionKind = 3;
  p.CroppedHfov = 360;
}

// The HTML5 variant describes a sphere or cylinder as six cube faces in a row, with a face edge of
// the panorama's width over pi. For 8000 that is 2546.5, written as 2546, and 6 * 2546 = 15276;
// for 6000 it is 1910 and 11460. The cube strip of 19200 by 3200 already has six faces and keeps
// its size.
const Golden kGoldens[] = {
    {"NoButtons", NoButtons, "Cube", "5", "15276,2546,512"},
    {"AllButtons", AllButtons, "Cube", "4", "11460,1910,512"},
    {"Cylinder", Cylinder, "Cube", "5", "17190,2865,512"},
    {"MultiResCube", MultiResCube, "Cube", "6", "19200,3200,512"},
};

// Replaces the text of the first such element and returns the document unchanged when there is
// none. The document is taken by value, so the caller's golden text isn't touched.
std::string ReplaceLine(std::string doc, const std::string& element, const std::string& value) {
  const std::string open = "<" + element + ">";
  const size_t at = doc.find(open);
  if (at == std::string::npos) return doc;
  const size_t from = at + open.size();
  return doc.replace(from, doc.find("</" + element + ">", from) - from, value);
}

// The HTML5 configuration is written without line feeds, while the golden files have them;
// removing them makes the two comparable.
std::string WithoutLineFeeds(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c != '\n') out += c;
  }
  return out;
}

// On a mismatch the document written is kept beside the test, to be looked at.
void KeepActual(const std::string& name, const std::string& text) {
  ::mkdir("golden-actual", 0755);
  // Binary mode keeps the bytes as they were compared, line ends included. A folder left from an
  // earlier run makes mkdir fail, which does no harm here.
  std::ofstream("golden-actual/" + name, std::ios::binary) << text;
}

class Goldens : public ::testing::TestWithParam<Golden> {
 protected:
  // The AllButtons fixture refers to these two pictures, and the writer takes the help window's
  // size from its picture, so they must exist before the document is built. The second is a PNG
  // despite having no extension.
  void SetUp() override {
    ASSERT_TRUE(WritePng(tree_.file("help picture.png"), 320, 240));
    ASSERT_TRUE(WritePng(tree_.file("over-image"), 24, 24));
  }
  PublishTree tree_;
};

TEST_P(Goldens, DescrambledDocumentsAreTheGoldenOnesWhole) {
  const Golden& g = GetParam();
  PublishParam p;
  g.make(p, tree_);
  const std::string golden = ReadFileText(std::string(VQ_GOLDEN_DIR) + "/" + g.name + ".xml");
  const std::string bin = tree_.file("out/config_pano1.bin");
  TourConfigWriter(p).WriteFlashConfig(U(bin));
  const std::string flash = VQ::Test::DescrambleFlashConfig(ReadFileText(bin));
  // Done before the assertion on the golden file, so that the document is also kept when that file
  // is missing or empty.
  if (flash != golden) KeepActual(std::string(g.name) + ".xml", flash);
  ASSERT_FALSE(golden.empty()) << "no golden file " << g.name;
  EXPECT_EQ(flash, golden);
  EXPECT_EQ(flash.substr(flash.size() - 7), "</Root>") << "no line end after the root";

  // The HTML5 document is checked against the same golden file with five values exchanged, so
  // whatever else differs between the variants fails the test. The dampSpeed of 20 holds for
  // AllButtons too, although that fixture sets a DragSpeed of 35.
  std::string html5_golden = golden;
  html5_golden = ReplaceLine(html5_golden, "vtEncrypt", "false");
  html5_golden = ReplaceLine(html5_golden, "dampSpeed", "20");
  html5_golden = ReplaceLine(html5_golden, "SceneKind", g.html5_kind);
  html5_golden = ReplaceLine(html5_golden, "sceneBlock", g.html5_block);
  html5_golden = ReplaceLine(html5_golden, "detailInfo", g.html5_detail);
  const std::string js = tree_.file("out/config_pano1.js");
  TourConfigWriter(p).WriteHtml5Config(U(js));
  const std::string html5 = VQ::Test::DescrambleHtml5Config(ReadFileText(js));
  EXPECT_EQ(html5, WithoutLineFeeds(html5_golden));

  // Python's parser takes both as they are.
  const VQ::Test::ChildResult py = VQ::Test::RunPython(
      "import sys, xml.etree.ElementTree as E\n"
      "for t in sys.argv[1:]:\n"
      "    r = E.fromstring(t.encode('utf-8'))\n"
      "    print(r.tag, r.find('SceneSet/Scene/name').text, len(r.findall('.//QHButton')))\n",
      {flash, html5});
  // The parser raises an exception on a document that isn't well formed, and the script then ends
  // with a code other than 0.
  ASSERT_EQ(py.code, 0) << py.err;
  const size_t lf = py.out.find('\n');
  // The script prints one line for each document: root tag, scene name and number of buttons. The
  // first line must equal the rest of the output, so both variants agree on all three.
  EXPECT_EQ(py.out.substr(0, lf + 1), py.out.substr(lf + 1)) << py.out;
  EXPECT_EQ(py.out.rfind("Root pano1 ", 0), 0u) << py.out;
}
INSTANTIATE_TEST_SUITE_P(All, Goldens, ::testing::ValuesIn(kGoldens),
                         [](const auto& i) { return std::string(i.param.name); });

// Each case names only the elements it is about; the whole documents are left to the golden files.
TEST(TourConfig, SceneValuesOfEachVariant) {
  struct Case {
    const char* name;
    PublishParam p;
    Variant variant;
    std::vector<std::pair<std::string, std::string>> elements;
  };
  // A face of 3200 is just above 10000 / pi = 3183.1, the bound in this case's name, and the Flash
  // variant then uses numbered blocks of 512.
  PublishParam cube = Sphere(19200, 3200);
  cube.ProjectionKind = 3;
  PublishParam cylinder = Sphere(9000, 1500);
  cylinder.ProjectionKind = 1;
  cylinder.CroppedHfov = 271;
  PublishParam still = Sphere(3000, 2000);
  still.ProjectionKind = 5;
  PublishParam multi = Sphere(4000, 2000);
  // At 4000 by 2000 the Flash variant would keep a sphere; this setting alone turns it into a cube
  // with blocks.
  multi.Flash.MultiRes = true;
  PublishParam turning = Sphere(4000, 2000);
  // Direction 0 makes the speed negative, so 3 becomes -3. The resume time is given in seconds and
  // written in milliseconds: 7 becomes 7000.
  turning.General.AutoPlayDirection = 0;
  turning.General.PlaySpeed = 3;
  turning.Flash.ResumePlayTime = 7;
  turning.General.ViewerSizeUseSpecify = true;
  // For the cylinder, the three pan values lie 44 below -180, 0 and 180, and 44 is (360 - 271) / 2
  // = 44.5 without its fraction. The field of view is converted from height to width through the
  // tangent of half the angle and the ratio 4 / 3: 30, 75 and 150 degrees high give about 39.32,
  // 91.31 and 157.27 degrees wide.
  const std::vector<Case> cases = {
      {"FlashSphere", Sphere(8000, 4000), Variant::Flash,
       {{"SceneKind", "Sphere"}, {"sceneBlock", "-1"}, {"detailInfo", "8000,4000,8000"},
        {"vtEncrypt", "true"}, {"dampSpeed", "20"}, {"speed", "3"}, {"bgSound", ""},
        {"playSceneTimer", "3000"}, {"isMainWindowFullScreen", "true"}}},
      {"Html5Sphere", Sphere(8000, 4000), Variant::Html5,
       {{"SceneKind", "Cube"}, {"sceneBlock", "5"}, {"detailInfo", "15276,2546,512"},
        {"vtEncrypt", "false"}}},
      {"FlashCubeTallerThan10000OverPi", cube, Variant::Flash,
       {{"SceneKind", "Cube"}, {"sceneBlock", "6"}, {"detailInfo", "19200,3200,512"}}},
      {"FlashCylinder", cylinder, Variant::Flash,
       {{"SceneKind", "Cylindrical"}, {"minPan", "-224.000000"}, {"pan", "-44.000000"},
        {"maxPan", "136.000000"}, {"hfov", "271"}, {"tilt", "0.000000"}}},
      {"FlashStillImage", still, Variant::Flash,
       {{"SceneKind", "StillImage"}, {"detailInfo", "3000,2000,3000"}}},
      {"FlashMultiResOnRequest", multi, Variant::Flash,
       {{"SceneKind", "Cube"}, {"sceneBlock", "3"}, {"detailInfo", "4000,2000,512"}}},
      // 75 degrees high in a 640 x 480 viewer are 91.31 degrees wide.
      {"HorizontalFieldOfView", Sphere(4000, 2000), Variant::Flash,
       {{"fov", "91.308512"}, {"minFov", "39.320121"}, {"maxFov", "157.274169"}}},
      {"TurningTheOtherWay", turning, Variant::Flash,
       {{"speed", "-3"}, {"playSceneTimer", "7000"}, {"isMainWindowFullScreen", "false"},
        {"scaleWidth", "false"}, {"scaleHeight", "false"}, {"bounds", "0,0,640,480"}}},
  };
  for (const Case& c : cases) {
    // Names the case in each failure message, since many cases check the same elements.
    SCOPED_TRACE(c.name);
    const wxString doc = Build(c.p, c.variant);
    for (const auto& [element, value] : c.elements) EXPECT_EQ(Element(doc, element), value) << element;
  }
}

TEST(TourConfig, WithoutResumeThePlaySceneTimerLineKeepsOnlyItsIndentation) {
  PublishParam p = Sphere(4000, 2000);
  p.Flash.AutoResume = false;
  const std::string doc = Build(p, Variant::Flash).utf8_string();
  EXPECT_EQ(doc.find("playSceneTimer"), std::string::npos);
  // The element is gone but its line stays, with its two tabs, between the context menu and
  // dampSpeed. Documents are compared whole, so dropping the empty line would count as a change.
  EXPECT_NE(doc.find("</ContextMenu>\n\t\t\n\t\t<dampSpeed>"), std::string::npos) << doc;
}

TEST(TourConfig, NodesOfButtonsWithoutTheirFiles) {
  PublishTree tree;
  PublishParam p = Sphere(4000, 2000);
  ControlButtonSet& b = p.General.ControlButtons;
  b.PrintBtn.IsCreate = true;
  // A name without an extension keeps a bare dot, "print_normal.", whereas the images left at
  // their defaults end in ".png".
  b.PrintBtn.DefaultImagePath.Normal = "/pics/btn";
  b.SoundBtn.IsCreate = true;
  b.HelpBtn.IsCreate = true;
  b.Toolbar.IsCreate = true;
  b.Toolbar.ToolbarFile = "/gone/bar.swf";
  TourConfigWriter w(p);
  // Fills the node members as well as the document, so it has to run before they are read below.
  w.BuildDocument(Variant::Flash);
  EXPECT_EQ(Element(w.PrintButtonNode, "normalImg"), "images_pano1/print_normal.");
  EXPECT_EQ(Element(w.PrintButtonNode, "overImg"), "images_pano1/print_over.png");
  // With no sound file set, the action keeps the folder with nothing after it.
  EXPECT_EQ(Element(w.SoundButtonNode, "action"), "playPauseBgSound(sounds/,true)");
  // The size comes from the help picture; with no picture the bounds are all zero and the document
  // is still built.
  EXPECT_EQ(Element(w.HelpWindowNode, "bounds"), "0,0,0,0");
  EXPECT_EQ(Element(w.HelpWindowNode, "bgImg"), "images_pano1/help_source.");
  EXPECT_EQ(Element(w.ToolbarNode, "bounds"), "0,0,0,0");
  // The toolbar's path is made from the file's name alone, so it is written even though the file
  // can't be read and its bounds are zero.
  EXPECT_EQ(Element(w.ToolbarNode, "path"), "resources/bar.swf");
  // Buttons that aren't created leave their nodes empty, and nothing of the map viewer gets into
  // the document.
  EXPECT_TRUE(w.MapNode.empty());
  EXPECT_TRUE(w.MapButtonNode.empty());
  EXPECT_TRUE(w.MapContainerNode.empty());
  EXPECT_TRUE(w.EmailButtonNode.empty());
  EXPECT_EQ(w.Document.Find("GoogleMap"), wxNOT_FOUND);
}

// Values with markup characters stay text, for Python's parser in both variants.
TEST(TourConfig, ValuesWithMarkupCharactersReadBackUnchanged) {
  PublishTree tree;
  PublishParam p = Sphere(4000, 2000);
  // Holds all five characters that XML treats specially. As the tour's file name it turns up both
  // in the scene's name and in the name of the image archive.
  const std::string nasty = "a&<>\"'b";
  p.Format.FileName = U(nasty);
  p.VersionText = U("7 & <8>");
  p.Flash.WebLink = U("https://tours.example.org/?a=1&b='2'");
  ControlBtnEmail& mail = p.General.ControlButtons.EmailBtn;
  mail.IsCreate = true;
  mail.EmailAddress = U("x&y<z>@example.org");
  ControlBtnMap& map = p.General.ControlButtons.MapBtn;
  map.IsCreate = true;
  map.MapSettings.APIKey = U("k\"e'y<&>");
  // If this were written without escaping, it would close its element and add another one, and the
  // value read back would be different.
  map.MapSettings.MapName = U("</mapName><evil/>");
  // The e-mail button's action is itself an XML document stored as text, so the script parses it a
  // second time. The address in it must therefore be escaped twice to come back unchanged.
  const std::string script =
      "import sys, xml.etree.ElementTree as E\n"
      "r = E.fromstring(open(sys.argv[1], 'rb').read())\n"
      "s = r.find('System')\n"
      "mail = E.fromstring(r.find('.//QHButton[name=\"EmailBtn\"]/action').text)\n"
      "for v in [r.find('SceneSet/Scene/name').text, s.find('builderSN').text,\n"
      "          s.find('ContextMenu/MenuItem/name').text, s.find('ContextMenu/MenuItem/action').text,\n"
      "          s.find('mapName').text, r.find('.//QHGoogleMapViewer/apiKey').text,\n"
      "          mail.find('address').text, r.find('System/resFilePath').text]:\n"
      "    sys.stdout.write(v + '\\n')\n";
  // One line for each value, in the order of the list in the script. The web link appears twice,
  // as the menu item's name and inside its linkURL action.
  const std::string want = nasty + "\n7 & <8>\nhttps://tours.example.org/?a=1&b='2'\n"
                           "linkURL(https://tours.example.org/?a=1&b='2')\n</mapName><evil/>\n"
                           "k\"e'y<&>\nx&y<z>@example.org\nimages_" + nasty + ".zip\n";
  for (const Variant v : {Variant::Flash, Variant::Html5}) {
    SCOPED_TRACE(v == Variant::Flash ? "Flash" : "HTML5");
    const std::string path = tree.file(v == Variant::Flash ? "out/c.bin" : "out/c.js");
    TourConfigWriter w(p);
    v == Variant::Flash ? w.WriteFlashConfig(U(path)) : w.WriteHtml5Config(U(path));
    const std::string doc = v == Variant::Flash ? VQ::Test::DescrambleFlashConfig(ReadFileText(path))
                                                : VQ::Test::DescrambleHtml5Config(ReadFileText(path));
    // The document reaches Python as a file, which the script opens in binary mode, so the parser
    // sees the very bytes that were descrambled.
    ASSERT_TRUE(VQ::Test::WriteFileText(tree.file("out/plain.xml"), doc));
    const VQ::Test::ChildResult py = VQ::Test::RunPython(script, {tree.file("out/plain.xml")});
    ASSERT_EQ(py.code, 0) << py.err << doc;
    EXPECT_EQ(py.out, want);
  }
}

TEST(TourConfig, AWebLinkThatIsNoWebAddressIsLeftOut) {
  PublishParam p = Sphere(4000, 2000);
  p.Flash.WebLink = "javascript:alert(1)";
  const wxString doc = Build(p, Variant::Flash);
  // An empty text is not the "(none)" of a missing element: the menu item stays in the document,
  // with its name and action blank.
  EXPECT_EQ(Element(doc, "name"), "");
  EXPECT_EQ(Element(doc, "action"), "");
}

TEST(TourConfig, AFileThatCannotBeWrittenThrowsAndNothingIsScrambled) {
  VQ::Test::TempDir dir;
  // The folders in this path don't exist, so opening the file for writing fails.
  const std::string path = dir.file("no/such/folder/config_pano1.bin");
  try {
    TourConfigWriter(Sphere(4000, 2000)).WriteFlashConfig(U(path));
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    // The message carries the path as the caller gave it, so the text is compared whole.
    EXPECT_EQ(std::string(e.what()), "create config file " + path + " error");
  }
}

}  // namespace
