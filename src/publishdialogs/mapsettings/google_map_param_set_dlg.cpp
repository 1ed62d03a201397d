/*
 * Lets the user set a map centre, zoom and mode through fields and a web view that are kept in
 * step. A change in a field updates the public member and runs a script in the page. A change in
 * the page arrives as a message on the link thread, which applies it to linkState_ and queues an
 * event; the GUI thread then copies the event's values into the members and fields. The two
 * threads share no members for the values, so linkState_ must be filled before the thread starts,
 * and the thread must be joined before the members go away.
 */
#include "publishdialogs/mapsettings/google_map_param_set_dlg.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>
#include <wx/webview.h>

#include <stdexcept>

#include "platform/web_view.h"
#include "publishdialogs/maplink/link_server.h"
#include "publishdialogs/model/map_settings_rules.h"
#include "vqwidgets/controls/spin_ctrl.h"
#include "vqwidgets/guard.h"
#include "vqwidgets/images/named_images.h"

namespace Ids = MapSettingsIds;
namespace MS = VQ::PublishDialogs::MapSettings;
namespace PD = VQ::PublishDialogs;

wxIMPLEMENT_DYNAMIC_CLASS(wxGoogleMapParamSetDlg, wxDialog);

// The two map events come from the link thread through the event queue, so their handlers run on
// the GUI thread like the others and may touch the controls.
wxBEGIN_EVENT_TABLE(wxGoogleMapParamSetDlg, wxDialog)
  EVT_SPINCTRL(Ids::kZoom, wxGoogleMapParamSetDlg::OnZoomChanged)
  EVT_COMBOBOX(Ids::kMapMode, wxGoogleMapParamSetDlg::OnMapTypeChanged)
  EVT_TEXT_ENTER(Ids::kLongitude, wxGoogleMapParamSetDlg::OnCenterEntered)
  EVT_TEXT_ENTER(Ids::kLatitude, wxGoogleMapParamSetDlg::OnCenterEntered)
  EVT_VQ_MAP_STATE_CHANGED(wxGoogleMapParamSetDlg::OnMapStateChanged)
  EVT_VQ_MAP_RUN_SCRIPT(wxGoogleMapParamSetDlg::OnRunScript)
  EVT_BUTTON(wxID_OK, wxGoogleMapParamSetDlg::OnOK)
  EVT_BUTTON(wxID_CANCEL, wxGoogleMapParamSetDlg::OnCancel)
  EVT_WEBVIEW_LOADED(Ids::kWebView, wxGoogleMapParamSetDlg::OnMapViewLoaded)
  EVT_WEBVIEW_ERROR(Ids::kWebView, wxGoogleMapParamSetDlg::OnMapViewError)
wxEND_EVENT_TABLE()

namespace {

constexpr long kDialogStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
constexpr int kFieldWidth = 170;

// Binds a field to a member of the dialog: TransferToWindow writes the member into the field with
// up to six decimals, TransferFromWindow stores the field's number in the member. The pointer must
// stay valid as long as the control, which a member of the dialog does.
wxFloatingPointValidator<double> CoordinateValidator(double* value, double limit) {
  wxFloatingPointValidator<double> validator(6, value);
  validator.SetRange(-limit, limit);
  return validator;
}

}  // namespace

wxGoogleMapParamSetDlg::wxGoogleMapParamSetDlg()
    : wxGoogleMapParamSetDlg(nullptr, wxID_ANY, _("Map Settings"), wxDefaultPosition,
                             wxSize(400, 900), kDialogStyle, 0, 0, 5, 0, true, 0, false) {}

