// The stitch document in the real document framework, without a display: a window-less view
// that implements the preview source and records what reaches it after the document, the
// jobs the document queues kept by the test instead of the pool.
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>
#include <wx/app.h>
#include <wx/docview.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <cmath>
#include <thread>
#include <tuple>
#include <deque>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/image_pool.h"
#include "support/temp_dir.h"
#include "threadpool/job.h"
#include "threadpool/jobexecuter.h"
#include "threadpool/threadpool.h"
#include "velquin/velquindocview/common/doc_jobs.h"
#include "velquin/velquindocview/common/document_steps.h"
#include "velquin/velquindocview/common/output_commands.h"
#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/events/vq_events.h"
#include "velquin/optimizejob/optimize_job.h"
#include "render/deform/struct_deform_data.h"
#include "support/wait.h"
#include "velquin/savejob/save_stitch_pano_job.h"
#include "velquin/seamadjust/seam_adjust_data.h"
#include "velquin/seamadjust/seam_adjust_job.h"
#include "velquin/yprrotator/gl_texture_image.h"
#include "velquin/publishjob/publish_stitch_pano_job.h"
#include "velquin/velquindocview/common/publish_commands.h"
#include "publishdialogs/publishdlg/publish_dialog_ids.h"
#include "velquin/stitchjob/stitch_job.h"
#include "velquin/stitchproject/open_document_job.h"
#include "velquin/stitchsettings/model/save_pano_params.h"
#include "velquin/velquindocview/stitch/stitch_document.h"
#include "velquin/velquindocview/stitch/stitch_preview_source.h"
#include "velquin/verodedi/vero_dedi_operation.h"
#include "util/computeexpressions.h"
#include "platform/secret_store.h"
#include "velquin/http/vq_http_uploader.h"
#include "velquin/app/velquin_app.h"
#include "velquin/optimize/optimizer_params.h"

namespace {

using velquin::StitchDocument;
using VQ::Test::TempDir;

// Stands in for the document's message boxes and file dialogs, so the tests run without a display.
// Texts, captions and save requests are recorded in the order they come, and message answers are
// taken from the front of a queue the test fills beforehand.
class Prompts : public velquin::UiPrompts {
 public:
  bool ChooseImageType(wxWindow*, int& type) override {
    type = 3;
    return true;
  }
  int ShowMessage(wxWindow*, const wxString& text, const wxString& caption, long) override {
    messages.push_back(text.utf8_string());
    captions.push_back(caption.utf8_string());
    // An empty queue answers wxOK, so a test that just checks a message need not script anything;
    // a yes-or-no question needs a queued wxYES or wxNO to get a definite answer.
    if (answers.empty()) return wxOK;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  wxString SelectSaveFile(wxWindow*, const wxString& title, const wxString& default_name,
                          const wxString& filter) override {
    save_asked.push_back((title + "|" + default_name + "|" + filter).utf8_string());
    // The answer stays empty until a test sets it, and the document takes the empty path as a
    // cancelled dialog.
    return save_answer;
  }
  std::vector<std::string> messages, captions, save_asked;
  std::deque<int> answers;
  wxString save_answer;
};

// The stitch view as the document sees it: the preview source, and a record of every event
// the document passed on (or did not handle).
class TestView : public wxView, public velquin::StitchPreviewSource {
 public:
  void OnDraw(wxDC*) override {}
  wxImage GetUneditedPanorama() const override { return unedited; }
  wxImage GetDisplayedPanorama() const override { return displayed; }
  bool SaveVeroDediFile(const wxString& path) override {
    edit_files.push_back(path.utf8_string());
    wxFile f;
    // A real file is written because the saving test looks for it on disk afterwards. Create with
    // true replaces a file left by an earlier save, and a failed create or write is reported to
    // the document as false.
    return f.Create(path, true) && f.Write("<VeroDedi/>");
  }
  VeroDediSnapshot GetEditOperations() const override { return {}; }

  std::size_t Count(wxEventType type) const {
    std::size_t n = 0;
    for (wxEventType t : received) n += t == type ? 1 : 0;
    return n;
  }

  wxImage unedited, displayed;
  std::vector<std::string> edit_files;
  std::vector<wxEventType> received;
  std::vector<vqShowProgressEvent> progress;
  std::vector<vqSaveStitchPanoOverEvent> saved;
  std::vector<vqSeamAdjustOverEvent> seam_over;
  // Events queued to the view from any thread, counted where a test asks for it.
  std::atomic<int>* queued = nullptr;

  void QueueEvent(wxEvent* event) override {
    // The count goes up before the base class takes over the event, so it also covers events that
    // are queued but not yet delivered. The counter is atomic since jobs queue from their own
    // threads; without a counter the event just passes through.
    if (queued) ++*queued;
    wxView::QueueEvent(event);
  }

 protected:
  // wxView offers an event to its document first, and the routing gets here when neither the
  // document nor the view has ended it. So received tells what the document passed on or has no
  // handler for, and a query the document answers leaves no trace.
  bool TryAfter(wxEvent& event) override {
    received.push_back(event.GetEventType());
    if (auto* p = dynamic_cast<vqShowProgressEvent*>(&event)) progress.push_back(*p);
    if (auto* s = dynamic_cast<vqSaveStitchPanoOverEvent*>(&event)) saved.push_back(*s);
    if (auto* a = dynamic_cast<vqSeamAdjustOverEvent*>(&event)) seam_over.push_back(*a);
    return true;
  }

 private:
  wxDECLARE_DYNAMIC_CLASS(TestView);
};
wxIMPLEMENT_DYNAMIC_CLASS(TestView, wxView);

// A w x h JPEG; with `orientation` > 0 it carries that Exif orientation.
void WritePhoto(const std::string& path, int w, int h, int orientation = 0) {
  wxImage image(w, h);
  for (int y = 0; y < h; ++y) {
    // The remainder keeps each channel in the range of a byte: at x = 39 red is 273 % 256 = 17.
    for (int x = 0; x < w; ++x) image.SetRGB(x, y, x * 7 % 256, y * 5 % 256, (x + y) % 256);
  }
  ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_JPEG));
  if (orientation > 0) {
    auto file = Exiv2::ImageFactory::open(path);
    file->readMetadata();
    Exiv2::ExifData exif;
    // Exif stores the orientation as a 16-bit unsigned number, and Exiv2 picks the tag's type from
    // the C++ type assigned, hence the conversion from int.
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    exif["Exif.Image.Make"] = std::string("Test");
    file->setExifData(exif);
    file->writeMetadata();
  }
}

// Builds a real manager, template, document and view for each test and redirects what would leave
// the test: prompts to the scripted ones, jobs into a list, swap files into a temporary folder.
// These redirections are process-wide, so SetUp keeps the previous prompts and swap folder and
// TearDown puts them back. The helpers are public because the case tables below use them from
// outside the class.
class StitchDocumentTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    // The handlers are registered for the whole process, and several suites are built on this
    // fixture; the check keeps a later suite from registering them again.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
  }

  void SetUp() override {
    previous_prompts_ = velquin::UiPrompts::Install(&prompts);
    previous_swap_ = ImagePool::Instance()->SetSwapFolder(swap_.path());
    // The sink captures this fixture, so it has to be in place before the document can queue
    // anything and has to be reset in TearDown, before the fixture is gone.
    StitchDocument::SetJobSink(
        [this](std::unique_ptr<VQ::ThreadPool::Job> job) { jobs.push_back(std::move(job)); });
    Configuration* config = Configuration::Instance();
    // The configuration is one object for the whole process and other tests change it, so the
    // panorama type, height, blender and patches are set to known values here.
    config->PanoType = 0;
    config->CustomPanoHeight = 1000;
    config->Blender.Default = true;
    config->LastCeilingFloor.Ceiling.Path.clear();
    config->LastCeilingFloor.Floor.Path.clear();
    // The template registers itself with the manager, which then owns and deletes it, so the
    // pointer is not kept. With this single template CreateDocument has no choice to offer.
    new wxDocTemplate(&manager, "Stitch project", "*.vq", "", "vq", "StitchDocument", "TestView",
                      CLASSINFO(StitchDocument), CLASSINFO(TestView));
    doc = dynamic_cast<StitchDocument*>(manager.CreateDocument("", wxDOC_NEW));
    ASSERT_NE(doc, nullptr);
    view = dynamic_cast<TestView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();  // the import command the new project posts
    view->received.clear();
  }

  void TearDown() override {
    // The documents close first, while the scripted prompts are still installed, because a
    // modified document asks its question on the way; the forced close goes on whatever the answer
    // is. The kept jobs are dropped next, and the hooks and the swap folder go back after that.
    manager.Clear(true);
    jobs.clear();
    StitchDocument::SetJobSink(nullptr);
    StitchDocument::SetOutputDialog(nullptr);
    ImagePool::Instance()->SetSwapFolder(previous_swap_);
    velquin::UiPrompts::Install(previous_prompts_);
  }

  // A photo file registered and added to the project.
  SourceImage AddPhoto(const std::string& name, int w, int h, bool enabled = true) {
    const std::string path = dir.file(name);
    WritePhoto(path, w, h);
    SourceImage photo(path);
    photo.Enable = enabled;
    photo.Info.Type = 3;
    photo.Info.HFov = 60;
    doc->GetDataModel().AppendImage(photo);
    return photo;
  }
  // Puts camera parameters straight into the data model, as an alignment would leave them, so that
  // a stitch command goes on to the render. With the default step three photos get yaw 0, 60 and
  // 120. Disabled photos get parameters too.
  void GiveParams(double yaw_step = 60.0) {
    DataModel& model = doc->GetDataModel();
    for (std::size_t i = 0; i < model.GetImageCount(); ++i) {
      ImageParam p;
      p.Hfov = 60;
      p.Yaw = yaw_step * static_cast<double>(i);
      p.Width = model.GetImageAt(i).Rect.width;
      p.Height = model.GetImageAt(i).Rect.height;
      model.SetImageParam(model.GetImageAt(i).FileName, p);
    }
  }
  template <class J>
  J* Queued(std::size_t i = 0) const {
    // An index past the end and a job of another class both give null, so one null check in a test
    // proves the job's presence and its kind. The list keeps the ownership, and the pointer ends
    // with jobs.clear().
    return i < jobs.size() ? dynamic_cast<J*>(jobs[i].get()) : nullptr;
  }
  void Stitch() {
    wxCommandEvent command(wxEVT_MENU, 6265);
    view->ProcessEvent(command);
  }
  // A stitched result of w x h, as the render job reports it.
  void Stitched(int w, int h) {
    // The event names a real image file of the given size but leaves its parameter and shift lists
    // empty; the preset tests rely on that for a result whose parameters cannot be saved.
    const std::string out = dir.file("pano_out.png");
    wxImage(w, h).SaveFile(wxString::FromUTF8(out.c_str()), wxBITMAP_TYPE_PNG);
    vqStitchOverEvent over;
    over.Result = 0;
    over.OutputPath = wxString::FromUTF8(out.c_str());
    over.Hfov = 360;
    std::vector<SourceImage> images;
    doc->GetDataModel().GetEnabledImages(images);
    over.Images = images;
    view->ProcessEvent(over);
  }

  TempDir dir;
  Prompts prompts;
  wxDocManager manager;
  // The manager owns both the document and its view: after CloseDocuments these pointers are
  // dangling, so a test that reopens a project works with new ones.
  StitchDocument* doc = nullptr;
  TestView* view = nullptr;
  // Jobs in the order they were queued. They stay here unexecuted until a test calls execute, and
  // earlier ones keep their index when more arrive.
  std::vector<std::unique_ptr<VQ::ThreadPool::Job>> jobs;

 private:
  TempDir swap_;
  velquin::UiPrompts* previous_prompts_ = nullptr;
  std::string previous_swap_;
};

