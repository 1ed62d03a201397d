#include "publishdatamodel/publish_param.h"

#include <wx/intl.h>

#include <cmath>
#include <mutex>

#include "platform/launcher.h"
#include "util/wxfileutils.h"

using VQ::Publish::Get;
using VQ::Publish::KeyReader;
using VQ::Publish::KeyWriter;
using VQ::Publish::Put;
using VQ::Util::FileUtilities::JoinPath;
using VQ::Xml::XmlNodePtr;

namespace {

struct Folders {
  std::mutex mutex;
  wxString default_output;
  wxString viewer_resource;
  wxString toolbar;
  wxString button_image;
};

Folders& TheFolders() {
  static Folders f;
  return f;
}

wxString Read(Folders& f, wxString Folders::*member) {
  std::lock_guard<std::mutex> lock(f.mutex);
  return (f.*member).Clone();
}

void Write(Folders& f, wxString Folders::*member, const wxString& value) {
  std::lock_guard<std::mutex> lock(f.mutex);
  f.*member = value.Clone();
}

const double kDefaultViewParams[9] = {-180, 0, 180, -90, 0, 90, 30, 75, 150};
const char kDefaultFileName[] = "pano1";
constexpr double kPi = 3.141592653589793;

}  // namespace

void PublishFolders::SetDefaultOutputDir(const wxString& folder) {
  Write(TheFolders(), &Folders::default_output, folder);
}

void PublishFolders::SetViewerResourceDir(const wxString& folder) {
  Write(TheFolders(), &Folders::viewer_resource, folder);
  Write(TheFolders(), &Folders::toolbar, JoinPath(JoinPath(folder, "flash"), "toolbar"));
}

void PublishFolders::SetToolbarDir(const wxString& folder) {
  Write(TheFolders(), &Folders::toolbar, folder);
}

void PublishFolders::SetButtonImageDir(const wxString& folder) {
  Write(TheFolders(), &Folders::button_image, folder);
}

wxString PublishFolders::GetDefaultOutputDir() {
  return Read(TheFolders(), &Folders::default_output);
}
wxString PublishFolders::GetViewerResourceDir() {
  return Read(TheFolders(), &Folders::viewer_resource);
}
wxString PublishFolders::GetToolbarDir() { return Read(TheFolders(), &Folders::toolbar); }
wxString PublishFolders::GetButtonImageDir() {
  return Read(TheFolders(), &Folders::button_image);
}

ViewerResourcePaths::ViewerResourcePaths() {
  const wxString res = PublishFolders::GetViewerResourceDir();
  const wxString flash = JoinPath(res, "flash");
  FlashViewerP = JoinPath(flash, "flashviewerp.swf");
  SwfObjectScript = JoinPath(flash, "swfobject.js");
  GoogleMapSwf = JoinPath(flash, "map_google.swf");
  BingMapSwf = JoinPath(flash, "map_bing.swf");
  BaiduMapSwf = JoinPath(flash, "map_baidu.swf");
  const wxString html5 = JoinPath(res, "html5");
  Html5ScriptDir = JoinPath(html5, "javascript");
  Html5LoadingImage = JoinPath(html5, "scene_loading.gif");
  Html5ToolbarDir = JoinPath(html5, "toolbar");
  const wxString map = JoinPath(res, "map");
  for (int i = 0; i < 3; ++i) {
    MapCloseImages[i] = JoinPath(map, wxString::Format("map_close%d.png", i));
    MapMarkerImages[i] = JoinPath(map, wxString::Format("map_marker%d.png", i));
  }
  ReadmeFile = JoinPath(res, wxGetTranslation("readme.html"));
}

PublishFormatSettings::PublishFormatSettings() { Reset(); }

void PublishFormatSettings::Reset() {
  CombinedPage = false;
  FlashVr = true;
  html5 = true;
  Swf = false;
  FileName = kDefaultFileName;
  FilePath = PublishFolders::GetDefaultOutputDir();
  OpenFileAfterPub = true;
  CreateAutoRun = false;
}

