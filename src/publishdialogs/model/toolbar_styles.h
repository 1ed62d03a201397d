#pragma once
// The tool-bar panel's styles apart from its window. A style is a tool-bar SWF file: those
// installed with the program (a read-only folder) and those the user added, which go to a
// folder of the user's own. The style list shows both, each name once; a name the user added
// stands for the user's file (it overlays an installed one of that name).
// Any thread; reads and writes the file system.
#include <wx/string.h>

#include <vector>

namespace VQ::PublishDialogs {

// The names (with extension, without folder) of the non-hidden files in `folder` whose
// extension is "swf" in any letter case, in the order of the folder listing; none when the
// folder cannot be opened.
std::vector<wxString> ListToolbarFiles(const wxString& folder);
// The installed names, then the user's names not listed yet (letter case aside).
std::vector<wxString> MergeStyleNames(const std::vector<wxString>& installed,
                                      const std::vector<wxString>& user);
// The entry equal to the file-name part of `toolbar_file`, letter case aside; -1 for none.
int FindStyle(const std::vector<wxString>& names, const wxString& toolbar_file);
// The full path of a style: the user's file when it exists, else the installed folder's.
wxString StyleFile(const wxString& name, const wxString& installed_dir, const wxString& user_dir);

// Copies `source` into `folder` (made when missing) under its own name, over a file of that
// name. True when the file is there afterwards; a source that already is that file counts as
// copied (it is not copied onto itself).
bool CopyIntoFolder(const wxString& source, const wxString& folder);

}  // namespace VQ::PublishDialogs
