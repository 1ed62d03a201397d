// One scenario per control in a real frame, driven through the input simulator (real pointer
// moves and clicks on the X display), with a picture of the result saved in the test output.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include "support/gui.h"
#include "vqwidgets/foldbar/fold_panel_bar.h"
#include "vqwidgets/foldbar/old_fold_panel_bar.h"
#include "vqwidgets/progress/progress_dialog.h"
#include "vqwidgets/sash/sash_splitter.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::ClientCentre;
using VQ::Test::PumpUntil;
using VQ::Test::SimulateClick;
using VQ::Test::WindowPtr;

// Cancels a running dialog with the real pointer, then lets the work reach its maximum and closes
// the dialog the same way. The inner block destroys the dialog before the frame is checked for
// being enabled again.
TEST(Scenario, ProgressDialogCancelThenClose) {
  WindowPtr<wxFrame> frame(VQ::Test::MakeTestFrame("Stitch view", wxSize(800, 500)));
  ASSERT_TRUE(VQ::Test::ShowAndWait(frame.get()));
  {
    W::vqProgressDialog dialog("Stitching", "Stitching the panorama", 100, frame.get(), 0x123);
    VQ::Test::SnapshotOnFailure snapshot(&dialog, "scenario-progress");
    // Real clicks go to screen positions, so the dialog must be on the screen before anything is
    // aimed at it.
    ASSERT_TRUE(PumpUntil([&] { return dialog.IsShownOnScreen(); }));
    ASSERT_TRUE(dialog.Update(37));
    VQ::Test::SaveWindowPng(&dialog, "scenario-progress-37");
    auto* cancel = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_CANCEL));
    ASSERT_NE(cancel, nullptr);
    SimulateClick(cancel, ClientCentre(cancel));
    // The click arrives through the event queue. The greyed button is the sign that it was
    // handled; calling Update earlier could still succeed.
    ASSERT_TRUE(PumpUntil([&] { return !cancel->IsEnabled(); }));
    EXPECT_FALSE(dialog.Update(50));

    VQ::Test::ModalWatchdog watchdog(&dialog);
    wxString label;
    // Being modal is not enough here: the pointer needs a visible target, so the action waits for
    // both conditions.
    VQ::Test::DoWhen close([&] { return dialog.IsModal() && dialog.IsShownOnScreen(); },
                           [&] {
                             // Read before the click, while the button still belongs to the
                             // waiting dialog.
                             label = cancel->GetLabel();
                             VQ::Test::SaveWindowPng(&dialog, "scenario-progress-done");
                             SimulateClick(cancel, ClientCentre(cancel));
                           });
    EXPECT_TRUE(dialog.Update(100));
    EXPECT_TRUE(close.done());
    EXPECT_EQ(label, "Close");
  }
  EXPECT_TRUE(frame->IsEnabled());
}

TEST(Scenario, FoldPanelBarAutoCollapse) {
  WindowPtr<wxFrame> frame(VQ::Test::MakeTestFrame("Side bar", wxSize(280, 320)));
  auto* side = new wxPanel(frame.get(), wxID_ANY, wxPoint(0, 0), wxSize(280, 320));
  auto* bar = new W::vqFoldPanelBar(side);
  bar->SetSize(0, 0, 280, 320);
  bar->EnableAutoCollapse();
  const wxColour colours[] = {wxColour(230, 200, 200), wxColour(200, 230, 200),
                              wxColour(200, 200, 230)};
  std::vector<W::vqFoldPanel> panels;
  const char* captions[] = {"Image Type", "Panorama Type", "Pano EXIF"};
  for (int i = 0; i < 3; ++i) {
    // The third panel starts folded, so that opening it is what overfills the bar.
    panels.push_back(bar->AddFoldPanel(captions[i], i == 2));
    auto* content = new wxPanel(panels[i].Item(), wxID_ANY, wxDefaultPosition, wxSize(200, 120));
    // A colour for each content window keeps the panels apart in the saved pictures.
    content->SetBackgroundColour(colours[i]);
    bar->AddFoldPanelWindow(panels[i], content);
  }
  ASSERT_TRUE(VQ::Test::ShowAndWait(frame.get()));
  VQ::Test::SnapshotOnFailure snapshot(frame.get(), "scenario-foldbar");
  VQ::Test::SaveWindowPng(frame.get(), "scenario-foldbar-before");

  // Three open panels of about 150 pixels do not fit 320: the oldest one folds.
  SimulateClick(panels[2].Item()->GetCaptionBar(), wxPoint(60, 8));
  ASSERT_TRUE(PumpUntil([&] { return !panels[2].Item()->IsCollapsed(); }));
  // With open panels of 145 and captions of 20, three open ones need 435 pixels. Folding the first
  // leaves 20 + 145 + 145 = 310, which fits, so the second one stays open.
  EXPECT_TRUE(panels[0].Item()->IsCollapsed());
  EXPECT_FALSE(panels[1].Item()->IsCollapsed());
  // The opened panel stands right below the folded first and the open second one, so the stack
  // closed up after the fold.
  EXPECT_EQ(panels[2].Item()->GetPosition().y,
            panels[0].Item()->StackLength() + panels[1].Item()->StackLength());
  EXPECT_LE(panels[2].Item()->GetRect().GetBottom(), 320);
  VQ::Test::SaveWindowPng(frame.get(), "scenario-foldbar-after");
}

