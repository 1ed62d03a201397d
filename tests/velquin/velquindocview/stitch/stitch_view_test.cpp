// The stitch view's reactions, followed against recording parts through the view's real event
// routing, without a display: the progress protocol, the photo import and the RAW routing with
// the real jobs, the completion handlers, the photo-list changes and the side-panel table.
#include <gtest/gtest.h>

#include "support/recording_launcher.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <vigra/impex.hxx>
#include <wx/dir.h>
#include <wx/docview.h>
#include <wx/eventfilter.h>
#include <wx/timer.h>
#include <wx/filename.h>
#include <wx/image.h>

#include "datamodel/image_pool.h"
#include "support/synthetic_scene.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "threadpool/job.h"
#include "threadpool/progressevent.h"
#include "threadpool/threadpool.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/vq_events.h"
#include "velquin/velquindocview/common/doc_commands.h"
#include "velquin/velquindocview/common/pending_panorama.h"
#include "velquin/velquindocview/stitch/stitch_document.h"
#include "velquin/velquindocview/stitch/stitch_view.h"
#include "velquin/velquindocview/stitch/stitch_view_ids.h"

namespace {

using velquin::StitchView;
using velquin::StitchViewParts;
using VQ::Test::TempDir;
using VQ::Test::WaitFor;

// Records every call as a line ("AddImage /p/a.png") and answers from its fields.
class RecordingParts : public StitchViewParts {
 public:
  // Holds the logged calls in order. Progress, frame and message calls go to the fields below
  // instead, so an exact comparison of this list says nothing about them.
  std::vector<std::string> calls;
  // The starting state is page 0 with source workspace 0, the thumbnails. It is the only source
  // workspace in which Require lets the photo-list calls through.
  int page = 0;
  int source_workspace = 0;
  int preview_workspace = 2;
  bool progress = false;
  int progress_style = -1;
  wxString progress_title, progress_message;
  std::vector<int> percents;
  // UpdateProgress resets this as it reads it, so one setting cancels exactly one update.
  bool cancel_at_update = false;  // the user's Cancel on the next update
  bool frame_enabled = true;
  std::vector<wxString> messages;
  int active_tool = -1;
  // Maps a role to the object that counts as its sender. A role that a test leaves out matches no
  // object, so its events are treated as foreign.
  std::map<Sender, const wxObject*> senders;
  // Throws, as the source-images panel does outside its thumbnails.
  bool refuse_outside_thumbnails = true;

  // Returns the record and empties it, so the next check sees only what was called since. Tests
  // with several cases depend on this to keep one case's calls out of the next.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
  // Compares the whole line, arguments included: "ShowThumbnails 1" is not found by asking for
  // "ShowThumbnails".
  bool Called(const std::string& call) const {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }

  void InstallMenuAndTool() override { Log("InstallMenuAndTool"); }
  void RemoveMenuAndTool() override { Log("RemoveMenuAndTool"); }
  void Relabel() override { Log("Relabel"); }
  void EnableFrame(bool enable) override { frame_enabled = enable; }
  void ShowMessage(const wxString& text) override { messages.push_back(text); }
  void DestroyWindows() override { Log("DestroyWindows"); }
  void ShowProgress(const wxString& title, const wxString& message, int style) override {
    progress = true;
    progress_title = title;
    progress_message = message;
    progress_style = style;
  }
  bool HasProgress() const override { return progress; }
  // Keeps the percentage and answers true to go on or false to cancel. Only the percentage is
  // recorded; the text is ignored.
  bool UpdateProgress(int percent, const wxString&) override {
    percents.push_back(percent);
    return !std::exchange(cancel_at_update, false);
  }
  bool PulseProgress() override {
    Log("Pulse");
    return true;
  }
  void CloseProgress() override { progress = false; }
  int GetPage() const override { return page; }
  // Stores the page before logging, so that a later GetPage in the same reaction already sees the
  // new page, as it would with a real notebook.
  void SelectPage(int p) override {
    page = p;
    Log("SelectPage " + std::to_string(p));
  }
  int SourceWorkspace() const override { return source_workspace; }
  // Moves the source workspace back to 0 as a side effect, so list changes sent afterwards are
  // accepted again. The logged digit is the refresh flag.
  void ShowThumbnails(bool refresh) override {
    source_workspace = 0;
    Log(std::string("ShowThumbnails ") + (refresh ? "1" : "0"));
  }
  void RefreshWorkspace() override { Log("RefreshWorkspace"); }
  void RefreshCurrentView() override { Log("RefreshCurrentView"); }
  void UpdateImageStatus() override { Log("UpdateImageStatus"); }
  void ZoomSource(int command) override { Log("ZoomSource " + std::to_string(command)); }
  // Logs first and refuses second, so a refused call still appears in the record. The other
  // photo-list methods below keep the same order.
  void AddImage(const wxString& path) override {
    Log("AddImage " + path.utf8_string());
    Require("workspace is not thumbnail, add image error");
  }
  void DeleteImages(const std::vector<int32_t>& i) override {
    Log("DeleteImages " + Join(i));
    Require("workspace is not thumnail, del image error");
  }
  // This text is compared letter by letter in ListChangesCheckTheirSenderThenTheWorkspace, so its
  // spelling must stay as it is.
  void RotateImages(const std::vector<int32_t>& i) override {
    Log("RotateImages " + Join(i));
    Require("workspace is not thumnail, rotate image error");
  }
  void EnableImages(const std::vector<int32_t>& i) override {
    Log("EnableImages " + Join(i));
    Require("workspace is not thumnail, enable/disable image error");
  }
  void SetShiftImages(const std::vector<int32_t>& i) override {
    Log("SetShiftImages " + Join(i));
    Require("workspace is not thumnail, set shifted image error");
  }
  void SortImages() override {
    Log("SortImages");
    Require("workspace is not thumnail, sort image error");
  }
  void RotateSelection(bool clockwise) override {
    Log(std::string("RotateSelection ") + (clockwise ? "cw" : "ccw"));
  }
  void SetCropDragMode(int mode) override { Log("SetCropDragMode " + std::to_string(mode)); }
  void SetCropBrush(int size, int type) override {
    Log("SetCropBrush " + std::to_string(size) + " " + std::to_string(type));
  }
  void CropMaskAction(int action) override { Log("CropMaskAction " + std::to_string(action)); }
  void SetCropCircle(int x, int y, int r) override {
    Log("SetCropCircle " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(r));
  }
  int CropSelection() const override { return 4; }
  int PreviewWorkspace() const override { return preview_workspace; }
  void SwitchPreview(int workspace, bool refresh) override {
    preview_workspace = workspace;
    Log("SwitchPreview " + std::to_string(workspace) + (refresh ? " 1" : " 0"));
  }
  void RefreshPreview() override { Log("RefreshPreview"); }
  void UpdatePreviewStatus() override { Log("UpdatePreviewStatus"); }
  void ZoomPreview(int command) override { Log("ZoomPreview " + std::to_string(command)); }
  // Logs the width in place of the image, which lets a test recognise its own picture: a 40 by 20
  // panorama gives "SetPanorama 40". An image that did not load gives 0.
  void SetPanorama(const wxImage& image) override {
    Log("SetPanorama " + std::to_string(image.IsOk() ? image.GetWidth() : 0));
  }
  // Always reports that no edits were loaded, which is the state the opened-project test needs.
  bool LoadEdits(const wxString&) override { return false; }
  bool SaveEdits(const wxString&) override { return false; }
  wxImage UneditedPanorama() const override { return wxImage(); }
  wxImage DisplayedPanorama() const override { return wxImage(); }
  VeroDediSnapshot EditOperations() const override { return {}; }
  int ActiveTool() const override { return active_tool; }
  void CloseTool(int index) override { Log("CloseTool " + std::to_string(index)); }
  void RefreshLensPanel() override { Log("RefreshLensPanel"); }
  void RefreshCropCirclePanel() override { Log("RefreshCropCirclePanel"); }
  void SetCropCirclePanel(int x, int y, int r) override {
    Log("SetCropCirclePanel " + std::to_string(x) + " " + std::to_string(y) + " " +
        std::to_string(r));
  }
  bool CropCircleAppliesToAll() const override { return true; }
  void RefreshPanoTypePanel() override { Log("RefreshPanoTypePanel"); }
  // Writes one line per call, for example "Fold 3 expand on refresh" or "Fold 1 collapse off". The
  // refresh word is left out when the flag is false, so the expected tables also check that flag.
  void SetFold(Fold fold, bool expand, bool enable, bool refresh) override {
    Log("Fold " + std::to_string(fold) + (expand ? " expand" : " collapse") +
        (enable ? " on" : " off") + (refresh ? " refresh" : ""));
  }
  // Compares identity only. A null object is refused first, so an event without a sender never
  // matches, not even a role registered with null.
  bool IsSender(Sender sender, const wxObject* object) const override {
    auto it = senders.find(sender);
    return object && it != senders.end() && it->second == object;
  }

