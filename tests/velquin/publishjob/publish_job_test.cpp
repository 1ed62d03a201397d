// The publish job with the real publishing engine: a scripted creator records what it is
// asked to render and writes small real files; the tours are read back from disk.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/image.h>

#include "platform/tempdir.h"
#include "scubicsphere/progress_listener.h"
#include "support/event_recorder.h"
#include "support/publish_run.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "tests/velquin/production/production_fixtures.h"
#include "threadpool/progressevent.h"
#include "threadpool/threadpool.h"
#include "velquin/events/job_events.h"
#include "velquin/production/creators/pano_creator_stitch.h"
#include "velquin/publishjob/publish_progress_control.h"
#include "velquin/publishjob/publish_stitch_pano_job.h"
#include "velquin/publishjob/scene_image_writer.h"

namespace {

namespace fs = std::filesystem;
using ProductionTest::Spec;

// Paths and messages cross between std::string and wxString as UTF-8 in both directions
// (utf8_string() on the way back), so the comparisons below don't depend on the locale's character
// set.
wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

// Every path below `folder`, relative, sorted.
std::vector<std::string> Tree(const std::string& folder) {
  // Folders are listed as well as files, so a count of 4 on a tile folder also means that it holds
  // no subfolder.
  std::vector<std::string> out;
  // A missing folder gives the same empty list as an empty one, so "nothing written" holds whether
  // or not the folder was made.
  if (!fs::exists(folder)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    out.push_back(fs::relative(entry.path(), folder).string());
  // The directory iterator promises no order; without the sort, comparing with a literal list
  // would depend on the file system.
  std::sort(out.begin(), out.end());
  return out;
}

// Writes a real JPEG of one colour. SaveFile makes no folders, so the target folder must exist
// already. The throw on failure leaves through the creator's render call like any other render
// error.
void WriteJpeg(const wxString& path, int w, int h) {
  // wxImage owns the handler it is given and keeps it for the whole process, so it is added just
  // when no JPEG handler is registered yet.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
  wxImage image(w, h);
  image.SetRGB(wxRect(0, 0, w, h), 30, 120, 200);
  if (!image.SaveFile(path, wxBITMAP_TYPE_JPEG)) throw std::runtime_error("cannot write");
}

// Records its calls; writes one small JPEG as the panorama, or three tiles and a preview.
class ScriptedCreator : public velquin::PanoCreator {
 public:
  // Shared by the test and every copy of the creator, so a render made on a clone is still seen by
  // the test. Calls pile up until a test clears them; the other fields hold the values of the
  // latest render that set them. Nothing locks it, so the tests read it after the job's final
  // event has arrived.
  struct Log {
    std::vector<std::string> calls;  // "pano <path>" or "tiles <folder>"
    velquin::PanoOutputSpec spec;
    std::string compression;
    int bitDepth = 0;
    float resolution = 0;
    int topSize = 0;
    int bottomSize = 0;
  };
  // An empty failure lets renders succeed, "cancel" makes them throw the engine's CancelException,
  // and any other text is thrown as a runtime_error with that message.
  explicit ScriptedCreator(std::shared_ptr<Log> log, std::string failure = "")
      : log_(std::move(log)), failure_(std::move(failure)) {}

  // The call is recorded before Report() can throw and the file is written after it, so a failed
  // or cancelled render shows in the log but leaves no image.
  void CreatePano(const wxString& path, const wxString& compression,
                  const velquin::PanoOutputSpec& spec, int32_t*, int bitDepth, float resolution,
                  const wxImage&, const wxImage&, int top, int bottom) override {
    Record("pano " + path.utf8_string(), compression, spec, bitDepth, top, bottom);
    // Set by this method alone; a tile render has no resolution argument and leaves the last value
    // standing.
    log_->resolution = resolution;
    Report();
    WriteJpeg(path, 32, 16);
  }
  // Writes nothing; the entry makes an unexpected cube face render visible to tests that compare
  // the whole call list.
  void CreateCubeFaces(const wxArrayString&, const wxString&, const velquin::PanoOutputSpec&,
                       int, float, const wxImage&, const wxImage&, int, int) override {
    log_->calls.push_back("faces");
  }
  void CreateMultiResolution(const wxString& folder, const wxString& compression,
                             const velquin::PanoOutputSpec& spec, int bitDepth, const wxImage&,
                             const wxImage&, int top, int bottom) override {
    Record("tiles " + folder.utf8_string(), compression, spec, bitDepth, top, bottom);
    Report();
    for (const char* name : {"0_0_0_0.jpg", "0_1_0_0.jpg", "0_2_0_0.jpg", "preview.jpg"})
      WriteJpeg(folder + "/" + name, 16, 16);
  }
  // The caller owns the copy. It shares log_ with the original and carries the same scripted
  // failure.
  PanoCreator* Clone() const override { return new ScriptedCreator(*this); }
  wxImage GetImage() const override { return wxImage(); }

 protected:
  const std::shared_ptr<Log>& log() const { return log_; }

 private:
  void Record(const std::string& call, const wxString& compression,
              const velquin::PanoOutputSpec& spec, int bitDepth, int top, int bottom) {
    log_->calls.push_back(call);
    log_->spec = spec;
    log_->compression = compression.utf8_string();
    log_->bitDepth = bitDepth;
    log_->topSize = top;
    log_->bottomSize = bottom;
  }
  // Stands in for the middle of a render: report half way, notice a cancel, then fail as scripted.
  // A creator may be used without a progress control, as when a test drives the scene writer
  // directly, hence the null check.
  void Report() {
    if (progress) {
      progress->SetPercent(50);
      if (progress->IsCancelled()) throw std::runtime_error("Canceled");
    }
    // A cancel can arrive as this exception type or as the plain "Canceled" runtime_error above;
    // the job must end the same way for both.
    if (failure_ == "cancel") throw zedadudazev::handler::CancelException();
    if (!failure_.empty()) throw std::runtime_error(failure_);
  }
  std::shared_ptr<Log> log_;
  std::string failure_;
};

// A creator that derives both forms of a scene from one render: that one render is recorded
// as "scene <image> <tile folder>".
class OneRenderCreator : public ScriptedCreator {
 public:
  using ScriptedCreator::ScriptedCreator;
  // Overriding this is what sets the class apart: with plain ScriptedCreator, a run that needs
  // both forms logs one "pano" and one "tiles" call instead. It doesn't go through Record() or
  // Report(), so the compression, bit depth and logo sizes in the log stay as they were and a
  // scripted failure has no effect here.
  void CreateScene(const wxString& path, const wxString& folder, const wxString&,
                   const velquin::PanoOutputSpec& spec, int, float, const wxImage&,
                   const wxImage&, int, int) override {
    log()->calls.push_back("scene " + path.utf8_string() + " " + folder.utf8_string());
    log()->spec = spec;
    WriteJpeg(path, 32, 16);
    for (const char* name : {"0_0_0_0.jpg", "0_1_0_0.jpg", "0_2_0_0.jpg", "preview.jpg"})
      WriteJpeg(folder + "/" + name, 16, 16);
  }
  // Must be overridden again: the inherited Clone() would return a plain ScriptedCreator, and the
  // copy would lose CreateScene.
  PanoCreator* Clone() const override { return new OneRenderCreator(*this); }
};

// Settings of a panorama published into `world`'s output folder.
PublishParam Settings(const VQ::Test::PublishWorld& world, int kind, int width, int height) {
  // The size set here is what the choice between single image and tiles goes by; the size to
  // render comes separately, in the PanoOutputSpec. The JPEG quality of 77 should come back in the
  // creator's log as "JPEG QUALITY=77".
  PublishParam p = world.Settings(width);
  p.ProjectionKind = kind;
  p.PanoHeight = height;
  p.General.JpegCompressionValue = 77;
  return p;
}

// A folder inside the run's private folder, removed at the end.
class RunFolder {
 public:
  RunFolder() {
    // Counts up over the whole process, so two fixtures never share a folder: publish_test_1,
    // publish_test_2 and so on.
    static int count = 0;
    path_ = VQ::Platform::ProgramTempDir() + "/publish_test_" + std::to_string(++count);
    fs::create_directories(path_);
  }
  ~RunFolder() { fs::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Runs whole jobs on the pool. One log serves all runs of a test, so a test that loops over cases
// clears log->calls before each run or expects it to stay empty.
class PublishJobTest : public ProductionTest::JobPoolTest {
 protected:
  // Queues one job and blocks until its final event arrives. The result is null if the wait runs
  // out, so callers check it before reading any field.
  std::shared_ptr<vqPublishStitchPanoOverEvent> Run(const velquin::PanoCreator& creator,
                                                    const velquin::PanoOutputSpec& spec,
                                                    const PublishParam& settings,
                                                    bool cancelFirst = false) {
    // Drops the events of earlier runs; otherwise the wait below would end at once on an old
    // event.
    handler.Clear();
    auto* job = new velquin::PublishStitchPanoJob(&handler, creator, spec, W(work.path()), 300.0f);
    wxImage logo(8, 8);
    job->SetTopLogo(logo, 35);
    // An empty image with a size that must not get through: the creator should see a bottom size
    // of 0, not 99.
    job->SetBottomLogo(wxImage(), 99);
    job->SetPublishParam(settings);
    // Cancelled before it is queued, so the job can't get ahead of the cancel on a pool thread.
    if (cancelFirst) job->Cancel();
    pool.AddJob(job);
    if (!VQ::Test::WaitFor(
            [&] { return !handler.OfType(vqEVT_PUBLISH_STITCH_PANO_OVER).empty(); }, 300000))
      return {};
    return std::static_pointer_cast<vqPublishStitchPanoOverEvent>(
        handler.OfType(vqEVT_PUBLISH_STITCH_PANO_OVER).back());
  }
  std::vector<std::string> Calls(const char* kind) const {
    std::vector<std::string> out;
    // rfind with position 0 can match at the start only, which makes it a prefix test: a path that
    // happens to contain "tiles" doesn't count as a tile render.
    for (const std::string& c : log->calls)
      if (c.rfind(kind, 0) == 0) out.push_back(c);
    return out;
  }
  VQ::Test::PublishWorld world;
  RunFolder work;
  std::shared_ptr<ScriptedCreator::Log> log = std::make_shared<ScriptedCreator::Log>();
};

// An 8000 x 4000 sphere published as a Flash tour, an HTML5 tour and the page holding both:
// one JPEG and one tile set are rendered, and each lands in every tour that takes it.
TEST_F(PublishJobTest, ScenesAreRenderedOnceForEveryTour) {
  // A width of 8000 is below the limit of 10000, so the Flash tour takes the single image while
  // the HTML5 tour takes tiles; both forms are therefore needed.
  PublishParam settings = Settings(world, 2, 8000, 4000);
  settings.Format.FlashVr = true;
  settings.Format.html5 = true;
  settings.Format.CombinedPage = true;
  settings.Format.OpenFileAfterPub = true;
  // A null locale argument asks without changing anything. The answer is copied because a later
  // setlocale call may overwrite the buffer it points to.
  const char* before = std::setlocale(LC_NUMERIC, nullptr);
  const std::string locale = before ? before : "";
  const auto done = Run(ScriptedCreator(log), Spec(0, 8000, 4000), settings);
  ASSERT_TRUE(done);
  ASSERT_EQ(done->Result, 0) << done->Message.utf8_string();
  EXPECT_EQ(done->OpenPath, W(world.out() + "/pano1"));
  EXPECT_EQ(done->PublishTag, -1);
  EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), locale) << "the locale stays";

  ASSERT_EQ(Calls("pano").size(), 1u);
  // Rendering goes to the run's private folder; the tours below then receive their files from
  // there.
  EXPECT_EQ(Calls("pano")[0], "pano " + work.path() + "/PPano.jpg");
  ASSERT_EQ(Calls("tiles").size(), 1u);
  EXPECT_EQ(Calls("tiles")[0], "tiles " + work.path() + "/PPanoD");
  EXPECT_EQ(log->compression, "JPEG QUALITY=77");
  EXPECT_EQ(log->bitDepth, 8);
  EXPECT_FLOAT_EQ(log->resolution, 300.0f);
  EXPECT_EQ(log->topSize, 35);
  EXPECT_EQ(log->bottomSize, 0) << "an empty logo is not set";

  const std::string base = world.out() + "/pano1";
  // The combined page holds complete tours of its own under _flash_html5, so both places are
  // checked for the image, and for the absence of a tile folder beside it.
  for (const std::string& flash : {base + "/_flash", base + "/_flash_html5/_flash"}) {
    EXPECT_TRUE(fs::is_regular_file(flash + "/scene/pano1.jpg")) << flash;
    EXPECT_FALSE(fs::exists(flash + "/scene/pano1")) << flash;
  }
  for (const std::string& html5 : {base + "/_html5", base + "/_flash_html5/_html5"}) {
    EXPECT_EQ(Tree(html5 + "/scene/pano1"),
              (std::vector<std::string>{"0_0_0_0.jpg", "0_1_0_0.jpg", "0_2_0_0.jpg",
                                        "preview.jpg"}))
        << html5;
  }
  // The image is still readable in the run's folder after the tours have taken it, so publishing
  // must not move it away.
  EXPECT_TRUE(wxImage(W(work.path() + "/PPano.jpg")).IsOk()) << "the plain scene stays";
  // The published folders must not be writable by other users, whatever else their permissions
  // allow.
  for (const std::string& folder : {base, base + "/_html5/scene", base + "/_html5/scene/pano1"})
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::others_write, fs::perms::none)
        << folder;
}

// Flash and SWF tours with the single image beside the HTML5 tour and the combined page: one
// render gives the image and the tiles; a run that takes only one form renders only that.
TEST_F(PublishJobTest, TheImageAndTheTilesComeFromOneRender) {
  struct Case {
    bool flash, html5, swf;
    std::vector<std::string> calls;
  };
  const std::string image = work.path() + "/PPano.jpg", tiles = work.path() + "/PPanoD";
  // Flash and SWF need the image at this size and HTML5 needs tiles, so the first two cases need
  // both forms and the last two just one.
  const Case cases[] = {
      {true, true, false, {"scene " + image + " " + tiles}},
      {false, true, true, {"scene " + image + " " + tiles}},
      {true, false, false, {"pano " + image}},
      {false, true, false, {"tiles " + tiles}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(&c - cases));
    PublishParam settings = Settings(world, 2, 8000, 4000);
    settings.Format.FlashVr = c.flash;
    settings.Format.html5 = c.html5;
    settings.Format.Swf = c.swf;
    settings.Format.CombinedPage = c.flash && c.html5;
    log->calls.clear();
    const auto done = Run(OneRenderCreator(log), Spec(0, 8000, 4000), settings);
    ASSERT_TRUE(done);
    ASSERT_EQ(done->Result, 0) << done->Message.utf8_string();
    // The whole list is compared, so a second render or one of another kind fails the case too.
    EXPECT_EQ(log->calls, c.calls);
    const std::string base = world.out() + "/pano1";
    if (c.flash) {
      EXPECT_TRUE(fs::is_regular_file(base + "/_flash/scene/pano1.jpg"));
    }
    if (c.html5) {
      EXPECT_EQ(Tree(base + "/_html5/scene/pano1").size(), 4u);
    }
    // Every case publishes to the same pano1 folder; files left from one case could satisfy the
    // checks of the next.
    fs::remove_all(base);
  }
}

// The single image or the tiles by size: 10000 is still one image, 10001 is tiles, a cube
// counts its height times pi, MultiRes asks for tiles whatever the size.
TEST_F(PublishJobTest, FlashSceneTakesTilesBySize) {
  struct Case {
    int kind, width, height;
    bool multiRes, tiles;
  };
  // For kind 3 the height counts, not the width of 19200: 3183 x pi is about 9999.7, still one
  // image, and 3200 x pi is about 10053, tiles. The last case is far below the limit and gets
  // tiles through MultiRes alone.
  const Case cases[] = {{2, 10000, 5000, false, false}, {2, 10001, 5000, false, true},
                        {3, 19200, 3183, false, false}, {3, 19200, 3200, false, true},
                        {1, 4000, 1000, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    PublishParam settings = Settings(world, c.kind, c.width, c.height);
    settings.Flash.MultiRes = c.multiRes;
    log->calls.clear();
    ScriptedCreator creator(log);
    // The writer is driven directly, without a job. The spec is a mere 40 x 20 in every case, so
    // the expected choice can come from the settings alone.
    velquin::CreateSceneImageImp scenes(&settings, &creator, Spec(0, 40, 20), W(work.path()),
                                        300.0f, velquin::JobLogos());
    // A scene folder of its own for each case, since the world and its files last for the whole
    // loop.
    const std::string scene = world.file("scene" + std::to_string(&c - cases));
    ASSERT_EQ(scenes.CreateFlashScene(W(scene)), 0);
    // The second scene comes from the same writer, which must reuse the render made for the first;
    // the count of 1 below covers both calls.
    ASSERT_EQ(scenes.CreateSwfScene(W(scene + "_swf")), 0);
    EXPECT_EQ(Calls(c.tiles ? "tiles" : "pano").size(), 1u) << "rendered once for both";
    EXPECT_TRUE(Calls(c.tiles ? "pano" : "tiles").empty());
    EXPECT_EQ(fs::is_directory(scene + "/pano1"), c.tiles);
    EXPECT_EQ(fs::is_regular_file(scene + "/pano1.jpg"), !c.tiles);
    EXPECT_EQ(fs::is_directory(scene + "_swf/pano1"), c.tiles);
  }
}

// A tiny output is rendered at least 20 pixels each way, the aspect ratio and the crop kept.
TEST(SceneImageSpec, SmallOutputsGrowToTwentyPixels) {
  // First the size and crop going in, then the same six values as expected coming out.
  struct Case {
    int w, h, cx, cy, cw, ch;
    int ew, eh, ecx, ecy, ecw, ech;
  };
  // The smaller side sets the factor: a height of 10 must double to reach 20, so 40 x 10 becomes
  // 80 x 20, and the crop 10,2 20 x 5 doubles with it to 20,4 40 x 10.
  const Case cases[] = {
      {40, 10, 0, 0, 40, 10, 80, 20, 0, 0, 80, 20},   // ratio 4: height 20
      {10, 40, 0, 0, 10, 40, 20, 80, 0, 0, 20, 80},   // ratio 1/4: width 20
      {40, 10, 10, 2, 20, 5, 80, 20, 20, 4, 40, 10},  // a part stays that part
      {20, 20, 1, 1, 18, 18, 20, 20, 1, 1, 18, 18},   // large enough: unchanged
  };
  for (const Case& c : cases) {
    velquin::PanoOutputSpec in = Spec(2, c.w, c.h);
    in.cropX = c.cx, in.cropY = c.cy, in.cropWidth = c.cw, in.cropHeight = c.ch;
    const velquin::PanoOutputSpec out = velquin::SceneImageSpec(in);
    EXPECT_EQ(std::vector<int>({out.width, out.height, out.cropX, out.cropY, out.cropWidth,
                                out.cropHeight}),
              std::vector<int>({c.ew, c.eh, c.ecx, c.ecy, c.ecw, c.ech}))
        << c.w << "x" << c.h;
    // The type given as 2 above must pass through the scaling untouched.
    EXPECT_EQ(out.type, 2);
  }
}

// The same growth seen from the creator's end of a full job: the spec it receives is already
// doubled from 40 x 10, crop included.
TEST_F(PublishJobTest, SmallSceneIsRenderedAtEightyByTwenty) {
  PublishParam settings = Settings(world, 2, 40, 10);
  settings.Format.FlashVr = true;
  const auto done = Run(ScriptedCreator(log), Spec(0, 40, 10), settings);
  ASSERT_TRUE(done);
  ASSERT_EQ(done->Result, 0) << done->Message.utf8_string();
  ASSERT_EQ(Calls("pano").size(), 1u);
  EXPECT_EQ(log->spec.width, 80);
  EXPECT_EQ(log->spec.height, 20);
  EXPECT_EQ(log->spec.cropWidth, 80);
}

// A tour name must be one path component: refused before the engine makes a folder, and the
// scene writer itself writes nothing for one either.
TEST_F(PublishJobTest, TourNameOutsideTheSceneFolderIsRefused) {
  // In turn: a climb out of the folder, a separator, the two special folder names, a leading dot,
  // a control character and an empty name.
  for (const char* name : {"../x", "a/b", "..", ".", ".hidden", "x\x01", ""}) {
    SCOPED_TRACE(name);
    PublishParam settings = Settings(world, 2, 4000, 2000);
    settings.Format.FilePath = W(world.file("out/tours"));
    settings.Format.FileName = W(name);
    // Both tours are switched on, so the name has to be refused for the image and the tiles alike.
    settings.Format.FlashVr = true;
    settings.Format.html5 = true;
    const auto done = Run(ScriptedCreator(log), Spec(0, 4000, 2000), settings);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->Result, -1);
    EXPECT_FALSE(done->Message.empty());
    EXPECT_TRUE(done->OpenPath.empty());
    EXPECT_TRUE(Tree(world.out()).empty()) << "nothing written";
    EXPECT_TRUE(log->calls.empty()) << "nothing rendered";

    // Listed from the parent folder, because "../x" would land beside s rather than in it. The
    // result must be s alone, with nothing inside or next to it.
    const std::string scene = world.file("scenes/s");
    fs::create_directories(scene);
    ScriptedCreator creator(log);
    velquin::CreateSceneImageImp writer(&settings, &creator, Spec(0, 4000, 2000),
                                        W(work.path()), 300.0f, velquin::JobLogos());
    EXPECT_EQ(writer.CreateFlashScene(W(scene)), -1);
    EXPECT_EQ(writer.CreateHtml5Scene(W(scene)), -1);
    EXPECT_EQ(Tree(world.file("scenes")), std::vector<std::string>{"s"});
    EXPECT_TRUE(log->calls.empty());
  }
}

// A cancel before the engine's first step, a cancel inside the render (either kind) and a
// failure: each gives -1 with its text and no folder to open.
TEST_F(PublishJobTest, CancelsAndFailuresEndWithMinusOne) {
  PublishParam settings = Settings(world, 2, 4000, 2000);
  settings.Format.html5 = true;
  // Opening the result is asked for, so the empty OpenPath below is due to the failure and not to
  // the setting.
  settings.Format.OpenFileAfterPub = true;
  struct Case {
    std::string failure;
    bool cancelFirst;
    std::string message;
  };
  // The first case has no scripted failure, so its render would succeed and the -1 can come from
  // the early cancel alone.
  for (const Case& c : {Case{"", true, "Canceled"}, Case{"cancel", false, "Canceled"},
                        Case{"render failed", false, "render failed"}}) {
    SCOPED_TRACE(c.failure);
    const auto done = Run(ScriptedCreator(log, c.failure), Spec(0, 4000, 2000), settings,
                          c.cancelFirst);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->Result, -1);
    EXPECT_EQ(done->Message, W(c.message));
    EXPECT_TRUE(done->OpenPath.empty());
  }
}

