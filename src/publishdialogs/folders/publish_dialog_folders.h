#pragma once
// The process-wide folders and caption of the publishing dialogs, set once by start-up before
// any of the dialogs exists and only read afterwards. The dialogs themselves come with the
// publishing dialogs; until then these classes hold their class-wide values, under their
// names. (The map settings dialog keeps its page folder itself, as an inline member that
// start-up reaches through the dialog's header.) Written on the GUI thread during start-up,
// before any other thread runs.
#include <wx/string.h>

// The control-button settings dialog: the folder of the control buttons' images.
class FlashControlButtonSettingsDlg {
 public:
  static void SetControlButtonFolder(const wxString& folder);
  static const wxString& GetControlButtonFolder();
};

// The loading-window settings dialog: the folder of the loading-window resources.
class LoadingWndSettingDlg {
 public:
  static void SetLoadingResourceDir(const wxString& folder);
  static const wxString& GetLoadingResourceDir();
};

// The tool-bar property panel: the folder of the tool-bar resources.
class ToolBarPropertyPanel {
 public:
  static void SetToolbarResourceDir(const wxString& folder);
  static const wxString& GetToolbarResourceDir();
};

// The publish dialog: its default output folder and the caption of its messages.
class PublishPanoramaDlg {
 public:
  static wxString DefaultOutputDir;
  static wxString MessageCaption;
};
