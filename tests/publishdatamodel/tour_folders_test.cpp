// The tour folders a run writes, read back with independent tools: the inventory per kind,
// zips through Python's zipfile, scene heads through the test support's descrambler, the
// file-size list, button image names, hint JPEGs through ImageMagick, and the failures for
// missing files.
#include <gtest/gtest.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "publishdatamodel/process/hint_image.h"
#include "publishdatamodel/process/publish_process.h"
#include "run_helpers.h"
#include "support/child_process.h"
#include "support/config_descrambler.h"
#include "support/publish_run.h"
#include "support/temp_dir.h"
#include "support/zip_lister.h"

#ifndef VQ_IDENTIFY
#error "the test needs ImageMagick's identify"
#endif

namespace {

using RunHelpers::Exists;
using RunHelpers::IsFolder;
using RunHelpers::Names;
using RunHelpers::Publish;
using RunHelpers::Tree;
using RunHelpers::U;
using Set = std::set<std::string>;
using VQ::Test::FakeSceneCreator;
using VQ::Test::PublishWorld;
using VQ::Test::ReadFileText;
using VQ::Test::WriteFileText;

// Settings with every control button, the tool bar, a sound, a loading background, the custom
// loading bar, a help picture, the Bing map viewer and the autorun file.
PublishParam Full(const PublishWorld& w) {
  // The settings start from the world's defaults, and the files named below are created first
  // because publishing copies them from the user folder.
  PublishParam p = w.Settings();
  ViewerSettings& g = p.General;
  WriteFileText(w.user() + "/theme.mp3", "sound bytes");
  // The inner dot is there for the name cleaning: the inventories expect this file as
  // "back_ground.png".
  WriteFileText(w.user() + "/back.ground.png", "background bytes");
  WriteFileText(w.user() + "/guide.png", "help picture");
  g.SoundFilePath = U(w.user() + "/theme.mp3");
  g.LoadingWndSettings.BackgroundImgPath = U(w.user() + "/back.ground.png");
  g.LoadingWndSettings.ProgressBarType = 2;
  ControlButtonSet& b = g.ControlButtons;
  b.Toolbar.IsCreate = true;
  // The element type is spelled out because the buttons are of different classes; a bare braced
  // list of their addresses would have no common type to deduce.
  for (ControlButton* button : std::initializer_list<ControlButton*>{
           &b.PrintBtn, &b.EmailBtn, &b.HelpBtn, &b.SoundBtn, &b.MapBtn}) {
    button->IsCreate = true;
    // An empty hint text produces no image, so the text is what makes the "_hint.jpg" files
    // appear.
    button->Hint.Text = "Hint";
  }
  // The sound button has two states and so two hints; this second text gives "sound_hint1.jpg".
  b.SoundBtn.SwitchedHint.Text = "Pause";
  // The picture is published under a fixed name with its own extension, so "guide.png" is expected
  // as "help_source.png".
  b.HelpBtn.SourceFile = U(w.user() + "/guide.png");
  b.MapBtn.MapSettings.MapName = "bing";
  p.Format.CreateAutoRun = true;
  return p;
}

// Returns the entry names as a set, so the order inside the zip does not matter to the callers.
// Entries must be stored without compression. The checks are non-fatal, so a bad zip still yields
// a set and the caller's comparison adds its own message.
Set ZipEntries(const std::string& zip) {
  const auto listing = VQ::Test::ListZip(zip);
  EXPECT_TRUE(listing.opened) << zip << ": " << listing.problem;
  EXPECT_EQ(listing.problem, "") << zip;
  for (const auto& e : listing.entries) EXPECT_TRUE(e.stored) << e.name;
  const auto names = VQ::Test::ZipNames(listing);
  return Set(names.begin(), names.end());
}

// The button images of the full settings, with the default images' ".png".
Set ButtonImages(const std::string& prefix) {
  // Gives 28 names: four kinds with three states and a hint make 16, the sound button adds six
  // state images and two hints, then come the help picture and three map close images. The prefix
  // lets the same list serve zip entries and loose files.
  Set s;
  for (const char* kind : {"print", "email", "help", "map"}) {
    for (const char* state : {"normal", "over", "down"}) {
      s.insert(prefix + kind + "_" + state + ".png");
    }
    s.insert(prefix + kind + "_hint.jpg");
  }
  for (const char* state : {"normal", "over", "down"}) {
    for (const char* n : {"0", "1"}) s.insert(prefix + "sound_" + state + n + ".png");
  }
  s.insert(prefix + "sound_hint0.jpg");
  s.insert(prefix + "sound_hint1.jpg");
  s.insert(prefix + "help_source.png");
  for (const char* n : {"0", "1", "2"}) s.insert(prefix + "map_close" + n + ".png");
  return s;
}

// GoogleTest builds a new fixture for each test, so every test publishes into a world of its own
// and finds no output of another test.
class TourFolders : public ::testing::Test {
 protected:
  // Overwrites the three format switches in the caller's settings, publishes, and returns the
  // tour's folder, under which "_flash", "_html5" and "_flash_html5" lie. The exit code check is
  // non-fatal because a function that returns a value cannot use the ASSERT macros.
  std::string Run(PublishParam& p, bool flash, bool html5, bool combined = false) {
    p.Format.FlashVr = flash;
    p.Format.html5 = html5;
    p.Format.CombinedPage = combined;
    const auto r = Publish(p, nullptr);
    EXPECT_EQ(r.code, 0) << r.error;
    return world_.out() + "/pano1";
  }
  PublishWorld world_;
};

TEST_F(TourFolders, FlashFolderHoldsItsInventory) {
  PublishParam p = Full(world_);
  const std::string f = Run(p, true, false) + "/_flash";
  // The comparison is of whole sets, so a file too many fails as surely as a missing one. This
  // also means that a new file in the Flash tour needs an entry here.
  EXPECT_EQ(Names(f), (Set{"readme.html", "flashviewer.swf", "swfobject.js", "images_pano1.zip",
                           "resources", "sounds", "map", "autorun.inf", "config_pano1.bin",
                           "scene", "pano1.html", "filesize.txt"}));
  EXPECT_EQ(Names(f + "/resources"), (Set{"back_ground.png", "loading1.swf", "vqflashbar8-0.swf"}));
  EXPECT_EQ(Names(f + "/sounds"), Set{"theme.mp3"});
  EXPECT_EQ(Names(f + "/map"), (Set{"map.swf", "map_resource.zip"}));
  EXPECT_EQ(Names(f + "/scene"), Set{"pano1.jpg"});
  // The map name "bing" selects the viewer "map_bing.swf", which is published under the neutral
  // name "map.swf".
  EXPECT_EQ(ReadFileText(f + "/map/map.swf"),
            ReadFileText(world_.resource() + "/flash/map_bing.swf"));
  // The viewer is renamed on the way: the resource "flashviewerp.swf" becomes the
  // "flashviewer.swf" that the page loads.
  EXPECT_EQ(ReadFileText(f + "/flashviewer.swf"),
            ReadFileText(world_.resource() + "/flash/flashviewerp.swf"));
  // The entries carry the folder name inside the zip, so unpacking it would give the same
  // "images_pano1" folder that the HTML5 tour has loose.
  EXPECT_EQ(ZipEntries(f + "/images_pano1.zip"), ButtonImages("images_pano1/"));
  EXPECT_EQ(ZipEntries(f + "/map/map_resource.zip"),
            (Set{"map_resource/map_marker0.png", "map_resource/map_marker1.png",
                 "map_resource/map_marker2.png"}));
  EXPECT_EQ(ReadFileText(f + "/autorun.inf"), "[autorun]\nshellexecute=pano1.html");
}

TEST_F(TourFolders, Html5FolderHoldsItsInventoryPlain) {
  PublishParam p = Full(world_);
  const std::string h = Run(p, false, true) + "/_html5";
  EXPECT_EQ(Names(h), (Set{"autorun.inf", "pano1.html", "readme.html", "javascript", "style",
                           "images_pano1", "resources", "sounds", "map", "scene",
                           "config_pano1.js"}));
  // Tree goes down into sub-folders and marks folders with a trailing slash, so this compares the
  // names at all depths with the resource folder; file contents are not compared.
  EXPECT_EQ(Tree(h + "/javascript"), Tree(world_.resource() + "/html5/javascript"));
  EXPECT_EQ(Names(h + "/style"), (Set{"toolbar", "scene_loading.gif"}));
  EXPECT_EQ(Tree(h + "/style/toolbar"), Tree(world_.resource() + "/html5/toolbar"));
  // No tool bar, no custom bar: the HTML5 viewer takes neither.
  EXPECT_EQ(Names(h + "/resources"), Set{"back_ground.png"});
  Set images;
  // The folder name is put in front so that the loose files can be held against the list used for
  // the zip entries of the Flash tour.
  for (const std::string& n : Names(h + "/images_pano1")) images.insert("images_pano1/" + n);
  EXPECT_EQ(images, ButtonImages("images_pano1/"));
  EXPECT_EQ(Tree(h + "/map"), (Set{"map_resource/", "map_resource/map_marker0.png",
                                   "map_resource/map_marker1.png",
                                   "map_resource/map_marker2.png"}));
  // The HTML5 scene is a folder of files even where the Flash tour of the same settings has the
  // single image "scene/pano1.jpg".
  EXPECT_TRUE(IsFolder(h + "/scene/pano1"));
}

TEST_F(TourFolders, CombinedFolderHoldsBothToursAndThePage) {
  PublishParam p = Full(world_);
  const std::string base = Run(p, true, true, true);
  // The combined folder has its own copies of both tours beside the page that chooses between
  // them, while the separate "_flash" and "_html5" folders remain next to it. The comparisons
  // below read from both places.
  EXPECT_EQ(Names(base + "/_flash_html5"), (Set{"_flash", "_html5", "pano1.html"}));
  EXPECT_EQ(Tree(base + "/_flash_html5/_flash"), Tree(base + "/_flash"));
  EXPECT_EQ(Tree(base + "/_flash_html5/_html5"), Tree(base + "/_html5"));
}

TEST_F(TourFolders, AToursWithoutButtonsHasNoImagesZipAndNoMap) {
  // The world's plain settings ask for none of the extras that Full adds, so each optional file or
  // folder must be absent rather than present and empty.
  PublishParam p = world_.Settings();
  const std::string f = Run(p, true, false) + "/_flash";
  EXPECT_FALSE(Exists(f + "/images_pano1.zip"));
  EXPECT_FALSE(Exists(f + "/images_pano1"));
  EXPECT_FALSE(Exists(f + "/map"));
  EXPECT_FALSE(Exists(f + "/autorun.inf"));
  EXPECT_FALSE(Exists(f + "/sounds"));
  EXPECT_EQ(Names(f + "/resources"), Set{});
}

// The fake creator's plain scene, written once more for comparison.
std::string PlainScene(const PublishParam& p, bool html5) {
  // Static because the returned path is read after this function ends; a local folder object would
  // be gone by then. Both kinds share it, hence the separate "html5" and "flash" sub-folders.
  static VQ::Test::TempDir plain;
  const std::string folder = plain.file(html5 ? "html5" : "flash");
  FakeSceneCreator creator(p, nullptr);
  if (html5) {
    creator.CreateHtml5Scene(U(folder));
  } else {
    creator.CreateFlashScene(U(folder));
  }
  return folder;
}

// The scrambled head undone as the viewer does it, and the rest untouched.
void ExpectScrambledHead(const std::string& published, const std::string& plain) {
  const std::string got = ReadFileText(published), want = ReadFileText(plain);
  // The cuts at byte 100 below need at least that many bytes: begin() + 100 past the end would be
  // undefined. These two checks are therefore fatal, and the second passes the same guarantee on
  // to the published file.
  ASSERT_GT(want.size(), 100u) << plain;
  ASSERT_EQ(got.size(), want.size()) << published;
  // Only bytes 0 to 99 are scrambled, and the length does not change. Undoing the head must give
  // back the plain bytes, and everything from byte 100 on must match without any undoing.
  const std::vector<unsigned char> head(got.begin(), got.begin() + 100);
  const std::vector<unsigned char> undone = VQ::Test::UnscrambleConfigBlocks(head);
  EXPECT_EQ(std::string(undone.begin(), undone.end()), want.substr(0, 100)) << published;
  EXPECT_NE(got.substr(0, 100), want.substr(0, 100)) << published;
  EXPECT_EQ(got.substr(100), want.substr(100)) << published;
}

TEST_F(TourFolders, FlashSceneHeadsAreScrambledExceptThePreview) {
  PublishParam single = world_.Settings();
  const std::string f = Run(single, true, false) + "/_flash/scene";
  ExpectScrambledHead(f + "/pano1.jpg", PlainScene(single, false) + "/pano1.jpg");

  // A second world keeps the tiled tour apart from the single image published above, as both are
  // called "pano1".
  PublishWorld tiles_world;
  PublishParam tiles = tiles_world.Settings(1810);  // side 576: two levels
  tiles.Flash.MultiRes = true;
  // One run writes both tours, so the same settings show scrambled Flash tiles and untouched HTML5
  // tiles.
  tiles.Format.FlashVr = true;
  tiles.Format.html5 = true;
  ASSERT_EQ(Publish(tiles, nullptr).code, 0);
  const std::string t = tiles_world.out() + "/pano1/_flash/scene/pano1";
  const std::string plain = PlainScene(tiles, false) + "/pano1";
  const Set names = Names(t);
  // Two levels of tiles plus the preview image. The count keeps the loop below from passing on a
  // folder with too few files.
  EXPECT_EQ(names.size(), FakeSceneCreator::TileCount(2) + 1u);
  for (const std::string& n : names) {
    // The preview is the one file in the tile folder that must be byte for byte the creator's own;
    // any other name goes through the head check.
    if (n == "preview.jpg") {
      EXPECT_EQ(ReadFileText(t + "/" + n), ReadFileText(plain + "/" + n));
    } else {
      ExpectScrambledHead(t + "/" + n, plain + "/" + n);
    }
  }
  // The HTML5 tiles stay as the creator wrote them.
  const std::string h = tiles_world.out() + "/pano1/_html5/scene/pano1";
  const std::string plain_h = PlainScene(tiles, true) + "/pano1";
  EXPECT_EQ(Names(h), Names(plain_h));
  for (const std::string& n : Names(h)) {
    EXPECT_EQ(ReadFileText(h + "/" + n), ReadFileText(plain_h + "/" + n)) << n;
  }
}

TEST_F(TourFolders, AShortFileHasOnlyItsOwnBytesScrambled) {
  const std::string file = world_.file("short.jpg");
  // The text is exactly 40 bytes long, so the whole file is head: the scrambling must stop at the
  // end of the file instead of at byte 100.
  const std::string bytes = "forty bytes of a file shorter than 100..";
  WriteFileText(file, bytes);
  ASSERT_TRUE(PublishProcess::ScrambleFileHead(U(file)));
  const std::string got = ReadFileText(file);
  // An unchanged size shows that the file was not padded to a full 100 bytes.
  ASSERT_EQ(got.size(), bytes.size());
  const auto undone =
      VQ::Test::UnscrambleConfigBlocks(std::vector<unsigned char>(got.begin(), got.end()));
  EXPECT_EQ(std::string(undone.begin(), undone.end()), bytes);
  // A file that is not there is reported by the return value, not by an exception.
  EXPECT_FALSE(PublishProcess::ScrambleFileHead(U(world_.file("missing.jpg"))));
}

// The lines of "filesize.txt": each a path with backslashes, "|", the size, CRLF.
std::vector<std::pair<std::string, long>> SizeLines(const std::string& text) {
  // A line such as "scene\pano1.jpg|5120" followed by CRLF becomes the pair of "scene\pano1.jpg"
  // and 5120. The order of the lines is kept, because the caller checks it.
  std::vector<std::pair<std::string, long>> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "a line without CRLF";
    // The expectation above does not stop the function, so the loop has to be left here: npos + 2
    // wraps round to 1, and the search would start again near the beginning of the text.
    if (end == std::string::npos) break;
    const std::string line = text.substr(at, end - at);
    // The last bar is the separator, so a bar within a file name would stay part of the path.
    const size_t bar = line.rfind('|');
    lines.emplace_back(line.substr(0, bar), std::stol(line.substr(bar + 1)));
    at = end + 2;
  }
  return lines;
}

