// The display's pop-up windows, listed through Xlib (kept apart: its macros clash with the GUI
// library's and the test framework's names).
#include "support/gui.h"

#include <wx/utils.h>

#include <X11/Xlib.h>

namespace VQ::Test {
namespace {

// A window that goes between the listing and the question about it is no error here.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::vector<unsigned long> PopupWindows() {
  std::vector<unsigned long> found;
  const wxDisplayInfo info = wxGetDisplayInfo();
  if (info.type != wxDisplayX11 || info.dpy == nullptr) return found;
  Display* display = static_cast<Display*>(info.dpy);
  XSync(display, False);
  int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(IgnoreError);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &n) != 0) {
    for (unsigned int i = 0; i < n; ++i) {
      XWindowAttributes a;
      // The toolkit's 1 x 1 helper windows live for the whole run.
      if (XGetWindowAttributes(display, children[i], &a) != 0 && a.override_redirect &&
          (a.width > 1 || a.height > 1))
        found.push_back(children[i]);
    }
    if (children) XFree(children);
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  return found;
}

}  // namespace VQ::Test
