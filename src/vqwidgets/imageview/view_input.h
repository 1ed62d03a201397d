#pragma once
// Input rules shared by the image views: the Ctrl zoom keys and where the keyboard focus goes
// when the mouse leaves. GUI thread only.
#include <wx/event.h>
#include <wx/window.h>

namespace VQ::Widgets {

enum class ZoomKey { kNone, kIn, kOut, kFit };
// Ctrl with '+' or numeric-pad plus zooms in, '-' or numeric-pad minus out, '0' or
// numeric-pad 0 fits; anything else is no zoom key.
ZoomKey ZoomKeyOf(const wxKeyEvent& event);
// The focus goes to the parent of the view's parent, when there is one.
void FocusGrandparent(wxWindow* view);

}  // namespace VQ::Widgets
