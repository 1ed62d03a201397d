// The panorama image panel in a real window under Xvfb, hosted by the panel fixture's frame
// with a fake stitch or panorama document: the tool bar by project kind and panorama type, the
// workspaces, the tools' opening and closing with their edits, the zoom box, the navigation
// pad, the changed region, the patches, the tool-bar commands, the seam-adjust round trip, the
// edit file and the language switch.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/slider.h>
#include <wx/tglbtn.h>

#include <cstring>
#include <memory>

#include "model/preview_fixtures.h"
#include "panoglview/panointeractivecanvas.h"
#include "support/log_capture.h"
#include "support/locales.h"
#include "support/panel_fixture.h"
#include "support/stdout_capture.h"
#include "support/temp_dir.h"
#include "velquin/app/velquin_app.h"
#include "velquin/panoramaimagepanel/panorama_image_panel.h"
#include "velquin/toolpanels/contrast_tool_panel.h"
#include "velquin/toolpanels/defog_tool_panel.h"
#include "velquin/toolpanels/seam_tool_panel.h"
#include "velquin/toolpanels/tool_panel_events.h"
#include "velquin/toolpanels/tool_panel_ids.h"
#include "velquin/velquindocview/common/doc_commands.h"
#include "velquin/ypr/drag_pano_rotate4vq.h"
#include "velquin/ypr/pano_container.h"
#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/controls/play_ctrl.h"

namespace {

namespace Ids = velquin::PanoramaImageIds;
using VQ::Test::Preview;
using VQ::Test::PumpPending;
using VQ::Test::PumpUntil;

// Fixture for the panel tests. Each test creates its panel first, usually through Open(); until
// then panel_ is null, and the helpers that search below it have nothing to search. The kind given
// to Open() is separate from the fixture's project(), so a test that wants a panorama project sets
// both.
class PreviewPanel : public VQ::Test::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // An ASSERT that fails in the base SetUp() returns from that function alone, so without this
    // check the code would go on to use a frame that may not exist.
    if (HasFatalFailure()) return;
    previous_top_ = wxTheApp->GetTopWindow();
    wxTheApp->SetTopWindow(frame());  // the tool-bar commands go to the top window
    doc().pano.ready = true;
  }
  void TearDown() override {
    // The application gets its old top window back before the base fixture tears down, so it is
    // not left pointing at the test's frame.
    wxTheApp->SetTopWindow(previous_top_);
    PanelTest::TearDown();
  }

  // Kind 0 is a stitch project's panel and 1 a panorama project's. The refresh reads the fake
  // document, so a test that wants something in the first display, such as a ceiling patch, sets
  // it in doc() before this call. The default preview of 256 x 128 has the 2:1 shape of a full
  // sphere.
  PanoramaImagePanel* Open(int kind, int w = 256, int h = 128) {
    panel_ = Host<PanoramaImagePanel>(kind);
    Preview p = VQ::Test::PatternPreview(w, h);
    panel_->SetOrigImage(p);
    panel_->RefreshAll();
    Settle();
    return panel_;
  }
  // Two passes, so that events queued by handlers during the first pass get their turn as well.
  // Tests that check that something did not happen call this first, since a late event would
  // otherwise go unseen.
  void Settle() {
    PumpPending();
    PumpPending();
  }
  // Gives null when the tool bar has no such button, which the tests use to check that a button is
  // absent.
  wxBitmapToggleButton* Toggle(int id) const { return VQ::Test::Find<wxBitmapToggleButton>(panel_, id); }
  wxBitmapButton* Button(int id) const { return VQ::Test::Find<wxBitmapButton>(panel_, id); }
  // A click on a toggle button: it changes its state and reports the new one.
  void ClickToggle(int id) {
    // A failed ASSERT leaves this helper but not the test that called it.
    wxBitmapToggleButton* button = Toggle(id);
    ASSERT_NE(button, nullptr) << id;
    // SetValue() sends no event in wxWidgets, so the event is built by hand. The button has its
    // new state before the handler runs, as after a real click, and ProcessEvent() is synchronous,
    // so the caller can check direct results at once.
    button->SetValue(!button->GetValue());
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, id);
    event.SetEventObject(button);
    event.SetInt(button->GetValue());
    button->GetEventHandler()->ProcessEvent(event);
  }
  void ClickButton(int id) {
    wxBitmapButton* button = Button(id);
    ASSERT_NE(button, nullptr) << id;
    VQ::Test::Click(button);
  }
  // Filters the recorded view events and keeps their order. The pointers are borrowed from
  // view().events, so they must not be used after that list is cleared.
  std::vector<const vqWorkSpaceChangeEvent*> WorkspaceEvents() const {
    std::vector<const vqWorkSpaceChangeEvent*> out;
    for (const auto& e : view().events) {
      if (const auto* w = e.As<vqWorkSpaceChangeEvent>()) out.push_back(w);
    }
    return out;
  }
  // Counts the modification events recorded so far. Tests call doc().ClearRecords() first when
  // they want those of a single step.
  std::size_t Modified() const { return doc().ChangesOf(vqEVT_DOCUMENT_MODIFIED).size(); }

  PanoramaImagePanel* panel_ = nullptr;
  wxWindow* previous_top_ = nullptr;
};

class PanoProjectPanel : public PreviewPanel {
 protected:
  // Set in the constructor because googletest runs it before SetUp(), so the base fixture already
  // sees a panorama project there.
  PanoProjectPanel() { project() = VQ::Test::FakeProject::kPanorama; }
};

// ---- The tool bar ----

TEST_F(PreviewPanel, AStitchProjectHasTheSeamToolAndNoSettingsButton) {
  Open(0);
  EXPECT_EQ(panel_->GetKind(), 0);
  EXPECT_NE(Toggle(Ids::kSeamTool), nullptr);
  EXPECT_EQ(Button(Ids::kPanoramaSettings), nullptr);
  for (int id : {Ids::kFlat, Ids::kImmersive, Ids::kYprTool, Ids::kExposureContrastTool, Ids::kDefogTool})
    EXPECT_NE(Toggle(id), nullptr) << id;
  EXPECT_NE(Button(Ids::kRemoveTripod), nullptr);
  EXPECT_TRUE(Toggle(Ids::kFlat)->GetValue()) << "the flat view first";
  EXPECT_EQ(panel_->GetWorkspace(), velquin::kFlatWorkspace);
  EXPECT_EQ(Toggle(Ids::kYprTool)->GetToolTipText(), "YPR Mode");
  EXPECT_EQ(panel_->GetZoomBox()->GetValue(), "Best Fit");
  // Other tests select by index in this list: 0 is Best Fit, 1 is 3 %, 5 is 50 % and 8 is 150 %. A
  // new entry in between would shift what they choose.
  EXPECT_EQ(panel_->GetZoomBox()->GetCount(), 9u);
  EXPECT_EQ(panel_->GetZoomBox()->GetString(8), "150%");
}

