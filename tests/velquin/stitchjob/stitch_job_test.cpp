// The stitch job on the real job pool: the single road with its scrambled 8-bit re-save, the
// layered road with the smart-blend hand-shake answered by a test handler, cancellation,
// unwritable targets, the progress window and the layer names.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/image.h>

#include "tests/velquin/production/production_fixtures.h"
#include "support/event_recorder.h"
#include "support/wait.h"
#include "threadpool/jobexecuter.h"
#include "threadpool/progressevent.h"
#include "threadpool/threadpool.h"
#include "util/imagescramble.h"
#include "velquin/events/job_events.h"
#include "velquin/stitchjob/stitch_job.h"

namespace {

using ProductionTest::FileExists;
using ProductionTest::ScenePhotos;
using ProductionTest::Spec;
using VQ::Test::WaitFor;

// Keeps every event; answers a smart-blend request as the document does: it writes the
// "blended" panorama (the first layer's pixels) and resumes the job, or cancels it first.
class BlendHandler : public VQ::Test::EventRecorder {
 public:
  bool TryBefore(wxEvent& event) override {
    if (event.GetEventType() == vqEVT_SMART_BLEND) {
      auto& request = static_cast<vqSmartBlendEvent&>(event);
      if (fail) {
        request.Job->Cancel();
      } else {
        wxImage first(request.LayerFiles[0]);
        first.SaveFile(request.OutputPath, wxBITMAP_TYPE_TIF);
      }
      request.Job->GetExecuter()->Resume();
    }
    return EventRecorder::TryBefore(event);
  }
  std::atomic<bool> fail{false};
};

class StitchJobTest : public ProductionTest::PoolTest {
 protected:
  static void SetUpTestSuite() {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_TIF)) wxImage::AddHandler(new wxTIFFHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  }
  void SetUp() override {
    PoolTest::SetUp();
    ASSERT_TRUE(pool.Start());
    for (int k = 0; k < 3; ++k) scene.Add(files.path(), -100 + 100 * k, 0, 110, 200, 150);
  }
  void TearDown() override {
    pool.Stop();
    PoolTest::TearDown();
  }
  // Runs the job on the pool; the completion event.
  std::shared_ptr<vqStitchOverEvent> Run(const std::string& output,
                                         const velquin::PanoOutputSpec& spec, bool layers,
                                         bool keep, int photos = 3) {
    CommParam comm;
    comm.IgnoreMasks = 1;  // the creators hand a copy that records the masks
    const std::vector<SourceImage> images(scene.images.begin(), scene.images.begin() + photos);
    const std::vector<ImageParam> params(scene.params.begin(), scene.params.begin() + photos);
    const std::vector<ShiftParam> shifts(scene.shifts.begin(), scene.shifts.begin() + photos);
    pool.AddJob(new AlgWrapper::StitchJob(&handler, images, params, shifts, {}, comm, spec,
                                          scene.Optimizer(), wxString::FromUTF8(output), layers,
                                          keep, 8));
    if (!WaitFor([&] { return !handler.OfType(vqEVT_STITCH_OVER).empty(); }, 300000)) return {};
    return std::static_pointer_cast<vqStitchOverEvent>(handler.OfType(vqEVT_STITCH_OVER).back());
  }
  std::vector<int> Percents() const {
    std::vector<int> out;
    for (const auto& e : handler.OfType(vqEVT_PROGRESS))
      out.push_back(static_cast<const vqProgressEvent&>(*e).GetPercent());
    return out;
  }
  VQ::ThreadPool::ThreadPool pool;
  BlendHandler handler;
  ScenePhotos scene;
  VQ::Test::OutputDir out{"stitch_job"};
};