 private:
  void Log(const std::string& call) { calls.push_back(call); }
  // Throws in every source workspace but 0, unless a test clears refuse_outside_thumbnails. The
  // exception travels through the view's handler to the test that sent the event.
  void Require(const char* error) const {
    if (refuse_outside_thumbnails && source_workspace != 0) throw std::runtime_error(error);
  }
  // Joins with commas and no spaces: {1, 3} becomes "1,3" and an empty list becomes an empty
  // string. The separator is chosen while s still lacks the new number, so the first one gets no
  // comma.
  static std::string Join(const std::vector<int32_t>& v) {
    std::string s;
    for (int32_t i : v) s += (s.empty() ? "" : ",") + std::to_string(i);
    return s;
  }
};

// Answers the photo and folder choosers from scripts and records the questions.
class Prompts : public velquin::UiPrompts {
 public:
  // Each question takes the front entry of its script. With nothing left the choosers give an
  // empty answer, which stands for the user declining.
  std::deque<wxArrayString> files;
  std::deque<wxString> folders;
  std::deque<int> answers;  // to messages; wxOK when none is left
  std::vector<wxString> asked;
  // Keeps the filter index the chooser was called with; -1 means that SelectFiles has not run yet.
  int filter_given = -1;

  bool ChooseImageType(wxWindow*, int&) override { return false; }
  // Records the question before answering. The prefix "message: ", "files: " or "folder: " lets a
  // test check from the one list which kind of question came and in what order.
  int ShowMessage(wxWindow*, const wxString& text, const wxString&, long) override {
    asked.push_back("message: " + text);
    if (answers.empty()) return wxOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // Leaves filter_index as it was given, as if the user had not touched the filter.
  wxArrayString SelectFiles(wxWindow*, const wxString& title, const wxString&, const wxString&,
                            int& filter_index) override {
    asked.push_back("files: " + title);
    filter_given = filter_index;
    wxArrayString answer;
    if (!files.empty()) {
      answer = files.front();
      files.pop_front();
    }
    return answer;
  }
  wxString SelectFolder(wxWindow*, const wxString& message, const wxString& start) override {
    asked.push_back("folder: " + message + " at " + start);
    wxString answer;
    if (!folders.empty()) {
      answer = folders.front();
      folders.pop_front();
    }
    return answer;
  }
};

// Builds a real view on a plain wxDocument, with recording parts in place of its windows and
// scripted prompts in place of dialogs. The pool, the swap folder, the prompts and the parts
// factory are process-wide, so SetUp replaces them and TearDown puts them back for the next test.
class StitchViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Points the per-user data directory at a temporary folder before the view exists, so nothing
    // that follows this variable touches the real one.
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    wxInitAllImageHandlers();  // as the program's start-up does
    previous_prompts_ = velquin::UiPrompts::Install(&prompts);
    previous_swap_ = ImagePool::Instance()->SetSwapFolder(swap.path());
    ASSERT_TRUE(VQ::ThreadPool::ThreadPool::Instance()->Start());
    // The factory must be in place before OnCreate, which makes the parts. Ownership goes to the
    // view with the returned pointer; `parts` only observes and is valid until the view closes.
    StitchView::SetPartsFactory([this](StitchView&, wxFrame*) {
      auto made = std::make_unique<RecordingParts>();
      parts = made.get();
      return made;
    });
    view = new StitchView;
    doc = new wxDocument;
    view->SetDocument(doc);
    ASSERT_TRUE(view->OnCreate(doc, 0));
    ASSERT_NE(parts, nullptr);
    EXPECT_TRUE(parts->Called("InstallMenuAndTool"));
    // Drops the calls made during creation, so every test starts with an empty record.
    parts->Take();
  }
  // The order matters. The thread pool ends first, so that no job is still running while the view
  // closes and goes. The image pool is cleared before its old swap folder is put back.
  void TearDown() override {
    VQ::ThreadPool::ThreadPool::DestroyInstance();
    // In the test that closes the view itself this is a second close, so OnClose has to accept
    // being called twice.
    view->OnClose(true);
    // The view leaves its document, which deletes itself with its last view.
    doc->Modify(false);
    delete view;
    // The factory's lambda captures this fixture, so it must not remain installed after the test.
    StitchView::SetPartsFactory(nullptr);
    ImagePool::Instance()->Clear();
    ImagePool::Instance()->SetSwapFolder(previous_swap_);
    velquin::UiPrompts::Install(previous_prompts_);
    unsetenv("XDG_DATA_HOME");
  }
  // Writes a real 32 by 24 photo, since the import jobs read the file from disk, and returns its
  // path. EXPECT is used because ASSERT cannot stand in a function that returns a value.
  wxString Photo(const std::string& name) {
    const std::string path = photos.file(name);
    EXPECT_TRUE(VQ::Test::SavePhoto(
        VQ::Test::SceneImage8(32, 24, vigra::RGBValue<vigra::UInt8>(90, 120, 150)), path));
    return wxString::FromUTF8(path);
  }
  // Handles the event before returning and lets an exception from a handler through. That is why
  // tests can check the parts on the next line and wrap this call in EXPECT_THROW.
  void Send(wxEvent& event) { view->ProcessEvent(event); }
  // Until the import's end arrived and was handled.
  void WaitForImport() {
    // Needs a living Tap that sets over_seen; without one this waits out the full 60 seconds. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(WaitFor([&] { return over_seen; }, 60000));
  }

