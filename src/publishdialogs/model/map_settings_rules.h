#pragma once
// The rules of the map settings dialog apart from its windows: the provider's default centre,
// the map-mode labels, the map page's address, the zoom field's settings, and what a typed or
// reported centre may be.
// Any thread.
#include <wx/string.h>

#include <string_view>

namespace VQ::PublishDialogs {

namespace MapSettings {

// Map provider 1 shows "BaiduMap.htm"; any other value "GoogleMap.htm".
inline constexpr int kBaiduProvider = 1;
// Where provider 1 starts when it is given no centre.
inline constexpr double kBaiduDefaultLongitude = 116.39126;
inline constexpr double kBaiduDefaultLatitude = 39.90713;
// The zoom field: non-negative integers 0 to 19 in steps of 1, created with 14; a typed value
// outside the range becomes 14 rather than the nearer end.
inline constexpr double kZoomMin = 0;
inline constexpr double kZoomMax = 19;
inline constexpr double kZoomInitial = 14;
inline constexpr double kZoomStep = 1;
inline constexpr int kZoomDigits = -2;
inline constexpr double kZoomFallback = 14;
// Map types: 0 road map, 1 satellite.
inline constexpr int kRoadMap = 0;
inline constexpr int kSatellite = 1;

}  // namespace MapSettings

// Provider 1 given no centre (both values below 1e-6, a plain comparison, so two negative
// values count too) starts at its default centre, and that centre is not converted yet.
void ApplyDefaultCentre(int provider, double& longitude, double& latitude, bool& converted);

// "Satellite" for map type 1, "Map" for any other (translated).
wxString MapTypeLabel(int map_type);
// 1 for the translated "Satellite", 0 for anything else.
int MapTypeFromLabel(const wxString& label);

// The page of a provider, and its address in the page folder with the link server's port and
// the dialog's token: file:///.../BaiduMap.htm?serverport=4567&token=...
wxString MapPageName(int provider);
wxString MapPageUrl(const wxString& folder, int provider, unsigned port, const wxString& token);

// A centre coordinate is finite and within -180..180 (longitude) or -90..90 (latitude).
bool IsLongitude(double value);
bool IsLatitude(double value);

// The number at the start of `text` in the C notation ("116.404,lat=" gives 116.404; leading
// blanks and a '+' are skipped): false, and `value` unchanged, when none can be read there or
// it is out of the range of a double.
bool ReadLeadingDouble(std::string_view text, double& value);

// Return in the longitude or latitude field: each takes the number its field begins with, when
// that is a coordinate of its kind; otherwise it keeps its value.
void ReadCentreFields(const wxString& longitude_text, const wxString& latitude_text,
                      double& longitude, double& latitude);

}  // namespace VQ::PublishDialogs
