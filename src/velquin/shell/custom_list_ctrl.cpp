/*
 * Filters a list's selection events through one flag and stripes its rows. The handlers otherwise
 * skip events, so default handling and the owner's handlers still get them.
 */
#include "velquin/shell/custom_list_ctrl.h"

namespace velquin {

wxBEGIN_EVENT_TABLE(CustomListCtrl, wxListCtrl)
  EVT_LIST_ITEM_SELECTED(wxID_ANY, CustomListCtrl::OnListEvent)
  EVT_LIST_ITEM_DESELECTED(wxID_ANY, CustomListCtrl::PassOnList)
  EVT_LEFT_DOWN(CustomListCtrl::PassOnMouse)
  EVT_LEFT_UP(CustomListCtrl::PassOnMouse)
  EVT_LEFT_DCLICK(CustomListCtrl::PassOnMouse)
  EVT_RIGHT_DOWN(CustomListCtrl::PassOnMouse)
wxEND_EVENT_TABLE()

wxItemAttr* CustomListCtrl::OnGetItemAttr(long item) const {
  return item % 2 == 0 ? &even_rows_ : nullptr;
}

void CustomListCtrl::OnListEvent(wxListEvent& event) {
  // An event that is not skipped stops here; deselections pass even while blocking.
  if (!blocking_) event.Skip();
}

void CustomListCtrl::PassOnList(wxListEvent& event) { event.Skip(); }

void CustomListCtrl::PassOnMouse(wxMouseEvent& event) { event.Skip(); }

}  // namespace velquin
