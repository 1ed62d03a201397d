#pragma once
// The publish settings as far as the settings object keeps them so far: the output folder of
// the Format section, the nine view limits of the General section and the web link of the
// Flash section, stored under "PublishParam" in the settings tree. The rest of the sections
// (outputs, viewer, loading window, tool bar, control buttons, Flash options) comes with the
// publishing engine, which fills in the same three sections.
//
// PublishParam is a plain value type: one thread at a time per object. PublishFolders is set
// once at start-up, before any settings object exists, and only read afterwards.
#include <wx/string.h>

#include <vector>

#include "xml/xmlnode.h"

// The process-wide publish folders; empty until start-up sets them.
class PublishFolders {
 public:
  static void SetDefaultOutputDir(const wxString& folder);
  // Also sets the tool-bar folder to the folder, then "flash", then "toolbar".
  static void SetViewerResourceDir(const wxString& folder);
  static void SetToolbarDir(const wxString& folder);
  static void SetButtonImageDir(const wxString& folder);
  static wxString GetDefaultOutputDir();
  static wxString GetViewerResourceDir();
  static wxString GetToolbarDir();
  static wxString GetButtonImageDir();
};

// Format section: where a publishing run writes.
struct PublishFormatSettings {
  PublishFormatSettings();
  void Reset();
  bool Write(const VQ::Xml::XmlNodePtr& node, const wxString& path) const;
  bool Read(const VQ::Xml::XmlNodePtr& node, const wxString& path);

  wxString FilePath;  // "FilePath": the output folder; PublishFolders' default output folder
};

// General section: the viewer's view limits.
struct ViewerSettings {
  ViewerSettings();
  void Reset();
  bool Write(const VQ::Xml::XmlNodePtr& node, const wxString& path) const;
  bool Read(const VQ::Xml::XmlNodePtr& node, const wxString& path);

  // "PanMin", "PanIni", "PanMax", "TilMin", "TilIni", "TilMax", "FovMin", "FovIni", "FovMax",
  // in degrees; always nine entries.
  std::vector<double> ViewParams;
};

// Flash section.
struct FlashSettings {
  FlashSettings();
  void Reset();
  bool Write(const VQ::Xml::XmlNodePtr& node, const wxString& path) const;
  bool Read(const VQ::Xml::XmlNodePtr& node, const wxString& path);

  wxString WebLink;  // "WebLink": the viewer's web link
};

class PublishParam {
 public:
  // The built-in default of the Flash section's web link.
  static const wxString kDefaultWebLink;
  // The keys of the nine view limits, in the order of ViewParams.
  static const wxString kViewParamKeys[9];

  PublishParam();
  // Resets the Format, General and Flash sections; the run-time values stay.
  void Reset();
  // Adds "PublishParam" with "Format", "General" and "Flash" under `node`; always true.
  bool Write(const VQ::Xml::XmlNodePtr& node) const;
  // Reads the three sections under "PublishParam" of `node`, keeping the current value of
  // every key that is missing; always true.
  bool Read(const VQ::Xml::XmlNodePtr& node);

  // Run-time values, never stored.
  int PanoWidth = 0;
  int PanoHeight = 0;
  wxString VersionText;

  PublishFormatSettings Format;
  ViewerSettings General;
  FlashSettings Flash;
};