// ---- The stitch command ----

struct FailureCase {
  const char* name;
  std::function<void(StitchDocumentTest&)> arrange;
  const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class StitchFailures : public StitchDocumentTest,
                       public ::testing::WithParamInterface<FailureCase> {};

// A refusal must be complete: one message, no job, no progress dialog and no change mark on the
// document. The size is asserted first, since the next line reads element 0.
TEST_P(StitchFailures, ShowTheTextAndQueueNothing) {
  GetParam().arrange(*this);
  Stitch();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], GetParam().message);
  EXPECT_TRUE(jobs.empty());
  EXPECT_TRUE(view->progress.empty());
  EXPECT_FALSE(doc->IsModified());
}

const FailureCase kFailures[] = {
    {"AllDisabled",
     [](StitchDocumentTest& t) {
       t.AddPhoto("a.jpg", 40, 30, false);
       t.AddPhoto("b.jpg", 40, 30, false);
     },
     "no stitch image"},
    {"AFileDeleted",
     [](StitchDocumentTest& t) {
       t.AddPhoto("a.jpg", 40, 30);
       // The photo is deleted after it was added, so the project still lists a file that is gone
       // from the disk.
       wxRemoveFile(wxString::FromUTF8(t.AddPhoto("b.jpg", 40, 30).FileName.c_str()));
     },
     "Source images does not exits"},
    {"TurnedSize",
     [](StitchDocumentTest& t) {
       t.AddPhoto("a.jpg", 40, 30);
       t.AddPhoto("b.jpg", 40, 30);
       // The third photo has the same number of pixels as the others, 1200, but with width and
       // height exchanged; the comparison must be made per side.
       t.AddPhoto("c.jpg", 30, 40);
     },
     "stitch image resolution is not the same"},
    {"TooSmall",
     [](StitchDocumentTest& t) {
       // Both photos have equal sizes, so the comparison of sizes passes and the smallness alone
       // stops the command.
       t.AddPhoto("a.jpg", 2, 2);
       t.AddPhoto("b.jpg", 2, 2);
     },
     "Source images are too small to stitch!"},
    {"ShiftWithoutPoints",
     [](StitchDocumentTest& t) {
       t.AddPhoto("a.jpg", 40, 30);
       t.AddPhoto("b.jpg", 40, 30);
       // The second photo is marked as shifted while the project has no match points for it.
       t.doc->GetDataModel().SetShiftImages({1}, true);
     },
     "Please add appropriate match points for view correcting operation first."},
};
INSTANTIATE_TEST_SUITE_P(All, StitchFailures, ::testing::ValuesIn(kFailures),
                         [](const auto& i) { return std::string(i.param.name); });

// The same command leads to two different jobs: without parameters it queues the alignment, with
// parameters the render. Neither job is run here; the test plays the end of the alignment itself.
TEST_F(StitchDocumentTest, WithoutParametersTheAlignmentIsQueuedThenTheRender) {
  AddPhoto("a.jpg", 40, 30);
  AddPhoto("b.jpg", 40, 30);
  Stitch();
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_NE(Queued<velquin::OptimizeJob>(), nullptr);
  ASSERT_EQ(view->progress.size(), 1u);
  EXPECT_EQ(view->progress[0].Title, "Please wait a moment...");
  EXPECT_EQ(view->progress[0].Message, "Optimize Param");
  EXPECT_TRUE(view->progress[0].CanCancel) << "the alignment can be cancelled";
  EXPECT_TRUE(view->progress[0].FollowsProgress) << "its percent follows its stages";

  // The alignment's end hands its model over (here with parameters, as a success leaves it).
  GiveParams();
  vqOptimizeOverEvent over;
  view->ProcessEvent(over);
  EXPECT_EQ(view->Count(vqEVT_OPTIMIZE_OVER), 1u);

  GiveParams();
  view->received.clear();
  Stitch();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_NE(Queued<AlgWrapper::StitchJob>(1), nullptr);
  ASSERT_EQ(view->received.size(), 2u);
  EXPECT_EQ(view->received[0], vqEVT_REFRESH_PREVIEW);  // before the progress dialog
  EXPECT_EQ(view->received[1], vqEVT_SHOW_PROGRESS);
  EXPECT_EQ(view->progress.back().Message, "Make Pano");
  EXPECT_TRUE(view->progress.back().CanCancel);
  EXPECT_TRUE(view->progress.back().FollowsProgress);
}

// With the built-in blender off the same render job is queued, but its progress dialog offers no
// cancel. SetUp switches the built-in blender on again for the next test.
TEST_F(StitchDocumentTest, TheExternalBlenderRendersLayersWithoutCancel) {
  Configuration::Instance()->Blender.Default = false;
  AddPhoto("a.jpg", 40, 30);
  AddPhoto("b.jpg", 40, 30);
  GiveParams();
  Stitch();
  ASSERT_NE(Queued<AlgWrapper::StitchJob>(), nullptr);
  EXPECT_FALSE(view->progress.back().CanCancel);
}

TEST(PanoBitDepth, TheSmallestOf8_16_32ElseEight) {
  struct Case {
    std::vector<int> depths;
    int expected;
  };
  // A single depth outside 8, 16 and 32 sets the result to 8: {-1, 16} gives 8 although 16 is
  // present, and {24} gives 8 as well. Otherwise the smallest wins, as with {16, 32}, which gives
  // 16.
  const Case cases[] = {{{16, 16}, 16}, {{32, 32}, 32}, {{8, 16}, 8},
                        {{16, 32}, 16}, {{24}, 8},      {{-1, 16}, 8}};
  for (const Case& c : cases) {
    std::vector<SourceImage> images;
    for (int d : c.depths) {
      images.emplace_back();
      images.back().BitDepth = d;
    }
    EXPECT_EQ(velquin::PanoBitDepth(images), c.expected) << c.depths.size() << " " << c.depths[0];
  }
}

TEST_F(StitchDocumentTest, PanoSizeFollowsTheTypeAndHeight) {
  EXPECT_EQ(doc->GetPanoSize(), wxSize(0, 0));  // no result yet
  AddPhoto("a.jpg", 40, 30);
  Stitched(200, 100);
  ASSERT_TRUE(doc->IsPanoReady());
  struct Case {
    int type;
    wxSize size;
  };
  // With the height of 1000 from SetUp, type 0 is twice as wide as high, type 1 is six times as
  // wide, and type 3 is square; type 5 gives an empty size. The 200 x 100 of the stitched file
  // plays no part.
  for (const Case& c : {Case{0, {2000, 1000}}, Case{1, {6000, 1000}}, Case{3, {1000, 1000}},
                        Case{5, {0, 0}}}) {
    vqSetPanoTypeEvent type;
    type.Type = c.type;
    view->ProcessEvent(type);
    EXPECT_EQ(doc->GetPanoSize(), c.size) << c.type;
  }
}

TEST_F(StitchDocumentTest, AFailedRenderKeepsTheResult) {
  AddPhoto("a.jpg", 40, 30);
  Stitched(200, 100);
  const auto clip = doc->GetPanoInfo().ClipRect;
  vqStitchOverEvent failed;
  // The failed result carries a different field of view, 90, which must not replace the stored
  // 360. The view is still told of the failure, so it counts two stitch ends.
  failed.Result = -2;
  failed.Hfov = 90;
  view->ProcessEvent(failed);
  EXPECT_TRUE(doc->IsPanoReady());
  EXPECT_EQ(doc->GetPanoInfo().HFov, 360);
  EXPECT_EQ(doc->GetPanoInfo().ClipRect.Width, clip.Width);
  EXPECT_EQ(doc->GetCurrentStitchParam().ImageList.size(), 1u);
  EXPECT_EQ(view->Count(vqEVT_STITCH_OVER), 2u);

  vqPanoRemoveEvent remove;
  view->ProcessEvent(remove);
  EXPECT_FALSE(doc->IsPanoReady());
  EXPECT_TRUE(doc->GetCurrentStitchParam().ImageList.empty());
  doc->Modify(false);
  view->ProcessEvent(remove);  // nothing to drop
  EXPECT_FALSE(doc->IsModified());
}

// ---- Photos of the import ----

TEST_F(StitchDocumentTest, ExifOrientationsSixAndEightTurnTheOtherWay) {
  AddPhoto("first.jpg", 40, 30);  // the lens then comes from it, not from the camera database
  struct Case {
    int exif;
    int stored;
  };
  int n = 0;
  // 6 and 8 are exchanged and 3 stays. 9 is outside the Exif range of 1 to 8 and becomes 1, and
  // for 0 WritePhoto writes no tag at all, which gives 1 too.
  for (const Case& c : {Case{6, 8}, Case{8, 6}, Case{3, 3}, Case{9, 1}, Case{0, 1}}) {
    const std::string path = dir.file("o" + std::to_string(n++) + ".jpg");
    WritePhoto(path, 30, 40, c.exif);
    vqImageLoadedEvent loaded;
    loaded.Path = wxString::FromUTF8(path.c_str());
    loaded.Result = 1;
    view->ProcessEvent(loaded);
    const SourceImage stored = doc->GetDataModel().GetImage(path);
    ASSERT_FALSE(stored.FileName.empty()) << c.exif;
    EXPECT_EQ(stored.Orientation, c.stored) << c.exif;
  }
  EXPECT_EQ(view->Count(vqEVT_IMAGE_LOADED), 5u);
  EXPECT_TRUE(doc->IsModified());

  // A photo the project holds is not added again, and the view never sees it.
  vqImageLoadedEvent again;
  again.Path = wxString::FromUTF8(dir.file("o0.jpg").c_str());
  again.Result = -1;
  view->ProcessEvent(again);
  EXPECT_EQ(doc->GetDataModel().GetImageCount(), 6u);
  EXPECT_EQ(view->Count(vqEVT_IMAGE_LOADED), 5u);
}

// ---- Queries and changes through the routing ----

