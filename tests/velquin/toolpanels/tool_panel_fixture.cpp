/*
 * Builds a tool bar with one real toggle button in the base fixture's frame and turns the command
 * events that reach the bar into data a test can read. SetUp makes the frame the top window, binds
 * the bar and waits for the button to appear; from then on Record copies tool events into a list,
 * while control events only raise a counter. OpenShown and Settle run the event loop, so that
 * posted events arrive before a test looks at them.
 */
#include "tool_panel_fixture.h"

#include <wx/app.h>
#include <wx/sizer.h>

#include "velquin/toolpanels/tool_panel_events.h"

namespace VQ::Test {

void ToolPanelTest::SetUp() {
  PanelTest::SetUp();
  // A fatal failure in the base SetUp only ends that function, so it is checked before frame() is
  // used.
  if (HasFatalFailure()) return;
  previous_top_ = wxTheApp->GetTopWindow();
  wxTheApp->SetTopWindow(frame());
  bar_ = Host<wxPanel>();
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  bar_->SetSizer(row);
  row->AddStretchSpacer(1);
  owner_ = new VQ::Widgets::wxCustomButton(bar_, kOwnerId,
                                           SolidBitmap(20, 20, wxColour(60, 120, 200)),
                                           wxDefaultPosition, wxSize(30, 28),
                                           VQ::Widgets::vqCB_TOGGLE);
  row->Add(owner_, 0, wxALL, 60);
  bar_->Layout();
  // Built here: the types are registered during static initialisation.
  const wxEventType tool_events[] = {vqEVT_TOOLPANEL_COLLAPSED, vqEVT_SEAM_ADJUST_APPLY,
                                     vqEVT_EXPOSURE_CONTRAST_MODE,
                                     vqEVT_EXPOSURE_CONTRAST_CHANGED, vqEVT_DEFOG_CHANGED};
  const wxEventType control_events[] = {wxEVT_TEXT, wxEVT_SLIDER, wxEVT_RADIOBUTTON,
                                        wxEVT_BUTTON, vqEVT_CUSTOMBUTTON_CLICKED};
  for (wxEventType type : tool_events) {
    bar_->Bind(wxEventTypeTag<wxCommandEvent>(type), &ToolPanelTest::Record, this);
  }
  for (wxEventType type : control_events) {
    bar_->Bind(wxEventTypeTag<wxCommandEvent>(type), [this](wxCommandEvent& e) {
      // The owner sits on the bar, so its own clicks are expected here and not counted.
      if (e.GetEventObject() != owner_) ++leaked_;
      e.Skip();
    });
  }
  PumpUntil([this] { return owner_->IsShownOnScreen(); });
}

void ToolPanelTest::TearDown() {
  // A test's handler may capture its locals by reference, and those are gone once the test body
  // has ended.
  on_event = nullptr;
  wxTheApp->SetTopWindow(previous_top_);
  PanelTest::TearDown();
}

void ToolPanelTest::Record(wxCommandEvent& event) {
  ToolEvent e;
  e.type = event.GetEventType();
  e.id = event.GetId();
  e.value = event.GetInt();
  e.extra = event.GetExtraLong();
  e.sender = event.GetEventObject();
  // A sender that is null or no window leaves sender_shown false.
  if (auto* panel = dynamic_cast<wxWindow*>(e.sender)) e.sender_shown = panel->IsShown();
  events_.push_back(e);
  if (on_event) on_event(e);
}

std::vector<ToolEvent> ToolPanelTest::EventsOf(wxEventType type) const {
  std::vector<ToolEvent> out;
  for (const ToolEvent& e : events_) {
    if (e.type == type) out.push_back(e);
  }
  return out;
}

bool ToolPanelTest::OpenShown(ToolPanelBase* panel) {
  panel->Show();
  return PumpUntil([panel] {
    return panel->IsShownOnScreen() && panel->GetScreenPosition() == panel->GetShowPosition();
  });
}

void ToolPanelTest::Settle() {
  PumpPending();
  // The second pass is for events queued by handlers that ran in the first.
  PumpPending();
}

}  // namespace VQ::Test
