// One scenario per small control in a real frame, driven through the input simulator (real
// pointer moves, presses and keys on the X display), with a picture of the result saved in the
// test output.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/spinctrl.h>
#include <wx/uiaction.h>

#include <utility>
#include <vector>

#include "support/gui.h"
#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/controls/hyperlink_ctrl.h"
#include "vqwidgets/controls/play_ctrl.h"
#include "vqwidgets/controls/spin_ctrl.h"
#include "vqwidgets/controls/toggle_ctrl.h"
#include "vqwidgets/images/named_images.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::ClientCentre;
using VQ::Test::PumpPending;
using VQ::Test::PumpUntil;
using VQ::Test::SimulateClick;
using VQ::Test::WindowPtr;

// A frame with one panel that receives the controls' notifications.
struct Stage {
  // The members are initialised in the order they are declared, so frame already exists when panel
  // is created as its child. The panel starts at (0, 0) with the client size, so positions on the
  // panel are also positions in the frame's client area.
  explicit Stage(const wxSize& client)
      : frame(VQ::Test::MakeTestFrame("Controls", client)),
        panel(new wxPanel(frame.get(), wxID_ANY, wxPoint(0, 0), client)) {}
  bool Show() { return VQ::Test::ShowAndWait(frame.get()); }
  WindowPtr<wxFrame> frame;
  // A child window that wxWidgets destroys together with the frame, so this plain pointer must not
  // be deleted and is valid only while frame lives.
  wxPanel* panel;
};

TEST(ControlScenario, HeldNudgeButtonRepeatsUntilReleasedOutside) {
  Stage stage(wxSize(200, 120));
  auto* nudge = new W::wxCustomButton(stage.panel, 7, W::NamedBitmap("play_up"), wxDefaultPosition,
                                      wxSize(25, 25), W::vqCB_PUSH | W::vqCB_AUTO_REPEAT);
  nudge->Move(40, 40);
  std::vector<long> extras;
  // Repeat ticks and the final release arrive as the same event type. The extra long tells them
  // apart: 1 for a tick, 0 for the release.
  stage.panel->Bind(vqEVT_CUSTOMBUTTON_CLICKED,
                    [&](wxCommandEvent& e) { extras.push_back(e.GetExtraLong()); });
  ASSERT_TRUE(stage.Show());
  VQ::Test::SnapshotOnFailure snapshot(stage.frame.get(), "scenario-nudge");
  // A press soon after an earlier test's click at the same spot of its window arrives as a
  // double click, which the button ignores by design: a click on the panel ends any such pair.
  bool panel_clicked = false;
  // Skip lets the panel's normal mouse handling run as well, so this handler only observes the
  // click.
  stage.panel->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent& e) {
    panel_clicked = true;
    e.Skip();
  });
  // The button covers 40 to 64 in both directions, so (160, 95) hits the bare panel.
  SimulateClick(stage.panel, wxPoint(160, 95));
  ASSERT_TRUE(PumpUntil([&] { return panel_clicked; })) << "the panel never saw its click";
  int double_clicks = 0;
  // The count serves only the failure message below, where it tells a press that came as a double
  // click from a timer that did not tick.
  nudge->Bind(wxEVT_LEFT_DCLICK, [&](wxMouseEvent& e) {
    ++double_clicks;
    e.Skip();
  });
  wxUIActionSimulator sim;
  sim.MouseMove(nudge->ClientToScreen(ClientCentre(nudge)));
  // Simulated input travels through the X server and arrives later, so the press has to wait until
  // the button has seen the pointer.
  ASSERT_TRUE(PumpUntil([&] { return nudge->IsHovered(); })) << "the pointer never reached it";
  sim.MouseDown();
  // Three notifications show that the timer goes on repeating; a single one could come from a
  // one-shot timer.
  ASSERT_TRUE(PumpUntil([&] { return extras.size() >= 3; }))
      << "no repeats while held (the press came as a double click: " << double_clicks << ")";
  VQ::Test::SaveWindowPng(stage.frame.get(), "scenario-nudge-held");
  // (180, 100) is outside the button, so the release below happens away from it and has to reach
  // it all the same.
  sim.MouseMove(stage.panel->ClientToScreen(wxPoint(180, 100)));
  PumpPending();
  sim.MouseUp();
  ASSERT_TRUE(PumpUntil([&] { return !extras.empty() && extras.back() == 0; }));
  EXPECT_FALSE(nudge->IsRepeating());
  // The last entry is the release and is left out: {1, 1, 1, 0} checks indexes 0 to 2. Writing i +
  // 1 < size() rather than i < size() - 1 also keeps the unsigned arithmetic from wrapping on an
  // empty list.
  for (std::size_t i = 0; i + 1 < extras.size(); ++i) EXPECT_EQ(extras[i], 1) << i;
}

