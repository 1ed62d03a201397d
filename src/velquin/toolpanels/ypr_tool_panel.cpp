/*
 * Lays out a drag hint, a dividing line and a reset button in one centred row. The panel handles
 * none of their events itself; placing, painting and collapsing come from the base class.
 */
#include "velquin/toolpanels/ypr_tool_panel.h"

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>

#include "velquin/toolpanels/tool_panel_ids.h"
#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/images/named_images.h"

namespace Ids = velquin::YPRToolIds;

// Create calls back into CreateControls below, which works here because the object is already a
// YPRToolPanel in its constructor's body.
YPRToolPanel::YPRToolPanel(wxWindow* owner) { Create(owner, _("YPR Mode")); }

void YPRToolPanel::CreateControls(wxPanel* content) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  content->SetSizer(row);
  constexpr int kFlags = wxALL | wxALIGN_CENTER_VERTICAL;

  auto* hint = new wxStaticBitmap(content, Ids::kDragHint,
                                  VQ::Widgets::NamedBitmap(VQ::Widgets::kImageYprDrag),
                                  wxDefaultPosition, wxDefaultSize, 0, "staticBitmap");
  hint->SetToolTip(_("YPR_Drag_Tooltip"));
  row->Add(hint, 0, kFlags, 10);
  row->Add(new wxStaticLine(content, wxID_ANY, wxDefaultPosition, wxSize(-1, 25), wxLI_VERTICAL,
                            "staticLine"),
           0, kFlags, 10);
  row->Add(new VQ::Widgets::wxCustomButton(
               content, Ids::kReset, VQ::Widgets::NamedBitmap(VQ::Widgets::kImageYprReset),
               wxDefaultPosition, wxSize(25, 25), VQ::Widgets::vqCB_PUSH, _("Reset YPR"),
               wxDefaultValidator, VQ::Widgets::kCustomButtonName),
           0, kFlags, 10);
  // Gives the content panel its minimum size from the row, which the base layout then uses to size
  // the dialog.
  row->SetSizeHints(content);
}
