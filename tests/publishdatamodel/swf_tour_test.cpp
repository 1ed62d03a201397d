// The standalone SWF step of a run and the viewer resources the build installs, read back with
// the test support's SWF reader (zlib) and Python's zlib: the file's header and stage, the
// custom tags before the DoABC tags, the 13 loading parameters, the file table with relative
// paths, what the "_swf" folder keeps, and the failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "publishdatamodel/resources/viewer_stubs.h"
#include "publishdatamodel/tour_file_helpers.h"
#include "run_helpers.h"
#include "support/config_descrambler.h"
#include "support/publish_run.h"
#include "support/python.h"
#include "support/swf_reader.h"

namespace {

using RunHelpers::Exists;
using RunHelpers::Names;
using RunHelpers::Publish;
using RunHelpers::U;
using Set = std::set<std::string>;
using VQ::Test::PublishWorld;
using VQ::Test::ReadFileText;
using VQ::Test::RecordingProgress;
using VQ::Test::WriteFileText;
using Params = std::vector<std::pair<std::string, std::string>>;

// The codes are kept in file order, so a comparison checks the sequence of the tags as well as
// their presence.
std::vector<unsigned> Codes(const VQ::Test::SwfFile& swf) {
  std::vector<unsigned> codes;
  for (const auto& t : swf.tags) codes.push_back(t.code);
  return codes;
}

// Each test gets its own world of folders and settings with the SWF format switched on. The odd
// viewer size, 641 by 481, makes a stage size that is merely carried over from the 640 by 480
// viewer show up.
class SwfTour : public ::testing::Test {
 protected:
  SwfTour() : p_(world_.Settings()) {
    p_.Format.Swf = true;
    p_.General.ViewerSizeWidth = 641;
    p_.General.ViewerSizeHeight = 481;
  }
  // Every control button, the tool bar, a sound, a loading background, the custom loading bar.
  void Full() {
    // The sound and the background are really written, because the run has to pack their bytes
    // into the SWF. The background's name has a second dot, which the tour turns into an
    // underscore: "back_ground.png".
    ViewerSettings& g = p_.General;
    WriteFileText(world_.user() + "/theme.mp3", "sound bytes");
    WriteFileText(world_.user() + "/back.ground.png", "background bytes");
    g.SoundFilePath = U(world_.user() + "/theme.mp3");
    g.LoadingWndSettings.BackgroundImgPath = U(world_.user() + "/back.ground.png");
    // Type 2 is the custom bar. No bar file is set here, so the run falls back to loading1.swf
    // from the resource folder.
    g.LoadingWndSettings.ProgressBarType = 2;
    ControlButtonSet& b = g.ControlButtons;
    b.Toolbar.IsCreate = true;
    b.PrintBtn.IsCreate = true;
    b.PrintBtn.Hint.Text = "Print";
    b.MapBtn.IsCreate = true;
  }
  // Replaces the viewer in this world's resource folder, so it must be called before Publish.
  void InstallViewer(const VQ::ViewerStubs::SwfShape& shape) {
    VQ::ViewerStubs::WriteBytes(world_.resource() + "/flash/flashviewerp.swf",
                                VQ::ViewerStubs::StubSwf(shape));
  }
  // The finished file and the work folder are neighbours in "_swf" and differ only in the
  // extension.
  std::string Swf() const { return world_.out() + "/pano1/_swf/pano1.swf"; }
  std::string Work() const { return world_.out() + "/pano1/_swf/pano1"; }
  VQ::Test::SwfFile Read() const { return VQ::Test::ReadSwf(ReadFileText(Swf())); }

