/*
 * Owns one file descriptor at a time and moves whole buffers through it at explicit offsets. A
 * pattern is checked, expanded into candidate names and tried until an exclusive open succeeds;
 * the other two ways of opening take a path as given. Each of them closes the current file first,
 * so a failed attempt leaves the object closed. Failures come back as false with the cause in
 * errno. Only the replaceable name check is shared between objects, under a mutex.
 */
#include "platform/swapfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <mutex>
#include <random>
#include <utility>

namespace VQ::Platform {
namespace {

std::mutex g_checkMutex;
SwapNameTakenFn g_check;

bool NameTakenOnDisk(const std::string& path) {
  // Other lookup errors are left for open() to report.
  struct stat st {};
  // lstat does not follow links, so a dangling symlink counts as taken too.
  return ::lstat(path.c_str(), &st) == 0;
}

SwapNameTakenFn CurrentCheck() {
  std::lock_guard<std::mutex> lock(g_checkMutex);
  // Returns a copy, so the check itself runs without the mutex held.
  return g_check ? g_check : SwapNameTakenFn(NameTakenOnDisk);
}

// Candidate suffixes tried per pattern before its digits count up, as many as the classic
// one-letter temporary-name scheme offers.
constexpr int kSuffixTries = 26;
constexpr int kSuffixLength = 6;

std::string RandomSuffix(std::mt19937_64& rng) {
  static const char kChars[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // Both bounds are inclusive: the array holds 62 characters and a terminating NUL, so sizeof is
  // 63 and the last index is 61.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof(kChars)) - 2);
  std::string s(kSuffixLength, 'a');
  for (char& c : s) c = kChars[pick(rng)];
  return s;
}

bool ValidPattern(const std::string& p) {
  // Eight characters at least, which keeps the size() - 8 index below in range.
  if (p.size() < kSuffixLength + 2) return false;
  for (std::size_t i = p.size() - kSuffixLength; i < p.size(); ++i)
    if (p[i] != 'X') return false;
  const char d1 = p[p.size() - 8], d2 = p[p.size() - 7];
  return d1 >= '0' && d1 <= '9' && d2 >= '0' && d2 <= '9';
}

}  // namespace

void SetSwapNameTakenCheck(SwapNameTakenFn check) {
  std::lock_guard<std::mutex> lock(g_checkMutex);
  g_check = std::move(check);
}

SwapFile::~SwapFile() { Close(); }

SwapFile::SwapFile(SwapFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)) {}

SwapFile& SwapFile::operator=(SwapFile&& other) noexcept {
  if (this != &other) {
    Close();
    // The source is left with -1, so its destructor cannot close the descriptor now held here.
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
  }
  return *this;
}

bool SwapFile::Create(const std::string& pattern) {
  Close();
  if (!ValidPattern(pattern)) {
    errno = EINVAL;
    return false;
  }
  // Fetched once, so a check replaced during the search affects later calls only.
  const SwapNameTakenFn taken = CurrentCheck();
  std::random_device seed;
  std::mt19937_64 rng((static_cast<std::uint64_t>(seed()) << 32) ^ seed() ^
                      static_cast<std::uint64_t>(::getpid()));
  const std::size_t digits = pattern.size() - 8;
  int lastError = EEXIST;
  for (int i = 0; i <= 99; ++i) {
    std::string base = pattern;
    base[digits] = static_cast<char>(base[digits] + i / 10);
    base[digits + 1] = static_cast<char>(base[digits + 1] + i % 10);
    // Cuts off the X run: "swap00XXXXXX" with i = 37 has become "swap37XXXXXX" and leaves "swap37"
    // for the random suffix.
    base.resize(pattern.size() - kSuffixLength);
    for (int t = 0; t < kSuffixTries; ++t) {
      const std::string name = base + RandomSuffix(rng);
      // A taken name still uses up one of the 26 tries.
      if (taken(name)) continue;
      const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) {
        lastError = errno;
        if (errno == EEXIST) continue;  // lost a race for the name: try another
        return false;
      }
      // Delete-on-close: the open descriptor keeps the data, nothing stays behind.
      ::unlink(name.c_str());
      fd_ = fd;
      name_ = name;
      return true;
    }
  }
  // The name check may have changed errno since the last failed open.
  errno = lastError;
  return false;
}

bool SwapFile::CreateNamed(const std::string& path) {
  Close();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  fd_ = fd;
  name_ = path;
  return true;
}

bool SwapFile::OpenExisting(const std::string& path) {
  Close();
  const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Examines the opened descriptor, not the path, so the answer concerns the very file that will
  // be used.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    // Set after close(), which may change errno itself.
    errno = EINVAL;
    return false;
  }
  fd_ = fd;
  name_ = path;
  return true;
}

bool SwapFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  char* p = static_cast<char*>(buffer);
  while (size > 0) {
    // Tested on every pass because offset advances; a larger value would not fit the signed off_t.
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
      errno = EOVERFLOW;
      return false;
    }
    const ssize_t r = ::pread(fd_, p, size, static_cast<off_t>(offset));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Without this exit, end of file would loop forever; bytes already read stay in the buffer.
    if (r == 0) {
      errno = EIO;
      return false;
    }
    p += r;
    offset += static_cast<std::uint64_t>(r);
    size -= static_cast<std::size_t>(r);
  }
  return true;
}

bool SwapFile::WriteAt(std::uint64_t offset, const void* buffer, std::size_t size) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  const char* p = static_cast<const char*>(buffer);
  while (size > 0) {
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
      errno = EOVERFLOW;
      return false;
    }
    const ssize_t w = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) {
      errno = ENOSPC;
      return false;
    }
    // After 1000 of 4096 bytes, the next pass writes the remaining 3096 at offset + 1000.
    p += w;
    offset += static_cast<std::uint64_t>(w);
    size -= static_cast<std::size_t>(w);
  }
  return true;
}

void SwapFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a repeated Close, or the destructor after it, skip a descriptor number the system may
  // have reused.
  fd_ = -1;
  name_.clear();
}

}  // namespace VQ::Platform
