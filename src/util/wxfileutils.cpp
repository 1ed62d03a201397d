/*
 * Removes, copies and creates folder trees, and joins paths. Both removal functions first pass
 * RootGuard, then walk the tree through open folder descriptors, naming each entry relative to its
 * parent, so that a folder swapped for a link during the walk is not followed. The device number
 * of the top folder travels down the recursion and keeps removal on one file system. Copying lists
 * a folder completely, closes it, and only then copies files and descends.
 */
#include "util/wxfileutils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/memory.h"

namespace VQ::Util {
namespace FileUtilities {
namespace {

std::string ToUtf8(const wxString& s) {
  const wxScopedCharBuffer buf = s.utf8_str();
  return std::string(buf.data(), buf.length());
}

// Names on disk need not be UTF-8; show such bytes one for one rather than dropping them.
wxString ToWx(const std::string& s) {
  wxString w = wxString::FromUTF8(s.c_str(), s.size());
  // FromUTF8 gives an empty string for invalid input, so an empty result from a non-empty name
  // marks the failure.
  if (w.empty() && !s.empty()) w = wxString(s.c_str(), wxConvISO8859_1, s.size());
  return w;
}

// With a slash at the end, the system would follow a link in the last place even under O_NOFOLLOW
// or lstat. The root alone keeps its slash.
std::string StripTrailingSlashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

bool IsDir(const std::string& p) {
  // stat follows links, so a link to a folder counts as a folder here, unlike in the fstatat
  // checks of the walks.
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsHidden(const std::string& name) { return !name.empty() && name[0] == '.'; }

void LogRootRefused(const wxString& path) {
  wxLogError("%s",
             wxString("You asked to delete a possible root directory.This is disabled by default. "
                      " If you really need to delete ") +
                 path);
}

// Short paths may be a drive or the root; the root, the home folder, the folders above it and
// mount points are refused as well.
bool RootGuard(const wxString& path) {
  // The length is that of the path as given: "/ab" is refused at once, while "/abc" depends on
  // IsProtectedDir.
  if (path.length() <= 3 || VQ::Platform::IsProtectedDir(ToUtf8(path))) {
    LogRootRefused(path);
    return false;
  }
  return true;
}

// The entry names of an open folder, without "." and "..".
std::vector<std::string> ListNames(int dirFd) {
  std::vector<std::string> names;
  // closedir also closes the descriptor it was given, and callers still need theirs, so a
  // duplicate is used. The two share one read position, which is why the listing rewinds first.
  const int dupFd = ::dup(dirFd);
  if (dupFd < 0) return names;
  DIR* dir = ::fdopendir(dupFd);
  if (!dir) {
    ::close(dupFd);
    return names;
  }
  ::rewinddir(dir);
  while (const dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  return names;
}

// Fails if the last part of the name is a link or is not a folder, so whatever is opened is a real
// folder.
int OpenDirNoFollow(int parentFd, const std::string& name) {
  return ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Declared ahead because it and RemoveContents call each other.
int RemoveDirAt(int parentFd, const std::string& name, const std::string& full, dev_t dev);

// The walk of RemoveDirectory over one open folder.
void RemoveContents(int dirFd, const std::string& full, dev_t dev) {
  // The names are collected before anything is deleted, so removals cannot disturb the listing. A
  // failed entry is logged and the rest are still tried.
  for (const std::string& name : ListNames(dirFd)) {
    const std::string child = full + "/" + name;
    struct stat st {};
    // The link itself is examined, so a link to a folder is unlinked below and not entered.
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      wxLogError("Error removing file %s\n", ToWx(child));
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      if (const int err = RemoveDirAt(dirFd, name, child, dev)) {
        wxLogError("Error removing directory %s error %s\n", ToWx(child),
                   wxString::FromUTF8(std::strerror(err)));
      }
    } else if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
      // A link goes as a link; what it points to is never touched.
      if (::unlinkat(dirFd, name.c_str(), 0) != 0) {
        wxLogError("Error removing file %s\n", ToWx(child));
      }
    } else {
      wxLogError("Error, %s returned is not file nor directory!\n", ToWx(child));
    }
  }
}

// RemoveDirectory on a subfolder; 0 on success, else the error number.
int RemoveDirAt(int parentFd, const std::string& name, const std::string& full, dev_t dev) {
  const int fd = OpenDirNoFollow(parentFd, name);
  if (fd < 0) {
    // Saved first, because logging may change errno.
    const int err = errno;
    wxLogError("Error opening directory %s for processing\n", ToWx(full));
    return err;
  }
  struct stat st {};
  // The check is made on the opened folder and not on its name, so it holds for exactly what is
  // emptied next.
  if (::fstat(fd, &st) != 0 || st.st_dev != dev) {
    ::close(fd);
    LogRootRefused(ToWx(full));  // another file system mounted here
    return EXDEV;
  }
  RemoveContents(fd, full, dev);
  ::close(fd);
  // Only an empty folder can be removed, so anything RemoveContents had to leave behind shows up
  // here as an error for the caller.
  return ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

// The visible part of a folder tree, results ignored as RemoveDirRecursively does.
void RemoveVisibleContents(int dirFd, dev_t dev) {
  std::vector<std::string> dirs;
  std::vector<std::string> files;
  for (const std::string& name : ListNames(dirFd)) {
    // Hidden entries are kept at every level. A folder "a" holding ".x" therefore survives,
    // because its own removal fails while it is not empty, and so do the folders above it.
    if (IsHidden(name)) continue;
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    (S_ISDIR(st.st_mode) ? dirs : files).push_back(name);
  }
  for (const std::string& name : dirs) {
    const int fd = OpenDirNoFollow(dirFd, name);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_dev == dev) {
      RemoveVisibleContents(fd, dev);
      ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
    }
    ::close(fd);
  }
  for (const std::string& name : files) ::unlinkat(dirFd, name.c_str(), 0);
}

// Handles one folder and calls itself for the subfolders. nested is false only for the folder the
// caller named, whose target may itself be a link. A failed file or subfolder makes the result
// false, but the remaining ones are still copied.
bool CopyDirectoryImpl(const std::string& source, const std::string& target,
                       const wxString& pattern, int flags, bool nested) {
  struct stat ts {};
  if (::lstat(target.c_str(), &ts) != 0) {
    ::mkdir(target.c_str(), 0777);
  } else if (nested && S_ISLNK(ts.st_mode)) {
    // Writing through it would put files outside the target tree.
    wxLogError("Cannot copy into %s: it is a symbolic link", ToWx(target));
    return false;
  }
  if (!IsDir(source)) return true;
  const int fd = ::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    wxLogSysError("Cannot open directory '%s'", ToWx(source));
    return false;
  }
  std::vector<std::string> files;
  std::vector<std::string> dirs;
  for (const std::string& name : ListNames(fd)) {
    if (IsHidden(name) && !(flags & kHidden)) continue;
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // The pattern applies to files only: "*.txt" still descends into "docs" when kDirs is set. A
    // link is not a folder here, so it is matched like a file and then skipped with a warning.
    // Leading dots need no special matching, since hidden names were decided above.
    const bool wanted = S_ISDIR(st.st_mode) ? (flags & kDirs) != 0
                                            : (flags & kFiles) && wxMatchWild(pattern, ToWx(name), false);
    if (!wanted) continue;
    if (S_ISREG(st.st_mode)) {
      files.push_back(name);
    } else if (S_ISDIR(st.st_mode)) {
      dirs.push_back(name);
    } else {
      wxLogWarning("Not copying %s: not a regular file", ToWx(source + "/" + name));
    }
  }
  ::close(fd);

  bool ok = true;
  for (const std::string& name : files) {
    // The mkdir above makes a single level. If the parents were missing too, the whole chain is
    // made here, but only with kDirs and once there is a file to copy.
    if ((flags & kDirs) && !IsDir(target)) CreateDirectories(ToWx(target));
    if (!CopyFile(ToWx(source + "/" + name), ToWx(target + "/" + name))) ok = false;
  }
  for (const std::string& name : dirs) {
    if (!CopyDirectoryImpl(source + "/" + name, target + "/" + name, pattern, flags, true)) {
      ok = false;
    }
  }
  return ok;
}

}  // namespace

// Removes hidden entries as well and logs what fails. True means the folder itself is gone; a path
// that is a link is refused by the open.
bool RemoveDirectory(const wxString& path) {
  if (!RootGuard(path)) return false;
  const std::string p = StripTrailingSlashes(ToUtf8(path));
  const int fd = OpenDirNoFollow(AT_FDCWD, p);
  if (fd < 0) {
    wxLogError("Error opening directory %s for processing\n", path);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    wxLogError("Error opening directory %s for processing\n", path);
    return false;
  }
  RemoveContents(fd, p, st.st_dev);
  ::close(fd);
  // Fails if any entry was left, so errors logged during the walk also reach the caller as false.
  return ::rmdir(p.c_str()) == 0;
}

bool RemoveDirRecursively(const wxString& path) {
  if (!RootGuard(path)) return false;
  const std::string p = StripTrailingSlashes(ToUtf8(path));
  const int fd = OpenDirNoFollow(AT_FDCWD, p);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) == 0) RemoveVisibleContents(fd, st.st_dev);
  ::close(fd);
  struct stat now {};
  // False if hidden or undeletable entries keep the folder in place; if something else removed it
  // meanwhile, that counts as success.
  if (::lstat(p.c_str(), &now) == 0 && S_ISDIR(now.st_mode)) return ::rmdir(p.c_str()) == 0;
  return true;
}

