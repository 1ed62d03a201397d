/*
 * Keeps one number in step between a text box and a slider. A slider move turns the position into
 * the value, rewrites the box and may send; a typed text is trimmed, parsed and clamped before the
 * value and the slider take it. Text that does not parse leaves both as they were. The scale holds
 * the factors between slider steps, value and event units.
 */
#include "velquin/toolpanels/model/value_box.h"

#include <algorithm>
#include <cmath>

namespace velquin {

ValueScale WholePercentScale() { return ValueScale{0, 100, 0, 1, 1}; }

ValueScale ExposureScale() { return ValueScale{-2, 2, 2, 20, 100}; }

void ValueBox::SliderMoved() {
  value_ = FromSlider(view_.SliderPosition());
  view_.SetBoxText(Text(value_));
  if (sends_) view_.SendValue(EventValue());
}

void ValueBox::TextEdited() {
  const wxString text = view_.BoxText();
  if (text.empty()) return;
  wxString shown = Trimmed(text);
  double value = 0;
  bool clamped = false;
  if (!Parse(shown, value, &clamped)) {
    if (shown != text) view_.SetBoxText(shown);
    return;
  }
  // On the 0 to 100 scale a pasted 150 parses as 100 and the box is rewritten to "100". A number
  // in range keeps its typed form, so "1." is not turned into "1.00" while the user is still
  // typing.
  if (clamped) shown = Text(value);
  if (shown != text) view_.SetBoxText(shown);
  value_ = value;
  view_.SetSliderPosition(ToSlider(value_));
  if (sends_ && view_.PanelOpen()) view_.SendValue(EventValue());
}

void ValueBox::FocusLost() {
  if (!view_.BoxText().empty()) return;
  view_.SetBoxText(Text(FromSlider(view_.SliderPosition())));
}

wxString ValueBox::Text(double value) const {
  if (scale_.decimals == 0) return wxString::Format("%ld", std::lround(value));
  wxString text = wxString::FromCDouble(value, scale_.decimals);
  if (separator_ != '.') text.Replace(".", wxString(separator_));
  return text;
}

wxString ValueBox::Trimmed(const wxString& text) const {
  if (scale_.decimals != 2) return text;
  const size_t at = text.find(separator_);
  if (at == wxString::npos || text.length() - at - 1 != 2) return text;
  const wxUniChar last = text.Last();
  // With '.' as separator, "1.23" becomes "1.2" while "1.25" stays: at 20 slider steps per unit
  // only multiples of 0.05 fall on a step.
  return last == '5' || last == '0' ? text : text.Left(text.length() - 1);
}

bool ValueBox::Parse(const wxString& text, double& value, bool* clamped) const {
  if (text.empty()) return false;
  double number = 0;
  if (scale_.decimals == 0) {
    long whole = 0;
    if (!text.ToLong(&whole, 10)) return false;
    number = static_cast<double>(whole);
  } else {
    wxString c_text = text;
    if (separator_ != '.') c_text.Replace(wxString(separator_), ".");
    // Only signs, digits and the separator: no exponents, "inf" or "nan".
    if (c_text.find_first_not_of("+-0123456789.") != wxString::npos) return false;
    if (!c_text.ToCDouble(&number) || !std::isfinite(number)) return false;
  }
  value = std::clamp(number, scale_.minimum, scale_.maximum);
  if (clamped) *clamped = value != number;
  return true;
}

double ValueBox::FromSlider(int position) const {
  return static_cast<double>(position) / scale_.slider_per_unit;
}

int ValueBox::ToSlider(double value) const {
  // Rounded, not truncated: 0.35 is 6.9999... slider steps in binary.
  return static_cast<int>(std::lround(value * scale_.slider_per_unit));
}

long ValueBox::ToEventUnits(double value) const {
  // Exposure 0.35 gives 35; rounding keeps a binary product just below a whole number from losing
  // a unit.
  return std::lround(value * scale_.event_per_unit);
}

}  // namespace velquin
