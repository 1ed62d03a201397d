/*
 * Moves whole files through POSIX descriptors and appends formatted text to a string. Both file
 * functions loop until everything is transferred, because one call may move fewer bytes than
 * asked, and they report a failure as a printed line plus false.
 */
#include "optimizer/script_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

bool WriteWorkFile(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::printf("cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      // An interrupted call moved nothing, so `done` still marks the right place to resume.
      if (errno == EINTR) continue;
      std::printf("cannot write %s: %s\n", path.c_str(), std::strerror(errno));
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // Closing can deliver a delayed write error, so success is claimed only after it.
  if (::close(fd) != 0) {
    std::printf("cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

bool ReadScriptFile(const std::string& path, std::string& text) {
  text.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    std::printf("error in find file\n");
    return false;
  }
  struct stat st {};
  // Testing the open descriptor rather than the path ensures that the file checked is the one
  // read. A directory can be opened read-only but stops here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    std::printf("error in find file\n");
    return false;
  }
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      text.clear();
      std::printf("error in find file\n");
      return false;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

void AppendFormat(std::string& out, const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  // Formatting consumes `args`, so a second pass needs its own copy.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) {
    va_end(copy);
    return;
  }
  if (static_cast<size_t>(n) < sizeof small) {
    out.append(small, static_cast<size_t>(n));
  } else {
    // `n` excludes the terminator: a result of 512 characters does not fit `small` and takes 513
    // bytes here.
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, copy);
    out.append(big.data(), static_cast<size_t>(n));
  }
  va_end(copy);
}
