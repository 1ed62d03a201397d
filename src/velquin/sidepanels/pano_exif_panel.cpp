/*
 * Shows the position and north angle of the current panorama in display-only boxes and changes
 * them through two modal dialogs. The panel keeps no copy of the document: it sends a query event
 * to itself, and the answer stands in the event object when the call returns. A change runs from
 * such a query through a dialog seeded with the answer to one set event that carries position,
 * flag and north angle together. The map dialog is reached through a runner shared by all panels,
 * which a caller can swap.
 */
#include "velquin/sidepanels/pano_exif_panel.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <exception>
#include <memory>

#include "publishdialogs/mapsettings/google_map_param_set_dlg.h"
#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/doc_events.h"
#include "velquin/sidepanels/model/north_rules.h"
#include "velquin/sidepanels/northpan_set_dlg.h"
#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/guard.h"
#include "vqwidgets/images/named_images.h"

namespace W = VQ::Widgets;

namespace {

// The map page of provider 1, the one this panel asks for.
constexpr int kMapProvider = 1;

// `values` is input and output at once. When the dialog cannot be built it stays untouched, so
// OnMapSettings then writes back the zoom level and map type it had read.
bool RunMapDialog(wxWindow* parent, const wxString& title, PanoExifPanel::MapValues& values) {
  std::unique_ptr<wxGoogleMapParamSetDlg> dialog;
  try {
    dialog = std::make_unique<wxGoogleMapParamSetDlg>(
        parent, wxID_ANY, title, wxDefaultPosition, wxSize(400, 900),
        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, values.longitude, values.latitude,
        values.zoom_level, values.map_type, true, kMapProvider, values.converted);
  } catch (const std::exception& e) {
    // The exception text serves as the translation key; wxGetTranslation returns it unchanged when
    // the catalogue has no entry.
    velquin::UiPrompts::Get().ShowMessage(parent, wxGetTranslation(wxString::FromUTF8(e.what())),
                                          VelquinApp::GetAppTitle(), wxOK | wxICON_ERROR);
    return false;
  }
  const bool ok = dialog->ShowModal() == wxID_OK;
  // `dialog` holds the object until the return, so its members can still be read after the modal
  // loop has ended.
  values.zoom_level = dialog->zoomLevel;
  values.map_type = dialog->mapType;
  if (ok) {
    values.longitude = dialog->longitude;
    values.latitude = dialog->latitude;
    values.converted = dialog->skewFlag;
  }
  return ok;
}

// The static is built on first use and returned by reference, so SetMapDialogRunner can assign to
// it.
PanoExifPanel::MapDialogRunner& MapRunner() {
  static PanoExifPanel::MapDialogRunner runner = RunMapDialog;
  return runner;
}

// `decimals` fills the star in the format: 12.5 with 6 gives 12.500000, and 123.4567 with 0 gives
// 123.
wxString Decimals(double value, int decimals) { return wxString::Format("%.*f", decimals, value); }

}  // namespace

wxBEGIN_EVENT_TABLE(PanoExifPanel, wxPanel)
  EVT_VQ_CUSTOMBUTTON_CLICKED(PanoExifPanel::kMapButtonId, PanoExifPanel::OnMapSettings)
  EVT_VQ_CUSTOMBUTTON_CLICKED(PanoExifPanel::kCompassButtonId, PanoExifPanel::OnCompassSettings)
wxEND_EVENT_TABLE()

PanoExifPanel::MapDialogRunner PanoExifPanel::SetMapDialogRunner(MapDialogRunner runner) {
  MapDialogRunner previous = MapRunner();
  // An empty function is turned into RunMapDialog, because OnMapSettings calls the runner without
  // testing it and calling an empty std::function throws.
  MapRunner() = runner ? std::move(runner) : MapDialogRunner(RunMapDialog);
  return previous;
}

PanoExifPanel::PanoExifPanel(wxWindow* parent) { Create(parent); }

