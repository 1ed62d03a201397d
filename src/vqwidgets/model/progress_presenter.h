#pragma once
// The progress dialog's rules apart from its windows: gauge scaling, the state machine, the
// smoothed time estimate and the button and close decisions. The dialog implements
// ProgressView and forwards Update, Pulse and its button and close handlers here.
// GUI thread only.
#include <wx/string.h>

#include "platform/clock.h"

namespace VQ::Widgets {

// Style bits of the progress dialog (the last constructor argument).
enum ProgressStyle : int {
  kProgressCanAbort = 0x001,
  kProgressAppModal = 0x002,
  kProgressAutoHide = 0x004,
  kProgressElapsedTime = 0x008,
  kProgressEstimatedTime = 0x010,
  kProgressSmooth = 0x020,
  kProgressRemainingTime = 0x040,
  kProgressCanSkip = 0x080,
  kProgressPercentage = 0x100,
};

enum class TimeRow { kElapsed, kEstimated, kRemaining };

// What the presenter does to the dialog. Calls for a control the style leaves out are never
// made.
class ProgressView {
 public:
  virtual ~ProgressView() = default;
  virtual void SetGaugeValue(int value) = 0;
  virtual void PulseGauge() = 0;
  virtual wxString GetMessageText() const = 0;
  virtual void SetMessageText(const wxString& text) = 0;
  virtual void SetPercentText(const wxString& text) = 0;
  // Rewrites the row's value only when the text differs.
  virtual void SetTimeText(TimeRow row, const wxString& text) = 0;
  virtual void EnableCancel(bool enable) = 0;
  virtual void SetCancelLabel(const wxString& label) = 0;
  virtual void EnableSkip(bool enable) = 0;
  virtual void EnableCloseBox(bool enable) = 0;
  // Lets queued input and paint events reach the dialog while its caller is busy.
  virtual void ProcessPendingEvents() = 0;
  virtual void Repaint() = 0;
  virtual void RestoreDisabledWindows() = 0;
  virtual void HideDialog() = 0;
  // Shows the finished dialog modally; returns when the user has closed it.
  virtual void RunModal() = 0;
};

// The gauge shows value / factor over `range`, so that the range never exceeds 65,536.
struct ProgressScale {
  int factor;
  int range;
};
ProgressScale ScaleForMaximum(int maximum);

// "H:MM:SS"; -1 gives "Unknown".
wxString FormatProgressTime(long seconds);

// The dialog's client size from the accumulated control heights and the message's width.
struct ProgressClientSize {
  int width;
  int height;
};
ProgressClientSize ProgressDialogClientSize(int accumulated_height, int message_width);

class ProgressPresenter {
 public:
  enum State { kNotCancellable = -1, kCancelled = 0, kRunning = 1, kFinished = 2 };
  enum class CloseAction { kVeto, kDefault, kCancelled };

  // `clock` null: the system clock.
  ProgressPresenter(ProgressView& view, int maximum, int style,
                    const VQ::Platform::Clock* clock = nullptr);

  // The last step of construction: takes the start time and shows 0:00:00 as elapsed.
  void Start();

  // false once the user cancelled. At the maximum it finishes the dialog (hides it, or runs it
  // modally as "Done." until closed) and returns true.
  bool Update(int value, const wxString& message, bool* skip);
  bool Pulse(const wxString& message, bool* skip);

  // Cancel button: true lets the dialog's default handling end the finished dialog.
  bool OnCancel();
  void OnSkip();
  CloseAction OnClose();

  State state() const { return state_; }
  int style() const { return style_; }
  const ProgressScale& scale() const { return scale_; }
  bool HasGauge() const { return maximum_ >= 1; }
  bool HasTimeRows() const;
  bool HasRow(TimeRow row) const;

 private:
  long NowSeconds() const;
  void ApplyMessage(const wxString& message);
  void UpdateTimes(int v);
  void SetTimeLabel(TimeRow row, long seconds);
  bool AfterUpdate(bool* skip);

  ProgressView& view_;
  const VQ::Platform::Clock& clock_;
  int maximum_;
  int style_;
  ProgressScale scale_;
  State state_;
  bool skip_request_ = false;
  long start_time_ = 0;
  unsigned long last_time_update_ = 0;
  int delay_counter_ = 0;
  int displayed_estimate_ = 0;
};

}  // namespace VQ::Widgets
