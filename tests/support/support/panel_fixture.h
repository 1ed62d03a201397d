#pragma once
// The ground of the panels' GUI tests. A panel never holds its document: it sends query and
// change events to itself, and they climb through the frame and the document manager to the
// active view, which offers them to its document first. This fixture builds that road with
// the real document framework and a fake project at its end:
//
// - a wxDocManager with one template whose document is FakeStitchDocument (or, for a panorama
//   project, FakePanoDocument: project() set in the fixture's constructor) and whose view is
//   FakeStitchView, one new document of it, its view active;
// - the manager's wxDocParentFrame, shown, which hosts the panel under test (Host) in a
//   vertical sizer; menu commands in the main frame's range of language commands that reach
//   the frame are kept in language_commands() (a command there would switch the interface
//   language in the program), and the document commands (7276 to 7280) that reach it in
//   frame_commands();
// - ScriptedPrompts installed as the prompts in force (velquin::UiPrompts), so message boxes
//   and choosers answer from scripts and are recorded;
// - WhenModal, for the modal dialogs a panel opens by itself: steps that run inside the
//   dialog's modal loop as soon as it shows, under a ModalWatchdog.
//
// FakeStitchDocument answers the photo queries from its DataModel (`model`) and the panorama
// queries from `pano`, as the stitch document does; it records every change event with its
// sender (`changes`) and every query (`queries`), applies the panorama type and height changes
// to `pano` and the lens, circle, photo-list and match-point changes to `model`, and passes
// the changes on to the view, as the real document does. The match-point queries (the pair's
// points, the photos linked to one, the connectivity, the estimate) are answered from the
// model by the document's rules; a test may answer the connectivity itself
// (`connect_info`). The view then calls `after_change`, where a test does what the
// real view does (refresh the panel). The document fills a status-bar request
// (vqUpdateImageStatusBarEvent) from `model` and `pano` and the view forwards its texts to
// its frame (the fixture's frame), whatever page it shows. The preview panel's seam-adjust
// requests (vqDoSeamAdjustEvent) are kept in `seam_requests`, where a test plays the job by
// calling their completion; a panorama project has no seam adjustment and lets them pass.
//
// FakeStitchView answers the stitch view's own events (the crop circle panel's and the crop
// view's, IsViewType): it records each in `events` with its sender, answers the two queries
// from `crop_index` and `center_apply`, and then calls `on_view_event`, where a test that
// hosts those panels does what the real view does (hand the crop view's index, forward a mask
// command). It also records the workspace changes (vqWorkSpaceChangeEvent) in `events` and
// calls `on_view_event` with them, and lets them go on to the frame.
//
//   class TypePanel : public VQ::Test::PanelTest {};
//   TEST_F(TypePanel, SendsTheType) {
//     doc().pano.ready = true;
//     auto* panel = Host<PanoTypePanel>();             // new PanoTypePanel(frame())
//     view().after_change = [panel](wxEvent&) { panel->RefreshFromDocument(); };
//     VQ::Test::SelectRadio(VQ::Test::Find<wxRadioButton>(panel, 6002));
//     ASSERT_EQ(doc().ChangesOf(vqEVT_SET_PANO_TYPE).size(), 1u);
//     EXPECT_EQ(doc().changes[0].sender, panel);
//   }
//
// Later panels extend the fake document with the answers and changes they need (one handler
// each, in the event table of panel_fixture.cpp); a type not listed in IsChangeType or
// IsQueryType is neither recorded nor passed to after_change.
// GUI thread only.
#include <gtest/gtest.h>
#include <wx/docview.h>
#include <wx/toplevel.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/data_model.h"
#include "support/gui.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/events/vq_events.h"

class wxCheckBox;
class wxComboBox;
class wxControlWithItems;
class wxRadioButton;
class wxSlider;
class wxTextCtrl;

