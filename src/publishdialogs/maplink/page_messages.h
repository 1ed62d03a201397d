#pragma once
// What the map page says to the map settings dialog and what the dialog says back.
//
// The page sends short texts, one per connection (see link_server.h):
//   "web_inited"              the page has loaded: it is told the size of its web view;
//   "map_inited"              the map is ready: it is told the map type and the centre (a
//                             provider-1 centre not converted yet is first converted by the
//                             page, GPS2BaiduCoord; the dialog then counts it as converted);
//   "pos:lng=X,lat=Y"         the user moved the map (either value may be missing);
//   "zoom:N"                  the user zoomed;
//   "maptype:roadmap|..."     the user chose the road map or another mode (satellite).
// The dialog drives the page by running JavaScript calls in its web view; numbers written
// with "%f" have six decimals and a '.', whatever the interface language.
//
// ApplyPageMessage runs on the link server's thread, over the state the page is known to be
// in (the thread's own copy); the values travel to the dialog in the event it returns.
// Coordinates that are not finite or lie outside -180..180 / -90..90 are ignored.
#include <wx/event.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The page reported a new centre, zoom level or map mode (the values it reported are set), or
// the page is to run the event's string as JavaScript (the converted flag set when that
// script converts the centre). Id 0. A thread event: queued from the link server's thread, it
// carries its own copy of the string.
class vqMapPageEvent : public wxThreadEvent {
 public:
  explicit vqMapPageEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxThreadEvent(type, id) {}
  vqMapPageEvent(const vqMapPageEvent&) = default;
  wxEvent* Clone() const override { return new vqMapPageEvent(*this); }

  std::optional<double> longitude;
  std::optional<double> latitude;
  std::optional<int> zoomLevel;
  std::optional<int> mapType;
  std::optional<bool> converted;

 private:
  wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(vqMapPageEvent);
};

wxDECLARE_EVENT(vqEVT_MAP_STATE_CHANGED, vqMapPageEvent);
wxDECLARE_EVENT(vqEVT_MAP_RUN_SCRIPT, vqMapPageEvent);

typedef void (wxEvtHandler::*vqMapPageEventFunction)(vqMapPageEvent&);
#define vqMapPageEventHandler(func) wxEVENT_HANDLER_CAST(vqMapPageEventFunction, func)
#define EVT_VQ_MAP_STATE_CHANGED(func) \
  wx__DECLARE_EVT1(vqEVT_MAP_STATE_CHANGED, wxID_ANY, vqMapPageEventHandler(func))
#define EVT_VQ_MAP_RUN_SCRIPT(func) \
  wx__DECLARE_EVT1(vqEVT_MAP_RUN_SCRIPT, wxID_ANY, vqMapPageEventHandler(func))

namespace VQ::MapLink {

// What the page is known to show, and what the dialog was opened with.
struct MapPageState {
  int provider = 0;    // 1: the Baidu page
  int viewWidth = 0;   // the web view's client size
  int viewHeight = 0;
  double longitude = 0;
  double latitude = 0;
  int zoomLevel = 0;
  int mapType = 0;     // 0 road map, 1 satellite
  bool converted = false;
};

// Applies one page message: the event to post to the dialog, or null for a message that
// matches none.
std::unique_ptr<vqMapPageEvent> ApplyPageMessage(MapPageState& state, std::string_view message);

// The calls the dialog and the link make in the page.
std::string SetMapSizeScript(int width, int height);           // "setMapSize(%d,%d);"
std::string SetMapTypeScript(int map_type);                    // "setMapType('%s');"
std::string SetLayerScript(int zoom);                          // "setLayer(%d);"
// After Return in a centre field: "setCenterAndLayer(%f,%f,%d);" (latitude first).
std::string SetCenterAndLayerScript(double latitude, double longitude, int zoom);
// The centre of "map_inited" ("setCenterAndLayer(%f, %f, %d);", or for provider 1 not yet
// converted "GPS2BaiduCoord(%f,%f);" with the longitude first), after the map type.
std::string MapInitedScript(const MapPageState& state);
// "%f": six decimals, a '.'.
std::string FixedSix(double value);

}  // namespace VQ::MapLink
