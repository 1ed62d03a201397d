#pragma once
// Temporaries a write keeps beside its target while it runs (a folder or a file under a name of
// the program's own) carry their owner with them, by the rule of the run folders (tempdir.h):
// the process that made one holds a lock (flock) on it for as long as it works with it, and the
// lock goes with the process however it ends. A temporary of this user that nobody holds was
// left by a process that is gone, and may go.
// Thread-safe; a TempOwnership object is used by one thread at a time.
#include <string>
#include <vector>

namespace VQ::Platform {

// The lock on one temporary, held until Release or the object's end.
class TempOwnership {
 public:
  TempOwnership() = default;
  ~TempOwnership();
  TempOwnership(TempOwnership&& other) noexcept;
  TempOwnership& operator=(TempOwnership&& other) noexcept;
  TempOwnership(const TempOwnership&) = delete;
  TempOwnership& operator=(const TempOwnership&) = delete;

  // Locks the file or folder at `path` that the caller has just created exclusively. False
  // (errno set) when it is gone or replaced, or when a cleaner holds it, taking it for left
  // behind: the caller then makes another one.
  bool Take(const std::string& path);
  bool Held() const { return fd_ >= 0; }
  void Release();

 private:
  friend bool TempOwnerIsGone(const std::string& path, TempOwnership& held);
  int fd_ = -1;
};

// Creates a new folder "<dir>/<prefix><12 letters and digits>" (`mode` less the umask) held by
// `owner`; its path, or "" (errno set).
std::string MakeOwnedDir(const std::string& dir, const std::string& prefix, unsigned mode,
                         TempOwnership& owner);

// True when `path` is a file or folder of this user, not a link, whose lock nobody holds;
// `held` then holds it, so that no other cleaner takes it before the caller is done with it.
bool TempOwnerIsGone(const std::string& path, TempOwnership& held);

// Removes the entries of `dir` whose names begin with one of `prefixes` (and go on after it)
// and whose owner is gone: files are unlinked, folders removed with everything in them.
// Everything else stays. The number of entries removed.
int RemoveAbandonedTemps(const std::string& dir, const std::vector<std::string>& prefixes);

}  // namespace VQ::Platform