  // As members these folders outlive TearDown, so they still exist while the view closes and the
  // pool is cleared.
  TempDir data, photos, swap;
  Prompts prompts;
  wxDocument* doc = nullptr;
  StitchView* view = nullptr;
  RecordingParts* parts = nullptr;
  // Starts false in each test because the framework makes a new fixture object for each. Nothing
  // sets it back within a test.
  bool over_seen = false;

 private:
  velquin::UiPrompts* previous_prompts_ = nullptr;
  std::string previous_swap_;
};

// Watches the events processed anywhere without taking them.
class Tap : public wxEventFilter {
 public:
  // The filter is registered with the whole program, not with one handler, so it also sees events
  // that the jobs post. It runs before the handlers do.
  Tap(StitchView*, std::function<void(wxEvent&)> seen) : seen_(std::move(seen)) {
    wxEvtHandler::AddFilter(this);
  }
  // The filter list holds a bare pointer, so the object has to leave it before it dies. The
  // callbacks refer to locals of the test as well, hence a Tap on the stack.
  ~Tap() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    seen_(event);
    // Event_Skip lets normal processing continue, so watching does not change what the view does.
    return Event_Skip;
  }

 private:
  std::function<void(wxEvent&)> seen_;
};

// ---- Progress protocol ----

TEST_F(StitchViewTest, ProgressKindsAndTheirDialog) {
  // Covers the three allowed pairs of cancel and follows. The style is 0x123 in the case that can
  // be cancelled and 0x122 in the other two. The timer runs only when the dialog does not follow
  // percentages, since it then has to pulse by itself.
  struct Case {
    bool cancel, follows;
    int style;
    bool timer;
  } cases[] = {{false, false, 0x122, true}, {true, true, 0x123, false}, {false, true, 0x122, false}};
  // All cases use the same view without closing in between, so the second one also proves that the
  // timer left by the first is stopped.
  for (const Case& c : cases) {
    vqShowProgressEvent show("T", "M", c.cancel, c.follows);
    Send(show);
    EXPECT_TRUE(parts->progress);
    EXPECT_EQ(parts->progress_style, c.style);
    EXPECT_EQ(parts->progress_title, "T");
    EXPECT_FALSE(parts->frame_enabled);
    EXPECT_EQ(view->HasProgressTimer(), c.timer);
    EXPECT_EQ(view->FollowsProgress(), c.follows);
  }
  view->CloseProgress();
  EXPECT_FALSE(parts->progress);
  EXPECT_FALSE(view->HasProgressTimer());
}

TEST_F(StitchViewTest, CancelWithoutFollowingIsRefused) {
  // This is the fourth pair, missing from the table above: a dialog that offers Cancel but follows
  // no percentages. The handler throws before any dialog is shown.
  vqShowProgressEvent show("T", "M", true, false);
  EXPECT_THROW(Send(show), std::runtime_error);
  EXPECT_FALSE(parts->progress);
}

TEST_F(StitchViewTest, APulseDialogPulsesAndIgnoresPercentages) {
  vqShowProgressEvent show("T", "M", false, false);
  Send(show);
  // The tick is made by hand and sent directly, so the test does not wait for the real timer.
  wxTimer timer;
  wxTimerEvent tick(timer);
  Send(tick);
  EXPECT_TRUE(parts->Called("Pulse"));
  vqProgressEvent progress;
  progress.SetPercent(40);
  Send(progress);
  // The 40 never reached UpdateProgress, because this dialog was opened without following
  // percentages.
  EXPECT_TRUE(parts->percents.empty());
}

// ---- Photo import ----

