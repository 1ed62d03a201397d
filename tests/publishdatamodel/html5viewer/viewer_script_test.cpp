// The HTML5 viewer's script functions, run in headless Chromium on a test page: the C++ side
// writes the cases (configurations scrambled by the engine's own scrambler, a configuration
// with every node kind from the engine's writer, tables of views and placements), the page
// (viewer_units.js) prints what the viewer's functions make of them, and this side compares.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "publishdatamodel/config_scrambler.h"
#include "publishdatamodel/settings_text.h"
#include "publishdatamodel/tour_config_templates.h"
#include "publishdatamodel/tour_config_writer.h"
#include "support/gui.h"
#include "support/headless_browser.h"
#include "support/publish_run.h"
#include "support/temp_dir.h"

#ifndef VQ_VIEWER_UNITS_JS
#error "the build names the script side of these tests"
#endif

namespace {

using VQ::Test::BrowserMissing;
using VQ::Test::PublishWorld;
using VQ::Test::ReadFileText;
using VQ::Test::WriteFileText;

std::string U8(const wxString& s) { return s.utf8_string(); }

// A JavaScript string literal holding `text` (ASCII or UTF-8), safe inside a script element.
std::string JsString(const std::string& text) {
  // The literal is single-quoted, so the quote and the backslash need a backslash of their own,
  // and a line feed would end the literal. The angle brackets and the ampersand become hex
  // escapes, so markup in a case, such as a CDATA section, never appears as markup in the script
  // text.
  std::string out = "'";
  // The loop works on bytes. Those from 0x80 upward fall to the default branch unchanged, so UTF-8
  // sequences stay whole; the page declares utf-8 to read them back.
  for (unsigned char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      case '\n': out += "\\n"; break;
      case '<': out += "\\x3c"; break;
      case '>': out += "\\x3e"; break;
      case '&': out += "\\x26"; break;
      default: out += static_cast<char>(c);
    }
  }
  return out + "'";
}

// The statement the engine writes into config_N.js, assigned to `target` instead.
std::string Assigned(const std::string& target, const std::string& plain) {
  const std::string statement = Html5ConfigStatement(plain);
  const std::string head = "var config = ";
  // This check does not stop the function. If the engine's prefix changes, the test is marked
  // failed, but the cut below still drops the first 13 characters, and a statement shorter than
  // that makes substr throw.
  EXPECT_EQ(statement.compare(0, head.size(), head), 0) << statement.substr(0, 40);
  return target + " = " + statement.substr(head.size()) + "\n";
}

// The UTF-16 code units of UTF-8 text without its line feeds, as viewer_units.js prints them.
std::string Utf16Hex(const std::string& utf8) {
  // The units are built from the UTF-8 bytes by hand, so the expected value does not pass through
  // any of the viewer's code.
  std::u16string units;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The lead byte alone gives the sequence length, and continuation bytes are not checked, so
    // the input must be well-formed UTF-8.
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For C3 A9 the lead gives 3, and the next line makes (3 << 6) | 0x29 = 0xE9,
    // printed as 00e9.
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += static_cast<std::size_t>(n);
    // The restored text has no line feeds, so they are left out here too; otherwise the multi-line
    // XML text could not match.
    if (cp == U'\n') continue;
    if (cp >= 0x10000) {
      // Characters outside the basic plane become a surrogate pair, as in a JavaScript string.
      // U+1F600 less 0x10000 is 0xF600: the upper ten bits, 0x3D, give d83d and the lower ten,
      // 0x200, give de00.
      units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(cp));
    }
  }
  std::string hex;
  // Holds the longest piece, a space, four hex digits and the terminating null.
  char buf[8];
  for (char16_t u : units) {
    std::snprintf(buf, sizeof buf, "%s%04x", hex.empty() ? "" : " ", static_cast<unsigned>(u));
    hex += buf;
  }
  return hex;
}

// Text of a dumped DOM back to plain text.
std::string Unescape(std::string s) {
  // The ampersand entity must stay last. A dumped &amp;lt; stands for the text &lt;, and decoding
  // the ampersand first would let a later pass turn it into a bare bracket.
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", "\xC2\xA0"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) {
    // The search resumes one byte after the replacement starts, so an ampersand just produced is
    // not read again as the start of another entity.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1)) {
      s.replace(at, std::char_traits<char>::length(from), to);
    }
  }
  return s;
}