namespace VQ::Test {

// The panorama state of the fake document (the real one keeps it in its settings and the
// stitched result).
struct FakePanorama {
  bool ready = false;          // a stitched panorama exists
  bool stitched_here = false;  // stitched since the document was opened: the height is editable
  int type = 0;                // 0 spherical, 1 cubic, 2 cylindrical, 3 little planet
  bool is_minus90 = true;      // the setting "LittlePlanet/IsMinus90"
  int custom_height = 2048;    // the output height
  int best_width = 0, best_height = 0;  // the best panorama size of the photos; 0: none
  int stitched_width = 0, stitched_height = 0;  // the stitched result
  // What the preview queries answer: the horizontal field of view, the clip rectangle, the
  // picture (vqGetPanoImageEvent without InfoOnly) and the ceiling and floor patches as they
  // appear in the panorama, with their places and angles.
  double hfov = 360;
  wxRect clip;
  wxImage image;
  wxImage ceiling, floor;
  wxPoint ceiling_pos, floor_pos;
  int ceiling_degree = 0, floor_degree = 0;
  // The geographic values (vqGetGPSInfoEvent), replaced by vqSetGPSInfoEvent.
  double longitude = 0, latitude = 0, north = 0;
  bool skew = false;
  // The little planets vqGetLTImageEvent answers with (looking up, looking down), as given;
  // an empty one could not be rendered.
  wxImage north_planet, south_planet;
};

enum class FakeProject { kStitch, kPanorama };

// A change event as it reached the document: a copy of it and the object that sent it.
struct RecordedChange {
  std::shared_ptr<wxEvent> event;
  wxObject* sender = nullptr;
  template <class E>
  const E* As() const {
    return dynamic_cast<const E*>(event.get());
  }
};

class FakeStitchDocument : public wxDocument {
 public:
  DataModel model;
  FakePanorama pano;
  std::vector<RecordedChange> changes;  // in arrival order
  std::vector<wxEventType> queries;     // in arrival order
  // When set, answers vqGetConnectInfoEvent instead of the model.
  std::function<void(vqGetConnectInfoEvent&)> connect_info;
  // Copies of the seam-adjust requests, in arrival order (stitch projects only).
  std::vector<std::shared_ptr<vqDoSeamAdjustEvent>> seam_requests;
  // Copies of the little-planet requests as they arrived (before the answer).
  std::vector<std::shared_ptr<vqGetLTImageEvent>> planet_requests;

  virtual bool IsPanoProject() const { return false; }

  std::vector<RecordedChange> ChangesOf(wxEventType type) const;
  std::size_t QueryCount(wxEventType type) const;
  void ClearRecords();

  // The document-layer events recorded as changes and as queries.
  static bool IsChangeType(wxEventType type);
  static bool IsQueryType(wxEventType type);

 protected:
  bool TryBefore(wxEvent& event) override;

 private:
  void OnGetCount(vqGetCountEvent& event);
  void OnGetImage(vqGetImageEvent& event);
  void OnGetEnableCount(vqGetEnableCountEvent& event);
  void OnGetEnableImage(vqGetEnableImageEvent& event);
  void OnGetImageInfo(vqGetImageInfoEvent& event);
  void OnGetMatchPoint(vqGetMatchPointEvent& event);
  void OnGetPanoInfo(vqGetPanoInfoEvent& event);
  void OnGetPanoImage(vqGetPanoImageEvent& event);
  void OnGetCeilFloor(vqGetCeilFloorEvent& event);
  void OnSetCeilFloor(vqSetCeilFloorEvent& event);
  void OnSetCeilFloorDegree(vqSetCeilFloorDegreeEvent& event);
  void OnGetLTImage(vqGetLTImageEvent& event);
  void OnGetGPSInfo(vqGetGPSInfoEvent& event);
  void OnSetGPSInfo(vqSetGPSInfoEvent& event);
  void OnDoSeamAdjust(vqDoSeamAdjustEvent& event);
  void OnIsCubicPano(vqIsCubicPanoEvent& event);
  void OnSetPanoType(vqSetPanoTypeEvent& event);
  void OnCustomPanoHeight(vqCustomPanoHeightEvent& event);
  void OnUpdateImageStatus(vqUpdateImageStatusBarEvent& event);
  void OnModCenterRadius(vqModCenterRadiusEvent& event);
  void OnMaskChanged(vqMaskChangedEvent& event);
  void OnSetImageHFov(vqSetImageHFovEvent& event);
  void OnSetImageVFov(vqSetImageVFovEvent& event);
  void OnSetImageInfo(vqSetImageInfoEvent& event);
  void Applied(wxEvent& event);
  void OnGetAdjacency(vqGetAdjacencyEvent& event);
  void OnGetConnectInfo(vqGetConnectInfoEvent& event);
  void OnEstimatePoint(vqEstimatePointEvent& event);
  void OnAddMatchPoint(vqAddMatchPointEvent& event);
  void OnModMatchPoint(vqModMatchPointEvent& event);
  void OnDelMatchPoint(vqDelMatchPointEvent& event);
  void OnSortImage(vqSortImageEvent& event);
  void OnEnableImage(vqEnableImageEvent& event);
  void OnSetShiftImage(vqSetShiftImageEvent& event);
  void OnDelImage(vqDelImageEvent& event);
  void OnCWImage(vqCWImageEvent& event);
  void OnCCWImage(vqCCWImageEvent& event);

