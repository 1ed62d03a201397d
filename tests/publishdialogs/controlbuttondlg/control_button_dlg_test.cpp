// The control-button settings dialog in real windows: what it shows for a set, placing,
// selecting, dragging and deleting components on its canvas, the anchor and offset kept in step
// with the property panels, and what OK and Cancel give back.
#include "publishdialogs/controlbuttondlg/flash_control_button_settings_dlg.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>

#include "dialog_ground.h"
#include "panel_host.h"
#include "publishdialogs/controlbuttondlg/set_bitmap_window.h"
#include "publishdialogs/controlbuttons/anchor_selector.h"
#include "publishdialogs/controlbuttons/control_button_events.h"
#include "publishdialogs/controlbuttons/control_button_ids.h"
#include "publishdialogs/propertypanels/ctrl_btn_property_panel_base.h"
#include "publishdialogs/propertypanels/play_property_pnl.h"
#include "support/gui.h"
#include "support/panel_fixture.h"
#include "vqwidgets/controls/toggle_ctrl.h"
#include "vqwidgets/images/named_images.h"

namespace {

namespace Ids = CtrlBtnIds;
using Dialog = FlashControlButtonSettingsDlg;
using VQ::PublishDialogs::CanvasMode;
using VQ::Test::PumpPending;
using VQ::Test::PumpUntil;
using VQ::Test::SendMouse;

// Fixture that opens the dialog on set_ and drives it with simulated mouse and key events. The
// helpers work through dialog_, so a test calls them only once OpenShown or RunModal has made the
// dialog. Changes reach the dialog as queued events, which is why the helpers pump after each
// click and the tests poll with PumpUntil.
class ControlButtonDialog : public VQ::Test::DialogTest<Dialog> {
 protected:
  ControlButtonDialog() : DialogTest(wxSize(900, 640)) {}
  void SetUp() override {
    DialogTest::SetUp();
    set_.Reset();  // the default pictures of the built folders
  }
  // As the publish dialog opens it for a 640 x 480 viewer.
  Dialog* Make(wxWindow* owner) override {
    auto* dialog = new Dialog(owner, "Control Button Settings", wxSize(770, 550));
    // The positions expected in the tests follow from this 640 x 480 area. A 32 x 32 picture at
    // anchor 8 (lower right), for instance, starts at (640 - 32, 480 - 32) = (608, 448).
    dialog->SetViewerSize(wxSize(640, 480));
    dialog->SetControlButtons(set_);
    return dialog;
  }

  SetBitmapWindow* canvas() const { return dialog_->GetCanvas(); }
  CtrlBtnPropertyPanelBase* panel(int component) const {
    return dialog_->GetPropertyPanel(component);
  }
  // Gives null when the panel has no such child or the child is no text control. Most callers use
  // the result directly, so a wrong id would crash the test instead of failing it.
  wxTextCtrl* Field(int component, int id) const {
    return dynamic_cast<wxTextCtrl*>(panel(component)->FindWindow(id));
  }
  // The canvas window's client point of a point relative to the viewer area.
  wxPoint ClientOf(const wxPoint& at) const {
    // The viewer area's corner is in unscrolled coordinates, while mouse events carry client ones.
    // With the corner at (5, 5) and the view scrolled 20 pixels right, viewer point (100, 50)
    // becomes client point (85, 55).
    return canvas()->CalcScrolledPosition(canvas()->GetCanvasRect().GetPosition() + at);
  }
  // A left click at a point of the viewer area, as the mouse gives it (button down, then up).
  void ClickCanvas(const wxPoint& at) {
    const wxPoint client = ClientOf(at);
    SendMouse(canvas(), wxEVT_LEFT_DOWN, client);
    SendMouse(canvas(), wxEVT_LEFT_UP, client);
    // The canvas queues its events, so the dialog hears of the click only once they are pumped.
    PumpPending();
  }
  void ClickToggle(int component) {
    wxCustomToggleCtrl* toggle = dialog_->GetComponentToggle(component);
    // The press alone switches the toggle, so no button-up follows.
    SendMouse(toggle, wxEVT_LEFT_DOWN, VQ::Test::ClientCentre(toggle));
    PumpPending();
  }
  void ClickCell(int component, int cell) {
    // The ASSERT below leaves only this helper, not the calling test; the caller then fails at its
    // own next check.
    auto* selector = dynamic_cast<wxTicTacToeMIDletCtrl*>(panel(component)->FindWindow(Ids::kAnchor));
    ASSERT_NE(selector, nullptr);
    // The cells lie 8 pixels apart in a 3 x 3 grid counted row by row, and the click goes 2 pixels
    // into the cell. Cell 6 is column 0, row 2, so (2, 18); cell 8 gives (18, 18).
    SendMouse(selector, wxEVT_LEFT_DOWN, {(cell % 3) * 8 + 2, (cell / 3) * 8 + 2});
    PumpPending();
  }
  // Relative to the upper left corner of the viewer area, so neither scrolling nor centring
  // changes the expected values.
  wxPoint At(int component) const { return canvas()->GetBitmapPosition(component); }
  // Only the panel of `component` (-1: the viewer-size panel) is shown.
  void ExpectPanelShown(int component) const {
    // With -1 no loop index matches, so the loop then expects every component panel to be hidden.
    EXPECT_EQ(dialog_->GetViewerSizePanel()->IsShown(), component == -1);
    for (int i = 0; i < Dialog::kComponents; ++i) {
      ASSERT_NE(panel(i), nullptr) << "panel " << i;
      EXPECT_EQ(panel(i)->IsShown(), i == component) << "panel " << i;
    }
  }

