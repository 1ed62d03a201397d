#include "velquin/toolpanels/defog_tool_panel.h"

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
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
  SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
  Create(owner, _("Defog"));
}

void DefogToolPanel::CreateControls(wxPanel* content) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  content->SetSizer(top);
  top->AddSpacer(10);

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  top->Add(row, 0, wxEXPAND);
  row->Add(new wxStaticText(content, wxID_STATIC, _("Defog Degree:")), 0,
           wxLEFT | wxALIGN_CENTER_VERTICAL, 10);
  row->AddStretchSpacer(1);
  wxIntegerValidator<int> digits(&degree_);
  digits.SetRange(0, 100);
  box_ = new wxTextCtrl(content, Ids::kDegreeBox, "0", wxDefaultPosition, wxSize(40, -1), 0,
                        digits);
  velquin::FitNumberBox(box_, "100");
  row->Add(box_, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 10);

  slider_ = new wxSlider(content, Ids::kDegreeSlider, 0, 0, 100, wxDefaultPosition,
                         wxSize(200, -1), wxSL_HORIZONTAL);
  slider_->SetPageSize(1);
  top->Add(slider_, 0, wxALL, 0);
  top->AddSpacer(10);
  top->SetSizeHints(content);

  controls_.Attach(box_, slider_);
  box_->Bind(wxEVT_KILL_FOCUS, &DefogToolPanel::OnTextKillFocus, this);
}

void DefogToolPanel::OnDegreeSlider(wxCommandEvent&) {
  value_.SliderMoved();
  degree_ = static_cast<int>(value_.EventValue());
}

void DefogToolPanel::OnDegreeText(wxCommandEvent& event) {
  value_.TextEdited();
  degree_ = static_cast<int>(value_.EventValue());
  event.Skip();
}

void DefogToolPanel::OnTextKillFocus(wxFocusEvent& event) {
  value_.FocusLost();
  event.Skip();
}

void DefogToolPanel::SendDegree(long degree) {
  wxCommandEvent changed(vqEVT_DEFOG_CHANGED, 0);
  changed.SetInt(static_cast<int>(degree));
  PostToParentWindow(changed);
}