TEST_F(PanoProjectPanel, APanoramaProjectHasTheSettingsButtonAndNoSeamTool) {
  Open(1);
  EXPECT_EQ(Toggle(Ids::kSeamTool), nullptr);
  ASSERT_NE(Button(Ids::kPanoramaSettings), nullptr);
  EXPECT_TRUE(Button(Ids::kPanoramaSettings)->IsShown());
  EXPECT_TRUE(Button(Ids::kPanoramaSettings)->IsEnabled());
  EXPECT_EQ(Button(Ids::kPanoramaSettings)->GetToolTipText(), "Panorama Type");
}

TEST_F(PanoProjectPanel, IsCreatableByItsClassName) {
  // wxCreateDynamicObject() finds the class by name in wxWidgets' run-time class table and gives
  // null for an unregistered name. It uses the default constructor, so no window exists until
  // Create() below.
  auto* panel = dynamic_cast<PanoramaImagePanel*>(wxCreateDynamicObject("PanoramaImagePanel"));
  ASSERT_NE(panel, nullptr);
  // The kind is already fixed here, before Create() builds the tool bar that depends on it.
  EXPECT_EQ(panel->GetKind(), 1) << "a panorama project's panel";
  ASSERT_TRUE(panel->Create(frame()));
  Place(panel);
  // Toggle() and Button() search below panel_, which Open() would otherwise have set.
  panel_ = panel;
  EXPECT_NE(Button(Ids::kPanoramaSettings), nullptr);
  EXPECT_EQ(Toggle(Ids::kSeamTool), nullptr);
  // This is wxPanel's own default window name, as Create() was given none.
  EXPECT_EQ(panel->GetName(), "panel");
}

// The tools exist only for a spherical panorama in the flat view; a little planet hides every
// tool and forbids the immersive view; a cube strip keeps the tools visible but disabled.
TEST_F(PanoProjectPanel, ButtonsByPanoramaType) {
  Open(1);
  const int tools[] = {Ids::kYprTool, Ids::kExposureContrastTool, Ids::kDefogTool};
  struct Case {
    int type;
    bool toolsShown, toolsEnabled, immersiveEnabled, othersShown;
  } cases[] = {{0, true, true, true, true}, {1, true, false, true, true}, {2, true, false, true, true},
               {3, false, false, false, false}};
  // One panel goes through all four types. Type 0 has everything, 1 and 2 grey out the tools but
  // leave the rest, and 3 also hides the tripod and settings buttons.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Changing the type in the document does nothing visible by itself; UpdateToolButtons() reads
    // it again.
    doc().pano.type = c.type;
    panel_->UpdateToolButtons();
    for (int id : tools) {
      EXPECT_EQ(Toggle(id)->IsShown(), c.toolsShown) << id;
      EXPECT_EQ(Toggle(id)->IsEnabled(), c.toolsEnabled) << id;
    }
    EXPECT_EQ(Toggle(Ids::kImmersive)->IsEnabled(), c.immersiveEnabled);
    EXPECT_EQ(Button(Ids::kRemoveTripod)->IsShown(), c.othersShown);
    EXPECT_EQ(Button(Ids::kPanoramaSettings)->IsShown(), c.othersShown);
  }
}

// A document without a panorama empties the panel and disables it.
TEST_F(PreviewPanel, ADocumentWithoutPanoramaEmptiesThePanel) {
  Open(0);
  // Makes sure there was an image to lose; otherwise the checks below would pass on a panel that
  // had been empty from the start.
  ASSERT_TRUE(panel_->GetEditedImage().IsValid());
  doc().pano.ready = false;
  panel_->RefreshAll();
  EXPECT_FALSE(panel_->GetEditedImage().IsValid());
  EXPECT_FALSE(panel_->GetUneditedImage().IsValid());
  EXPECT_FALSE(panel_->IsEnabled());
  EXPECT_FALSE(panel_->GetFlatContainer()->HasImage());
}

// ---- Workspaces ----

TEST_F(PreviewPanel, ClickingThePressedFlatButtonKeepsItAndSendsNothing) {
  Open(0);
  // Drops whatever opening the panel sent, so that the check below sees this click's events alone.
  view().events.clear();
  // ClickToggle() releases the pressed button, as a real click would, so the panel's handler has
  // to press it again.
  ClickToggle(Ids::kFlat);
  EXPECT_TRUE(Toggle(Ids::kFlat)->GetValue());
  EXPECT_TRUE(WorkspaceEvents().empty());
  EXPECT_EQ(panel_->GetWorkspace(), velquin::kFlatWorkspace);
  // 4 is not a workspace the panel knows, and it answers with an exception instead of staying
  // silently where it is.
  EXPECT_THROW(panel_->SwitchWorkspace(4, false), std::runtime_error);
}