TEST_F(StitchDocumentTest, ImageInfoCountsIndicesAmongTheEnabledPhotos) {
  // With b disabled the two counts part: c is the third of all photos, index 2, but the second
  // among the enabled ones, index 1.
  const SourceImage a = AddPhoto("a.jpg", 40, 30), b = AddPhoto("b.jpg", 40, 30, false),
                    c = AddPhoto("c.jpg", 40, 30), d = AddPhoto("d.jpg", 40, 30);
  struct Case {
    std::string name;
    int index, enabled;
  };
  std::string upper = c.FileName;
  // The file name ends in "c.jpg", five characters, so size - 5 is the position of its first
  // letter. The changed case must still find the photo.
  upper.replace(upper.size() - 5, 1, "C");
  for (const Case& k : {Case{c.FileName, 2, 1}, Case{b.FileName, 1, -1}, Case{upper, 2, 1},
                        Case{dir.file("none.jpg"), -1, -1}}) {
    vqGetImageInfoEvent info(wxString::FromUTF8(k.name.c_str()));
    view->ProcessEvent(info);
    EXPECT_EQ(info.Index, k.index) << k.name;
    EXPECT_EQ(info.EnabledIndex, k.enabled) << k.name;
  }
  // Three photos are enabled, at indices 0 to 2, so 3 is the first index past the end; the answer
  // is an empty photo and -1.
  vqGetEnableImageEvent beyond(3);
  view->ProcessEvent(beyond);
  EXPECT_TRUE(beyond.Image.FileName.empty());
  EXPECT_EQ(beyond.Index, -1);
  vqGetCountEvent count;
  view->ProcessEvent(count);
  EXPECT_EQ(count.Count, 4);
  EXPECT_TRUE(view->received.empty());  // queries end at the document
  (void)a;
  (void)d;
}

TEST_F(StitchDocumentTest, FieldOfViewInRangeIsAcceptedAndAlwaysReachesTheView) {
  AddPhoto("a.jpg", 40, 30);
  struct Case {
    double degrees;
    bool accepted;
  };
  // The range excludes 0 and includes 360. A refused value is told through Accepted but still goes
  // on to the view, hence four events for two accepted values. 90 comes last, so it is what the
  // model holds in the end.
  for (const Case& c : {Case{360, true}, Case{0, false}, Case{360.5, false}, Case{90, true}}) {
    vqSetImageHFovEvent fov;
    fov.Degrees = c.degrees;
    view->ProcessEvent(fov);
    EXPECT_EQ(fov.Accepted, c.accepted) << c.degrees;
  }
  EXPECT_EQ(view->Count(vqEVT_SET_IMAGE_H_FOV), 4u);
  EXPECT_EQ(doc->GetDataModel().GetImageAt(0).Info.HFov, 90);
}

TEST_F(StitchDocumentTest, OutputHeightsByKindAndType) {
  vqCustomPanoHeightEvent before;
  before.Kind = 0;
  view->ProcessEvent(before);  // no result: nothing, and the view does not see it
  EXPECT_EQ(doc->GetPanoInfo().CustomHeight, 1000);
  EXPECT_EQ(view->Count(vqEVT_CUSTOM_PANO_HEIGHT), 0u);
  AddPhoto("a.jpg", 40, 30);
  Stitched(200, 100);
  struct Case {
    int type, kind, height, expected;
  };
  // Kind picks a height that depends on the type: kind 2 means 2048 for type 1 but 4096 for type
  // 0. Kind 4 takes the given height, and a height of 0 keeps the old one, which is why that row
  // has to follow the one that sets 777.
  for (const Case& c : {Case{1, 0, 0, 512}, Case{1, 2, 0, 2048}, Case{0, 2, 0, 4096},
                        Case{0, 4, 777, 777}, Case{0, 4, 0, 777}, Case{3, 1, 0, 2048},
                        Case{2, 9, 0, 512}}) {
    vqSetPanoTypeEvent type;
    type.Type = c.type;
    view->ProcessEvent(type);
    // Cleared after the type change, so the mark read below comes from the height event alone.
    doc->Modify(false);
    vqCustomPanoHeightEvent height;
    height.Kind = c.kind;
    height.Height = c.height;
    view->ProcessEvent(height);
    EXPECT_EQ(doc->GetPanoInfo().CustomHeight, c.expected) << c.type << "/" << c.kind;
    EXPECT_EQ(doc->IsModified(), !(c.kind == 4 && c.height == 0)) << c.type << "/" << c.kind;
  }
}

TEST_F(StitchDocumentTest, TheCropRectangleShowsItsAngles) {
  AddPhoto("a.jpg", 40, 30);
  Stitched(10000, 5000);
  vqSetPanoRectEvent rect;
  rect.Rect = wxRect(0, 0, 5000, 1000);
  view->ProcessEvent(rect);
  EXPECT_EQ(doc->GetPanoInfo().ClipRect.Width, 5000);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(view->Count(vqEVT_SET_PANO_RECT), 0u);
  // 5000 of 10000 pixels is half of 360 degrees, 180. The height is not converted in proportion:
  // 1000 of 10000 would be 36 degrees, while the text says 34.
  EXPECT_EQ(velquin::CropAngleStatus(5000, 1000, 10000, 360), "HFOV:180 deg. VFOV:34 deg.");
  // An empty crop zeroes both angles, though its height is 1000, and a panorama width of 0 does
  // the same instead of dividing by zero.
  EXPECT_EQ(velquin::CropAngleStatus(0, 1000, 10000, 360), "HFOV:0 deg. VFOV:0 deg.");
  EXPECT_EQ(velquin::CropAngleStatus(100, 100, 0, 360), "HFOV:0 deg. VFOV:0 deg.");
}

TEST_F(StitchDocumentTest, APointIsEstimatedFromThePairsMeanOffset) {
  AddPhoto("l.jpg", 2000, 1000);
  AddPhoto("r.jpg", 2000, 1000);
  auto estimate = [this](double x, double y) {
    vqEstimatePointEvent e(0, 1);
    e.X = x;
    e.Y = y;
    view->ProcessEvent(e);
    return wxPoint(static_cast<int>(e.EstX), static_cast<int>(e.EstY));
  };
  EXPECT_EQ(estimate(1500, 800), wxPoint(1500, 800));
  // Both pairs lie 100 pixels further left in the right photo, so the mean offset is (-100, 0) and
  // 1500 becomes 1400. For 50 it would be -50, outside the photo, and the answer is then (0, 0),
  // not (0, 800).
  for (double x : {400.0, 900.0}) {
    vqAddMatchPointEvent add(0, 1);
    add.Left_X = x;
    add.Left_Y = 300;
    add.Right_X = x - 100;
    add.Right_Y = 300;
    view->ProcessEvent(add);
  }
  EXPECT_EQ(estimate(1500, 800), wxPoint(1400, 800));
  EXPECT_EQ(estimate(50, 800), wxPoint(0, 0));  // outside: the valid area's corner
}

TEST_F(StitchDocumentTest, ADegreeChangeReachesTheViewOnlyWithAPatch) {
  vqSetCeilFloorDegreeEvent same;
  same.IsCeiling = true;
  same.Degree = doc->GetCeilFloorInfo().CeilDegree;
  view->ProcessEvent(same);
  EXPECT_FALSE(doc->IsModified());
  vqSetCeilFloorDegreeEvent changed;
  changed.Degree = same.Degree + 5;
  view->ProcessEvent(changed);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(view->Count(vqEVT_SET_CEIL_FLOOR_DEGREE), 0u);
  vqSetCeilFloorEvent patch;
  // Now a patch image exists. It arrives with a degree of 20, so the 25 sent next is a real change
  // and goes on to the view; the earlier change by 5 marked the document but was kept from the
  // view.
  patch.Image = wxImage(8, 8);
  patch.Degree = 20;
  view->ProcessEvent(patch);
  changed.Degree = 25;
  view->ProcessEvent(changed);
  EXPECT_EQ(view->Count(vqEVT_SET_CEIL_FLOOR_DEGREE), 1u);
  EXPECT_EQ(view->Count(vqEVT_SET_CEIL_FLOOR), 1u);
}

// ---- Saving, prompts, opening ----

TEST_F(StitchDocumentTest, TheSavePromptFollowsTheAnswer) {
  EXPECT_TRUE(doc->OnSaveModified());  // unmodified: no question
  EXPECT_TRUE(prompts.messages.empty());
  doc->Modify(true);
  prompts.answers = {wxCANCEL};
  // Cancel refuses the close and keeps the change mark; No allows it and clears the mark, so the
  // changes are given up. Two questions in total show that the first call, on the unmodified
  // document, asked none.
  EXPECT_FALSE(doc->OnSaveModified());
  EXPECT_TRUE(doc->IsModified());
  prompts.answers = {wxNO};
  EXPECT_TRUE(doc->OnSaveModified());
  EXPECT_FALSE(doc->IsModified());
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_NE(prompts.messages[0].find("Do you want to save changes to project"), std::string::npos);
}

TEST_F(StitchDocumentTest, SavedProjectOpensAgainThroughTheBackgroundJob) {
  AddPhoto("a.jpg", 40, 30);
  AddPhoto("b.jpg", 40, 30);
  GiveParams();
  Stitched(200, 100);
  // The document takes the panorama without edits from its view when it saves, and the 200 x 100
  // of this image is the preview size expected after opening.
  view->unedited = wxImage(200, 100);
  view->unedited.SetRGB(wxRect(0, 0, 200, 100), 10, 200, 30);
  vqSetGPSInfoEvent gps;
  gps.Longitude = -122.42;
  gps.Latitude = 37.75;
  gps.NorthPan = 12.5;
  view->ProcessEvent(gps);
  const std::string path = dir.file("trip.vq");
  ASSERT_TRUE(doc->OnSaveDocument(wxString::FromUTF8(path.c_str())));
  EXPECT_FALSE(doc->IsModified());
  ASSERT_EQ(view->edit_files.size(), 1u);
  EXPECT_TRUE(wxFileName::FileExists(dir.file("trip_vq/trip.pe")));
  EXPECT_TRUE(wxFileName::FileExists(dir.file("trip_vq/pano/pano.tif")));

  // A second document of the same project, opened the way the framework opens it.
  const std::string doc_work_folder = doc->GetDataModel().GetWorkFolder();
  // The save cleared the change mark, so the unforced close asks nothing. It deletes the document
  // and its view, which is why the work folder was read before.
  manager.CloseDocuments(false);
  jobs.clear();
  StitchDocument* opened = dynamic_cast<StitchDocument*>(
      manager.CreateDocument(wxString::FromUTF8(path.c_str()), wxDOC_SILENT));
  ASSERT_NE(opened, nullptr);
  auto* v = dynamic_cast<TestView*>(opened->GetFirstView());
  if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();  // the opening event
  ASSERT_EQ(jobs.size(), 1u);
  auto* job = Queued<velquin::OpenDocumentJob>();
  ASSERT_NE(job, nullptr);
  ASSERT_EQ(v->progress.size(), 1u);
  EXPECT_EQ(v->progress[0].Message, "Open document");
  // The job runs on the test's own thread and queues its events; they are delivered when the
  // pending events are processed on the next line.
  job->execute();
  if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();  // progress and the completion
  EXPECT_EQ(v->Count(vqEVT_OPEN_DOCUMENT_OVER), 1u);
  EXPECT_TRUE(opened->IsPanoReady());
  EXPECT_EQ(opened->GetPreviewSize(), wxSize(200, 100));
  EXPECT_EQ(opened->GetDataModel().GetImageCount(), 2u);
  EXPECT_EQ(opened->GetDataModel().GetImageParamCount(), 2u);
  EXPECT_EQ(opened->GetDataModel().GetWorkFolder(), doc_work_folder);
  EXPECT_EQ(opened->GetGPSInfo().Longitude, -122.42);
  EXPECT_EQ(opened->GetGPSInfo().NorthPan, 12.5);
  EXPECT_EQ(opened->GetCurrentStitchParam().ImageList.size(), 2u);
  EXPECT_EQ(opened->GetPanoInfo().HFov, 360);
  EXPECT_FALSE(opened->IsStitchedHere());
  vqGetPanoInfoEvent info;
  v->ProcessEvent(info);
  EXPECT_TRUE(info.PanoReady);
  // The output size follows the type and the height of 1000, not the 200 x 100 preview.
  EXPECT_EQ(info.Width, 2000);
  EXPECT_EQ(info.Height, 1000);
  EXPECT_EQ(info.MaxWidth, opened->GetMaxPanoSize().x);
}

