#pragma once
// The rules behind the shared fields of the control-button property panels, apart from their
// windows: what the X and Y offset fields let through and what they read as, and the state
// images completed from a picked normal image.
// Any thread; FillSiblingImages reads the file system.
#include <wx/string.h>

namespace VQ::PublishDialogs {

// An offset field's text after one change, and where its caret goes.
struct FilteredText {
  wxString text;
  long caret = 0;
};

// Only "0", an integer without leading zeros with an optional minus sign, the lone "-" (a
// number being typed) and the empty text pass. While the text does not, the character before
// the caret is removed (the one just typed), or the last one when the caret is at the start.
FilteredText FilterOffsetText(const wxString& text, long caret);
// Whether the whole text passes the filter.
bool IsOffsetText(const wxString& text);

// A number field's text as a 32-bit integer: 0 for a text that holds no number ("", "-",
// "12a") and for a number outside the 32-bit range.
int ReadNumberText(const wxString& text);
// A field read from its start as a base-10 integer: leading blanks and a sign are accepted and
// whatever follows the digits is ignored ("640px" reads as 640); 0 for a text that does not
// begin with a number and for a number outside the 32-bit range.
int ReadLeadingNumberText(const wxString& text);

// The over and down images that lie beside a picked normal image: when the last character of
// the file's name before its extension is a digit n, the same name with n + 1 and n + 2 in its
// place ("print1.png" -> "print2.png", "print3.png"; a 9 becomes 10 and 11). Each is empty
// when no such file exists, or when the name does not end in a digit.
struct SiblingImages {
  wxString over;
  wxString down;
};
SiblingImages FillSiblingImages(const wxString& normal_path);

// The folder part of a field's path, where a file chooser starts ("" for a bare name or an
// empty field: the chooser's own default).
wxString StartFolderOf(const wxString& path);

}  // namespace VQ::PublishDialogs
