/*
 * Joins a range box, a slider and an "Apply" button to a ValueBox that keeps the two controls
 * equal. Each slider or text event goes to the ValueBox first, and its result is then copied into
 * range_, the variable the box's validator is bound to. Only the button posts an event.
 */
#include "velquin/toolpanels/seam_tool_panel.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include "velquin/toolpanels/tool_panel_events.h"
#include "velquin/toolpanels/tool_panel_ids.h"

namespace Ids = velquin::SeamToolIds;

wxBEGIN_EVENT_TABLE(SeamToolPanel, ToolPanelBase)
  EVT_SLIDER(Ids::kRangeSlider, SeamToolPanel::OnRangeSlider)
  EVT_TEXT(Ids::kRangeBox, SeamToolPanel::OnRangeText)
  EVT_BUTTON(Ids::kApply, SeamToolPanel::OnApply)
wxEND_EVENT_TABLE()

SeamToolPanel::SeamToolPanel(wxWindow* owner) {
  // The box sits on the content panel, not directly on the dialog, so the validator transfer has
  // to descend into nested windows to reach it.
  SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
  Create(owner, _("Seam Adjustment"));
}

void SeamToolPanel::CreateControls(wxPanel* content) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  content->SetSizer(top);
  top->AddSpacer(10);

  wxIntegerValidator<int> digits(&range_);
  digits.SetRange(0, 100);
  controls_.Build(content, top,
                  {_("Affect Range:"), Ids::kRangeBox, wxString::Format("%d", range_), "100",
                   Ids::kRangeSlider, 0, 100, range_},
                  digits);
  top->AddSpacer(10);

  auto* apply = new wxButton(content, Ids::kApply, _("Apply"), wxDefaultPosition, wxDefaultSize,
                             wxBORDER_NONE, wxDefaultValidator, "button");
  apply->SetToolTip(_("SeamAdjust_ApplyBtn_Tooltip"));
  top->Add(apply, 0, wxRIGHT | wxALIGN_RIGHT, 10);
  top->AddSpacer(10);
  top->SetSizeHints(content);

  // Focus events do not travel up to parent windows, so an event table entry on the dialog would
  // not see this one; it is bound on the box itself.
  controls_.box()->Bind(wxEVT_KILL_FOCUS, &SeamToolPanel::OnRangeKillFocus, this);
}

void SeamToolPanel::OnRangeSlider(wxCommandEvent&) {
  value_.SliderMoved();
  range_ = static_cast<int>(value_.EventValue());
}

void SeamToolPanel::OnRangeText(wxCommandEvent& event) {
  value_.TextEdited();
  range_ = static_cast<int>(value_.EventValue());
  event.Skip();
}

void SeamToolPanel::OnRangeKillFocus(wxFocusEvent& event) {
  value_.FocusLost();
  event.Skip();
}

void SeamToolPanel::OnApply(wxCommandEvent&) {
  wxCommandEvent apply(vqEVT_SEAM_ADJUST_APPLY, 0);
  // While the box is empty or holds only "-", the slider still stands at the last accepted number,
  // and that is what gets applied.
  apply.SetInt(controls_.slider()->GetValue());
  PostToParentWindow(apply);
}