// A photo gone since the save is left out at the next open, and the user is told which one and
// that saving the project now drops it; a project whose photos are all there opens silently.
TEST_F(StitchDocumentTest, APhotoMissingAtTheOpenIsNamedWithWhatASaveDoesToIt) {
  AddPhoto("a.jpg", 40, 30);
  AddPhoto("b.jpg", 40, 30);
  GiveParams();
  const std::string path = dir.file("trip.vq");
  ASSERT_TRUE(doc->OnSaveDocument(wxString::FromUTF8(path.c_str())));
  // The complete project is opened first, because the deletion in the second round cannot be
  // undone.
  for (const bool gone : {false, true}) {
    SCOPED_TRACE(gone);
    if (gone) {
      ASSERT_EQ(std::remove(dir.file("b.jpg").c_str()), 0);
    }
    manager.CloseDocuments(false);
    jobs.clear();
    prompts.messages.clear();
    auto* opened = dynamic_cast<StitchDocument*>(
        manager.CreateDocument(wxString::FromUTF8(path.c_str()), wxDOC_SILENT));
    ASSERT_NE(opened, nullptr);
    if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();
    auto* job = Queued<velquin::OpenDocumentJob>();
    ASSERT_NE(job, nullptr);
    job->execute();
    if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();
    EXPECT_EQ(opened->GetDataModel().GetImageCount(), gone ? 1u : 2u);
    if (!gone) {
      EXPECT_TRUE(prompts.messages.empty());
      continue;
    }
    ASSERT_EQ(prompts.messages.size(), 1u);
    const std::string& said = prompts.messages[0];
    EXPECT_NE(said.find(dir.file("b.jpg")), std::string::npos) << said;
    EXPECT_EQ(said.find(dir.file("a.jpg")), std::string::npos) << said;
    EXPECT_NE(said.find("Saving the project now drops them"), std::string::npos) << said;
  }
}

TEST_F(StitchDocumentTest, SaveAsAsksThePromptsAndAddsTheExtension) {
  AddPhoto("a.jpg", 40, 30);
  EXPECT_FALSE(doc->SaveAs());  // cancelled: nothing written
  ASSERT_EQ(prompts.save_asked.size(), 1u);
  EXPECT_NE(prompts.save_asked[0].find("*.vq"), std::string::npos) << prompts.save_asked[0];
  prompts.save_answer = wxString::FromUTF8(dir.file("named").c_str());
  ASSERT_TRUE(doc->SaveAs());
  EXPECT_TRUE(wxFileName::FileExists(wxString::FromUTF8(dir.file("named.vq").c_str())));
  EXPECT_EQ(doc->GetFilename(), wxString::FromUTF8(dir.file("named.vq").c_str()));
  EXPECT_FALSE(doc->IsModified());
}

// Save Project As into a folder that cannot take the project says so, naming the folder and the
// reason (a file in the path's way here; any user's read-only folder likewise, below).
TEST_F(StitchDocumentTest, AFailedSaveAsNamesTheFolderAndTheReason) {
  // A plain file in the place of a parent folder makes creating the folder fail with ENOTDIR, for
  // root too.
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("plain"), "a file, not a folder"));
  struct Case {
    std::string folder;
    int error;
  };
  std::vector<Case> cases = {{dir.file("plain/sub"), ENOTDIR}};
  // Root may write into a folder of mode 0555, so the EACCES case is added just for other users.
  if (::geteuid() != 0) {
    ASSERT_EQ(::mkdir(dir.file("locked").c_str(), 0555), 0);
    cases.push_back({dir.file("locked"), EACCES});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    prompts.messages.clear();
    doc->Modify(true);
    prompts.save_answer = wxString::FromUTF8(c.folder + "/trip.vq");
    EXPECT_FALSE(doc->SaveAs());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find("\"" + c.folder + "\""), std::string::npos)
        << prompts.messages[0];
    EXPECT_NE(prompts.messages[0].find(std::strerror(c.error)), std::string::npos)
        << prompts.messages[0];
    EXPECT_TRUE(doc->IsModified());
  }
}

// Exit with a project whose folder cannot take it any more: "Yes, save" tells why it failed
// and asks again, so the user can save elsewhere (Yes now asks where) or drop the changes.
struct ExitCase {
  const char* name;
  int second_answer;
  bool saved_elsewhere;
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }
class ExitAfterAFailedSave : public StitchDocumentTest,
                             public ::testing::WithParamInterface<ExitCase> {};
TEST_P(ExitAfterAFailedSave, AsksAgain) {
  const ExitCase& c = GetParam();
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("plain"), "a file, not a folder"));
  doc->SetFilename(wxString::FromUTF8(dir.file("plain/gone/trip.vq")));
  // A document that counts as saved is written to its own path without asking for one; the failure
  // then comes from that path.
  doc->SetDocumentSaved(true);  // saved there once
  doc->Modify(true);
  // Taken in order: yes to saving, OK to the message about the failure, and the row's answer to
  // the repeated question. With wxYES the save dialog is asked once and gives elsewhere.vq; with
  // wxNO it is not asked and no file is written.
  prompts.answers = {wxYES, wxOK, c.second_answer};
  prompts.save_answer = wxString::FromUTF8(dir.file("elsewhere.vq"));
  EXPECT_TRUE(manager.CloseDocuments(false));
  ASSERT_EQ(prompts.messages.size(), 3u);
  EXPECT_NE(prompts.messages[0].find("Do you want to save changes"), std::string::npos);
  EXPECT_NE(prompts.messages[1].find(dir.file("plain/gone")), std::string::npos)
      << prompts.messages[1];
  EXPECT_EQ(prompts.messages[2], prompts.messages[0]);
  EXPECT_EQ(prompts.save_asked.size(), c.saved_elsewhere ? 1u : 0u);
  EXPECT_EQ(wxFileName::FileExists(wxString::FromUTF8(dir.file("elsewhere.vq"))), c.saved_elsewhere);
  EXPECT_TRUE(manager.GetDocuments().IsEmpty());
}
INSTANTIATE_TEST_SUITE_P(All, ExitAfterAFailedSave,
                         ::testing::Values(ExitCase{"SavedElsewhere", wxYES, true},
                                           ExitCase{"Dropped", wxNO, false}),
                         [](const auto& i) { return std::string(i.param.name); });

// A job that waits for the GUI until it is resumed, or runs until cancelled.
class WaitingJob : public VQ::ThreadPool::Job {
 public:
  explicit WaitingJob(std::atomic<int>* ran) : Job(nullptr), ran_(ran) {}
  void execute() override {
    ++*ran_;
    while (!IsCancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // After the cancel the job still waits for a resume, so a close that cancels without resuming
    // would never see it end.
    if (VQ::ThreadPool::JobExecuter* e = GetExecuter()) e->WaitForResume();
  }

 private:
  std::atomic<int>* ran_;
};

// A close has to cancel the running job, resume it and wait until it has returned; the job is
// written so that a cancel alone does not end it.
TEST(DocumentJobs, CloseCancelsResumesAndWaitsForTheRunningOnes) {
  VQ::ThreadPool::ThreadPool pool;
  ASSERT_TRUE(pool.Start());
  auto jobs = std::make_shared<velquin::DocumentJobs>();
  std::atomic<int> ran{0};
  pool.AddJob(jobs->Make<WaitingJob>(&ran).release());
  // Waits up to 5000 steps of at least a millisecond for the job to start; closing earlier would
  // not test the running case.
  for (int i = 0; i < 5000 && ran == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(ran, 1);
  jobs->Close();  // would hang if the waiting job were not resumed
  // A job made after the close never runs its work.
  auto late = jobs->Make<WaitingJob>(&ran);
  late->execute();
  EXPECT_EQ(ran, 1);
  late.reset();
  pool.Stop();
  EXPECT_EQ(jobs->LiveCount(), 0u);
}

// ---- The save-panorama command ----

TEST_F(StitchDocumentTest, SaveCommandWithTheScriptedDialog) {
  // The command goes through three rounds: without a result it is refused, with a cancelled dialog
  // it changes nothing, and with a confirmed one it stores the settings and queues the job.
  wxCommandEvent save(wxEVT_MENU, 6258);
  view->ProcessEvent(save);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], "pano is not ready");

  AddPhoto("a.jpg", 40, 30);
  GiveParams();
  Stitched(200, 100);
  Configuration* config = Configuration::Instance();
  config->SavePanoParams.JpegCompression = 95;
  config->SavePanoParams.SamepathWithSrc = true;
  SavePanoParams shown;
  StitchDocument::SetOutputDialog([&shown](wxWindow*, const wxString& caption, SavePanoParams& p) {
    EXPECT_EQ(caption, "Save Panoramic Image");
    // Copied before the edit, so shown holds what the document proposed. The change to 70 after it
    // must be lost with the cancel.
    shown = p;
    p.JpegCompression = 70;
    return false;  // Cancel
  });
  view->ProcessEvent(save);
  EXPECT_EQ(shown.FileName, "pano_");
  EXPECT_EQ(shown.FilePath, wxString::FromUTF8(dir.path().c_str()));
  EXPECT_EQ(shown.BitDepth, 8);
  EXPECT_EQ(config->SavePanoParams.JpegCompression, 95);  // Cancel writes no setting
  EXPECT_TRUE(jobs.empty());

  const std::string out = dir.file("out");
  StitchDocument::SetOutputDialog([&out](wxWindow*, const wxString&, SavePanoParams& p) {
    p.JpegCompression = 70;
    p.SamepathWithSrc = false;
    // The chosen folder does not exist yet; the command itself makes it, as the queued job is not
    // run here.
    p.FilePath = wxString::FromUTF8(out.c_str());
    return true;
  });
  view->ProcessEvent(save);
  ASSERT_NE(Queued<velquin::SaveStitchPanoJob>(), nullptr);
  EXPECT_TRUE(wxFileName::DirExists(wxString::FromUTF8(out.c_str())));
  EXPECT_EQ(config->SavePanoParams.JpegCompression, 70);
  EXPECT_FALSE(config->SavePanoParams.SamepathWithSrc);
  EXPECT_EQ(view->progress.back().Message, "Save Pano");
}

// ---- The quick-save of a cubic panorama (the preview's tripod button) ----