// An old tile folder in the run's folder is replaced; one elsewhere is left alone and the
// HTML5 scene fails.
TEST_F(PublishJobTest, OldTilesGoOnlyInsideTheRunFolder) {
  PublishParam settings = Settings(world, 2, 4000, 2000);
  fs::create_directories(work.path() + "/PPanoD");
  // A tile name that the scripted creator never writes, so finding it later would mean that the
  // old folder was kept.
  std::ofstream(work.path() + "/PPanoD/9_9_9_9.jpg") << "stale";
  {
    ScriptedCreator creator(log);
    velquin::CreateSceneImageImp writer(&settings, &creator, Spec(0, 4000, 2000),
                                        W(work.path()), 300.0f, velquin::JobLogos());
    ASSERT_EQ(writer.CreateHtml5Scene(W(world.file("a"))), 0);
    EXPECT_FALSE(fs::exists(work.path() + "/PPanoD/9_9_9_9.jpg"));
    // Four files are exactly the new render's three tiles and preview; the stale tile must not
    // reach the scene either.
    EXPECT_EQ(Tree(world.file("a/pano1")).size(), 4u);
  }
  // A work folder that is not made by RunFolder under the program's temporary folder, yet holds a
  // PPanoD folder of the same name.
  VQ::Test::TempDir elsewhere;
  fs::create_directories(elsewhere.file("PPanoD"));
  std::ofstream(elsewhere.file("PPanoD/keep.jpg")) << "keep";
  // Forgets the first half's render, so the empty list at the end shows that the refusal comes
  // before any rendering.
  log->calls.clear();
  ScriptedCreator creator(log);
  velquin::CreateSceneImageImp writer(&settings, &creator, Spec(0, 4000, 2000),
                                      W(elsewhere.path()), 300.0f, velquin::JobLogos());
  EXPECT_EQ(writer.CreateHtml5Scene(W(world.file("b"))), -1);
  EXPECT_TRUE(fs::exists(elsewhere.file("PPanoD/keep.jpg")));
  EXPECT_TRUE(log->calls.empty());
}

