/*
 * Translates the map page's short text messages into events for the dialog and builds the
 * JavaScript calls that go back to the page. ApplyPageMessage matches one message, updates the
 * caller's state, and returns an event that either carries a script or holds just the values the
 * message reported. It takes no lock, so one thread must own the state passed to it. The script
 * builders keep no state of their own, and the dialog uses some of them directly.
 */
#include "publishdialogs/maplink/page_messages.h"

#include <wx/string.h>

#include <charconv>

#include "publishdialogs/model/control_button_rules.h"
#include "publishdialogs/model/map_settings_rules.h"

wxDEFINE_EVENT(vqEVT_MAP_STATE_CHANGED, vqMapPageEvent);
wxDEFINE_EVENT(vqEVT_MAP_RUN_SCRIPT, vqMapPageEvent);

wxIMPLEMENT_DYNAMIC_CLASS(vqMapPageEvent, wxThreadEvent);

namespace VQ::MapLink {

namespace PD = VQ::PublishDialogs;
namespace MS = VQ::PublishDialogs::MapSettings;

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr clamps the count, so a text shorter than the prefix simply compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

std::unique_ptr<vqMapPageEvent> Script(std::string text) {
  auto event = std::make_unique<vqMapPageEvent>(vqEVT_MAP_RUN_SCRIPT, 0);
  event->SetString(wxString::FromUTF8(text));
  return event;
}

std::unique_ptr<vqMapPageEvent> StateChanged() {
  return std::make_unique<vqMapPageEvent>(vqEVT_MAP_STATE_CHANGED, 0);
}

// The number after `key` anywhere in the message, when it is a coordinate of its kind.
std::optional<double> CoordinateAfter(std::string_view message, std::string_view key,
                                      bool (*valid)(double)) {
  // The first occurrence counts, and what follows the number is left alone: in
  // "pos:lng=116.4,lat=39.9" the text read for "lng=" is "116.4,lat=39.9".
  const std::size_t at = message.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  double value = 0;
  if (!PD::ReadLeadingDouble(message.substr(at + key.size()), value) || !valid(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string FixedSix(double value) {
  // The largest double has 309 digits before the point; with sign, point and six decimals that
  // makes 317 characters, so 400 hold any value.
  char text[400];
  // to_chars ignores the locale. A decimal comma would split one JavaScript argument into two. It
  // writes no NUL either, so the string is built up to its end pointer.
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  if (error != std::errc()) return "0.000000";
  return std::string(text, end);
}

std::string SetMapSizeScript(int width, int height) {
  return "setMapSize(" + std::to_string(width) + "," + std::to_string(height) + ");";
}

std::string SetMapTypeScript(int map_type) {
  return std::string("setMapType('") + (map_type != MS::kRoadMap ? "satellite" : "roadmap") +
         "');";
}

std::string SetLayerScript(int zoom) { return "setLayer(" + std::to_string(zoom) + ");"; }

std::string SetCenterAndLayerScript(double latitude, double longitude, int zoom) {
  return "setCenterAndLayer(" + FixedSix(latitude) + "," + FixedSix(longitude) + "," +
         std::to_string(zoom) + ");";
}

std::string MapInitedScript(const MapPageState& state) {
  std::string script = SetMapTypeScript(state.mapType);
  // The two calls take their arguments in opposite order, and the converting one carries no zoom
  // level. Longitude 116.4 and latitude 39.9 give "GPS2BaiduCoord(116.400000,39.900000);".
  if (state.provider == MS::kBaiduProvider && !state.converted) {
    script += "GPS2BaiduCoord(" + FixedSix(state.longitude) + "," + FixedSix(state.latitude) + ");";
  } else {
    script += "setCenterAndLayer(" + FixedSix(state.latitude) + ", " + FixedSix(state.longitude) +
              ", " + std::to_string(state.zoomLevel) + ");";
  }
  return script;
}

std::unique_ptr<vqMapPageEvent> ApplyPageMessage(MapPageState& state, std::string_view message) {
  if (message == "web_inited") return Script(SetMapSizeScript(state.viewWidth, state.viewHeight));
  if (message == "map_inited") {
    // The script must be built before the flag is set: MapInitedScript reads state.converted, and
    // a flag set early would send the unconverted centre through setCenterAndLayer. A second
    // "map_inited" takes that call, as the flag is then set.
    auto event = Script(MapInitedScript(state));
    if (state.provider == MS::kBaiduProvider) {
      state.converted = true;
      event->converted = true;
    }
    return event;
  }
  if (StartsWith(message, "pos:")) {
    auto event = StateChanged();
    // A missing or rejected value leaves both the state and the event's optional untouched, so the
    // dialog keeps its own. The event is returned even when neither value was read.
    if (auto lng = CoordinateAfter(message, "lng=", PD::IsLongitude)) {
      state.longitude = *lng;
      event->longitude = *lng;
    }
    if (auto lat = CoordinateAfter(message, "lat=", PD::IsLatitude)) {
      state.latitude = *lat;
      event->latitude = *lat;
    }
    return event;
  }
  if (StartsWith(message, "zoom:")) {
    // The 5 is the length of "zoom:", which the prefix test has shown to be there, so the
    // subtraction cannot wrap. "zoom:12" hands over the two bytes "12".
    state.zoomLevel = PD::ReadLeadingNumberText(wxString::FromUTF8(message.data() + 5, message.size() - 5));
    auto event = StateChanged();
    event->zoomLevel = state.zoomLevel;
    return event;
  }
  if (StartsWith(message, "maptype:")) {
    // Only the exact text "roadmap" after the eight characters of "maptype:" selects the road map;
    // any other text, even an empty one, means satellite.
    state.mapType = message.substr(8) == "roadmap" ? MS::kRoadMap : MS::kSatellite;
    auto event = StateChanged();
    event->mapType = state.mapType;
    return event;
  }
  return nullptr;
}

}  // namespace VQ::MapLink
