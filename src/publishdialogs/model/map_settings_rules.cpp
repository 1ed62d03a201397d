/*
 * Converts between the map dialog's raw values and what its page and fields use: provider number
 * to page address, map type to label and back, typed text to coordinates. ReadCentreFields joins
 * the parser to the range tests, so a number replaces a coordinate only after passing both.
 * Nothing is kept between calls.
 */
#include "publishdialogs/model/map_settings_rules.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/intl.h>

#include <charconv>
#include <cmath>
#include <system_error>

namespace VQ::PublishDialogs {

namespace MS = MapSettings;

void ApplyDefaultCentre(int provider, double& longitude, double& latitude, bool& converted) {
  if (provider != MS::kBaiduProvider) return;
  // Both values must be small, so a western centre such as -70, 40 is kept.
  if (longitude < 1e-6 && latitude < 1e-6) {
    longitude = MS::kBaiduDefaultLongitude;
    latitude = MS::kBaiduDefaultLatitude;
    converted = false;
  }
}

wxString MapTypeLabel(int map_type) {
  return map_type == MS::kSatellite ? _("Satellite") : _("Map");
}

int MapTypeFromLabel(const wxString& label) {
  // Compares with translated text, so the label must come from the same interface language that is
  // active now.
  if (label == _("Map")) return MS::kRoadMap;
  if (label == _("Satellite")) return MS::kSatellite;
  return MS::kRoadMap;
}

wxString MapPageName(int provider) {
  return provider == MS::kBaiduProvider ? "BaiduMap.htm" : "GoogleMap.htm";
}

wxString MapPageUrl(const wxString& folder, int provider, unsigned port, const wxString& token) {
  // The file part is escaped (a folder may hold blanks or '#'); the query is ours.
  const wxString page = wxFileSystem::FileNameToURL(wxFileName(folder, MapPageName(provider)));
  // The token is joined on after formatting, so a percent sign in it is not taken for a
  // conversion.
  return page + wxString::Format("?serverport=%u&token=", port) + token;
}

bool IsLongitude(double value) { return std::isfinite(value) && std::fabs(value) <= 180.0; }

bool IsLatitude(double value) { return std::isfinite(value) && std::fabs(value) <= 90.0; }

bool ReadLeadingDouble(std::string_view text, double& value) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // std::from_chars accepts a minus sign but no plus, so the plus is stepped over here.
  if (i < text.size() && text[i] == '+') {
    ++i;
    // "+-1" is no number.
    if (i < text.size() && text[i] == '-') return false;
  }
  double read = 0;
  const auto [end, error] =
      std::from_chars(text.data() + i, text.data() + text.size(), read, std::chars_format::general);
  (void)end;
  // Covers both no number and one out of range. "inf" and "nan" do parse, which is why IsLongitude
  // and IsLatitude test for finite values.
  if (error != std::errc()) return false;
  value = read;
  return true;
}

void ReadCentreFields(const wxString& longitude_text, const wxString& latitude_text,
                      double& longitude, double& latitude) {
  double read = 0;
  // The fields are judged apart: "200" and "45" leave the longitude as it was and set the latitude
  // to 45.
  if (ReadLeadingDouble(longitude_text.utf8_string(), read) && IsLongitude(read)) longitude = read;
  if (ReadLeadingDouble(latitude_text.utf8_string(), read) && IsLatitude(read)) latitude = read;
}

}  // namespace VQ::PublishDialogs