TEST_F(PreviewPanel, TheImmersiveViewClosesTheOpenToolBeforeItsEvent) {
  Open(0);
  ClickToggle(Ids::kDefogTool);
  ASSERT_EQ(panel_->GetActiveTool(), velquin::kDefogTool);
  // Fetched before the switch, because the callback below needs the tool's panel while the
  // workspace is changing.
  ToolPanelBase* defog = panel_->GetToolPanel(velquin::kDefogTool);
  ASSERT_TRUE(defog && defog->IsShown());
  view().events.clear();
  bool closedFirst = false;
  // Takes its sample while exactly one workspace event is recorded, so the second event cannot
  // overwrite the result. closedFirst starts as false, so the test also fails if the callback
  // never gets that far.
  view().on_view_event = [&](wxEvent& e) {
    if (e.GetEventType() == vqEVT_WORK_SPACE_CHANGE && WorkspaceEvents().size() == 1)
      closedFirst = !Toggle(Ids::kDefogTool)->GetValue() && !defog->IsShown() &&
                    panel_->GetActiveTool() == velquin::kNoTool;
  };
  ClickToggle(Ids::kImmersive);
  // The callback holds references to this test's locals and must not run for the later switch back
  // or after the test ends.
  view().on_view_event = nullptr;
  EXPECT_TRUE(closedFirst);
  const auto events = WorkspaceEvents();
  // One switch sends a pair of events for the same workspace: the first with Refresh false, the
  // second with Refresh true. Code that counts switches has to allow for both.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]->Workspace, 3);
  EXPECT_EQ(events[0]->Panel, 1);
  EXPECT_FALSE(events[0]->Refresh);
  EXPECT_EQ(events[1]->Workspace, 3);
  EXPECT_TRUE(events[1]->Refresh) << "the views react to the second one";
  EXPECT_EQ(panel_->GetWorkspace(), velquin::kImmersiveWorkspace);
  EXPECT_FALSE(Toggle(Ids::kFlat)->GetValue());
  EXPECT_FALSE(Toggle(Ids::kDefogTool)->IsEnabled()) << "no tools in the immersive view";
  // IsShownOnScreen() also looks at the parents, so the check holds whether the box itself or a
  // window around it is hidden.
  EXPECT_FALSE(panel_->GetZoomBox()->IsShownOnScreen());
  EXPECT_EQ(panel_->GetImmersiveCanvas()->GetType(), VQ::PanoGLView::PanoGLType::Sphere);
  // The textures are not promised when the click returns, so the event loop runs until they are
  // ready.
  EXPECT_TRUE(PumpUntil([&] { return panel_->GetImmersiveCanvas()->TexturesReady(); }));

  ClickToggle(Ids::kFlat);
  EXPECT_EQ(panel_->GetWorkspace(), velquin::kFlatWorkspace);
  EXPECT_EQ(panel_->GetImmersiveCanvas()->GetType(), VQ::PanoGLView::PanoGLType::None)
      << "the canvas is emptied in the flat view";
}

// ---- Tools ----

TEST_F(PreviewPanel, OneToolAtATimeAndTheirPanelsPersist) {
  Open(0);
  ClickToggle(Ids::kExposureContrastTool);
  ToolPanelBase* exposure = panel_->GetToolPanel(velquin::kExposureContrastTool);
  ASSERT_NE(exposure, nullptr);
  EXPECT_TRUE(exposure->IsShown());
  EXPECT_FALSE(Toggle(Ids::kImmersive)->IsEnabled()) << "no immersive view while a tool is open";
  // The tool's panel hangs 6 pixels below its button: a button 24 pixels high would give an offset
  // of 30.
  EXPECT_EQ(exposure->GetOffsetY(), Toggle(Ids::kExposureContrastTool)->GetSize().GetHeight() + 6);
  // The exposure button is not clicked here. Opening the seam tool must itself release that button
  // and hide its panel.
  ClickToggle(Ids::kSeamTool);
  EXPECT_EQ(panel_->GetActiveTool(), velquin::kSeamTool);
  EXPECT_FALSE(exposure->IsShown());
  EXPECT_FALSE(Toggle(Ids::kExposureContrastTool)->GetValue());
  auto* seam = dynamic_cast<SeamToolPanel*>(panel_->GetToolPanel(velquin::kSeamTool));
  ASSERT_NE(seam, nullptr);
  EXPECT_EQ(seam->GetAffectRange(), 0) << "the panel's seam range";
  ClickToggle(Ids::kExposureContrastTool);
  EXPECT_EQ(panel_->GetToolPanel(velquin::kExposureContrastTool), exposure) << "kept, not rebuilt";
  EXPECT_FALSE(seam->IsShown());
  // A click on the open tool's own button closes it and opens no other, which frees the immersive
  // button again.
  ClickToggle(Ids::kExposureContrastTool);
  EXPECT_EQ(panel_->GetActiveTool(), velquin::kNoTool);
  EXPECT_TRUE(Toggle(Ids::kImmersive)->IsEnabled());
}

// The exposure slider at 1.00 is factor 1.5 on the tool base; the document hears of it.
TEST_F(PreviewPanel, TheExposureToolEditsFromTheToolBase) {
  Open(0);
  ClickToggle(Ids::kExposureContrastTool);
  // The base arrives through an event, so it has to be waited for before its bytes are read below.
  ASSERT_TRUE(PumpUntil([&] { return panel_->edits().toolBase().IsValid(); }))
      << "the tool announces its mode when it shows";
  // The slot is taken as soon as the tool is open, although the slider has not moved yet.
  EXPECT_TRUE(panel_->edits().SlotOccupied(velquin::PanoEditState::kExposureSlot));
  // The edited image now has a buffer of its own, so an edit cannot write into the unedited one.
  EXPECT_FALSE(panel_->edits().EditedSharesUnedited());
  // A copy of the bytes from before the edit, as the expected result is computed from the tool
  // base and not from the last edited image.
  const std::vector<std::uint8_t> base = VQ::Test::Bytes(panel_->edits().toolBase());
  auto* tool = dynamic_cast<ContrastToolPanel*>(panel_->GetToolPanel(velquin::kExposureContrastTool));
  auto* slider = VQ::Test::Find<wxSlider>(tool->GetContent(), velquin::ContrastToolIds::kExposureSlider);
  ASSERT_NE(slider, nullptr);
  doc().ClearRecords();
  VQ::Test::MoveSlider(slider, 20);  // 1.00
  ASSERT_TRUE(PumpUntil([&] { return panel_->edits().exposure() == 1.5; }));
  const Preview& edited = panel_->GetEditedImage();
  for (std::size_t i = 0; i < base.size(); ++i) {
    // Every fourth byte is alpha, which exposure leaves out of the calculation, so it is not
    // compared.
    if (i % 4 == 3) continue;
    // The product is cut to a whole number and then limited to 255: a base of 101 gives 151.5 and
    // so 151, while 200 gives 300 and so 255. Rounding instead of cutting would fail here.
    ASSERT_EQ(edited.data[i], std::min(255, static_cast<int>(base[i] * 1.5))) << i;
  }
  EXPECT_TRUE(PumpUntil([&] { return Modified() >= 1; }));
  // The pointers are compared, not the pixels: the container shares the edited buffer, so no
  // second copy has to be kept in step.
  EXPECT_EQ(panel_->GetFlatContainer()->GetImage().data, edited.data) << "the container shows it";
}