  wxDECLARE_DYNAMIC_CLASS(FakeStitchDocument);
  wxDECLARE_EVENT_TABLE();
};

// The same for a panorama project: it says so where the documents differ.
class FakePanoDocument : public FakeStitchDocument {
 public:
  bool IsPanoProject() const override { return true; }

 private:
  wxDECLARE_DYNAMIC_CLASS(FakePanoDocument);
};

class FakeStitchView : public wxView {
 public:
  void OnDraw(wxDC*) override {}
  // Called with every change event the document passed on.
  std::function<void(wxEvent&)> after_change;

  // The stitch view's own answers: the crop view's current photo (among the enabled photos,
  // -1 none) and the crop circle panel's "Apply Center To All".
  int crop_index = -1;
  bool center_apply = false;
  // The view's own events in arrival order, answered.
  std::vector<RecordedChange> events;
  // Called with each of them after the answer above.
  std::function<void(wxEvent&)> on_view_event;

  std::vector<RecordedChange> EventsOf(wxEventType type) const;
  static bool IsViewType(wxEventType type);

 protected:
  bool TryBefore(wxEvent& event) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(FakeStitchView);
};

// One question put to the prompts.
struct AskedPrompt {
  std::string kind;  // "message", "folder", "file", "files", "save file" or
                     // "image type"
  wxWindow* parent = nullptr;
  wxString text;     // the message, or the chooser's title or message
  wxString caption;  // message boxes: the caption; choosers: the start folder, or the
                     // proposed name of a save chooser; the lens-type dialog: its note
                     // ("" for the one that says the Exif data was not found)
  long style = 0;    // message boxes: the wx style bits
  wxString filter;   // file choosers: the filter
};

// Prompts that answer from scripts, in order. With its script empty a message box answers
// OK, or No to a question (wxYES_NO), and every chooser cancels.
class ScriptedPrompts : public velquin::UiPrompts {
 public:
  std::deque<int> message_answers;      // wxOK, wxYES, wxNO, wxCANCEL
  std::deque<wxString> folder_answers;  // "" cancels
  std::deque<wxString> file_answers;    // "" cancels
  std::deque<int> image_type_answers;   // the lens type; -1 cancels
  std::deque<wxString> save_answers;    // "" cancels
  std::deque<wxArrayString> files_answers;  // empty cancels
  std::vector<AskedPrompt> asked;

  std::vector<AskedPrompt> Of(const std::string& kind) const;

  bool ChooseImageType(wxWindow* parent, int& type) override;
  bool ChooseImageTypeFor(wxWindow* parent, const wxString& note, int& type) override;
  int ShowMessage(wxWindow* parent, const wxString& text, const wxString& caption,
                  long style) override;
  wxString SelectFile(wxWindow* parent, const wxString& title, const wxString& folder,
                      const wxString& filter, int& filter_index) override;
  wxArrayString SelectFiles(wxWindow* parent, const wxString& title, const wxString& folder,
                            const wxString& filter, int& filter_index) override;
  wxString SelectFolder(wxWindow* parent, const wxString& message,
                        const wxString& folder) override;
  wxString SelectSaveFile(wxWindow* parent, const wxString& title, const wxString& default_name,
                          const wxString& filter) override;
};

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  wxDocParentFrame* frame() const { return frame_; }
  wxDocManager& manager() const { return *manager_; }
  FakeStitchDocument& doc() const { return *doc_; }
  FakeStitchView& view() const { return *view_; }
  ScriptedPrompts& prompts() { return prompts_; }
  const std::vector<int>& language_commands() const { return language_commands_; }
  const std::vector<int>& frame_commands() const { return frame_commands_; }
  // The project kind SetUp makes (set it in the fixture's constructor).
  FakeProject& project() { return project_; }