  // Must stay declared before p_: members are initialised in this order, and the constructor takes
  // p_ from world_.Settings().
  PublishWorld world_;
  PublishParam p_;
};

TEST_F(SwfTour, IsOneCompressedFileWithTheTourStage) {
  Full();
  const auto r = Publish(p_, nullptr);
  ASSERT_EQ(r.code, 0) << r.error;
  // The set holds folders too, so this also proves that a successful run removes its work folder.
  EXPECT_EQ(Names(world_.out() + "/pano1/_swf"), Set{"pano1.swf"});
  const VQ::Test::SwfFile swf = Read();
  EXPECT_EQ(swf.signature, "CWS");
  EXPECT_EQ(swf.version, 14);
  // In a compressed SWF the header gives the length after decompression, so it has to match the
  // unpacked data and not the size on disk.
  EXPECT_EQ(swf.declaredLength, swf.length);
  EXPECT_EQ(swf.rectBits, 30u);
  // The stage is measured in twips, 20 to a pixel: 641 * 20 = 12820 and, below, 481 * 20 = 9620.
  EXPECT_EQ(swf.xmax, 12820);
  EXPECT_EQ(swf.ymax, 9620);
  // The rate is an 8.8 fixed-point number: 0x19 in the high byte is 25 frames a second.
  EXPECT_EQ(swf.frameRate, 0x1900u);
  EXPECT_EQ(swf.frameCount, 1u);
  // 69 holds the file attributes, 82 is DoABC, 1 shows the frame and 0 ends the file. The run adds
  // 100, the file table, and 101, the loading parameters, ahead of the code in 82.
  EXPECT_EQ(Codes(swf), (std::vector<unsigned>{69, 100, 101, 82, 1, 0}));

  EXPECT_EQ(VQ::Test::CheckSwfWithPython(Swf()), "");
}

TEST_F(SwfTour, CarriesTheLoadingParametersAndTheToursFiles) {
  Full();
  ASSERT_EQ(Publish(p_, nullptr).code, 0);
  const VQ::Test::SwfFile swf = Read();
  // Stops here on another tag count, since the indexes below rely on the order 69, 100, 101.
  ASSERT_EQ(swf.tags.size(), 6u);
  // The parameters are compared as an ordered list, so their order matters too. The colours are
  // written with alpha first, and the bar's bounds come from the stage of the bar's SWF, not from
  // the standard position.
  EXPECT_EQ(VQ::Test::ReadParamTag(swf.tags[2].body),
            (Params{{"lwImg", "resources/back_ground.png"},
                    {"lwBgColor", "204,255,255,255"},
                    {"lwBarBgColor", "204,45,91,141"},
                    {"lwBarColor", "204,130,170,215"},
                    {"lwBarBounds", "0,0,200,8"},
                    {"lwlocation", "4"},
                    {"lwShowLoadingPercent", "true"},
                    {"lwTextColor", "255,0,0,0"},
                    {"buildSN", "10.03.5436"},
                    {"iniFile", "config_pano1.bin"},
                    {"progressType", "1"},
                    {"swfFile", "resources/loading1.swf"},
                    {"percentType", "0"}}));
  const auto files = VQ::Test::ReadFileTag(swf.tags[1].body);
  ASSERT_FALSE(files.empty());
  // The configuration first, kind 1, named inside the tour; every other file kind 2.
  EXPECT_EQ(files[0].path, "config_pano1.bin");
  EXPECT_EQ(files[0].kind, 1);
  // The configuration is packed in its scrambled form, so the root element can be found only after
  // descrambling.
  EXPECT_NE(VQ::Test::DescrambleFlashConfig(files[0].data).find("<Root>"), std::string::npos);
  Set paths;
  for (size_t i = 1; i < files.size(); ++i) {
    EXPECT_EQ(files[i].kind, 2) << files[i].path;
    EXPECT_NE(files[i].path.front(), '/') << files[i].path;
    paths.insert(files[i].path);
  }
  // Compared as a set, so the order of the files after the configuration is left open.
  EXPECT_EQ(paths, (Set{"scene/pano1.jpg", "resources/back_ground.png", "resources/loading1.swf",
                        "resources/vqflashbar8-0.swf", "sounds/theme.mp3", "images_pano1.zip",
                        "map/map.swf", "map/map_resource.zip"}));
  for (const auto& f : files) {
    if (f.path == "resources/loading1.swf") {
      EXPECT_EQ(f.data, ReadFileText(world_.resource() + "/flash/loading/loading1.swf"));
    }
    if (f.path == "scene/pano1.jpg") {
      EXPECT_NE(f.data.substr(0, 3), "\xFF\xD8\xFF");  // its head scrambled, as in a Flash tour
    }
  }
}

// The parameter progressType is the setting less one: 0, 1 and 2 give -1, 0 and 1. Only the custom
// bar names a SWF and takes its bounds from that file's stage, here 150 by 6; the others use the
// position and size from the settings.
TEST_F(SwfTour, ProgressBarKindsGiveTheirParameters) {
  VQ::ViewerStubs::SwfShape bar;
  bar.width = 150;
  bar.height = 6;
  VQ::ViewerStubs::WriteBytes(world_.user() + "/bar.swf", VQ::ViewerStubs::StubSwf(bar));
  struct Case {
    int type;
    const char* custom;
    const char* progress;
    const char* swf_file;
    const char* bounds;
  };
  const Case cases[] = {{0, "", "-1", "", "10,20,300,12"},
                        {1, "", "0", "", "10,20,300,12"},
                        {2, "/bar.swf", "1", "resources/bar.swf", "0,0,150,6"}};
  for (const Case& c : cases) {
    // A new world for each case keeps the output of one run out of the next. The bar's SWF stays
    // in the fixture's world, which outlives them all.
    PublishWorld world;
    PublishParam p = world.Settings();
    p.Format.Swf = true;
    LoadingWndSettings& lw = p.General.LoadingWndSettings;
    lw.ProgressBarType = c.type;
    lw.StandardProBarPosX = 10;
    lw.StandardProBarPosY = 20;
    lw.StandardProBarWidth = 300;
    lw.StandardProBarHeight = 12;
    if (*c.custom) lw.CustomProBarFilePath = U(world_.user() + c.custom);
    ASSERT_EQ(Publish(p, nullptr).code, 0) << c.type;
    const auto swf = VQ::Test::ReadSwf(ReadFileText(world.out() + "/pano1/_swf/pano1.swf"));
    std::map<std::string, std::string> v;
    for (const auto& [name, value] : VQ::Test::ReadParamTag(swf.tags[2].body)) v[name] = value;
    EXPECT_EQ(v["progressType"], c.progress) << c.type;
    EXPECT_EQ(v["swfFile"], c.swf_file) << c.type;
    EXPECT_EQ(v["lwBarBounds"], c.bounds) << c.type;
    EXPECT_EQ(v["lwImg"], "") << c.type;
  }
}

// The tag pair 100 and 101 is put before each DoABC tag, so a viewer with two of them carries the
// file table and the parameters twice, with equal bodies. A viewer without an end tag is copied up
// to its last tag, and no end tag is added.
TEST_F(SwfTour, ViewersOfOtherShapesStillGiveAFile) {
  VQ::ViewerStubs::SwfShape two;
  two.doAbcTags = 2;
  InstallViewer(two);
  ASSERT_EQ(Publish(p_, nullptr).code, 0);
  VQ::Test::SwfFile swf = Read();
  EXPECT_EQ(Codes(swf), (std::vector<unsigned>{69, 100, 101, 82, 100, 101, 82, 1, 0}));
  EXPECT_EQ(swf.tags[1].body, swf.tags[4].body);
  EXPECT_EQ(swf.tags[2].body, swf.tags[5].body);

  VQ::ViewerStubs::SwfShape open_ended;
  open_ended.endTag = false;
  InstallViewer(open_ended);
  // Publish takes the settings by non-const reference, so the second run starts from new ones. It
  // writes to the same path as the first, which is why Read() can be used again.
  PublishParam again = world_.Settings();
  again.Format.Swf = true;
  ASSERT_EQ(Publish(again, nullptr).code, 0);
  swf = Read();
  EXPECT_EQ(Codes(swf), (std::vector<unsigned>{69, 100, 101, 82, 1}));
  EXPECT_EQ(swf.declaredLength, swf.length);
}

TEST_F(SwfTour, AMissingOrDamagedViewerFailsTheStep) {
  std::remove((world_.resource() + "/flash/flashviewerp.swf").c_str());
  auto r = Publish(p_, nullptr);
  // -2 comes from the Publish helper and means that the run threw; the text is the exception's.
  EXPECT_EQ(r.code, -2);
  EXPECT_EQ(r.error, "flash viewer not found");
  EXPECT_FALSE(Exists(world_.out() + "/pano1/_swf"));

  // A valid start of a header followed by bytes that aren't a zlib stream. The length 16 is given
  // because the text holds null characters, at which a plain C string would end.
  WriteFileText(world_.resource() + "/flash/flashviewerp.swf",
                std::string("CWS\x0e\x10\0\0\0not zlib", 16));
  r = Publish(p_, nullptr);
  EXPECT_EQ(r.code, -2);
  EXPECT_EQ(r.error, "flash viewer damaged");
  EXPECT_FALSE(Exists(Swf()));
}

TEST_F(SwfTour, TheWorkFolderIsPrivateAndStaysOnCancel) {
  RecordingProgress progress;
  progress.cancelAfter = 1;  // seen right after the resource copy
  // Cancelling is an ordinary result, 1, and not an exception.
  ASSERT_EQ(Publish(p_, &progress).code, 1);
  struct stat st {};
  ASSERT_EQ(stat(Work().c_str(), &st), 0);
  // The mask drops the file type bits; what remains must give access to the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The viewer's copy shows how far the run came: the resources were copied, but the finished SWF
  // wasn't written.
  EXPECT_TRUE(Exists(Work() + "/flashviewer.swf"));
  EXPECT_FALSE(Exists(Swf()));
}

#ifdef VQ_APP_DIR
// The stubs the build installs parse as the engine and a player read them.
TEST(InstalledViewerResources, ParseAndHaveTheStagesTheEngineReads) {
  // Compiled only when the build defines VQ_APP_DIR, because it reads the application's own
  // folders and not a test world.
  const std::string res = std::string(VQ_APP_DIR) + "/resource";
  struct Stub {
    const char* path;
    int width;
    int height;
  };
  const Stub stubs[] = {{"flash/flashviewerp.swf", 640, 480}, {"flash/map_google.swf", 400, 300},
                        {"flash/map_bing.swf", 400, 300},     {"flash/map_baidu.swf", 400, 300},
                        {"flash/toolbar/vqflashbar8-0.swf", 600, 40},
                        {"flash/loading/loading1.swf", 200, 8}};
  for (const Stub& s : stubs) {
    const std::string path = res + "/" + s.path;
    const auto swf = VQ::Test::ReadSwf(ReadFileText(path));
    EXPECT_EQ(swf.signature, "CWS") << s.path;
    EXPECT_EQ(swf.declaredLength, swf.length) << s.path;
    EXPECT_EQ(swf.xmax, s.width * 20) << s.path;
    EXPECT_EQ(swf.ymax, s.height * 20) << s.path;
    // The installed stubs have neither 100 nor 101; these come in when a tour is published.
    EXPECT_EQ(Codes(swf), (std::vector<unsigned>{69, 82, 1, 0})) << s.path;
    EXPECT_EQ(swf.bytesAfterEnd, 0u) << s.path;
    // The engine's own reader must agree with the test's reader. It gives the stage in pixels, so
    // there is no factor of 20 here.
    CSWFFile header;
    ASSERT_TRUE(header.ReadFile(U(path))) << s.path;
    EXPECT_EQ(header.Width, s.width) << s.path;
    EXPECT_EQ(header.Height, s.height) << s.path;
    EXPECT_EQ(VQ::Test::CheckSwfWithPython(path), "") << s.path;
  }
  for (const char* file : {"flash/swfobject.js", "readme.html", "html5/scene_loading.gif"}) {
    EXPECT_TRUE(Exists(res + "/" + file)) << file;
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Exists(res + "/map/map_close" + std::to_string(i) + ".png"));
    EXPECT_TRUE(Exists(res + "/map/map_marker" + std::to_string(i) + ".png"));
  }
  const std::string buttons = std::string(VQ_APP_DIR) + "/Libraries/Image/Control Button";
  for (const char* kind : {"print", "email", "help", "start", "stop", "googlemap"}) {
    for (int n = 1; n <= 3; ++n) {
      const std::string png = buttons + "/" + kind + "/" + kind + std::to_string(n) + ".png";
      // A PNG file starts with the byte 0x89 and then the letters "PNG", hence the offset of 1.
      EXPECT_EQ(ReadFileText(png).substr(1, 3), "PNG") << png;
    }
  }
}
#endif

}  // namespace
