/*
 * Writes the diagnostic text of a render job to its work folder. AppendBlendInfo takes the shared
 * mutex, has OpenWorkFolderFile build the path and open the stream, then writes and closes; when
 * the open fails it returns and the text is dropped.
 */
#include "render/director/work_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <wx/log.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/tempdir.h"
#include "render/director/pano_director.h"

namespace VQ::Render {

std::string WorkFolderPath(const std::string& folder, const char* name) {
  return VQ::Platform::WorkFilePath(folder, name);
}

// The caller owns the returned stream and has to close it.
FILE* OpenWorkFolderFile(const std::string& folder, const char* name, bool append,
                         const char* what) {
  const std::string path = WorkFolderPath(folder, name);
  if (path.empty()) {
    wxLogWarning("%s not written to %s: no work folder", what, name);
    return nullptr;
  }
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0666);
  FILE* f = fd >= 0 ? ::fdopen(fd, append ? "a" : "w") : nullptr;
  if (!f) {
    // Saved first, because close may overwrite errno before the message is built.
    const int err = errno;
    if (fd >= 0) ::close(fd);
    wxLogWarning("%s not written to %s: %s", what, path, std::strerror(err));
  }
  return f;
}

}  // namespace VQ::Render

namespace {

// Appends from several render jobs (and threads) reach the file whole and one after another.
std::mutex& BlendInfoMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

void PanoDirectorBase::AppendBlendInfo(const std::string& text) const {
  if (text.empty()) return;
  // Held until fclose has flushed the buffer, so no other append of this process lands in between.
  std::lock_guard<std::mutex> lock(BlendInfoMutex());
  FILE* f = VQ::Render::OpenWorkFolderFile(outputParams->workFolder, "blend_info.txt", true,
                                           "Seam information");
  if (!f) return;
  std::fputs(text.c_str(), f);
  std::fclose(f);
}
