#pragma once
// The tripod-removal dialog's rules apart from its windows: the zoom box's entries and texts,
// the marking view's keys, the states of "Remove", "Reset" and "&Apply", the inpainting scale,
// the nearest-pixel enlargement of the preview mask and the preview size of a face.
// Any thread.
#include <wx/string.h>

#include <string>
#include <vector>

namespace velquin {

// The zoom box: entry 0 "Best Fit", then these percentages (no 150 %, which the view's
// wheel and keys reach).
inline constexpr int kTripodZoomPercents[11] = {3, 6, 12, 25, 50, 75, 100, 200, 300, 400, 800};
inline constexpr int kTripodZoomMin = 3;
inline constexpr int kTripodZoomMax = 800;

// The zoom box's entries, "Best Fit" given in the interface language.
std::vector<wxString> TripodZoomEntries(const wxString& bestFit);

// What Enter (or leaving the box) does with the box's text.
struct ZoomTextAction {
  enum Kind { kNothing, kApply, kRestore } kind = kNothing;
  int percent = 0;  // for kApply
};
// The first "%" removed, everything from the first "." dropped, the rest read as a base-10
// integer: unreadable text does nothing; 3 to 800 applies; anything else restores the box.
ZoomTextAction ReadZoomText(const wxString& text);
// The box's text for the view's state: `bestFit` text in best-fit mode, else scale x 100,
// truncated, as "%d%%".
wxString ZoomBoxText(bool bestFitMode, double scale, const wxString& bestFit);
// The entry to select for a zoom notification's value (-1: best fit): 0 for a truncated -1,
// else the entry whose text equals "%d%%" of the truncated value, case aside; -1 for none
// (the box then keeps its selection).
int ZoomEntryForValue(double value, const std::vector<wxString>& entries);

// What a key does in the marking view; Ctrl as the keyboard reports it at that moment.
enum class MarkKeyAction { kNone, kZoomIn, kZoomOut, kBestFit, kClear };
MarkKeyAction ActionForKey(int keyCode, bool controlDown);

// "Remove", "Reset" and "&Apply" through a dialog's life.
struct TripodButtons {
  bool remove = false;
  bool reset = false;
  bool apply = false;
  bool operator==(const TripodButtons& o) const {
    return remove == o.remove && reset == o.reset && apply == o.apply;
  }
};
class TripodButtonState {
 public:
  const TripodButtons& Buttons() const { return buttons_; }
  // A removal has been started since the last "Reset".
  bool Removed() const { return removed_; }
  // The view's marking notification.
  void OnMarking(bool marked);
  // "Remove": false (nothing changes) without a marking; otherwise the removal starts.
  bool OnRemove(bool marked);
  // The end of the removal "Remove" started. A success keeps the buttons as "Remove" left
  // them. A failure changed nothing: the marking stays for another try ("Remove" and "Reset"
  // enabled) and "&Apply" is enabled only when an earlier removal succeeded.
  void OnRemoveEnded(bool succeeded, bool marked);
  void OnReset();

 private:
  TripodButtons buttons_;
  bool removed_ = false;
  bool repaired_ = false;  // a removal succeeded since the last "Reset"
};

// The text a failed removal shows: the inpainting's own, except that its advice to widen the
// search names the dialog's control for it ("Resemblances:", given in the interface
// language). `translated` is the failure's text in the interface language.
wxString TripodFailureText(const std::string& failure, const wxString& translated,
                           const wxString& searchLabel);

// The inpainting scale of a picture `height` pixels high: height / 300 in single precision,
// at least 1.
float TripodInpaintScale(int height);

// The source index that target index i (of `target`) takes when a `source`-long row or column
// is enlarged by nearest pixel with rounding: min(trunc(i x source / target + 0.5), source - 1).
int NearestSourceIndex(int i, int source, int target);

// The preview of a face: at most 1000 x 1000, each side cut on its own.
inline constexpr int kTripodPreviewLimit = 1000;
struct TripodPreviewSize {
  int width;
  int height;
};
TripodPreviewSize PreviewSizeFor(int faceWidth, int faceHeight);

}  // namespace velquin
