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

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/image_pool.h"
#include "support/temp_dir.h"
#include "threadpool/job.h"
#include "threadpool/jobexecuter.h"
#include "threadpool/threadpool.h"
#include "velquin/velquindocview/doc_jobs.h"
#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/events/vq_events.h"
#include "velquin/optimizejob/optimize_job.h"
#include "velquin/savejob/save_stitch_pano_job.h"
#include "velquin/stitchjob/stitch_job.h"
#include "velquin/stitchproject/open_document_job.h"
#include "velquin/stitchsettings/model/save_pano_params.h"
#include "velquin/velquindocview/stitch_document.h"
#include "velquin/velquindocview/stitch_preview_source.h"

namespace {

using velquin::StitchDocument;
using VQ::Test::TempDir;

// Stands in for the user: a test queues its answers beforehand and reads back the texts the
// document showed.
class Prompts : public velquin::UiPrompts {
 public:
  bool ChooseImageType(wxWindow*, int& type) override {
    // A fixed choice, reported as confirmed, so a question about the image type does not stop a
    // test.
    type = 3;
    return true;
  }
  // Takes the queued answers front first, one per message. With the queue empty it answers wxOK,
  // so a test that queues nothing still gets a reply.
  int ShowMessage(wxWindow*, const wxString& text, const wxString& caption, long) override {
    messages.push_back(text.utf8_string());
    captions.push_back(caption.utf8_string());
    if (answers.empty()) return wxOK;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  wxString SelectSaveFile(wxWindow*, const wxString& title, const wxString& default_name,
                          const wxString& filter) override {
    // Joins title, default name and filter with "|" into one entry, so a test can search for any
    // of them.
    save_asked.push_back((title + "|" + default_name + "|" + filter).utf8_string());
    return save_answer;
  }
  std::vector<std::string> messages, captions, save_asked;
  std::deque<int> answers;
  // Empty until a test sets it, and SaveAs treats an empty answer as a cancelled dialog.
  wxString save_answer;
};

// The stitch view as the document sees it: the preview source, and a record of every event
// the document passed on (or did not handle).
class TestView : public wxView, public velquin::StitchPreviewSource {
 public:
  void OnDraw(wxDC*) override {}
  wxImage GetUneditedPanorama() const override { return unedited; }
  wxImage GetDisplayedPanorama() const override { return displayed; }
  // Writes a real file, replacing an existing one, because the save test looks for it on disk. The
  // path is recorded first, so a failed write still shows in edit_files.
  bool SaveVeroDediFile(const wxString& path) override {
    edit_files.push_back(path.utf8_string());
    wxFile f;
    return f.Create(path, true) && f.Write("<VeroDedi/>");
  }
  std::vector<VeroDediOperation> GetEditOperations() const override { return {}; }

  std::size_t Count(wxEventType type) const {
    std::size_t n = 0;
    for (wxEventType t : received) n += t == type ? 1 : 0;
    return n;
  }

  // Both images are invalid until a test assigns them.
  wxImage unedited, displayed;
  std::vector<std::string> edit_files;
  std::vector<wxEventType> received;
  std::vector<vqShowProgressEvent> progress;

 protected:
  // wxView offers an event to its document before its own handlers, and TryAfter is reached when
  // nobody has claimed it. What lands here is therefore what the document skipped or ignored.
  // Returning true ends the routing, so the event goes no further up.
  bool TryAfter(wxEvent& event) override {
    received.push_back(event.GetEventType());
    // Progress events are copied whole, because the event object does not outlive its dispatch and
    // the tests check its fields later.
    if (auto* p = dynamic_cast<vqShowProgressEvent*>(&event)) progress.push_back(*p);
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
    for (int x = 0; x < w; ++x) image.SetRGB(x, y, x * 7 % 256, y * 5 % 256, (x + y) % 256);
  }
  // A fatal assertion in a helper leaves just this function: the calling test is marked failed but
  // runs on.
  ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_JPEG));
  // The tag is added in a second pass over the finished JPEG. With orientation 0 this pass is
  // skipped and the file gets no Exif data from here.
  if (orientation > 0) {
    auto file = Exiv2::ImageFactory::open(path);
    file->readMetadata();
    Exiv2::ExifData exif;
    // The cast picks Exiv2's unsigned short type for the value, which is the type the Exif
    // standard gives this tag.
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    exif["Exif.Image.Make"] = std::string("Test");
    file->setExifData(exif);
    file->writeMetadata();
  }
}

