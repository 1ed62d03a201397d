/*
 * Labels a folder by testing it for write access; an empty path is forbidden without asking the
 * file system.
 */
#include "vqwidgets/model/controls/raw_folder_state.h"

#include <wx/filename.h>

namespace VQ::Widgets {

bool IsWritableFolder(const wxString& folder) {
  return !folder.empty() && wxFileName::IsDirWritable(folder);
}

wxString RawFolderStateText(const wxString& folder) {
  return IsWritableFolder(folder) ? kRawFolderPermitted : kRawFolderForbidden;
}

}  // namespace VQ::Widgets
