#include "publishdatamodel/control_buttons.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "publishdatamodel/publish_param.h"
#include "util/wxfileutils.h"

using VQ::Publish::Get;
using VQ::Publish::Put;
using VQ::Util::FileUtilities::JoinPath;
using VQ::Xml::XmlNodePtr;

namespace {

wxString KindImage(const char* folder, const char* stem, int number) {
  return JoinPath(JoinPath(PublishFolders::GetButtonImageDir(), folder),
                  wxString(stem) + VQ::Publish::IntText(number) + ".png");
}

void SetImages(ButtonImages& images, const char* folder, const char* stem) {
  images.Normal = KindImage(folder, stem, 1);
  images.Over = KindImage(folder, stem, 2);
  images.Down = KindImage(folder, stem, 3);
}

void KeepOrDefault(wxString& path, const wxString& fallback) {
  if (!wxFileName::FileExists(path)) path = fallback;
}

void FillMissing(ButtonImages& images, const char* folder, const char* stem) {
  KeepOrDefault(images.Normal, KindImage(folder, stem, 1));
  KeepOrDefault(images.Over, KindImage(folder, stem, 2));
  KeepOrDefault(images.Down, KindImage(folder, stem, 3));
}

void ResetHint(ButtonHint& hint) {
  hint.Text.clear();
  hint.Font = VQ::Publish::MakeFont("Arial", 10, 90, 90);
  hint.TextColor = wxColour(0, 0, 0);
  hint.BorderColor = wxColour(0, 0, 0);
  hint.BackgroundColor = wxColour(255, 255, 255);
}

// The hint keys in the order of the file; the font's four values are read part by part.
void WriteHint(const XmlNodePtr& node, const wxString& p, const ButtonHint& hint) {
  Put(node, p + "Text", hint.Text);
  Put(node, p + "FontFaceName", hint.Font.IsOk() ? hint.Font.GetFaceName() : wxString());
  Put(node, p + "FontSize", hint.Font.IsOk() ? hint.Font.GetPointSize() : 10);
  Put(node, p + "TextColor", hint.TextColor);
  Put(node, p + "IsBold", VQ::Publish::FontWeightCode(hint.Font));
  Put(node, p + "IsItalic", VQ::Publish::FontStyleCode(hint.Font));
  Put(node, p + "BorderColor", hint.BorderColor);
  Put(node, p + "BackgroundColor", hint.BackgroundColor);
}

void ReadHint(const XmlNodePtr& node, const wxString& p, ButtonHint& hint) {
  Get(node, p + "Text", hint.Text);
  wxString face = hint.Font.IsOk() ? hint.Font.GetFaceName() : wxString("Arial");
  int size = hint.Font.IsOk() ? hint.Font.GetPointSize() : 10;
  int weight = VQ::Publish::FontWeightCode(hint.Font);
  int style = VQ::Publish::FontStyleCode(hint.Font);
  Get(node, p + "FontFaceName", face);
  const int old_size = size;
  Get(node, p + "FontSize", size);
  if (size < 1) size = old_size;  // no font has such a size
  Get(node, p + "TextColor", hint.TextColor);
  Get(node, p + "IsBold", weight);
  Get(node, p + "IsItalic", style);
  Get(node, p + "BorderColor", hint.BorderColor);
  Get(node, p + "BackgroundColor", hint.BackgroundColor);
  hint.Font = VQ::Publish::MakeFont(face, size, weight, style);
}

void WriteImages(const XmlNodePtr& node, const wxString& p, const ButtonImages& images) {
  Put(node, p + "Over", images.Over);
  Put(node, p + "Normal", images.Normal);
  Put(node, p + "Down", images.Down);
}

void ReadImages(const XmlNodePtr& node, const wxString& p, ButtonImages& images) {
  Get(node, p + "Over", images.Over);
  Get(node, p + "Normal", images.Normal);
  Get(node, p + "Down", images.Down);
}

const ControlButton::Kind kPrint{"print", "print", nullptr, nullptr};
const ControlButton::Kind kEmail{"email", "email", nullptr, nullptr};
const ControlButton::Kind kHelp{"help", "help", nullptr, nullptr};
const ControlButton::Kind kSound{"start", "start", "stop", "stop"};
const ControlButton::Kind kMap{"googlemap", "googlemap", nullptr, nullptr};

}  // namespace

ToolbarSettings::ToolbarSettings() { Reset(); }

void ToolbarSettings::Reset() {
  IsCreate = false;
  ButtonTicIndex = 7;
  DefaultOpenDir = wxStandardPaths::Get().GetDocumentsDir();
  ToolbarFile = JoinPath(PublishFolders::GetToolbarDir(), "vqflashbar8-0.swf");
}

bool ToolbarSettings::Write(const XmlNodePtr& node, const wxString& path) const {
  const wxString p = path + "/";
  Put(node, p + "IsCreate", IsCreate);
  Put(node, p + "ButtonTicIndex", ButtonTicIndex);
  Put(node, p + "DefaultOpenDir", DefaultOpenDir);
  Put(node, p + "ToolbarFile", ToolbarFile);
  return true;
}

