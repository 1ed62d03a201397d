/*
 * Works out what the publish dialog accepts, shows and passes on, from plain texts and numbers and
 * without state between calls. LeadingInteger and LeadingNumber read the start of a field and
 * return an empty optional for no number, which the size and Ini rules treat as a case of its own.
 * CylinderLimitBounds is the shared source of a cylinder's geometry for both the default limits
 * and the check of stored ones. The folder functions at the end are the ones that read and change
 * the disk.
 */
#include "publishdialogs/model/publishdlg/publish_dialog_rules.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/regex.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace VQ::PublishDialogs {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool IsDigit(wxUniChar c) { return c >= '0' && c <= '9'; }

// Patterns are built per call: the fields filter one keystroke at a time, and a shared wxRegEx
// would not be safe to use from several threads.
bool MatchesLimitPattern(const wxString& text, bool field_of_view) {
  const wxRegEx pattern(field_of_view ? "^([1-9][0-9]{0,2})$" : "^(0|(-?[1-9][0-9]{0,2})|-)$",
                        wxRE_EXTENDED);
  return pattern.Matches(text);
}

// Converting a double outside the int range is undefined in C++, so the ends are tested before the
// cast: 1e12 gives INT_MAX, and NaN gives 0.
int TruncatedInt(double value) {
  if (!(value == value)) return 0;  // NaN
  const double t = std::trunc(value);
  if (t <= INT_MIN) return INT_MIN;
  if (t >= INT_MAX) return INT_MAX;
  return static_cast<int>(t);
}

}  // namespace

bool PublishEnabled(const wxString& name, const OutputChoice& outputs) {
  wxString trimmed = name;
  // Trims a copy, so the name itself keeps its blanks.
  trimmed.Trim(true).Trim(false);
  return !trimmed.empty() && (outputs.combined || outputs.flash || outputs.html5 || outputs.swf);
}

bool NeedsFlashPage(const OutputChoice& outputs) {
  return outputs.combined || outputs.flash || outputs.swf;
}

bool NeedsHtml5Page(const OutputChoice& outputs) { return outputs.combined || outputs.html5; }

FilteredText FilterLimitText(const wxString& text, long caret, bool field_of_view) {
  return TrimUntilPasses(text, caret, [field_of_view](const wxString& t) {
    return MatchesLimitPattern(t, field_of_view);
  });
}

long CaretAfterEdit(const wxString& before, const wxString& after) {
  const size_t shorter = std::min(before.length(), after.length());
  size_t prefix = 0;
  while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
  size_t suffix = 0;
  // The suffix may not reach into the counted prefix, or repeated characters would count twice.
  // From "11" to "111" the prefix is 2 and the suffix 0, so the caret is 3; without the limit it
  // would be 1.
  while (suffix < shorter - prefix &&
         before[before.length() - 1 - suffix] == after[after.length() - 1 - suffix]) {
    ++suffix;
  }
  return static_cast<long>(after.length() - suffix);
}

std::optional<long> LeadingInteger(const wxString& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.length() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.length() || !IsDigit(text[i])) return std::nullopt;
  long long value = 0;
  for (; i < text.length() && IsDigit(text[i]); ++i) {
    // Saturates: no field means a number this large.
    value = std::min<long long>(value * 10 + (text[i].GetValue() - '0'), LONG_MAX);
  }
  return static_cast<long>(negative ? -value : value);
}

bool ViewerSizeTextPasses(const wxString& text) {
  size_t i = 0;
  if (i < text.length() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i >= text.length()) return false;
  // LeadingInteger stops quietly at the first other character, so this loop is what turns down
  // "100%" or "12px".
  for (size_t j = i; j < text.length(); ++j) {
    if (!IsDigit(text[j])) return false;
  }
  const std::optional<long> value = LeadingInteger(text);
  // Refuses zero in any spelling, such as "0" or "+00"; a negative number passes.
  return value && *value != 0;
}