TEST(Scenario, OlderFoldPanelBarCollapsesToTheEnd) {
  WindowPtr<wxFrame> frame(VQ::Test::MakeTestFrame("Control button", wxSize(300, 500)));
  auto* bar = new wxFoldPanelBar();
  bar->Create(frame.get(), wxID_ANY, wxPoint(0, 0), wxSize(300, 500), wxTAB_TRAVERSAL | wxNO_BORDER,
              kFoldBarCollapsedToEnd);
  bar->SetSize(0, 0, 300, 500);
  std::vector<wxFoldPanel> panels;
  for (const char* caption : {"Print", "E-mail", "Help"}) {
    panels.push_back(bar->AddFoldPanel(caption));
    bar->AddFoldPanelWindow(panels.back(),
                            new wxPanel(panels.back().Item(), wxID_ANY, wxDefaultPosition, wxSize(200, 90)));
  }
  ASSERT_TRUE(VQ::Test::ShowAndWait(frame.get()));
  VQ::Test::SnapshotOnFailure snapshot(frame.get(), "scenario-oldfoldbar");
  // The point lies well inside the caption, 60 pixels from its left end; the middle panel is
  // chosen so that one panel stays above the gap and one has to move up.
  SimulateClick(panels[1].Item()->GetCaptionBar(), wxPoint(60, 8));
  ASSERT_TRUE(PumpUntil([&] { return panels[1].Item()->IsCollapsed(); }));
  const int caption = panels[1].Item()->GetCaptionBar()->GetSize().y;
  // The folded caption sits flush with the bottom of the 500 pixel bar, while the last panel takes
  // the place directly below the first.
  EXPECT_EQ(panels[1].Item()->GetPosition().y, 500 - caption);
  EXPECT_EQ(panels[2].Item()->GetPosition().y, panels[0].Item()->StackLength());
  VQ::Test::SaveWindowPng(frame.get(), "scenario-oldfoldbar");
}

TEST(Scenario, SashToggleAndDrag) {
  WindowPtr<wxFrame> frame(VQ::Test::MakeTestFrame("Panorama view", wxSize(1000, 600)));
  auto* splitter = new W::wxSashSplitterWindow(frame.get(), wxID_ANY, wxDefaultPosition,
                                               wxSize(1000, 600));
  auto* work = new wxPanel(splitter);
  auto* tools = new wxPanel(splitter);
  work->SetBackgroundColour(wxColour(220, 220, 240));
  tools->SetBackgroundColour(wxColour(240, 230, 210));
  splitter->SetMinimumPaneSize(240);
  splitter->SplitVertically(work, tools, 700);
  ASSERT_TRUE(VQ::Test::ShowAndWait(frame.get()));
  // Size and sash are set after the frame is shown, because showing it can lay out its child anew
  // and move the sash.
  splitter->SetSize(0, 0, 1000, 600);
  splitter->SetSashPosition(700);
  VQ::Test::PumpPending();
  VQ::Test::SnapshotOnFailure snapshot(frame.get(), "scenario-sash");
  VQ::Test::SaveWindowPng(frame.get(), "scenario-sash-open");

  const int middle = splitter->GetClientSize().y / 2;
  SimulateClick(splitter, wxPoint(splitter->GetSashPosition() + 2, middle));
  // The width of the tool pane is the condition to wait for: one pixel is what a collapsed pane
  // keeps.
  ASSERT_TRUE(PumpUntil([&] { return tools->GetSize().x == 1; }));
  EXPECT_FALSE(splitter->IsExpanded());
  VQ::Test::SaveWindowPng(frame.get(), "scenario-sash-collapsed");

  // The sash has moved to the right edge, so the click position is worked out from it again; the
  // middle stays valid because the height has not changed.
  SimulateClick(splitter, wxPoint(splitter->GetSashPosition() + 2, middle));
  // The pane comes back at its minimum of 240, not at the wider size it had with the sash at 700.
  ASSERT_TRUE(PumpUntil([&] { return tools->GetSize().x == 240; }));
  EXPECT_TRUE(splitter->IsExpanded());

  // A drag of the sash above the arrow moves it where the button comes up.
  wxUIActionSimulator sim;
  const int sash = splitter->GetSashPosition();
  // Pressing on the sash's left edge makes the line's position equal to the mouse's x, which the
  // comparisons below need. Row 60 is well above the arrow, so the press drags and does not
  // toggle.
  sim.MouseMove(splitter->ClientToScreen(wxPoint(sash, 60)));
  sim.MouseDown();
  ASSERT_TRUE(PumpUntil([&] { return splitter->IsDragging(); }));
  auto tracker_at = [&] {
    const wxRect r = splitter->GetTrackerRect();
    // An empty rectangle means that there is no line; -1 keeps it from matching a real position.
    return r.IsEmpty() ? -1 : r.x + r.width / 2;
  };
  // From a sash at 750 the steps are 710, 670, 630, 590, 550 and 510. The next would be 470, below
  // 500, so the final move to exactly 500 follows separately.
  for (int x = sash - 40; x >= 500; x -= 40) {
    sim.MouseMove(splitter->ClientToScreen(wxPoint(x, 60)));
    // Waiting after each step proves that the line follows every move and not just the last one.
    ASSERT_TRUE(PumpUntil([&] { return tracker_at() == x; })) << "drag line at " << tracker_at();
  }
  sim.MouseMove(splitter->ClientToScreen(wxPoint(500, 60)));
  ASSERT_TRUE(PumpUntil([&] { return tracker_at() == 500; }));
  VQ::Test::SaveWindowPng(frame.get(), "scenario-sash-dragging");
  sim.MouseUp();
  // The sash is read after the drag has ended, since it does not move before the button comes up.
  ASSERT_TRUE(PumpUntil([&] { return !splitter->IsDragging(); }));
  EXPECT_EQ(splitter->GetSashPosition(), 500);
  EXPECT_TRUE(splitter->GetTrackerRect().IsEmpty());
}

}  // namespace