class QuickSaveTest : public StitchDocumentTest {
 public:
  void SetUp() override {
    // The quick-save goes to a folder below the user's home, so HOME points to a temporary one.
    // The old value is copied, since the pointer from getenv may not survive setenv, and a
    // variable that was not set is told apart from an empty one to restore it exactly.
    const char* old = std::getenv("HOME");
    had_home_ = old != nullptr;
    if (had_home_) old_home_ = old;
    ::setenv("HOME", home_.path().c_str(), 1);
    StitchDocumentTest::SetUp();
  }
  void TearDown() override {
    StitchDocumentTest::TearDown();
    if (had_home_) {
      ::setenv("HOME", old_home_.c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }
  void SetType(int type) {
    vqSetPanoTypeEvent event;
    event.Type = type;
    view->ProcessEvent(event);
  }
  void QuickSave() {
    wxCommandEvent command(wxEVT_MENU, 7279);
    view->ProcessEvent(command);
  }
  // Two photos stitched as a cube of faces `height` high.
  void CubeProject(int height) {
    AddPhoto("a.jpg", 40, 30);
    AddPhoto("b.jpg", 40, 30);
    GiveParams();
    vqStitchOverEvent over;
    over.Result = 0;
    // This file is never written, yet the save job succeeds: it works from the photos and the
    // lists filled below.
    over.OutputPath = wxString::FromUTF8(dir.file("none.png").c_str());
    doc->GetDataModel().GetEnabledImages(over.Images);
    for (const SourceImage& image : over.Images) {
      ImageParam p;
      doc->GetDataModel().GetImageParam(image.FileName, p);
      over.Params.push_back(p);
      over.Shifts.emplace_back();
    }
    view->ProcessEvent(over);
    // A height event without a result is dropped, so type and height follow the stitch end.
    SetType(1);
    vqCustomPanoHeightEvent custom;
    custom.Kind = 4;
    custom.Height = height;
    view->ProcessEvent(custom);
  }

 private:
  TempDir home_;
  bool had_home_ = false;
  std::string old_home_;
};

// A panorama of type 0 gets a hint and no question. For the cube the answer No has to leave
// everything alone, including the output folder, which is not made before the user agrees.
TEST_F(QuickSaveTest, OnlyACubeAndOnlyAfterYes) {
  CubeProject(8);
  SetType(0);
  QuickSave();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0],
            "Please switch panorama type to cubic panorama and click the button again.");
  EXPECT_TRUE(jobs.empty());

  SetType(1);
  prompts.answers = {wxNO};
  QuickSave();
  ASSERT_EQ(prompts.messages.size(), 2u);  // the question, then nothing
  EXPECT_TRUE(jobs.empty());
  EXPECT_TRUE(view->progress.empty());
  EXPECT_FALSE(wxFileName::DirExists(VelquinApp::GetDefaultOutputDir()));
}

TEST_F(QuickSaveTest, WritesOneTiffWithAWholeResolutionAndWritesNoSetting) {
  Configuration* config = Configuration::Instance();
  // Set so that their use or loss would show: 72.7 must come out as 72 in the file, ConvertToCube
  // must not split the strip, and resolution and path must still hold these values after the
  // command.
  config->SavePanoParams.Resolution = 72.7;
  config->SavePanoParams.CompressType = 2;
  config->SavePanoParams.ConvertToCube = true;
  config->SavePanoParams.FilePath = "/kept";
  CubeProject(24);
  prompts.answers = {wxYES};
  QuickSave();
  ASSERT_EQ(prompts.messages.size(), 1u);
  ASSERT_EQ(jobs.size(), 1u);
  auto* job = Queued<velquin::SaveStitchPanoJob>();
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(view->progress.back().Message, "Save Pano");
  EXPECT_EQ(config->SavePanoParams.Resolution, 72.7);
  EXPECT_EQ(config->SavePanoParams.FilePath, "/kept");

  job->execute();
  if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();
  ASSERT_EQ(view->saved.size(), 1u);
  const vqSaveStitchPanoOverEvent& over = view->saved[0];
  ASSERT_EQ(over.Result, 0) << over.Message;
  EXPECT_EQ(over.SaveTag, 0);  // the view opens it as a panorama project
  const wxFileName out(over.OutputPath);
  EXPECT_EQ(out.GetPath(), VelquinApp::GetDefaultOutputDir());
  EXPECT_TRUE(out.GetName().StartsWith("unnamed"));
  EXPECT_EQ(out.GetName().length(), 7u + 12u);
  EXPECT_EQ(out.GetExt(), "tif");
  wxImage written;
  ASSERT_TRUE(written.LoadFile(over.OutputPath, wxBITMAP_TYPE_TIFF));
  EXPECT_EQ(written.GetWidth(), 6 * 24);  // one strip of six faces, not six files
  EXPECT_EQ(written.GetHeight(), 24);
  auto image = Exiv2::ImageFactory::open(over.OutputPath.utf8_string());
  image->readMetadata();
  const auto x = image->exifData().findKey(Exiv2::ExifKey("Exif.Image.XResolution"));
  ASSERT_NE(x, image->exifData().end());
  EXPECT_EQ(x->toFloat(), 72.0f);
}

// ---- Stitching-parameter presets ----

// The preset folder under a per-user data folder of the test's own.
class PresetTest : public StitchDocumentTest {
 public:
  void SetUp() override {
    // The variable is changed before the base SetUp creates the document, because the preset
    // folder is derived from the per-user data folder.
    const char* old = std::getenv("XDG_DATA_HOME");
    had_xdg_ = old != nullptr;
    if (had_xdg_) old_xdg_ = old;
    ::setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
    // Start-up makes the per-user folder; the preset folder is made by the first save.
    wxFileName::Mkdir(VelquinApp::GetUserDataDir(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    StitchDocumentTest::SetUp();
  }
  void TearDown() override {
    // The dialogs installed by the tests capture local variables by reference, so they must not
    // outlive the test.
    StitchDocument::SetPresetNameDialog(nullptr);
    StitchDocument::SetPresetManager(nullptr);
    StitchDocumentTest::TearDown();
    if (had_xdg_) {
      ::setenv("XDG_DATA_HOME", old_xdg_.c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
  }
  wxString Folder() const { return VelquinApp::GetStitchParamDir(); }
  // Photos of w x h, the first `enabled` of them enabled, stitched with parameters.
  void Project(int count, int enabled, int w = 40, int h = 30) {
    // Photos from index enabled on are switched off but still part of the project: Project(3, 2)
    // enables p0 and p1 and disables p2.
    for (int i = 0; i < count; ++i) AddPhoto("p" + std::to_string(i) + ".jpg", w, h, i < enabled);
    GiveParams();
    StitchedWithParams();
  }
  // Like Stitched, but the event brings parameters and shifts for each enabled photo, which is
  // what a preset is made from.
  void StitchedWithParams() {
    vqStitchOverEvent over;
    over.Result = 0;
    over.OutputPath = wxString::FromUTF8(dir.file("none.png").c_str());
    doc->GetDataModel().GetEnabledImages(over.Images);
    for (const SourceImage& image : over.Images) {
      ImageParam p;
      doc->GetDataModel().GetImageParam(image.FileName, p);
      over.Params.push_back(p);
      over.Shifts.emplace_back();
    }
    view->ProcessEvent(over);
  }
  // Saves through the command with the proposed name; the proposed path it was shown.
  wxString SaveThroughCommand() {
    // The dialog copies the proposed path and accepts it unchanged. It refers to this local
    // variable, so a test that sends the save command again by itself first installs a dialog of
    // its own.
    wxString shown;
    StitchDocument::SetPresetNameDialog([&shown](wxWindow*, const wxString& caption, wxString& p) {
      EXPECT_EQ(caption, "Save Stitching Parameters");
      shown = p;
      return true;
    });
    wxCommandEvent save(wxEVT_MENU, 6262);
    view->ProcessEvent(save);
    return shown;
  }
  void Apply(const wxString& path) { doc->ApplyPresetFile(path); }
  // A hand-made preset enciphered in the preset folder.
  wxString WritePreset(const std::string& name, const std::string& xml) {
    wxFileName::Mkdir(Folder(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString path = Folder() + "/" + wxString::FromUTF8(name.c_str());
    wxFile f;
    EXPECT_TRUE(f.Create(path, true) && f.Write(wxString::FromUTF8(xml.c_str())));
    // The text has to be on disk and the file closed before Encrypt, which is given the path and
    // works on the file itself.
    f.Close();
    EXPECT_TRUE(VQ::Util::Encrypt(path));
    return path;
  }

 private:
  TempDir data_;
  bool had_xdg_ = false;
  std::string old_xdg_;
};

// Three different refusals, each with its own text; as no preset was written, the preset folder
// must not have been made either.
TEST_F(PresetTest, SavingRefusesWhatCannotBeSaved) {
  wxCommandEvent save(wxEVT_MENU, 6262);
  view->ProcessEvent(save);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], "pano is not ready");

  AddPhoto("a.jpg", 40, 30);
  AddPhoto("b.jpg", 40, 30);
  Stitched(80, 40);  // no parameters came back
  view->ProcessEvent(save);
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[1], "can not save stitch params");

  GiveParams();
  StitchedWithParams();
  ImageInfo odd = doc->GetDataModel().GetEnabledImage(0).Info;
  odd.Type = 7;
  doc->GetDataModel().SetImageInfo(odd);
  view->ProcessEvent(save);
  ASSERT_EQ(prompts.messages.size(), 3u);
  EXPECT_EQ(prompts.messages[2], "image type error");
  EXPECT_FALSE(wxFileName::DirExists(Folder()));
}

TEST_F(PresetTest, SavedTwiceProposesTheNextNumberAndListsTheFittingPresets) {
  Project(3, 2);
  const wxString first = SaveThroughCommand();
  // The proposed name counts the enabled photos, 2 of the 3 in the project, and adds the first
  // free number; the second save, finding _1 taken, proposes _2.
  EXPECT_EQ(wxFileName(first).GetFullName(), "Normal 2_1.spf");
  EXPECT_TRUE(wxFileName::FileExists(first));
  const wxString second = SaveThroughCommand();
  EXPECT_EQ(wxFileName(second).GetFullName(), "Normal 2_2.spf");
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_TRUE(doc->IsPresetForProject(first));

  // Cancel writes nothing.
  StitchDocument::SetPresetNameDialog([](wxWindow*, const wxString&, wxString&) { return false; });
  wxCommandEvent save(wxEVT_MENU, 6262);
  view->ProcessEvent(save);
  EXPECT_FALSE(wxFileName::FileExists(Folder() + "/Normal 2_3.spf"));

  // None of the four extra files fits now: the version 6 ones have other type codes, three.spf has
  // three properties for two enabled photos, and plain.spf is empty and was never enciphered.
  WritePreset("v6 circular.spf",
              "<StitchingParameter version=\"6\"><Type>120</Type><PropertyGroup><a/><b/>"
              "</PropertyGroup></StitchingParameter>");
  WritePreset("v6 unknown.spf",
              "<StitchingParameter version=\"6\"><Type>40</Type><PropertyGroup><a/><b/>"
              "</PropertyGroup></StitchingParameter>");
  WritePreset("three.spf",
              "<StitchingParameter version=\"7.00\"><Type>3</Type><PropertyGroup><a/><b/><c/>"
              "</PropertyGroup></StitchingParameter>");
  wxFile().Create(Folder() + "/plain.spf");

  auto list = [&] {
    std::vector<std::string> labels;
    for (const wxString& name : doc->FittingPresets()) labels.push_back(name.utf8_string());
    std::sort(labels.begin(), labels.end());
    return labels;
  };
  EXPECT_EQ(list(), (std::vector<std::string>{"Normal 2_1.spf", "Normal 2_2.spf"}));

  // A circular first photo: only the version-6 preset with code 120 fits.
  ImageInfo circular = doc->GetDataModel().GetEnabledImage(0).Info;
  circular.Type = 0;
  doc->GetDataModel().SetImageInfo(circular);
  EXPECT_EQ(list(), (std::vector<std::string>{"v6 circular.spf"}));

  // Another photo count: none fits.
  doc->GetDataModel().EnableImages({2}, true);
  // Now three photos are enabled, yet three.spf does not fit either: it is for type 3, and the
  // first photo has type 0 since the change above.
  EXPECT_TRUE(list().empty());
}

TEST_F(PresetTest, ApplyingQueuesTheStitchWithThePresetsParameters) {
  Project(3, 2);
  const wxString path = Folder() + "/mine.spf";
  // The preset is written from the current project, so it fits; applying it must go straight to
  // the render, without an alignment.
  ASSERT_TRUE(doc->WritePresetFile(path));
  jobs.clear();
  view->progress.clear();

  Apply(path);
  EXPECT_TRUE(prompts.messages.empty()) << prompts.messages[0];
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_NE(Queued<AlgWrapper::StitchJob>(), nullptr);
  ASSERT_EQ(view->progress.size(), 1u);
  EXPECT_EQ(view->progress[0].Message, "Make Pano");
  EXPECT_TRUE(view->progress[0].CanCancel);
}

struct ApplyCase {
  const char* name;
  int photos, enabled;
  std::string xml;  // "" : no file
  const char* message;
};
void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }

class PresetApplyFailures : public PresetTest, public ::testing::WithParamInterface<ApplyCase> {
};

std::string Preset(const std::string& version, const std::string& groups) {
  return "<StitchingParameter version=\"" + version + "\"><Type>3</Type>" + groups +
         "</StitchingParameter>";
}
// Two properties for two photos; the first names the size of the test photos, 40 x 30, and so
// passes the size check that stops the TooWide row.
const char kTwoProps[] =
    "<PropertyGroup><P><Width>40</Width><Height>30</Height></P><P/></PropertyGroup>";
const char kTwoShifts[] = "<ShiftGroup><S/><S/></ShiftGroup>";

TEST_P(PresetApplyFailures, ShowTheTextAndQueueNothing) {
  const ApplyCase& c = GetParam();
  for (int i = 0; i < c.photos; ++i) {
    // With 2 photos and enabled 1 the first is on and the second off. The value 9 switches both on
    // and makes the second one 50 high instead of 30.
    AddPhoto("p" + std::to_string(i) + ".jpg", 40, i == 1 && c.enabled == 9 ? 50 : 30,
             i < (c.enabled == 9 ? c.photos : c.enabled));
  }
  const wxString path =
      c.xml.empty() ? Folder() + "/missing.spf" : WritePreset("case.spf", c.xml);
  const wxString before = doc->GetDataModel().GetEnabledImage(0).FileName;
  Apply(path);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], c.message);
  EXPECT_TRUE(jobs.empty());
  EXPECT_TRUE(view->progress.empty());
  EXPECT_FALSE(doc->IsModified());
}

