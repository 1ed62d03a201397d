#pragma once
// The window manager's close of a top-level window the program holds disabled (a job's
// progress window disables the main frame): the GUI library drops that request without a
// word. A WindowManagerClose hears it and runs its callable on the GUI thread, after the
// toolkit's own handling. Enabled windows are left to the GUI library.
//
// GUI thread only; the window must outlive the object.
#include <functional>

class wxTopLevelWindow;

namespace velquin {

class WindowManagerClose {
 public:
  WindowManagerClose(wxTopLevelWindow* window, std::function<void()> onClose);
  ~WindowManagerClose();
  WindowManagerClose(const WindowManagerClose&) = delete;
  WindowManagerClose& operator=(const WindowManagerClose&) = delete;

  // What the toolkit tells the window when the window manager closes it (for tests, which have
  // no window manager): false when the window has no native window.
  static bool SendWindowManagerClose(wxTopLevelWindow* window);

  // The toolkit's hook: a close of the native window `native` was emitted.
  void Heard(const void* native);

 private:
  wxTopLevelWindow* window_;
  std::function<void()> on_close_;
  unsigned int signal_ = 0;
  unsigned long hook_ = 0;
};

}  // namespace velquin
