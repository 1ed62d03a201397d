/*
 * Helpers that point the image manager's swap folder elsewhere for a scope and observe files and
 * folders through POSIX calls, reporting failure by return value rather than by a test assertion.
 */
#include "cf_test_util.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "platform/tempdir.h"

namespace cf_test {

SwapDirScope::SwapDirScope(const std::string& dir) {
  CFImageManager::Instance().SetSwapDirectory(dir.c_str());
}

SwapDirScope::~SwapDirScope() {
  CFImageManager::Instance().SetSwapDirectory(VQ::Platform::ProgramTempDir().c_str());
}

unsigned ModeOfDescriptor(int fd) {
  struct stat st {};
  // A failed fstat yields every permission bit, so comparing the result with a narrow mode such as
  // 0600 fails instead of passing.
  if (::fstat(fd, &st) != 0) return 07777;
  return st.st_mode & 07777;
}

std::int64_t SizeOfDescriptor(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -1;
  return st.st_size;
}

std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> out;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") out.push_back(name);
  }
  ::closedir(d);
  return out;
}

}  // namespace cf_test