// Splits the page's output into key and value at the first equals sign of each line, so a value
// may hold more of them, as the address with ?a=1&b= does. Lines without one are skipped, and a
// repeated key keeps its last value.
std::map<std::string, std::string> Lines(const std::string& text) {
  std::map<std::string, std::string> out;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    // The last line counts even when no line feed ends it.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(from, end - from);
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    from = end + 1;
  }
  return out;
}

// Six decimals, for angles compared as text: both sides must print the same digits, which hides
// rounding differences below that precision.
std::string Fixed(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

// Fifteen significant digits without trailing zeros, so 600.0 is written as 600 and 1e5 as 100000.
// It serves both to write numbers into the cases and to build the expected placements, which are
// compared as text.
std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// Settings with every control the configuration can carry.
PublishParam EveryNodeKind(const PublishWorld& world) {
  // The values set here reappear in the model table of the test, so a change on one side needs the
  // matching change on the other.
  PublishParam p = world.Settings(4000);
  ViewerSettings& g = p.General;
  g.ViewerSizeUseSpecify = true;
  g.ViewerSizeWidth = 800;
  g.ViewerSizeHeight = 600;
  // Three triples of least, initial and greatest value: pan -170, 10, 170, then tilt -80, -5, 80,
  // then the vertical field of view 40, 70, 120. The test converts 70 and 120 to horizontal angles
  // before comparing.
  g.ViewParams = {-170, 10, 170, -80, -5, 80, 40, 70, 120};
  // The parentheses are deliberate test input: the configuration is expected to name the file my
  // song _1_.mp3, which then sits inside the parentheses of the playPauseBgSound action.
  g.SoundFilePath = wxString::FromUTF8((world.user() + "/my song (1).mp3").c_str());
  g.SoundLoop = true;
  g.AutoPlayDirection = 0;
  g.PlaySpeed = 5;
  g.DragRotateDirection = 1;
  p.Flash.AutoResume = true;
  // Given here as 4 and expected in the model as a playSceneTimer of 4000.
  p.Flash.ResumePlayTime = 4;
  // The ampersand and angle brackets must survive XML escaping, scrambling and parsing. The
  // address comes back as the first context menu entry and as the link which that entry opens.
  p.Flash.WebLink = "https://example.org/tour?a=1&b=<2>";
  ControlButtonSet& b = g.ControlButtons;
  b.Toolbar.IsCreate = true;
  b.Toolbar.ButtonTicIndex = 6;
  // Steps by two, so the buttons take anchors 0, 2, 4, 6 and 8 in the order of the list. The
  // configuration lists the map button before the sound button, which is why the model has
  // location 8 at index 3 and 6 at index 4.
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
  // The ampersand checks escaping in the configuration; the action must hand it back unescaped.
  b.EmailBtn.EmailAddress = "tours&co@example.org";
  // The size matters: the help window is expected to take its 320 by 240 bounds from this picture.
  wxImage help(320, 240);
  const std::string help_file = world.user() + "/help.png";
  // wxWidgets can save a PNG only with its handler registered. The test for an existing one avoids
  // adding a second.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  EXPECT_TRUE(help.SaveFile(wxString::FromUTF8(help_file.c_str()), wxBITMAP_TYPE_PNG));
  b.HelpBtn.SourceFile = wxString::FromUTF8(help_file.c_str());
  b.HelpBtn.SourceAnchor = 3;
  ControlBtnMap& map = b.MapBtn;
  // Width, height and anchor of the map window, seen in the model as the bounds and location of
  // MapPopupWindow.
  map.ShowWindow = {500, 350, 1};
  map.MapSettings.Longitude = 8.4034;
  map.MapSettings.Latitude = 49.0069;
  map.MapSettings.ZoomLevel = 12;
  map.MapSettings.MapType = 1;
  return p;
}

// The writer's document with one scene hot spot, from the writer's own hot-spot template (the
// engine leaves the scene's hot-spot set empty).
std::string WithSceneHotspot(const std::string& document) {
  // Only the name goes through XmlEscape; the other values are put in as they are and so must hold
  // no XML special characters.
  const wxString hotspot = VQ::Publish::FillTemplate(
      TourConfigTemplates::HotspotTemplate,
      {{"NODE_HOTSPOT_NAME", VQ::Publish::XmlEscape("Door & <hall>")},
       {"NODE_HOTSPOT_BOUNDS", "30.5,-10,40,30"},
       {"NODE_HOTSPOT_HINT", ""},
       {"NODE_HOTSPOT_NORMALIMG", "images_pano1/door0.png"},
       {"NODE_HOTSPOT_OVERIMG", "images_pano1/door1.png"},
       {"NODE_HOTSPOT_PRESSIMG", "images_pano1/door2.png"},
       {"NODE_HOTSPOT_ACTION", "linkURL(https://example.org/next)"}});
  std::string doc = document;
  // The tabs belong to the search text, so this depends on the writer's indentation. If the
  // closing tag is not found, the check below fails and the document goes on without a hot spot,
  // which makes the scene.hotspots keys fail too.
  const std::string end = "\t\t\t</HotspotSet>";
  const std::size_t at = doc.find(end);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) doc.insert(at, U8(hotspot));
  return doc;
}

