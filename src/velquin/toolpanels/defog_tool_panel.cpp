/*
 * Edits one whole number through a text box and a slider that a ValueBox keeps together. Opening
 * relies on the inherited transfer, which fills the box from degree_ through its validator. User
 * input passes through value_ first, then degree_ takes the result; SendDegree, reached through
 * the callback in controls_, posts it to the parent window.
 */
#include "velquin/toolpanels/defog_tool_panel.h"

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include "velquin/toolpanels/tool_panel_events.h"
#include "velquin/toolpanels/tool_panel_ids.h"

namespace Ids = velquin::DefogToolIds;

wxBEGIN_EVENT_TABLE(DefogToolPanel, ToolPanelBase)
  EVT_SLIDER(Ids::kDegreeSlider, DefogToolPanel::OnDegreeSlider)
  EVT_TEXT(Ids::kDegreeBox, DefogToolPanel::OnDegreeText)
wxEND_EVENT_TABLE()

DefogToolPanel::DefogToolPanel(wxWindow* owner) {
  // Lets the transfer reach the box, which is a child of the content panel and not of this window.
  SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
  Create(owner, _("Defog"));
}

void DefogToolPanel::CreateControls(wxPanel* content) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  content->SetSizer(top);
  top->AddSpacer(10);

  wxIntegerValidator<int> digits(&degree_);
  digits.SetRange(0, 100);
  controls_.Build(content, top,
                  {_("Defog Degree:"), Ids::kDegreeBox, "0", "100", Ids::kDegreeSlider, 0, 100, 0},
                  digits);
  top->AddSpacer(10);
  top->SetSizeHints(content);

  controls_.box()->Bind(wxEVT_KILL_FOCUS, &DefogToolPanel::OnTextKillFocus, this);
}

void DefogToolPanel::OnDegreeSlider(wxCommandEvent&) {
  value_.SliderMoved();
  // The getter reads degree_, so it has to be refreshed after each move.
  degree_ = static_cast<int>(value_.EventValue());
}

void DefogToolPanel::OnDegreeText(wxCommandEvent& event) {
  value_.TextEdited();
  degree_ = static_cast<int>(value_.EventValue());
  event.Skip();
}

void DefogToolPanel::OnTextKillFocus(wxFocusEvent& event) {
  value_.FocusLost();
  // The native control must also see the focus loss.
  event.Skip();
}

void DefogToolPanel::SendDegree(long degree) {
  wxCommandEvent changed(vqEVT_DEFOG_CHANGED, 0);
  // With a single value to report, the int carries the degree itself.
  changed.SetInt(static_cast<int>(degree));
  PostToParentWindow(changed);
}