TEST_F(TourFolders, FileSizeListNamesEveryFileBreadthFirst) {
  struct Case {
    const char* name;
    int width;
    bool multires;
  };
  // The first case publishes the scene as one image, the second as tiles, since the list writes
  // their paths differently.
  for (const Case& c : {Case{"single image", 4000, false}, Case{"tiles", 1810, true}}) {
    SCOPED_TRACE(c.name);
    PublishWorld world;
    PublishParam p = Full(world);
    p.PanoWidth = c.width;
    // The height follows the width at 2:1, so 1810 gives 905.
    p.PanoHeight = c.width / 2;
    p.Flash.MultiRes = c.multires;
    p.Format.FlashVr = true;
    ASSERT_EQ(Publish(p, nullptr).code, 0);
    const std::string f = world.out() + "/pano1/_flash";
    const std::string text = ReadFileText(f + "/filesize.txt");
    // The list must not begin with a UTF-8 byte order mark, which would otherwise become part of
    // the first path.
    ASSERT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
    Set listed;
    // Turns true at the first path with a backslash. From then on a path without one is a failure,
    // which holds the files of the tour's root ahead of those in sub-folders.
    bool deeper = false;
    for (const auto& [path, size] : SizeLines(text)) {
      // The listed path is turned back into a real one under the tour folder. With tiles,
      // "pano1\0_0_0_0.jpg" becomes "pano1/0_0_0_0.jpg" and then "scene/pano1/0_0_0_0.jpg"; the
      // set needs this form to match the names from Tree.
      std::string rel = path;
      for (char& ch : rel) {
        if (ch == '\\') ch = '/';
      }
      // Tiles are listed without their scene part.
      if (c.multires && rel.rfind("pano1/", 0) == 0) rel = "scene/" + rel;
      EXPECT_EQ(size, static_cast<long>(ReadFileText(f + "/" + rel).size())) << path;
      listed.insert(rel);
      if (path.find('\\') != std::string::npos) deeper = true;
      EXPECT_FALSE(deeper && path.find('\\') == std::string::npos) << path << " after a sub-folder";
    }
    Set files;
    for (const std::string& e : Tree(f)) {
      // Folders, which end in a slash, have no line of their own, and the list does not name
      // itself.
      if (e.back() != '/' && e != "filesize.txt") files.insert(e);
    }
    // Equality works both ways: a published file missing from the list fails, and so does a listed
    // path that was not published.
    EXPECT_EQ(listed, files);
    if (c.multires) {
      // Checked on the raw text, because the loop above has already put the scene part back into
      // the paths it compares.
      EXPECT_NE(text.find("pano1\\0_0_0_0.jpg|"), std::string::npos);
      EXPECT_EQ(text.find("scene\\"), std::string::npos);
    } else {
      EXPECT_NE(text.find("scene\\pano1.jpg|"), std::string::npos);
    }
  }
}

