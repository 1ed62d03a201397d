#pragma once
// The main frame's pictures by their resource names: "new_vq0" and "input0" (24 x 24 tools),
// "new_vq3" and "input3" (their disabled forms) and "APPICON" (the frame icon). They come from
// the desktop's icon theme, with a plain drawn picture where the theme has none. The splash
// and about picture "start_splash" (480 x 300) is drawn.
// GUI thread only.
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/string.h>

namespace velquin {

// An invalid bitmap for an unknown name.
wxBitmap ShellBitmap(const wxString& name);
wxIcon ShellIcon(const wxString& name);

}  // namespace velquin
