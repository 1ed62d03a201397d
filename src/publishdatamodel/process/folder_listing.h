#pragma once
// The entries of one folder in the order the file system returns them, hidden ones included,
// as the tour steps walk their folders. Any thread.
#include <wx/string.h>

#include <vector>

namespace VQ::Publish {

struct FolderEntry {
  wxString name;
  bool folder;  // else a file
};

// False when the folder cannot be opened.
bool ListFolder(const wxString& folder, std::vector<FolderEntry>& entries,
                bool with_hidden = true);

// Every file below `folder`, each folder's sub-folders before its own files; false when a
// folder cannot be opened.
bool ListFilesRecursively(const wxString& folder, std::vector<wxString>& files);

}  // namespace VQ::Publish
