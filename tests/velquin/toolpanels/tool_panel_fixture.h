#pragma once
// The tool panels' test ground: the panel fixture's frame with a tool bar (the owner's parent,
// standing in for the panorama image panel) holding a real toggle button that owns the panel
// under test; the frame is the application's top window. Every tool panel event that reaches
// the tool bar is recorded with what the panel showed when it arrived.
#include <wx/panel.h>

#include <functional>
#include <vector>

#include "support/panel_fixture.h"
#include "velquin/toolpanels/tool_panel_base.h"
#include "vqwidgets/controls/custom_button.h"

namespace VQ::Test {

struct ToolEvent {
  wxEventType type = wxEVT_NULL;
  int id = 0;
  int value = 0;   // GetInt()
  long extra = 0;  // GetExtraLong()
  wxObject* sender = nullptr;
  bool sender_shown = false;  // the sending panel was shown when the event arrived
};

class ToolPanelTest : public PanelTest {
 protected:
  // The owner's id, one of the panorama image panel's tool buttons.
  static constexpr int kOwnerId = 9;

  void SetUp() override;
  void TearDown() override;

  wxPanel* bar() const { return bar_; }
  VQ::Widgets::wxCustomButton* owner() const { return owner_; }
  std::vector<ToolEvent>& events() { return events_; }
  std::vector<ToolEvent> EventsOf(wxEventType type) const;
  // Control events (text, slider, radio, button) of the panel that reached the tool bar.
  int leaked() const { return leaked_; }
  // Called as each recorded event arrives.
  std::function<void(const ToolEvent&)> on_event;

  // Shows the panel the way the panorama image panel opens a tool (offsetY = the button's
  // height + 6) and waits until it stands where GetShowPosition says.
  template <class P>
  P* Open(P* panel) {
    panel->SetOffsetY(owner_->GetSize().GetHeight() + 6);
    OpenShown(panel);
    return panel;
  }
  bool OpenShown(ToolPanelBase* panel);
  // Lets queued events arrive.
  void Settle();

 private:
  void Record(wxCommandEvent& event);

  wxWindow* previous_top_ = nullptr;
  wxPanel* bar_ = nullptr;
  VQ::Widgets::wxCustomButton* owner_ = nullptr;
  std::vector<ToolEvent> events_;
  int leaked_ = 0;
};

}  // namespace VQ::Test