TEST_F(StitchViewTest, OnePhotoPulsesWithoutCancelAndEndsOnTheThumbnails) {
  const wxString a = Photo("a.png");
  prompts.files.push_back(wxArrayString(1, &a));
  Tap tap(view, [&](wxEvent& e) {
    if (e.GetEventType() == vqEVT_ADD_IMAGE_OVER) over_seen = true;
  });
  wxCommandEvent open(wxEVT_MENU, velquin::kCmdOpenImages);
  Send(open);
  EXPECT_EQ(parts->progress_style, 0x122);
  EXPECT_EQ(parts->progress_message, "Loading image");
  EXPECT_TRUE(view->HasProgressTimer());
  EXPECT_EQ(prompts.filter_given, 1) << "an unknown last filter opens on JPEG";
  WaitForImport();
  EXPECT_FALSE(parts->progress);
  EXPECT_TRUE(parts->frame_enabled);
  EXPECT_TRUE(parts->Called("AddImage " + a.utf8_string()));
  EXPECT_TRUE(parts->Called("RefreshCropCirclePanel"));
  // This event is handled only after the import's end, so the test has to wait for it instead of
  // checking at once.
  EXPECT_TRUE(WaitFor([&] { return parts->Called("ShowThumbnails 1"); }))
      << "the pano-remove event returns to the thumbnails";
}

TEST_F(StitchViewTest, SeveralPhotosFollowPercentagesAndCancelStopsAfterTheCurrentOne) {
  wxArrayString chosen;
  // The order and the mixed case are deliberate. Ignoring case gives a, B, c, d, while a plain
  // byte comparison would put B.png first.
  for (const char* n : {"d.png", "B.png", "c.png", "a.png"}) chosen.Add(Photo(n));
  prompts.files.push_back(chosen);
  // The first percentage update is answered with Cancel. The import still reports its end through
  // the same event, which is what WaitForImport relies on.
  parts->cancel_at_update = true;
  std::vector<wxString> loaded;
  Tap tap(view, [&](wxEvent& e) {
    if (e.GetEventType() == vqEVT_IMAGE_LOADED) {
      loaded.push_back(static_cast<vqImageLoadedEvent&>(e).Path);
    }
    if (e.GetEventType() == vqEVT_ADD_IMAGE_OVER) over_seen = true;
  });
  wxCommandEvent open(wxEVT_MENU, velquin::kCmdOpenImages);
  Send(open);
  EXPECT_EQ(parts->progress_style, 0x123);
  EXPECT_FALSE(view->HasProgressTimer());
  WaitForImport();
  ASSERT_FALSE(parts->percents.empty());
  ASSERT_GE(loaded.size(), 1u);
  EXPECT_LT(loaded.size(), 4u) << "the cancel stopped the import";
  EXPECT_TRUE(loaded[0].EndsWith("/a.png")) << "sorted by name, case ignored";
  // The job runs on another thread, so a second photo may already be loaded when the cancel
  // reaches it. The count is therefore only bounded, from 1 to 3, and the second name is checked
  // only if there is one.
  if (loaded.size() > 1) {
    EXPECT_TRUE(loaded[1].EndsWith("/B.png"));
  }
}

TEST_F(StitchViewTest, ARawFirstSelectionAsksForAFolderAndDecodes) {
  // "A.CR2" sorts before "b.jpg"; it is no real RAW file, so the decoding fails.
  const std::string raw = photos.file("A.CR2");
  std::ofstream(raw) << "not a raw file";
  wxArrayString chosen;
  chosen.Add(Photo("b.png"));
  chosen.Add(wxString::FromUTF8(raw));
  TempDir intermediate;

  // Declined: nothing shown.
  prompts.files.push_back(chosen);
  wxCommandEvent open(wxEVT_MENU, velquin::kCmdOpenImages);
  Send(open);
  // The first question is the file chooser, the second the folder. No folder answer was scripted,
  // so the empty reply counts as declined. The chooser starts in the folder of the selected
  // photos.
  ASSERT_EQ(prompts.asked.size(), 2u);
  EXPECT_EQ(prompts.asked[1], "folder: Raw Intermediate Directory at " + photos.path());
  EXPECT_FALSE(parts->progress);

  // The first attempt used up its script entry, so the same selection is queued again, this time
  // with a folder to answer the second question.
  prompts.files.push_back(chosen);
  prompts.folders.push_back(wxString::FromUTF8(intermediate.path()));
  Tap tap(view, [&](wxEvent& e) {
    if (e.GetEventType() == vqEVT_RAW_DECODED_OVER) over_seen = true;
  });
  Send(open);
  EXPECT_EQ(parts->progress_message, "Decoding image");
  EXPECT_EQ(parts->progress_style, 0x123);
  // Here the flag is set by the end of the decoding, not of an import; the helper only looks at
  // the flag.
  WaitForImport();
  EXPECT_FALSE(parts->progress);
  EXPECT_TRUE(parts->frame_enabled);
  ASSERT_EQ(parts->messages.size(), 1u);
  EXPECT_EQ(parts->messages[0], "Decoding image failed");
  wxDir dir(wxString::FromUTF8(intermediate.path()));
  wxString made;
  // The subfolder is made inside the chosen folder and remains there although the decoding failed.
  ASSERT_TRUE(dir.GetFirst(&made, "RawTypeInterArchive_*", wxDIR_DIRS));
  EXPECT_TRUE(made.EndsWith("_1")) << made;
}

TEST_F(StitchViewTest, ARawFolderThatCannotTakeTheSubfolderIsReported) {
  wxArrayString chosen;
  chosen.Add(wxString::FromUTF8(photos.file("a.dng")));
  // "gone" is only a path and was never created, so the subfolder below it cannot be made. The
  // function is called directly, without the view, and reports the failure as false with an empty
  // folder.
  prompts.folders.push_back(wxString::FromUTF8(photos.file("gone")));
  wxString folder;
  EXPECT_FALSE(velquin::ChooseRawIntermediateFolder(chosen[0], folder));
  EXPECT_TRUE(folder.empty());
  ASSERT_EQ(prompts.asked.size(), 2u);
  EXPECT_TRUE(prompts.asked[1].StartsWith("message: The folder " + photos.file("gone") +
                                          "/RawTypeInterArchive_"))
      << prompts.asked[1];
  EXPECT_TRUE(prompts.asked[1].EndsWith("/ cannot be created.")) << prompts.asked[1];
}