TEST_F(TourFolders, ButtonImagesKeepTheirSourceExtension) {
  PublishParam p = world_.Settings();
  WriteFileText(world_.user() + "/btn.PNG", "png bytes");
  WriteFileText(world_.user() + "/over", "no extension");
  ControlBtnPrint& print = p.General.ControlButtons.PrintBtn;
  print.IsCreate = true;
  // The three states show three rules. "btn.PNG" keeps its upper-case extension, "over" has none
  // and ends in a bare dot as "print_over.", and the down state, left unset, takes the default
  // image with ".png". No hint file is expected, as no hint text is set.
  print.DefaultImagePath.Normal = U(world_.user() + "/btn.PNG");
  print.DefaultImagePath.Over = U(world_.user() + "/over");
  const std::string h = Run(p, false, true) + "/_html5/images_pano1";
  EXPECT_EQ(Names(h), (Set{"print_normal.PNG", "print_over.", "print_down.png"}));
  EXPECT_EQ(ReadFileText(h + "/print_normal.PNG"), "png bytes");
}

TEST_F(TourFolders, MissingUserFilesFailOrAreLeftOutByTheirRole) {
  // A sound that is not there: no sounds folder, no failure.
  PublishParam quiet = world_.Settings();
  // The run must still end with code 0, which Run checks; the missing sound just leaves its folder
  // out.
  quiet.General.SoundFilePath = U(world_.user() + "/gone.mp3");
  EXPECT_FALSE(Exists(Run(quiet, true, false) + "/_flash/sounds"));

  // A loading background that is not there fails the copy, naming both ends.
  PublishWorld world;
  PublishParam p = world.Settings();
  p.General.LoadingWndSettings.BackgroundImgPath = U(world.user() + "/gone.png");
  p.Format.FlashVr = true;
  const auto r = Publish(p, nullptr);
  // The failure comes back as a code and a text instead of an exception. The target path in the
  // text ends in the cleaned file name, which for "gone.png" is the same as the source name.
  EXPECT_EQ(r.code, -2);
  EXPECT_EQ(r.error, "copy file " + world.user() + "/gone.png to " + world.out() +
                         "/pano1/_flash/resources/gone.png failed");
}

