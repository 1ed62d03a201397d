/*
 * RuntimeDir makes a private per-user folder, and InstanceLock uses an flock on a file in a given
 * folder to detect a second process. The constructor only builds the path; the first
 * IsAnotherRunning call tries the lock and later calls return the stored answer. The open
 * descriptor carries the lock, so it stays open until destruction.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files.h"

namespace VQ::Platform {

std::string RuntimeDir(const std::string& appName) {
  std::string dir;
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r == '/') {
    dir = std::string(r) + "/" + appName;
  } else {
    dir = UserDataDir(appName) + "/run";
  }
  return EnsurePrivateDir(dir) ? dir : std::string();
}

InstanceLock::InstanceLock(const std::string& name, const std::string& folder) {
  std::string file;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    file.push_back(plain ? c : '_');
  }
  // An empty name becomes "_" and ".x" becomes "_.x", so the lock file is not a hidden one.
  if (file.empty() || file[0] == '.') file.insert(file.begin(), '_');
  path_ = folder + "/" + file + ".lock";
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

bool InstanceLock::IsAnotherRunning() {
  if (checked_) return another_;
  checked_ = true;
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) return false;
  int rc;
  do {
    rc = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Only EWOULDBLOCK means that somebody holds the lock; another flock error counts as no other
    // instance.
    another_ = errno == EWOULDBLOCK;
    ::close(fd_);
    fd_ = -1;
  }
  return another_;
}

}  // namespace VQ::Platform