TEST_F(StitchViewTest, AJpegFirstSelectionGoesToTheImportWithoutAFolder) {
  wxArrayString chosen;
  // Only the path exists, not the file. z.NEF is chosen first but sorts after a.png, so the route
  // has to be decided by the first name after sorting and not by the order of the selection.
  chosen.Add(wxString::FromUTF8(photos.file("z.NEF")));
  chosen.Add(Photo("a.png"));
  prompts.files.push_back(chosen);
  Tap tap(view, [&](wxEvent& e) {
    if (e.GetEventType() == vqEVT_ADD_IMAGE_OVER) over_seen = true;
  });
  wxCommandEvent open(wxEVT_MENU, velquin::kCmdOpenImages);
  Send(open);
  EXPECT_EQ(parts->progress_message, "Loading image");
  WaitForImport();
  EXPECT_EQ(prompts.asked.size(), 1u) << "no folder asked";
  ASSERT_EQ(parts->messages.size(), 1u) << "the RAW file fails in the import";
}

TEST_F(StitchViewTest, RawEndsByResult) {
  vqShowProgressEvent show("T", "M", false, true);
  Send(show);
  vqRawDecodedOverEvent cancelled;
  // Result 1 closes the dialog without a message. A result the handler does not know, such as 7
  // below, is thrown instead of being passed over.
  cancelled.Result = 1;
  Send(cancelled);
  EXPECT_FALSE(parts->progress);
  EXPECT_TRUE(parts->messages.empty());
  vqRawDecodedOverEvent odd;
  odd.Result = 7;
  EXPECT_THROW(Send(odd), std::runtime_error);
}

TEST_F(StitchViewTest, AddingOutsideTheThumbnailsReleasesTheJobThenFails) {
  // In workspace 1 AddImage throws, which skips everything after it in the handler. The lens
  // panel's refresh, asked for by LensEstimated, must therefore come before it to be seen here.
  parts->source_workspace = 1;
  vqImageLoadedEvent loaded;
  loaded.Path = "/p/a.png";
  loaded.LensEstimated = true;
  EXPECT_THROW(Send(loaded), std::runtime_error);
  EXPECT_TRUE(parts->Called("RefreshLensPanel"));
}

// ---- Alignment and stitch ----