  // A new panel of the frame (the frame and then `args` for its constructor), laid out in
  // the frame.
  template <class P, class... Args>
  P* Host(Args&&... args) {
    auto* panel = new P(frame_, std::forward<Args>(args)...);
    Place(panel);
    return panel;
  }
  void Place(wxWindow* panel);

 private:
  ScriptedPrompts prompts_;
  velquin::UiPrompts* previous_prompts_ = nullptr;
  std::unique_ptr<wxDocManager> manager_;
  wxDocParentFrame* frame_ = nullptr;
  FakeStitchDocument* doc_ = nullptr;
  FakeStitchView* view_ = nullptr;
  std::vector<int> language_commands_;
  std::vector<int> frame_commands_;
  FakeProject project_ = FakeProject::kStitch;
};

// The shown modal dialog of class D, or null.
template <class D>
D* FindModalDialog() {
  for (wxWindow* window : wxTopLevelWindows) {
    if (auto* dialog = dynamic_cast<D*>(window); dialog && dialog->IsModal()) return dialog;
  }
  return nullptr;
}

// Runs `steps` on the first modal dialog of class D to show, from inside its modal loop (the
// test itself is blocked in the call that opened it), under a ModalWatchdog of `watchdog_ms`.
// The steps end the dialog (EndModal, a button click, Close).
template <class D>
class WhenModal {
 public:
  explicit WhenModal(std::function<void(D&)> steps, int watchdog_ms = 10000)
      : steps_(std::move(steps)),
        watchdog_ms_(watchdog_ms),
        when_([] { return FindModalDialog<D>() != nullptr; }, [this] { Run(); }) {}
  bool done() const { return when_.done(); }

 private:
  void Run() {
    D* dialog = FindModalDialog<D>();
    watchdog_ = std::make_unique<ModalWatchdog>(dialog, watchdog_ms_);
    steps_(*dialog);
  }

  std::function<void(D&)> steps_;
  int watchdog_ms_;
  std::unique_ptr<ModalWatchdog> watchdog_;
  DoWhen when_;
};

// ---- What a user does to a control, with the event the control would send ----

// The child of `parent` with this id as a W (null when there is none or it is another kind).
template <class W>
W* Find(wxWindow* parent, int id) {
  return dynamic_cast<W*>(parent->FindWindow(id));
}
// A button click (wxEVT_BUTTON) from the window.
void Click(wxWindow* button);
// The radio button becomes selected and reports it.
void SelectRadio(wxRadioButton* radio);
// The check box takes `checked` and reports it.
void SetCheck(wxCheckBox* box, bool checked);
// The choice, list or combo box selects item `n` and reports it (wxEVT_CHOICE, or
// wxEVT_COMBOBOX for a combo box).
void SelectItem(wxControlWithItems* control, int n);
// Typing at the end of the box, key by key: each character is offered to the box as a key
// press, which its validator may refuse; an accepted one is inserted, and the box reports the
// change (wxEVT_TEXT) as typing does.
void Type(wxTextCtrl* box, const wxString& keys);
// Select all and Delete: the box empties and reports the change once.
void ClearBox(wxTextCtrl* box);
// The window loses the keyboard focus (wxEVT_KILL_FOCUS).
void LeaveBox(wxWindow* box);
// The slider's thumb moves to `position` and the slider reports it (wxEVT_SLIDER).
void MoveSlider(wxSlider* slider, int position);
// The slider's thumb is dragged to `position` and the slider reports it as a scroll event
// (wxEVT_SCROLL_THUMBTRACK).
void DragSlider(wxSlider* slider, int position);
// A left click with the mouse: the button goes down and up over the window's middle, both
// sent through its handler as the pointer would.
void ClickWithMouse(wxWindow* window);
// Enter typed into the combo box: `text` becomes its value and it reports wxEVT_TEXT_ENTER.
void EnterText(wxComboBox* box, const wxString& text);

}  // namespace VQ::Test
