/*
 * Runs ProgressPresenter against a fake dialog and, where time matters, a clock moved by hand, so
 * no window opens and no test waits. A test builds the presenter with a maximum and style bits,
 * feeds it Update, Pulse or button calls, then reads what reached FakeView. The style picks the
 * texts and buttons in play and what happens at the maximum: hide, or a modal run with a Close
 * button. The time tests call Start first and move the clock before the call that should see the
 * new second.
 */
#include "vqwidgets/model/progress_presenter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/manual_clock.h"

namespace {

using VQ::Widgets::ProgressPresenter;
using VQ::Widgets::TimeRow;
namespace W = VQ::Widgets;

// Records what the presenter does to the dialog.
class FakeView : public W::ProgressView {
 public:
  void SetGaugeValue(int value) override { gauge = value; }
  void PulseGauge() override { ++pulses; }
  wxString GetMessageText() const override { return message; }
  void SetMessageText(const wxString& text) override { message = text; }
  void SetPercentText(const wxString& text) override { percent = text; }
  void SetTimeText(TimeRow row, const wxString& text) override { times[row] = text; }
  void EnableCancel(bool enable) override { cancel_enabled = enable; }
  void SetCancelLabel(const wxString& label) override { cancel_label = label; }
  void EnableSkip(bool enable) override { skip_enabled = enable; }
  void EnableCloseBox(bool enable) override { close_box = enable; }
  void ProcessPendingEvents() override { ++pending; }
  void Repaint() override { ++repaints; }
  void RestoreDisabledWindows() override { ++restores; }
  void HideDialog() override { hidden = true; }
  // Returns at once, unlike a real modal loop, so an Update that reaches the maximum comes back to
  // the test.
  void RunModal() override { ++modal_runs; }

