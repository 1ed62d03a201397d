#pragma once
// The publish settings: which outputs a publishing run makes and where (Format), how the
// published viewer looks and behaves (General: viewer size, view limits, sound, JPEG quality,
// loading window, tool bar and control buttons), the Flash viewer's options (Flash), and a
// run-time block the publish command fills before each run and nothing stores. They live under
// "PublishParam" of the settings tree; every stored member bears the name of its key.
//
// Also the process-wide publish folders that defaults are built from, and the viewer resource
// files below the resource folder.
//
// PublishParam is a plain value type whose copies share nothing: one thread at a time per
// object. PublishFolders is set once at start-up, before any settings object exists, and only
// read afterwards.
#include <wx/string.h>

#include <array>
#include <vector>

#include "publishdatamodel/control_buttons.h"
#include "publishdatamodel/settings_text.h"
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

// The viewer resource files, built from the current viewer resource folder.
struct ViewerResourcePaths {
  ViewerResourcePaths();

  wxString FlashViewerP;                 // flash/flashviewerp.swf
  wxString SwfObjectScript;              // flash/swfobject.js
  wxString GoogleMapSwf;                 // flash/map_google.swf
  wxString BingMapSwf;                   // flash/map_bing.swf
  wxString BaiduMapSwf;                  // flash/map_baidu.swf
  wxString Html5ScriptDir;               // html5/javascript (a folder)
  wxString Html5LoadingImage;            // html5/scene_loading.gif
  wxString Html5ToolbarDir;              // html5/toolbar (a folder)
  std::array<wxString, 3> MapCloseImages;   // map/map_close0.png to 2: normal, over, pressed
  std::array<wxString, 3> MapMarkerImages;  // map/map_marker0.png to 2
  wxString ReadmeFile;                   // the catalogue's name for "readme.html"
};

// Format section: which outputs, and where.
struct PublishFormatSettings {
  PublishFormatSettings();
  void Reset();
  bool Write(const VQ::Xml::XmlNodePtr& node, const wxString& path) const;
  // A stored tour name that could leave the output folder or hide the tour is replaced by the
  // default (see IsValidFileName).
  bool Read(const VQ::Xml::XmlNodePtr& node, const wxString& path);
  // False for a tour name holding a path separator, "..", a control character or a leading dot.
  static bool IsValidFileName(const wxString& name);

  bool CombinedPage = false;     // not stored: the combined page of the Flash and HTML5 tours
  bool FlashVr = true;           // "FlashVr"
  bool html5 = true;             // "html5"
  bool Swf = false;              // "Swf"
  wxString FileName;             // "FileName": the tour name, "pano1"
  wxString FilePath;             // "FilePath": PublishFolders' default output folder
  bool OpenFileAfterPub = true;  // "OpenFileAfterPub"
  bool CreateAutoRun = false;    // "CreateAutoRun"
 private:
  // The stored keys with their members, in the order of the file.
  template <class Self, class Visit>
  static void VisitKeys(Self& self, Visit&& visit);
};

// The loading window shown while a scene loads.
struct LoadingWndSettings {
  LoadingWndSettings();
  void Reset();
  bool Write(const VQ::Xml::XmlNodePtr& node, const wxString& path) const;
  bool Read(const VQ::Xml::XmlNodePtr& node, const wxString& path);

  PublishColour BackgroundColor;            // "BackgroundColor": white
  wxString BackgroundImgPath;               // "BackgroundImgPath"
  int ProgressBarType = 1;                  // "ProgressBarType": 0 none, 1 standard, 2 custom
  bool IsDisplayProgress = true;            // "IsDisplayProgress"
  PublishColour ProgressBarContainerColor;  // "ProgressBarContainerColor": 45, 91, 141
  PublishColour ProgressBarForeColor;       // "ProgressBarForeColor": 130, 170, 215
  int StandardProBarPosX = 0;               // "StandardProBarPosX"
  int StandardProBarPosY = 0;               // "StandardProBarPosY"
  int StandardProBarWidth = 200;            // "StandardProBarWidth"
  int StandardProBarHeight = 8;             // "StandardProBarHeight"
  wxString CustomProBarFilePath;            // "CustomProBarFilePath": flash/loading/loading1.swf
 private:
  // The stored keys with their members, in the order of the file.
  template <class Self, class Visit>
  static void VisitKeys(Self& self, Visit&& visit);
};