// Both faces of the job's control reach one window: percents of 0..99 come back unchanged,
// a narrowed window maps 99 to its end, a reversed window is ignored.
class RecordingJob : public VQ::ThreadPool::Job {
 public:
  // No event handler is needed: the job is never queued, and SetProgress is overridden to keep the
  // percents in order of arrival.
  RecordingJob() : Job(nullptr) {}
  void execute() override {}
  void SetProgress(int percent) override { reported.push_back(percent); }
  std::vector<int> reported;
};

TEST(PublishProgressControl, MapsPercentsIntoItsWindow) {
  RecordingJob job;
  velquin::ProgressControlImp control(&job);
  // Two interfaces of one object. Their GetRange differs, pointers in one and references in the
  // other, so each is called through its own type.
  velquin::PanoCreatorProgressControl& render = control;
  PublishProgressControl& engine = control;
  // Every value is tried because scaling in whole numbers could lose one here and there; with the
  // starting window each must come back exactly.
  for (int p = 0; p <= 99; ++p) render.SetPercent(p);
  std::vector<int> expected(100);
  for (int p = 0; p <= 99; ++p) expected[p] = p;
  EXPECT_EQ(job.reported, expected);

  job.reported.clear();
  engine.SetRange(10, 50);
  int start = 0, end = 0;
  render.GetRange(&start, &end);
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(10, 50));
  render.SetPercent(99);
  engine.SetPercent(50);
  // The window is 40 wide and 99 counts as its end: 99 gives 10 + 40 = 50, and 50 gives 10 + 50 *
  // 40 / 99, about 30.2, reported as 30. The lower value after the higher one is passed on, not
  // held back.
  EXPECT_EQ(job.reported, (std::vector<int>{50, 30}));
  // Set through one interface and read through the other, which also shows that both share a
  // single window.
  render.SetRange(50, 10);
  engine.GetRange(start, end);
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(10, 50)) << "a reversed window is ignored";

  EXPECT_FALSE(engine.IsCancelled());
  // The control keeps no cancel flag that needs setting: cancelling the job is enough for both
  // interfaces to see it.
  job.Cancel();
  EXPECT_TRUE(render.IsCancelled());
  EXPECT_TRUE(engine.IsCancelled());

  // Without a job, progress goes nowhere and a cancel is never reported.
  velquin::ProgressControlImp alone(nullptr);
  alone.SetPercent(40);
  EXPECT_FALSE(alone.IsCancelled());
}

}  // namespace
