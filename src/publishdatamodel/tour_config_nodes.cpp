// The interface nodes of the viewer configuration: control buttons, the help window, the map
// pop-up with its close button and marker, and the tool-bar container.
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include "publishdatamodel/publish_param.h"
#include "publishdatamodel/settings_text.h"
#include "publishdatamodel/tour_config_templates.h"
#include "publishdatamodel/tour_config_writer.h"
#include "publishdatamodel/tour_file_helpers.h"

using VQ::Publish::FillTemplate;
using VQ::Publish::FixedText;
using VQ::Publish::FlagText;
using VQ::Publish::IntText;
using VQ::Publish::TemplateKeys;
using VQ::Publish::XmlEscape;

namespace {

const char kMapWindow[] = "MapPopupWindow";

// The size of an image file; 0 x 0 when it cannot be loaded.
wxSize ImageSize(const wxString& path) {
  wxLogNull quiet;  // a missing image is written with no size, not reported
  wxImage image;
  if (path.empty() || !wxFileName::FileExists(path) || !image.LoadFile(path)) return wxSize(0, 0);
  return image.GetSize();
}

wxString ZeroBounds(const wxSize& size) {
  return wxString::Format("0,0,%d,%d", size.GetWidth(), size.GetHeight());
}

// The names of a button's three state images, each with the extension of its configured image.
struct StateImages {
  const char* normal;
  const char* over;
  const char* pressed;
};

// The keys every one of the five buttons fills.
TemplateKeys ButtonKeys(const ControlButton& b, const wxString& prefix, const char* name,
                        const StateImages& names, const char* hint, const wxString& action) {
  const ButtonImages& img = b.DefaultImagePath;
  return {
      {"NODE_QHBUTTON_NAME", name},
      {"NODE_QHBUTTON_ZORDER", "1"},
      {"NODE_QHBUTTON_LOCATION", IntText(b.ButtonAnchorIndex)},
      {"NODE_QHBUTTON_BOUNDS", wxString::Format("%d,%d,%d,%d", b.ButtonPosX, b.ButtonPosY,
                                                b.ButtonWidth, b.ButtonHeight)},
      {"NODE_QHBUTTON_NORMALIMG", XmlEscape(prefix + names.normal + FileExtension(img.Normal))},
      {"NODE_QHBUTTON_OVERIMG", XmlEscape(prefix + names.over + FileExtension(img.Over))},
      {"NODE_QHBUTTON_PRESSIMG", XmlEscape(prefix + names.pressed + FileExtension(img.Down))},
      {"NODE_QHBUTTON_HINT", XmlEscape(prefix + hint)},
      {"NODE_QHBUTTON_ACTION", action},
  };
}

wxString ImagePrefix(const PublishParam& s) { return "images_" + s.Format.FileName + "/"; }

}  // namespace

void TourConfigWriter::WritePrintButton() {
  const ControlBtnPrint& b = settings_.General.ControlButtons.PrintBtn;
  if (!b.IsCreate) return;
  PrintButtonNode = FillTemplate(
      TourConfigTemplates::ButtonTemplate,
      ButtonKeys(b, ImagePrefix(settings_), "PrintBtn",
                 {"print_normal.", "print_over.", "print_down."}, "print_hint.jpg", "print()"));
}

void TourConfigWriter::WriteEmailButton() {
  const ControlBtnEmail& b = settings_.General.ControlButtons.EmailBtn;
  if (!b.IsCreate) return;
  // The action is element text holding escaped markup: the address is escaped for that markup,
  // then once more for the element.
  const wxString action = FillTemplate(TourConfigTemplates::MailToActionTemplate,
                                       {{"ACTION_ADDRESS", XmlEscape(XmlEscape(b.EmailAddress))},
                                        {"ACTION_SUBJECT", ""},
                                        {"ACTION_BODY", ""}});
  EmailButtonNode = FillTemplate(
      TourConfigTemplates::ButtonTemplate,
      ButtonKeys(b, ImagePrefix(settings_), "EmailBtn",
                 {"email_normal.", "email_over.", "email_down."}, "email_hint.jpg", action));
}