wxGoogleMapParamSetDlg::wxGoogleMapParamSetDlg(wxWindow* parent, wxWindowID, const wxString& title,
                                               const wxPoint&, const wxSize& size, long,
                                               double longitude_in, double latitude_in,
                                               int zoom_level, int map_type, bool show_toolbar,
                                               int map_provider, bool converted)
    : longitude(longitude_in),
      latitude(latitude_in),
      zoomLevel(zoom_level),
      mapType(map_type),
      showToolbar(show_toolbar),
      mapProvider(map_provider),
      skewFlag(converted) {
  // Runs before anything copies the centre, so the fields and linkState_ start from the same
  // values.
  PD::ApplyDefaultCentre(mapProvider, longitude, latitude, skewFlag);
  // The link server comes first: when it cannot be opened no window is left behind.
  linkServer_ = std::make_unique<VQ::MapLink::MapLinkServer>();
  port_ = linkServer_->port();
  // The base class was default-constructed, so no window exists until this call. A throw here
  // skips the destructor, but the thread has not started yet; destroying a joinable std::thread
  // would end the program.
  if (!Create(parent, wxID_ANY, title, wxDefaultPosition, size, kDialogStyle)) {
    throw std::runtime_error(wxTRANSLATE("the map settings window cannot be created"));
  }
  // Needs the open link server, whose port and token go into the page address.
  CreateGUIControls();
  if (webView_) {
    // Measured after the layout, and on this thread, because the link thread must not query a
    // window. Without a web view both sizes stay 0.
    const wxSize view = webView_->GetClientSize();
    webViewWidth_ = view.x;
    webViewHeight_ = view.y;
  }
  // The thread starts with its own copy of what the page will be told; the listening socket
  // already queues the page's first connection.
  linkState_.provider = mapProvider;
  linkState_.viewWidth = webViewWidth_;
  linkState_.viewHeight = webViewHeight_;
  linkState_.longitude = longitude;
  linkState_.latitude = latitude;
  linkState_.zoomLevel = zoomLevel;
  linkState_.mapType = mapType;
  linkState_.converted = skewFlag;
  // The last step on purpose: starting a std::thread makes all earlier writes visible to it, so
  // linkState_ needs no lock. Anything the thread reads has to be set above this line.
  serverThread_ = std::thread(&wxGoogleMapParamSetDlg::RunLinkServer, this);
}

// The body runs before any member is destroyed, so the thread is gone while linkState_ and the
// event handler it posts to still exist.
wxGoogleMapParamSetDlg::~wxGoogleMapParamSetDlg() { StopLinkServer(); }

// The order matters: Stop makes Serve return, join waits for that, and only then may the server
// go, since the thread is still using it until the join. The tests let a second call pass without
// effect.
void wxGoogleMapParamSetDlg::StopLinkServer() {
  if (linkServer_) linkServer_->Stop();
  if (serverThread_.joinable()) serverThread_.join();
  linkServer_.reset();
}

void wxGoogleMapParamSetDlg::RunLinkServer() {
  // Occupies the link thread until the server is stopped. The callback must not touch controls or
  // the public members.
  linkServer_->Serve([this](const std::string& message) { HandlePageMessage(message); });
}

void wxGoogleMapParamSetDlg::HandlePageMessage(const std::string& message) {
  if (std::unique_ptr<vqMapPageEvent> event = VQ::MapLink::ApplyPageMessage(linkState_, message)) {
    // wxQueueEvent may be called from any thread and takes ownership of the event, hence release.
    // A message that matched nothing gives a null event and queues nothing.
    wxQueueEvent(this, event.release());
  }
}

