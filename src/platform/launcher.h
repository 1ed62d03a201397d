#pragma once
// Starting other programs without a shell: every launch is an argument vector, so no path, URL
// or setting can change what runs. The program in force can be replaced (tests record the
// launches instead of starting anything). Thread-safe.
#include <string>
#include <vector>

namespace VQ::Platform {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts argv[0] (searched in PATH when it holds no '/') with the given arguments and does
  // not wait for it. False when it could not be started.
  virtual bool Launch(const std::vector<std::string>& argv) = 0;
};

// Starts the programs for real; finished children are reaped in the background.
class SpawnLauncher : public Launcher {
 public:
  bool Launch(const std::vector<std::string>& argv) override;
};

// The launcher in force.
Launcher& CurrentLauncher();
// Makes `launcher` (not owned; null: the real one) the launcher in force; the previous one.
Launcher* InstallLauncher(Launcher* launcher);

// Opens a folder, file or web address with the desktop's default application ("xdg-open").
// Local paths are made absolute first, so none can be read as an option.
bool OpenWithDesktop(const std::string& target);

// True for an "http://" or "https://" address with a host.
bool IsWebAddress(const std::string& url);

// application/x-www-form-urlencoded form of one value: letters, digits and "-._~" stay,
// everything else becomes %XX of its UTF-8 bytes.
std::string PercentEncode(const std::string& value);

}  // namespace VQ::Platform