TEST_F(PreviewPanel, CollapsingAToolIsReleasingItsButton) {
  Open(0);
  ClickToggle(Ids::kExposureContrastTool);
  ToolPanelBase* tool = panel_->GetToolPanel(velquin::kExposureContrastTool);
  // Waits for the base as well as the window, so that there is something to release when the tool
  // closes.
  ASSERT_TRUE(PumpUntil([&] { return tool->IsShownOnScreen() && panel_->edits().toolBase().IsValid(); }));
  VQ::Test::Click(tool->GetCollapseButton());
  // The collapse reaches the panel through the event loop, unlike ClickToggle(), whose handler has
  // finished on return.
  ASSERT_TRUE(PumpUntil([&] { return panel_->GetActiveTool() == velquin::kNoTool; }));
  EXPECT_FALSE(Toggle(Ids::kExposureContrastTool)->GetValue());
  EXPECT_FALSE(tool->IsShown());
  EXPECT_FALSE(panel_->edits().toolBase().IsValid()) << "closed as a click would";
  // The slider was not moved, so closing gives the slot back. The defog test shows the other case,
  // where a degree of 60 keeps its slot after closing.
  EXPECT_FALSE(panel_->edits().SlotOccupied(velquin::PanoEditState::kExposureSlot));
}

TEST_F(PreviewPanel, TheDefogToolRunsFromItsToolBase) {
  Open(0);
  ClickToggle(Ids::kDefogTool);
  // The slot and the base are checked right after the click, without running the event loop; the
  // exposure tool's base has to be waited for.
  EXPECT_TRUE(panel_->edits().SlotOccupied(velquin::PanoEditState::kDefogSlot));
  ASSERT_TRUE(panel_->edits().toolBase().IsValid());
  auto* tool = dynamic_cast<DefogToolPanel*>(panel_->GetToolPanel(velquin::kDefogTool));
  auto* slider = VQ::Test::Find<wxSlider>(tool->GetContent(), velquin::DefogToolIds::kDegreeSlider);
  VQ::Test::CaptureStdout([&] {
    VQ::Test::MoveSlider(slider, 60);
    // The result of this wait is dropped, so the check after the capture is the one that fails if
    // the degree never reaches 60.
    PumpUntil([&] { return panel_->edits().defogDegree() == 60; });
  });
  EXPECT_EQ(panel_->edits().defogDegree(), 60);
  EXPECT_NE(VQ::Test::FirstColourDifference(panel_->GetEditedImage(), panel_->GetUneditedImage()), "");
  ClickToggle(Ids::kDefogTool);
  EXPECT_TRUE(panel_->edits().SlotOccupied(velquin::PanoEditState::kDefogSlot)) << "kept at 60";
  const VeroDediSnapshot list = panel_->GetEditOperations();
  // The size of 1 also shows that tools left alone add nothing to the list.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.operations()[0].kind, kVeroDediDefog);
  // Which member of value holds the number depends on the operation's kind: defog uses the integer
  // i, exposure the double d.
  EXPECT_EQ(list.operations()[0].value.i, 60);
}

// The yaw/pitch/roll tool turns the preview by dragging and commits the rotation when it
// closes; its reset button drops every rotation.
TEST_F(PreviewPanel, TheYprToolCommitsTheDragAndResets) {
  Open(0);
  ClickToggle(Ids::kYprTool);
  bn_panostitch::common_gui::PanoContainer* c = panel_->GetFlatContainer();
  ASSERT_NE(panel_->GetDragRotator(), nullptr);
  // View mode 1 is the dragging mode while this tool is open; closing it brings back 0.
  EXPECT_EQ(c->GetViewMode(), 1);
  EXPECT_TRUE(c->IsFitMode());
  ToolPanelBase* ypr = panel_->GetToolPanel(velquin::kYprTool);
  ASSERT_TRUE(ypr && ypr->IsShown());
  const wxRect fit = c->GetFitRect();
  // The drag starts in the middle of the picture and, being an eighth of its width, ends well
  // inside it.
  const wxPoint from(fit.x + fit.width / 2, fit.y + fit.height / 2);
  VQ::Test::CaptureStdout([&] {
    VQ::Test::SendMouse(c, wxEVT_MOTION, from);
    VQ::Test::SendMouse(c, wxEVT_LEFT_DOWN, from, true);
    // The pointer moves with the button held before it is released at the same spot; the move is
    // what turns the preview.
    VQ::Test::SendMouse(c, wxEVT_MOTION, from + wxPoint(fit.width / 8, 0), true);
    VQ::Test::SendMouse(c, wxEVT_LEFT_UP, from + wxPoint(fit.width / 8, 0));
  });
  ASSERT_TRUE(panel_->GetDragRotator()->rotated());
  // Cleared after the drag, so that the modification counted below comes from the commit on
  // closing.
  doc().ClearRecords();
  ClickToggle(Ids::kYprTool);
  // The rotator is gone when the click returns, but the tool's panel goes through the event loop.
  // Unlike the exposure panel it is not kept, so an old pointer to it must not be used after
  // closing.
  EXPECT_EQ(panel_->GetDragRotator(), nullptr);
  EXPECT_EQ(c->GetViewMode(), 0);
  EXPECT_TRUE(PumpUntil([&] { return panel_->GetToolPanel(velquin::kYprTool) == nullptr; }));
  EXPECT_TRUE(panel_->edits().SlotOccupied(velquin::PanoEditState::kRotateSlot));
  ASSERT_EQ(panel_->edits().rotationSeries().size(), 1u);
  // The fitted picture spans 360 degrees, so an eighth of its width is 45. The sign is left open,
  // and 3 degrees allow for the whole-pixel divisions.
  EXPECT_NEAR(std::fabs(panel_->edits().rotationSeries()[0].yaw), 45, 3);
  EXPECT_TRUE(PumpUntil([&] { return Modified() >= 1; }));

  // Reopened: a new panel, and its reset button drops the committed rotation.
  ClickToggle(Ids::kYprTool);
  // Fetched again because the first panel was destroyed on closing.
  ToolPanelBase* again = panel_->GetToolPanel(velquin::kYprTool);
  ASSERT_NE(again, nullptr);
  auto* reset = VQ::Test::Find<VQ::Widgets::wxCustomButton>(again->GetContent(), velquin::YPRToolIds::kReset);
  ASSERT_NE(reset, nullptr);
  wxCommandEvent click(vqEVT_CUSTOMBUTTON_CLICKED, velquin::YPRToolIds::kReset);
  click.SetEventObject(reset);
  // Processed directly, so the reset is complete when the call returns and the checks below need
  // no waiting.
  VQ::Test::CaptureStdout([&] { reset->GetEventHandler()->ProcessEvent(click); });
  EXPECT_FALSE(panel_->edits().SlotOccupied(velquin::PanoEditState::kRotateSlot));
  EXPECT_EQ(panel_->edits().rotationMatrix(), bn_panostitch::common_gui::IdentityRotation());
  EXPECT_EQ(c->GetViewMode(), 1) << "still dragging, from the reset preview";
  ClickToggle(Ids::kYprTool);
  EXPECT_FALSE(panel_->edits().SlotOccupied(velquin::PanoEditState::kRotateSlot))
      << "nothing dragged since: nothing committed";
}

