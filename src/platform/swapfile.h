#pragma once
// Scratch files that hold swapped-out image tiles. A swap file is created exclusively (never
// through a planted file or symlink), readable by its owner only, and unlinked at once, so the
// system deletes it when it is closed or the process ends; a named swap file (CreateNamed) is
// made the same way but stays until its owner removes it. Reads and writes move whole buffers
// at 64-bit offsets or fail.
// One SwapFile is used by one thread at a time; SetSwapNameTakenCheck is thread-safe.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace VQ::Platform {

// Tells whether a candidate file name is already taken. The default looks at the file system.
using SwapNameTakenFn = std::function<bool(const std::string& path)>;

// Replaces the "name taken" check for every later swap file; an empty function restores the
// default. Tests use it to provoke name collisions.
void SetSwapNameTakenCheck(SwapNameTakenFn check);

class SwapFile {
 public:
  SwapFile() = default;
  ~SwapFile();
  SwapFile(const SwapFile&) = delete;
  SwapFile& operator=(const SwapFile&) = delete;
  SwapFile(SwapFile&& other) noexcept;
  SwapFile& operator=(SwapFile&& other) noexcept;

  // Creates the file from `pattern`, a path ending in two decimal digits and six 'X'. The X
  // become a unique suffix; when no free name exists for the pattern, the two digits count up
  // 01, 02, ... 99 (at most 100 patterns in all). The file is opened with
  // O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600, and unlinked right away.
  // False (errno set) when no name was free or the file could not be created.
  bool Create(const std::string& pattern);

  // A named file that stays on disk after Close: `path` is created with
  // O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600. False (errno set) when the name exists or the file
  // cannot be created.
  bool CreateNamed(const std::string& path);
  // Opens an existing regular file for reading and writing without following a symlink.
  bool OpenExisting(const std::string& path);

  bool IsOpen() const { return fd_ >= 0; }
  // The name the file was created under ("" before Create).
  const std::string& Name() const { return name_; }
  int Descriptor() const { return fd_; }

  // Transfer exactly `size` bytes at `offset`, looping over partial transfers. A short read
  // (end of file) or write (no space) is a failure with errno EIO or ENOSPC.
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const;
  bool WriteAt(std::uint64_t offset, const void* buffer, std::size_t size);

  // Closes the file; the system deletes it unless it was made by CreateNamed or OpenExisting.
  void Close();

 private:
  int fd_ = -1;
  std::string name_;
};

}  // namespace VQ::Platform
