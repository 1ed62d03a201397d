#pragma once
// POSIX file services the rest of the system calls where the original platform had its own:
// private folders, safe copies and safe removal. Paths are UTF-8 with '/'. Thread-safe.
#include <cstddef>
#include <string>

namespace VQ::Platform {

// A new folder "<base>/<prefix>XXXXXX" only this user can enter (0700); "" on failure.
std::string MakePrivateDir(const std::string& base, const std::string& prefix);

// A new empty file "<dir>/<prefix>XXXXXX<suffix>" created exclusively, mode 0600; its path, or
// "" on failure (errno set). For files a library then writes by name.
std::string MakeUniqueFile(const std::string& dir, const std::string& prefix,
                           const std::string& suffix);

// Makes `path` (and missing parents) a folder only this user can enter. An existing folder
// must be a real folder (not a link) owned by this user; it is tightened to 0700. Returns
// false (errno set) otherwise.
bool EnsurePrivateDir(const std::string& path);

// The whole new content of a file, written piece by piece into a temporary file beside it
// ("<path>.tmp" and six characters) and put in its place by Commit: readers see the old file
// or the whole new one, never a part. Until Commit the old file stays as it was; a write that
// fails or is given up removes the temporary file when the object goes (a killed process
// leaves it beside the old file). A link at `path` is replaced, not followed. One thread.
//
// Writers that open the file by name themselves (image libraries) write to TempPath() and then
// Commit; for them the temporary name can keep the target's extension, by which such libraries
// choose the format ("pano.tif" -> "pano.tmpXXXXXX.tif"). Such a writer must write into that
// file, not put another one in its place.
//
// The object holds a lock (flock) on its temporary file for as long as it lives, and the lock
// goes with the process however it ends: a temporary file nobody holds was left by a write
// that will never finish (RemoveAbandonedTemporaries).
class ReplacingFile {
 public:
  enum class TempName { kAppended, kKeepExtension };
  // Creates the temporary file with `mode` less the umask; IsOpen tells (errno set).
  explicit ReplacingFile(const std::string& path, unsigned mode = 0666,
                         TempName naming = TempName::kAppended);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The temporary file; "" when it could not be made, and after Commit.
  const std::string& TempPath() const { return temp_; }
  // Appends all `size` bytes; false (errno set) otherwise, and every later call fails too.
  bool Write(const void* data, std::size_t size);
  // Flushes the content of the file now under the temporary name to the disk and renames it
  // over `path`. False (errno set) on failure, the old file then unchanged and the temporary
  // file removed.
  bool Commit();

  // True while `path` is the temporary file of a live ReplacingFile of this process: a writer
  // given such a path writes into it, its owner puts it in place.
  static bool IsPendingTemporary(const std::string& path);

 private:
  void Discard();
  bool SyncNamedFile();

  std::string path_;
  std::string temp_;
  int fd_ = -1;
  int error_ = 0;  // errno of the first failed write
};

// Removes the temporary files that ReplacingFile objects for `path` (either naming) left
// behind when their process ended without Commit: files of this user beside `path` named as a
// ReplacingFile names them whose lock nobody holds. Those of live writers (of this process or
// another), links, folders and every other name stay. The number of files removed.
int RemoveAbandonedTemporaries(const std::string& path);

// Writes `size` bytes as the whole content of `path` with mode 0600 through a ReplacingFile.
// Returns false (errno set) on failure.
bool WritePrivateFile(const std::string& path, const void* data, std::size_t size);

// Copies a regular file. Symlinks are not followed, neither as source nor as target;
// the copy is written beside the target and renamed over it, so a failure leaves the
// old target intact. Returns false (errno set) on failure.
// The kernel copies the data where it can (copy_file_range), else it goes through a buffer;
// the copy's disk writes start as it is made, for a caller that flushes it.
bool CopyRegularFile(const std::string& from, const std::string& to, bool overwrite);

// Appends the content of the regular file `from` (not followed if a link) to the open file
// `fd`, for a target its caller made itself (created exclusively, removed on failure); no
// temporary file, no rename, and nothing sent to the disk ahead of the system's own time (a
// working copy). Returns false (errno set) on failure.
bool CopyRegularFileInto(const std::string& from, int fd);

// True when removing this folder tree would be a disaster: the root, the home folder,
// a folder holding the home folder, or a mount point.
bool IsProtectedDir(const std::string& path);

// Removes a folder tree without following symlinks or crossing file systems.
// Refuses protected folders. Returns false when anything could not be removed.
bool RemoveTree(const std::string& path);

// The current user's home folder ("" when unknown).
std::string HomeDir();

// The per-user data folder, "$XDG_DATA_HOME/<app>" or "~/.local/share/<app>", no trailing '/'.
std::string UserDataDir(const std::string& appName);

// Folder of the running program, without a trailing '/' ("" when unknown).
std::string ExecutableDir();

// Canonical absolute form of an existing path ("" when it does not exist).
std::string CanonicalPath(const std::string& path);

}  // namespace VQ::Platform