// ---- The flat view ----

TEST_F(PreviewPanel, TheZoomBoxFollowsTheViewAndKeepsItsText) {
  Open(0);
  wxComboBox* box = panel_->GetZoomBox();
  EXPECT_FALSE(box->IsEditable());
  wxCommandEvent enter(wxEVT_TEXT_ENTER, Ids::kZoomBox);
  enter.SetEventObject(box);
  // The same event object is sent again further down, after 50 % has been chosen; both times Enter
  // must leave the text alone.
  box->GetEventHandler()->ProcessEvent(enter);
  EXPECT_EQ(box->GetValue(), "Best Fit") << "Enter on Best Fit leaves it";
  VQ::Test::SelectItem(box, 5);  // 50%
  bn_panostitch::common_gui::PanoContainer* c = panel_->GetFlatContainer();
  EXPECT_FALSE(c->IsFitMode());
  // The selection takes effect in the container at once, whereas the container's own zooms reach
  // the box through the event loop.
  EXPECT_EQ(c->geometry().CurrentPercent(), 50);
  box->GetEventHandler()->ProcessEvent(enter);
  EXPECT_EQ(box->GetValue(), "50%");
  // The container reports its zooms: a best fit selects "Best Fit".
  panel_->DoZoom(wxID_ZOOM_FIT);
  // DoZoom() changes the container, and the box follows when the container's report is handled.
  ASSERT_TRUE(PumpUntil([&] { return box->GetSelection() == 0; }));
  EXPECT_TRUE(c->IsFitMode());
  // Zoom steps from the menu: none above 150 % and none below 3 %.
  VQ::Test::SelectItem(box, 8);
  ASSERT_EQ(c->geometry().CurrentPercent(), 150);
  panel_->DoZoom(wxID_ZOOM_IN);
  EXPECT_EQ(c->geometry().CurrentPercent(), 150);
  panel_->DoZoom(wxID_ZOOM_OUT);
  // Steps go between fixed levels: the next one below 150 is 100.
  EXPECT_EQ(c->geometry().CurrentPercent(), 100);
  // Lets the report of 100 % arrive before the next selection, so that it cannot change the box
  // afterwards.
  ASSERT_TRUE(PumpUntil([&] { return box->GetValue() == "100%"; }));
  VQ::Test::SelectItem(box, 1);
  panel_->DoZoom(wxID_ZOOM_OUT);
  EXPECT_EQ(c->geometry().CurrentPercent(), 3);
}

TEST_F(PreviewPanel, AChangedRegionPastTheEdgeWritesTheInsideOnly) {
  Open(0);
  // Gives the edited image a separate buffer. If both shared one, the loop below would check the
  // same pixels twice and would miss an update that forgot one of them.
  panel_->RunEditSteps(-1, -1, panel_->GetUneditedImage(),
                       const_cast<Preview&>(panel_->GetEditedImage()));  // its own buffer
  // A copy is needed because the update writes into the image's existing buffer.
  const std::vector<std::uint8_t> before = VQ::Test::Bytes(panel_->GetUneditedImage());
  wxImage patch(10, 10);
  patch.SetRGB(wxRect(0, 0, 10, 10), 250, 10, 20);
  // From (250, 124) a 10 x 10 patch would reach column 259 and row 133. In a 256 x 128 image only
  // columns 250 to 255 and rows 124 to 127 exist, so 6 x 4 pixels are written.
  panel_->UpdateOrigImage(patch, wxPoint(250, 124), wxRect(0, 0, 10, 10));
  for (const Preview* p : {&panel_->GetUneditedImage(), &panel_->GetEditedImage()}) {
    // Four bytes a pixel, row by row: (250, 124) is pixel 124 * 256 + 250 = 31994, at byte 127976.
    auto at = [&](int x, int y) { return p->data + (static_cast<std::size_t>(y) * 256 + x) * 4; };
    EXPECT_EQ(at(255, 127)[0], 250);
    EXPECT_EQ(at(250, 124)[1], 10);
    // The patch has no alpha of its own, so the written pixels are made opaque.
    EXPECT_EQ(at(250, 124)[3], 255);
    // The neighbours to the left and above must be unchanged. The same saved bytes serve for both
    // images, because no edit has made their pixels differ.
    EXPECT_EQ(at(249, 124)[0], before[(124 * 256 + 249) * 4]);
    EXPECT_EQ(at(250, 123)[0], before[(123 * 256 + 250) * 4]);
  }
  VQ::Test::LogCapture log;
  // This source rectangle ends at 15 in a patch of 10. Going past the source is refused with a log
  // message, while going past the target is cut off.
  panel_->UpdateOrigImage(patch, wxPoint(0, 0), wxRect(5, 5, 10, 10));
  EXPECT_TRUE(log.Contains("update original image : src range error"));
}

TEST_F(PreviewPanel, CeilingAndFloorPatchesShowAsOverlays) {
  // Set before Open(), so that the first refresh already finds the patch.
  doc().pano.ceiling = wxImage(64, 16);
  doc().pano.ceiling_pos = wxPoint(0, 0);
  Open(0);
  // Overlay 1 is the ceiling and 2 the floor.
  EXPECT_TRUE(panel_->GetFlatContainer()->HasOverlay(1));
  EXPECT_FALSE(panel_->GetFlatContainer()->HasOverlay(2));
  doc().pano.ceiling = wxImage();
  doc().pano.floor = wxImage(64, 16);
  // A floor of 16 rows starting at 112 ends exactly at the preview's bottom, 128.
  doc().pano.floor_pos = wxPoint(0, 112);
  // An empty image in the document removes its overlay when the patches are read again; no full
  // refresh is needed.
  panel_->UpdateCeilFloorPatches();
  EXPECT_FALSE(panel_->GetFlatContainer()->HasOverlay(1));
  EXPECT_TRUE(panel_->GetFlatContainer()->HasOverlay(2));
}

// ---- The immersive view's pad ----