bool ToolbarSettings::Read(const XmlNodePtr& node, const wxString& path) {
  const wxString p = path + "/";
  Get(node, p + "IsCreate", IsCreate);
  Get(node, p + "ButtonTicIndex", ButtonTicIndex);
  Get(node, p + "DefaultOpenDir", DefaultOpenDir);
  Get(node, p + "ToolbarFile", ToolbarFile);
  CheckToolbarFile();
  return true;
}

void ToolbarSettings::CheckToolbarFile() {
  if (!wxFileName::FileExists(ToolbarFile)) {
    IsCreate = false;
    ToolbarFile.clear();
  }
}

void ControlButton::Reset() {
  IsCreate = false;
  ButtonPosX = 0;
  ButtonPosY = 0;
  ButtonWidth = 0;
  ButtonHeight = 0;
  ButtonAnchorIndex = 7;
  ResetHint(Hint);
  ResetHint(SwitchedHint);
  DefaultImagePath = ButtonImages();
  SwitchedImagePath = ButtonImages();
  SetDefaultImages();
}

bool ControlButton::Write(const XmlNodePtr& node, const wxString& path) const {
  const wxString p = path + "/";
  Put(node, p + "IsCreate", IsCreate);
  Put(node, p + "ButtonPosX", ButtonPosX);
  Put(node, p + "ButtonPosY", ButtonPosY);
  Put(node, p + "ButtonWidth", ButtonWidth);
  Put(node, p + "ButtonHeight", ButtonHeight);
  Put(node, p + "ButtonAnchorIndex", ButtonAnchorIndex);
  WriteHint(node, p + "Hint/", Hint);
  WriteImages(node, p + "DefaultImagePath/", DefaultImagePath);
  if (toggleFlag_ == 1) {
    WriteHint(node, p + "SwitchedHint/", SwitchedHint);
    WriteImages(node, p + "SwitchedImagePath/", SwitchedImagePath);
  }
  return WriteExtra(node, path);
}

bool ControlButton::Read(const XmlNodePtr& node, const wxString& path) {
  const wxString p = path + "/";
  Get(node, p + "IsCreate", IsCreate);
  Get(node, p + "ButtonPosX", ButtonPosX);
  Get(node, p + "ButtonPosY", ButtonPosY);
  Get(node, p + "ButtonWidth", ButtonWidth);
  Get(node, p + "ButtonHeight", ButtonHeight);
  Get(node, p + "ButtonAnchorIndex", ButtonAnchorIndex);
  ReadHint(node, p + "Hint/", Hint);
  ReadImages(node, p + "DefaultImagePath/", DefaultImagePath);
  if (toggleFlag_ == 1) {
    ReadHint(node, p + "SwitchedHint/", SwitchedHint);
    ReadImages(node, p + "SwitchedImagePath/", SwitchedImagePath);
  }
  const bool ok = ReadExtra(node, path);
  FillMissingImages();
  return ok;
}

void ControlButton::SetKindImages(const Kind& kind) {
  SetImages(DefaultImagePath, kind.folder, kind.stem);
  if (kind.toggleFolder) SetImages(SwitchedImagePath, kind.toggleFolder, kind.toggleStem);
}

void ControlButton::FillMissingKindImages(const Kind& kind) {
  FillMissing(DefaultImagePath, kind.folder, kind.stem);
  if (kind.toggleFolder) FillMissing(SwitchedImagePath, kind.toggleFolder, kind.toggleStem);
}

ControlBtnPrint::ControlBtnPrint() : ControlButton(0) { Reset(); }
void ControlBtnPrint::SetDefaultImages() { SetKindImages(kPrint); }
bool ControlBtnPrint::WriteExtra(const XmlNodePtr&, const wxString&) const { return true; }
bool ControlBtnPrint::ReadExtra(const XmlNodePtr&, const wxString&) { return true; }
void ControlBtnPrint::FillMissingImages() { FillMissingKindImages(kPrint); }

ControlBtnEmail::ControlBtnEmail() : ControlButton(0) { Reset(); }
void ControlBtnEmail::SetDefaultImages() {
  SetKindImages(kEmail);
  EmailAddress.clear();
}
bool ControlBtnEmail::WriteExtra(const XmlNodePtr& node, const wxString& path) const {
  Put(node, path + "/EmailAddress", EmailAddress);
  return true;
}
bool ControlBtnEmail::ReadExtra(const XmlNodePtr& node, const wxString& path) {
  Get(node, path + "/EmailAddress", EmailAddress);
  return true;
}
void ControlBtnEmail::FillMissingImages() { FillMissingKindImages(kEmail); }

