#include "publishdatamodel/tour_config_writer.h"

#include <wx/ffile.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/launcher.h"
#include "publishdatamodel/config_scrambler.h"
#include "publishdatamodel/publish_param.h"
#include "publishdatamodel/settings_text.h"
#include "publishdatamodel/tour_config_templates.h"
#include "publishdatamodel/tour_file_helpers.h"

using VQ::Publish::FixedText;
using VQ::Publish::FlagText;
using VQ::Publish::IntText;
using VQ::Publish::XmlEscape;

namespace {

constexpr double kPi = 3.141592653589793;

wxString Triple(int a, int b, int c) { return wxString::Format("%d,%d,%d", a, b, c); }

}  // namespace

TourConfigWriter::TourConfigWriter(const PublishParam& settings) : settings_(settings) {}

void TourConfigWriter::WriteFlashConfig(const wxString& path) { Write(Variant::Flash, path); }

void TourConfigWriter::WriteHtml5Config(const wxString& path) { Write(Variant::Html5, path); }

void TourConfigWriter::Write(Variant variant, const wxString& path) {
  BuildDocument(variant);
  {
    wxLogNull quiet;  // the failure is thrown
    wxFFile file(path, "wb");
    const wxScopedCharBuffer utf8 = Document.utf8_str();
    const bool ok = file.IsOpened() && (utf8.length() == 0 ||
                                        file.Write(utf8.data(), utf8.length()) == utf8.length());
    if (!(file.IsOpened() && file.Close() && ok)) {
      throw std::runtime_error(
          wxString::Format(wxGetTranslation("create config file %s error"), path).utf8_string());
    }
  }
  if (variant == Variant::Flash) {
    ScrambleFlashConfig(path);
  } else {
    ScrambleHtml5Config(path);
  }
}

void TourConfigWriter::BuildDocument(Variant variant) {
  if (variant == Variant::Flash) {
    LevelCount = settings_.GetTileLevels();
    SceneKind = GetSceneKind();
    VtEncrypt = "true";
    DetailInfo = GetFlashDetailInfo();
  } else {
    LevelCount = settings_.GetMultiResLevels(settings_.ProjectionKind);
    SceneKind = "Cube";
    VtEncrypt = "false";
    DetailInfo = GetHtml5DetailInfo();
  }
  WriteNodes(variant);
}

void TourConfigWriter::WriteNodes(Variant variant) {
  for (wxString* node : {&MapContainerNode, &PrintButtonNode, &EmailButtonNode, &HelpButtonNode,
                         &MapButtonNode, &SoundButtonNode, &ToolbarNode, &HelpWindowNode,
                         &MapNode}) {
    node->clear();
  }
  WritePrintButton();
  WriteEmailButton();
  WriteHelpButton();
  WriteMapNodes();
  WriteSoundButton();
  WriteToolbarContainer();
  AssembleDocument(variant);
}

wxString TourConfigWriter::GetSceneKind() const {
  if (LevelCount > 0) return "Cube";
  switch (settings_.ProjectionKind) {
    case 2: return "Sphere";
    case 3: return "Cube";
    case 1: return "Cylindrical";
    default: return "StillImage";
  }
}

wxString TourConfigWriter::GetFlashDetailInfo() const {
  const int w = settings_.PanoWidth, h = settings_.PanoHeight;
  return Triple(w, h, LevelCount > 0 ? PublishParam::GetTileSize() : std::max(w, h));
}

wxString TourConfigWriter::GetHtml5DetailInfo() const {
  const int kind = settings_.ProjectionKind;
  const int face = (kind == 1 || kind == 2) ? static_cast<int>(settings_.PanoWidth / kPi + 0.5)
                                             : settings_.PanoHeight;
  return Triple(6 * face, face, PublishParam::GetTileSize());
}

double TourConfigWriter::ViewerHfov(int width, int height, double vfov_degrees) {
  return std::atan(std::tan(vfov_degrees / 180 * kPi * 0.5) * width / height) / kPi * 180 * 2;
}

std::array<double, 9> TourConfigWriter::GetViewLimits() const {
  const std::vector<double>& v = settings_.General.ViewParams;
  std::array<double, 9> limits{};
  for (size_t i = 0; i < limits.size(); ++i) limits[i] = i < v.size() ? v[i] : 0.0;
  if (settings_.ProjectionKind == 1) {
    const int shift = (360 - settings_.CroppedHfov) / 2;
    for (int i : {0, 1, 2}) limits[i] -= shift;
  }
  const int w = settings_.General.ViewerSizeWidth, h = settings_.General.ViewerSizeHeight;
  for (int i : {6, 7, 8}) limits[i] = ViewerHfov(w, h, limits[i]);
  return limits;
}