// The presets get more complete from row to row, so that later rows pass the checks that stopped
// earlier ones: TooWide has the right number of properties and fails on the width of 4000,
// OneShift passes that with 40 and fails on the shifts. The first two presets lack their
// properties too, but the photos are checked first. Versions 7.00 and 6 are accepted, 5 is not.
const ApplyCase kApplyCases[] = {
    {"NoPhoto", 2, 0, Preset("7.00", ""), "no stitch image"},
    {"OnePhoto", 2, 1, Preset("7.00", ""), "single image stitch is not support now"},
    {"NotEnciphered", 2, 2, "", "decrypt error"},
    {"NoXml", 2, 2, "text <", "load param error"},
    {"Version5", 2, 2, Preset("5", ""), "param version error"},
    {"ThreeProps", 2, 2, Preset("7.00", "<PropertyGroup><a/><b/><c/></PropertyGroup>"),
     "param num is not match"},
    {"NoPropertyGroup", 2, 2, Preset("7.00", ""), "param num is not match"},
    {"TooWide", 2, 2,
     Preset("7.00", "<PropertyGroup><P><Width>4000</Width></P><P/></PropertyGroup>"),
     "The selected parameter does not match the current project."},
    {"OneShift", 2, 2, Preset("7.00", std::string(kTwoProps) + "<ShiftGroup><S/></ShiftGroup>"),
     "shift param num is not match"},
    {"NoCommon", 2, 2, Preset("7.00", std::string(kTwoProps) + kTwoShifts),
     "common param num is not match"},
    {"TwoCommon", 2, 2,
     Preset("7.00", std::string(kTwoProps) + kTwoShifts +
                        "<CommonParamGroup><C/><C/></CommonParamGroup>"),
     "common param num is not match"},
    // enabled 9: every photo enabled, the second one taller.
    {"SizesDiffer", 2, 9,
     Preset("6", std::string(kTwoProps) + kTwoShifts + "<CommonParamGroup><C/></CommonParamGroup>"),
     "stitch image resolution is not the same"},
};
INSTANTIATE_TEST_SUITE_P(All, PresetApplyFailures, ::testing::ValuesIn(kApplyCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PresetTest, TheManagerGetsTheFoldersAndTheSettingsKeepWhatItLeft) {
  Configuration* config = Configuration::Instance();
  config->Last.ImportStitchParaPath = "/in";
  config->Last.ExportStitchParaPath = "/out";
  wxString seen;
  StitchDocument::SetPresetManager([&seen](wxWindow*, const wxString& caption,
                                           const wxString& folder, wxString& import_folder,
                                           wxString& export_folder) {
    EXPECT_EQ(caption, "Manage Stitching Parameters");
    seen = folder + "|" + import_folder + "|" + export_folder;
    // Just the import folder is changed, so the export folder must come back with the value it
    // had. Both are passed by reference and stored after the dialog.
    import_folder = "/in2";
  });
  wxCommandEvent manage(wxEVT_MENU, 6264);
  view->ProcessEvent(manage);
  EXPECT_EQ(seen, Folder() + "|/in|/out");
  EXPECT_EQ(config->Last.ImportStitchParaPath, "/in2");
  EXPECT_EQ(config->Last.ExportStitchParaPath, "/out");
}

TEST_F(PresetTest, TheParameterDump) {
  wxCommandEvent dump(wxEVT_MENU, 6263);
  view->ProcessEvent(dump);  // the folder does not exist and is not made
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], "Open simple parameters file error!");
  EXPECT_EQ(prompts.captions[0], "Message");

  wxFileName::Mkdir(Folder(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  view->ProcessEvent(dump);  // never aligned
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[1], "optparam not ready!");

  OptimizerParams p;
  p.image_widths = {4000, 4000};
  p.image_heights = {3000, 3000};
  p.image_type = 3;
  // Lens values are dumped once, from the first photo: the entries of 0 for the second must not
  // appear. Yaw, pitch and roll follow for each photo in turn, 0 1.5 0 and then 180 -1.5 0.25. The
  // fractions are exact in binary, so six decimals print them without rounding.
  p.res_a = {0.5f, 0};
  p.res_b = {-0.25f, 0};
  p.res_c = {0.125f, 0};
  p.res_d = {1, 0};
  p.res_e = {-2, 0};
  p.res_hfov = {90, 90};
  p.res_yaw = {0, 180};
  p.res_pitch = {1.5f, -1.5f};
  p.res_roll = {0, 0.25f};
  ImageMatch m;
  m.image1 = 0;
  m.image2 = 1;
  m.x1 = 10.5;
  m.y1 = 20;
  m.x2 = 30;
  m.y2 = 40.25;
  m.user_flag = true;
  m.weight = 2;
  p.control_points = {m};
  p.cp_errors = {0.75f};
  float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  VeroDediOperation rotate;
  rotate.kind = kVeroDediYawPitchRoll;
  rotate.matrix = matrix;
  VeroDediOperation seam;  // not a rotation: not dumped
  EXPECT_EQ(velquin::OptimizerDumpText(p, {seam, rotate}).utf8_string(),
            "-wh 4000 3000\n"
            "-type 3\n"
            "-abc 0.500000 -0.250000 0.125000\n"
            "-de 1.000000 -2.000000\n"
            "-hfov 90.000000\n"
            "-ypr 0.000000 1.500000 0.000000 180.000000 -1.500000 0.250000\n"
            "-matchpts 1\n"
            "\t0 1 <10.500000,20.000000> <30.000000,40.250000> 1 2.000000 0.750000\n"
            "-rotate_m 1.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 "
            "0.000000 1.000000\n");

  doc->GetDataModel().SetOptimizerParams(p);
  // Answered No, so the test opens no directory window.
  prompts.answers = {wxNO};
  view->ProcessEvent(dump);
  ASSERT_EQ(prompts.messages.size(), 3u);
  EXPECT_EQ(prompts.messages[2], "Do you want to open the directory?");
  wxString written;
  wxFile(Folder() + "/simple_opt_param.txt").ReadAll(&written);
  EXPECT_TRUE(written.StartsWith("-wh 4000 3000\n-type 3\n")) << written;
}

// ---- Smart blend ----

// A job waiting for the blend; each release asks for its executer once.
class BlendWaitingJob : public VQ::ThreadPool::Job {
 public:
  BlendWaitingJob() : Job(nullptr) {}
  void execute() override {}
  VQ::ThreadPool::JobExecuter* GetExecuter() const override {
    ++releases;
    return nullptr;
  }
  mutable int releases = 0;
};

// The result is an argument list, not a command line, so the space and the quotes in the first
// layer's name need no escaping and stay in one element. The parameter text alone is split, and
// there 'x y' and "q r" become one element each without their quotes.
TEST(SmartBlenderArguments, OneElementPerLayerAndTheParametersSplitByShellRules) {
  wxArrayString layers;
  layers.Add("/tmp/a b/layer \"1\".tif");
  layers.Add("/tmp/l2.tif");
  const std::vector<wxString> args = velquin::SmartBlenderArguments(
      "/opt/blend er", "/tmp/out put.tif", layers, "-MinSize 0 -name 'x y' \"q r\"");
  const std::vector<wxString> expected{"/opt/blend er", "-o",       "/tmp/out put.tif",
                                       "/tmp/a b/layer \"1\".tif", "/tmp/l2.tif", "-MinSize",
                                       "0",             "-name",    "x y",
                                       "q r"};
  EXPECT_EQ(args, expected);
}