bool CopyFile(const wxString& source, const wxString& target) {
  if (VQ::Platform::CopyRegularFile(ToUtf8(source), ToUtf8(target), true)) return true;
  wxLogSysError(_("Failed to copy the file '%s' to '%s'"), source, target);
  return false;
}

bool CopyDirectory(const wxString& source, const wxString& target, const wxString& pattern,
                   int flags) {
  return CopyDirectoryImpl(StripTrailingSlashes(ToUtf8(source)),
                           StripTrailingSlashes(ToUtf8(target)), pattern, flags, false);
}

// Splits at each slash and creates the missing folders from the top down. "/a//b" is tried as
// "/a", "/a/" and "/a//b"; the middle one already exists by then and is passed over. Folders made
// before a failure stay.
bool CreateDirectories(const wxString& path) {
  const std::string p = ToUtf8(path);
  if (p.empty()) return false;
  if (IsDir(p)) return true;
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t cut = p.find('/', start);
    pieces.push_back(p.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
    if (cut == std::string::npos) break;
    start = cut + 1;
  }
  // An absolute path starts with the root, which exists; a relative one with a folder that
  // may need creating like the others.
  std::string current;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i == 0) {
      current = pieces[0];
      if (current.empty()) continue;
    } else {
      current += "/" + pieces[i];
    }
    if (IsDir(current)) continue;
    // Another process may create the folder between the check and mkdir, so EEXIST is accepted if
    // a folder is there now.
    if (::mkdir(current.c_str(), 0777) != 0 && !(errno == EEXIST && IsDir(current))) {
      wxLogSysError("Cannot create directory '%s'", ToWx(current));
      return false;
    }
  }
  return true;
}

// Adds the separator only when neither side has a slash or backslash at the joint. None is
// removed, so "a/" and "/b" give "a//b".
wxString JoinPath(const wxString& dir, const wxString& name, wxUniChar separator) {
  const auto isSep = [](wxUniChar c) { return c == '/' || c == '\\'; };
  const bool dirEnds = !dir.empty() && isSep(dir.Last());
  const bool nameStarts = !name.empty() && isSep(name[0]);
  wxString out = dir;
  if (!dirEnds && !nameStarts) out += separator;
  out += name;
  return out;
}

}  // namespace FileUtilities

std::uint64_t GetTotalPhysicalMemory() { return VQ::Platform::TotalPhysicalMemory(); }

}  // namespace VQ::Util
