#pragma once
// wxTicTacToeMIDletCtrl: the 3 x 3 grid with which a property panel chooses the anchor cell of
// a viewer component (corner, edge middle or centre of the viewer area). A left click on an
// enabled cell selects it and sends vqEVT_TICTACTOE_SELECTED (integer = the cell) at once
// through the control's own handler, from where it climbs to the panel; clicking the selected
// cell again sends it again. SetSelection and DisableCell send nothing. The control is always
// 30 x 30 pixels. GUI thread only.
#include <wx/control.h>

#include "publishdialogs/controlbuttons/control_button_ids.h"
#include "publishdialogs/model/anchor_grid.h"

class wxTicTacToeMIDletCtrl : public wxControl {
 public:
  wxTicTacToeMIDletCtrl() = default;
  // The position, size and style are not used.
  wxTicTacToeMIDletCtrl(wxWindow* parent, wxWindowID id,
                        const wxPoint& position = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = 0,
                        const wxString& name = CtrlBtnIds::kAnchorSelectorName);
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = CtrlBtnIds::kAnchorSelectorName);

  int GetSelection() const { return grid_.Selection(); }
  // Stores the cell (any value; only 0 to 8 is drawn) without repainting and without an event.
  void SetSelection(int cell) { grid_.SetSelection(cell); }
  // Makes a cell 0 to 8 unselectable and repaints; other values are ignored.
  void DisableCell(int cell);
  bool IsCellEnabled(int cell) const { return grid_.IsCellEnabled(cell); }

  bool Enable(bool enable = true) override;

  // Paints the control as the paint handler does (also into a memory DC for tests).
  void Render(wxDC& dc);

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);

  VQ::PublishDialogs::AnchorGrid grid_;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(wxTicTacToeMIDletCtrl);
  wxDECLARE_EVENT_TABLE();
};
