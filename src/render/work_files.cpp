/*
 * Builds paths inside a work folder and opens files there for writing; a failure is logged as a
 * warning and returned as null, so callers must test the result.
 */
#include "render/work_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <wx/log.h>

#include <cerrno>
#include <cstring>

namespace VQ::Render {

std::string WorkFolderPath(const std::string& folder, const char* name) {
  std::string path = folder;
  // An empty folder gets no slash, which would turn the name into a root path.
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

FILE* OpenWorkFolderFile(const std::string& folder, const char* name, bool append,
                         const char* what) {
  const std::string path = WorkFolderPath(folder, name);
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0666);
  FILE* f = fd >= 0 ? ::fdopen(fd, append ? "a" : "w") : nullptr;
  if (!f) {
    // Saved first because close may overwrite errno.
    const int err = errno;
    if (fd >= 0) ::close(fd);
    wxLogWarning("%s not written to %s: %s", what, path, std::strerror(err));
  }
  return f;
}

}  // namespace VQ::Render