// Builds a fresh document and view through the framework for each test, with the prompts, the swap
// folder and the job queue replaced. Tests send events to the view, which passes them to the
// document first, then look at jobs, prompts and the view's records.
class StitchDocumentTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    // Image handlers are registered for the whole process, so the check keeps a second suite from
    // adding them again.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
  }

  // The replacements go in before the document is created, so whatever its creation asks or queues
  // already reaches the test.
  void SetUp() override {
    previous_prompts_ = velquin::UiPrompts::Install(&prompts);
    previous_swap_ = ImagePool::Instance()->SetSwapFolder(swap_.path());
    // The sink takes ownership and runs nothing: a job does its work when a test calls execute
    // itself. It holds a pointer to this fixture, so TearDown has to remove it.
    StitchDocument::SetJobSink(
        [this](std::unique_ptr<VQ::ThreadPool::Job> job) { jobs.push_back(std::move(job)); });
    // The configuration is shared by the whole process and some tests change it, so the values the
    // tests count on are set again here. Height 1000 is the base of the expected panorama sizes.
    Configuration* config = Configuration::Instance();
    config->PanoType = 0;
    config->CustomPanoHeight = 1000;
    config->Blender.Default = true;
    config->LastCeilingFloor.Ceiling.Path.clear();
    config->LastCeilingFloor.Floor.Path.clear();
    // The template registers itself with the manager, which deletes it, so the bare new does not
    // leak. The class infos let the framework create the document and the view itself.
    new wxDocTemplate(&manager, "Stitch project", "*.vq", "", "vq", "StitchDocument", "TestView",
                      CLASSINFO(StitchDocument), CLASSINFO(TestView));
    doc = dynamic_cast<StitchDocument*>(manager.CreateDocument("", wxDOC_NEW));
    ASSERT_NE(doc, nullptr);
    view = dynamic_cast<TestView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();  // the import command the new project posts
    // Forgets what arrived during creation, so the counts in a test start from zero.
    view->received.clear();
  }

  void TearDown() override {
    // Documents close first, while the replaced prompts and sink are still in place, since closing
    // a modified document can ask about saving. The forced form closes them whatever the answer
    // is.
    manager.Clear(true);
    jobs.clear();
    // The sink and the dialog may refer to this fixture or to locals of the finished test, so
    // neither may stay installed.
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
    // The same 60 degrees as in GiveParams, so photo and parameters agree.
    photo.Info.HFov = 60;
    // Goes straight to the data model instead of through an event, so the view records nothing and
    // the document stays unmodified.
    doc->GetDataModel().AppendImage(photo);
    return photo;
  }
  // Gives the photos in the project alignment parameters, disabled ones included. With these
  // present, the stitch command goes straight to the render instead of queueing an alignment. Call
  // it after the photos are added.
  void GiveParams() {
    DataModel& model = doc->GetDataModel();
    for (std::size_t i = 0; i < model.GetImageCount(); ++i) {
      ImageParam p;
      p.Hfov = 60;
      // Photos 60 degrees wide are placed 60 degrees apart: the first at yaw 0, the second at 60,
      // the third at 120.
      p.Yaw = 60.0 * static_cast<double>(i);
      p.Width = model.GetImageAt(i).Rect.width;
      p.Height = model.GetImageAt(i).Rect.height;
      model.SetImageParam(model.GetImageAt(i).FileName, p);
    }
  }
  template <class J>
  J* Queued(std::size_t i = 0) const {
    // Null means either too few jobs or a job of another type. The pointer stays owned by jobs, so
    // clearing that list invalidates it.
    return i < jobs.size() ? dynamic_cast<J*>(jobs[i].get()) : nullptr;
  }
  void Stitch() {
    // Sent to the view rather than the document, to take the same route as a menu command.
    wxCommandEvent command(wxEVT_MENU, 6265);
    view->ProcessEvent(command);
  }
  // A stitched result of w x h, as the render job reports it.
  void Stitched(int w, int h) {
    const std::string out = dir.file("pano_out.png");
    // The result has to exist as a file because the event carries its path, not its pixels. A
    // second call in one test overwrites it.
    wxImage(w, h).SaveFile(wxString::FromUTF8(out.c_str()), wxBITMAP_TYPE_PNG);
    vqStitchOverEvent over;
    // Zero reports success; the failed render further down uses -2.
    over.Result = 0;
    over.OutputPath = wxString::FromUTF8(out.c_str());
    over.Hfov = 360;
    std::vector<SourceImage> images;
    // The enabled photos are captured at this moment and become the result's image list, so photos
    // have to be added before this call.
    doc->GetDataModel().GetEnabledImages(images);
    over.Images = images;
    view->ProcessEvent(over);
  }

  TempDir dir;
  Prompts prompts;
  wxDocManager manager;
  // Both objects belong to the manager. After the documents are closed these pointers dangle, so a
  // test that closes them has to copy what it still needs first.
  StitchDocument* doc = nullptr;
  TestView* view = nullptr;
  std::vector<std::unique_ptr<VQ::ThreadPool::Job>> jobs;

 private:
  TempDir swap_;
  // Not owned: kept so that TearDown can put back what was installed before.
  velquin::UiPrompts* previous_prompts_ = nullptr;
  std::string previous_swap_;
};

