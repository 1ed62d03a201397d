/*
 * Drives real windows from tests: it pumps the event loop, shows and destroys windows, sends mouse
 * input, and turns drawn content into images that can be compared or saved. ShowAndWait and
 * SnapshotWindow wait through PumpUntil, so events keep flowing until their condition holds or
 * time runs out. The timer classes at the end act while a modal dialog or a drag blocks the test's
 * own code; their callbacks capture the object, so their destructors stop the timers.
 */
#include "support/gui.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>

namespace VQ::Test {

void PumpPending() {
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
    // Bounded: idle handlers may keep asking for more.
    for (int i = 0; i < 1000 && loop->Pending(); ++i) loop->Dispatch();
  }
  if (wxTheApp) {
    wxTheApp->ProcessPendingEvents();
    // Idle processing is also when wxWidgets deletes the windows that Destroy has only marked.
    wxTheApp->ProcessIdle();
  }
}

// The condition is tested before the deadline, so even 0 ms gives one pump and one test.
bool PumpUntil(const std::function<bool()>& pred, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    PumpPending();
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Waits for the next event (a timer, input, a wake-up) at most 10 ms.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->DispatchTimeout(10);
  }
}

bool ShowAndWait(wxWindow* window, int ms) {
  // Read before Show, because the display may move the window as it appears.
  const wxPoint wanted = window->GetPosition();
  window->Show();
  window->Raise();
  // A shown window the display put elsewhere (a late placement of its own) is asked again for
  // its position, so the wait ends on the window's state, not on the display's timing.
  return PumpUntil(
      [&] {
        if (!window->IsShownOnScreen()) return false;
        if (window->GetScreenPosition() == wanted) return true;
        if (window->IsTopLevel()) window->Move(wanted);
        return false;
      },
      ms);
}

namespace {
// A destroyed top-level window lives on until idle time and can still receive events. So each
// handler in the chain of the window and of its descendants is switched off, pushed handlers
// included.
void StopHandlingEvents(wxWindow* window) {
  for (wxWindow* child : window->GetChildren()) StopHandlingEvents(child);
  for (wxEvtHandler* h = window->GetEventHandler(); h; h = h->GetNextHandler()) {
    h->SetEvtHandlerEnabled(false);
  }
}
}  // namespace

void DestroyTestWindow(wxWindow* window) {
  if (!window) return;
  StopHandlingEvents(window);
  // Comes after the handlers are off, so the events that hiding causes run none of the window's
  // code.
  window->Hide();
  window->Destroy();
}

wxFrame* MakeTestFrame(const wxString& title, const wxSize& client, const wxPoint& position) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, title, position, wxDefaultSize);
  // Sets the area inside the decorations, so drawing tests get exactly the size they asked for.
  frame->SetClientSize(client);
  return frame;
}

void FrameTest::SetUp() {
  frame_.reset(MakeTestFrame(title_, client_));
  ASSERT_TRUE(ShowAndWait(frame_.get())) << "the frame never showed";
}

void FrameTest::TearDown() {
  frame_.reset();
  // Gives a deferred deletion its idle time before the next test begins.
  PumpPending();
}

wxImage PaintToImage(const wxSize& size, const std::function<void(wxDC&)>& paint,
                     const wxColour& background) {
  wxBitmap bitmap(size, 24);
  {
    // The inner block ends the DC, and so releases the bitmap, before ConvertToImage reads it.
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    paint(dc);
  }
  return bitmap.ConvertToImage();
}

