#include "publishdialogs/propertypanels/map_property_panel.h"

#include <wx/bmpbuttn.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <exception>
#include <memory>

#include "publishdatamodel/control_buttons.h"
#include "publishdialogs/controlbuttons/anchor_selector.h"
#include "publishdialogs/mapsettings/google_map_param_set_dlg.h"
#include "publishdialogs/model/control_button_rules.h"
#include "publishdialogs/model/map_settings_rules.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "vqwidgets/guard.h"
#include "vqwidgets/images/named_images.h"

namespace Ids = CtrlBtnIds;
namespace MS = VQ::PublishDialogs::MapSettings;
namespace W = VQ::Widgets;

wxIMPLEMENT_DYNAMIC_CLASS(GoogleMapPropertyPanel, CtrlBtnPropertyPanelBase);

wxBEGIN_EVENT_TABLE(GoogleMapPropertyPanel, CtrlBtnPropertyPanelBase)
  EVT_BUTTON(Ids::kMapSettings, GoogleMapPropertyPanel::OnMapSettings)
wxEND_EVENT_TABLE()

namespace {

// The record's map type (1 road map, 0 satellite) and the dialog's (0 road map, 1 satellite).
int InvertMapType(int map_type) { return map_type == 0 ? 1 : 0; }

}  // namespace

GoogleMapPropertyPanel::GoogleMapPropertyPanel(wxWindow* parent)
    : CtrlBtnPropertyPanelBase(Ids::kMapComponent) {
  if (!parent) return;
  Create(parent);
  CreateControls();
}

GoogleMapPropertyPanel::~GoogleMapPropertyPanel() = default;

void GoogleMapPropertyPanel::CreateControls() {
  auto label = [this](const wxString& text, long style = 0) {
    return new wxStaticText(this, Ids::kStatic, text, wxDefaultPosition, wxDefaultSize, style);
  };
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  SetSizer(top);
  top->Add(CreatePositionColumn(W::kImageHeadingMap, _("Google Map")), wxSizerFlags(0).Top());
  top->Add(CreateSeparator(), wxSizerFlags(0).Expand().Border(wxLEFT | wxRIGHT, 5));

  auto* grid = new wxFlexGridSizer(4, 4, 0, 0);
  top->Add(grid, wxSizerFlags(0).Top().Border(wxALL, 10));
  const wxSizerFlags cell = wxSizerFlags(0).CentreVertical().Border(wxALL, 5);
  auto spacer = [grid] { grid->Add(5, 5, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5); };
  for (ImageState state : kImageStates) {
    const ImageRow row = CreateStateRow(state);
    if (state == kNormalState) {
      grid->Add(label(_("Image:")), cell);
    } else {
      spacer();
    }
    grid->Add(row.picture, cell);
    grid->Add(row.path, cell);
    grid->Add(row.browse, cell);
  }
  hintText = CreateHintText(Ids::kHintText);
  hintStyleButton = CreateHintStyleButton(Ids::kHintStyle);
  grid->Add(label(_("Hint:"), wxALIGN_RIGHT), wxSizerFlags(cell).Right());
  spacer();
  grid->Add(hintText, cell);
  grid->Add(hintStyleButton, cell);

  top->Add(15, 15);

  auto* map = new wxBoxSizer(wxVERTICAL);
  top->Add(map, wxSizerFlags(0).Top().Border(wxALL, 3));
  map->Add(label(_("Map API Key:")), wxSizerFlags(0).Border(wxALL, 3));
  apiKeyText = new wxTextCtrl(this, Ids::kMapApiKey, _("Enter your maps API key"),
                              wxDefaultPosition, wxSize(200, 30), wxTE_MULTILINE);
  map->Add(apiKeyText, wxSizerFlags(0).Border(wxALL, 3));

  auto* settings = new wxBoxSizer(wxHORIZONTAL);
  map->Add(settings, wxSizerFlags(0).Border(wxALL, 2));
  settings->Add(label(_("Map Settings:")), wxSizerFlags(0).CentreVertical().Border(wxALL, 3));
  mapSettingsButton =
      new wxBitmapButton(this, Ids::kMapSettings, W::NamedBitmap(W::kImageHintStyle));
  settings->Add(mapSettingsButton, wxSizerFlags(0).CentreVertical().Border(wxALL, 3));

  auto* size = new wxBoxSizer(wxHORIZONTAL);
  map->Add(size, wxSizerFlags(0).Border(wxALL, 2));
  auto number_field = [this](int id) {
    return new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(50, -1),
                          wxTE_PROCESS_ENTER);
  };
  windowWidthText = number_field(Ids::kMapWindowWidth);
  windowHeightText = number_field(Ids::kMapWindowHeight);
  size->Add(label(_("W:")), wxSizerFlags(0).CentreVertical().Border(wxALL, 3));
  size->Add(windowWidthText, wxSizerFlags(0).CentreVertical().Border(wxALL, 3));
  size->Add(label(_("H:")), wxSizerFlags(0).CentreVertical().Border(wxALL, 3));
  size->Add(windowHeightText, wxSizerFlags(0).CentreVertical().Border(wxALL, 3));

  auto* location = new wxBoxSizer(wxHORIZONTAL);
  map->Add(location, wxSizerFlags(0).Border(wxALL, 2));
  location->Add(label(_("Location:")), wxSizerFlags(0).CentreVertical().Border(wxALL, 3));
  windowLocationSelector = new wxTicTacToeMIDletCtrl(this, Ids::kMapWindowLocation);
  location->Add(windowLocationSelector, wxSizerFlags(0).CentreVertical().Border(wxALL, 3));
  Fit();
}

