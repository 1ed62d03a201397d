#include "platform/owned_temp.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/files.h"

namespace VQ::Platform {
namespace {

bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A lock on `path` and proof that the name still leads to the locked file: a cleaner may have
// removed it, and someone else made a new one under the name, between the open and the lock.
int LockIfStillThere(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    ::close(fd);
    errno = why;
    return -1;
  }
  struct stat opened {}, named {};
  if (::fstat(fd, &opened) != 0 || ::lstat(path.c_str(), &named) != 0 ||
      !SameInode(opened, named)) {
    ::close(fd);
    errno = ENOENT;
    return -1;
  }
  return fd;
}

std::string RandomLetters(std::size_t n) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  std::uniform_int_distribution<int> pick(0, 61);
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(kLetters[pick(device)]);
  return s;
}

}  // namespace

TempOwnership::~TempOwnership() { Release(); }

TempOwnership::TempOwnership(TempOwnership&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

TempOwnership& TempOwnership::operator=(TempOwnership&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool TempOwnership::Take(const std::string& path) {
  Release();
  fd_ = LockIfStillThere(path);
  return fd_ >= 0;
}

void TempOwnership::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::string MakeOwnedDir(const std::string& dir, const std::string& prefix, unsigned mode,
                         TempOwnership& owner) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = dir + "/" + prefix + RandomLetters(12);
    if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    if (owner.Take(path)) return path;
    // A cleaner took it in the moment between (and removes it): a new one is made. Where the
    // file system has no locks, the folder is used unlocked; no cleaner can take it there.
    if (errno != EWOULDBLOCK && errno != ENOENT) return path;
  }
  errno = EEXIST;
  return {};
}

bool TempOwnerIsGone(const std::string& path, TempOwnership& held) {
  held.Release();
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::getuid() ||
      !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))) {
    return false;
  }
  held.fd_ = LockIfStillThere(path);
  return held.Held();
}

int RemoveAbandonedTemps(const std::string& dir, const std::vector<std::string>& prefixes) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      for (const std::string& prefix : prefixes) {
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
          names.push_back(name);
          break;
        }
      }
    }
    ::closedir(d);
  }
  int removed = 0;
  for (const std::string& name : names) {
    const std::string path = dir + "/" + name;
    TempOwnership held;
    if (!TempOwnerIsGone(path, held)) continue;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode) ? RemoveTree(path) : ::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace VQ::Platform