PanoExifPanel::~PanoExifPanel() {
  // A panel that was default-constructed and never created also gets here, without an earlier
  // Attach.
  if (LanguageSubject::Exists()) LanguageSubject::Instance()->Detach(this);
}

bool PanoExifPanel::Create(wxWindow* parent) {
  wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                  wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
  CreateControls();
  // Attach follows CreateControls because DynamicLang uses the label pointers without a null
  // check.
  LanguageSubject::Instance()->Attach(this);
  if (GetSizer()) {
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
  }
  return true;
}

void PanoExifPanel::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  // Cells fill row by row in the order of the Add calls: label, value box, button.
  auto* grid = new wxFlexGridSizer(3, 3, 0, 0);
  top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);

  // Each text control clones the validator it is given, so one local object can serve all the
  // boxes.
  wxTextValidator digits(wxFILTER_INCLUDE_CHAR_LIST);
  digits.SetCharIncludes("0123456789.");
  const auto text = [&](int id) {
    auto* box = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                               digits);
    box->Disable();  // display only: the dialogs change the values
    return box;
  };
  const auto button = [&](int id) {
    auto* b = new W::wxCustomButton(this, id, W::NamedBitmap(W::kImageGpsSettings),
                                    wxDefaultPosition, wxSize(25, 25), W::vqCB_PUSH,
                                    wxDefaultValidator, W::kCustomButtonName);
    b->LayoutContents();
    return b;
  };
  const int flags = wxALIGN_CENTER_VERTICAL | wxALL;

  longitude_label_ = new wxStaticText(this, wxID_STATIC, _("Longitude:"));
  grid->Add(longitude_label_, 0, flags, 5);
  longitude_ = text(kLongitudeId);
  grid->Add(longitude_, 0, flags, 5);
  map_button_ = button(kMapButtonId);
  grid->Add(map_button_, 0, flags, 5);

  latitude_label_ = new wxStaticText(this, wxID_STATIC, _("Latitude:"));
  grid->Add(latitude_label_, 0, flags, 5);
  latitude_ = text(kLatitudeId);
  grid->Add(latitude_, 0, flags, 5);
  // The map button in the row above serves both coordinates. Without this spacer the compass label
  // would slide into the latitude row.
  grid->Add(5, 5, 0, flags, 5);

  compass_label_ = new wxStaticText(this, wxID_STATIC, _("Compass:"));
  grid->Add(compass_label_, 0, flags, 5);
  compass_ = text(kCompassId);
  grid->Add(compass_, 0, flags, 5);
  compass_button_ = button(kCompassButtonId);
  grid->Add(compass_button_, 0, flags, 5);
}

// ProcessEvent runs the handlers before it returns, which lets callers keep the event on the stack
// and read its fields on the next line. A posted event would come too late for them.
void PanoExifPanel::SendToSelf(wxEvent& event) {
  event.SetEventObject(this);
  GetEventHandler()->ProcessEvent(event);
}

void PanoExifPanel::RefreshFromDocument() {
  vqGetPanoImageEvent image;
  SendToSelf(image);
  if (!image.Image.IsOk()) {
    Disable();
    return;
  }
  Enable();
  // Set on each refresh after the panel is enabled, so the button comes back when a type 3
  // panorama is replaced by another type.
  compass_button_->Enable(image.Type != 3);
  vqGetGPSInfoEvent gps;
  SendToSelf(gps);
  // ChangeValue, unlike SetValue, sends no text event.
  longitude_->ChangeValue(Decimals(gps.Longitude, 6));
  latitude_->ChangeValue(Decimals(gps.Latitude, 6));
  compass_->ChangeValue(Decimals(gps.NorthPan, 0));
}

void PanoExifPanel::DynamicLang() {
  longitude_label_->SetLabel(_("Longitude:"));
  latitude_label_->SetLabel(_("Latitude:"));
  compass_label_->SetLabel(_("Compass:"));
  if (GetSizer()) GetSizer()->SetSizeHints(this);
}