wxColour PixelAt(const wxImage& image, int x, int y) {
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

wxBitmap SolidBitmap(int width, int height, const wxColour& colour) {
  wxImage image(width, height);
  image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
  return wxBitmap(image);
}

wxImage SolidImage(int width, int height, const wxColour& colour) {
  wxImage image(width, height);
  image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
  return image;
}

// Compares only the area both images share. The box includes both corner pixels: differences at
// (2, 3) and (5, 3) give x 2, y 3, width 4, height 1. With no difference, right keeps its -1 and
// the result is an empty rectangle.
wxRect DifferenceBox(const wxImage& a, const wxImage& b) {
  int left = a.GetWidth(), top = a.GetHeight(), right = -1, bottom = -1;
  for (int y = 0; y < std::min(a.GetHeight(), b.GetHeight()); ++y) {
    for (int x = 0; x < std::min(a.GetWidth(), b.GetWidth()); ++x) {
      if (PixelAt(a, x, y) == PixelAt(b, x, y)) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return wxRect();
  return wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

std::string ColourText(const wxColour& colour) {
  std::ostringstream s;
  s << '(' << int(colour.Red()) << ", " << int(colour.Green()) << ", " << int(colour.Blue())
    << ')';
  return s.str();
}

// Hands the event straight to the window's handlers, which have run when this returns. The real
// pointer does not move, and the point is in client coordinates.
void SendMouse(wxWindow* window, wxEventType type, const wxPoint& point, bool left_down) {
  wxMouseEvent event(type);
  event.SetPosition(point);
  event.SetEventObject(window);
  event.SetId(window->GetId());
  event.m_leftDown = left_down;
  window->GetEventHandler()->ProcessEvent(event);
}

wxPoint ClientCentre(const wxWindow* window) {
  const wxSize size = window->GetClientSize();
  return {size.x / 2, size.y / 2};
}

// Unlike SendMouse, this goes through the display: the pointer really moves, which is why the
// client point is turned into a screen point.
void SimulateClick(wxWindow* window, const wxPoint& point) {
  wxUIActionSimulator sim;
  // The display keeps the order of simulated input, so no wait is needed between the steps.
  sim.MouseMove(window->ClientToScreen(point));
  PumpPending();
  sim.MouseClick();
  PumpPending();
}

std::string TestOutputDir() {
  const char* env = std::getenv("VQ_TEST_OUTPUT");
  // An empty variable counts as unset, and both fall back to a folder below the current directory.
  const wxString dir = (env && *env) ? wxString::FromUTF8(env)
                                     : wxFileName::GetCwd() + wxFILE_SEP_PATH + "test-output";
  if (!wxFileName::DirExists(dir)) wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  return dir.utf8_string();
}

// An empty result means that nothing was saved, whether the image was invalid or the write failed.
std::string SavePng(const wxImage& image, const std::string& name) {
  if (!image.IsOk()) return {};
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
  const std::string path = TestOutputDir() + "/" + name + ".png";
  return image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG) ? path : std::string();
}

std::string SavePng(const wxBitmap& bitmap, const std::string& name) {
  return bitmap.IsOk() ? SavePng(bitmap.ConvertToImage(), name) : std::string();
}

namespace {

// Notes the window's next paint event.
class PaintWatcher : public wxEvtHandler {
 public:
  bool painted = false;

 private:
  void OnPaint(wxPaintEvent& event) {
    painted = true;
    // Lets the event go on to the window's own handler; without it the window would not draw
    // itself.
    event.Skip();
  }
  wxDECLARE_EVENT_TABLE();
};

wxBEGIN_EVENT_TABLE(PaintWatcher, wxEvtHandler)
  EVT_PAINT(PaintWatcher::OnPaint)
wxEND_EVENT_TABLE()

}  // namespace

wxImage SnapshotWindow(wxWindow* window) {
  if (!window || !window->IsShownOnScreen()) return wxImage();
  const wxSize size = window->GetClientSize();
  if (size.x <= 0 || size.y <= 0) return wxImage();
  // Have the window drawn anew, and wait for that, so the picture is not an older frame.
  PaintWatcher watcher;
  // The watcher is on the stack, so it has to be popped before this function returns.
  // PopEventHandler leaves it undeleted by default.
  window->PushEventHandler(&watcher);
  window->Refresh();
  // The outcome is not tested: if no paint comes within 2 s, the picture shows what the window
  // holds by then.
  PumpUntil([&] { return watcher.painted; }, 2000);
  window->PopEventHandler();
  PumpPending();
  // Read from the window itself: reads of the whole screen may return stale pixels here.
  wxBitmap bitmap(size, 24);
  {
    wxMemoryDC dc(bitmap);
    wxClientDC source(window);
    dc.Blit(0, 0, size.x, size.y, &source, 0, 0);
  }
  return bitmap.ConvertToImage();
}

std::string SaveWindowPng(wxWindow* window, const std::string& name) {
  return SavePng(SnapshotWindow(window), name);
}

SnapshotOnFailure::SnapshotOnFailure(wxWindow* window, std::string name)
    : window_(window), name_(std::move(name)) {}

// The picture is taken on leaving the scope, so declare this object after the window's owner; it
// is then destroyed first, while the window still exists.
SnapshotOnFailure::~SnapshotOnFailure() {
  if (!::testing::Test::HasFailure()) return;
  const std::string path = SaveWindowPng(window_, name_ + "-failed");
  if (!path.empty()) std::fprintf(stderr, "window snapshot: %s\n", path.c_str());
}

DoWhen::DoWhen(std::function<bool()> pred, std::function<void()> action, int poll_ms)
    : pred_(std::move(pred)), action_(std::move(action)) {
  timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (done_ || !pred_()) return;
    // Set before the action runs: an action that opens a modal dialog starts a nested event loop,
    // where another tick would otherwise run it again.
    done_ = true;
    timer_.Stop();
    action_();
  });
  timer_.Start(poll_ms);
}

DoWhen::~DoWhen() { timer_.Stop(); }

// Two one-shot timers take turns. A step that starts a drag may stay inside its tick until the
// drag ends; the other timer then fires in the nested loop and runs the following steps, among
// them the one that ends the drag.
PointerSteps::PointerSteps(std::vector<std::function<void()>> steps, int ms)
    : steps_(std::move(steps)), ms_(ms) {
  for (int t = 0; t < 2; ++t) timers_[t].Bind(wxEVT_TIMER, [this, t](wxTimerEvent&) { Tick(t); });
  timers_[0].StartOnce(ms_);
}

PointerSteps::~PointerSteps() {
  timers_[0].Stop();
  timers_[1].Stop();
}

void PointerSteps::Tick(int which) {
  timers_[1 - which].StartOnce(ms_);  // first: this step may not return until a drag ends
  if (next_ < steps_.size()) {
    // The index moves on before the step is called, so a tick nested in this step takes the next
    // one and not the same again.
    steps_[next_++]();
    return;
  }
  // Once the steps are used up, the ticks go on as a rescue for a drag that never ended. Each 15th
  // releases the button, and from the 45th on Escape is sent as well: with 20 ms ticks, after
  // about 300 ms and 900 ms.
  if (++idle_ % 15 != 0) return;
  wxUIActionSimulator sim;
  sim.MouseUp();
  if (idle_ >= 45) sim.Char(WXK_ESCAPE);
}

// Keeps a forgotten dialog from blocking the whole run: ending it lets ShowModal return, and the
// test goes on with a failure recorded. The time is captured by value, as the callback outlives
// the constructor.
ModalWatchdog::ModalWatchdog(wxDialog* dialog, int ms) : dialog_(dialog) {
  timer_.Bind(wxEVT_TIMER, [this, ms](wxTimerEvent&) {
    if (!dialog_ || !dialog_->IsModal()) return;
    ADD_FAILURE() << "dialog still modal after " << ms << " ms; ended by the test";
    dialog_->EndModal(wxID_CANCEL);
  });
  timer_.StartOnce(ms);
}

ModalWatchdog::~ModalWatchdog() { timer_.Stop(); }

}  // namespace VQ::Test