// One panorama, re-saved at 8 bits with its middle rows scrambled: unscrambled it is exactly
// the file the render wrote, which the keep-output flag leaves as it is.
TEST_F(StitchJobTest, SingleRoadScramblesTheResave) {
  const auto kept = Run(out.file("kept.tif"), Spec(0, 600, 300), false, true);
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->Result, 0) << kept->Message.utf8_string();
  handler.Clear();
  const auto done = Run(out.file("pano.tif"), Spec(0, 600, 300), true, false, 1);
  ASSERT_TRUE(done);
  ASSERT_EQ(done->Result, 0) << done->Message.utf8_string();
  EXPECT_TRUE(handler.OfType(vqEVT_SMART_BLEND).empty()) << "one photo takes the single road";
  handler.Clear();
  const auto all = Run(out.file("pano.tif"), Spec(0, 600, 300), false, false);
  ASSERT_TRUE(all);
  ASSERT_EQ(all->Result, 0) << all->Message.utf8_string();
  EXPECT_TRUE(all->Message.empty());
  EXPECT_EQ(all->Hfov, 360);
  EXPECT_EQ(all->Images.size(), 3u);
  EXPECT_EQ(all->Params.size(), 3u);
  EXPECT_EQ(all->Shifts.size(), 3u);
  EXPECT_EQ(all->OutputPath, wxString::FromUTF8(out.file("pano.tif")));
  EXPECT_EQ(all->ViewTag, 0);
  EXPECT_EQ(all->Comm.IgnoreMasks, 0) << "the copy in the event does not record";
  EXPECT_EQ(all->Comm.BitDepth, 8) << "the render recorded its seams";
  ASSERT_TRUE(all->Comm.Masks8);
  EXPECT_EQ(all->Comm.Masks8->size(), 3u);
  const std::vector<int> percents = Percents();
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.front(), 1);
  EXPECT_EQ(percents.back(), 99);

  const std::string report = ProductionTest::RunTool({"tiffinfo", out.file("pano.tif")});
  EXPECT_EQ(ProductionTest::TiffField(report, "Bits/Sample"), "8");
  wxImage scrambled(wxString::FromUTF8(out.file("pano.tif")));
  wxImage plain(wxString::FromUTF8(out.file("kept.tif")));
  ASSERT_TRUE(scrambled.IsOk());
  ASSERT_TRUE(plain.IsOk());
  ASSERT_EQ(scrambled.GetWidth(), 600);
  EXPECT_NE(0, std::memcmp(scrambled.GetData(), plain.GetData(), 600 * 300 * 3));
  ASSERT_TRUE(VQ::Util::ScrambleImageRows(scrambled, false));
  EXPECT_EQ(0, std::memcmp(scrambled.GetData(), plain.GetData(), 600 * 300 * 3))
      << "the rows unscramble exactly";
}

// One layer with alpha per photo, each rendered in its share K i .. K (i + 1) of 70 percent
// (K = 23 for three photos: the render's 89 percent of it and the core's 90), then the blend
// request with the layers in photo order; the answer's panorama is re-saved.
TEST_F(StitchJobTest, LayeredRoadAndTheHandShake) {
  const auto done = Run(out.file("pano.tif"), Spec(0, 400, 200), true, false);
  ASSERT_TRUE(done);
  ASSERT_EQ(done->Result, 0) << done->Message.utf8_string();
  const auto requests = handler.OfType(vqEVT_SMART_BLEND);
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = static_cast<const vqSmartBlendEvent&>(*requests[0]);
  ASSERT_EQ(request.LayerFiles.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(request.LayerFiles[i], wxString::FromUTF8(out.file("photo" + std::to_string(i) + ".tif")));
    const vigra::ImageImportInfo layer(request.LayerFiles[i].utf8_string().c_str());
    EXPECT_EQ(layer.numBands(), 4);
    EXPECT_EQ(layer.width(), 400);
  }
  EXPECT_EQ(request.OutputPath, wxString::FromUTF8(out.file("pano.tif")));
  EXPECT_EQ(done->Hfov, 0) << "the layered road reports no field of view";

  std::vector<int> percents = Percents();
  ASSERT_GE(percents.size(), 4u);
  EXPECT_EQ(percents.back(), 99);
  percents.pop_back();
  int windows[3] = {0, 0, 0};
  for (std::size_t k = 0; k < percents.size(); ++k) {
    const int p = percents[k];
    EXPECT_LE(p, 66) << "the layers stay in 0 .. 69";
    if (k > 0) {
      EXPECT_GE(p, percents[k - 1]);
    }
    if (p >= 23 && p <= 43) ++windows[1];
    if (p >= 46) ++windows[2];
    if (p <= 20) ++windows[0];
  }
  for (int w : windows) EXPECT_GT(w, 0);
  EXPECT_NE(std::find(percents.begin(), percents.end(), 43), percents.end());
  EXPECT_NE(std::find(percents.begin(), percents.end(), 66), percents.end());
}

