/*
 * Checks the progress dialog's scaling, labels, buttons, modal ending and its disabling of other
 * windows. Tests drive it as a worker would, by calling Update and reading its result, while Press
 * stands in for the user. Button presses are remembered by the dialog and show up in later Update
 * calls. Without auto-hide, reaching the maximum runs a modal loop inside Update, so whatever
 * closes the dialog has to be arranged before that call.
 */
#include "vqwidgets/progress/progress_dialog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include "support/gui.h"
#include "support/manual_clock.h"
#include "vqwidgets/widget_ids.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::WindowPtr;

// The search is limited to the given dialog. The cast gives null when the window found is not a
// static text.
wxStaticText* Label(wxWindow* dialog, const char* name) {
  return dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName(name, dialog));
}

// Null means that the dialog has no such button, which one test below expects.
wxButton* Button(wxWindow* dialog, int id) {
  return dynamic_cast<wxButton*>(dialog->FindWindow(id));
}

// A button click as the button itself would send it.
void Press(wxButton* button) {
  // The handlers run before ProcessWindowEvent returns, so the effects can be checked straight
  // after Press, without pumping events.
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->ProcessWindowEvent(click);
}

using ProgressDialogTest = VQ::Test::FrameTest;

TEST_F(ProgressDialogTest, GaugeRangeAndValuesAreScaled) {
  W::vqProgressDialog dialog("Rendering", "Rendering the preview", 200000, frame(), 0x22);
  auto* gauge = dynamic_cast<wxGauge*>(wxWindow::FindWindowByName(W::kProgressGaugeName, &dialog));
  ASSERT_NE(gauge, nullptr);
  // Large maxima are divided down for the gauge: 200000 / 4 = 50000, and the value 100000 becomes
  // 25000. Callers of Update keep using their own unscaled numbers.
  EXPECT_EQ(gauge->GetRange(), 50000);
  EXPECT_TRUE(dialog.Update(100000));
  EXPECT_EQ(gauge->GetValue(), 25000);
  EXPECT_EQ(dialog.GetScale().factor, 4);
}

TEST_F(ProgressDialogTest, WithoutMaximumThereIsNoGauge) {
  W::vqProgressDialog dialog("Working", "Working", 0, frame(), 0x100);
  EXPECT_EQ(wxWindow::FindWindowByName(W::kProgressGaugeName, &dialog), nullptr);
  EXPECT_TRUE(dialog.Update(3));
  // With no maximum to relate it to, the value itself is shown as the percentage.
  EXPECT_EQ(Label(&dialog, W::kProgressPercentName)->GetLabel(), "3% completed.");
}

TEST_F(ProgressDialogTest, StyleBitsJoinTheWindowStyle) {
  W::vqProgressDialog dialog("Stitching", "Stitching", 100, frame(), 0x123);
  EXPECT_EQ(dialog.GetWindowStyleFlag() & 0x123, 0x123);
  EXPECT_TRUE(dialog.HasExtraStyle(wxWS_EX_TRANSIENT));
  EXPECT_EQ(dialog.GetName(), W::kProgressDialogName);
  EXPECT_GE(dialog.GetClientSize().x, 300);
}

TEST_F(ProgressDialogTest, PercentageThenDoneUntilTheUserCloses) {
  W::vqProgressDialog dialog("Stitching", "Stitching the panorama", 100, frame(), 0x123);
  VQ::Test::SnapshotOnFailure snapshot(&dialog, "progress-done");
  ASSERT_TRUE(dialog.Update(37));
  EXPECT_EQ(Label(&dialog, W::kProgressPercentName)->GetLabel(), "37% completed.");

  wxButton* cancel = Button(&dialog, wxID_CANCEL);
  ASSERT_NE(cancel, nullptr);
  wxString label_while_modal, message_while_modal;
  VQ::Test::ModalWatchdog watchdog(&dialog);
  // Update(100) does not return until the dialog is closed, so this is set up first and fires from
  // within the modal loop. The texts are copied there because they have to be read while the
  // dialog is waiting.
  VQ::Test::DoWhen close([&] { return dialog.IsModal(); },
                         [&] {
                           label_while_modal = cancel->GetLabel();
                           message_while_modal = Label(&dialog, W::kProgressMessageName)->GetLabel();
                           // The cancel button doubles as the close button at the end, so it must
                           // be usable then.
                           EXPECT_TRUE(cancel->IsEnabled());
                           Press(cancel);
                         });
  EXPECT_TRUE(dialog.Update(100));
  EXPECT_TRUE(close.done()) << "Update at the maximum returned before the dialog ran modally";
  EXPECT_EQ(label_while_modal, "Close");
  EXPECT_EQ(message_while_modal, "Done.");
  EXPECT_FALSE(dialog.IsModal());
  EXPECT_EQ(dialog.GetState(), 2);
  EXPECT_TRUE(dialog.Update(100)) << "finished already: returns at once";
}

