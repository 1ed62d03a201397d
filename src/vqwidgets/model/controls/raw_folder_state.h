#pragma once
// The RAW intermediate folder dialog's one rule apart from its window: a folder may be used
// when it exists and the current user may write into it. GUI thread only.
#include <wx/string.h>
#include <wx/translation.h>

namespace VQ::Widgets {

inline constexpr const char kRawFolderPermitted[] = wxTRANSLATE("Permitted");
inline constexpr const char kRawFolderForbidden[] = wxTRANSLATE("Forbidden");

// True for an existing folder the user may write into; false for a missing path, a file, or a
// folder without write access.
bool IsWritableFolder(const wxString& folder);

// "Permitted" or "Forbidden" for the folder.
wxString RawFolderStateText(const wxString& folder);

}  // namespace VQ::Widgets