TEST_F(StitchDocumentTest, ABlendThatCannotRunReleasesTheJobOnceAsFailed) {
  TempDir blender_dir;
  const std::string not_executable = blender_dir.file("blender.txt");
  ASSERT_TRUE(VQ::Test::WriteFileText(not_executable, "#!/bin/sh\nexit 0\n"));
  struct Case {
    const char* name;
    std::string program;
    bool layers;
  };
  // The first row has a program that could run but no layers; the other three have a layer but no
  // program that can be started.
  const Case cases[] = {
      {"no layers", "/bin/true", false},
      {"no program set", "", true},
      {"missing program", blender_dir.file("none"), true},
      {"not executable", not_executable, true},
  };
  for (const Case& c : cases) {
    Configuration::Instance()->Blender.SmartBlender.Path = wxString::FromUTF8(c.program.c_str());
    BlendWaitingJob job;
    vqSmartBlendEvent request;
    request.Job = &job;
    if (c.layers) request.LayerFiles.Add(wxString::FromUTF8(dir.file("l1.tif").c_str()));
    request.OutputPath = wxString::FromUTF8(dir.file("out.tif").c_str());
    view->ProcessEvent(request);
    // The release comes within the event call itself, without a turn of the event loop, and
    // exactly once. The cancel mark is how the job learns that the blend failed.
    EXPECT_EQ(job.releases, 1) << c.name;
    EXPECT_TRUE(job.IsCancelled()) << c.name;
  }
  Configuration::Instance()->Blender.SmartBlender.Path.clear();
}

TEST_F(StitchDocumentTest, TheBlendersExitStatusDecidesWhetherTheJobGoesOn) {
  for (const int status : {0, 1}) {
    BlendWaitingJob job;
    // The process is not started; the test reports its end directly. With a handler attached,
    // OnTerminate queues an event for the document, and the job is released when that event is
    // processed.
    auto* process = new SmartBlenderProcess(&job, doc);
    process->OnTerminate(1234, status);
    ASSERT_NE(wxAppConsole::GetInstance(), nullptr);
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_EQ(job.releases, 1) << status;
    EXPECT_EQ(job.IsCancelled(), status != 0) << status;
  }
  // An end without a process object releases nothing; nor does a detached process.
  vqSmartBlendOverEvent stray;
  doc->ProcessEvent(stray);
  BlendWaitingJob job;
  auto* detached = new SmartBlenderProcess(&job, doc);
  detached->DetachHandler();
  detached->OnTerminate(1234, 0);  // deletes itself
  wxAppConsole::GetInstance()->ProcessPendingEvents();
  EXPECT_EQ(job.releases, 0);
}

// ---- Sharing and publishing ----

class MemorySecrets : public VQ::Platform::SecretStore {
 public:
  bool Store(const std::string& service, const std::string& account,
             const std::string& secret) override {
    kept[service + "/" + account] = secret;
    return true;
  }
  std::optional<std::string> Lookup(const std::string& service,
                                    const std::string& account) override {
    const auto it = kept.find(service + "/" + account);
    if (it == kept.end()) return std::nullopt;
    return it->second;
  }
  bool Clear(const std::string& service, const std::string& account) override {
    return kept.erase(service + "/" + account) > 0;
  }
  std::map<std::string, std::string> kept;
};

// The per-user folder of the preset tests holds the stored login too.
using ShareTest = PresetTest;

TEST_F(ShareTest, OnlyASphereIsSharedAfterTheLoginWasSaved) {
  MemorySecrets secrets;
  VQ::Platform::SecretStore* previous = VQ::Platform::InstallSecretStore(&secrets);
  Configuration::Instance()->UserAutoLogin = true;
  Project(2, 2);
  for (const int type : {1, 2}) {
    vqSetPanoTypeEvent set;
    set.Type = type;
    view->ProcessEvent(set);
    prompts.messages.clear();
    // Removed in each round, so the file found afterwards shows that this command saved the login
    // before it refused the panorama's type.
    wxRemoveFile(VQHttpUploader::CredentialsPath());
    wxCommandEvent share(wxEVT_MENU, 6003);
    view->ProcessEvent(share);
    ASSERT_EQ(prompts.messages.size(), 1u) << type;
    EXPECT_EQ(prompts.messages[0], "Please share a spherical panoramagram");
    EXPECT_TRUE(wxFileName::FileExists(VQHttpUploader::CredentialsPath())) << type;
  }
  EXPECT_TRUE(jobs.empty());
  EXPECT_TRUE(Configuration::Instance()->UserAutoLogin);
  // The store is a local object of this test, so the previous one has to be back before it goes.
  VQ::Platform::InstallSecretStore(previous);
}

// ---- Seam adjustment ----

class SeamAdjustCommandTest : public StitchDocumentTest {
 protected:
  using StructDeformData = zedadudazev::PanoStructDeform::StructDeformData;
  using GLTextureImage = bn_panostitch::common_gui::GLTextureImage;

  void SetUp() override {
    StitchDocumentTest::SetUp();
    zedadudazev::PanoStructDeform::InitStructDeformData(deform);
    // Without the GPU the device list of the queued adjustment must be empty, and IsMinus90 shows
    // up as its little planet flag of 1; the test below reads both.
    Configuration::Instance()->Acceleration.PreferUsingGPU = false;
    Configuration::Instance()->LittlePlanet.IsMinus90 = true;
  }
  void TearDown() override {
    // Closing the document first ends what still uses the seam state. Then the threads are joined,
    // since destroying a joinable std::thread ends the program, and the state is released last.
    StitchDocumentTest::TearDown();
    for (std::thread& t : runners) t.join();
    zedadudazev::PanoStructDeform::ReleaseStructDeformData(deform);
  }
  // Two overlapping photos with camera parameters and a disabled third one.
  void StitchedPhotos() {
    AddPhoto("a.jpg", 160, 120);
    AddPhoto("b.jpg", 160, 120);
    AddPhoto("c.jpg", 160, 120, false);
    // Photos 60 degrees wide at yaw 0 and 40 overlap by 20 degrees, so there is a seam to adjust.
    GiveParams(40.0);
    // The alignment's result for the two enabled photos.
    OptimizerParams optimizer;
    optimizer.image_count = 2;
    optimizer.image_type = 3;
    for (int i = 0; i < 2; ++i) {
      // The lists hold an entry for each enabled photo, so two and not three; the values other
      // than yaw and field of view are 0.
      for (auto* list : {&optimizer.res_a, &optimizer.res_b, &optimizer.res_c, &optimizer.res_pitch,
                         &optimizer.res_roll, &optimizer.res_d, &optimizer.res_e}) {
        list->push_back(0);
      }
      optimizer.res_yaw.push_back(40.0f * static_cast<float>(i));
      optimizer.res_hfov.push_back(60);
    }
    doc->GetDataModel().SetOptimizerParams(optimizer);
  }
  // The panel's request as it reaches the document through the view.
  void Request(int range, StructDeformData* state) {
    vqDoSeamAdjustEvent request;
    request.SetInt(range);
    // The job works on the caller's state through this pointer and writes into it, so the state
    // has to live until the job has ended. Null can be passed and leads to a failed adjustment.
    request.SeamState = state;
    request.Completion = [this](GLTextureImage& image) {
      ++completions;
      preview_size = {image.width, image.height};
      alpha_full = image.IsValid() && image.IsRGBA8();
      // The loop stops at the first pixel that is not opaque, with alpha in the fourth of its four
      // bytes. For an image that is invalid or of another format it does not start, so data is not
      // read.
      for (int i = 0; alpha_full && i < image.width * image.height; ++i) {
        alpha_full = image.data[i * 4 + 3] == 255;
      }
      image.Release();  // the panel takes the buffer
    };
    view->ProcessEvent(request);
  }
  // Job i run on a thread of its own, as an executer would, then what it queued delivered.
  void RunJob(std::size_t i) {
    // The thread is joined before the pending events are processed, so what the job queued is
    // complete and is handled on the test's thread.
    std::thread executer([&] { jobs.at(i)->execute(); });
    executer.join();
    view->ProcessPendingEvents();
  }

  StructDeformData deform;
  int completions = 0;
  wxSize preview_size;
  bool alpha_full = false;
  std::vector<std::thread> runners;
};

TEST_F(SeamAdjustCommandTest, APhotoWithoutParametersIsRefusedBeforeTheProgress) {
  AddPhoto("a.jpg", 160, 120);
  AddPhoto("b.jpg", 160, 120);
  Request(35, &deform);
  EXPECT_EQ(prompts.messages, (std::vector<std::string>{"image param error"}));
  EXPECT_TRUE(view->progress.empty()) << "no progress dialog for a refused request";
  EXPECT_TRUE(jobs.empty());
  EXPECT_FALSE(doc->IsSeamAdjusting());
}

TEST_F(SeamAdjustCommandTest, TheRequestRunsOnTheDocumentsCurrentOutput) {
  StitchedPhotos();
  const wxSize size = doc->GetMaxPanoSize();
  ASSERT_GT(size.x, 0);
  Request(35, &deform);
  ASSERT_EQ(view->progress.size(), 1u);
  EXPECT_EQ(view->progress[0].Title, "Please wait a moment...");
  EXPECT_EQ(view->progress[0].Message, "Adjusting seam...");
  EXPECT_TRUE(view->progress[0].CanCancel);
  EXPECT_TRUE(view->progress[0].FollowsProgress);
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_NE(Queued<AlgWrapper::SeamAdjustJob>(), nullptr);
  const velquin::SeamAdjustData* data = doc->GetSeamAdjustRenderData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetStructDeformData(), &deform);
  const velquin::PanoOutputSpec& spec = data->OutputSpec();
  EXPECT_EQ(spec.type, 0);
  EXPECT_EQ(spec.littlePlanetFlag, 1);
  EXPECT_EQ(spec.width, size.x);
  EXPECT_EQ(spec.height, size.y);
  EXPECT_EQ(spec.cropX, 0);
  EXPECT_EQ(spec.cropY, 0);
  EXPECT_EQ(spec.cropWidth, size.x);
  EXPECT_EQ(spec.cropHeight, size.y);
  EXPECT_FALSE(spec.fit);
  EXPECT_TRUE(data->GpuDevices().empty());

  // A second request while the first runs waits for it.
  Request(50, nullptr);
  EXPECT_EQ(jobs.size(), 1u);
  EXPECT_EQ(view->progress.size(), 1u);

  RunJob(0);
  ASSERT_EQ(view->seam_over.size(), 1u);
  EXPECT_EQ(view->seam_over[0].Result, 0);
  EXPECT_EQ(view->seam_over[0].Message, "Success");
  EXPECT_EQ(deform.strength, 35);
  EXPECT_TRUE(doc->IsSeamAdjusting()) << "the view's handler frees the data, not the executer";
  ASSERT_TRUE(view->seam_over[0].Completion);
  // Called by hand, as the view's handler would do it; the copied event keeps the completion
  // usable after the dispatch.
  view->seam_over[0].Completion();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(preview_size, size);
  EXPECT_TRUE(alpha_full);

  // The view's end of the first starts the waiting one.
  doc->EndSeamAdjust();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(view->progress.size(), 2u);
  ASSERT_NE(doc->GetSeamAdjustRenderData(), nullptr);
  // The waiting request kept its null state, which now makes its job fail with -1.
  EXPECT_EQ(doc->GetSeamAdjustRenderData()->GetStructDeformData(), nullptr);
  RunJob(1);
  ASSERT_EQ(view->seam_over.size(), 2u);
  EXPECT_EQ(view->seam_over[1].Result, -1);
  EXPECT_EQ(view->seam_over[1].Message, "Seam adjust failed");
  doc->EndSeamAdjust();
  EXPECT_FALSE(doc->IsSeamAdjusting());
  EXPECT_EQ(completions, 1) << "a failure hands no preview";
}