TEST_F(ProgressDialogTest, CancelGreysTheButtonsAndFailsLaterUpdates) {
  W::vqProgressDialog dialog("Saving", "Saving", 100, frame(), 0x123 | 0x080);
  ASSERT_TRUE(dialog.Update(20));
  Press(Button(&dialog, wxID_CANCEL));
  EXPECT_FALSE(Button(&dialog, wxID_CANCEL)->IsEnabled());
  EXPECT_FALSE(Button(&dialog, W::kProgressSkipId)->IsEnabled());
  // Cancelling is permanent, not a one-time answer: a second Update fails as well.
  EXPECT_FALSE(dialog.Update(50));
  EXPECT_FALSE(dialog.Update(70));
  // The maximum still ends the dialog with success.
  VQ::Test::ModalWatchdog watchdog(&dialog);
  VQ::Test::DoWhen close([&] { return dialog.IsModal(); },
                         [&] { Press(Button(&dialog, wxID_CANCEL)); });
  // The maximum counts as finished work even after a cancel, so the modal ending still comes and
  // has to be closed by the press arranged above.
  EXPECT_TRUE(dialog.Update(100));
}

TEST_F(ProgressDialogTest, SkipIsHandedToTheNextUpdateOnce) {
  W::vqProgressDialog dialog("Converting", "Converting", 100, frame(), 0x081);
  wxButton* skip = Button(&dialog, W::kProgressSkipId);
  ASSERT_NE(skip, nullptr);
  EXPECT_EQ(skip->GetLabel(), "Skip");
  Press(skip);
  EXPECT_FALSE(skip->IsEnabled());
  bool skipped = false;
  // The skip request is held until an Update collects it. That call sets the flag and enables the
  // button for the next request.
  EXPECT_TRUE(dialog.Update(10, wxEmptyString, &skipped));
  EXPECT_TRUE(skipped);
  EXPECT_TRUE(skip->IsEnabled());
  // Reset here, so that a leftover true from the call before cannot pass for a second skip.
  skipped = false;
  dialog.Update(20, wxEmptyString, &skipped);
  EXPECT_FALSE(skipped);
}

TEST_F(ProgressDialogTest, WithoutCancelClosingIsRefused) {
  W::vqProgressDialog dialog("Rendering", "Rendering", 100, frame(), 0x022);
  // Without a cancel button the state is -1 from the start, and Close is refused and returns
  // false.
  EXPECT_EQ(dialog.GetState(), -1);
  EXPECT_EQ(Button(&dialog, wxID_CANCEL), nullptr);
  EXPECT_FALSE(dialog.Close());
  EXPECT_TRUE(dialog.IsShown());
  EXPECT_TRUE(dialog.Update(50));
}

TEST_F(ProgressDialogTest, CloseBoxActsAsCancelWhileRunning) {
  W::vqProgressDialog dialog("Saving", "Saving", 100, frame(), 0x123);
  dialog.Close();
  EXPECT_TRUE(dialog.IsShown());
  // State 0 is the cancelled one: the window stays up until the worker notices the failed Update.
  EXPECT_EQ(dialog.GetState(), 0);
  EXPECT_FALSE(dialog.Update(50));
}

