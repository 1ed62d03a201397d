/*
 * Draws the anchor grid and turns clicks into selection events, while AnchorGrid holds the
 * selection and the disabled cells and does the geometry. Create resets that state, so cells are
 * selected or disabled after it. A click changes the grid first, then runs the handlers, then
 * repaints.
 */
#include "publishdialogs/controlbuttons/anchor_selector.h"

#include <wx/dcclient.h>

#include "publishdialogs/controlbuttons/control_button_events.h"
#include "vqwidgets/guard.h"

using VQ::PublishDialogs::AnchorGrid;

wxIMPLEMENT_DYNAMIC_CLASS(wxTicTacToeMIDletCtrl, wxControl);

wxBEGIN_EVENT_TABLE(wxTicTacToeMIDletCtrl, wxControl)
  EVT_PAINT(wxTicTacToeMIDletCtrl::OnPaint)
  EVT_LEFT_DOWN(wxTicTacToeMIDletCtrl::OnLeftDown)
wxEND_EVENT_TABLE()

namespace {

// The colour is built on first use, not during static initialisation.
const wxColour& DisabledGrey() {
  static const wxColour grey(127, 127, 127);
  return grey;
}

}  // namespace

wxTicTacToeMIDletCtrl::wxTicTacToeMIDletCtrl(wxWindow* parent, wxWindowID id,
                                             const wxPoint& position, const wxSize& size,
                                             long style, const wxString& name) {
  Create(parent, id, position, size, style, name);
}

bool wxTicTacToeMIDletCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint&,
                                   const wxSize&, long, const wxString& name) {
  grid_ = AnchorGrid();
  const wxSize size(AnchorGrid::kControlSize, AnchorGrid::kControlSize);
  if (!wxControl::Create(parent, id, wxDefaultPosition, size, wxBORDER_NONE, wxDefaultValidator,
                         name)) {
    return false;
  }
  SetMinSize(size);
  return true;
}

void wxTicTacToeMIDletCtrl::DisableCell(int cell) {
  if (grid_.DisableCell(cell)) Refresh();
}

bool wxTicTacToeMIDletCtrl::Enable(bool enable) {
  const bool changed = wxControl::Enable(enable);
  // Repaints even when nothing changed, since both the pens and the filled cell depend on the
  // enabled state.
  Refresh();
  return changed;
}

wxSize wxTicTacToeMIDletCtrl::DoGetBestSize() const {
  return {AnchorGrid::kControlSize, AnchorGrid::kControlSize};
}

void wxTicTacToeMIDletCtrl::Render(wxDC& dc) {
  const wxPen grey_pen(DisabledGrey(), 1, wxPENSTYLE_SOLID);
  dc.SetBrush(*wxWHITE_BRUSH);
  auto draw = [&dc](int cell) {
    const AnchorGrid::Rect r = AnchorGrid::CellRect(cell);
    dc.DrawRectangle(r.x, r.y, r.width, r.height);
  };
  const bool enabled = IsEnabled();
  for (int cell = 0; cell < AnchorGrid::kCells; ++cell) {
    // A cell gets the black outline only when the control and the cell are both enabled.
    dc.SetPen(enabled && grid_.IsCellEnabled(cell) ? *wxBLACK_PEN : grey_pen);
    draw(cell);
  }
  // Filled with the pen of the last cell drawn, whether or not the selected cell is enabled.
  const int filled = grid_.FilledCell(enabled);
  // A negative value means there is nothing to fill, as with a stored selection of 9, which is no
  // cell.
  if (filled >= 0) {
    dc.SetBrush(*wxBLACK_BRUSH);
    draw(filled);
  }
  dc.SetPen(wxNullPen);
  dc.SetBrush(wxNullBrush);
}

void wxTicTacToeMIDletCtrl::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  PrepareDC(dc);
  VQ::Widgets::Guarded("wxTicTacToeMIDletCtrl::OnPaint", [&] { Render(dc); });
}

void wxTicTacToeMIDletCtrl::OnLeftDown(wxMouseEvent& event) {
  VQ::Widgets::Guarded("wxTicTacToeMIDletCtrl::OnLeftDown", [&] {
    const int cell = grid_.Click(event.GetX(), event.GetY());
    if (cell >= 0) {
      wxCommandEvent selected(vqEVT_TICTACTOE_SELECTED, GetId());
      selected.SetEventObject(this);
      selected.SetInt(cell);
      // Handlers finish before this returns. The Refresh below therefore also shows a selection
      // they change through SetSelection, which does not repaint by itself.
      GetEventHandler()->ProcessEvent(selected);
    }
    Refresh(true);
  });
  event.Skip();
}
