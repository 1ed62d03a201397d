/*
 * Maps Ctrl key presses to zoom commands and moves the keyboard focus two levels up the window
 * tree, keeping no state between calls.
 */
#include "vqwidgets/imageview/view_input.h"

namespace VQ::Widgets {

ZoomKey ZoomKeyOf(const wxKeyEvent& event) {
  if (!event.ControlDown()) return ZoomKey::kNone;
  switch (event.GetKeyCode()) {
    case '+':
    case WXK_NUMPAD_ADD:
      return ZoomKey::kIn;
    case '-':
    case WXK_NUMPAD_SUBTRACT:
      return ZoomKey::kOut;
    case '0':
    case WXK_NUMPAD0:
      return ZoomKey::kFit;
    default:
      return ZoomKey::kNone;
  }
}

void FocusGrandparent(wxWindow* view) {
  wxWindow* parent = view->GetParent();
  // Without a parent or grandparent the focus stays where it is.
  if (wxWindow* grandparent = parent ? parent->GetParent() : nullptr) grandparent->SetFocus();
}

}  // namespace VQ::Widgets
