#pragma once
// wxGoogleMapParamSetDlg: the modal dialog in which the user picks a map position. Its upper
// part is a web view showing the map page of the chosen provider ("BaiduMap.htm" for provider
// 1, else "GoogleMap.htm", from PageFolder); below it are the longitude, latitude, zoom and
// map-mode fields with OK and Cancel. The dialog drives the page by running JavaScript calls
// in the web view; the page reports the user's moves through the dialog's own map page link
// server (publishdialogs/maplink), which runs on a thread of its own for as long as the dialog
// exists and reaches the dialog only by queued events carrying the reported values.
//
// The caller builds it on the stack, shows it modally and reads the public values below
// before destroying it; ShowModal returns wxID_OK only through the OK button. Construction
// throws std::runtime_error when the link server cannot be opened ("set host address
// failed!"); then no window exists. The destructor stops the link server at once (it never
// waits on a silent peer) and joins its thread.
//
// PageFolder is the one class-wide value: start-up sets it to the application's resource
// folder. It is an inline member, so start-up reaches it with this header alone, without
// linking the dialogs (which sit above the application's services).
// GUI thread only, apart from the link server's thread.
#include <wx/dialog.h>
#include <wx/string.h>

#include <memory>
#include <string>
#include <thread>

#include "publishdialogs/maplink/page_messages.h"

class wxComboBox;
class wxSpinEvent;
class wxTextCtrl;
class wxWebView;
class wxWebViewEvent;

namespace VQ::MapLink {
class MapLinkServer;
}
namespace VQ::Widgets {
class vqSpinCtrl;
}

// The ids of the dialog's controls; never renumbered.
namespace MapSettingsIds {
inline constexpr int kLongitude = 6000;
inline constexpr int kLatitude = 6001;
inline constexpr int kZoom = 6002;
inline constexpr int kMapMode = 6003;
inline constexpr int kWebView = 6005;
}  // namespace MapSettingsIds

class wxGoogleMapParamSetDlg : public wxDialog {
 public:
  // As the GUI library's class factory makes it: no parent, "Map Settings", 400 x 900, centre
  // (0, 0), zoom 5, road map, tool bar shown, provider 0, not converted.
  wxGoogleMapParamSetDlg();
  // The id, position and style are not used: the window takes any id, the default position
  // and caption, system menu and close box; the title and size are (the layout then fits the
  // dialog to its contents). `converted` (the skew flag): the centre is already in the
  // provider's own coordinates; false asks the provider-1 page to convert it first.
  wxGoogleMapParamSetDlg(wxWindow* parent, wxWindowID id, const wxString& title,
                         const wxPoint& position, const wxSize& size, long style,
                         double longitude, double latitude, int zoom_level, int map_type,
                         bool show_toolbar, int map_provider, bool converted);
  ~wxGoogleMapParamSetDlg() override;

  // The folder of the map pages.
  inline static wxString PageFolder;

  // The results, read after ShowModal.
  double longitude = 0;
  double latitude = 0;
  int zoomLevel = 0;
  int mapType = 0;           // 0 road map, 1 satellite
  bool showToolbar = true;   // carried through unchanged
  int mapProvider = 0;       // 1: the Baidu page
  bool skewFlag = false;     // the centre is in the provider's own coordinates

  // The link server's port and the address the web view was given.
  unsigned GetPort() const { return port_; }
  const wxString& GetPageAddress() const { return pageAddress_; }
  wxWebView* GetWebView() const { return webView_; }

  void CreateGUIControls();

  void OnZoomChanged(wxSpinEvent& event);
  void OnMapTypeChanged(wxCommandEvent& event);
  void OnCenterEntered(wxCommandEvent& event);
  void OnMapStateChanged(vqMapPageEvent& event);
  void OnRunScript(vqMapPageEvent& event);
  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnMapViewLoaded(wxWebViewEvent& event);
  void OnMapViewError(wxWebViewEvent& event);

  // The link server's thread body, and what it does with one message of the page.
  void RunLinkServer();
  void HandlePageMessage(const std::string& message);

 private:
  // Runs a call in the page once the page has shown it is there (a script run before that
  // would find no function to call).
  void RunPageScript(const std::string& script);
  void TransferCentreToFields();
  void StopLinkServer();

  wxTextCtrl* longitudeText_ = nullptr;
  wxTextCtrl* latitudeText_ = nullptr;
  VQ::Widgets::vqSpinCtrl* zoomSpin_ = nullptr;
  wxComboBox* mapModeChoice_ = nullptr;
  wxWebView* webView_ = nullptr;
  std::unique_ptr<VQ::MapLink::MapLinkServer> linkServer_;
  unsigned port_ = 0;
  std::thread serverThread_;
  // The page as the link server's thread knows it: set before the thread starts, then touched
  // by that thread alone.
  VQ::MapLink::MapPageState linkState_;
  wxString pageAddress_;
  int webViewWidth_ = 0;
  int webViewHeight_ = 0;
  bool pageReady_ = false;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(wxGoogleMapParamSetDlg);
  wxDECLARE_EVENT_TABLE();
};
