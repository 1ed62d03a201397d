#pragma once
// One running instance per user and name: an advisory lock (flock) on a file in a per-user
// folder that only this user can enter. The lock goes with the process, so a killed instance
// leaves nothing stale behind. GUI thread (one object per process and name).
#include <string>

namespace VQ::Platform {

// "$XDG_RUNTIME_DIR/<app>" when the runtime folder is an absolute path, else
// "<user data folder of app>/run"; made private (0700) on demand. "" when it cannot be made.
std::string RuntimeDir(const std::string& appName);

class InstanceLock {
 public:
  // `name` becomes the lock file's name (characters other than letters, digits, '.', '-' and
  // '_' are replaced); `folder` holds it.
  InstanceLock(const std::string& name, const std::string& folder);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when another process holds the lock. The first call tries to take it; this object
  // keeps it until destroyed. A lock file that cannot be opened counts as no other instance
  // (the check must not keep the program from starting).
  bool IsAnotherRunning();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool checked_ = false;
  bool another_ = false;
};

}  // namespace VQ::Platform