// Builds the web view first and gives up on the rest when that fails. The pointers to the fields
// then stay null, which is why the handlers test them before use.
void wxGoogleMapParamSetDlg::CreateGUIControls() {
  wxIcon icon;
  icon.CopyFromBitmap(VQ::Widgets::NamedBitmap(VQ::Widgets::kImageAppIcon));
  SetIcon(icon);

  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  webView_ = VQ::Platform::CreateWebView(this, Ids::kWebView, "about:blank", wxSize(425, 300),
                                         "wxWebView");
  if (!webView_) {
    wxLogMessage("Create webview error!");
    return;
  }
  top->Add(webView_, wxSizerFlags(0).Border(wxALL, 5));
  // The address tells the page where to connect and carries the token that the handshake is
  // checked against.
  pageAddress_ = PD::MapPageUrl(PageFolder, mapProvider, port_,
                                wxString::FromUTF8(linkServer_->token()));
  webView_->LoadURL(pageAddress_);

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  top->Add(row, wxSizerFlags(0).Border(wxALL, 5));
  auto* fields_column = new wxBoxSizer(wxVERTICAL);
  row->Add(fields_column, wxSizerFlags(0));
  auto* grid = new wxFlexGridSizer(4, 2, 0, 0);
  fields_column->Add(grid, wxSizerFlags(0));
  row->AddSpacer(20);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  row->Add(buttons, wxSizerFlags(0));
  // Two empty spacers push the buttons down beside the grid's lower rows.
  buttons->Add(25, 20, 0, wxALL, 6);
  buttons->Add(25, 20, 0, wxALL, 6);
  buttons->Add(new wxButton(this, wxID_OK, _("OK")), wxSizerFlags(0).Border(wxALL, 5));
  buttons->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), wxSizerFlags(0).Border(wxALL, 5));

  const wxSizerFlags cell = wxSizerFlags(0).CentreVertical().Border(wxALL, 5);
  // The grid has two columns and fills row by row, so each label must be added directly before its
  // control.
  auto add_row = [&](const wxString& label, wxWindow* control) {
    grid->Add(new wxStaticText(this, wxID_STATIC, label), cell);
    grid->Add(control, cell);
  };
  // Created empty: wxDialog runs the validators when it is first shown, and they fill in the
  // centre. Without wxTE_PROCESS_ENTER the Return key would not raise the event that
  // OnCenterEntered handles.
  longitudeText_ = new wxTextCtrl(this, Ids::kLongitude, wxEmptyString, wxDefaultPosition,
                                  wxSize(kFieldWidth, -1), wxTE_PROCESS_ENTER,
                                  CoordinateValidator(&longitude, 180));
  add_row(_("Initial Longitude:"), longitudeText_);
  latitudeText_ = new wxTextCtrl(this, Ids::kLatitude, wxEmptyString, wxDefaultPosition,
                                 wxSize(kFieldWidth, -1), wxTE_PROCESS_ENTER,
                                 CoordinateValidator(&latitude, 90));
  add_row(_("Initial Latitude:"), latitudeText_);
  zoomSpin_ = new VQ::Widgets::vqSpinCtrl(this, Ids::kZoom, wxEmptyString, wxDefaultPosition,
                                          wxSize(50, -1), wxSP_ARROW_KEYS, MS::kZoomMin,
                                          MS::kZoomMax, MS::kZoomInitial, MS::kZoomStep,
                                          MS::kZoomDigits);
  zoomSpin_->SetLimits(false, MS::kZoomFallback);
  // Replaces the initial value given to the constructor above with the level the caller passed in.
  zoomSpin_->SetValue(zoomLevel);
  add_row(_("Initial Zoom:"), zoomSpin_);
  // The order is relied on elsewhere: OnMapStateChanged selects by index, 0 for the road map and 1
  // for satellite.
  const wxString modes[] = {_("Map"), _("Satellite")};
  mapModeChoice_ = new wxComboBox(this, Ids::kMapMode, PD::MapTypeLabel(mapType),
                                  wxDefaultPosition, wxSize(kFieldWidth, -1), 2, modes,
                                  wxCB_DROPDOWN | wxCB_READONLY);
  add_row(_("Initial Map Mode:"), mapModeChoice_);

  // Fit sizes the dialog to its contents and SetSizeHints makes that its minimum, so centring has
  // to come afterwards.
  top->Fit(this);
  top->SetSizeHints(this);
  CentreOnScreen();
}

void wxGoogleMapParamSetDlg::RunPageScript(const std::string& script) {
  // Before the page is ready the call is dropped, not kept for later; the changed value still
  // stands in its member.
  if (webView_ && pageReady_) webView_->RunScript(wxString::FromUTF8(script));
}

void wxGoogleMapParamSetDlg::TransferCentreToFields() {
  // The test for null covers the dialog without a web view, where neither field was created.
  for (wxTextCtrl* field : {longitudeText_, latitudeText_}) {
    if (field && field->GetValidator()) field->GetValidator()->TransferToWindow();
  }
}

void wxGoogleMapParamSetDlg::OnZoomChanged(wxSpinEvent&) {
  VQ::Widgets::Guarded("wxGoogleMapParamSetDlg::OnZoomChanged", [&] {
    if (!zoomSpin_) return;
    const int value = static_cast<int>(zoomSpin_->GetValue());
    // Stops an echo: OnMapStateChanged stores the page's level before it sets the field, so a spin
    // event raised by that finds equal values and sends nothing back to the page.
    if (value == zoomLevel) return;
    zoomLevel = value;
    RunPageScript(VQ::MapLink::SetLayerScript(zoomLevel));
  });
}

