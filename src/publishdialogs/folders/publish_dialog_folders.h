#pragma once
// The process-wide folders and caption of the publishing dialogs, set once by start-up before
// any of the dialogs exists and only read afterwards. The dialogs themselves come with the
// publishing dialogs; until then these classes hold their class-wide values, under their
// names. (The control-button, loading-window and tool-bar dialogs keep their folders
// themselves, as inline members that start-up reaches through their headers.) Written on the
// GUI thread during start-up, before any other thread runs.
#include <wx/string.h>

// The map settings dialog: the folder of its map pages.
class wxGoogleMapParamSetDlg {
 public:
  static wxString PageFolder;
};

// The publish dialog: its default output folder and the caption of its messages.
class PublishPanoramaDlg {
 public:
  static wxString DefaultOutputDir;
  static wxString MessageCaption;
};
