#pragma once
// A tool panel's number box with its slider, apart from the windows: what a typed text, a
// slider move and a box left empty do to the value, the other control and the panel's change
// event. One class serves the whole-number tools (seam range, defog degree, contrast, 0 to 100,
// one slider step per unit) and the exposure (-2 to 2 with two decimals, 20 slider steps and
// 100 event units per unit). The window implements ValueBoxView and hands each of its events
// to one call here. GUI thread only.
#include <wx/string.h>

namespace velquin {

struct ValueScale {
  double minimum = 0, maximum = 100;
  int decimals = 0;         // 0: the box holds a whole number
  int slider_per_unit = 1;  // slider steps per unit of the value
  int event_per_unit = 1;   // units of the change event's number per unit of the value
};

// The scales of the tools.
ValueScale WholePercentScale();  // 0 ... 100
ValueScale ExposureScale();      // -2.00 ... 2.00

class ValueBoxView {
 public:
  virtual ~ValueBoxView() = default;
  virtual wxString BoxText() const = 0;
  // Without a text event, the insertion point at the end.
  virtual void SetBoxText(const wxString& text) = 0;
  virtual int SliderPosition() const = 0;
  // Without a slider event.
  virtual void SetSliderPosition(int position) = 0;
  // Shown to the user: false while hidden and while its values are being filled in for an
  // opening.
  virtual bool PanelOpen() const = 0;
  // The panel's change event with the value in event units.
  virtual void SendValue(long value) = 0;
};

class ValueBox {
 public:
  // `sends`: slider moves, and typed texts while the panel is open, send the value (the seam
  // tool sends only on Apply).
  ValueBox(ValueBoxView& view, const ValueScale& scale, bool sends, wxUniChar separator = '.')
      : view_(view), scale_(scale), sends_(sends), separator_(separator) {}

  double value() const { return value_; }
  // The value in event units (rounded to the nearest unit).
  long EventValue() const { return ToEventUnits(value_); }

  // The slider moved: the value follows it and the box shows it.
  void SliderMoved();
  // Every change of the box's text. An empty text, or one that is not a number yet ("-",
  // "."), changes nothing; a number outside the scale's range (pasted: the box's validator
  // refuses such keystrokes) counts as its nearest end, which the box then shows.
  // Exposure: a text whose decimal separator has exactly two characters after it keeps its
  // last one only when that is '5' or '0' (the slider's steps of 0.05).
  void TextEdited();
  // The box lost the focus: an empty box shows the slider's value again. Nothing is sent.
  void FocusLost();

  // The text the box shows for a value: "%d", or "%.2f" with the separator.
  wxString Text(double value) const;
  // The text with the exposure's two-decimal rule applied (unchanged for whole numbers).
  wxString Trimmed(const wxString& text) const;
  // False for an empty text or one that is no finite number; else the number clamped into
  // range, `clamped` telling whether it was outside.
  bool Parse(const wxString& text, double& value, bool* clamped = nullptr) const;
  double FromSlider(int position) const;
  int ToSlider(double value) const;
  long ToEventUnits(double value) const;

 private:
  ValueBoxView& view_;
  ValueScale scale_;
  bool sends_;
  wxUniChar separator_;
  double value_ = 0;
};

}  // namespace velquin
