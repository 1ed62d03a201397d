#pragma once
// Makes a file that this process cannot change (kReadOnly) or cannot delete (kUndeletable),
// also when the tests run as the superuser: then the file system's immutable flag does it.
// Undone on destruction so the test folder can be removed.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace VQ::Test {

class LockedFile {
 public:
  enum Kind { kReadOnly, kUndeletable };

  LockedFile(const std::string& path, Kind kind) : path_(path) {
    if (::geteuid() == 0) {
      ok_ = SetImmutable(true);
      immutable_ = ok_;
    } else if (kind == kReadOnly) {
      ok_ = ::chmod(path.c_str(), 0444) == 0;
    } else {
      dir_ = path.substr(0, path.rfind('/'));
      ok_ = ::chmod(dir_.c_str(), 0555) == 0;
    }
  }
  ~LockedFile() {
    if (immutable_) SetImmutable(false);
    if (!dir_.empty()) ::chmod(dir_.c_str(), 0755);
    ::chmod(path_.c_str(), 0644);
  }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  bool ok() const { return ok_; }

 private:
  bool SetImmutable(bool on) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }

  std::string path_;
  std::string dir_;
  bool ok_ = false;
  bool immutable_ = false;
};

}  // namespace VQ::Test
