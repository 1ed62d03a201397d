#pragma once
// Small operations of the document unit: ordering photo paths, emptying a work folder, and the
// exception of a missing photo file. Any thread.
#include <exception>

#include <wx/string.h>

namespace velquin {

// Compares the file-name parts (name and extension, no folder) ignoring letter case:
// negative, zero or positive.
int CompareFileNamesNoCase(const wxString& a, const wxString& b);

// Deletes everything inside `folder`, hidden entries included (sub-folders with their content,
// links as links, never what they point to), and keeps the folder. False when the folder does
// not exist, cannot be opened, or is one that must never be emptied (the root, the home folder
// or a folder above it).
bool EmptyFolder(const wxString& folder);

// A photo file of the project is missing.
class FileNotExistException : public std::exception {};

}  // namespace velquin