TEST_F(StitchViewTest, AlignmentOverByResult) {
  const wxString opt = VelquinApp::GetOptDir();
  // Result 0 shows nothing and posts the stitch command again. Results 1 and 2 go back to the
  // thumbnails with a fixed text, and -1 shows the job's own message. With page 1 open the list
  // has "ShowThumbnails 0" followed by "SelectPage 0"; with page 0 already open it has
  // "ShowThumbnails 1" and no page change.
  struct Case {
    int result;
    int page;
    std::vector<std::string> calls;
    const char* message;
  } cases[] = {
      {0, 0, {}, nullptr},
      {1, 1, {"SwitchPreview 2 0", "ShowThumbnails 0", "SelectPage 0", "RefreshPreview",
              "RefreshWorkspace"}, "Calculation of stitching parameters fails!..."},
      {2, 0, {"SwitchPreview 2 0", "ShowThumbnails 1", "RefreshPreview", "RefreshWorkspace"},
       "Calculation of stitching parameters fails!..."},
      {-1, 0, {}, "the job's own"},
  };
  for (const Case& c : cases) {
    // Made anew for each case, since every result has to empty this folder. The file inside shows
    // that the removal goes into subfolders, and the later check shows that the folder itself
    // stays.
    ASSERT_TRUE(wxFileName::Mkdir(opt + "/sub", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    std::ofstream((opt + "/sub/x.txt").utf8_string()) << "x";
    parts->page = c.page;
    parts->messages.clear();
    parts->Take();
    bool stitch_posted = false;
    // A Tap for each case, bound to that case's flag, so a command posted in one case cannot count
    // for another.
    Tap tap(view, [&](wxEvent& e) {
      if (e.GetEventType() == wxEVT_MENU && e.GetId() == velquin::StitchViewIds::kStitch) {
        stitch_posted = true;
      }
    });
    vqShowProgressEvent show("T", "M", false, false);
    Send(show);
    vqOptimizeOverEvent over;
    over.SetResult(c.result);
    over.SetMessage("the job's own");
    Send(over);
    EXPECT_FALSE(parts->progress);
    EXPECT_TRUE(parts->frame_enabled);
    // The document counts as modified after every result, the failures included.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(wxDirExists(opt + "/sub")) << "result " << c.result;
    EXPECT_TRUE(wxDirExists(opt));
    EXPECT_EQ(parts->Take(), c.calls) << "result " << c.result;
    if (c.message) {
      ASSERT_EQ(parts->messages.size(), 1u);
      EXPECT_EQ(parts->messages[0], c.message);
    } else {
      EXPECT_TRUE(parts->messages.empty());
      // The command is posted, not sent, so it arrives only when events are processed again after
      // the handler has returned.
      EXPECT_TRUE(WaitFor([&] { return stitch_posted; })) << "the stitch command comes again";
    }
    // Clears the flag so that the next case has to set it by itself.
    doc->Modify(false);
  }
}

TEST_F(StitchViewTest, StitchOverShowsTheFlatPreview) {
  const std::string pano = photos.file("pano.png");
  // The width of 40 comes back in "SetPanorama 40" and proves that the file was read from the
  // output path.
  vigra::BRGBImage image(40, 20);
  vigra::exportImage(vigra::srcImageRange(image), vigra::ImageExportInfo(pano.c_str()));
  vqStitchOverEvent over;
  over.OutputPath = wxString::FromUTF8(pano);
  Send(over);
  EXPECT_EQ(parts->Take(),
            (std::vector<std::string>{"SetPanorama 40", "ShowThumbnails 0", "SelectPage 1",
                                      "SwitchPreview 2 0", "RefreshWorkspace", "RefreshPreview"}));
  // A failed stitch leaves the page, the workspaces and the panorama as they were; only the
  // message appears.
  vqStitchOverEvent failed;
  failed.Result = -2;
  failed.Message = "Fail to render";
  Send(failed);
  EXPECT_TRUE(parts->Take().empty());
  ASSERT_EQ(parts->messages.size(), 1u);
  vqStitchOverEvent missing;
  missing.OutputPath = wxString::FromUTF8(photos.file("none.tif"));
  // The output file does not exist, so the image is invalid and its width is logged as 0. Page 1
  // is already open, so there is no SelectPage and the preview switch carries the refresh flag
  // itself: "SwitchPreview 2 1" instead of "SwitchPreview 2 0".
  parts->page = 1;
  Send(missing);
  EXPECT_EQ(parts->Take(), (std::vector<std::string>{"SetPanorama 0", "ShowThumbnails 0",
                                                     "SwitchPreview 2 1", "RefreshWorkspace",
                                                     "RefreshPreview"}));
}

TEST_F(StitchViewTest, AnOpenedProjectShowsItsPanoramaAlsoWithoutEditFile) {
  vqOpenDocumentOverEvent failed;
  failed.Result = -1;
  failed.Message = "Failed to load document file!";
  Send(failed);
  ASSERT_EQ(parts->messages.size(), 1u);
  EXPECT_EQ(parts->messages[0], "Failed to load document file!");
  EXPECT_TRUE(parts->Take().empty());

  vqOpenDocumentOverEvent opened;
  // Only a path: neither the project nor an edit file is on disk. The panorama comes from the
  // preview image carried in the event.
  opened.Path = wxString::FromUTF8(photos.file("trip.vq"));
  opened.Project.Preview = wxImage(64, 32);
  Send(opened);
  const auto calls = parts->Take();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "SetPanorama 64");
  EXPECT_EQ(calls[1], "RefreshPreview") << "no edit file, still refreshed";
  // The exact total also rules out extra calls: one for the panorama, one for the refresh and one
  // fold line for each side panel.
  EXPECT_EQ(calls.size(), 2u + StitchViewParts::kFoldCount) << "then the side panels";
  EXPECT_TRUE(parts->frame_enabled);
}

TEST_F(StitchViewTest, ASavedPanoramaEndsItsProgressOrSaysWhy) {
  vqShowProgressEvent show("T", "Save Pano", true, true);
  Send(show);
  vqSaveStitchPanoOverEvent failed;
  failed.Result = -1;
  failed.Message = "Save error:code 1";
  Send(failed);
  EXPECT_FALSE(parts->progress);
  EXPECT_TRUE(parts->frame_enabled);
  ASSERT_EQ(parts->messages.size(), 1u);
  vqSaveStitchPanoOverEvent saved;
  saved.SaveTag = -1;
  Send(saved);
  // Messages pile up over the test, so a count that is still 1 means the successful save added
  // none.
  EXPECT_EQ(parts->messages.size(), 1u);
}

// A cube saved for the tripod removal hands over to a panorama project only after the normal
// save question: Cancel keeps the stitch project open with its changes and hands nothing over.
TEST_F(StitchViewTest, TheTripodHandOverAsksTheSaveQuestionFirst) {
  struct Case {
    int answer;
    bool handed_over;
  };
  // Cancel is tried first and must leave the path empty and the document modified. No lets the
  // hand-over happen and drops the changes, so the document ends up unmodified.
  for (const Case& c : {Case{wxCANCEL, false}, Case{wxNO, true}}) {
    SCOPED_TRACE(c.answer);
    // The path is static and would carry over from an earlier case or test, which is also why it
    // is cleared again at the end.
    velquin::PendingPanorama::Path.clear();
    prompts.asked.clear();
    prompts.answers = {c.answer};
    // Without unsaved changes there would be nothing to ask about.
    doc->Modify(true);
    vqSaveStitchPanoOverEvent saved;
    saved.SaveTag = 0;
    saved.OutputPath = "/out/unnamed.tif";
    Send(saved);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(prompts.asked[0].Contains("Do you want to save changes")) << prompts.asked[0];
    EXPECT_EQ(velquin::PendingPanorama::Path, c.handed_over ? "/out/unnamed.tif" : "");
    EXPECT_EQ(doc->IsModified(), !c.handed_over);
  }
  velquin::PendingPanorama::Path.clear();
}

TEST_F(StitchViewTest, ASeamAdjustmentEndsItsProgressThenShowsWhyOrHandsThePreview) {
  int completions = 0;
  struct Case {
    int result;
    const char* message;
    // Both numbers are totals after the case, not increases. The failure adds one message and no
    // completion; the success adds one completion and leaves the message count at 1, so "Success"
    // is never shown.
    std::size_t messages, completions;
  };
  const Case cases[] = {{-1, "Seam adjust failed", 1, 0}, {0, "Success", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    vqShowProgressEvent show("T", "Adjusting seam...", true, true);
    Send(show);
    // Set by hand so that the check below proves this event enables the frame again.
    parts->frame_enabled = false;
    vqSeamAdjustOverEvent over;
    over.Result = c.result;
    over.Message = c.message;
    over.Completion = [&completions] { ++completions; };
    Send(over);
    EXPECT_FALSE(parts->progress);
    EXPECT_TRUE(parts->frame_enabled);
    ASSERT_EQ(parts->messages.size(), c.messages);
    EXPECT_EQ(parts->messages[0], "Seam adjust failed") << "shown as the job gave it";
    EXPECT_EQ(completions, static_cast<int>(c.completions));
  }
}

// The view's close ends the adjustment before its windows (the preview panel, whose state
// the job works on) go: a job still queued then returns without a word.
TEST(StitchViewClose, EndsTheSeamAdjustmentBeforeItsWindowsGo) {
  // No fixture here, because the view needs a real StitchDocument. The process-wide settings are
  // therefore replaced and restored within the test itself.
  TempDir swap;
  const std::string previous_swap = ImagePool::Instance()->SetSwapFolder(swap.path());
  std::vector<std::unique_ptr<VQ::ThreadPool::Job>> jobs;
  // Collects the jobs instead of running them, so the test decides the moment: the job executes
  // only after the view has closed, as one left waiting in a queue would.
  velquin::StitchDocument::SetJobSink(
      [&jobs](std::unique_ptr<VQ::ThreadPool::Job> job) { jobs.push_back(std::move(job)); });
  RecordingParts* parts = nullptr;
  StitchView::SetPartsFactory([&parts](StitchView&, wxFrame*) {
    auto made = std::make_unique<RecordingParts>();
    parts = made.get();
    return made;
  });
  // The open run is the control. It shows that the same job does report its end once, so the 0 in
  // the closed run is due to the close.
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "closed" : "open");
    auto* view = new StitchView;
    auto* doc = new velquin::StitchDocument;
    view->SetDocument(doc);
    ASSERT_TRUE(view->OnCreate(doc, 0));
    int over = 0;
    Tap tap(view, [&over](wxEvent& e) { over += e.GetEventType() == vqEVT_SEAM_ADJUST_OVER; });
    // No photo: the render data is made for an empty project and the job fails at once.
    vqDoSeamAdjustEvent request;
    request.SetInt(20);
    view->ProcessEvent(request);
    ASSERT_EQ(jobs.size(), 1u);
    if (close) {
      view->OnClose(true);
      EXPECT_EQ(view->GetParts(), nullptr) << "the windows went after the adjustment ended";
    }
    // Executes on another thread, as a pool would, and joins at once. An end event posted from
    // there waits in the queue until ProcessPendingEvents delivers it on this thread.
    std::thread executer([&] { jobs[0]->execute(); });
    executer.join();
    if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();
    EXPECT_EQ(over, close ? 0 : 1);
    // The job is dropped while the view and the document still exist, and before the next round
    // expects exactly one job again.
    jobs.clear();
    if (!close) view->OnClose(true);
    doc->Modify(false);
    delete view;
    parts = nullptr;
  }
  // Both hooks capture locals of this test by reference, so neither may remain installed.
  StitchView::SetPartsFactory(nullptr);
  velquin::StitchDocument::SetJobSink(nullptr);
  ImagePool::Instance()->Clear();
  ImagePool::Instance()->SetSwapFolder(previous_swap);
}

