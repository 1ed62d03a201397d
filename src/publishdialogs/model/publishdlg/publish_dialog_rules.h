#pragma once
// The rules of the publish dialog apart from its windows: when Publish may be pressed, which
// pages the chosen outputs need, the typing filter and focus-leave checks of its fields, the
// sizes it hands to the sub-dialogs and the preview, the default view limits and the bounds of
// a cylinder, and the range of the limit slider.
//
// The nine view limits are always in the order Pan Min, Ini, Max, Tilt Min, Ini, Max, Fov Min,
// Ini, Max (degrees). Any thread.
#include <wx/string.h>

#include <array>
#include <optional>
#include <vector>

#include "publishdialogs/model/control_button_rules.h"
#include "vqwidgets/model/int_geometry.h"

namespace VQ::PublishDialogs {

using Widgets::IntSize;

// The four output check boxes of the Format page.
struct OutputChoice {
  bool combined = false;  // the combined page of the Flash and HTML5 tours
  bool flash = false;
  bool html5 = false;
  bool swf = false;
};

// Publish is possible with a tour name that is not blank and at least one output.
bool PublishEnabled(const wxString& name, const OutputChoice& outputs);

// The Flash_Swf page serves the combined page, the Flash tour and the standalone SWF; the
// Html5 page the combined page and the HTML5 tour.
bool NeedsFlashPage(const OutputChoice& outputs);
bool NeedsHtml5Page(const OutputChoice& outputs);

// The characters the tour-name field refuses while typing.
inline constexpr char kFileNameExcludes[] = "*?\\/:\"<>|";

// ---- Typing filter of the nine limit fields ----

// Pan and tilt fields hold "0", a lone "-" or a whole number from -999 to 999 without leading
// zeros; field-of-view fields a whole number from 1 to 999. While the text is neither empty
// nor such a number, it is trimmed as TrimUntilPasses does.
FilteredText FilterLimitText(const wxString& text, long caret, bool field_of_view);
// Where the caret stands after the edit that turned `before` into `after`: at the end of what
// was put in, or where text was taken out. The native field reports its change before it moves
// the caret, so its own caret cannot be asked.
long CaretAfterEdit(const wxString& before, const wxString& after);

// ---- Viewer size ----

// What the width and height fields show while the viewer scales to the browser window.
inline constexpr char kScaleToWindowText[] = "100%";
// A width or height text that may stay when its field loses the focus: an optional sign and
// digits only, reading as a number other than zero.
bool ViewerSizeTextPasses(const wxString& text);
// The decimal integer at the start of a text (optional sign, then digits), or nothing.
std::optional<long> LeadingInteger(const wxString& text);
// The viewer size the sub-dialogs get: 640 x 480, except that with "Specified size" a field's
// leading positive integer replaces its number.
IntSize SubDialogViewerSize(bool specified, const wxString& width, const wxString& height);
// The preview window's size: the fields' leading integers W x H (so "100%" counts as 100)
// scaled into 320 x 240 keeping their shape; 640 x 480 stands in when either is not a positive
// number.
IntSize PreviewWindowSize(const wxString& width, const wxString& height);

// ---- View limits ----

using ViewLimits = std::array<double, 9>;
enum LimitIndex {
  kPanMin, kPanIni, kPanMax, kTiltMin, kTiltIni, kTiltMax, kFovMin, kFovIni, kFovMax
};
inline constexpr int kCylinderKind = 1;

// What a cylinder's limits may reach, from its width W, height H and horizontal field of view F
// (whole degrees): pan -F/2 to F/2, tilt -T to T with T = atan(H pi F / (W 360)) in degrees
// (the half vertical field of view), field of view min(30, T) to max(150, T).
struct CylinderBounds {
  double pan_min = 0, pan_max = 0;
  double tilt_min = 0, tilt_max = 0;
  double fov_min = 0, fov_max = 0;
  double half_vfov = 0;  // T
};
CylinderBounds CylinderLimitBounds(int width, int height, int hfov);

// The default limits of a projection kind: a cylinder -(F/2 halved in whole numbers), 0, F/2,
// -T, 0, T, min(30, T), T, max(150, T); kind 4 -90, 0, 90, -90, 0, 90, 30, 75, 150; every
// other kind -180, 0, 180, -90, 0, 90, 30, 75, 150.
ViewLimits DefaultViewLimits(int kind, int width, int height, int hfov);

// When a cylinder's stored limits reach past its bounds (each bound truncated toward zero),
// all nine become pan minimum, 0, pan maximum, tilt minimum, 0, tilt maximum, fov minimum, T,
// fov maximum; true when they were replaced. Other kinds are left alone.
bool FitLimitsToPanorama(std::vector<double>& limits, int kind, int width, int height, int hfov);

// The number a limit field begins with, or nothing ("", "-", "a1").
std::optional<double> LeadingNumber(const wxString& text);
// A limit as its field shows it: truncated toward zero, "%d".
wxString LimitText(double value);

// Leaving a row's Ini field: the Min field takes an Ini below it, then the Max field one above
// it (truncated toward zero). Nothing changes while a field holds no number.
struct IniFix {
  std::optional<int> min;  // the Min field's new value
  std::optional<int> max;  // the Max field's new value
};
IniFix FixAroundIni(const std::optional<double>& min, const std::optional<double>& ini,
                    const std::optional<double>& max);

// The limit slider for the selected limit (0..8): a Min moves between the stored minimum and
// the Ini field, an Ini between the Min and Max fields, a Max between the Ini field and the
// stored maximum, each starting at its own field. The range is put in order and the value kept
// inside it (a slider cannot take a reversed range).
struct SliderSetting {
  int minimum = 0, maximum = 0, value = 0;
};
SliderSetting LimitSliderSetting(int selected, const std::array<int, 9>& fields,
                                 const std::array<int, 9>& stored);

// ---- Tour folder ----

// Joins folder and name with one "/".
wxString JoinFolder(const wxString& folder, const wxString& name);

// What Publish finds for the tour folder T = output folder / name: the output folder is made
// first (with its parents) when it is missing; then T either exists already (the user is asked
// before its files are replaced, and it is not made), or is made now, or cannot be made.
enum class TourFolderState { kCreated, kExists, kFailed };
struct TourFolder {
  TourFolderState state = TourFolderState::kFailed;
  wxString path;  // T
};
TourFolder PrepareTourFolder(const wxString& output_folder, const wxString& name);

// The output folder the Format page shows: the stored one when it exists, else the default
// one, made (with its parents) when missing.
wxString OutputFolderToShow(const wxString& stored, const wxString& default_folder);

}  // namespace VQ::PublishDialogs