// Fixture that gives each test an emptied working folder and runs a script of cases in the browser
// there.
class ViewerScript : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty string means a browser was found. Being an ASSERT in SetUp, a missing browser fails
    // the test and keeps its body from running.
    ASSERT_EQ(BrowserMissing(), "");
    dir_ = VQ::Test::TestOutputDir() + "/html5-viewer";
    ::mkdir(dir_.c_str(), 0755);
    dir_ += "/script-units";
    // The folder is removed and made again, so no script or dump of an earlier run can be picked
    // up by this one.
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str()), 0);
  }

  // Writes the page with the cases, runs it and returns its result lines.
  std::map<std::string, std::string> Run(const std::string& cases) {
    // The viewer scripts are copied next to the page, which loads them by bare file name.
    const std::string js = world_.resource() + "/html5/javascript";
    EXPECT_EQ(std::system(("cp '" + js + "/vq_config_tables.js' '" + js + "/load.js' '" + js +
                           "/vq_toolbar.js' '" + VQ_VIEWER_UNITS_JS + "' '" + dir_ + "/'")
                              .c_str()),
              0);
    EXPECT_TRUE(WriteFileText(dir_ + "/cases.js", cases));
    const std::string page = dir_ + "/units.html";
    // Script order matters. The viewer's scripts and then the cases load in the head;
    // viewer_units.js comes last in the body, when the cases are defined and the results element
    // already exists.
    EXPECT_TRUE(WriteFileText(
        page,
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
        "<script src=\"vq_config_tables.js\"></script>\n<script src=\"load.js\"></script>\n"
        "<script src=\"vq_toolbar.js\"></script>\n<script src=\"cases.js\"></script>\n"
        "</head><body><pre id=\"results\"></pre>\n"
        "<script src=\"viewer_units.js\"></script></body></html>\n"));
    const VQ::Test::BrowserRun run = VQ::Test::DumpDom(page);
    EXPECT_TRUE(run.ok) << run.error;
    // Written before the results are examined, so the dumped page is still there to look at when a
    // check below fails.
    WriteFileText(dir_ + "/dom.html", run.dom);
    const auto lines = Lines(Unescape(VQ::Test::ElementText(run.dom, "results")));
    // The message after the check is evaluated only when the check fails, so at() is not called
    // for a key that is absent.
    EXPECT_EQ(lines.count("error"), 0u) << lines.at("error");
    // A script that broke off partway leaves no done line, so a partial result is reported here
    // together with the whole dump.
    EXPECT_EQ(lines.count("done"), 1u) << run.dom;
    return lines;
  }

  // Supplies the resource folder with the viewer's scripts, the user folder for the input files
  // and the base settings.
  PublishWorld world_;
  std::string dir_;
};