// A cube of face 64 is stitched as sphere layers of 202 x 101 (trunc(64 x 3.1415926 / 2 + 0.5)).
TEST_F(StitchJobTest, CubeLayersAreSpheres) {
  const auto done = Run(out.file("pano.tif"), Spec(1, 384, 64), true, true, 2);
  ASSERT_TRUE(done);
  ASSERT_EQ(done->Result, 0) << done->Message.utf8_string();
  const vigra::ImageImportInfo layer(out.file("photo0.tif").c_str());
  EXPECT_EQ(layer.width(), 202);
  EXPECT_EQ(layer.height(), 101);
}

// A refused or failed blend (the handler cancels before it resumes) ends the job with
// "smartblend failed"; the output is not re-saved and the layers stay.
TEST_F(StitchJobTest, CancelledBlendFails) {
  handler.fail = true;
  const auto done = Run(out.file("pano.tif"), Spec(0, 400, 200), true, false);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->Result, -2);
  EXPECT_EQ(done->Message, "smartblend failed");
  EXPECT_FALSE(FileExists(out.file("pano.tif")));
  EXPECT_TRUE(FileExists(out.file("photo2.tif")));
  EXPECT_EQ(done->Comm.IgnoreMasks, 0);
}

// A target no one can write (a regular file where a folder should be, which stops root too)
// gives the message about the drive.
TEST_F(StitchJobTest, UnwritableTarget) {
  ASSERT_TRUE(VQ::Test::WriteFileText(out.file("file"), "x"));
  const auto done = Run(out.file("file/pano.tif"), Spec(0, 400, 200), false, false);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->Result, -2);
  EXPECT_EQ(done->Message,
            "Unable to save! Please make sure the driver is writable and non-shared with enough "
            "space.");
  const std::vector<int> percents = Percents();
  EXPECT_TRUE(percents.empty() || percents.back() < 99) << "no 100 after a failure";
}

// A job that reports through its window: percent p of [start, end].
class WindowJob : public VQ::ThreadPool::Job {
 public:
  using Job::Job;
  void execute() override {}
};

TEST(PanoRenderProgressImp, MapsIntoItsWindow) {
  VQ::Test::EventRecorder recorder;
  WindowJob job(&recorder);
  AlgWrapper::PanoRenderProgressImp window(&job, 23, 46);
  window.SetRange(50, 40);
  int s = 0, e = 0;
  window.GetRange(&s, &e);
  EXPECT_EQ(s, 23) << "an inverted window is not taken";
  EXPECT_EQ(e, 46);
  window.SetPercent(50);
  EXPECT_EQ(job.GetProgress(), 34);
  window.SetRange(0, 100);
  window.SetPercent(7);
  EXPECT_EQ(job.GetProgress(), 7);
  EXPECT_FALSE(window.IsCancelled());
  job.Cancel();
  EXPECT_TRUE(window.IsCancelled());
  AlgWrapper::PanoRenderProgressImp none(nullptr, 0, 100);
  none.SetPercent(50);
  EXPECT_FALSE(none.IsCancelled());
}

// "<name>.tif" after each photo in the output's folder, "<name>_<i>.tif" where the name is taken
// by an earlier layer or the output itself.
TEST(LayerPaths, UniqueNamesInTheOutputFolder) {
  auto photo = [](const char* path) {
    SourceImage s;
    s.FileName = path;
    return s;
  };
  const wxArrayString paths =
      AlgWrapper::LayerPaths("/tmp/run/pano.tif", {photo("/a/IMG_1.JPG"), photo("/b/IMG_1.png"),
                                                   photo("/c/pano.jpg"), photo("/d/x.y.tif")});
  ASSERT_EQ(paths.size(), 4u);
  EXPECT_EQ(paths[0], "/tmp/run/IMG_1.tif");
  EXPECT_EQ(paths[1], "/tmp/run/IMG_1_1.tif");
  EXPECT_EQ(paths[2], "/tmp/run/pano_2.tif");
  EXPECT_EQ(paths[3], "/tmp/run/x.y.tif");
}

}  // namespace