TEST_F(PreviewPanel, TheNavigationPadHoldsMovementsForTheTimer) {
  Open(0);
  ClickToggle(Ids::kImmersive);
  VQ::PanoGLView::panoInteractiveCanvas* canvas = panel_->GetImmersiveCanvas();
  // Sends the pad's report straight to the panel, with the button and the action packed into one
  // value. It is handled synchronously, so the held movements can be checked after each call.
  auto press = [&](int id, int action) {
    VQ::Widgets::vqPlayCtrlCustomButtonEvent e(vqEVT_PLAYCTRL_BUTTON, Ids::kPlayCtrl,
                                               VQ::Widgets::MakePlayReport(id, action));
    e.SetEventObject(panel_->GetPlayCtrl());
    panel_->GetEventHandler()->ProcessEvent(e);
  };
  press(VQ::Widgets::kPlayLeftId, VQ::Widgets::kPlayButtonDown);
  EXPECT_TRUE(canvas->Held().panLeft);
  EXPECT_TRUE(canvas->MoveTimer().IsRunning());
  // In milliseconds, so up to 50 movement steps a second.
  EXPECT_EQ(canvas->MoveTimer().GetInterval(), 20);
  press(VQ::Widgets::kPlayLeftId, VQ::Widgets::kPlayButtonUp);
  EXPECT_TRUE(canvas->Held().panLeft) << "a direction stays until the next button";
  press(VQ::Widgets::kPlayZoomInId, VQ::Widgets::kPlayButtonDown);
  EXPECT_TRUE(canvas->Held().zoomIn);
  // Pressing another button replaces the held direction; the two do not add up.
  EXPECT_FALSE(canvas->Held().panLeft);
  press(VQ::Widgets::kPlayZoomInId, VQ::Widgets::kPlayButtonUp);
  EXPECT_FALSE(canvas->Held().Any()) << "zoom only while pressed";
  // With nothing held any more the timer stops too, instead of ticking without work.
  EXPECT_FALSE(canvas->MoveTimer().IsRunning());
  // Up is held first so that the stop button has a movement to end.
  press(VQ::Widgets::kPlayUpId, VQ::Widgets::kPlayButtonDown);
  press(VQ::Widgets::kPlayStopId, VQ::Widgets::kPlayButtonDown);
  EXPECT_FALSE(canvas->Held().Any());
  EXPECT_FALSE(canvas->MoveTimer().IsRunning());
  // A view away from the defaults, so that the reset has something to undo.
  canvas->SetView(40, 10, 50);
  press(VQ::Widgets::kPlayResetId, VQ::Widgets::kPlayButtonDown);
  EXPECT_DOUBLE_EQ(canvas->GetPan(), 0);
  EXPECT_DOUBLE_EQ(canvas->GetFov(), 75);
}

// ---- Commands ----

TEST_F(PreviewPanel, TheTripodCommandClosesTheToolAndGoesToTheMainFrame) {
  Open(0);
  ClickToggle(Ids::kDefogTool);
  ClickButton(Ids::kRemoveTripod);
  // The tool is closed when the click returns, but the command travels through the event loop, so
  // its edit is settled before the main frame acts on it.
  EXPECT_EQ(panel_->GetActiveTool(), velquin::kNoTool);
  ASSERT_TRUE(PumpUntil([&] { return !frame_commands().empty(); }));
  // Comparing the whole list also shows that the command arrives once and that no other comes with
  // it. It gets there because SetUp() made the frame the top window.
  EXPECT_EQ(frame_commands(), std::vector<int>{velquin::kCmdRemoveTripod});
}

TEST_F(PanoProjectPanel, TheSettingsCommandGoesToTheMainFrame) {
  Open(1);
  ClickButton(Ids::kPanoramaSettings);
  ASSERT_TRUE(PumpUntil([&] { return !frame_commands().empty(); }));
  EXPECT_EQ(frame_commands(), std::vector<int>{velquin::kCmdPanoramaSettings});
}

// ---- Seam adjustment ----

// The seam tool's Apply asks the stitch document with a copy of the panel's state; the job's
// completion brings the adjusted preview and the state the job filled.
TEST_F(PreviewPanel, TheSeamAdjustmentGoesToTheDocumentAndComesBack) {
  Open(0);
  ClickToggle(Ids::kSeamTool);
  auto* seam = dynamic_cast<SeamToolPanel*>(panel_->GetToolPanel(velquin::kSeamTool));
  ASSERT_NE(seam, nullptr);
  auto* slider = VQ::Test::Find<wxSlider>(seam->GetContent(), velquin::SeamToolIds::kRangeSlider);
  VQ::Test::MoveSlider(slider, 65);
  VQ::Test::Click(VQ::Test::Find<wxWindow>(seam->GetContent(), velquin::SeamToolIds::kApply));
  // Apply reaches the document through the event loop. The fake document only keeps the request,
  // so the test plays the job itself further down.
  ASSERT_TRUE(PumpUntil([&] { return doc().seam_requests.size() == 1; }));
  const std::shared_ptr<vqDoSeamAdjustEvent> request = doc().seam_requests[0];
  EXPECT_EQ(request->GetInt(), 65);
  // The request names the panel as its sender, not the seam tool whose button was clicked.
  EXPECT_EQ(request->GetEventObject(), panel_);
  ASSERT_NE(request->SeamState, nullptr);
  EXPECT_NE(request->SeamState, &panel_->edits().seamState())
      << "the job works on a copy";
  ASSERT_TRUE(request->Completion);

  // The job: it fills its state and hands over the adjusted preview.
  request->SeamState->runCount = 7;
  Preview result = VQ::Test::PatternPreview(256, 128, 8);
  // Remembered now because the completion takes the buffer over from result.
  std::uint8_t* buffer = result.data;
  doc().ClearRecords();
  VQ::Test::CaptureStdout([&] { request->Completion(result); });
  // The same pointer, so the panel has adopted the job's buffer without copying the pixels.
  EXPECT_EQ(panel_->GetUneditedImage().data, buffer);
  // The edits take on the requested range when the job completes.
  EXPECT_EQ(panel_->edits().seamRange(), 65);
  EXPECT_EQ(panel_->edits().seamState().runCount, 7) << "the filled state adopted";
  EXPECT_TRUE(PumpUntil([&] { return Modified() >= 1; }));
  // The seam adjustment comes first in the edit list.
  ASSERT_EQ(panel_->GetEditOperations().operations().front().kind, kVeroDediSeamAdjust);
}

