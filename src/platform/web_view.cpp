#include "platform/web_view.h"

#include <dlfcn.h>

#include <wx/log.h>
#include <wx/webview.h>

namespace VQ::Platform {

namespace {

// A page loaded from a file reads no other file: WebKit's two switches for that stay off.
// The engine is the one the GUI library's web view already loaded; its entry points are
// looked up there, so the build needs no development files of the engine.
void KeepFilePagesToThemselves(wxWebView* view) {
  using GetSettings = void* (*)(void*);
  using SetSwitch = void (*)(void*, int);
  auto get_settings =
      reinterpret_cast<GetSettings>(::dlsym(RTLD_DEFAULT, "webkit_web_view_get_settings"));
  auto file_access = reinterpret_cast<SetSwitch>(
      ::dlsym(RTLD_DEFAULT, "webkit_settings_set_allow_file_access_from_file_urls"));
  auto universal_access = reinterpret_cast<SetSwitch>(
      ::dlsym(RTLD_DEFAULT, "webkit_settings_set_allow_universal_access_from_file_urls"));
  void* native = view->GetNativeBackend();
  if (!get_settings || !file_access || !universal_access || !native) {
    wxLogMessage("The web engine's file access settings were not found; its defaults stay");
    return;
  }
  void* settings = get_settings(native);
  if (!settings) return;
  file_access(settings, 0);
  universal_access(settings, 0);
}

}  // namespace

wxWebView* CreateWebView(wxWindow* parent, int id, const wxString& url, const wxSize& size,
                         const wxString& name) {
  if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) return nullptr;
  wxWebView* view = wxWebView::New(parent, id, url, wxDefaultPosition, size,
                                   wxWebViewBackendDefault, 0, name);
  if (view) KeepFilePagesToThemselves(view);
  return view;
}

}  // namespace VQ::Platform