IntSize SubDialogViewerSize(bool specified, const wxString& width, const wxString& height) {
  IntSize size{640, 480};
  if (!specified) return size;
  // A viewer has a positive size; a field without one keeps its default.
  if (const auto w = LeadingInteger(width); w && *w > 0 && *w <= INT_MAX) {
    size.width = static_cast<int>(*w);
  }
  // Each field falls back by itself: "800" and "abc" give 800 x 480.
  if (const auto h = LeadingInteger(height); h && *h > 0 && *h <= INT_MAX) {
    size.height = static_cast<int>(*h);
  }
  return size;
}

IntSize PreviewWindowSize(const wxString& width, const wxString& height) {
  const std::optional<long> w = LeadingInteger(width);
  const std::optional<long> h = LeadingInteger(height);
  double W = 640, H = 480;
  // Unlike SubDialogViewerSize, one unusable field discards both, so the shape never mixes a typed
  // side with a default one.
  if (w && h && *w > 0 && *h > 0) {
    W = static_cast<double>(*w);
    H = static_cast<double>(*h);
  }
  // The smaller ratio makes both sides fit, and it may also enlarge: 800 x 400 gives 0.4 and 320 x
  // 160, while 100 x 100 gives 2.4 and 240 x 240.
  const double s = std::min(320.0 / W, 240.0 / H);
  return {static_cast<int>(W * s), static_cast<int>(H * s)};
}

CylinderBounds CylinderLimitBounds(int width, int height, int hfov) {
  CylinderBounds b;
  // Without a width the cylinder's height is unknown: the full tilt range stands.
  b.half_vfov = width > 0 ? std::atan(height * kPi * hfov / (width * 360.0)) * 180.0 / kPi : 90.0;
  b.pan_min = -hfov / 2.0;
  b.pan_max = hfov / 2.0;
  b.tilt_min = -b.half_vfov;
  b.tilt_max = b.half_vfov;
  // A low picture pulls the minimum down: T = 20 gives 20, T = 45 gives 30. T does not exceed 90,
  // so the maximum below comes out as 150.
  b.fov_min = std::min(30.0, b.half_vfov);
  b.fov_max = std::max(150.0, b.half_vfov);
  return b;
}

ViewLimits DefaultViewLimits(int kind, int width, int height, int hfov) {
  if (kind == kCylinderKind) {
    const CylinderBounds b = CylinderLimitBounds(width, height, hfov);
    const double t = b.half_vfov;
    // The halving is in whole numbers, so F = 75 gives pan -37 to 37 where CylinderLimitBounds has
    // 37.5.
    return {static_cast<double>(-(hfov / 2)), 0, static_cast<double>(hfov / 2), -t, 0, t,
            std::min(30.0, t), t, std::max(150.0, t)};
  }
  if (kind == 4) return {-90, 0, 90, -90, 0, 90, 30, 75, 150};
  return {-180, 0, 180, -90, 0, 90, 30, 75, 150};
}

bool FitLimitsToPanorama(std::vector<double>& limits, int kind, int width, int height,
                         int hfov) {
  if (kind != kCylinderKind) return false;
  // Growing comes before the checks that index up to kFovMax, and it stays even when the function
  // then returns false.
  if (limits.size() < 9) limits.resize(9, 0.0);
  const CylinderBounds b = CylinderLimitBounds(width, height, hfov);
  const auto t = [](double v) { return std::trunc(v); };
  // Only the Min and Max entries are compared. Truncating the bounds makes a bound of 37.5 count
  // as 37, so a stored 37 fits and 38 does not; the fitted values written below are not truncated.
  const bool outside = limits[kPanMin] < t(b.pan_min) || limits[kPanMax] > t(b.pan_max) ||
                       limits[kTiltMin] < t(b.tilt_min) || limits[kTiltMax] > t(b.tilt_max) ||
                       limits[kFovMin] < t(b.fov_min) || limits[kFovMax] > t(b.fov_max);
  if (!outside) return false;
  const double fitted[9] = {b.pan_min,  0, b.pan_max,     b.tilt_min, 0,
                            b.tilt_max, b.fov_min, b.half_vfov, b.fov_max};
  std::copy(fitted, fitted + 9, limits.begin());
  return true;
}