void PanoExifPanel::OnMapSettings(wxCommandEvent&) {
  W::Guarded("PanoExifPanel::OnMapSettings", [&] {
    vqGetPanoInfoEvent info;
    SendToSelf(info);
    if (!info.PanoReady) {
      velquin::UiPrompts::Get().ShowMessage(this, _("Please stitch the panorama firstly"),
                                            VelquinApp::GetAppTitle(), wxOK | wxCENTRE);
      return;
    }
    vqGetGPSInfoEvent gps;
    SendToSelf(gps);
    Configuration* config = Configuration::Instance();
    MapValues values;
    values.longitude = gps.Longitude;
    values.latitude = gps.Latitude;
    values.zoom_level = config->Map.ZoomLevel;
    values.map_type = config->Map.ShowType;
    values.converted = gps.Skew;
    const bool ok = MapRunner()(this, _("Longitude and Latitude Settings"), values);
    if (ok) {
      longitude_->ChangeValue(Decimals(values.longitude, 5));
      latitude_->ChangeValue(Decimals(values.latitude, 5));
      vqSetGPSInfoEvent set;
      set.Longitude = values.longitude;
      set.Latitude = values.latitude;
      set.Skew = values.converted;
      // The set event carries the whole record, so the north angle read before the dialog must be
      // sent back with the new position.
      set.NorthPan = gps.NorthPan;
      SendToSelf(set);
    }
    // Remembered even when the user cancelled.
    config->Map.ZoomLevel = values.zoom_level;
    config->Map.ShowType = values.map_type;
  });
}

void PanoExifPanel::OnCompassSettings(wxCommandEvent&) {
  W::Guarded("PanoExifPanel::OnCompassSettings", [&] {
    vqGetPanoImageEvent pano;
    SendToSelf(pano);
    if (!pano.Image.IsOk()) return;
    wxImage image = pano.Image;
    double hfov = pano.HFov;
    if (pano.Type == 2) {
      const wxRect whole(0, 0, image.GetWidth(), image.GetHeight());
      // The intersection keeps the rectangle inside the image, as GetSubImage requires. In an
      // image 4000 wide, a clip from x 3000 with width 2000 shrinks to width 1000. An empty or
      // full-size clip leaves picture and field of view as they are.
      const wxRect clip = pano.ClipRect.Intersect(whole);
      if (!clip.IsEmpty() && clip != whole) {
        // This must come before the next line, which replaces `image`: the calculation needs the
        // full width beside the clip width.
        hfov = velquin::CompassFov(pano.Type, image.GetWidth(), clip.width, hfov);
        image = image.GetSubImage(clip);
      }
    }
    vqGetGPSInfoEvent gps;
    SendToSelf(gps);
    // RefreshFromDocument greys the button for type 3 only as of its last run; this test looks at
    // the type at the time of the click.
    if (pano.Type > 2) {
      velquin::UiPrompts::Get().ShowMessage(this, _("pano type error"), VelquinApp::GetAppTitle(),
                                            wxOK | wxICON_ERROR);
      return;
    }
    // A north angle set on a wider view of the panorama (before a clip) opens at the nearest
    // angle the dialog takes instead of being refused.
    const double north = velquin::ClampNorthPan(gps.NorthPan, hfov);
    NorthpanSetDlg dialog;
    if (!dialog.Create(this, image, pano.Type, hfov, north, _("Compass Settings"))) return;
    if (dialog.ShowModal() != wxID_OK) return;
    // The box shows whole degrees while the event below takes the unrounded angle: 12.6 appears as
    // 13 and is sent as 12.6.
    compass_->ChangeValue(Decimals(dialog.GetPan(), 0));
    vqSetGPSInfoEvent set;
    set.Longitude = gps.Longitude;
    set.Latitude = gps.Latitude;
    set.Skew = gps.Skew;
    set.NorthPan = dialog.GetPan();
    SendToSelf(set);
  });
}
