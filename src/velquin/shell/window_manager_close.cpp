#include "velquin/shell/window_manager_close.h"

#include <glib-object.h>
#include <wx/toplevel.h>

#include <utility>

namespace velquin {

namespace {

constexpr char kDeleteEvent[] = "delete-event";

GObject* NativeWindow(wxTopLevelWindow* window) {
  return window ? G_OBJECT(window->GetHandle()) : nullptr;
}

gboolean DeleteEmission(GSignalInvocationHint*, guint count, const GValue* values, gpointer self) {
  if (count >= 1 && G_VALUE_HOLDS_OBJECT(&values[0]))
    static_cast<WindowManagerClose*>(self)->Heard(g_value_get_object(&values[0]));
  return TRUE;  // stay installed
}

}  // namespace

WindowManagerClose::WindowManagerClose(wxTopLevelWindow* window, std::function<void()> onClose)
    : window_(window), on_close_(std::move(onClose)) {
  GObject* native = NativeWindow(window_);
  if (!native) return;
  // A hook sees every emission before the handlers, the GUI library's among them, which stops
  // the emission.
  signal_ = g_signal_lookup(kDeleteEvent, G_OBJECT_TYPE(native));
  if (signal_ == 0) return;
  hook_ = g_signal_add_emission_hook(signal_, 0, &DeleteEmission, this, nullptr);
}

WindowManagerClose::~WindowManagerClose() {
  if (hook_ != 0) g_signal_remove_emission_hook(signal_, hook_);
}

void WindowManagerClose::Heard(const void* native) {
  if (native != NativeWindow(window_) || window_->IsEnabled() || !on_close_) return;
  // After the toolkit's handling: the callable may open a dialog.
  window_->CallAfter(on_close_);
}

bool WindowManagerClose::SendWindowManagerClose(wxTopLevelWindow* window) {
  GObject* native = NativeWindow(window);
  if (!native) return false;
  gboolean handled = FALSE;
  g_signal_emit_by_name(native, kDeleteEvent, nullptr, &handled);
  return true;
}

}  // namespace velquin