void TourConfigWriter::WriteHelpButton() {
  const ControlBtnHelp& b = settings_.General.ControlButtons.HelpBtn;
  if (!b.IsCreate) return;
  const wxString prefix = ImagePrefix(settings_);
  HelpButtonNode = FillTemplate(
      TourConfigTemplates::ButtonTemplate,
      ButtonKeys(b, prefix, "HelpBtn", {"help_normal.", "help_over.", "help_down."},
                 "help_hint.jpg", "&lt;![CDATA[popupWindow(windowHelp)]]&gt;"));
  HelpWindowNode = FillTemplate(
      TourConfigTemplates::WindowTemplate,
      {{"NODE_QHWINDOW_NAME", "windowHelp"},
       {"NODE_QHWINDOW_LOCATION", IntText(b.SourceAnchor)},
       {"NODE_QHWINDOW_BGIMG", XmlEscape(prefix + "help_source." + FileExtension(b.SourceFile))},
       {"NODE_QHWINDOW_BOUNDS", ZeroBounds(ImageSize(b.SourceFile))}});
}

void TourConfigWriter::WriteSoundButton() {
  const ControlBtnSound& b = settings_.General.ControlButtons.SoundBtn;
  if (!b.IsCreate) return;
  const wxString prefix = ImagePrefix(settings_);
  const wxString action =
      "playPauseBgSound(sounds/" + XmlEscape(SafeFileName(settings_.General.SoundFilePath)) +
      ",true)";
  TemplateKeys keys = ButtonKeys(b, prefix, "SoundBtn",
                                 {"sound_normal0.", "sound_over0.", "sound_down0."},
                                 "sound_hint0.jpg", action);
  const ButtonImages& sw = b.SwitchedImagePath;
  keys.push_back({"NODE_QHBUTTON_SELECTNORMALIMG",
                  XmlEscape(prefix + "sound_normal1." + FileExtension(sw.Normal))});
  keys.push_back({"NODE_QHBUTTON_SELECTOVERIMG",
                  XmlEscape(prefix + "sound_over1." + FileExtension(sw.Over))});
  keys.push_back({"NODE_QHBUTTON_SELECTPRESSIMG",
                  XmlEscape(prefix + "sound_down1." + FileExtension(sw.Down))});
  keys.push_back({"NODE_QHBUTTON_SELECTHINT", XmlEscape(prefix + "sound_hint1.jpg")});
  SoundButtonNode = FillTemplate(TourConfigTemplates::ToggleButtonTemplate, keys);
}