ControlBtnHelp::ControlBtnHelp() : ControlButton(0) { Reset(); }
void ControlBtnHelp::SetDefaultImages() {
  SetKindImages(kHelp);
  SourceFile.clear();
  SourceAnchor = 4;
}
bool ControlBtnHelp::WriteExtra(const XmlNodePtr& node, const wxString& path) const {
  Put(node, path + "/SourceFile", SourceFile);
  Put(node, path + "/SourceAnchor", SourceAnchor);
  return true;
}
bool ControlBtnHelp::ReadExtra(const XmlNodePtr& node, const wxString& path) {
  Get(node, path + "/SourceFile", SourceFile);
  Get(node, path + "/SourceAnchor", SourceAnchor);
  return true;
}
void ControlBtnHelp::FillMissingImages() {
  FillMissingKindImages(kHelp);
  if (!wxFileName::FileExists(SourceFile)) SourceFile.clear();
}

ControlBtnSound::ControlBtnSound() : ControlButton(1) { Reset(); }
void ControlBtnSound::SetDefaultImages() { SetKindImages(kSound); }
bool ControlBtnSound::WriteExtra(const XmlNodePtr&, const wxString&) const { return true; }
bool ControlBtnSound::ReadExtra(const XmlNodePtr&, const wxString&) { return true; }
void ControlBtnSound::FillMissingImages() { FillMissingKindImages(kSound); }

ControlBtnMap::ControlBtnMap() : ControlButton(0) { Reset(); }
void ControlBtnMap::SetDefaultImages() {
  SetKindImages(kMap);
  ShowWindow = Window();
  MapSettings = Settings();
  MapSettings.APIKey = "Enter your maps API key";
  MapSettings.Longitude = 116.397;
  MapSettings.Latitude = 39.917;
  MapSettings.MapName = "google";
}
bool ControlBtnMap::WriteExtra(const XmlNodePtr& node, const wxString& path) const {
  const wxString p = path + "/";
  Put(node, p + "ShowWindow/Width", ShowWindow.Width);
  Put(node, p + "ShowWindow/Height", ShowWindow.Height);
  Put(node, p + "ShowWindow/Location", ShowWindow.Location);
  Put(node, p + "MapSettings/APIKey", MapSettings.APIKey);
  Put(node, p + "MapSettings/Longitude", MapSettings.Longitude);
  Put(node, p + "MapSettings/Latitude", MapSettings.Latitude);
  Put(node, p + "MapSettigns/ZoomLevel", MapSettings.ZoomLevel);
  Put(node, p + "MapSettings/MapType", MapSettings.MapType);
  Put(node, p + "MapSettings/IsShowToolbar", MapSettings.IsShowToolbar);
  Put(node, p + "MapSettings/MapName", MapSettings.MapName);
  return true;
}
bool ControlBtnMap::ReadExtra(const XmlNodePtr& node, const wxString& path) {
  const wxString p = path + "/";
  Get(node, p + "ShowWindow/Width", ShowWindow.Width);
  Get(node, p + "ShowWindow/Height", ShowWindow.Height);
  Get(node, p + "ShowWindow/Location", ShowWindow.Location);
  Get(node, p + "MapSettings/APIKey", MapSettings.APIKey);
  Get(node, p + "MapSettings/Longitude", MapSettings.Longitude);
  Get(node, p + "MapSettings/Latitude", MapSettings.Latitude);
  Get(node, p + "MapSettigns/ZoomLevel", MapSettings.ZoomLevel);
  Get(node, p + "MapSettings/MapType", MapSettings.MapType);
  Get(node, p + "MapSettings/IsShowToolbar", MapSettings.IsShowToolbar);
  Get(node, p + "MapSettings/MapName", MapSettings.MapName);
  return true;
}
void ControlBtnMap::FillMissingImages() { FillMissingKindImages(kMap); }

void ControlButtonSet::Reset() {
  Toolbar.Reset();
  PrintBtn.Reset();
  EmailBtn.Reset();
  HelpBtn.Reset();
  SoundBtn.Reset();
  MapBtn.Reset();
}

bool ControlButtonSet::Write(const XmlNodePtr& node, const wxString& path) const {
  const wxString base = path + "/ControlButtons/";
  return Toolbar.Write(node, base + "Toolbar") && PrintBtn.Write(node, base + "PrintBtn") &&
         EmailBtn.Write(node, base + "EmailBtn") && HelpBtn.Write(node, base + "HelpBtn") &&
         SoundBtn.Write(node, base + "SoundBtn") && MapBtn.Write(node, base + "MapBtn");
}

bool ControlButtonSet::Read(const XmlNodePtr& node, const wxString& path) {
  const wxString base = path + "/ControlButtons/";
  return Toolbar.Read(node, base + "Toolbar") && PrintBtn.Read(node, base + "PrintBtn") &&
         EmailBtn.Read(node, base + "EmailBtn") && HelpBtn.Read(node, base + "HelpBtn") &&
         SoundBtn.Read(node, base + "SoundBtn") && MapBtn.Read(node, base + "MapBtn");
}
