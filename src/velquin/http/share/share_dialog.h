#pragma once
// The start the share dialogs have in common. GUI thread.
#include <functional>

#include <wx/dialog.h>

namespace velquin {

// Creates `dialog` without a parent (it stays a window of its own whichever window is active),
// its events kept from climbing to other windows, then its controls through `create_controls`,
// sized to them and centred. False when the window cannot be made.
bool CreateShareDialog(wxDialog& dialog, wxWindowID id, const wxString& caption,
                       const wxSize& size, long style,
                       const std::function<void()>& create_controls);

}  // namespace velquin