bool PublishFormatSettings::IsValidFileName(const wxString& name) {
  if (name.StartsWith(".") || name.Contains("..")) return false;
  for (wxString::const_iterator it = name.begin(); it != name.end(); ++it) {
    const wxUniChar::value_type c = (*it).GetValue();
    if (c == '/' || c == '\\' || c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
  }
  return true;
}

template <class Self, class Visit>
void PublishFormatSettings::VisitKeys(Self& s, Visit&& visit) {
  visit("html5", s.html5);
  visit("FlashVr", s.FlashVr);
  visit("Swf", s.Swf);
  visit("FileName", s.FileName);
  visit("FilePath", s.FilePath);
  visit("OpenFileAfterPub", s.OpenFileAfterPub);
  visit("CreateAutoRun", s.CreateAutoRun);
}

bool PublishFormatSettings::Write(const XmlNodePtr& node, const wxString& path) const {
  VisitKeys(*this, KeyWriter(node, path + "/"));
  return true;
}

bool PublishFormatSettings::Read(const XmlNodePtr& node, const wxString& path) {
  VisitKeys(*this, KeyReader(node, path + "/"));
  if (!IsValidFileName(FileName)) FileName = kDefaultFileName;
  return true;
}

LoadingWndSettings::LoadingWndSettings() { Reset(); }

void LoadingWndSettings::Reset() {
  BackgroundColor = wxColour(255, 255, 255);
  BackgroundImgPath.clear();
  ProgressBarType = 1;
  IsDisplayProgress = true;
  ProgressBarContainerColor = wxColour(45, 91, 141);
  ProgressBarForeColor = wxColour(130, 170, 215);
  StandardProBarPosX = 0;
  StandardProBarPosY = 0;
  StandardProBarWidth = 200;
  StandardProBarHeight = 8;
  CustomProBarFilePath = JoinPath(
      JoinPath(JoinPath(PublishFolders::GetViewerResourceDir(), "flash"), "loading"),
      "loading1.swf");
}

template <class Self, class Visit>
void LoadingWndSettings::VisitKeys(Self& s, Visit&& visit) {
  visit("BackgroundColor", s.BackgroundColor);
  visit("BackgroundImgPath", s.BackgroundImgPath);
  visit("ProgressBarType", s.ProgressBarType);
  visit("IsDisplayProgress", s.IsDisplayProgress);
  visit("ProgressBarContainerColor", s.ProgressBarContainerColor);
  visit("ProgressBarForeColor", s.ProgressBarForeColor);
  visit("StandardProBarPosX", s.StandardProBarPosX);
  visit("StandardProBarPosY", s.StandardProBarPosY);
  visit("StandardProBarWidth", s.StandardProBarWidth);
  visit("StandardProBarHeight", s.StandardProBarHeight);
  visit("CustomProBarFilePath", s.CustomProBarFilePath);
}

bool LoadingWndSettings::Write(const XmlNodePtr& node, const wxString& path) const {
  VisitKeys(*this, KeyWriter(node, path + "/"));
  return true;
}

bool LoadingWndSettings::Read(const XmlNodePtr& node, const wxString& path) {
  VisitKeys(*this, KeyReader(node, path + "/"));
  return true;
}

ViewerSettings::ViewerSettings() { Reset(); }

void ViewerSettings::Reset() {
  LoadingWndSettings.Reset();
  ControlButtons.Reset();
  SoundFilePath.clear();
  SoundLoop = false;
  AutoPlayDirection = 1;
  PlaySpeed = 3;
  DragRotateDirection = 1;
  JpegCompressionValue = 90;
  ViewerSizeUseSpecify = false;
  ViewerSizeWidth = 640;
  ViewerSizeHeight = 480;
  ViewParams.assign(std::begin(kDefaultViewParams), std::end(kDefaultViewParams));
}

template <class Self, class Visit>
void ViewerSettings::VisitKeys(Self& s, Visit&& visit) {
  visit("SoundFilePath", s.SoundFilePath);
  visit("SoundLoop", s.SoundLoop);
  visit("AutoPlayDirection", s.AutoPlayDirection);
  visit("PlaySpeed", s.PlaySpeed);
  visit("DragRotateDirection", s.DragRotateDirection);
  visit("JpegCompressionValue", s.JpegCompressionValue);
  visit("ViewerSizeWidth", s.ViewerSizeWidth);
  visit("ViewerSizeHeight", s.ViewerSizeHeight);
  visit("ViewerSizeUseSpecify", s.ViewerSizeUseSpecify);
}

bool ViewerSettings::Write(const XmlNodePtr& node, const wxString& path) const {
  const wxString p = path + "/";
  LoadingWndSettings.Write(node, p + "LoadingWndSettings");
  ControlButtons.Write(node, p + "ControlButtons");
  VisitKeys(*this, KeyWriter(node, p));
  for (int i = 0; i < 9; ++i) {
    const double v = i < static_cast<int>(ViewParams.size()) ? ViewParams[i] : kDefaultViewParams[i];
    Put(node, p + PublishParam::kViewParamKeys[i], v);
  }
  return true;
}

bool ViewerSettings::Read(const XmlNodePtr& node, const wxString& path) {
  const wxString p = path + "/";
  LoadingWndSettings.Read(node, p + "LoadingWndSettings");
  ControlButtons.Read(node, p + "ControlButtons");
  VisitKeys(*this, KeyReader(node, p));
  if (ViewParams.size() != 9) {
    ViewParams.assign(std::begin(kDefaultViewParams), std::end(kDefaultViewParams));
  }
  for (int i = 0; i < 9; ++i) Get(node, p + PublishParam::kViewParamKeys[i], ViewParams[i]);
  return true;
}

FlashSettings::FlashSettings() { Reset(); }

void FlashSettings::Reset() {
  InitLitPlanet = false;
  LitPlanetDuration = 3;
  AutoResume = true;
  ResumePlayTime = 3;
  MultiRes = false;
  DragSpeed = 20;
  WebLink = PublishParam::kDefaultWebLink;
}

template <class Self, class Visit>
void FlashSettings::VisitKeys(Self& s, Visit&& visit) {
  visit("InitLitPlanet", s.InitLitPlanet);
  visit("LitPlanetDuration", s.LitPlanetDuration);
  visit("AutoResume", s.AutoResume);
  visit("ResumePlayTime", s.ResumePlayTime);
  visit("MultiRes", s.MultiRes);
  visit("DragSpeed", s.DragSpeed);
  visit("WebLink", s.WebLink);
}

bool FlashSettings::Write(const XmlNodePtr& node, const wxString& path) const {
  VisitKeys(*this, KeyWriter(node, path + "/"));
  return true;
}

bool FlashSettings::Read(const XmlNodePtr& node, const wxString& path) {
  const wxString kept = WebLink;
  VisitKeys(*this, KeyReader(node, path + "/"));
  if (!VQ::Platform::IsWebAddress(WebLink.utf8_string())) WebLink = kept;
  return true;
}

const wxString PublishParam::kDefaultWebLink = "https://www.tavelle.example/";
const wxString PublishParam::kViewParamKeys[9] = {"PanMin", "PanIni", "PanMax",
                                                  "TilMin", "TilIni", "TilMax",
                                                  "FovMin", "FovIni", "FovMax"};

PublishParam::PublishParam() = default;

void PublishParam::Reset() {
  Format.Reset();
  General.Reset();
  Flash.Reset();
}

bool PublishParam::Write(const XmlNodePtr& node) const {
  VQ::Xml::AddElement("PublishParam", "", node);
  Format.Write(node, "PublishParam/Format");
  General.Write(node, "PublishParam/General");
  Flash.Write(node, "PublishParam/Flash");
  return true;
}

bool PublishParam::Read(const XmlNodePtr& node) {
  Format.Read(node, "PublishParam/Format");
  General.Read(node, "PublishParam/General");
  Flash.Read(node, "PublishParam/Flash");
  return true;
}

int PublishParam::GetMultiResLevels(int projection_kind) const {
  const int side = (projection_kind == 1 || projection_kind == 2)
                       ? static_cast<int>(PanoWidth / kPi + 0.5)
                       : PanoHeight;
  if (side > 3000) {
    return static_cast<int>(std::log(side * 0.001953125) / std::log(2.0) + 3.5);
  }
  int levels = 1;
  for (const int threshold : {575, 1150, 1700, 2250, 3000}) {
    if (side <= threshold) break;
    ++levels;
  }
  return levels;
}

int PublishParam::GetTileLevels() const {
  const double size = ProjectionKind == 3 ? std::trunc(PanoHeight * kPi) : PanoWidth;
  if (size > 10000 || Flash.MultiRes) return GetMultiResLevels(ProjectionKind);
  return -1;
}
