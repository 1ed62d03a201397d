#include "platform/files.h"

#include <fcntl.h>
#include <ftw.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace VQ::Platform {
namespace {

bool WriteAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// The rest of `in` from its current offset onto the end of `out`. The kernel copies the data
// itself where it can (copy_file_range in 64 MiB steps: no pass through this process, a
// shared extent on file systems that have them); where it cannot, before anything moved, the
// data goes through a buffer from the same offset. `toDisk`: the copy is to be flushed, so its
// disk writes start while it is made.
bool CopyData(int in, int out, bool toDisk) {
  bool copied_any = false;
  for (;;) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t(1) << 26, 0);
    if (n > 0) {
      copied_any = true;
      // Start the disk writes now, not at a later fsync: a crash-safe save of a large copy
      // then waits for the disk while it copies, not after.
      if (toDisk) ::sync_file_range(out, 0, 0, SYNC_FILE_RANGE_WRITE);
      continue;
    }
    // Nothing at the first call: an empty file, or one whose size the kernel does not know
    // (pseudo files); reading tells.
    if (n == 0) {
      if (copied_any) return true;
      break;
    }
    if (errno == EINTR) continue;
    if (copied_any || (errno != ENOSYS && errno != EXDEV && errno != EINVAL &&
                       errno != EOPNOTSUPP && errno != EPERM))
      return false;
    break;
  }
  std::vector<char> chunk(1 << 20);
  for (;;) {
    const ssize_t r = ::read(in, chunk.data(), chunk.size());
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) return true;
    if (!WriteAll(out, chunk.data(), static_cast<std::size_t>(r))) return false;
  }
}

// `from` opened for reading when it is a regular file and not a link; -1 otherwise (errno).
int OpenRegularSource(const std::string& from, struct stat& st) {
  const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return -1;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    errno = EINVAL;
    return -1;
  }
  return in;
}

std::string StripTrailingSlashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

bool g_removeFailed = false;

int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
  const int rc = (type == FTW_DP) ? ::rmdir(path) : ::unlink(path);
  if (rc != 0) g_removeFailed = true;
  return 0;
}

}  // namespace

std::string MakePrivateDir(const std::string& base, const std::string& prefix) {
  std::string tmpl = StripTrailingSlashes(base) + "/" + prefix + "XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) return {};
  // mkdtemp already uses 0700; make sure a permissive umask changed nothing.
  ::chmod(buf.data(), 0700);
  return std::string(buf.data());
}

std::string MakeUniqueFile(const std::string& dir, const std::string& prefix,
                           const std::string& suffix) {
  std::string tmpl = StripTrailingSlashes(dir) + "/" + prefix + "XXXXXX" + suffix;
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  const int fd = ::mkstemps(buf.data(), static_cast<int>(suffix.size()));
  if (fd < 0) return {};
  ::fchmod(fd, 0600);
  ::close(fd);
  return std::string(buf.data());
}

bool EnsurePrivateDir(const std::string& path) {
  const std::string dir = StripTrailingSlashes(path);
  if (dir.empty()) {
    errno = EINVAL;
    return false;
  }
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT) return false;
    // Missing parents get the usual permissions; only the last folder is private.
    for (std::size_t slash = dir.find('/', 1); slash != std::string::npos;
         slash = dir.find('/', slash + 1)) {
      const std::string parent = dir.substr(0, slash);
      if (::mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (::lstat(dir.c_str(), &st) != 0) return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    errno = ENOTDIR;
    return false;
  }
  return (st.st_mode & 0777) == 0700 || ::chmod(dir.c_str(), 0700) == 0;
}

ReplacingFile::ReplacingFile(const std::string& path, unsigned mode, TempName naming)
    : path_(path) {
  std::string stem = path, extension;
  if (naming == TempName::kKeepExtension) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A leading dot names a hidden file, not an extension.
    if (dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1)) {
      stem = path.substr(0, dot);
      extension = path.substr(dot);
    }
  }
  static std::atomic<unsigned> counter{0};
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // mkostemp would fix the mode at 0600; this file keeps the mode new files get here.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint64_t n = (static_cast<std::uint64_t>(::getpid()) << 20) ^ (counter++ * 2654435761u) ^
                      static_cast<std::uint64_t>(
                          std::chrono::steady_clock::now().time_since_epoch().count());
    std::string suffix;
    for (int i = 0; i < 6; ++i, n /= 62) suffix.push_back(kLetters[n % 62]);
    temp_ = stem + ".tmp" + suffix + extension;
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                 static_cast<mode_t>(mode));
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) temp_.clear();
}