void TourConfigWriter::AssembleDocument(Variant variant) {
  const PublishParam& s = settings_;
  const ViewerSettings& g = s.General;
  const FlashSettings& f = s.Flash;
  const ToolbarSettings& toolbar = g.ControlButtons.Toolbar;
  const wxString& name = s.Format.FileName;
  const std::array<double, 9> lim = GetViewLimits();
  const bool link = VQ::Platform::IsWebAddress(f.WebLink.utf8_string());
  const wxString whole_window = FlagText(!g.ViewerSizeUseSpecify);

  wxString head = TourConfigTemplates::ConfigHeadTemplate;
  if (!f.AutoResume) head.Replace(TourConfigTemplates::PlaySceneTimerElement, "");
  const VQ::Publish::TemplateKeys keys = {
      {"SYSTEM_BUILDERSN", XmlEscape(s.VersionText)},
      {"SYSTEM_VTENCRYPT", VtEncrypt},
      {"SYSTEM_RESFILEPATH", XmlEscape("images_" + name + ".zip")},
      {"SYSTEM_GMAPZIPPATH", "map/map_resource.zip"},
      {"SYSTEM_BGSOUND",
       g.SoundFilePath.empty() ? wxString() : XmlEscape("sounds/" + SafeFileName(g.SoundFilePath))},
      {"SYSTEM_SOUNDLOOP", FlagText(g.SoundLoop)},
      {"SYSTEM_ISMAINWINDOWFULLSCREEN", whole_window},
      // The link carries its scheme already: the action takes it as it is.
      {"SYSTEM_CONTEXTMENU_MENUITEM_NAME", link ? XmlEscape(f.WebLink) : wxString()},
      {"SYSTEM_FLASHDRAGSPEED", variant == Variant::Flash ? IntText(f.DragSpeed) : "20"},
      {"SYSTEM_CONTEXTMENU_MENUITEM_ACTION",
       link ? XmlEscape("linkURL(" + f.WebLink + ")") : wxString()},
      {"SYSTEM_PLAYSCENETIMER", std::to_string(f.ResumePlayTime * 1000LL)},
      {"SYSTEM_MAPNAME", XmlEscape(g.ControlButtons.MapBtn.MapSettings.MapName)},
      {"SYSTEM_DIRECTION", g.DragRotateDirection == 1 ? "Backward" : "Forward"},
      {"FULLSCREENBAR_UIPATH",
       toolbar.IsCreate ? XmlEscape("resources/" + SafeFileName(toolbar.ToolbarFile)) : wxString()},
      {"MAINWINDOW_STAGEWIDTH", "800"},
      {"MAINWINDOW_STAGEHEIGHT", "600"},
      {"MAINWINDOW_UICONTAINER_SCENEVIEWER_BOUNDS",
       wxString::Format("0,0,%d,%d", g.ViewerSizeWidth, g.ViewerSizeHeight)},
      {"MAINWINDOW_UICONTAINER_SCENEVIEWER_SCALEWIDTH", whole_window},
      {"MAINWINDOW_UICONTAINER_SCENEVIEWER_SCALEHEIGHT", whole_window},
      {"MAINWINDOW_UICONTAINER_SCENEVIEWER_LWBARBGCOLOR", "255,255,255,255"},
      {"MAINWINDOW_UICONTAINER_SCENEVIEWER_LWBARCOLOR", "255,0,255,0"},
      {"MAINWINDOW_UICONTAINER_SCENEVIEWER_LWBARBOUNDS", "0,0,200,8"},
      {"MAINWINDOW_UICONTAINER_SCENEVIEWER_PROGRESSTYPE", "1"},
      {"MAINWINDOW_UICONTAINER_SCENEVIEWER_SWFFILE", ""},
      {"MAINWINDOW_UICONTAINER_SCENEVIEWER_SHOWLOADINGPERCENT",
       FlagText(g.LoadingWndSettings.IsDisplayProgress)},
      {"SCENESET_SCENE_NAME", XmlEscape(name)},
      {"SCENESET_SCENE_SCENEKIND", SceneKind},
      {"SCENESET_SCENE_SCENEBLOCK", IntText(LevelCount)},
      {"SCENESET_SCENE_DETAILINFO", DetailInfo},
      {"SCENESET_SCENE_ZIPPATH", XmlEscape("scene/" + name + "_hs.zip")},
      {"SCENESET_SCENE_SCENEEFFECTTYPE", f.InitLitPlanet ? "LittleView" : "FadeInFadeOut"},
      {"SCENESET_SCENE_EFFECTTIME", IntText(f.LitPlanetDuration)},
      {"SCENESET_SCENE_PAN", FixedText(lim[1])},
      {"SCENESET_SCENE_TILT", FixedText(lim[4])},
      {"SCENESET_SCENE_FOV", FixedText(lim[7])},
      {"SCENESET_SCENE_MAXPAN", FixedText(lim[2])},
      {"SCENESET_SCENE_MINPAN", FixedText(lim[0])},
      {"SCENESET_SCENE_MAXTILT", FixedText(lim[5])},
      {"SCENESET_SCENE_MINTILT", FixedText(lim[3])},
      {"SCENESET_SCENE_MAXFOV", FixedText(lim[8])},
      {"SCENESET_SCENE_MINFOV", FixedText(lim[6])},
      {"SCENESET_SCENE_SPEED", (g.AutoPlayDirection == 0 ? "-" : "") + IntText(g.PlaySpeed)},
      {"SCENESET_SCENE_PATH", XmlEscape("scene/" + name + ".jpg")},
      {"SCENESET_SCENE_HFOV", IntText(s.CroppedHfov)},
  };
  // The node texts are filled already: only the head and the tail hold these keys, and text
  // taken from the settings is never searched for keys.
  Document = VQ::Publish::FillTemplate(head, keys) + MapContainerNode + PrintButtonNode +
             EmailButtonNode + HelpButtonNode + MapButtonNode + SoundButtonNode + ToolbarNode +
             HelpWindowNode +
             VQ::Publish::FillTemplate(TourConfigTemplates::ConfigTailTemplate, keys) +
             TourConfigTemplates::SceneEnd + MapNode + "</Root>";
}