// ---- The stitch command ----

struct FailureCase {
  // Also becomes the suffix of the test's name, where GoogleTest accepts letters, digits and
  // underscores, and wants it unique.
  const char* name;
  std::function<void(StitchDocumentTest&)> arrange;
  const char* message;
};

// GoogleTest finds this by argument lookup and prints the case name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class StitchFailures : public StitchDocumentTest,
                       public ::testing::WithParamInterface<FailureCase> {};

// A refused stitch leaves no trace besides its one message: no job, no progress dialog and no
// modified flag. A dialog opened before the checks would have no job to close it.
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
       // The photos exist on disk and in the project, so being disabled is the sole reason to
       // refuse them.
       t.AddPhoto("a.jpg", 40, 30, false);
       t.AddPhoto("b.jpg", 40, 30, false);
     },
     "no stitch image"},
    {"AFileDeleted",
     [](StitchDocumentTest& t) {
       t.AddPhoto("a.jpg", 40, 30);
       // The file is removed after the photo is registered, so the project still lists a name with
       // nothing behind it.
       wxRemoveFile(wxString::FromUTF8(t.AddPhoto("b.jpg", 40, 30).FileName.c_str()));
     },
     "Source images does not exits"},
    {"TurnedSize",
     [](StitchDocumentTest& t) {
       t.AddPhoto("a.jpg", 40, 30);
       t.AddPhoto("b.jpg", 40, 30);
       // The same 1200 pixels with width and height exchanged, which shows that the sides are
       // compared and not the area.
       t.AddPhoto("c.jpg", 30, 40);
     },
     "stitch image resolution is not the same"},
    {"TooSmall",
     [](StitchDocumentTest& t) {
       t.AddPhoto("a.jpg", 2, 2);
       t.AddPhoto("b.jpg", 2, 2);
     },
     "Source images are too small to stitch!"},
    {"ShiftWithoutPoints",
     [](StitchDocumentTest& t) {
       t.AddPhoto("a.jpg", 40, 30);
       t.AddPhoto("b.jpg", 40, 30);
       // The photos themselves pass the other checks here: enabled, present and equal in size.
       // What is left to refuse is the shift marking in a project that holds no match points.
       t.doc->GetDataModel().SetShiftImages({1}, true);
     },
     "Please add appropriate match points for view correcting operation first."},
};
INSTANTIATE_TEST_SUITE_P(All, StitchFailures, ::testing::ValuesIn(kFailures),
                         [](const auto& i) { return std::string(i.param.name); });