TEST_F(SeamAdjustCommandTest, ClosingWaitsForARunningAdjustment) {
  StitchedPhotos();
  std::atomic<int> queued{0};
  std::atomic<bool> entered{false};
  view->queued = &queued;
  // This sink starts each job at once on a thread of its own instead of keeping it, so the
  // document closes while the adjustment is at work. The thread holds a share of the job, which
  // therefore lives until execute returns.
  StitchDocument::SetJobSink([&](std::unique_ptr<VQ::ThreadPool::Job> job) {
    std::shared_ptr<VQ::ThreadPool::Job> running(std::move(job));
    runners.emplace_back([running, &entered] {
      entered = true;
      running->execute();
    });
  });
  Request(35, &deform);
  ASSERT_TRUE(VQ::Test::WaitFor([&] { return entered.load(); }, 60000));
  ASSERT_TRUE(manager.CloseDocument(doc, true));
  // The job has returned or will never run: nothing reaches the gone view afterwards.
  const int at_close = queued.load();
  // How far the job got depends on timing, so both no event and one event are accepted. What must
  // hold is that the count no longer moves once the close has returned.
  EXPECT_LE(at_close, 1);
  for (std::thread& t : runners) t.join();
  // Emptied, because TearDown joins what is left here and a thread cannot be joined twice.
  runners.clear();
  EXPECT_EQ(queued.load(), at_close);
}

// The publish dialog scripted: what it was shown, and what it answers.
class PublishTest : public StitchDocumentTest {
 public:
  struct Shown {
    wxString caption;
    PublishParam settings;
    wxSize image;
    wxRect panorama;
  };
  void SetUp() override {
    StitchDocumentTest::SetUp();
    Configuration* config = Configuration::Instance();
    saved_ = {config->LastPublishParam, config->SphereViewParams, config->CylinderViewParams};
    // Each list has nine rising values and its own start, 1, 11 or 21, so the first value tells
    // which setting a list came from; 31 marks what the dialog put in.
    config->SphereViewParams = List(1);
    config->CylinderViewParams = List(11);
    config->LastPublishParam.General.ViewParams = List(21);
    config->LastPublishParam.Format.FileName = "tour7";
    velquin::SetPublishDialog([this](wxWindow*, const wxString& caption, const wxImage& image,
                                     const wxRect& panorama, PublishParam& settings) {
      // Recorded before the edits, so shown holds what the document passed in. An image that is
      // not valid is noted as the default size.
      shown.push_back({caption, settings, image.IsOk() ? image.GetSize() : wxSize(), panorama});
      // With edit_on_cancel the dialog changes the settings and still answers Cancel, which shows
      // whether the document drops such edits.
      if (answer != wxID_CANCEL || edit_on_cancel) {
        settings.Format.FileName = "edited";
        settings.General.ViewParams = List(31);
      }
      return answer;
    });
  }
  void TearDown() override {
    velquin::SetPublishDialog(nullptr);
    Configuration* config = Configuration::Instance();
    config->LastPublishParam = std::get<0>(saved_);
    config->SphereViewParams = std::get<1>(saved_);
    config->CylinderViewParams = std::get<2>(saved_);
    StitchDocumentTest::TearDown();
  }
  static std::vector<double> List(double first) {
    std::vector<double> list;
    for (int i = 0; i < 9; ++i) list.push_back(first + i);
    return list;
  }
  void Publish() {
    wxCommandEvent command(wxEVT_MENU, 6259);
    view->ProcessEvent(command);
  }
  void SetType(int type) {
    vqSetPanoTypeEvent event;
    event.Type = type;
    view->ProcessEvent(event);
  }
  void Crop(const wxRect& rect) {
    vqSetPanoRectEvent event;
    event.Rect = rect;
    view->ProcessEvent(event);
  }

  std::vector<Shown> shown;
  int answer = wxID_CANCEL;
  bool edit_on_cancel = false;

 private:
  std::tuple<PublishParam, std::vector<double>, std::vector<double>> saved_;
};

// The dialog gets the last settings with the run-time block for the type: scene kind, viewer
// list, version text, the published size (the crop's), the cropped field of view; the preview
// and the unscaled crop. Cancel leaves every setting as it was and queues nothing.
TEST_F(PublishTest, TheSettingsAreFilledPerType) {
  Publish();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], "pano is not ready");
  EXPECT_TRUE(shown.empty());

  AddPhoto("a.jpg", 40, 30);
  AddPhoto("b.jpg", 40, 30);
  GiveParams();
  Stitched(2000, 800);
  view->displayed = wxImage(64, 32);
  edit_on_cancel = true;
  struct Case {
    int type;
    wxRect crop;
    int kind;
    double list;  // the first viewer parameter
    int hfov;
  };
  // The crop of type 2 spans 1800 of 2000 pixels, so its field of view is 360 * 0.9 = 324; the
  // other rows take the whole width and stay at 360. Types 0 and 1 share the sphere's list, type 2
  // has the cylinder's and type 3 takes the one from the last settings.
  const Case cases[] = {{0, {0, 0, 2000, 800}, 2, 1, 360},
                        {1, {0, 0, 2000, 800}, 3, 1, 360},
                        {2, {100, 50, 1800, 600}, 1, 11, 324},
                        {3, {0, 0, 2000, 800}, 5, 21, 360}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SetType(c.type);
    Crop(c.crop);
    shown.clear();
    Publish();
    ASSERT_EQ(shown.size(), 1u);
    const Shown& s = shown[0];
    EXPECT_EQ(s.caption, "Publish Panorama");
    EXPECT_EQ(s.settings.ProjectionKind, c.kind);
    EXPECT_EQ(s.settings.General.ViewParams, List(c.list));
    EXPECT_EQ(s.settings.CroppedHfov, c.hfov);
    EXPECT_EQ(s.settings.VersionText,
              VelquinApp::GetVersionNum() + "." + VelquinApp::GetBuildNum());
    EXPECT_EQ(s.settings.Format.FileName, "tour7");
    const wxSize size = doc->GetPanoSize();
    // The crop is given in pixels of the 2000 x 800 result and scaled to the output size: 1800
    // becomes nine tenths of the output width and 600 three quarters of its height. The cast cuts
    // off fractions, and the published size is expected to do the same.
    const int width = c.type == 2 ? static_cast<int>(1800 * (size.x / 2000.0)) : size.x;
    const int height = c.type == 2 ? static_cast<int>(600 * (size.y / 800.0)) : size.y;
    EXPECT_EQ(s.settings.PanoWidth, width);
    EXPECT_EQ(s.settings.PanoHeight, height);
    EXPECT_EQ(s.image, wxSize(64, 32));
    EXPECT_EQ(s.panorama, c.crop);
  }
  Configuration* config = Configuration::Instance();
  EXPECT_EQ(config->LastPublishParam.Format.FileName, "tour7");
  EXPECT_EQ(config->SphereViewParams, List(1));
  EXPECT_EQ(config->CylinderViewParams, List(11));
  EXPECT_TRUE(jobs.empty());
  EXPECT_TRUE(view->progress.empty());
}

// "Save" (8051) stores the settings and the type's viewer list without publishing; OK stores
// them too and queues the job with the dialog's settings.
TEST_F(PublishTest, OkAndSaveStoreTheSettings) {
  AddPhoto("a.jpg", 40, 30);
  GiveParams();
  Stitched(2000, 800);
  Configuration* config = Configuration::Instance();

  SetType(2);
  // Save on type 2 must change the last settings and the cylinder list and leave the sphere list
  // alone; no job follows.
  answer = PublishDlgIds::kSave;
  Publish();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(jobs.empty());
  EXPECT_TRUE(view->progress.empty());
  EXPECT_EQ(config->LastPublishParam.Format.FileName, "edited");
  EXPECT_EQ(config->CylinderViewParams, List(31));
  EXPECT_EQ(config->SphereViewParams, List(1));

  // Put back, so that the name found after OK was stored by the second command and not left from
  // the first.
  config->LastPublishParam.Format.FileName = "tour7";
  SetType(0);
  answer = wxID_OK;
  Publish();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_NE(Queued<velquin::PublishStitchPanoJob>(), nullptr);
  ASSERT_EQ(view->progress.size(), 1u);
  EXPECT_EQ(view->progress[0].Message, "Publish Pano");
  EXPECT_EQ(config->LastPublishParam.Format.FileName, "edited");
  EXPECT_EQ(config->SphereViewParams, List(31));
  EXPECT_TRUE(prompts.messages.empty());
}

TEST(OutputCompressionText, FollowsTheExtensionThenTheCompression) {
  // For JPEG, in either letter case, the quality is shown and the compression number ignored. For
  // the other extensions the number decides, 2, 1 and 0 giving PACKBITS, DEFLATE and NONE, and the
  // quality is ignored.
  EXPECT_EQ(velquin::OutputCompressionText("jpg", 80, 2), "JPEG QUALITY=80");
  EXPECT_EQ(velquin::OutputCompressionText("JPG", 90, 0), "JPEG QUALITY=90");
  EXPECT_EQ(velquin::OutputCompressionText("tif", 80, 2), "PACKBITS");
  EXPECT_EQ(velquin::OutputCompressionText("bmp", 80, 1), "DEFLATE");
  EXPECT_EQ(velquin::OutputCompressionText("png", 80, 0), "NONE");
}

TEST(MakeUniquePublishName, TheFirstFreePanoName) {
  TempDir dir;
  // A folder that does not exist gives the capitalised Pano1, an existing one the small pano1.
  // Names must match in full, so pano1_flash takes nothing away. A plain file counts as much as a
  // folder, so with the folder pano1 and the file pano2 in place the answer is pano3.
  EXPECT_EQ(velquin::MakeUniquePublishName(wxString::FromUTF8(dir.file("none").c_str())), "Pano1");
  const wxString folder = wxString::FromUTF8(dir.path().c_str());
  EXPECT_EQ(velquin::MakeUniquePublishName(folder), "pano1");
  wxFileName::Mkdir(folder + "/pano1_flash");
  EXPECT_EQ(velquin::MakeUniquePublishName(folder), "pano1");
  wxFileName::Mkdir(folder + "/pano1");
  wxFile().Create(folder + "/pano2");
  EXPECT_EQ(velquin::MakeUniquePublishName(folder), "pano3");
}

}  // namespace