TEST_F(PreviewPanel, ACompletionAfterThePanelWentDoesNothing) {
  Open(0);
  // The event the seam tool would send, given to the panel directly, so no tool has to be open.
  wxCommandEvent apply(vqEVT_SEAM_ADJUST_APPLY, 0);
  apply.SetInt(30);
  panel_->GetEventHandler()->ProcessEvent(apply);
  ASSERT_TRUE(PumpUntil([&] { return doc().seam_requests.size() == 1; }));
  // A shared pointer of its own keeps the request and its completion alive whatever happens to the
  // panel.
  const auto request = doc().seam_requests[0];
  // A weak reference turns null by itself when the window is destroyed, which may happen later in
  // the event loop.
  wxWeakRef<wxWindow> gone(panel_);
  VQ::Test::DestroyTestWindow(panel_);
  ASSERT_TRUE(PumpUntil([&] { return !gone; }));
  panel_ = nullptr;
  request->SeamState->runCount = 2;  // the copy outlives the panel
  Preview result = VQ::Test::PatternPreview(64, 32);
  request->Completion(result);
  // The completion owns the buffer even without a panel: it frees it and clears the pointer, so
  // the job must not free it again.
  EXPECT_EQ(result.data, nullptr) << "released";
}

// A new stitch keeps the seam range the seam tool shows: the new preview is adjusted with it,
// from a fresh deformation state (the old one belongs to the old layers); the other tools show
// their defaults, which is what the edit list applies.
TEST_F(PreviewPanel, ANewStitchGetsTheSeamRangeTheToolShows) {
  Open(0);
  wxCommandEvent apply(vqEVT_SEAM_ADJUST_APPLY, 0);
  apply.SetInt(35);
  panel_->GetEventHandler()->ProcessEvent(apply);
  // Opening the panel, with the range still at 0, asked for no adjustment, so Apply's request is
  // the first.
  ASSERT_TRUE(PumpUntil([&] { return doc().seam_requests.size() == 1; }));
  // A mark on the old state, to tell it from a fresh one after the new stitch.
  doc().seam_requests[0]->SeamState->runCount = 3;
  Preview adjusted = VQ::Test::PatternPreview(256, 128, 8);
  VQ::Test::CaptureStdout([&] { doc().seam_requests[0]->Completion(adjusted); });
  ASSERT_EQ(panel_->edits().seamRange(), 35);
  ClickToggle(Ids::kExposureContrastTool);
  ASSERT_TRUE(PumpUntil([&] { return panel_->edits().toolBase().IsValid(); }));
  auto* tool = dynamic_cast<ContrastToolPanel*>(panel_->GetToolPanel(velquin::kExposureContrastTool));
  auto* slider = VQ::Test::Find<wxSlider>(tool->GetContent(), velquin::ContrastToolIds::kExposureSlider);
  VQ::Test::MoveSlider(slider, 20);
  // The exposure tool stays open with its edit in place, so the new stitch arrives in the middle
  // of an edit.
  ASSERT_TRUE(PumpUntil([&] { return panel_->edits().exposure() == 1.5; }));

  // The stitch view hands over the new stitch.
  doc().ClearRecords();
  Preview restitched = VQ::Test::PatternPreview(256, 128, 3);
  panel_->SetOrigImage(restitched);
  // No Apply was sent this time: SetOrigImage() itself asks for the adjustment. This request is
  // left uncompleted.
  ASSERT_TRUE(PumpUntil([&] { return doc().seam_requests.size() == 2; }))
      << "the new preview is not adjusted with the range the seam tool shows";
  EXPECT_EQ(doc().seam_requests[1]->GetInt(), 35);
  EXPECT_EQ(doc().seam_requests[1]->SeamState->runCount, 0) << "a fresh deformation";
  // Opening the seam tool closes the exposure tool, which is opened again below. Its panel is kept
  // in between, so the slider pointer from above is still valid.
  ClickToggle(Ids::kSeamTool);
  auto* seam = dynamic_cast<SeamToolPanel*>(panel_->GetToolPanel(velquin::kSeamTool));
  ASSERT_NE(seam, nullptr);
  EXPECT_EQ(seam->GetAffectRange(), 35);
  ClickToggle(Ids::kExposureContrastTool);
  ASSERT_TRUE(PumpUntil([&] { return panel_->GetActiveTool() == velquin::kExposureContrastTool; }));
  EXPECT_EQ(slider->GetValue(), 0) << "the exposure tool shows the default the preview has";
  EXPECT_EQ(panel_->edits().exposure(), 1.0);
  const VeroDediSnapshot applied = panel_->GetEditOperations();
  // The list may or may not contain an exposure operation; if it does, it has to be the neutral
  // factor 1.0.
  for (const VeroDediOperation& op : applied.operations()) {
    if (op.kind == kVeroDediExposure) {
      EXPECT_EQ(op.value.d, 1.0) << "no exposure applied that the tool does not show";
    }
  }
}

// Reading a project's edit file brings its seam adjustment back; that changes nothing the
// project would have to save.
TEST_F(PreviewPanel, TheEditFilesSeamAdjustmentIsNoChange) {
  Open(0);
  VQ::Test::TempDir dir;
  const std::string path = dir.file("project.pe");
  ASSERT_TRUE(VQ::Test::WriteFileText(path, "<VeroDedi><SeamAdjust range=\"10\"/></VeroDedi>"));
  ASSERT_TRUE(panel_->LoadVeroDediFile(path));
  ASSERT_TRUE(PumpUntil([&] { return doc().seam_requests.size() == 1; }));
  Preview result = VQ::Test::PatternPreview(256, 128, 8);
  std::uint8_t* buffer = result.data;
  // Cleared after the request has been made, so that what is counted comes from the completion.
  doc().ClearRecords();
  VQ::Test::CaptureStdout([&] { doc().seam_requests[0]->Completion(result); });
  ASSERT_EQ(panel_->GetUneditedImage().data, buffer);
  // Gives a queued modification event the chance to arrive; without it the count of 0 would prove
  // little.
  Settle();
  EXPECT_EQ(Modified(), 0u);
}

TEST_F(PanoProjectPanel, APanoramaProjectHasNoSeamAdjustment) {
  Open(1);
  VQ::Test::TempDir dir;
  const std::string path = dir.file("p.pe");
  ASSERT_TRUE(VQ::Test::WriteFileText(path, "<VeroDedi><SeamAdjust range=\"20\"/></VeroDedi>"));
  const std::uint8_t* before = panel_->GetUneditedImage().data;
  // The load itself succeeds: the seam element is passed over and does not make the file invalid.
  ASSERT_TRUE(panel_->LoadVeroDediFile(path));
  Settle();
  EXPECT_TRUE(doc().seam_requests.empty());
  EXPECT_EQ(panel_->GetUneditedImage().data, before);
  EXPECT_EQ(panel_->edits().seamRange(), 0);
}