// ImageMagick's view of one image: "W H" and the colour of a pixel.
std::string Identify(const std::string& file, const std::string& format) {
  const auto r = VQ::Test::RunChild({VQ_IDENTIFY, "-format", format, file}, {}, 30000);
  EXPECT_EQ(r.code, 0) << r.err;
  return r.out;
}

// A one-pixel red border on every side, and inside it a white ground with dark text, whatever
// font the face name resolves to: glyphs may reach any row or column inside the border.
void ExpectBorderGroundAndText(const std::string& file) {
  wxImage image;
  {
    wxLogNull quiet;  // the failure below says it
    ASSERT_TRUE(image.LoadFile(U(file), wxBITMAP_TYPE_JPEG)) << file;
  }
  const int w = image.GetWidth(), h = image.GetHeight();
  // At least five pixels each way leave an inside of three by three or more, so the counts below
  // have something to count and no side is empty when its mean is taken.
  ASSERT_GT(w, 4);
  ASSERT_GT(h, 4);
  struct Side {
    const char* name;
    int x0, y0, dx, dy, n;
  };
  // Each side is a start point, a step and a number of pixels. For the right side x stays at w - 1
  // while y runs from 0 to h - 1. A corner belongs to two sides.
  const Side sides[] = {{"top", 0, 0, 1, 0, w},
                        {"bottom", 0, h - 1, 1, 0, w},
                        {"left", 0, 0, 0, 1, h},
                        {"right", w - 1, 0, 0, 1, h}};
  for (const Side& side : sides) {
    // JPEG smears a line one pixel wide into its neighbours; its mean stays red.
    double r = 0, g = 0, b = 0;
    for (int k = 0; k < side.n; ++k) {
      const int x = side.x0 + k * side.dx, y = side.y0 + k * side.dy;
      r += image.GetRed(x, y);
      g += image.GetGreen(x, y);
      b += image.GetBlue(x, y);
    }
    // The test is on how far red leads the other two channels on average, so neither a white nor a
    // black edge can pass: their lead is about 0.
    EXPECT_GT((r - g) / side.n, 60) << side.name;
    EXPECT_GT((r - b) / side.n, 60) << side.name;
  }
  long dark = 0, ground = 0;
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x) {
      // A pixel is dark when its brightest channel is below 80 and ground when its darkest is
      // above 200. Red that has bled inwards from the border, say 230, 60, 60, is neither, so it
      // cannot be mistaken for text or ground.
      const int lo = std::min({image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)});
      const int hi = std::max({image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)});
      dark += hi < 80;
      ground += lo > 200;
    }
  const long inside = long(w - 2) * (h - 2);
  EXPECT_GT(dark, 0) << "no text inside the border";
  // Text covers a small part of its own extent; the rest is the ground.
  EXPECT_GT(ground, inside / 3) << ground << " of " << inside << " pixels white";
}