  // Handed to the dialog in Make, so a test must fill it in before opening the dialog.
  ControlButtonSet set_;
};

TEST_F(ControlButtonDialog, OpensEmptyWithEveryToggleReleasedAndTheViewerSize) {
  Dialog* d = OpenShown();
  EXPECT_EQ(d->GetName(), "dialog");
  EXPECT_EQ(d->GetTitle(), "Control Button Settings");
  EXPECT_EQ(canvas()->GetId(), 6908);
  // Nothing is drawn because no record in the default set has IsCreate set.
  EXPECT_TRUE(canvas()->Layout().Items().empty());
  EXPECT_EQ(canvas()->GetCanvasRect().GetSize(), wxSize(640, 480));
  EXPECT_EQ(canvas()->GetCanvasColour(), wxColour(213, 223, 233));
  for (int i = 0; i < Dialog::kComponents; ++i) {
    EXPECT_TRUE(d->GetComponentToggle(i)->IsEnabled()) << i;
    EXPECT_FALSE(d->GetComponentToggle(i)->GetValue()) << i;
    EXPECT_FALSE(d->IsComponentCreated(i)) << i;
    // The toggle's window id is the component index itself: 0 is the tool bar, 1 print, 2 email, 3
    // help and 5 the map button.
    EXPECT_EQ(d->GetComponentToggle(i)->GetId(), i);
  }
  ExpectPanelShown(-1);
  auto* width = dynamic_cast<wxTextCtrl*>(d->GetViewerSizePanel()->FindWindow(6049));
  auto* height = dynamic_cast<wxTextCtrl*>(d->GetViewerSizePanel()->FindWindow(6050));
  ASSERT_TRUE(width && height);
  EXPECT_EQ(width->GetValue(), "640");
  EXPECT_EQ(height->GetValue(), "480");
  // The picture paths are known before a component is created, since placing needs a picture to
  // put down.
  EXPECT_EQ(d->GetComponentImagePath(0), VQ::Test::BuiltButtonFolder() + "/tool/tool_bar.png");
  EXPECT_EQ(d->GetComponentImagePath(1), set_.PrintBtn.DefaultImagePath.Normal);
}

TEST_F(ControlButtonDialog, ShowsCreatedComponentsAtTheirAnchorsAndDisablesTheirToggles) {
  set_.Toolbar.IsCreate = true;
  // The tool bar's record keeps its anchor in ButtonTicIndex, the buttons' records in
  // ButtonAnchorIndex.
  set_.Toolbar.ButtonTicIndex = 7;
  set_.PrintBtn.IsCreate = true;
  set_.PrintBtn.ButtonAnchorIndex = 8;
  set_.EmailBtn.IsCreate = true;
  set_.EmailBtn.ButtonAnchorIndex = 0;
  set_.EmailBtn.ButtonPosX = 10;
  set_.EmailBtn.ButtonPosY = 20;
  set_.HelpBtn.IsCreate = true;
  set_.HelpBtn.ButtonAnchorIndex = 9;  // out of range: anchor 0
  set_.HelpBtn.ButtonPosX = 3;
  Dialog* d = OpenShown();
  // The toggles may still be enabled when the dialog opens, as they change with queued events; the
  // wait is for the last of the four created components.
  ASSERT_TRUE(PumpUntil([&] { return !d->GetComponentToggle(3)->IsEnabled(); }));
  // The built tool-bar picture is 214 x 32, the button pictures 32 x 32.
  EXPECT_EQ(At(0), wxPoint(320 - 107, 2 * (240 - 16)));
  // Anchor 8 with no offset: the picture touches the right and lower edges of the viewer.
  EXPECT_EQ(At(1), wxPoint(608, 448));
  EXPECT_EQ(At(2), wxPoint(10, 20));
  // Index 9 lies past the last cell, 8, so it counts as the upper left corner, and the offset (3,
  // 0) is added to (0, 0).
  EXPECT_EQ(At(3), wxPoint(3, 0));
  for (int i = 0; i < Dialog::kComponents; ++i) {
    // Components from 4 up were not created, so they can still be placed.
    EXPECT_EQ(d->GetComponentToggle(i)->IsEnabled(), i > 3) << i;
    EXPECT_EQ(canvas()->HasBitmap(i), i <= 3) << i;
  }
  // The tool bar is not movable, the buttons are.
  for (const auto& item : canvas()->Layout().Items()) EXPECT_EQ(item.movable, item.index != 0);
  EXPECT_EQ(panel(2)->GetButtonPos(), wxPoint(10, 20)) << "the offsets are written back unchanged";
}

TEST_F(ControlButtonDialog, ATogglePressedReleasesTheOthersAndTheNextClickPlacesIt) {
  Dialog* d = OpenShown();
  ClickToggle(2);
  // The second press must release toggle 2 and also replace the pending component, so that only 3
  // waits for the click.
  ClickToggle(3);
  for (int i = 0; i < Dialog::kComponents; ++i) EXPECT_EQ(d->GetComponentToggle(i)->GetValue(), i == 3);
  EXPECT_EQ(canvas()->Layout().Mode(), CanvasMode::Placing);
  EXPECT_EQ(canvas()->Layout().PendingIndex(), 3);
  EXPECT_TRUE(canvas()->Layout().PendingMovable());

  // A movable picture gets its upper left corner exactly where the click falls.
  ClickCanvas({100, 50});
  ASSERT_TRUE(PumpUntil([&] { return d->IsComponentCreated(3); }));
  // The toggle is released because placing is over, and disabled because a component can be on the
  // canvas only once.
  EXPECT_FALSE(d->GetComponentToggle(3)->GetValue());
  EXPECT_FALSE(d->GetComponentToggle(3)->IsEnabled());
  EXPECT_EQ(At(3), wxPoint(100, 50));
  ExpectPanelShown(3);
  // Anchor 7 (the record's) of a 32 x 32 picture: base (304, 448).
  EXPECT_EQ(panel(3)->GetAnchorIndex(), 7);
  // The offset is the position less the anchor's base, here (-204, -398), so base and offset add
  // up to the clicked point again.
  EXPECT_EQ(panel(3)->GetButtonPos(), wxPoint(100 - 304, 50 - 448));
}

TEST_F(ControlButtonDialog, TheToolBarSnapsToItsAnchorAndOnlyTheBottomRowMovesIt) {
  Dialog* d = OpenShown();
  ClickToggle(0);
  // Not movable means that the click only confirms the placing, while the anchor decides the
  // position.
  EXPECT_FALSE(canvas()->Layout().PendingMovable());
  ClickCanvas({50, 50});
  ASSERT_TRUE(PumpUntil([&] { return d->IsComponentCreated(0); }));
  // The click at (50, 50) is ignored: anchor 7 centres the 214 pixel wide bar at (640 - 214) / 2 =
  // 213, on the bottom edge at 480 - 32 = 448.
  EXPECT_EQ(At(0), wxPoint(213, 448));
  ClickCell(0, 8);
  // The lower right cell puts the bar at 640 - 214 = 426.
  ASSERT_TRUE(PumpUntil([&] { return At(0) == wxPoint(426, 448); })) << At(0).x;
  ClickCell(0, 6);
  ASSERT_TRUE(PumpUntil([&] { return At(0) == wxPoint(0, 448); })) << At(0).x;
  ClickCell(0, 2);  // disabled
  // Nothing should change, so there is no condition to wait for; pumping gives a wrong move its
  // chance to show.
  PumpPending();
  EXPECT_EQ(At(0), wxPoint(0, 448));
  EXPECT_EQ(panel(0)->GetAnchorIndex(), 6);
  // Selected, not dragged.
  ClickCanvas({10, 460});
  // The point lies inside the tool bar, which now covers x 0 to 213 and y 448 to 479, so the press
  // does hit a picture and the drag fails only because the bar is not movable.
  const wxPoint client = ClientOf(wxPoint(10, 460));
  SendMouse(canvas(), wxEVT_LEFT_DOWN, client);
  SendMouse(canvas(), wxEVT_MOTION, client + wxPoint(40, -100), true);
  SendMouse(canvas(), wxEVT_LEFT_UP, client + wxPoint(40, -100));
  PumpPending();
  EXPECT_EQ(At(0), wxPoint(0, 448));
  ExpectPanelShown(0);
}

TEST_F(ControlButtonDialog, AnAnchorChangeKeepsThePictureAndCountsTheOffsetFromTheNewAnchor) {
  set_.PrintBtn.IsCreate = true;
  set_.PrintBtn.ButtonAnchorIndex = 0;
  set_.PrintBtn.ButtonPosX = 10;
  set_.PrintBtn.ButtonPosY = 20;
  OpenShown();
  ASSERT_TRUE(PumpUntil([&] { return canvas()->HasBitmap(1); }));
  ClickCell(1, 8);
  // The base moves from (0, 0) to (608, 448) while the picture stays at (10, 20), so the offset
  // becomes (10 - 608, 20 - 448).
  ASSERT_TRUE(PumpUntil([&] { return panel(1)->GetButtonPos() == wxPoint(-598, -428); }))
      << panel(1)->GetButtonPos().x << ", " << panel(1)->GetButtonPos().y;
  EXPECT_EQ(panel(1)->GetAnchorIndex(), 8);
  EXPECT_EQ(At(1), wxPoint(10, 20));
}

TEST_F(ControlButtonDialog, TypingAnOffsetMovesThePictureAtOnce) {
  set_.PrintBtn.IsCreate = true;
  set_.PrintBtn.ButtonAnchorIndex = 0;
  set_.PrintBtn.ButtonPosX = 10;
  set_.PrintBtn.ButtonPosY = 20;
  Dialog* d = OpenShown();
  ASSERT_TRUE(PumpUntil([&] { return canvas()->HasBitmap(1); }));
  int offsets = 0;
  d->Bind(vqEVT_CONTROLBUTTON_POS, [&](vqControlButtonPosEvent& e) {
    ++offsets;
    // Skip lets the search for handlers go on, so counting the event does not swallow it.
    e.Skip();
  });
  wxTextCtrl* x = Field(1, Ids::kPosX);
  // SetValue sends a text event just as typing does, so it takes the same path as the user's
  // input.
  x->SetValue("15");
  ASSERT_TRUE(PumpUntil([&] { return At(1) == wxPoint(15, 20); }));
  x->SetValue("-");
  ASSERT_TRUE(PumpUntil([&] { return At(1) == wxPoint(0, 20); })) << "a lone minus reads as 0";
  EXPECT_EQ(x->GetValue(), "-");
  // Counts only the next edit, whatever the earlier ones sent.
  offsets = 0;
  x->SetValue("12a");
  ASSERT_TRUE(PumpUntil([&] { return At(1) == wxPoint(12, 20); }));
  EXPECT_EQ(x->GetValue(), "12");
  // The field is corrected from "12a" to "12", a second change of its text, yet just one offset
  // event may go out.
  EXPECT_EQ(offsets, 1);
  // A negative offset is kept, although it puts the picture partly above the viewer's upper edge.
  Field(1, Ids::kPosY)->SetValue("-7");
  ASSERT_TRUE(PumpUntil([&] { return At(1) == wxPoint(12, -7); }));
}

TEST_F(ControlButtonDialog, DraggingAButtonRewritesItsOffsets) {
  set_.PrintBtn.IsCreate = true;
  set_.PrintBtn.ButtonAnchorIndex = 8;
  OpenShown();
  ASSERT_TRUE(PumpUntil([&] { return canvas()->HasBitmap(1); }));
  ASSERT_EQ(At(1), wxPoint(608, 448));
  // The grab point is (2, 2) inside the picture at (608, 448). That distance is kept during the
  // drag, so releasing at (500, 400) leaves the picture at (498, 398).
  const wxPoint grab = ClientOf(wxPoint(610, 450));
  SendMouse(canvas(), wxEVT_LEFT_DOWN, grab);
  // The canvas changes its mode during the press itself, so no pumping is needed here.
  ASSERT_EQ(canvas()->Layout().Mode(), CanvasMode::Dragging);
  SendMouse(canvas(), wxEVT_MOTION, ClientOf(wxPoint(500, 400)), true);
  SendMouse(canvas(), wxEVT_LEFT_UP, ClientOf(wxPoint(500, 400)));
  // Counted from the unchanged anchor 8: 498 - 608 = -110 and 398 - 448 = -50.
  ASSERT_TRUE(PumpUntil([&] { return panel(1)->GetButtonPos() == wxPoint(-110, -50); }))
      << panel(1)->GetButtonPos().x << ", " << panel(1)->GetButtonPos().y;
  EXPECT_EQ(At(1), wxPoint(498, 398));
  ExpectPanelShown(1);
}

TEST_F(ControlButtonDialog, ANewNormalImageReplacesThePictureOnTheCanvas) {
  set_.PrintBtn.IsCreate = true;
  set_.PrintBtn.ButtonAnchorIndex = 0;
  Dialog* d = OpenShown();
  ASSERT_TRUE(PumpUntil([&] { return canvas()->HasBitmap(1); }));
  VQ::Test::TempDir dir;
  ASSERT_TRUE(VQ::Test::WritePng(dir.file("wide1.png"), 24, 16));
  const wxString path = wxString::FromUTF8(dir.file("wide1.png"));
  Field(1, Ids::kNormalImage)->SetValue(path);
  ASSERT_TRUE(PumpUntil([&] { return d->GetComponentImagePath(1) == path; }));
  // The print button is the only picture on the canvas, so the last item is the one replaced.
  EXPECT_EQ(canvas()->Layout().Items().back().size, (VQ::PublishDialogs::IntSize{24, 16}));
  // A path that does not load changes nothing.
  Field(1, Ids::kNormalImage)->SetValue(path + ".missing");
  PumpPending();
  // The path reported stays that of the last picture that loaded, whatever the text field says.
  EXPECT_EQ(d->GetComponentImagePath(1), path);
}

TEST_F(ControlButtonDialog, ANewViewerSizeMovesTheCreatedPictures) {
  set_.PrintBtn.IsCreate = true;
  set_.PrintBtn.ButtonAnchorIndex = 8;
  Dialog* d = OpenShown();
  ASSERT_TRUE(PumpUntil([&] { return canvas()->HasBitmap(1); }));
  d->SetViewerSize(wxSize(800, 600));
  // Anchor 8 is worked out again for the new size: 800 - 32 = 768 and 600 - 32 = 568. This is
  // checked without pumping, so the pictures must move within SetViewerSize.
  EXPECT_EQ(At(1), wxPoint(768, 568));
  EXPECT_EQ(canvas()->GetCanvasRect().GetSize(), wxSize(800, 600));
  auto* width = dynamic_cast<wxTextCtrl*>(d->GetViewerSizePanel()->FindWindow(6049));
  EXPECT_EQ(width->GetValue(), "800");
}

TEST_F(ControlButtonDialog, CancelLeavesTheSettingsByteEqualWhateverWasDone) {
  set_.PrintBtn.IsCreate = true;
  set_.PrintBtn.ButtonAnchorIndex = 8;
  set_.Toolbar.IsCreate = true;
  const std::string before = VQ::Test::SettingsText(set_);
  // The lambda acts on the dialog while it is modal. An ASSERT failing in it leaves only the
  // lambda, so the checks after RunModal still run.
  const int code = RunModal(
      [&](Dialog& d) {
        ASSERT_TRUE(PumpUntil([&] { return canvas()->HasBitmap(1) && canvas()->HasBitmap(0); }));
        ClickToggle(2);
        ClickCanvas({100, 100});
        ASSERT_TRUE(PumpUntil([&] { return d.IsComponentCreated(2); }));
        // An offset of -40 from anchor 8 puts the print picture at x 608 - 40 = 568.
        Field(1, Ids::kPosX)->SetValue("-40");
        // Changing the anchor leaves the picture in place, so the click at (570, 450) below still
        // hits it.
        ClickCell(1, 4);
        ClickCell(0, 6);
        ClickCanvas({570, 450});  // the print picture, moved to x 568
        VQ::Test::PressKey(canvas(), WXK_DELETE);
        // The canvas drops the picture at once, while the dialog learns of it through a queued
        // event, hence the pump that follows.
        EXPECT_FALSE(canvas()->HasBitmap(1));
        PumpPending();
      },
      wxID_CANCEL);
  EXPECT_EQ(code, wxID_CANCEL);
  EXPECT_EQ(VQ::Test::SettingsText(set_), before);
  EXPECT_EQ(VQ::Test::SettingsText(dialog_->GetControlButtons()), before)
      << "the dialog's copy changes only on OK";
}

TEST_F(ControlButtonDialog, OkAfterDeletingAPictureWritesItAsNotCreated) {
  set_.PrintBtn.IsCreate = true;
  set_.PrintBtn.ButtonAnchorIndex = 8;
  set_.EmailBtn.IsCreate = true;
  set_.EmailBtn.ButtonAnchorIndex = 0;
  const int code = RunModal(
      [&](Dialog& d) {
        ASSERT_TRUE(PumpUntil([&] { return canvas()->HasBitmap(1) && canvas()->HasBitmap(2); }));
        // Delete acts on the selected picture, so the print button has to be clicked first; (610,
        // 450) is just inside its corner at (608, 448).
        ClickCanvas({610, 450});
        ExpectPanelShown(1);
        VQ::Test::PressKey(canvas(), WXK_DELETE);
        ASSERT_TRUE(PumpUntil([&] { return !d.IsComponentCreated(1); }));
        EXPECT_FALSE(canvas()->HasBitmap(1));
        // A deleted component can be placed again, so its toggle comes back and the viewer-size
        // panel takes the place of the button's panel.
        EXPECT_TRUE(d.GetComponentToggle(1)->IsEnabled());
        ExpectPanelShown(-1);
      },
      wxID_OK);
  ASSERT_EQ(code, wxID_OK);
  const ControlButtonSet out = dialog_->GetControlButtons();
  EXPECT_FALSE(out.PrintBtn.IsCreate);
  EXPECT_TRUE(out.EmailBtn.IsCreate);
  EXPECT_FALSE(out.Toolbar.IsCreate);
  EXPECT_EQ(out.EmailBtn.ButtonWidth, 32) << "the panels wrote their records";
}

TEST_F(ControlButtonDialog, ACreatedButtonWithAMissingImageIsWrittenButNotDrawn) {
  set_.HelpBtn.IsCreate = true;
  set_.HelpBtn.DefaultImagePath.Normal = VQ::Test::BuiltButtonFolder() + "/help/no-such-picture.png";
  const int code = RunModal(
      [&](Dialog& d) {
        // The picture is expected to stay away, so there is nothing to poll for.
        PumpPending();
        EXPECT_TRUE(d.IsComponentCreated(3));
        EXPECT_FALSE(canvas()->HasBitmap(3));
        // The toggle follows the canvas and not the created flag: without a picture there it stays
        // enabled, though the record still counts as created.
        EXPECT_TRUE(d.GetComponentToggle(3)->IsEnabled());
      },
      wxID_OK);
  ASSERT_EQ(code, wxID_OK);
  EXPECT_TRUE(dialog_->GetControlButtons().HelpBtn.IsCreate);
}

TEST_F(ControlButtonDialog, OkWritesTheMovedOffsetsAndTheNewAnchor) {
  set_.PrintBtn.IsCreate = true;
  set_.PrintBtn.ButtonAnchorIndex = 0;
  set_.PrintBtn.ButtonPosX = 10;
  set_.PrintBtn.ButtonPosY = 20;
  const int code = RunModal(
      [&](Dialog&) {
        ASSERT_TRUE(PumpUntil([&] { return canvas()->HasBitmap(1); }));
        ClickCell(1, 8);
        // The offset is counted anew through queued events, so the test waits for it before OK
        // writes the panel's values.
        ASSERT_TRUE(PumpUntil([&] { return panel(1)->GetButtonPos() == wxPoint(-598, -428); }));
      },
      wxID_OK);
  ASSERT_EQ(code, wxID_OK);
  const ControlButtonSet out = dialog_->GetControlButtons();
  EXPECT_EQ(out.PrintBtn.ButtonAnchorIndex, 8);
  // Added to the base (608, 448) of anchor 8, the written offset gives (10, 20) again, where the
  // picture was at the start.
  EXPECT_EQ(out.PrintBtn.ButtonPosX, -598);
  EXPECT_EQ(out.PrintBtn.ButtonPosY, -428);
  EXPECT_TRUE(out.PrintBtn.IsCreate);
}

TEST_F(ControlButtonDialog, APlacedMapButtonIsEditedInItsPanelAndWrittenOnOk) {
  // Read while the dialog is open and compared after OK, so it must outlive the lambda.
  wxPoint offsets;
  const int code = RunModal(
      [&](Dialog& d) {
        ClickToggle(5);
        ClickCanvas({200, 120});
        ASSERT_TRUE(PumpUntil([&] { return d.IsComponentCreated(5); }));
        EXPECT_EQ(At(5), wxPoint(200, 120));
        ExpectPanelShown(5);
        wxTextCtrl* width = Field(5, Ids::kMapWindowWidth);
        ASSERT_NE(width, nullptr);
        width->SetValue("500");
        offsets = panel(5)->GetButtonPos();
      },
      wxID_OK);
  ASSERT_EQ(code, wxID_OK);
  const ControlButtonSet out = dialog_->GetControlButtons();
  EXPECT_TRUE(out.MapBtn.IsCreate);
  EXPECT_EQ(out.MapBtn.ShowWindow.Width, 500);
  EXPECT_EQ(wxPoint(out.MapBtn.ButtonPosX, out.MapBtn.ButtonPosY), offsets);
  // The test never edits the map name, so it must pass through the panel and back unchanged.
  EXPECT_EQ(out.MapBtn.MapSettings.MapName, "baidu");
  EXPECT_FALSE(out.PrintBtn.IsCreate) << "only the placed button is created";
}

// Needs no dialog. The three image lists are indexed by component, so each must have a valid entry
// for every toggle.
TEST(ControlButtonPictures, TogglesCursorsAndHeadingsAreBuiltIn) {
  namespace W = VQ::Widgets;
  for (int i = 0; i < Dialog::kComponents; ++i) {
    const wxImage toggle = W::NamedImage(W::kImageComponentToggles[i]);
    const wxImage pale = W::NamedImage(W::kImageComponentTogglesDisabled[i]);
    const wxImage cursor = W::NamedImage(W::kImageComponentCursors[i]);
    ASSERT_TRUE(toggle.IsOk() && pale.IsOk() && cursor.IsOk()) << i;
    EXPECT_EQ(toggle.GetSize(), wxSize(16, 16));
    EXPECT_EQ(pale.GetSize(), wxSize(16, 16));
    EXPECT_EQ(cursor.GetSize(), wxSize(32, 32));
    EXPECT_TRUE(toggle.HasMask() && cursor.HasMask());
    // The cross at the upper left is black; the picture lies below and right of it.
    EXPECT_EQ(VQ::Test::PixelAt(cursor, 4, 4), *wxBLACK) << i;
    EXPECT_TRUE(cursor.IsTransparent(30, 2)) << i;
    // Counts the opaque pixels of the 16 x 16 square where the picture lies, 256 in all. A cursor
    // holding only the cross would stay near zero and fail.
    int inked = 0;
    for (int y = 10; y < 26; ++y)
      for (int x = 10; x < 26; ++x) inked += cursor.IsTransparent(x, y) ? 0 : 1;
    EXPECT_GT(inked, 40) << i;
  }
  for (const char* name : {W::kImageHeadingToolbar, W::kImageHeadingViewer}) {
    EXPECT_EQ(W::NamedImage(name).GetSize(), wxSize(32, 32)) << name;
  }
  EXPECT_EQ(W::NamedImage(W::kImageToolbarAdd).GetSize(), wxSize(16, 16));
}

}  // namespace
