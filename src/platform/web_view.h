#pragma once
// The embedded browser: the GUI library's web view on the desktop's web engine (WebKitGTK
// here). GUI thread only.
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxWebView;
class wxWindow;

namespace VQ::Platform {

// A web view child of `parent` that starts loading `url`; null when the desktop has no web
// engine. Pages it later loads from files read no other file (the engine's file access from
// file addresses stays off).
wxWebView* CreateWebView(wxWindow* parent, int id, const wxString& url, const wxSize& size,
                         const wxString& name);

}  // namespace VQ::Platform
