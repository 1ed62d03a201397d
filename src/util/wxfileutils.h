#pragma once
// Whole-folder helpers and the physical memory query. Paths are UTF-8 with '/'. Removal never
// follows symbolic links, never crosses into another file system and refuses the root, the
// home folder and the folders above it; copies take regular files only and never write
// through a symbolic link. Errors are logged. Thread-safe (each call works on its own paths).
#include <wx/string.h>

#include <cstdint>

namespace VQ::Util {
namespace FileUtilities {

// Listing flags, as the GUI library's folder listing numbers them.
enum { kFiles = 1, kDirs = 2, kHidden = 4 };

// Removes the folder with everything in it, hidden entries included. Every failure is logged
// and the walk goes on; the result is that of removing the folder itself.
bool RemoveDirectory(const wxString& path);

// Removes the visible subfolders and files, then the folder; hidden entries stay, and then the
// folder cannot go (false).
bool RemoveDirRecursively(const wxString& path);

// Copies one regular file, replacing the target.
bool CopyFile(const wxString& source, const wxString& target);

// Copies the files matching `pattern` (wildcards * and ?), with kDirs the whole tree, creating
// `target` when missing. A missing source gives true. Symbolic links are skipped.
bool CopyDirectory(const wxString& source, const wxString& target, const wxString& pattern,
                   int flags);

// Creates the folder and every missing folder above it.
bool CreateDirectories(const wxString& path);

// `dir`, then `separator` unless `dir` ends with '/' or '\' or `name` starts with one, then
// `name`.
wxString JoinPath(const wxString& dir, const wxString& name, wxUniChar separator = '/');

}  // namespace FileUtilities

// Total physical memory in bytes (within this process's memory limit), 0 when unknown.
std::uint64_t GetTotalPhysicalMemory();

}  // namespace VQ::Util