TEST_F(ProgressDialogTest, TimeRowsStartUnknownAndFollowTheClock) {
  // The clock is declared before the dialog that holds its address, so it is destroyed after it.
  VQ::Test::ManualClock clock;
  W::vqProgressDialog dialog("Stitching", "Stitching", 100, frame(), 0x008 | 0x010 | 0x040,
                             &clock);
  EXPECT_EQ(Label(&dialog, W::kProgressElapsedName)->GetLabel(), "0:00:00");
  EXPECT_EQ(Label(&dialog, W::kProgressEstimatedName)->GetLabel(), "unknown");
  EXPECT_EQ(Label(&dialog, W::kProgressRemainingName)->GetLabel(), "unknown");
  clock.AdvanceSeconds(2);
  dialog.Update(10);
  EXPECT_EQ(Label(&dialog, W::kProgressElapsedName)->GetLabel(), "0:00:02");
  // The estimate is elapsed time times maximum over value: 2 s * 100 / 10 = 20 s, which leaves 20
  // - 2 = 18 s.
  EXPECT_EQ(Label(&dialog, W::kProgressEstimatedName)->GetLabel(), "0:00:20");
  EXPECT_EQ(Label(&dialog, W::kProgressRemainingName)->GetLabel(), "0:00:18");
  clock.AdvanceSeconds(1);
  dialog.Pulse("Still searching");
  EXPECT_EQ(Label(&dialog, W::kProgressMessageName)->GetLabel(), "Still searching");
  EXPECT_EQ(Label(&dialog, W::kProgressElapsedName)->GetLabel(), "0:00:03");
  // A pulse has no value to calculate from, so the estimates are dropped while the elapsed time
  // runs on. The label is now capitalised, unlike at the start.
  EXPECT_EQ(Label(&dialog, W::kProgressEstimatedName)->GetLabel(), "Unknown");
  EXPECT_EQ(Label(&dialog, W::kProgressRemainingName)->GetLabel(), "Unknown");
}

TEST_F(ProgressDialogTest, WithoutAppModalOnlyTheParentsWindowIsDisabled) {
  WindowPtr<wxFrame> other(VQ::Test::MakeTestFrame("Other", wxSize(200, 100), wxPoint(700, 40)));
  ASSERT_TRUE(VQ::Test::ShowAndWait(other.get()));
  auto* child = new wxPanel(frame());
  {
    // The parent is a panel, so the dialog has to find the top-level window above it in order to
    // disable the frame.
    W::vqProgressDialog dialog("Saving", "Saving", 100, child, 0x001);
    EXPECT_FALSE(frame()->IsEnabled()) << "the parent's top-level window";
    EXPECT_TRUE(other->IsEnabled());
    EXPECT_TRUE(dialog.IsEnabled());
    dialog.Hide();
    EXPECT_TRUE(frame()->IsEnabled()) << "hiding re-enables";
    // Shown again so that the end of the block tests the destructor on a visible dialog.
    dialog.Show();
  }
  EXPECT_TRUE(frame()->IsEnabled());
}

TEST_F(ProgressDialogTest, AppModalDisablesEveryOtherWindowWhileItExists) {
  WindowPtr<wxFrame> other(VQ::Test::MakeTestFrame("Other", wxSize(200, 100), wxPoint(700, 40)));
  ASSERT_TRUE(VQ::Test::ShowAndWait(other.get()));
  {
    W::vqProgressDialog dialog("Stitching", "Stitching", 100, frame(), 0x003);
    EXPECT_FALSE(frame()->IsEnabled());
    // Style 0x003 differs from the 0x001 of the test above by one bit, and that bit extends the
    // disabling to unrelated windows.
    EXPECT_FALSE(other->IsEnabled());
    EXPECT_TRUE(dialog.IsEnabled());
  }
  EXPECT_TRUE(frame()->IsEnabled());
  EXPECT_TRUE(other->IsEnabled());
}

TEST_F(ProgressDialogTest, AutoHideReEnablesAndHidesAtTheMaximum) {
  W::vqProgressDialog dialog("Converting", "Converting", 100, frame(), 0x27);
  EXPECT_FALSE(frame()->IsEnabled());
  // No closing press is arranged here: with this style Update hides the dialog and returns without
  // a modal loop. The frame is enabled again while the dialog object still exists.
  EXPECT_TRUE(dialog.Update(100));
  EXPECT_FALSE(dialog.IsShown());
  EXPECT_TRUE(frame()->IsEnabled());
}

}  // namespace