// One command leads to two different jobs, depending on whether the photos have parameters. The
// alignment does not start the render by itself here: a second stitch command queues it.
TEST_F(StitchDocumentTest, WithoutParametersTheAlignmentIsQueuedThenTheRender) {
  AddPhoto("a.jpg", 40, 30);
  AddPhoto("b.jpg", 40, 30);
  Stitch();
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_NE(Queued<velquin::OptimizeJob>(), nullptr);
  ASSERT_EQ(view->progress.size(), 1u);
  EXPECT_EQ(view->progress[0].Title, "Please wait a moment...");
  EXPECT_EQ(view->progress[0].Message, "Optimize Param");
  // The alignment's dialog offers no cancel and does not follow progress, while the render's
  // dialog below does both.
  EXPECT_FALSE(view->progress[0].CanCancel);
  EXPECT_FALSE(view->progress[0].FollowsProgress);

  // The alignment's end hands its model over (here with parameters, as a success leaves it).
  GiveParams();
  // The queued alignment is not executed; this event plays its end. The count shows that the
  // document handles it and still lets the view see it.
  vqOptimizeOverEvent over;
  view->ProcessEvent(over);
  EXPECT_EQ(view->Count(vqEVT_OPTIMIZE_OVER), 1u);

  // Set again so that the second command finds parameters whatever the handling of the event left
  // in the model.
  GiveParams();
  view->received.clear();
  Stitch();
  // The alignment job still sits at index 0, so the render is looked up at index 1.
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_NE(Queued<AlgWrapper::StitchJob>(1), nullptr);
  ASSERT_EQ(view->received.size(), 2u);
  EXPECT_EQ(view->received[0], vqEVT_REFRESH_PREVIEW);  // before the progress dialog
  EXPECT_EQ(view->received[1], vqEVT_SHOW_PROGRESS);
  EXPECT_EQ(view->progress.back().Message, "Make Pano");
  EXPECT_TRUE(view->progress.back().CanCancel);
  EXPECT_TRUE(view->progress.back().FollowsProgress);
}

// With the built-in blender the render can be cancelled, as the test above checks. Switching
// Blender.Default off queues the same type of job but takes the cancel button away.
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
  // The smallest depth is picked first and then checked, not the other way round: {-1, 16} gives
  // 8, where skipping the unknown -1 would have given 16. A lone 24 is no accepted depth and gives
  // 8 as well.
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
  // Zero although a custom height of 1000 is already set: without a result there is no size.
  EXPECT_EQ(doc->GetPanoSize(), wxSize(0, 0));  // no result yet
  AddPhoto("a.jpg", 40, 30);
  Stitched(200, 100);
  ASSERT_TRUE(doc->IsPanoReady());
  struct Case {
    int type;
    wxSize size;
  };
  // The width follows from the custom height of 1000, not from the 200 x 100 result: type 0 gives
  // twice the height, type 1 six times, type 3 the height itself. Type 5 has no rule here and
  // gives an empty size.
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
  // A copy, so that the comparison below is with the values from before the failure.
  const auto clip = doc->GetPanoInfo().ClipRect;
  vqStitchOverEvent failed;
  failed.Result = -2;
  // Differs from the 360 of the good result, so taking over the failed event's angle would show.
  failed.Hfov = 90;
  view->ProcessEvent(failed);
  EXPECT_TRUE(doc->IsPanoReady());
  EXPECT_EQ(doc->GetPanoInfo().HFov, 360);
  EXPECT_EQ(doc->GetPanoInfo().ClipRect.Width, clip.Width);
  EXPECT_EQ(doc->GetCurrentStitchParam().ImageList.size(), 1u);
  // The view hears of the failed render too, although the document keeps its earlier result.
  EXPECT_EQ(view->Count(vqEVT_STITCH_OVER), 2u);

  vqPanoRemoveEvent remove;
  view->ProcessEvent(remove);
  EXPECT_FALSE(doc->IsPanoReady());
  EXPECT_TRUE(doc->GetCurrentStitchParam().ImageList.empty());
  // Clears the mark left by the first removal, so the check below sees what the second one does.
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
  // 6 and 8 change places and 3 stays as it is. The Exif range ends at 8, so 9 falls back to 1, as
  // does case 0, whose file is written without the tag.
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
  // The refusal is tested with the file stored in the first round. The project stays at six
  // photos: first.jpg and the five from the loop.
  again.Result = -1;
  view->ProcessEvent(again);
  EXPECT_EQ(doc->GetDataModel().GetImageCount(), 6u);
  EXPECT_EQ(view->Count(vqEVT_IMAGE_LOADED), 5u);
}