// All groups of cases go to the page in one script and one browser run. The page answers with keys
// numbered by position, such as level.3, so the tables here serve twice: first to write the
// inputs, then to look up the answers by the same index.
TEST_F(ViewerScript, FunctionsGiveWhatTheEngineAndTheCubeLayoutAgreeOn) {
  std::string cases = "var VQ_CASES = {texts: []};\n";

  // Configurations scrambled by the engine, restored by the viewer to the last code unit:
  // every block boundary around 26 units, and a text with apostrophes, backslashes, a
  // character outside the basic plane split by the permutation, and line feeds (dropped).
  std::vector<std::string> texts;
  // Lengths one below, at and one above 26, 52 and 78, then 100 within a block and 129 and 130
  // around the fifth boundary; 0 and 1 cover the empty and the shortest text.
  for (int n : {0, 1, 25, 26, 27, 51, 52, 53, 77, 78, 79, 100, 129, 130}) {
    std::string t;
    for (int i = 0; i < n; ++i) {
      // Where both conditions hold the apostrophe wins, as at i = 38. A text starts A, F, K,
      // apostrophe, U, backslash, so every length from 25 up holds both characters that need
      // escaping in the statement.
      t += i % 7 == 3 ? '\'' : i % 11 == 5 ? '\\' : static_cast<char>('A' + (i * 5) % 26);
    }
    texts.push_back(t);
  }
  // The doubled backslashes put a literal \x27 and \' into the text, which must come back as
  // written and not be taken for escapes. It also holds an emoji, the line separator U+2028 and an
  // accented letter.
  texts.push_back("<?xml version=\"1.0\"?>\n<Root>\n\t<name>It's \\x27 a \\' test "
                  "\xF0\x9F\x98\x80 and \xE2\x80\xA8 and caf\xC3\xA9</name>\n</Root>");
  std::string pair_split;
  // The four-byte character stands at i = 12, 25, 38 and 51 among 56 apostrophes, which makes 64
  // UTF-16 code units with four surrogate pairs.
  for (int i = 0; i < 60; ++i) pair_split += i % 13 == 12 ? "\xF0\x9F\x8E\xB2" : "'";
  texts.push_back(pair_split);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    cases += Assigned("VQ_CASES.texts[" + std::to_string(i) + "]", texts[i]);
  }

  // A configuration with every node kind, from the engine's writer.
  PublishParam p = EveryNodeKind(world_);
  TourConfigWriter writer(p);
  // Document is read just below, so it has to be built first.
  writer.BuildDocument(TourConfigWriter::Variant::Html5);
  cases += Assigned("VQ_CASES.tour", WithSceneHotspot(U8(writer.Document)));
  // Holds a space and characters with a meaning in URLs; the tile address checked at the end must
  // have each of them percent-encoded.
  cases += "VQ_CASES.sceneName = " + JsString("a b#c?&%") + ";\n";

  // Views: (hfov, W, H, vfov) with hfov the writer's for the vertical fov at that size.
  struct Fov {
    int w, h;
    double vfov;
  };
  // A common shape, a very wide one, a tall one and an angle near the 180 degree limit, so that
  // swapping width and height or mixing up the two angles shows.
  const Fov fovs[] = {{640, 480, 75}, {800, 300, 90}, {300, 600, 30}, {1920, 1080, 150}};
  cases += "VQ_CASES.fovs = [";
  for (const Fov& f : fovs) {
    // The comma after the last entry is harmless: a trailing comma in a JavaScript array literal
    // adds no element.
    cases += "[" + Number(TourConfigWriter::ViewerHfov(f.w, f.h, f.vfov)) + "," +
             std::to_string(f.w) + "," + std::to_string(f.h) + "," + Number(f.vfov) + "],";
  }
  cases += "];\n";

  struct Place {
    int anchor;
    // W and H are the size of the surrounding area, w and h that of the item placed in it, dx and
    // dy the offset from the anchored position.
    double W, H, w, h, dx, dy;
  };
  // Anchors 12 and -1 lie outside 0 to 8 and are expected to act as anchor 0. The odd sizes with
  // anchor 4 catch early rounding of halves: x = 320.5 - 16.5 - 5 = 299.
  const Place places[] = {{8, 640, 480, 40, 20, 0, 0},  {0, 640, 480, 40, 20, 7, -3},
                          {4, 641, 481, 33, 21, -5, 7}, {5, 800, 600, 24, 24, 12, -4},
                          {12, 640, 480, 40, 20, 3, 4}, {-1, 640, 480, 40, 20, 3, 4},
                          {6, 300, 200, 10, 10, 0, 0}};
  cases += "VQ_CASES.placements = [";
  for (const Place& c : places) {
    cases += "[" + std::to_string(c.anchor) + "," + Number(c.W) + "," + Number(c.H) + "," +
             Number(c.w) + "," + Number(c.h) + "," + Number(c.dx) + "," + Number(c.dy) + "],";
  }
  cases += "];\n";

  // (face pixels on screen, levels) -> level: the coarsest whose face of n(l) x 512 pixels is
  // as large, n(l) = l up to 5 and 2^(l-3) above.
  struct Level {
    double pixels;
    int levels, level;
  };
  // The pairs sit on both sides of a limit: 512 pixels fit level 1, 513 need level 2 with 1024;
  // 2560 fit level 5, 2561 need level 6 with 8 x 512 = 4096. Sizes beyond the finest level stay at
  // that level, and a level count of 0 still gives 1.
  const Level levels[] = {{500, 7, 1},   {512, 7, 1},  {513, 7, 2},  {1024, 7, 2},
                          {1025, 7, 3},  {2560, 7, 5}, {2561, 7, 6}, {4096, 7, 6},
                          {4097, 7, 7},  {1e5, 7, 7},  {3000, 3, 3}, {600, 1, 1},
                          {600, 0, 1}};
  cases += "VQ_CASES.levels = [";
  for (const Level& l : levels) {
    // Only the inputs go to the page; the expected level stays on this side.
    cases += "[" + Number(l.pixels) + "," + std::to_string(l.levels) + "],";
  }
  cases += "];\n";

  struct Link {
    const char* address;
    bool opens;
  };
  // Of these, only full http, https and mailto addresses may open. The refused ones include a
  // script address with a leading space and mixed case, a scheme with no host, and an address that
  // would inherit the page's scheme.
  const Link links[] = {{"https://example.org/a?b=1&c=<2>", true},
                        {"http://example.org", true},
                        {"mailto:tours@example.org", true},
                        {"javascript:alert(1)", false},
                        {" JavaScript:alert(1)", false},
                        {"file:///etc/passwd", false},
                        {"data:text/html,<b>x</b>", false},
                        {"ftp://example.org/", false},
                        {"http://", false},
                        {"//example.org/x", false},
                        {"", false}};
  cases += "VQ_CASES.links = [";
  for (const Link& l : links) cases += JsString(l.address) + ",";
  cases += "];\n";

  struct Action {
    const char* text;
    const char* run;
  };
  // Expected results name the operation and its target. The comma inside a,b.mp3 must not end the
  // path, the inner parentheses of the link must stay in the address, and a CDATA wrapper is
  // removed. Unknown calls, unclosed mail elements and empty text do nothing.
  const Action actions[] = {
      {"print()", "print"},
      {"<![CDATA[popupWindow(windowHelp)]]>", "popup:windowHelp"},
      {"playPauseBgSound(sounds/a,b.mp3,true)", "sound:sounds/a,b.mp3"},
      {"showHidePopupWindow(MapPopupWindow,-1,0,0,1,0,0,500,350)", "togglePopup:MapPopupWindow"},
      {"closePopupWindow(MapPopupWindow,-1,2,0,0)", "closePopup:MapPopupWindow"},
      {"linkURL(https://example.org/(x))", "link:https://example.org/(x)"},
      {"<mailTo><address>a@b.org</address><subject><![CDATA[]]></subject></mailTo>",
       "mail:a@b.org"},
      {"<mailTo><address>broken", "none"},
      {"alert(1)", "none"},
      {"", "none"}};
  cases += "VQ_CASES.actions = [";
  for (const Action& a : actions) cases += JsString(a.text) + ",";
  cases += "];\n";

  const auto got = Run(cases);
  // A key the page did not print yields a marker, so the comparison fails with a readable value.
  // The same marker lets the test assert that a key is absent.
  auto at = [&got](const std::string& key) {
    const auto it = got.find(key);
    return it == got.end() ? std::string("<missing>") : it->second;
  };

  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(at("text." + std::to_string(i)), Utf16Hex(texts[i])) << "text " << i;
  }

  // Keys are paths into the viewer's parsed configuration, with list positions as numbers, and
  // values are their printed text. Only the listed keys are compared, so an additional property in
  // the model does not fail the test.
  const std::map<std::string, std::string> model = {
      {"system.builderSN", "10.03.5436"},
      {"system.bgSound", "sounds/my song _1_.mp3"},
      {"system.soundLoop", "true"},
      {"system.mouseWheel", "true"},
      {"system.fullWindow", "false"},
      {"system.playSceneTimer", "4000"},
      {"system.dampSpeed", "20"},
      {"system.direction", "Backward"},
      {"system.showToolBar", "true"},
      {"system.contextMenu.0.name", "https://example.org/tour?a=1&b=<2>"},
      {"viewer.bounds.w", "800"},
      {"viewer.bounds.h", "600"},
      {"viewer.scaleWidth", "false"},
      {"viewer.scaleHeight", "false"},
      {"buttons.0.name", "PrintBtn"},
      {"buttons.0.type", "Default"},
      {"buttons.0.location", "0"},
      {"buttons.0.bounds.x", "10"},
      {"buttons.0.bounds.y", "-4"},
      {"buttons.0.bounds.w", "24"},
      {"buttons.0.normalImg", "images_pano1/print_normal.png"},
      {"buttons.0.overImg", "images_pano1/print_over.png"},
      {"buttons.0.pressImg", "images_pano1/print_down.png"},
      {"buttons.0.hint", "images_pano1/print_hint.jpg"},
      {"buttons.0.hintTriggerTime", "250"},
      {"buttons.0.hintDisplayTime", "2000"},
      {"buttons.1.name", "EmailBtn"},
      {"buttons.1.location", "2"},
      {"buttons.2.name", "HelpBtn"},
      {"buttons.2.location", "4"},
      {"buttons.2.action", "<![CDATA[popupWindow(windowHelp)]]>"},
      {"buttons.3.name", "MapBtn"},
      {"buttons.3.location", "8"},
      {"buttons.4.name", "SoundBtn"},
      {"buttons.4.type", "Toggle"},
      {"buttons.4.location", "6"},
      {"buttons.4.selectNormalImg", "images_pano1/sound_normal1.png"},
      {"buttons.4.selectOverImg", "images_pano1/sound_over1.png"},
      {"buttons.4.selectPressImg", "images_pano1/sound_down1.png"},
      {"buttons.4.selectHint", "images_pano1/sound_hint1.jpg"},
      {"buttons.4.action", "playPauseBgSound(sounds/my song _1_.mp3,true)"},
      {"windows.0.name", "windowHelp"},
      {"windows.0.location", "3"},
      {"windows.0.bounds.w", "320"},
      {"windows.0.bounds.h", "240"},
      {"windows.0.bgImg", "images_pano1/help_source.png"},
      {"windows.0.hideTitle", "false"},
      {"containers.0.name", "MapPopupWindow"},
      {"containers.0.location", "1"},
      {"containers.0.bounds.w", "500"},
      {"containers.0.bounds.h", "350"},
      {"containers.0.isInitShow", "false"},
      {"containers.0.map.lng", "8.4034"},
      {"containers.0.map.lat", "49.0069"},
      {"containers.0.map.level", "12"},
      {"containers.0.map.initMapType", "1"},
      {"containers.0.buttons.0.name", "CloseMapBtn"},
      {"containers.0.buttons.0.location", "2"},
      {"containers.0.buttons.0.bounds.w", "16"},
      {"containers.0.buttons.0.normalImg", "images_pano1/map_close0.png"},
      {"scene.name", "pano1"},
      {"scene.kind", "Cube"},
      {"scene.levels", "3"},
      {"scene.face", "1273"},
      {"scene.tile", "512"},
      {"scene.pan", "10"},
      {"scene.tilt", "-5"},
      {"scene.minPan", "-170"},
      {"scene.maxPan", "170"},
      {"scene.minTilt", "-80"},
      {"scene.maxTilt", "80"},
      {"scene.speed", "-5"},
      {"scene.hfov", "360"},
      {"scene.hotspots.0.name", "Door & <hall>"},
      {"scene.hotspots.0.bounds.x", "30.5"},
      {"scene.hotspots.0.bounds.y", "-10"},
      {"scene.hotspots.0.bounds.w", "40"},
      {"scene.hotspots.0.normalImg", "images_pano1/door0.png"},
      {"scene.hotspots.0.isInitShow", "true"},
      {"mapHotspots.0.name", "MapMarker"},
      {"mapHotspots.0.bounds.x", "8.4034"},
      {"mapHotspots.0.bounds.y", "49.0069"},
      {"mapHotspots.0.bounds.w", "20"},
      {"mapHotspots.0.bounds.h", "32"},
      {"mapHotspots.0.normalImg", "map_resource/map_marker0.png"},
  };
  for (const auto& [key, value] : model) EXPECT_EQ(at("model." + key), value) << key;
  // The tool-bar SWF container means nothing to the HTML5 viewer: no sixth button.
  EXPECT_EQ(at("model.buttons.5.name"), "<missing>");
  EXPECT_EQ(at("model.containers.1.name"), "<missing>");
  // The configured fields of view are horizontal ones for 800 x 600.
  EXPECT_NEAR(std::stod(at("model.scene.fov")), TourConfigWriter::ViewerHfov(800, 600, 70),
              1e-5);
  EXPECT_NEAR(std::stod(at("model.scene.maxFov")), TourConfigWriter::ViewerHfov(800, 600, 120),
              1e-5);

  // What running each action gives, keyed by button name. CloseMapBtn belongs to the map
  // container, not to the main button list, and menu.0 is the context menu entry.
  const std::map<std::string, std::string> runs = {
      {"PrintBtn", "print"},
      {"EmailBtn", "mail:tours&co@example.org"},
      {"HelpBtn", "popup:windowHelp"},
      {"MapBtn", "togglePopup:MapPopupWindow"},
      {"SoundBtn", "sound:sounds/my song _1_.mp3"},
      {"CloseMapBtn", "closePopup:MapPopupWindow"},
      {"menu.0", "link:https://example.org/tour?a=1&b=<2>"}};
  for (const auto& [name, run] : runs) EXPECT_EQ(at("run." + name), run) << name;
  // The ampersand is encoded in the address as well as in the subject, since a bare one separates
  // fields in a mailto link; spaces become %20.
  EXPECT_EQ(at("mailLink"), "mailto:tours%26co@example.org?subject=a%20b%26c");

  for (std::size_t i = 0; i < std::size(fovs); ++i) {
    const Fov& f = fovs[i];
    // Checks both directions: the writer's horizontal angle must convert back to the vertical one,
    // and the vertical one must give the writer's horizontal angle.
    EXPECT_EQ(at("vfov." + std::to_string(i)), Fixed(f.vfov)) << f.w << "x" << f.h;
    EXPECT_EQ(at("hfov." + std::to_string(i)), Fixed(TourConfigWriter::ViewerHfov(f.w, f.h, f.vfov)))
        << f.w << "x" << f.h;
  }
  for (std::size_t i = 0; i < std::size(places); ++i) {
    const Place& c = places[i];
    // Anchors number a three by three grid row by row, so a % 3 is the column and a / 3 the row,
    // each step moving by half the free space. Anchor 5 for 24 x 24 in 800 x 600 gives x = 2 x 388
    // + 12 = 788 and y = 288 - 4 = 284.
    const int a = c.anchor >= 0 && c.anchor <= 8 ? c.anchor : 0;
    const double x = (a % 3) * (c.W / 2 - c.w / 2) + c.dx;
    const double y = (a / 3) * (c.H / 2 - c.h / 2) + c.dy;
    EXPECT_EQ(at("place." + std::to_string(i)), Number(x) + "," + Number(y)) << "anchor "
                                                                             << c.anchor;
  }
  // One result as a plain literal, so that an error in the formula above cannot hide the same
  // error in the viewer: 2 x (320 - 20) = 600 and 2 x (240 - 10) = 460.
  EXPECT_EQ(at("place.0"), "600,460");
  for (std::size_t i = 0; i < std::size(levels); ++i) {
    EXPECT_EQ(at("level." + std::to_string(i)), std::to_string(levels[i].level))
        << levels[i].pixels << " pixels, " << levels[i].levels << " levels";
  }
  for (std::size_t i = 0; i < std::size(links); ++i) {
    EXPECT_EQ(at("link." + std::to_string(i)), links[i].opens ? "opens" : "refused")
        << links[i].address;
  }
  for (std::size_t i = 0; i < std::size(actions); ++i) {
    EXPECT_EQ(at("action." + std::to_string(i)), actions[i].run) << actions[i].text;
  }
  EXPECT_EQ(at("tile"), "scene/a%20b%23c%3F%26%25/6_5_15_3.jpg");
  EXPECT_EQ(at("supports3d.none"), "false");
  EXPECT_EQ(at("supports3d.page"), "true");
}

}  // namespace
