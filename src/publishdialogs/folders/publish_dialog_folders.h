#pragma once
// The process-wide folder and caption of the publish dialog, set once by start-up before the
// dialog exists and only read afterwards. The publish dialog itself comes later; until then
// this class holds its class-wide values, under its name. (The control-button, loading-window,
// tool-bar and map dialogs keep their folders themselves, as inline members that start-up
// reaches through their headers.) Written on the GUI thread during start-up, before any other
// thread runs.
#include <wx/string.h>

// The publish dialog: its default output folder and the caption of its messages.
class PublishPanoramaDlg {
 public:
  static wxString DefaultOutputDir;
  static wxString MessageCaption;
};