// ---- Queries and changes through the routing ----

TEST_F(StitchDocumentTest, ImageInfoCountsIndicesAmongTheEnabledPhotos) {
  const SourceImage a = AddPhoto("a.jpg", 40, 30), b = AddPhoto("b.jpg", 40, 30, false),
                    c = AddPhoto("c.jpg", 40, 30), d = AddPhoto("d.jpg", 40, 30);
  struct Case {
    std::string name;
    int index, enabled;
  };
  std::string upper = c.FileName;
  // The path ends in "c.jpg", five characters, so this replaces just the letter of the file name.
  // The lookup must still find the photo, which means names are compared without regard to case.
  upper.replace(upper.size() - 5, 1, "C");
  // With b disabled, c is at index 2 among all photos but at 1 among the enabled ones (a, c, d).
  // The disabled b keeps its index 1 and has enabled index -1; an unknown name gives -1 for both.
  for (const Case& k : {Case{c.FileName, 2, 1}, Case{b.FileName, 1, -1}, Case{upper, 2, 1},
                        Case{dir.file("none.jpg"), -1, -1}}) {
    vqGetImageInfoEvent info(wxString::FromUTF8(k.name.c_str()));
    view->ProcessEvent(info);
    EXPECT_EQ(info.Index, k.index) << k.name;
    EXPECT_EQ(info.EnabledIndex, k.enabled) << k.name;
  }
  // Three photos are enabled, so the valid indices are 0 to 2 and 3 is the first one outside.
  vqGetEnableImageEvent beyond(3);
  view->ProcessEvent(beyond);
  EXPECT_TRUE(beyond.Image.FileName.empty());
  EXPECT_EQ(beyond.Index, -1);
  vqGetCountEvent count;
  view->ProcessEvent(count);
  // The total includes the disabled photo.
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
  // The range excludes 0 and includes 360. The document writes its verdict into the event, and the
  // view receives refused values as well, so a control there can react to them.
  for (const Case& c : {Case{360, true}, Case{0, false}, Case{360.5, false}, Case{90, true}}) {
    vqSetImageHFovEvent fov;
    fov.Degrees = c.degrees;
    view->ProcessEvent(fov);
    EXPECT_EQ(fov.Accepted, c.accepted) << c.degrees;
  }
  EXPECT_EQ(view->Count(vqEVT_SET_IMAGE_H_FOV), 4u);
  // The photo started at 60 degrees, so 90 shows that an accepted value reaches the model.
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
  // The rows run in order on one document. A kind doubles a base height: type 1 has 512, so kind 2
  // gives 512 * 4 = 2048; type 0 has 1024, so kind 2 gives 4096. Kind 4 takes the given height,
  // and its row with height 0 keeps the 777 of the row before.
  for (const Case& c : {Case{1, 0, 0, 512}, Case{1, 2, 0, 2048}, Case{0, 2, 0, 4096},
                        Case{0, 4, 777, 777}, Case{0, 4, 0, 777}, Case{3, 1, 0, 2048},
                        Case{2, 9, 0, 512}}) {
    vqSetPanoTypeEvent type;
    type.Type = c.type;
    view->ProcessEvent(type);
    // Cleared after the type is set, so the flag checked below comes from the height event alone.
    doc->Modify(false);
    vqCustomPanoHeightEvent height;
    height.Kind = c.kind;
    height.Height = c.height;
    view->ProcessEvent(height);
    EXPECT_EQ(doc->GetPanoInfo().CustomHeight, c.expected) << c.type << "/" << c.kind;
    // The row with kind 4 and height 0 is the single one that must leave the document unmodified.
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
  // Half of a width covering 360 degrees is 180. The vertical angle is not proportional, which
  // would give 36: 34 agrees with 2 * atan(500 / (10000 / 2 pi)) = 34.9, cut to whole degrees.
  EXPECT_EQ(velquin::CropAngleStatus(5000, 1000, 10000, 360), "HFOV:180 deg. VFOV:34 deg.");
  // Without a usable crop or panorama width both angles read 0, the vertical one too, although a
  // height is given.
  EXPECT_EQ(velquin::CropAngleStatus(0, 1000, 10000, 360), "HFOV:0 deg. VFOV:0 deg.");
  EXPECT_EQ(velquin::CropAngleStatus(100, 100, 0, 360), "HFOV:0 deg. VFOV:0 deg.");
}

TEST_F(StitchDocumentTest, APointIsEstimatedFromThePairsMeanOffset) {
  AddPhoto("l.jpg", 2000, 1000);
  AddPhoto("r.jpg", 2000, 1000);
  // The document answers by writing EstX and EstY into the event, which the lambda returns as
  // whole pixels.
  auto estimate = [this](double x, double y) {
    vqEstimatePointEvent e(0, 1);
    e.X = x;
    e.Y = y;
    view->ProcessEvent(e);
    return wxPoint(static_cast<int>(e.EstX), static_cast<int>(e.EstY));
  };
  // With no pairs yet there is no offset, and the point comes back unchanged.
  EXPECT_EQ(estimate(1500, 800), wxPoint(1500, 800));
  for (double x : {400.0, 900.0}) {
    vqAddMatchPointEvent add(0, 1);
    add.Left_X = x;
    add.Left_Y = 300;
    // Both pairs are shifted by -100 in x and 0 in y, so their mean is (-100, 0) and 1500 becomes
    // 1400 below.
    add.Right_X = x - 100;
    add.Right_Y = 300;
    view->ProcessEvent(add);
  }
  EXPECT_EQ(estimate(1500, 800), wxPoint(1400, 800));
  // 50 - 100 = -50 lies left of the photo. The whole point then goes to the corner: y becomes 0
  // too instead of staying at 800.
  EXPECT_EQ(estimate(50, 800), wxPoint(0, 0));  // outside: the valid area's corner
}

TEST_F(StitchDocumentTest, ADegreeChangeReachesTheViewOnlyWithAPatch) {
  vqSetCeilFloorDegreeEvent same;
  same.IsCeiling = true;
  // The current value, so the event changes nothing and must not mark the document modified.
  same.Degree = doc->GetCeilFloorInfo().CeilDegree;
  view->ProcessEvent(same);
  EXPECT_FALSE(doc->IsModified());
  vqSetCeilFloorDegreeEvent changed;
  changed.Degree = same.Degree + 5;
  view->ProcessEvent(changed);
  EXPECT_TRUE(doc->IsModified());
  // The new degree is kept in the document, but with no patch image there is nothing for the view
  // to redraw.
  EXPECT_EQ(view->Count(vqEVT_SET_CEIL_FLOOR_DEGREE), 0u);
  vqSetCeilFloorEvent patch;
  patch.Image = wxImage(8, 8);
  patch.Degree = 20;
  view->ProcessEvent(patch);
  // Differs from the patch's own 20, so it counts as a change, and this time the view is told.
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
  // Cancel vetoes the closing and keeps the modified flag, so the changes can still be saved.
  EXPECT_FALSE(doc->OnSaveModified());
  EXPECT_TRUE(doc->IsModified());
  prompts.answers = {wxNO};
  // No lets the closing go on and clears the flag without saving.
  EXPECT_TRUE(doc->OnSaveModified());
  EXPECT_FALSE(doc->IsModified());
  // Two, not three: the unmodified call at the start asked nothing.
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_NE(prompts.messages[0].find("Do you want to save changes to project"), std::string::npos);
}

TEST_F(StitchDocumentTest, SavedProjectOpensAgainThroughTheBackgroundJob) {
  AddPhoto("a.jpg", 40, 30);
  AddPhoto("b.jpg", 40, 30);
  GiveParams();
  Stitched(200, 100);
  // The document asks the view for the unedited panorama when it saves, so the view needs an image
  // of the result's size.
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
  // The project's side files go into a folder named after it, next to the project file: trip.vq
  // has trip_vq. The view writes trip.pe through SaveVeroDediFile.
  EXPECT_TRUE(wxFileName::FileExists(dir.file("trip_vq/trip.pe")));
  EXPECT_TRUE(wxFileName::FileExists(dir.file("trip_vq/pano/pano.tif")));

  // A second document of the same project, opened the way the framework opens it.
  const std::string doc_work_folder = doc->GetDataModel().GetWorkFolder();
  // Saving left the document unmodified, so this unforced close has nothing to ask. Unlike Clear,
  // it keeps the template, which opening the file needs. From here on doc and view are dangling.
  manager.CloseDocuments(false);
  // Leaves the opening job at index 0, where Queued looks by default.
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
  // Runs on the test's own thread in place of a pool worker. Its results are posted as events, so
  // the document changes when they are processed on the next line.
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
  // The result came from the file and not from a render in this session.
  EXPECT_FALSE(opened->IsStitchedHere());
  vqGetPanoInfoEvent info;
  v->ProcessEvent(info);
  EXPECT_TRUE(info.PanoReady);
  // The output size, from type 0 and height 1000, and not the 200 x 100 of the stored preview.
  EXPECT_EQ(info.Width, 2000);
  EXPECT_EQ(info.Height, 1000);
  EXPECT_EQ(info.MaxWidth, opened->GetMaxPanoSize().x);
}

TEST_F(StitchDocumentTest, SaveAsAsksThePromptsAndAddsTheExtension) {
  AddPhoto("a.jpg", 40, 30);
  EXPECT_FALSE(doc->SaveAs());  // cancelled: nothing written
  ASSERT_EQ(prompts.save_asked.size(), 1u);
  EXPECT_NE(prompts.save_asked[0].find("*.vq"), std::string::npos) << prompts.save_asked[0];
  // Given without an extension; the document has to add .vq to the file on disk and to its own
  // file name.
  prompts.save_answer = wxString::FromUTF8(dir.file("named").c_str());
  ASSERT_TRUE(doc->SaveAs());
  EXPECT_TRUE(wxFileName::FileExists(wxString::FromUTF8(dir.file("named.vq").c_str())));
  EXPECT_EQ(doc->GetFilename(), wxString::FromUTF8(dir.file("named.vq").c_str()));
  EXPECT_FALSE(doc->IsModified());
}

// A job that waits for the GUI until it is resumed, or runs until cancelled.
class WaitingJob : public VQ::ThreadPool::Job {
 public:
  explicit WaitingJob(std::atomic<int>* ran) : Job(nullptr), ran_(ran) {}
  void execute() override {
    // Counted on entry, so the test can tell that the work has begun while the job is still busy.
    ++*ran_;
    while (!IsCancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Reached after cancelling, so cancelling alone does not end the job: it then blocks until its
    // executer is resumed.
    if (VQ::ThreadPool::JobExecuter* e = GetExecuter()) e->WaitForResume();
  }

 private:
  std::atomic<int>* ran_;
};

TEST(DocumentJobs, CloseCancelsResumesAndWaitsForTheRunningOnes) {
  VQ::ThreadPool::ThreadPool pool;
  ASSERT_TRUE(pool.Start());
  auto jobs = std::make_shared<velquin::DocumentJobs>();
  std::atomic<int> ran{0};
  // The pool takes a raw pointer and owns the job from here on.
  pool.AddJob(jobs->Make<WaitingJob>(&ran).release());
  // Close has to meet a running job, not a queued one, so this waits for the start, for at least
  // five seconds before giving up.
  for (int i = 0; i < 5000 && ran == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(ran, 1);
  jobs->Close();  // would hang if the waiting job were not resumed
  // A job made after the close never runs its work.
  auto late = jobs->Make<WaitingJob>(&ran);
  late->execute();
  // Still 1: the late job returned without entering WaitingJob's own execute, which would have
  // counted to 2.
  EXPECT_EQ(ran, 1);
  // Both jobs have to be destroyed before the live count can be 0: this one here, the other one by
  // the pool, which is stopped first.
  late.reset();
  pool.Stop();
  EXPECT_EQ(jobs->LiveCount(), 0u);
}

// ---- The save-panorama command ----

TEST_F(StitchDocumentTest, SaveCommandWithTheScriptedDialog) {
  wxCommandEvent save(wxEVT_MENU, 6258);
  view->ProcessEvent(save);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], "pano is not ready");

  AddPhoto("a.jpg", 40, 30);
  GiveParams();
  Stitched(200, 100);
  Configuration* config = Configuration::Instance();
  // A value different from the 70 the dialog enters, so an unwanted write to the settings would
  // show.
  config->SavePanoParams.JpegCompression = 95;
  config->SavePanoParams.SamepathWithSrc = true;
  SavePanoParams shown;
  StitchDocument::SetOutputDialog([&shown](wxWindow*, const wxString& caption, SavePanoParams& p) {
    EXPECT_EQ(caption, "Save Panoramic Image");
    // Copied before the change below, so shown holds what the dialog was offered.
    shown = p;
    p.JpegCompression = 70;
    return false;  // Cancel
  });
  view->ProcessEvent(save);
  EXPECT_EQ(shown.FileName, "pano_");
  // With SamepathWithSrc set, the offered folder is that of the source photos, here the test's
  // folder.
  EXPECT_EQ(shown.FilePath, wxString::FromUTF8(dir.path().c_str()));
  EXPECT_EQ(shown.BitDepth, 8);
  EXPECT_EQ(config->SavePanoParams.JpegCompression, 95);  // Cancel writes no setting
  EXPECT_TRUE(jobs.empty());

  // This folder does not exist yet; the command creates it before the job is queued.
  const std::string out = dir.file("out");
  StitchDocument::SetOutputDialog([&out](wxWindow*, const wxString&, SavePanoParams& p) {
    p.JpegCompression = 70;
    p.SamepathWithSrc = false;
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

TEST_F(StitchDocumentTest, PresetCommandsSayTheyAreNotBuiltYet) {
  for (const int command : {6262, 6264}) {
    // Emptied for each command, so one message per round is expected.
    prompts.messages.clear();
    wxCommandEvent event(wxEVT_MENU, command);
    view->ProcessEvent(event);
    ASSERT_EQ(prompts.messages.size(), 1u) << command;
    EXPECT_EQ(prompts.messages[0],
              "Stitching-parameter presets are not available in this build.");
    EXPECT_TRUE(jobs.empty());
  }
}

TEST(OutputCompressionText, FollowsTheExtensionThenTheCompression) {
  // For jpg, in either case, the quality counts and the compression is ignored. For the other
  // extensions the quality is ignored and 0, 1 and 2 mean NONE, DEFLATE and PACKBITS.
  EXPECT_EQ(velquin::OutputCompressionText("jpg", 80, 2), "JPEG QUALITY=80");
  EXPECT_EQ(velquin::OutputCompressionText("JPG", 90, 0), "JPEG QUALITY=90");
  EXPECT_EQ(velquin::OutputCompressionText("tif", 80, 2), "PACKBITS");
  EXPECT_EQ(velquin::OutputCompressionText("bmp", 80, 1), "DEFLATE");
  EXPECT_EQ(velquin::OutputCompressionText("png", 80, 0), "NONE");
}

TEST(MakeUniquePublishName, TheFirstFreePanoName) {
  TempDir dir;
  // A folder that does not exist gives the name with a capital P, unlike the names found by
  // looking through an existing one.
  EXPECT_EQ(velquin::MakeUniquePublishName(wxString::FromUTF8(dir.file("none").c_str())), "Pano1");
  const wxString folder = wxString::FromUTF8(dir.path().c_str());
  EXPECT_EQ(velquin::MakeUniquePublishName(folder), "pano1");
  wxFileName::Mkdir(folder + "/pano1_flash");
  // A longer name that merely starts with pano1 does not take it.
  EXPECT_EQ(velquin::MakeUniquePublishName(folder), "pano1");
  wxFileName::Mkdir(folder + "/pano1");
  // A plain file occupies a name just as a folder does, so with pano1 and pano2 taken the next
  // free one is pano3.
  wxFile().Create(folder + "/pano2");
  EXPECT_EQ(velquin::MakeUniquePublishName(folder), "pano3");
}

}  // namespace
