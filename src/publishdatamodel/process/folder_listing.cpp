/*
 * Wraps wxDir to list a single folder, and builds a depth-first walk on that listing which appends
 * full paths to the caller's vector.
 */
#include "publishdatamodel/process/folder_listing.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include "util/wxfileutils.h"

using VQ::Util::FileUtilities::JoinPath;

namespace VQ::Publish {

bool ListFolder(const wxString& folder, std::vector<FolderEntry>& entries, bool with_hidden) {
  entries.clear();
  wxLogNull quiet;  // the callers report a folder they cannot open
  wxDir dir(folder);
  if (!dir.IsOpened()) return false;
  const int flags = wxDIR_FILES | wxDIR_DIRS | (with_hidden ? wxDIR_HIDDEN : 0);
  wxString name;
  for (bool more = dir.GetFirst(&name, wxEmptyString, flags); more; more = dir.GetNext(&name)) {
    // wxDir hands back bare names, so the type is looked up on the path joined with `folder`.
    entries.push_back({name, wxDirExists(JoinPath(folder, name))});
  }
  return true;
}

bool ListFilesRecursively(const wxString& folder, std::vector<wxString>& files) {
  std::vector<FolderEntry> entries;
  if (!ListFolder(folder, entries)) return false;
  for (const FolderEntry& e : entries) {
    // The vector is not cleared here, so recursive calls share it; after a failure it keeps the
    // files found so far.
    if (e.folder && !ListFilesRecursively(JoinPath(folder, e.name), files)) return false;
  }
  for (const FolderEntry& e : entries) {
    if (!e.folder) files.push_back(JoinPath(folder, e.name));
  }
  return true;
}

}  // namespace VQ::Publish