// ---- The edit file ----

TEST_F(PreviewPanel, TheEditFileRoundTripsThroughThePanel) {
  Open(0);
  VQ::Test::TempDir dir;
  const std::string path = dir.file("project.pe");
  ASSERT_TRUE(VQ::Test::WriteFileText(
      path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VeroDedi><SeamAdjust range=\"40\"/>"
            "<SeamAdjust range=\"10\"/><Exposure value=\"1.5\"/><Defog value=\"30\"/></VeroDedi>"));
  // An ASSERT inside the lambda ends just the lambda, so after a failed load the checks below
  // still run.
  VQ::Test::CaptureStdout([&] { ASSERT_TRUE(panel_->LoadVeroDediFile(path)); });
  EXPECT_TRUE(panel_->edits().SlotOccupied(velquin::PanoEditState::kExposureSlot));
  EXPECT_TRUE(panel_->edits().SlotOccupied(velquin::PanoEditState::kDefogSlot));
  EXPECT_NE(VQ::Test::FirstColourDifference(panel_->GetEditedImage(), panel_->GetUneditedImage()), "");
  EXPECT_EQ(panel_->GetFlatContainer()->GetImage().data, panel_->GetEditedImage().data);
  ASSERT_TRUE(PumpUntil([&] { return doc().seam_requests.size() == 1; }));
  // The wait above ends at the first request; this gives a wrongly sent second one time to show
  // up.
  Settle();
  ASSERT_EQ(doc().seam_requests.size(), 1u) << "one seam render, for the last element";
  EXPECT_EQ(doc().seam_requests[0]->GetInt(), 10);

  const std::string saved = dir.file("saved.pe");
  // Saved while the seam request is still open, which is why no range is expected in the file,
  // although the exposure and defog values are there.
  ASSERT_TRUE(panel_->SaveVeroDediFile(saved));
  velquin::VeroDediFileEdits back;
  ASSERT_TRUE(velquin::ReadVeroDediFile(saved, back));
  EXPECT_TRUE(back.seamRanges.empty()) << "no seam adjustment has completed yet";
  EXPECT_DOUBLE_EQ(back.exposure, 1.5);
  EXPECT_EQ(back.defog, 30);

  // Not an edit file: false, the edits as they were.
  ASSERT_TRUE(VQ::Test::WriteFileText(path, "<Project/>"));
  // The same path now holds XML with another root element. The file is refused before any edit is
  // touched.
  EXPECT_FALSE(panel_->LoadVeroDediFile(path));
  EXPECT_TRUE(panel_->edits().SlotOccupied(velquin::PanoEditState::kExposureSlot));
}

// ---- Language ----

TEST_F(PanoProjectPanel, TooltipsAndThePadRelabelOnALanguageSwitch) {
  const VQ::Test::TestLocales locales = VQ::Test::PrepareLocales({"fr_FR.UTF-8", "en_US.UTF-8"});
  // The test needs locales installed on the machine, so it is skipped, not failed, where they are
  // missing.
  if (!locales.ok) GTEST_SKIP() << locales.problem;
  const VQ::Test::UseLocales use(locales);
  VelquinApp::SetAppDir(VQ_APP_DIR);
  // Chosen before the panel is opened, because it takes its texts while it is being built.
  ASSERT_TRUE(VelquinApp::SelectLanguage(wxLANGUAGE_ENGLISH_US));
  Open(1);
  VQ::Widgets::PlayCtrl* pad = panel_->GetPlayCtrl();
  EXPECT_EQ(pad->GetButton(VQ::Widgets::kPlayLeftId)->GetToolTipText(), "Turn left")
      << "the keys have English texts";
  EXPECT_EQ(pad->GetButton(VQ::Widgets::kPlayResetId)->GetToolTipText(), "Reset the view");
  // Any entry other than the first will do: refilling the list with translated texts must not move
  // the selection.
  panel_->GetZoomBox()->SetSelection(3);
  ASSERT_TRUE(VelquinApp::SelectLanguage(wxLANGUAGE_FRENCH_FRANCE));
  // Selecting a language does not relabel open windows by itself; this tells the registered
  // observers to fetch their texts again.
  LanguageSubject::Instance()->Notify();
  EXPECT_EQ(Toggle(Ids::kFlat)->GetToolTipText(), wxString::FromUTF8("Afficher le panorama à plat"));
  EXPECT_EQ(Toggle(Ids::kImmersive)->GetToolTipText(),
            wxString::FromUTF8("Afficher le panorama en vue immersive"));
  EXPECT_EQ(Button(Ids::kPanoramaSettings)->GetToolTipText(), wxString::FromUTF8("Réglages du panorama"));
  EXPECT_EQ(panel_->GetZoomBox()->GetString(0), wxString("Ajuster"));
  EXPECT_EQ(panel_->GetZoomBox()->GetSelection(), 3) << "the selection is kept";
  EXPECT_EQ(pad->GetButton(VQ::Widgets::kPlayLeftId)->GetToolTipText(),
            wxString::FromUTF8("Tourner à gauche"));
  EXPECT_EQ(pad->GetButton(VQ::Widgets::kPlayStopId)->GetToolTipText(), "Arrêter");
  EXPECT_EQ(Toggle(Ids::kYprTool)->GetToolTipText(), "YPR Mode") << "kept from its creation";
  // The chosen language belongs to the whole process, so it is released for the tests that follow.
  VelquinApp::ReleaseLanguage();
}

TEST_F(PreviewPanel, TheSeamTooltipIsACatalogueKey) {
  const VQ::Test::TestLocales locales = VQ::Test::PrepareLocales({"en_US.UTF-8"});
  if (!locales.ok) GTEST_SKIP() << locales.problem;
  const VQ::Test::UseLocales use(locales);
  VelquinApp::SetAppDir(VQ_APP_DIR);
  ASSERT_TRUE(VelquinApp::SelectLanguage(wxLANGUAGE_ENGLISH_US));
  Open(0);
  const wxString tip = Toggle(Ids::kSeamTool)->GetToolTipText();
  // A lookup that finds no translation gives back the key itself, so seeing the key here would
  // mean the catalogue has no entry for it.
  EXPECT_NE(tip, "Seam_Adjust_Tooltip");
  // Checks just the beginning, so the rest of the text can change without breaking the test.
  EXPECT_TRUE(tip.StartsWith("Seam adjustment")) << tip;
  VelquinApp::ReleaseLanguage();
}

}  // namespace