std::optional<double> LeadingNumber(const wxString& text) {
  size_t i = 0;
  if (i < text.length() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  for (; i < text.length() && IsDigit(text[i]); ++i) ++digits;
  // `end` moves past the point only when a digit follows it: "5." reads as 5, ".5" as 0.5 and
  // "12.5x" as 12.5. An exponent is left out, so "1e3" reads as 1.
  size_t end = i;
  if (i < text.length() && text[i] == '.') {
    size_t j = i + 1;
    for (; j < text.length() && IsDigit(text[j]); ++j) ++digits;
    if (j > i + 1) end = j;
  }
  if (digits == 0) return std::nullopt;
  double value = 0;
  // ToCDouble expects a point as the decimal mark whatever the locale, matching the scan above.
  if (!text.Left(end).ToCDouble(&value)) return std::nullopt;
  return value;
}

wxString LimitText(double value) { return wxString::Format("%d", TruncatedInt(value)); }

IniFix FixAroundIni(const std::optional<double>& min, const std::optional<double>& ini,
                    const std::optional<double>& max) {
  IniFix fix;
  if (!min || !ini || !max) return fix;
  // The comparison uses the full value and the field gets the truncated one. Both tests run, so a
  // Min of 50, Ini of 40 and Max of 30 set both ends to 40.
  if (*ini < *min) fix.min = TruncatedInt(*ini);
  if (*ini > *max) fix.max = TruncatedInt(*ini);
  return fix;
}

SliderSetting LimitSliderSetting(int selected, const std::array<int, 9>& fields,
                                 const std::array<int, 9>& stored) {
  SliderSetting s;
  if (selected < 0 || selected > 8) return s;
  // Index of the row's Min entry: selected 7 gives row 6 and remainder 1, the Ini of the field of
  // view, which moves between fields 6 and 8.
  const int row = selected / 3 * 3;
  switch (selected % 3) {
    case 0:
      s = {stored[row], fields[row + 1], fields[row]};
      break;
    case 1:
      s = {fields[row], fields[row + 2], fields[row + 1]};
      break;
    default:
      s = {fields[row + 1], stored[row + 2], fields[row + 2]};
      break;
  }
  // The swap must come first, since std::clamp is undefined for a reversed range. A stored minimum
  // of 20 with an Ini of 10 and a Min field of 15 becomes 10 to 20 at 15.
  if (s.minimum > s.maximum) std::swap(s.minimum, s.maximum);
  s.value = std::clamp(s.value, s.minimum, s.maximum);
  return s;
}

wxString JoinFolder(const wxString& folder, const wxString& name) {
  return folder.EndsWith("/") ? folder + name : folder + "/" + name;
}

TourFolder PrepareTourFolder(const wxString& output_folder, const wxString& name) {
  TourFolder out;
  // The path is set before any return, so the caller can name the folder in the failed state too.
  out.path = JoinFolder(output_folder, name);
  // Without an output folder the name alone would land at the root of the file system.
  if (output_folder.empty()) return out;
  // The caller reports a failure in its own words.
  const wxLogNull quiet;
  // Must be asked before the folder is made: a tour folder can only have been there already if its
  // parent was, and kExists rests on that.
  const bool existed = wxDirExists(output_folder);
  // A failure shows when the tour folder cannot be made below it.
  if (!existed) wxFileName::Mkdir(output_folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  if (existed && wxDirExists(out.path)) {
    out.state = TourFolderState::kExists;
    return out;
  }
  out.state = wxFileName::Mkdir(out.path, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)
                  ? TourFolderState::kCreated
                  : TourFolderState::kFailed;
  return out;
}

wxString OutputFolderToShow(const wxString& stored, const wxString& default_folder) {
  if (!stored.empty() && wxDirExists(stored)) return stored;
  // The result of making the folder is not checked, so the default path is returned even when it
  // could not be made, and it may be empty.
  if (!default_folder.empty() && !wxDirExists(default_folder)) {
    wxFileName::Mkdir(default_folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  }
  return default_folder;
}

}  // namespace VQ::PublishDialogs
