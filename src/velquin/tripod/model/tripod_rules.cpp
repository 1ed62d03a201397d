/*
 * Decides, without touching a window, how the dialog reads and writes its zoom box, what keys do,
 * which buttons are enabled, and which failure text and sizes apply. Only TripodButtonState keeps
 * anything between calls: it must be told of markings, removals and their ends in the order they
 * happen, and OnReset takes it back to its start.
 */
#include "velquin/tripod/model/tripod_rules.h"

#include <wx/intl.h>

#include <algorithm>

namespace velquin {

std::vector<wxString> TripodZoomEntries(const wxString& bestFit) {
  std::vector<wxString> entries{bestFit};
  for (int p : kTripodZoomPercents) entries.push_back(wxString::Format("%d%%", p));
  return entries;
}

ZoomTextAction ReadZoomText(const wxString& text) {
  wxString rest = text;
  const int percent = rest.Find('%');
  if (percent != wxNOT_FOUND) rest.erase(percent, 1);
  const int dot = rest.Find('.');
  if (dot != wxNOT_FOUND) rest.Truncate(dot);
  long value = 0;
  // "12.5%" has become 12 here and is applied, "900" restores the box, and ".5" is empty by now
  // and does nothing.
  if (rest.empty() || !rest.ToLong(&value, 10)) return {};
  if (value >= kTripodZoomMin && value <= kTripodZoomMax)
    return {ZoomTextAction::kApply, static_cast<int>(value)};
  return {ZoomTextAction::kRestore, 0};
}

wxString ZoomBoxText(bool bestFitMode, double scale, const wxString& bestFit) {
  if (bestFitMode) return bestFit;
  return wxString::Format("%d%%", static_cast<int>(scale * 100));
}

int ZoomEntryForValue(double value, const std::vector<wxString>& entries) {
  const int v = static_cast<int>(value);
  if (v == -1) return entries.empty() ? -1 : 0;
  // Entries are matched by text, so this format must stay the one TripodZoomEntries uses. A value
  // of 150 has no entry and gives -1.
  const wxString text = wxString::Format("%d%%", v);
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].IsSameAs(text, false)) return static_cast<int>(i);
  return -1;
}

MarkKeyAction ActionForKey(int keyCode, bool controlDown) {
  // Key codes of the GUI library: Delete 127, keypad add 388, subtract 390, keypad 0 324.
  if (keyCode == 127) return MarkKeyAction::kClear;
  if (!controlDown) return MarkKeyAction::kNone;
  switch (keyCode) {
    case '+':
    case 388:
      return MarkKeyAction::kZoomIn;
    case '-':
    case 390:
      return MarkKeyAction::kZoomOut;
    case '0':
    case 324:
      return MarkKeyAction::kBestFit;
    default:
      return MarkKeyAction::kNone;
  }
}

void TripodButtonState::OnMarking(bool marked) {
  if (marked) {
    buttons_ = {true, true, true};
  } else {
    // With the marking gone, "Reset" and "&Apply" depend on whether a removal still counts.
    buttons_ = {false, removed_, removed_};
  }
}

bool TripodButtonState::OnRemove(bool marked) {
  if (!marked) return false;
  removed_ = true;
  buttons_ = {false, true, true};
  return true;
}

void TripodButtonState::OnRemoveEnded(bool succeeded, bool marked) {
  if (succeeded) {
    repaired_ = true;
    return;
  }
  // A failed first removal no longer counts: with a marking the buttons become on, on, off, and
  // clearing the marking then turns all three off. After an earlier success they would be on, on,
  // on, and clearing turns off "Remove" alone.
  removed_ = repaired_;
  buttons_ = {marked, true, repaired_};
}

void TripodButtonState::OnReset() {
  removed_ = false;
  repaired_ = false;
  buttons_ = {false, false, false};
}

wxString TripodFailureText(const std::string& failure, const wxString& translated,
                           const wxString& searchLabel) {
  // The inpainting's text for a search window without a source patch.
  static const char kNoSourcePatch[] = "Cannot find source patch in the search range!";
  // A prefix test on the untranslated text, so it works in whatever language the dialog runs.
  if (failure.rfind(kNoSourcePatch, 0) != 0) return translated;
  wxString control = searchLabel;
  control.Trim().Trim(false);
  if (control.EndsWith(":")) control.RemoveLast();
  // Removes a space that stood before the colon, as in "Resemblances :".
  control.Trim();
  return wxString::Format(
      _("Cannot find source patch in the search range! Please increase \"%s\", and try again."),
      control);
}

float TripodInpaintScale(int height) {
  const float scale = static_cast<float>(height / 300.0);
  return scale < 1.0f ? 1.0f : scale;
}

int NearestSourceIndex(int i, int source, int target) {
  // Enlarging 3 to 6 gives 0, 1, 1, 2, 2 and then 3, which the limit below cuts to 2. The product
  // is formed in double, so it cannot overflow as an int.
  const int n = static_cast<int>(static_cast<double>(i) * source / target + 0.5);
  return std::min(n, source - 1);
}

TripodPreviewSize PreviewSizeFor(int faceWidth, int faceHeight) {
  return {std::min(faceWidth, kTripodPreviewLimit), std::min(faceHeight, kTripodPreviewLimit)};
}

}  // namespace velquin