ReplacingFile::~ReplacingFile() { Discard(); }

void ReplacingFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool ReplacingFile::Write(const void* data, std::size_t size) {
  if (fd_ < 0 || error_ != 0) {
    errno = fd_ < 0 ? EBADF : error_;
    return false;
  }
  if (!WriteAll(fd_, static_cast<const char*>(data), size)) error_ = errno ? errno : EIO;
  return error_ == 0;
}

bool ReplacingFile::Commit() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  int error = error_;
  bool ok = error == 0 && ::fsync(fd_) == 0;
  if (!ok && error == 0) error = errno;
  if (::close(fd_) != 0 && ok) {
    ok = false;
    error = errno;
  }
  fd_ = -1;
  if (ok && ::rename(temp_.c_str(), path_.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (ok) {
    temp_.clear();
    return true;
  }
  Discard();
  errno = error ? error : EIO;
  return false;
}

bool WritePrivateFile(const std::string& path, const void* data, std::size_t size) {
  ReplacingFile file(path, 0600);
  return file.Write(data, size) && file.Commit();
}

bool CopyRegularFile(const std::string& from, const std::string& to, bool overwrite) {
  struct stat st {};
  const int in = OpenRegularSource(from, st);
  if (in < 0) return false;
  struct stat target {};
  if (::lstat(to.c_str(), &target) == 0) {
    if (!overwrite) {
      ::close(in);
      errno = EEXIST;
      return false;
    }
    if (!S_ISREG(target.st_mode)) {
      ::close(in);
      errno = EINVAL;
      return false;
    }
  }
  std::string tmp = to + ".cpyXXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back('\0');
  const int out = ::mkostemp(name.data(), O_CLOEXEC);
  if (out < 0) {
    ::close(in);
    return false;
  }
  errno = 0;
  bool ok = CopyData(in, out, true);
  const int savedErrno = errno;
  ::fchmod(out, st.st_mode & 0777);
  ok = (::close(out) == 0) && ok;
  ::close(in);
  if (ok && ::rename(name.data(), to.c_str()) == 0) return true;
  const int renameErrno = errno;
  ::unlink(name.data());
  errno = savedErrno ? savedErrno : renameErrno ? renameErrno : EIO;
  return false;
}

bool CopyRegularFileInto(const std::string& from, int fd) {
  struct stat st {};
  const int in = OpenRegularSource(from, st);
  if (in < 0) return false;
  const bool ok = CopyData(in, fd, false);
  const int savedErrno = errno;
  ::close(in);
  errno = savedErrno;
  return ok;
}

std::string HomeDir() {
  if (const char* h = std::getenv("HOME"); h && *h) return StripTrailingSlashes(h);
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

std::string ExecutableDir() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string exe(buf, static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash ? slash : 1);
}

std::string CanonicalPath(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) == nullptr) return {};
  return buf;
}

bool IsProtectedDir(const std::string& path) {
  std::string canon = CanonicalPath(path);
  if (canon.empty()) canon = StripTrailingSlashes(path);
  if (canon.empty() || canon == "/") return true;
  const std::string home = CanonicalPath(HomeDir());
  if (!home.empty()) {
    // The home folder itself or any folder above it.
    if (canon == home) return true;
    if (home.compare(0, canon.size(), canon) == 0 && home.size() > canon.size() &&
        home[canon.size()] == '/') {
      return true;
    }
  }
  struct stat self {};
  struct stat parent {};
  if (::stat(canon.c_str(), &self) == 0 && ::stat((canon + "/..").c_str(), &parent) == 0) {
    if (self.st_dev != parent.st_dev) return true;  // a mount point
  }
  return false;
}

bool RemoveTree(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
  if (IsProtectedDir(path)) return false;
  // nftw keeps process-wide state in the callback; one removal at a time.
  static std::mutex* m = new std::mutex;
  std::lock_guard<std::mutex> lock(*m);
  g_removeFailed = false;
  if (::nftw(path.c_str(), RemoveEntry, 64, FTW_DEPTH | FTW_PHYS | FTW_MOUNT) != 0) return false;
  return !g_removeFailed;
}

std::string UserDataDir(const std::string& appName) {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') {
    return StripTrailingSlashes(x) + "/" + appName;
  }
  return HomeDir() + "/.local/share/" + appName;
}

}  // namespace VQ::Platform
