#pragma once
// The widgets' event handlers let no exception reach the GUI library's event loop: a failure
// is logged and the handler ends.
#include <wx/log.h>

#include <exception>

namespace VQ::Widgets {

template <class Body>
void Guarded(const char* where, Body&& body) noexcept {
  try {
    body();
  } catch (const std::exception& e) {
    wxLogError("%s: %s", where, e.what());
  } catch (...) {
    wxLogError("%s: unknown error", where);
  }
}

}  // namespace VQ::Widgets