// A publish's end: the failure's text; a success opens the tour's folder when named, and
// nothing else asks the user anything.
TEST_F(StitchViewTest, APublishEndsItsProgressOpensTheTourOrSaysWhy) {
  // Records launches instead of opening anything on the desktop. The previous launcher is put back
  // at the end because the setting is process-wide.
  VQ::Test::RecordingLauncher launcher;
  VQ::Platform::Launcher* previous = VQ::Platform::InstallLauncher(&launcher);
  vqShowProgressEvent show("T", "Publish Pano", true, true);
  Send(show);
  vqPublishStitchPanoOverEvent failed;
  failed.Result = -1;
  failed.Message = "create html5 scene failed";
  Send(failed);
  EXPECT_FALSE(parts->progress);
  EXPECT_TRUE(parts->frame_enabled);
  ASSERT_EQ(parts->messages.size(), 1u);
  // Only asks that the job's text is contained, so the view may add words around it.
  EXPECT_NE(parts->messages[0].find("create html5 scene failed"), std::string::npos);
  EXPECT_TRUE(launcher.launches.empty());

  vqPublishStitchPanoOverEvent published;
  Send(published);
  EXPECT_TRUE(launcher.launches.empty()) << "no folder named, none opened";
  // The same event is sent again with only the folder added, so the launch can come from nothing
  // else.
  published.OpenPath = wxString::FromUTF8(photos.path() + "/pano1");
  Send(published);
  ASSERT_EQ(launcher.launches.size(), 1u);
  // The folder is the last argument of the launched command; what stands before it is left open.
  EXPECT_EQ(launcher.launches[0].back(), photos.path() + "/pano1");
  EXPECT_EQ(parts->messages.size(), 1u);
  VQ::Platform::InstallLauncher(previous);
}

TEST_F(StitchViewTest, PreviewTurnsImmersiveAndSyncsTheSidePanels) {
  wxCommandEvent preview(wxEVT_MENU, velquin::StitchViewIds::kPreview);
  // Starts from page 0, so the page change comes first. The fold lines must come after the switch,
  // since they depend on the page and the preview workspace: they equal the row for page 1 and
  // preview 3 in SidePanelTable.
  Send(preview);
  EXPECT_EQ(parts->Take(),
            (std::vector<std::string>{"SelectPage 1", "SwitchPreview 3 0", "RefreshPreview",
                                      "Fold 0 collapse on", "Fold 1 collapse off",
                                      "Fold 2 collapse on", "Fold 3 expand on refresh",
                                      "Fold 4 collapse off"}));
}

// ---- Side panels ----

