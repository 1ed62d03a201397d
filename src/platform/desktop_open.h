#pragma once
// Opening a web address, a file or a folder with the desktop's default application: the
// desktop's "xdg-open" started with the address as its one argument, never through a shell.
// Code that opens addresses takes a `const DesktopOpener*` (none: the desktop), so tests can
// record what would be opened instead of starting a browser. Any thread.
#include <string>
#include <vector>

namespace VQ::Platform {

class DesktopOpener {
 public:
  virtual ~DesktopOpener() = default;
  // Starts opening `address` and returns without waiting for it. False, with the reason in
  // `error` when given, when it could not be started.
  virtual bool Open(const std::string& address, std::string* error = nullptr) const = 0;
};

// Runs "xdg-open" (looked up in PATH) with the address.
const DesktopOpener& SystemDesktopOpener();

// `opener`, or the desktop's when it is null.
inline const DesktopOpener& OpenerOrSystem(const DesktopOpener* opener) {
  return opener ? *opener : SystemDesktopOpener();
}

// An address the opener passes on: not empty, no control characters, and not beginning with
// '-' (the opener would read it as one of its options).
bool IsOpenableAddress(const std::string& address);

// Starts the program `argv[0]` (looked up in PATH when it has no '/') with these arguments,
// without a shell and without waiting; the finished child is reaped in the background. False,
// with the reason in `error` when given, when it could not be started.
bool SpawnDetached(const std::vector<std::string>& argv, std::string* error = nullptr);

}  // namespace VQ::Platform
