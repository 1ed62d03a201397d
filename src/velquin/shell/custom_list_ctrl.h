#pragma once
// A list control that can hold back its selection notifications (while its owner changes the
// selection itself), and hands its one attribute record to the even rows of a virtual list.
// GUI thread only.
#include <wx/listctrl.h>

namespace velquin {

class CustomListCtrl : public wxListCtrl {
 public:
  CustomListCtrl() = default;
  CustomListCtrl(wxWindow* parent, wxWindowID id = wxID_ANY,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxLC_REPORT, const wxValidator& validator = wxDefaultValidator,
                 const wxString& name = wxListCtrlNameStr)
      : wxListCtrl(parent, id, pos, size, style, validator, name) {}

  // While true, item-selected events end at the control.
  void SetBlocking(bool blocking) { blocking_ = blocking; }
  bool IsBlocking() const { return blocking_; }
  // The record of rows 0, 2, 4, ...; its colours and font are the creator's.
  wxItemAttr& GetEvenRowAttr() { return even_rows_; }

  // Rows 0, 2, 4, ... get the record, odd rows none.
  wxItemAttr* OnGetItemAttr(long item) const override;

 private:
  void OnListEvent(wxListEvent& event);
  void PassOnList(wxListEvent& event);
  void PassOnMouse(wxMouseEvent& event);

  bool blocking_ = false;
  mutable wxItemAttr even_rows_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace velquin
