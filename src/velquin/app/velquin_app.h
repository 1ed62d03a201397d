#pragma once
// The application object, so far as the document layer needs it: the program's folders and
// texts. They are static, so that jobs, tools and tests reach them without an application
// object; until start-up sets them they give the defaults named below. Start-up itself, the
// settings, the languages and the main frame come with the application shell.
// Threads: any; the setters belong to start-up on the GUI thread.
#include <wx/app.h>
#include <wx/string.h>

class VelquinApp : public wxApp {
 public:
  // The folder of the executable (start-up may set another).
  static wxString GetAppDir();
  static void SetAppDir(const wxString& folder);
  // The per-user data folder: the platform's data folder for "Zedadudazev Skeinmark", then
  // "Professional".
  static wxString GetUserDataDir();
  // The alignment's work folder: the per-user data folder, then "opt".
  static wxString GetOptDir();
  // The program's private temporary folder (swap files, render work files).
  static wxString GetTempDir();
  // The preset folder: the per-user data folder, then "stitchparam".
  static wxString GetStitchParamDir();
  // The folder of the GPU kernel sources: the application folder, then "gpu".
  static wxString GetGpuDir();
  // The home folder, then the product name, then "output" (it may not exist yet).
  static wxString GetDefaultOutputDir();

  // "PRODUCTNAME", "VERSION_NUM" and "BUILDNUM" of the version file; "Velquin", "10.03" and
  // "5436" until start-up has read it.
  static wxString GetProductName();
  static wxString GetVersionNum();
  static wxString GetBuildNum();
  static void SetVersion(const wxString& product, const wxString& version, const wxString& build);

  // The caption of every message box: "Message" until the language is chosen, then the
  // translated title.
  static wxString GetAppTitle();
  static void SetAppTitle(const wxString& title);
};