void wxGoogleMapParamSetDlg::OnMapTypeChanged(wxCommandEvent&) {
  VQ::Widgets::Guarded("wxGoogleMapParamSetDlg::OnMapTypeChanged", [&] {
    if (!mapModeChoice_) return;
    // The shown label is turned back into the number, so the labels in the list and those the
    // conversion knows have to agree.
    mapType = PD::MapTypeFromLabel(mapModeChoice_->GetValue());
    RunPageScript(VQ::MapLink::SetMapTypeScript(mapType));
  });
}

void wxGoogleMapParamSetDlg::OnCenterEntered(wxCommandEvent&) {
  VQ::Widgets::Guarded("wxGoogleMapParamSetDlg::OnCenterEntered", [&] {
    if (!longitudeText_ || !latitudeText_) return;
    PD::ReadCentreFields(longitudeText_->GetValue(), latitudeText_->GetValue(), longitude,
                         latitude);
    // Latitude goes first here, unlike in the fields. The current zoom is sent along: longitude
    // 116.4, latitude 39.9 and zoom 5 give "setCenterAndLayer(39.900000,116.400000,5);".
    RunPageScript(VQ::MapLink::SetCenterAndLayerScript(latitude, longitude, zoomLevel));
  });
}

// Takes over only the values the event holds: after "zoom:12" the centre and mode stay as they
// were. No script is run, as the page already shows the new state.
void wxGoogleMapParamSetDlg::OnMapStateChanged(vqMapPageEvent& event) {
  pageReady_ = true;
  if (event.longitude) longitude = *event.longitude;
  if (event.latitude) latitude = *event.latitude;
  if (event.zoomLevel) zoomLevel = *event.zoomLevel;
  if (event.mapType) mapType = *event.mapType;
  // The validators copy from the members, so this must follow the assignments above.
  TransferCentreToFields();
  // A zoom level outside the field's range leaves the field as it is.
  if (zoomSpin_) zoomSpin_->SetValue(zoomLevel);
  // wxWidgets sends no combo box event for SetSelection, so the mode is not reported back to the
  // page.
  if (mapModeChoice_) mapModeChoice_->SetSelection(mapType != MS::kRoadMap ? 1 : 0);
}

void wxGoogleMapParamSetDlg::OnRunScript(vqMapPageEvent& event) {
  VQ::Widgets::Guarded("wxGoogleMapParamSetDlg::OnRunScript", [&] {
    // The page asked: it is there.
    pageReady_ = true;
    // Set only for provider 1. It brings the dialog's flag in line with the link thread's copy, so
    // the caller learns that the centre no longer needs converting.
    if (event.converted) skewFlag = *event.converted;
    // Turns the string back into the UTF-8 text from which the link thread made it.
    RunPageScript(event.GetString().utf8_string());
  });
}

void wxGoogleMapParamSetDlg::OnOK(wxCommandEvent&) {
  // A field that holds no coordinate of its kind keeps its value; the dialog closes anyway.
  for (wxTextCtrl* field : {longitudeText_, latitudeText_}) {
    // Needed because text typed without Return has not reached the member yet: a longitude typed
    // just before the click on OK is stored here.
    if (field && field->GetValidator()) field->GetValidator()->TransferFromWindow();
  }
  // Read from the controls once more, so the results match what the fields show at closing.
  if (zoomSpin_) zoomLevel = static_cast<int>(zoomSpin_->GetValue());
  if (mapModeChoice_) mapType = PD::MapTypeFromLabel(mapModeChoice_->GetValue());
  EndModal(wxID_OK);
}

// Nothing is restored: the public members keep whatever the fields or the page set last, so the
// caller has to go by the value ShowModal returns.
void wxGoogleMapParamSetDlg::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

// A loaded document does not count as ready; pageReady_ is set by the first event the page causes
// through the link.
void wxGoogleMapParamSetDlg::OnMapViewLoaded(wxWebViewEvent&) {}

// A failed load is only logged. The dialog stays open and its fields still work; scripts are
// dropped for as long as the page has not reported itself.
void wxGoogleMapParamSetDlg::OnMapViewError(wxWebViewEvent& event) {
  wxLogMessage("error string: %s\n", event.GetString());
  wxLogMessage("error url: '%s'\n", event.GetURL());
}
