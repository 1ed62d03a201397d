#pragma once
// Small operations of the document unit: ordering photo paths, emptying a work folder, and the
// exception of a missing photo file. Any thread.
#include <exception>
#include <functional>

#include <wx/string.h>

class wxWindow;

namespace velquin {

// Compares the file-name parts (name and extension, no folder) ignoring letter case:
// negative, zero or positive.
int CompareFileNamesNoCase(const wxString& a, const wxString& b);

// Deletes everything inside `folder`, hidden entries included (sub-folders with their content,
// links as links, never what they point to), and keeps the folder. False when the folder does
// not exist, cannot be opened, or is one that must never be emptied (the root, the home folder
// or a folder above it).
bool EmptyFolder(const wxString& folder);

// Runs a document command's steps; a standard exception is shown with its translated text, any
// other with the "Unknown Error!" text, in a message box captioned with the application title.
// GUI thread.
void RunDocumentCommand(wxWindow* parent, const std::function<void()>& body);

// A photo file of the project is missing.
class FileNotExistException : public std::exception {};

}  // namespace velquin
