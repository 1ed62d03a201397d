/*
 * Turns progress values into calls on the view and decides what each button or close request
 * means. Update scales the value, refreshes gauge, message, percentage and times, and then either
 * finishes the dialog or ends in AfterUpdate, as Pulse does. AfterUpdate lets pending events run;
 * the button handlers record their outcome in the shared state and skip flag, which are read right
 * after. Start has to come before the first timed update, since elapsed time is counted from the
 * moment it stores.
 */
#include "vqwidgets/model/progress_presenter.h"

#include <wx/translation.h>

#include <algorithm>

namespace VQ::Widgets {

namespace {

constexpr int kGaugeLimit = 65536;
// Consecutive estimates that must move the same way before the shown estimate follows.
constexpr int kDelayCount = 3;

}  // namespace

ProgressScale ScaleForMaximum(int maximum) {
  // Adding 1 keeps the divisor above zero and the range within the limit: 65,535 keeps factor 1,
  // while 100,000 gets factor 2 and range 50,000.
  const int factor = maximum / kGaugeLimit + 1;
  return {factor, maximum / factor};
}

wxString FormatProgressTime(long seconds) {
  if (seconds == -1) return _("Unknown");
  const unsigned long s = static_cast<unsigned long>(seconds);
  // Hours are neither padded nor wrapped into days: 3,725 seconds gives 1:02:05.
  return wxString::Format("%lu:%02lu:%02lu", s / 3600, (s % 3600) / 60, s % 60);
}

ProgressClientSize ProgressDialogClientSize(int accumulated_height, int message_width) {
  const int height = accumulated_height + 16;
  // The largest candidate wins. Accumulated height 100 and message width 150 give height 116 and
  // candidates 176, 225 and 300, so the width is 300.
  const int width = std::max({(4 * height + 64) / 3, (3 * message_width) / 2, 300});
  return {width, height};
}

ProgressPresenter::ProgressPresenter(ProgressView& view, int maximum, int style,
                                     const VQ::Platform::Clock* clock)
    : view_(view),
      clock_(VQ::Platform::ClockOrSystem(clock)),
      maximum_(maximum),
      style_(style),
      scale_(ScaleForMaximum(maximum)),
      state_((style & kProgressCanAbort) ? kRunning : kNotCancellable) {}

bool ProgressPresenter::HasRow(TimeRow row) const {
  switch (row) {
    case TimeRow::kElapsed:
      return (style_ & kProgressElapsedTime) != 0;
    case TimeRow::kEstimated:
      return (style_ & kProgressEstimatedTime) != 0;
    case TimeRow::kRemaining:
      return (style_ & kProgressRemainingTime) != 0;
  }
  return false;
}

bool ProgressPresenter::HasTimeRows() const {
  return (style_ & (kProgressElapsedTime | kProgressEstimatedTime | kProgressRemainingTime)) != 0;
}

long ProgressPresenter::NowSeconds() const {
  return static_cast<long>(clock_.NowMilliseconds() / 1000);
}

void ProgressPresenter::Start() {
  if (HasTimeRows()) start_time_ = NowSeconds();
  SetTimeLabel(TimeRow::kElapsed, 0);
}

void ProgressPresenter::SetTimeLabel(TimeRow row, long seconds) {
  if (HasRow(row)) view_.SetTimeText(row, FormatProgressTime(seconds));
}

void ProgressPresenter::ApplyMessage(const wxString& message) {
  // An empty message keeps the current text, and an unchanged one costs neither a rewrite nor an
  // event pass.
  if (!message.empty() && message != view_.GetMessageText()) {
    view_.SetMessageText(message);
    view_.ProcessPendingEvents();
  }
}

void ProgressPresenter::UpdateTimes(int v) {
  const long now = NowSeconds();
  const unsigned long elapsed = static_cast<unsigned long>(std::max(0L, now - start_time_));
  // The rows change at most once per elapsed second, except at the end of the range, where the
  // final figures must still appear.
  if (elapsed <= last_time_update_ && v != scale_.range) return;
  last_time_update_ = elapsed;
  // Assumes a steady pace: 10 seconds at 25 of 100 gives 40 seconds in all. Update never passes
  // zero for v, so the division is defined.
  const int estimate =
      static_cast<int>(static_cast<double>(elapsed) * scale_.range / static_cast<double>(v));
  // The counter's sign is the direction and its size the length of the run. An equal estimate or a
  // change of direction resets it to 0, so a new run starts counting at the following estimate.
  if (estimate > displayed_estimate_ && delay_counter_ >= 0) {
    ++delay_counter_;
  } else if (estimate < displayed_estimate_ && delay_counter_ <= 0) {
    --delay_counter_;
  } else {
    delay_counter_ = 0;
  }
  const long shown = displayed_estimate_;
  // Besides a full run, the new estimate is taken at once at the end of the range, when elapsed
  // time has overtaken the shown estimate, and during the first three seconds.
  if (delay_counter_ >= kDelayCount || delay_counter_ <= -kDelayCount || v == scale_.range ||
      static_cast<long>(elapsed) > shown || (elapsed >= 1 && elapsed <= 3)) {
    displayed_estimate_ = estimate;
    delay_counter_ = 0;
  }
  SetTimeLabel(TimeRow::kElapsed, static_cast<long>(elapsed));
  SetTimeLabel(TimeRow::kEstimated, displayed_estimate_);
  SetTimeLabel(TimeRow::kRemaining,
               std::max(0L, static_cast<long>(displayed_estimate_) - static_cast<long>(elapsed)));
}

bool ProgressPresenter::Update(int value, const wxString& message, bool* skip) {
  // A value outside the gauge's range would trip the gauge; over the maximum counts as done.
  if (HasGauge()) value = std::clamp(value, 0, maximum_);
  // Integer division can reach the end slightly early: with maximum 100,001 the factor is 2 and
  // the range 50,000, so 100,000 already finishes.
  const int v = value / scale_.factor;
  if (HasGauge()) view_.SetGaugeValue(v);
  ApplyMessage(message);
  if ((style_ & kProgressPercentage) && v != 0) {
    view_.SetPercentText(wxString::Format(_("%d%% completed."), v));
  }
  if (HasTimeRows() && v != 0) UpdateTimes(v);
  if (v != scale_.range) return AfterUpdate(skip);

  // Further updates at the end stop here, so the dialog is not hidden or run modally a second
  // time.
  if (state_ == kFinished) return true;
  // Must be set before RunModal: OnCancel and OnClose allow default closing only in this state.
  state_ = kFinished;
  if (style_ & kProgressAutoHide) {
    view_.RestoreDisabledWindows();
    view_.HideDialog();
  } else {
    if (style_ & kProgressCanAbort) {
      view_.EnableCancel(true);
      view_.SetCancelLabel(_("Close"));
    }
    if (style_ & kProgressCanSkip) view_.EnableSkip(false);
    view_.EnableCloseBox(true);
    if (message.empty()) view_.SetMessageText(_("Done."));
    view_.ProcessPendingEvents();
    view_.RunModal();
  }
  view_.Repaint();
  return true;
}

bool ProgressPresenter::Pulse(const wxString& message, bool* skip) {
  if (HasGauge()) view_.PulseGauge();
  ApplyMessage(message);
  if (HasTimeRows()) {
    SetTimeLabel(TimeRow::kElapsed, std::max(0L, NowSeconds() - start_time_));
    // A pulse carries no position to extrapolate from, so both rows show "Unknown".
    SetTimeLabel(TimeRow::kEstimated, -1);
    SetTimeLabel(TimeRow::kRemaining, -1);
  }
  return AfterUpdate(skip);
}

bool ProgressPresenter::AfterUpdate(bool* skip) {
  // Handlers run by this call may cancel or request a skip, so both are examined only afterwards.
  view_.ProcessPendingEvents();
  view_.Repaint();
  // A skip is delivered once. It stays pending while the caller passes null or a flag that is
  // already true; delivery enables the button again.
  if (skip_request_ && skip != nullptr && !*skip) {
    *skip = true;
    skip_request_ = false;
    view_.EnableSkip(true);
  }
  return state_ != kCancelled;
}

bool ProgressPresenter::OnCancel() {
  if (state_ == kFinished) return true;
  // A dialog without a Cancel button cannot be cancelled by a stray cancel command.
  if (state_ == kNotCancellable) return false;
  state_ = kCancelled;
  if (style_ & kProgressCanAbort) view_.EnableCancel(false);
  if (style_ & kProgressCanSkip) view_.EnableSkip(false);
  return false;
}

void ProgressPresenter::OnSkip() {
  if (style_ & kProgressCanSkip) view_.EnableSkip(false);
  skip_request_ = true;
}

ProgressPresenter::CloseAction ProgressPresenter::OnClose() {
  if (state_ == kNotCancellable) return CloseAction::kVeto;
  if (state_ == kFinished) return CloseAction::kDefault;
  OnCancel();
  return CloseAction::kCancelled;
}

}  // namespace VQ::Widgets