bool GoogleMapPropertyPanel::TransferDataToWindow() {
  if (!StartTransferToWindow(controlButton, "map")) return true;
  const ControlBtnMap& record = *controlButton;
  if (apiKeyText) apiKeyText->SetValue(record.MapSettings.APIKey);
  longitude = record.MapSettings.Longitude;
  latitude = record.MapSettings.Latitude;
  zoomLevel = record.MapSettings.ZoomLevel;
  showToolbar = record.MapSettings.IsShowToolbar;
  mapType = InvertMapType(record.MapSettings.MapType);
  if (windowWidthText) windowWidthText->SetValue(wxString::Format("%d", record.ShowWindow.Width));
  if (windowHeightText) {
    windowHeightText->SetValue(wxString::Format("%d", record.ShowWindow.Height));
  }
  if (windowLocationSelector) windowLocationSelector->SetSelection(record.ShowWindow.Location);
  return true;
}

bool GoogleMapPropertyPanel::TransferDataFromWindow() {
  if (!StartTransferFromWindow(controlButton, "map")) return true;
  ControlBtnMap& record = *controlButton;
  if (apiKeyText) record.MapSettings.APIKey = apiKeyText->GetValue();
  record.MapSettings.Longitude = longitude;
  record.MapSettings.Latitude = latitude;
  record.MapSettings.ZoomLevel = zoomLevel;
  record.MapSettings.IsShowToolbar = showToolbar;
  record.MapSettings.MapType = InvertMapType(mapType);
  if (windowWidthText) {
    record.ShowWindow.Width = VQ::PublishDialogs::ReadLeadingNumberText(windowWidthText->GetValue());
  }
  if (windowHeightText) {
    record.ShowWindow.Height =
        VQ::PublishDialogs::ReadLeadingNumberText(windowHeightText->GetValue());
  }
  if (windowLocationSelector) record.ShowWindow.Location = windowLocationSelector->GetSelection();
  record.MapSettings.MapName = "baidu";
  return true;
}

void GoogleMapPropertyPanel::OnMapSettings(wxCommandEvent&) {
  VQ::Widgets::Guarded("GoogleMapPropertyPanel::OnMapSettings", [&] {
    std::unique_ptr<wxGoogleMapParamSetDlg> dialog;
    try {
      // Always the provider-1 page, the centre handed over as GPS coordinates to convert.
      dialog = std::make_unique<wxGoogleMapParamSetDlg>(
          this, wxID_ANY, _("Map Settings"), wxDefaultPosition, wxSize(400, 900),
          wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, longitude, latitude, zoomLevel, mapType,
          showToolbar, MS::kBaiduProvider, false);
    } catch (const std::exception& e) {
      velquin::UiPrompts::Get().ShowMessage(this, wxGetTranslation(wxString::FromUTF8(e.what())),
                                            VelquinApp::GetAppTitle(), wxOK | wxICON_ERROR);
      return;
    }
    if (dialog->ShowModal() == wxID_OK) {
      longitude = dialog->longitude;
      latitude = dialog->latitude;
      zoomLevel = dialog->zoomLevel;
      mapType = dialog->mapType;
      showToolbar = dialog->showToolbar;
    }
    // The dialog goes (its link server with it) before the handler returns.
  });
}