TEST_F(StitchViewTest, SidePanelTable) {
  // On page 0 the rows differ by the source workspace, on page 1 by the preview workspace. A panel
  // that expands is also refreshed, while a collapsed one gets no refresh. "off" means the panel
  // cannot be opened in that state.
  struct Case {
    int page, source, preview;
    std::vector<std::string> folds;
  } cases[] = {
      {0, 0, 2, {"Fold 0 expand on refresh", "Fold 1 collapse off", "Fold 2 expand on refresh",
                 "Fold 3 collapse on", "Fold 4 collapse on"}},
      {0, 1, 2, {"Fold 0 collapse on", "Fold 1 expand on refresh", "Fold 2 collapse on",
                 "Fold 3 collapse on", "Fold 4 collapse on"}},
      {0, 2, 3, {"Fold 0 collapse on", "Fold 1 collapse off", "Fold 2 collapse on",
                 "Fold 3 collapse on", "Fold 4 collapse on"}},
      {1, 1, 3, {"Fold 0 collapse on", "Fold 1 collapse off", "Fold 2 collapse on",
                 "Fold 3 expand on refresh", "Fold 4 collapse off"}},
      {1, 0, 2, {"Fold 0 collapse on", "Fold 1 collapse off", "Fold 2 expand on refresh",
                 "Fold 3 expand on refresh", "Fold 4 expand on refresh"}},
  };
  for (const Case& c : cases) {
    // The state is written straight into the parts, so no SelectPage or SwitchPreview line appears
    // and the record holds the folds alone.
    parts->page = c.page;
    parts->source_workspace = c.source;
    parts->preview_workspace = c.preview;
    vqWorkSpaceChangeEvent change;
    change.Refresh = true;
    Send(change);
    EXPECT_EQ(parts->Take(), c.folds) << "page " << c.page << " source " << c.source
                                      << " preview " << c.preview;
  }
  vqWorkSpaceChangeEvent quiet;
  Send(quiet);
  EXPECT_TRUE(parts->Take().empty()) << "no refresh flag, no sync";
}

// ---- Zoom, status bar, tools ----

TEST_F(StitchViewTest, ZoomRoutesByPageAndWorkspace) {
  // Page 1 zooms the preview whatever the source workspace is. On page 0 the thumbnails ignore the
  // command, and workspaces 1 and 2 pass it on with its id unchanged.
  const struct {
    int page, source;
    std::vector<std::string> calls;
  } cases[] = {
      {1, 0, {"ZoomPreview " + std::to_string(wxID_ZOOM_IN)}},
      {0, 0, {}},
      {0, 1, {"ZoomSource " + std::to_string(wxID_ZOOM_IN)}},
      {0, 2, {"ZoomSource " + std::to_string(wxID_ZOOM_IN)}},
  };
  for (const auto& c : cases) {
    parts->page = c.page;
    parts->source_workspace = c.source;
    wxCommandEvent zoom(wxEVT_MENU, wxID_ZOOM_IN);
    Send(zoom);
    EXPECT_EQ(parts->Take(), c.calls);
  }
}

TEST_F(StitchViewTest, RefreshPreviewClosesOnlyTheFirstFourTools) {
  // Tests both edges of the range: 0 and 3 are closed, while -1, no active tool, and 4 are left
  // alone.
  for (int tool : {-1, 0, 3, 4}) {
    parts->active_tool = tool;
    wxCommandEvent refresh(vqEVT_REFRESH_PREVIEW);
    Send(refresh);
    const auto calls = parts->Take();
    if (tool >= 0 && tool <= 3) {
      EXPECT_EQ(calls, std::vector<std::string>{"CloseTool " + std::to_string(tool)});
    } else {
      EXPECT_TRUE(calls.empty()) << tool;
    }
  }
}

// ---- Photo-list changes ----

TEST_F(StitchViewTest, ListChangesCheckTheirSenderThenTheWorkspace) {
  // Plain objects are enough as panels, because the sender is checked by identity only.
  wxObject panel, other;
  parts->senders[StitchViewParts::kSourceImages] = &panel;
  vqDelImageEvent del;
  del.Indices = {1, 3};
  del.SetEventObject(&panel);
  Send(del);
  EXPECT_EQ(parts->Take(), (std::vector<std::string>{"RefreshLensPanel", "DeleteImages 1,3"}));

  vqEnableImageEvent foreign;
  foreign.SetEventObject(&other);
  // Written as try and catch because the text matters as well: it tells the refusal of the sender
  // from the refusal of the workspace.
  try {
    Send(foreign);
    FAIL() << "a foreign sender passed";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "can not enable/disable image");
  }
  // The sender is checked before any part is touched, so a foreign event leaves no trace, not even
  // a lens panel refresh.
  EXPECT_TRUE(parts->Take().empty());

  // Now the sender is right and the workspace is wrong. The error comes from the parts' own
  // refusal, by which time the lens panel has already been refreshed.
  parts->source_workspace = 2;
  vqCWImageEvent cw;
  cw.Indices = {0};
  cw.SetEventObject(&panel);
  try {
    Send(cw);
    FAIL() << "outside the thumbnails";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "workspace is not thumnail, rotate image error");
  }
  EXPECT_EQ(parts->Take().front(), "RefreshLensPanel") << "the lens panel first";
}

TEST_F(StitchViewTest, FieldOfViewRefreshesTheLensPanelWhenNeeded) {
  wxObject lens, source, other;
  parts->senders[StitchViewParts::kLensPanel] = &lens;
  parts->senders[StitchViewParts::kSourceImages] = &source;
  // The two senders behave in opposite ways. The lens panel is refreshed when its own change was
  // not accepted, and when a change from the source images was; in the other two cases nothing is
  // called.
  const struct {
    wxObject* sender;
    bool accepted;
    bool refresh;
  } cases[] = {{&lens, false, true}, {&lens, true, false}, {&source, true, true},
               {&source, false, false}};
  for (const auto& c : cases) {
    vqSetImageHFovEvent fov;
    fov.Accepted = c.accepted;
    fov.SetEventObject(c.sender);
    Send(fov);
    EXPECT_EQ(parts->Take().size(), c.refresh ? 1u : 0u);
  }
  vqSetImageHFovEvent foreign;
  foreign.SetEventObject(&other);
  EXPECT_THROW(Send(foreign), std::runtime_error);
}

TEST_F(StitchViewTest, CloseRemovesMenuToolAndWindows) {
  // A dialog that does not follow percentages has a running timer, so the close has a timer to
  // stop.
  vqShowProgressEvent show("T", "M", false, false);
  Send(show);
  view->OnClose(true);
  EXPECT_FALSE(view->HasProgressTimer());
  // Asks the view, because `parts` may no longer be read once the view has let go of what it
  // points to.
  EXPECT_EQ(view->GetParts(), nullptr);
}

}  // namespace
