#pragma once
// Helpers of the GUI test programs (they start through vq_gui_test_main, with one wxApp per
// program and the tests running inside its event loop under Xvfb).
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/frame.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxDC;

namespace VQ::Test {

// Runs the event loop (queued events, timers, idle handling, input) until `pred` holds or `ms`
// pass. Unlike WaitFor, timers fire here.
bool PumpUntil(const std::function<bool()>& pred, int ms = 5000);
// Handles what is queued now, without waiting.
void PumpPending();

// Deletes a window through the GUI library (top-level windows go at the next idle time).
// Until then the window and its children handle no events: their handlers often capture the
// test's locals, which are gone by then (a focus change would call them).
void DestroyTestWindow(wxWindow* window);
struct WindowDestroyer {
  void operator()(wxWindow* window) const { DestroyTestWindow(window); }
};
template <class W>
using WindowPtr = std::unique_ptr<W, WindowDestroyer>;

// A fixture with one frame; SetUp shows it, TearDown destroys it (and lets the deletion run).
class FrameTest : public ::testing::Test {
 protected:
  explicit FrameTest(wxSize client = wxSize(600, 400), wxString title = "Velquin")
      : client_(client), title_(std::move(title)) {}
  void SetUp() override;
  void TearDown() override;
  wxFrame* frame() const { return frame_.get(); }

 private:
  wxSize client_;
  wxString title_;
  WindowPtr<wxFrame> frame_;
};

// Shows a top-level window and waits until it is on screen where it was put. A first map
// of a dialog can take seconds on a busy machine, hence the long deadline.
bool ShowAndWait(wxWindow* window, int ms = 20000);
// A frame with a client area of `client` pixels at `position` (not shown yet).
wxFrame* MakeTestFrame(const wxString& title, const wxSize& client,
                       const wxPoint& position = wxPoint(40, 40));

// Paints with `paint` into a memory bitmap of `size` cleared to `background`; the pixels.
wxImage PaintToImage(const wxSize& size, const std::function<void(wxDC&)>& paint,
                     const wxColour& background = *wxWHITE);
wxColour PixelAt(const wxImage& image, int x, int y);
// A w x h bitmap of one colour.
wxBitmap SolidBitmap(int width, int height, const wxColour& colour);
// A w x h picture of one colour.
wxImage SolidImage(int width, int height, const wxColour& colour);
// The smallest rectangle holding every pixel where two pictures of one size differ (empty when
// they are equal).
wxRect DifferenceBox(const wxImage& a, const wxImage& b);
// "(r, g, b)" for failure messages.
std::string ColourText(const wxColour& colour);

// Sends a mouse event of `type` at `point` (client coordinates) to the window's handler, as the
// GUI library would; `left_down` marks the left button as held.
void SendMouse(wxWindow* window, wxEventType type, const wxPoint& point, bool left_down = false);
// The middle of the window's client area (client coordinates).
wxPoint ClientCentre(const wxWindow* window);
// Moves the real pointer to `point` of the window and clicks the left button (through the
// input simulator), handling what has arrived after each step; wait for the effect with
// PumpUntil.
void SimulateClick(wxWindow* window, const wxPoint& point);

// The windows the display keeps above the others, outside the window manager's care, shown or
// not: menus, tooltips, the icon of a drag. The icon of a refused drop slides back to where the
// drag started after the drop, for half a second, and leaves its pixels where a later test's
// window may read them: a drag test waits until the list is as it was before the drag.
std::vector<unsigned long> PopupWindows();

// Folder for pictures the tests leave behind: $VQ_TEST_OUTPUT, else "test-output" under the
// working folder (the test's build folder under CTest); created on demand.
std::string TestOutputDir();
// Saves <output>/<name>.png; the path, or "" when it cannot be written.
std::string SavePng(const wxImage& image, const std::string& name);
std::string SavePng(const wxBitmap& bitmap, const std::string& name);
// What the window's client area shows on screen.
wxImage SnapshotWindow(wxWindow* window);
std::string SaveWindowPng(wxWindow* window, const std::string& name);

// Saves a snapshot of the window as <name>-failed.png when the running test has failed by the
// time the guard goes out of scope (declare it after the window's owner).
class SnapshotOnFailure {
 public:
  SnapshotOnFailure(wxWindow* window, std::string name);
  ~SnapshotOnFailure();
  SnapshotOnFailure(const SnapshotOnFailure&) = delete;
  SnapshotOnFailure& operator=(const SnapshotOnFailure&) = delete;

 private:
  wxWindow* window_;
  std::string name_;
};

// Runs `action` once, from the event loop, as soon as `pred` holds (polled every `poll_ms`):
// for steps that must happen inside a modal loop the test itself is blocked in.
class DoWhen {
 public:
  DoWhen(std::function<bool()> pred, std::function<void()> action, int poll_ms = 10);
  ~DoWhen();
  DoWhen(const DoWhen&) = delete;
  DoWhen& operator=(const DoWhen&) = delete;
  bool done() const { return done_; }

 private:
  std::function<bool()> pred_;
  std::function<void()> action_;
  wxTimer timer_;
  bool done_ = false;
};

// Plays a pointer gesture from timers, one step every `ms`, for drags: the platform's drag
// loop runs inside the control's mouse handler, so input must keep coming from the event loop.
// A step may start that loop from inside its own timer callback, which then cannot fire again;
// two one-shot timers take turns, each arming the other before its step, so the gesture goes
// on. After the last step the button is released again every 15 ticks, and from the third
// time on Escape is pressed too: a drag that missed its release (it can reach the display
// before the drag loop starts on a loaded machine) ends, and the test fails instead of hanging.
class PointerSteps {
 public:
  PointerSteps(std::vector<std::function<void()>> steps, int ms);
  ~PointerSteps();
  PointerSteps(const PointerSteps&) = delete;
  PointerSteps& operator=(const PointerSteps&) = delete;
  bool done() const { return next_ == steps_.size(); }

 private:
  void Tick(int which);

  std::vector<std::function<void()>> steps_;
  std::size_t next_ = 0;
  int idle_ = 0;
  int ms_;
  wxTimer timers_[2];
};

// Ends a dialog that is still modal after `ms` and fails the running test, so that a broken
// close path cannot hang the test program. A dialog destroyed before then is left alone.
class ModalWatchdog {
 public:
  ModalWatchdog(wxDialog* dialog, int ms = 10000);
  ~ModalWatchdog();
  ModalWatchdog(const ModalWatchdog&) = delete;
  ModalWatchdog& operator=(const ModalWatchdog&) = delete;

 private:
  wxWeakRef<wxDialog> dialog_;
  wxTimer timer_;
};

}  // namespace VQ::Test
