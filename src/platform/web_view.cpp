#include "platform/web_view.h"

#include <wx/webview.h>

namespace VQ::Platform {

wxWebView* CreateWebView(wxWindow* parent, int id, const wxString& url, const wxSize& size,
                         const wxString& name) {
  if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) return nullptr;
  return wxWebView::New(parent, id, url, wxDefaultPosition, size, wxWebViewBackendDefault, 0, name);
}

}  // namespace VQ::Platform
