#include "platform/tempdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/files.h"
#include "platform/owned_temp.h"

namespace VQ::Platform {
namespace {

constexpr char kPrefix[] = "velquin-";
constexpr char kOwnerFile[] = "owner.lock";

std::mutex g_mutex;
std::string g_dir;
int g_owner_fd = -1;

std::string DefaultBase() {
  if (const char* t = std::getenv("TMPDIR"); t && *t) return t;
  return "/tmp";
}

// Locks the owner file of `dir` for this process's life. The file is locked under a name of its
// own first and then renamed, so no other process can find it unlocked while this one lives.
int TakeOwnership(const std::string& dir) {
  const std::string fresh = dir + "/" + kOwnerFile + ".new";
  const int fd = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::write(fd, pid.data(), pid.size()) < 0 ||
      ::rename(fresh.c_str(), (dir + "/" + kOwnerFile).c_str()) != 0) {
    ::close(fd);
    ::unlink(fresh.c_str());
    return -1;
  }
  return fd;
}

// True when `dir` is a run folder of this user whose owner file nobody holds; then `held` holds
// it, so no second cleaner takes the folder at the same time. A folder without an owner file is
// not ours to judge.
bool OwnerIsGone(const std::string& dir, TempOwnership& held) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return false;
  return TempOwnerIsGone(dir + "/" + kOwnerFile, held);
}

}  // namespace

std::string InitProgramTempDir(const std::string& configured) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_dir.empty()) return g_dir;
  g_dir = MakePrivateDir(configured.empty() ? DefaultBase() : configured, kPrefix);
  // Without its owner file the folder is still usable; a later start just cannot tell that it
  // was left behind.
  if (!g_dir.empty()) g_owner_fd = TakeOwnership(g_dir);
  return g_dir;
}

std::string ProgramTempDir() { return InitProgramTempDir(); }

std::string WorkFilePath(const std::string& folder, const std::string& name) {
  std::string path = folder.empty() ? ProgramTempDir() : folder;
  if (path.empty()) return {};
  if (path.back() != '/') path += '/';
  return path + name;
}

bool RemoveProgramTempDir() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_dir.empty()) return true;
  const bool ok = RemoveTree(g_dir);
  g_dir.clear();
  if (g_owner_fd >= 0) ::close(g_owner_fd);
  g_owner_fd = -1;
  return ok;
}

int RemoveStaleRunDirs(const std::string& base) {
  const std::string folder = base.empty() ? DefaultBase() : base;
  std::vector<std::string> candidates;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() == sizeof kPrefix - 1 + 6 && name.compare(0, sizeof kPrefix - 1, kPrefix) == 0)
        candidates.push_back(folder + "/" + name);
    }
    ::closedir(d);
  }
  int removed = 0;
  for (const std::string& dir : candidates) {
    TempOwnership held;
    if (OwnerIsGone(dir, held) && RemoveTree(dir)) ++removed;
  }
  return removed;
}

}  // namespace VQ::Platform
