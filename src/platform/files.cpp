#include "platform/files.h"

#include "platform/owned_temp.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <pwd.h>
#include <sys/file.h>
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
#include <set>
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

constexpr char kTempLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kTempMarks = 6;

// The temporary files of live ReplacingFile objects of this process.
std::mutex& PendingMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}
std::set<std::string>& Pending() {
  static std::set<std::string>* s = new std::set<std::string>;
  return *s;
}

// `path` split into the part before and the part after the temporary marks ("pano.tif" ->
// "pano" and ".tif"); the whole path and "" when it has no extension.
void SplitExtension(const std::string& path, std::string& stem, std::string& extension) {
  stem = path;
  extension.clear();
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A leading dot names a hidden file, not an extension.
  if (dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1)) {
    stem = path.substr(0, dot);
    extension = path.substr(dot);
  }
}

// True when `name` is `stem` + ".tmp" + six marks + `extension`.
bool IsTempName(const std::string& name, const std::string& stem, const std::string& extension) {
  const std::string head = stem + ".tmp";
  if (name.size() != head.size() + kTempMarks + extension.size()) return false;
  if (name.compare(0, head.size(), head) != 0) return false;
  if (name.compare(name.size() - extension.size(), extension.size(), extension) != 0) return false;
  for (std::size_t i = head.size(); i < head.size() + kTempMarks; ++i)
    if (std::strchr(kTempLetters, name[i]) == nullptr || name[i] == '\0') return false;
  return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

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
  if (naming == TempName::kKeepExtension) SplitExtension(path, stem, extension);
  static std::atomic<unsigned> counter{0};
  // mkostemp would fix the mode at 0600; this file keeps the mode new files get here.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint64_t n = (static_cast<std::uint64_t>(::getpid()) << 20) ^ (counter++ * 2654435761u) ^
                      static_cast<std::uint64_t>(
                          std::chrono::steady_clock::now().time_since_epoch().count());
    std::string suffix;
    for (std::size_t i = 0; i < kTempMarks; ++i, n /= 62) suffix.push_back(kTempLetters[n % 62]);
    temp_ = stem + ".tmp" + suffix + extension;
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                 static_cast<mode_t>(mode));
    if (fd_ < 0) {
      if (errno != EEXIST) break;
      continue;
    }
    // A cleaner may have found the file before the lock and removed it: then it is no longer
    // under its name once the lock is ours, and another name is tried.
    struct stat own {}, named {};
    int rc;
    while ((rc = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (rc == 0 && ::fstat(fd_, &own) == 0 && ::lstat(temp_.c_str(), &named) == 0 &&
        SameFile(own, named))
      break;
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    if (rc != 0) {
      ::unlink(temp_.c_str());
      errno = error;
      break;
    }
  }
  if (fd_ < 0) {
    temp_.clear();
    return;
  }
  std::lock_guard<std::mutex> lock(PendingMutex());
  Pending().insert(temp_);
}

ReplacingFile::~ReplacingFile() { Discard(); }

void ReplacingFile::Discard() {
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    std::lock_guard<std::mutex> lock(PendingMutex());
    Pending().erase(temp_);
  }
  // Closed after the removal: while the lock is held nobody else removes the name.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  temp_.clear();
}

bool ReplacingFile::IsPendingTemporary(const std::string& path) {
  std::lock_guard<std::mutex> lock(PendingMutex());
  return Pending().count(path) != 0;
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
  bool ok = error == 0 && SyncNamedFile();
  if (!ok && error == 0) error = errno;
  if (ok && ::rename(temp_.c_str(), path_.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (ok) {
    {
      std::lock_guard<std::mutex> lock(PendingMutex());
      Pending().erase(temp_);
    }
    temp_.clear();
    if (::close(fd_) != 0) {
      // The data is on the disk already (fsync); a late close error changes nothing.
    }
    fd_ = -1;
    return true;
  }
  Discard();
  errno = error ? error : EIO;
  return false;
}

bool ReplacingFile::SyncNamedFile() {
  // The file under the temporary name is the one that replaces the target: a writer by name
  // may have put another file there, which then is the one to flush.
  struct stat own {}, named {};
  if (::fstat(fd_, &own) != 0 || ::lstat(temp_.c_str(), &named) != 0) return false;
  if (SameFile(own, named)) return ::fsync(fd_) == 0;
  if (!S_ISREG(named.st_mode)) {
    errno = EINVAL;
    return false;
  }
  const int other = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (other < 0) return false;
  const bool ok = ::fsync(other) == 0;
  const int error = errno;
  ::close(other);
  errno = error;
  return ok;
}

int RemoveAbandonedTemporaries(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder =
      slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/")
                                                                 : path.substr(0, slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return 0;
  std::string stem, extension;
  SplitExtension(base, stem, extension);
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (IsTempName(name, base, "") || (!extension.empty() && IsTempName(name, stem, extension)))
        names.push_back(name);
    }
    ::closedir(d);
  }
  int removed = 0;
  for (const std::string& name : names) {
    const std::string full = folder + "/" + name;
    TempOwnership held;
    struct stat named {};
    // Removed only while the lock is ours and the name still leads to the locked file.
    if (TempOwnerIsGone(full, held) && ::lstat(full.c_str(), &named) == 0 &&
        S_ISREG(named.st_mode) && ::unlink(full.c_str()) == 0)
      ++removed;
  }
  return removed;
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