  // The gauge starts at -1 so that a test can tell a gauge never set from one set to 0.
  int gauge = -1, pulses = 0, pending = 0, repaints = 0, restores = 0, modal_runs = 0;
  wxString message = "Stitching", percent, cancel_label = "Cancel";
  std::map<TimeRow, wxString> times;
  bool cancel_enabled = true, skip_enabled = true, close_box = false, hidden = false;
};

constexpr int kTimeRows =
    W::kProgressElapsedTime | W::kProgressEstimatedTime | W::kProgressRemainingTime;

struct ScaleCase {
  const char* name;
  int maximum, factor, range;
};
// Each factor here is maximum / 65536 + 1 in integer division, and the range is maximum / factor
// rounded down. 16000000 / 65536 gives 244, so the factor is 245 and the range 65306; a factor of
// 244 would give 65573, past the limit.
const ScaleCase kScales[] = {
    {"Percent", 100, 1, 100},          {"LargestUnscaled", 65535, 1, 65535},
    {"FirstScaled", 65536, 2, 32768},  {"TwoHundredThousand", 200000, 4, 50000},
    {"PixelCount", 16000000, 245, 65306},
};
class ProgressScaleTable : public ::testing::TestWithParam<ScaleCase> {};
TEST_P(ProgressScaleTable, GaugeRangeStaysWithin65536) {
  const ScaleCase& c = GetParam();
  const W::ProgressScale s = W::ScaleForMaximum(c.maximum);
  EXPECT_EQ(s.factor, c.factor);
  EXPECT_EQ(s.range, c.range);
  EXPECT_LE(s.range, 65536);
}
INSTANTIATE_TEST_SUITE_P(All, ProgressScaleTable, ::testing::ValuesIn(kScales),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ProgressPresenter, ScaledValuesDriveTheGaugeAndTheMaximumFinishes) {
  FakeView view;
  ProgressPresenter p(view, 200000, W::kProgressCanAbort);
  EXPECT_TRUE(p.Update(100000, "", nullptr));
  EXPECT_EQ(view.gauge, 25000);
  EXPECT_EQ(p.state(), ProgressPresenter::kRunning);
  EXPECT_TRUE(p.Update(200000, "", nullptr));
  EXPECT_EQ(view.gauge, 50000);
  EXPECT_EQ(p.state(), ProgressPresenter::kFinished);
}

// 150 is cut to 100 for the gauge and still ends the run, which auto-hide makes visible.
TEST(ProgressPresenter, ValueAboveTheMaximumCountsAsTheEnd) {
  FakeView view;
  ProgressPresenter p(view, 100, W::kProgressAutoHide);
  EXPECT_TRUE(p.Update(150, "", nullptr));
  EXPECT_EQ(view.gauge, 100);
  EXPECT_TRUE(view.hidden);
}

// Hours carry no leading zero, minutes and seconds take two digits: 3661 is 3600 + 60 + 1, hence
// 1:01:01.
TEST(ProgressPresenter, TimeTexts) {
  EXPECT_EQ(W::FormatProgressTime(0), "0:00:00");
  EXPECT_EQ(W::FormatProgressTime(59), "0:00:59");
  EXPECT_EQ(W::FormatProgressTime(3661), "1:01:01");
  EXPECT_EQ(W::FormatProgressTime(36000 + 59 * 60 + 9), "10:59:09");
  EXPECT_EQ(W::FormatProgressTime(-1), "Unknown");
}

TEST(ProgressPresenter, ClientSizeFollowsTheTallerOrWiderRule) {
  // Short message: the height rule wins, but never narrower than 300.
  EXPECT_EQ(W::ProgressDialogClientSize(100, 50).width, 300);
  // 316 is the first argument plus 16, the same sum that turns 100 into the height 116 below. 1328
  // / 3 is cut to 442 by integer division.
  EXPECT_EQ(W::ProgressDialogClientSize(300, 50).width, (4 * 316 + 64) / 3);
  // The first argument is 100 again, so the growth from 300 to 600 comes from raising the second
  // from 50 to 400.
  EXPECT_EQ(W::ProgressDialogClientSize(100, 400).width, 600);
  EXPECT_EQ(W::ProgressDialogClientSize(100, 400).height, 116);
}

// Two seconds in, at 10 of 100: twenty seconds in all, eighteen to go.
TEST(ProgressPresenter, EstimateAfterTwoSecondsAtTenPercent) {
  FakeView view;
  VQ::Test::ManualClock clock;
  ProgressPresenter p(view, 100, kTimeRows, &clock);
  p.Start();
  EXPECT_EQ(view.times[TimeRow::kElapsed], "0:00:00");
  clock.AdvanceSeconds(2);
  p.Update(10, "", nullptr);
  EXPECT_EQ(view.times[TimeRow::kElapsed], "0:00:02");
  EXPECT_EQ(view.times[TimeRow::kEstimated], "0:00:20");
  EXPECT_EQ(view.times[TimeRow::kRemaining], "0:00:18");
}

// The shown estimate follows a new one only after three moves the same way (or when the new
// one is needed anyway: at the end, in the first seconds, or once elapsed passes it).
struct EstimateStep {
  // Seconds since the previous step, not since the start; the value is out of 100.
  int advance_s, value;
  const char* estimated;
  const char* remaining;
};
TEST(ProgressPresenter, EstimateIsSmoothed) {
  // The new estimate is elapsed * 100 / value, rounded down: in the fourth step 6 s at 36 gives
  // 16. The remaining time is the shown estimate minus elapsed, so with 20 held at 5 s it reads
  // 15. The steps share one presenter and its count of moves, so adding, dropping or reordering a
  // row shifts the later expectations.
  const EstimateStep steps[] = {
      {2, 10, "0:00:20", "0:00:18"},  // early seconds: taken at once
      {2, 25, "0:00:20", "0:00:16"},  // 16 < 20: first fall, held
      {1, 30, "0:00:20", "0:00:15"},  // 16: second fall, held
      {1, 36, "0:00:16", "0:00:10"},  // 16: third fall, shown
      {1, 35, "0:00:16", "0:00:09"},  // 20 > 16: first rise, held
      {1, 50, "0:00:16", "0:00:08"},  // 16: neither way, counter reset
      {1, 30, "0:00:16", "0:00:07"},  // 30: first rise again, held
      {1, 40, "0:00:16", "0:00:06"},  // 25: second rise, held
      {1, 45, "0:00:24", "0:00:13"},  // 24: third rise, shown
      {1, 50, "0:00:24", "0:00:12"},  // 24: neither way
      {15, 60, "0:00:45", "0:00:18"},  // elapsed 27 passed the shown 24: taken at once
  };
  FakeView view;
  VQ::Test::ManualClock clock;
  ProgressPresenter p(view, 100, kTimeRows, &clock);
  p.Start();
  int step = 0;
  for (const EstimateStep& s : steps) {
    clock.AdvanceSeconds(s.advance_s);
    p.Update(s.value, "", nullptr);
    EXPECT_EQ(view.times[TimeRow::kEstimated], s.estimated) << "step " << step;
    EXPECT_EQ(view.times[TimeRow::kRemaining], s.remaining) << "step " << step;
    ++step;
  }
}

// 400 ms later the elapsed time is still 2 whole seconds, so the rows are not recomputed, although
// 50 would now suggest 4 seconds in all.
TEST(ProgressPresenter, SameSecondLeavesTheRowsAlone) {
  FakeView view;
  VQ::Test::ManualClock clock;
  ProgressPresenter p(view, 100, kTimeRows, &clock);
  p.Start();
  clock.AdvanceSeconds(2);
  p.Update(10, "", nullptr);
  clock.AdvanceMilliseconds(400);
  p.Update(50, "", nullptr);
  EXPECT_EQ(view.times[TimeRow::kEstimated], "0:00:20");
}

// A pulse carries no value to extrapolate from, so both estimate rows turn to Unknown while
// elapsed goes on: 65 s is 0:01:05.
TEST(ProgressPresenter, PulseShowsElapsedAndUnknownEstimates) {
  FakeView view;
  VQ::Test::ManualClock clock;
  ProgressPresenter p(view, 100, kTimeRows, &clock);
  p.Start();
  clock.AdvanceSeconds(65);
  EXPECT_TRUE(p.Pulse("Searching", nullptr));
  EXPECT_EQ(view.pulses, 1);
  EXPECT_EQ(view.message, "Searching");
  EXPECT_EQ(view.times[TimeRow::kElapsed], "0:01:05");
  EXPECT_EQ(view.times[TimeRow::kEstimated], "Unknown");
  EXPECT_EQ(view.times[TimeRow::kRemaining], "Unknown");
}

constexpr int kStitchStyle = 0x123;  // cancellable, application-modal, smooth, percentage

// Without auto-hide, the maximum turns Cancel into Close, enables the close box and holds the
// dialog in one modal run.
TEST(ProgressPresenter, PercentageThenDoneDialog) {
  FakeView view;
  ProgressPresenter p(view, 100, kStitchStyle);
  EXPECT_EQ(p.state(), ProgressPresenter::kRunning);
  EXPECT_TRUE(p.Update(37, "", nullptr));
  EXPECT_EQ(view.percent, "37% completed.");
  EXPECT_EQ(view.modal_runs, 0);

  EXPECT_TRUE(p.Update(100, "", nullptr));
  EXPECT_EQ(view.cancel_label, "Close");
  EXPECT_TRUE(view.cancel_enabled);
  EXPECT_TRUE(view.close_box);
  EXPECT_EQ(view.message, "Done.");
  EXPECT_EQ(view.modal_runs, 1);
  EXPECT_FALSE(view.hidden);
  EXPECT_EQ(p.state(), ProgressPresenter::kFinished);

  // Finished already: no second modal run.
  EXPECT_TRUE(p.Update(100, "", nullptr));
  EXPECT_EQ(view.modal_runs, 1);
}

TEST(ProgressPresenter, FinalMessageReplacesDone) {
  FakeView view;
  ProgressPresenter p(view, 100, kStitchStyle);
  p.Update(100, "All photos saved.", nullptr);
  EXPECT_EQ(view.message, "All photos saved.");
}

TEST(ProgressPresenter, CancelFailsEveryUpdateBelowTheMaximum) {
  FakeView view;
  ProgressPresenter p(view, 100, kStitchStyle | W::kProgressCanSkip);
  ASSERT_TRUE(p.Update(20, "", nullptr));
  // False keeps the dialog's default cancel handling from running; the caller learns of the cancel
  // when Update or Pulse returns false.
  EXPECT_FALSE(p.OnCancel());
  EXPECT_FALSE(view.cancel_enabled);
  EXPECT_FALSE(view.skip_enabled);
  EXPECT_FALSE(p.Update(50, "", nullptr));
  EXPECT_FALSE(p.Update(60, "", nullptr));
  EXPECT_FALSE(p.Pulse("", nullptr));
  // The maximum still finishes the dialog, and reports success.
  EXPECT_TRUE(p.Update(100, "", nullptr));
  EXPECT_EQ(p.state(), ProgressPresenter::kFinished);
  EXPECT_TRUE(view.cancel_enabled);
  EXPECT_EQ(view.cancel_label, "Close");
  // Now Cancel is the Close button: the dialog's default handling ends it.
  EXPECT_TRUE(p.OnCancel());
}

TEST(ProgressPresenter, CloseBoxDecisions) {
  FakeView view;
  // Without the can-abort style, closing is vetoed and OnCancel changes nothing: the next Update
  // still returns true.
  ProgressPresenter fixed(view, 100, W::kProgressAppModal);
  EXPECT_EQ(fixed.state(), ProgressPresenter::kNotCancellable);
  EXPECT_EQ(fixed.OnClose(), ProgressPresenter::CloseAction::kVeto);
  EXPECT_FALSE(fixed.OnCancel());
  EXPECT_TRUE(fixed.Update(50, "", nullptr));

  ProgressPresenter running(view, 100, kStitchStyle);
  // While running, the close box acts as Cancel. Once the maximum is reached, even after a cancel,
  // closing falls to the default handling.
  EXPECT_EQ(running.OnClose(), ProgressPresenter::CloseAction::kCancelled);
  EXPECT_EQ(running.state(), ProgressPresenter::kCancelled);
  EXPECT_FALSE(running.Update(50, "", nullptr));
  running.Update(100, "", nullptr);
  EXPECT_EQ(running.OnClose(), ProgressPresenter::CloseAction::kDefault);
}

// A skip request stays stored until an Update passes a pointer to receive it; that Update sets the
// flag, forgets the request and enables the button again.
TEST(ProgressPresenter, SkipReachesTheCallerOnce) {
  FakeView view;
  ProgressPresenter p(view, 100, W::kProgressCanAbort | W::kProgressCanSkip);
  p.OnSkip();
  EXPECT_FALSE(view.skip_enabled);
  // No out-pointer: the request waits.
  EXPECT_TRUE(p.Update(10, "", nullptr));
  bool skip = false;
  EXPECT_TRUE(p.Update(20, "", &skip));
  EXPECT_TRUE(skip);
  EXPECT_TRUE(view.skip_enabled);
  skip = false;
  p.Update(30, "", &skip);
  EXPECT_FALSE(skip);
}

// Auto-hide takes the place of the modal run: disabled windows are restored once, and the message
// keeps its text because "Done." is not written.
TEST(ProgressPresenter, AutoHideRestoresAndHidesWithoutModalRun) {
  FakeView view;
  ProgressPresenter p(view, 100, 0x27);
  EXPECT_TRUE(p.Update(100, "", nullptr));
  EXPECT_EQ(view.restores, 1);
  EXPECT_TRUE(view.hidden);
  EXPECT_EQ(view.modal_runs, 0);
  EXPECT_EQ(view.message, "Stitching");
}

TEST(ProgressPresenter, MessageChangesOnlyWhenNewAndNotEmpty) {
  FakeView view;
  ProgressPresenter p(view, 100, 0);
  p.Update(10, "", nullptr);
  EXPECT_EQ(view.message, "Stitching");
  const int pending = view.pending;
  p.Update(20, "Blending", nullptr);
  EXPECT_EQ(view.message, "Blending");
  EXPECT_GT(view.pending, pending);
}

// A maximum of 0 means no gauge, so neither a value nor a pulse reaches it. The value goes into
// the percentage text as it is, and 5 does not count as the end although it is above 0.
TEST(ProgressPresenter, WithoutGaugeValuesOnlyDriveTheTexts) {
  FakeView view;
  ProgressPresenter p(view, 0, W::kProgressPercentage);
  EXPECT_FALSE(p.HasGauge());
  EXPECT_TRUE(p.Update(5, "", nullptr));
  EXPECT_EQ(view.gauge, -1);
  EXPECT_EQ(view.percent, "5% completed.");
  EXPECT_EQ(p.state(), ProgressPresenter::kNotCancellable);
  EXPECT_TRUE(p.Pulse("", nullptr));
  EXPECT_EQ(view.pulses, 0);
}

}  // namespace
