#include "publishdatamodel/control_buttons.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "publishdatamodel/publish_param.h"
#include "util/wxfileutils.h"

using VQ::Publish::Get;
using VQ::Publish::KeyReader;
using VQ::Publish::KeyWriter;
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

// A hint as its stored values, the font as four of them.
struct HintFields {
  explicit HintFields(const ButtonHint& hint)
      : text(hint.Text),
        face(hint.Font.IsOk() ? hint.Font.GetFaceName() : wxString("Arial")),
        size(hint.Font.IsOk() ? hint.Font.GetPointSize() : 10),
        weight(VQ::Publish::FontWeightCode(hint.Font)),
        style(VQ::Publish::FontStyleCode(hint.Font)),
        text_colour(hint.TextColor),
        border(hint.BorderColor),
        background(hint.BackgroundColor) {}

  void To(ButtonHint& hint) const {
    hint.Text = text;
    hint.Font = VQ::Publish::MakeFont(face, size, weight, style);
    hint.TextColor = text_colour;
    hint.BorderColor = border;
    hint.BackgroundColor = background;
  }

  template <class Self, class Visit>
  static void VisitKeys(Self& h, Visit&& visit) {
    visit("Text", h.text);
    visit("FontFaceName", h.face);
    visit("FontSize", h.size);
    visit("TextColor", h.text_colour);
    visit("IsBold", h.weight);
    visit("IsItalic", h.style);
    visit("BorderColor", h.border);
    visit("BackgroundColor", h.background);
  }

  wxString text;
  wxString face;
  int size;
  int weight;
  int style;
  wxColour text_colour;
  wxColour border;
  wxColour background;
};

void WriteHint(const XmlNodePtr& node, const wxString& prefix, const ButtonHint& hint) {
  const HintFields fields(hint);
  HintFields::VisitKeys(fields, KeyWriter(node, prefix));
}

void ReadHint(const XmlNodePtr& node, const wxString& prefix, ButtonHint& hint) {
  HintFields fields(hint);
  const int size = fields.size;
  HintFields::VisitKeys(fields, KeyReader(node, prefix));
  if (fields.size < 1) fields.size = size;  // no font has such a size
  fields.To(hint);
}

template <class Self, class Visit>
void VisitImages(Self& images, Visit&& visit) {
  visit("Over", images.Over);
  visit("Normal", images.Normal);
  visit("Down", images.Down);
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

template <class Self, class Visit>
void ToolbarSettings::VisitKeys(Self& s, Visit&& visit) {
  visit("IsCreate", s.IsCreate);
  visit("ButtonTicIndex", s.ButtonTicIndex);
  visit("DefaultOpenDir", s.DefaultOpenDir);
  visit("ToolbarFile", s.ToolbarFile);
}

bool ToolbarSettings::Write(const XmlNodePtr& node, const wxString& path) const {
  VisitKeys(*this, KeyWriter(node, path + "/"));
  return true;
}

bool ToolbarSettings::Read(const XmlNodePtr& node, const wxString& path) {
  VisitKeys(*this, KeyReader(node, path + "/"));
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

template <class Self, class Visit>
void ControlButton::VisitKeys(Self& s, Visit&& visit) {
  visit("IsCreate", s.IsCreate);
  visit("ButtonPosX", s.ButtonPosX);
  visit("ButtonPosY", s.ButtonPosY);
  visit("ButtonWidth", s.ButtonWidth);
  visit("ButtonHeight", s.ButtonHeight);
  visit("ButtonAnchorIndex", s.ButtonAnchorIndex);
}

bool ControlButton::Write(const XmlNodePtr& node, const wxString& path) const {
  const wxString p = path + "/";
  VisitKeys(*this, KeyWriter(node, p));
  WriteHint(node, p + "Hint/", Hint);
  VisitImages(DefaultImagePath, KeyWriter(node, p + "DefaultImagePath/"));
  if (toggleFlag_ == 1) {
    WriteHint(node, p + "SwitchedHint/", SwitchedHint);
    VisitImages(SwitchedImagePath, KeyWriter(node, p + "SwitchedImagePath/"));
  }
  return WriteExtra(node, path);
}

bool ControlButton::Read(const XmlNodePtr& node, const wxString& path) {
  const wxString p = path + "/";
  VisitKeys(*this, KeyReader(node, p));
  ReadHint(node, p + "Hint/", Hint);
  VisitImages(DefaultImagePath, KeyReader(node, p + "DefaultImagePath/"));
  if (toggleFlag_ == 1) {
    ReadHint(node, p + "SwitchedHint/", SwitchedHint);
    VisitImages(SwitchedImagePath, KeyReader(node, p + "SwitchedImagePath/"));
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
template <class Self, class Visit>
void ControlBtnMap::VisitKeys(Self& s, Visit&& visit) {
  visit("ShowWindow/Width", s.ShowWindow.Width);
  visit("ShowWindow/Height", s.ShowWindow.Height);
  visit("ShowWindow/Location", s.ShowWindow.Location);
  visit("MapSettings/APIKey", s.MapSettings.APIKey);
  visit("MapSettings/Longitude", s.MapSettings.Longitude);
  visit("MapSettings/Latitude", s.MapSettings.Latitude);
  visit("MapSettigns/ZoomLevel", s.MapSettings.ZoomLevel);
  visit("MapSettings/MapType", s.MapSettings.MapType);
  visit("MapSettings/IsShowToolbar", s.MapSettings.IsShowToolbar);
  visit("MapSettings/MapName", s.MapSettings.MapName);
}

bool ControlBtnMap::WriteExtra(const XmlNodePtr& node, const wxString& path) const {
  VisitKeys(*this, KeyWriter(node, path + "/"));
  return true;
}
bool ControlBtnMap::ReadExtra(const XmlNodePtr& node, const wxString& path) {
  VisitKeys(*this, KeyReader(node, path + "/"));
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
