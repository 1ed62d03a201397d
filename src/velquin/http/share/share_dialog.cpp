/*
 * Builds a share dialog in a fixed order: window, controls, then a size fitted to them.
 */
#include "velquin/http/share/share_dialog.h"

#include <wx/sizer.h>

namespace velquin {

bool CreateShareDialog(wxDialog& dialog, wxWindowID id, const wxString& caption,
                       const wxSize& size, long style,
                       const std::function<void()>& create_controls) {
  dialog.SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  if (!dialog.Create(nullptr, id, caption, wxDefaultPosition, size, style, "dialog")) {
    return false;
  }
  create_controls();
  // `create_controls` must have set the dialog's sizer by now; its minimum becomes the dialog's.
  dialog.GetSizer()->SetSizeHints(&dialog);
  dialog.GetSizer()->Fit(&dialog);
  dialog.Centre(wxBOTH);
  return true;
}

}  // namespace velquin
