#pragma once
// The process-wide folders of the publishing dialogs, set once by start-up before any of the
// dialogs exists and only read afterwards. (The publish, control-button, loading-window and
// tool-bar dialogs keep their folders themselves, as members that start-up reaches through
// their headers.) Written on the GUI thread during start-up, before any other thread runs.
#include <wx/string.h>

// The map settings dialog: the folder of its map pages.
class wxGoogleMapParamSetDlg {
 public:
  static wxString PageFolder;
};
