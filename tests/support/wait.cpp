#include "support/wait.h"

#include <wx/app.h>
#include <wx/log.h>

#include <thread>

namespace VQ::Test {

bool WaitFor(const std::function<bool()>& pred, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // Headless binaries run a console app object, not a GUI one.
    if (auto* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();
    wxLog::FlushActive();
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace VQ::Test