TEST_F(TourFolders, HintImagesAreTheTextsSizePlusTheirBorderDrawnOffTheGuiThread) {
  PublishParam p = world_.Settings();
  ControlBtnPrint& print = p.General.ControlButtons.PrintBtn;
  print.IsCreate = true;
  print.Hint.Text = "Print this tour";
  // Red, white and black are far enough apart to be told from each other after JPEG compression;
  // the pixel check relies on exactly these three.
  print.Hint.BorderColor = wxColour(255, 0, 0);
  print.Hint.BackgroundColor = wxColour(255, 255, 255);
  print.Hint.TextColor = wxColour(0, 0, 0);
  p.Format.html5 = true;
  // On a thread of its own, as on the publish job's executer.
  RunHelpers::RunResult r;
  // The lambda writes r by reference, so r may be read only after the join. The join also has to
  // come before the thread object is destroyed, which would otherwise end the program.
  std::thread job([&] { r = Publish(p, nullptr); });
  job.join();
  ASSERT_EQ(r.code, 0) << r.error;
  const std::string hint = world_.out() + "/pano1/_html5/images_pano1/print_hint.jpg";

  double w = 0, h = 0;
  wxImage probe(1, 1);
  // The expected size is measured here instead of written down, since it depends on the fonts
  // installed. Face, point size and text must match those of the published hint.
  std::unique_ptr<wxGraphicsContext> measure(wxGraphicsContext::Create(probe));
  measure->SetFont(wxFont(wxFontInfo(10).FaceName("Arial")), *wxBLACK);
  measure->GetTextExtent("Print this tour", &w, &h);
  // Guards the comparison below: a text extent near zero would mean that no usable font was found.
  ASSERT_GT(w, 20);
  std::ostringstream size;
  // Fractions are rounded up so that no glyph is cut, then one pixel of border is added on both
  // sides. An extent of 95.2 by 15.4 gives 98 by 18.
  size << static_cast<int>(std::ceil(w)) + 2 << " " << static_cast<int>(std::ceil(h)) + 2;
  EXPECT_EQ(Identify(hint, "%m %w %h"), "JPEG " + size.str());
  ExpectBorderGroundAndText(hint);
}

TEST(HintImage, EmptyTextWritesNothingAndAnUnwritableFileThrows) {
  VQ::Test::TempDir dir;
  const wxFont font(wxFontInfo(10).FaceName("Arial"));
  // With no text there is no image to size, so the call returns without creating a file and
  // without throwing.
  CreateHintImage("", font, *wxBLACK, *wxBLACK, *wxWHITE, U(dir.file("none.jpg")));
  EXPECT_FALSE(Exists(dir.file("none.jpg")));
  try {
    // The folder "no" does not exist, so the file cannot be created. The message names the file
    // alone, without its folder.
    CreateHintImage("Help", font, *wxBLACK, *wxBLACK, *wxWHITE, U(dir.file("no/help_hint.jpg")));
    // Reached only if nothing was thrown; without it a silent success would pass.
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "create hint help_hint.jpg failed");
  }
}

}  // namespace