void TourConfigWriter::WriteMapNodes() {
  const ControlBtnMap& b = settings_.General.ControlButtons.MapBtn;
  if (!b.IsCreate) return;
  const wxString prefix = ImagePrefix(settings_);
  const ViewerResourcePaths res;
  const ControlBtnMap::Window& win = b.ShowWindow;
  const ControlBtnMap::Settings& map = b.MapSettings;

  const wxString close_button = FillTemplate(
      TourConfigTemplates::ButtonTemplate,
      {{"NODE_QHBUTTON_NAME", "CloseMapBtn"},
       {"NODE_QHBUTTON_ZORDER", "1"},
       {"NODE_QHBUTTON_LOCATION", "2"},
       {"NODE_QHBUTTON_BOUNDS", ZeroBounds(ImageSize(res.MapCloseImages[0]))},
       {"NODE_QHBUTTON_NORMALIMG",
        XmlEscape(prefix + "map_close0." + FileExtension(res.MapCloseImages[0]))},
       {"NODE_QHBUTTON_OVERIMG",
        XmlEscape(prefix + "map_close1." + FileExtension(res.MapCloseImages[1]))},
       {"NODE_QHBUTTON_PRESSIMG",
        XmlEscape(prefix + "map_close2." + FileExtension(res.MapCloseImages[2]))},
       {"NODE_QHBUTTON_HINT", ""},
       {"NODE_QHBUTTON_ACTION", wxString("closePopupWindow(") + kMapWindow + ",-1,2,0,0)"}});

  const wxString window_bounds = wxString::Format("0,0,%d,%d", win.Width, win.Height);
  MapContainerNode =
      FillTemplate(TourConfigTemplates::MapContainerTemplate,
                   {{"NODE_QHUICONTAINER_NAME", kMapWindow},
                    {"NODE_QHUICONTAINER_LOCATION", IntText(win.Location)},
                    {"NODE_QHUICONTAINER_BOUNDS", window_bounds},
                    {"NODE_QHGOOGLEMAPVIEWER_BOUNDS", window_bounds},
                    {"NODE_QHGOOGLEMAPVIEWER_APIKEY", XmlEscape(map.APIKey)},
                    {"NODE_QHGOOGLEMAPVIEWER_LNGCENTER", FixedText(map.Longitude)},
                    {"NODE_QHGOOGLEMAPVIEWER_LATCENTER", FixedText(map.Latitude)},
                    {"NODE_QHGOOGLEMAPVIEWER_LEVEL", IntText(map.ZoomLevel)},
                    {"NODE_QHGOOGLEMAPVIEWER_SHOWTOOLBAR", FlagText(map.IsShowToolbar)},
                    {"NODE_QHGOOGLEMAPVIEWER_INITMAPTYPE", IntText(map.MapType)}}) +
      close_button + TourConfigTemplates::MapContainerEnd;

  MapButtonNode = FillTemplate(
      TourConfigTemplates::ButtonTemplate,
      ButtonKeys(b, prefix, "MapBtn", {"map_normal.", "map_over.", "map_down."}, "map_hint.jpg",
                 wxString::Format("showHidePopupWindow(%s,-1,0,0,%d,%d,%d,%d,%d)", kMapWindow,
                                  win.Location, 0, 0, win.Width, win.Height)));

  const wxSize marker = ImageSize(res.MapMarkerImages[0]);
  const wxString hotspot = FillTemplate(
      TourConfigTemplates::HotspotTemplate,
      {{"NODE_HOTSPOT_NAME", "MapMarker"},
       {"NODE_HOTSPOT_BOUNDS", FixedText(map.Longitude) + "," + FixedText(map.Latitude) + "," +
                                   IntText(marker.GetWidth()) + "," + IntText(marker.GetHeight())},
       {"NODE_HOTSPOT_HINT", ""},
       {"NODE_HOTSPOT_NORMALIMG",
        XmlEscape("map_resource/map_marker0." + FileExtension(res.MapMarkerImages[0]))},
       {"NODE_HOTSPOT_OVERIMG",
        XmlEscape("map_resource/map_marker1." + FileExtension(res.MapMarkerImages[1]))},
       {"NODE_HOTSPOT_PRESSIMG",
        XmlEscape("map_resource/map_marker2." + FileExtension(res.MapMarkerImages[2]))},
       {"NODE_HOTSPOT_ACTION", ""}});
  MapNode = TourConfigTemplates::MapNodeHead + hotspot + TourConfigTemplates::MapNodeEnd;
}

void TourConfigWriter::WriteToolbarContainer() {
  const ToolbarSettings& t = settings_.General.ControlButtons.Toolbar;
  if (!t.IsCreate) return;
  CSWFFile swf;
  swf.ReadFile(t.ToolbarFile);  // an unreadable file leaves the stage 0 x 0
  ToolbarNode = FillTemplate(
      TourConfigTemplates::ToolbarContainerTemplate,
      {{"QHSWFCONTAINER_ZORDER", "1"},
       {"QHSWFCONTAINER_PATH", XmlEscape("resources/" + SafeFileName(t.ToolbarFile))},
       {"QHSWFCONTAINER_LOCATION", IntText(t.ButtonTicIndex)},
       {"QHSWFCONTAINER_BOUNDS", ZeroBounds(wxSize(swf.Width, swf.Height))}});
}