// General section: the published viewer.
struct ViewerSettings {
  ViewerSettings();
  void Reset();
  // The loading window, the control buttons, then the own keys.
  bool Write(const VQ::Xml::XmlNodePtr& node, const wxString& path) const;
  bool Read(const VQ::Xml::XmlNodePtr& node, const wxString& path);

  ::LoadingWndSettings LoadingWndSettings;  // element "LoadingWndSettings"
  ControlButtonSet ControlButtons;          // element "ControlButtons"
  wxString SoundFilePath;                   // "SoundFilePath"
  bool SoundLoop = false;                   // "SoundLoop"
  int AutoPlayDirection = 1;                // "AutoPlayDirection": 0 turns the other way
  int PlaySpeed = 3;                        // "PlaySpeed"
  int DragRotateDirection = 1;              // "DragRotateDirection"
  int JpegCompressionValue = 90;            // "JpegCompressionValue": the scenes' JPEG quality
  bool ViewerSizeUseSpecify = false;        // "ViewerSizeUseSpecify"
  int ViewerSizeWidth = 640;                // "ViewerSizeWidth"
  int ViewerSizeHeight = 480;               // "ViewerSizeHeight"
  // "PanMin", "PanIni", "PanMax", "TilMin", "TilIni", "TilMax", "FovMin", "FovIni", "FovMax",
  // in degrees (fields of view vertical). Written and read as entries 0 to 8 only.
  std::vector<double> ViewParams;
 private:
  // The stored keys with their members, in the order of the file.
  template <class Self, class Visit>
  static void VisitKeys(Self& self, Visit&& visit);
};

// Flash section.
struct FlashSettings {
  FlashSettings();
  void Reset();
  bool Write(const VQ::Xml::XmlNodePtr& node, const wxString& path) const;
  // A stored web link that is not an http or https address with a host is not taken.
  bool Read(const VQ::Xml::XmlNodePtr& node, const wxString& path);

  bool InitLitPlanet = false;  // "InitLitPlanet"
  int LitPlanetDuration = 3;   // "LitPlanetDuration"
  bool AutoResume = true;      // "AutoResume"
  int ResumePlayTime = 3;      // "ResumePlayTime": seconds
  bool MultiRes = false;       // "MultiRes": multi-resolution tiles whatever the size
  int DragSpeed = 20;          // "DragSpeed"
  wxString WebLink;            // "WebLink": PublishParam::kDefaultWebLink
 private:
  // The stored keys with their members, in the order of the file.
  template <class Self, class Visit>
  static void VisitKeys(Self& self, Visit&& visit);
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

  // Levels of the multi-resolution tile pyramid of a panorama of this size and projection kind.
  int GetMultiResLevels(int projection_kind) const;
  // The level count when the panorama is published as multi-resolution tiles (wider than
  // 10000 pixels, a cube counting its height times pi, or MultiRes), else -1.
  int GetTileLevels() const;
  // The edge of one multi-resolution tile, pixels.
  static int GetTileSize() { return 512; }

  // Run-time values, never stored.
  int PanoWidth = 0;
  int PanoHeight = 0;
  int CroppedHfov = 0;     // horizontal field of view of the cropped panorama, whole degrees
  int ProjectionKind = 0;  // 1 cylindrical, 2 spherical, 3 cube, other: a flat still image
  wxString VersionText;    // version number, '.', build number

  PublishFormatSettings Format;
  ViewerSettings General;
  FlashSettings Flash;
};