TEST(ControlScenario, PlayStripClickReportsPressAndRelease) {
  Stage stage(wxSize(200, 60));
  auto* strip = new W::PlayCtrl(stage.panel, 1);
  // The width of 144 holds eight buttons of 18 pixels each.
  strip->SetSize(20, 20, 144, 18);
  std::vector<std::pair<int, int>> reports;
  stage.panel->Bind(vqEVT_PLAYCTRL_BUTTON, [&](W::vqPlayCtrlCustomButtonEvent& e) {
    reports.emplace_back(e.GetButtonId(), e.GetAction());
  });
  ASSERT_TRUE(stage.Show());
  VQ::Test::SnapshotOnFailure snapshot(stage.frame.get(), "scenario-play-strip");
  W::vqCustomBitmapButton* stop = strip->GetButton(W::kPlayStopId);
  SimulateClick(stop, ClientCentre(stop));
  // The press and the release come as separate reports, and both must be there before indexes 0
  // and 1 are read.
  ASSERT_TRUE(PumpUntil([&] { return reports.size() >= 2; }));
  // The first number is the id of the stop button and the second the action, 1001 for the press
  // and 1002 for the release.
  EXPECT_EQ(reports[0], std::make_pair(6025, 1001));
  EXPECT_EQ(reports[1], std::make_pair(6025, 1002));
  VQ::Test::SaveWindowPng(stage.frame.get(), "scenario-play-strip");
}

TEST(ControlScenario, LinkClickTurnsPurpleAndToggleClicksFlip) {
  Stage stage(wxSize(240, 80));
  auto* link = new W::vqHyperlinkCtrl(stage.panel, 12, "16Bits\\Channel", wxPoint(20, 20));
  auto* toggle = new wxCustomToggleCtrl(stage.panel, 2, W::NamedBitmap("play_zoomin"), wxBitmap(),
                                        wxPoint(160, 20));
  toggle->Move(160, 20);
  int links = 0;
  std::vector<int> toggles;
  stage.panel->Bind(vqEVT_HYPERLINK, [&](W::vqHyperlinkEvent&) { ++links; });
  stage.panel->Bind(vqEVT_CUS_TOGGLE, [&](vqCusToggleEvent& e) { toggles.push_back(e.GetInt()); });
  ASSERT_TRUE(stage.Show());
  VQ::Test::SnapshotOnFailure snapshot(stage.frame.get(), "scenario-link-toggle");
  SimulateClick(link, ClientCentre(link));
  ASSERT_TRUE(PumpUntil([&] { return links == 1; }));
  // The pointer is still over the link here, so after a click the visited colour takes precedence
  // over the hover colour.
  EXPECT_EQ(link->GetForegroundColour(), link->GetVisitedColour());
  SimulateClick(toggle, ClientCentre(toggle));
  // Waiting for the first flip keeps the two toggle clicks apart, so that GetValue below reads the
  // state between them.
  ASSERT_TRUE(PumpUntil([&] { return toggles.size() == 1; }));
  EXPECT_TRUE(toggle->GetValue());
  VQ::Test::SaveWindowPng(stage.frame.get(), "scenario-link-toggle");
  // Far enough from the first click that the second is no double click (which the toggle
  // ignores).
  SimulateClick(toggle, ClientCentre(toggle) - wxPoint(8, 8));
  ASSERT_TRUE(PumpUntil([&] { return toggles.size() == 2; }));
  // The event's int carries the new state, so two flips from the initial off state give 1 and then
  // 0.
  EXPECT_EQ(toggles, (std::vector<int>{1, 0}));
}

TEST(ControlScenario, TypingIntoTheQualitySpinClampsAndEnterCommits) {
  Stage stage(wxSize(200, 80));
  auto* spin = new W::vqSpinCtrl(stage.panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                 wxSize(75, -1), wxSP_ARROW_KEYS, 1, 100, 95, 1, -3);
  spin->Move(20, 20);
  std::vector<int> values;
  stage.panel->Bind(wxEVT_SPINCTRL, [&](wxSpinEvent& e) { values.push_back(e.GetInt()); });
  ASSERT_TRUE(stage.Show());
  VQ::Test::SnapshotOnFailure snapshot(stage.frame.get(), "scenario-spin");
  wxTextCtrl* field = spin->GetTextCtrl();
  SimulateClick(field, ClientCentre(field));
  field->SetFocus();
  // With the old text selected, the typed digits replace the initial 95 instead of being inserted
  // into it.
  field->SelectAll();
  // Simulated keys go to whichever window has the keyboard focus, so typing must wait until the
  // field has it.
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == field; }));
  wxUIActionSimulator sim;
  sim.Text("250");
  // The field is checked before Enter is pressed, so the correction happens during typing: 2 and
  // 25 are within the range, and 250 is brought down to the upper limit of 100.
  ASSERT_TRUE(PumpUntil([&] { return field->GetValue() == "100"; }))
      << "the field shows " << field->GetValue();
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return !values.empty(); }));
  // The last value counts, since typing may already have sent others before Enter.
  EXPECT_EQ(values.back(), 100);
  EXPECT_EQ(spin->GetValue(), 100);
  VQ::Test::SaveWindowPng(stage.frame.get(), "scenario-spin");
}

}  // namespace
