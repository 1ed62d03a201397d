#pragma once
// The numeric rules of the spin control (vqSpinCtrl) apart from its windows: range, digit
// modes and display format, the character filter, the live trimming of integer text, commit
// with clamp or fallback, steps by arrows and keys, Escape, and the change notification.
// Texts are UTF-8. GUI thread only.
#include <string>

namespace VQ::Widgets {

// What the spin control's text field and event sending do for the presenter.
class SpinFieldView {
 public:
  virtual ~SpinFieldView() = default;
  virtual bool HasField() const = 0;
  virtual std::string FieldText() const = 0;
  // Replaces the field's text. With `raise_event` the field reports the change as a text
  // event, which comes back to SpinPresenter::TextEdited before this returns.
  virtual void SetFieldText(const std::string& text, bool raise_event) = 0;
  virtual bool FieldModified() const = 0;
  virtual void DiscardFieldEdits() = 0;
  virtual void MoveCaretToEnd() = 0;
  // The spin-control update event with this integer and text, processed at once.
  virtual void SendChange(int integer, const std::string& text) = 0;
};

// Digit modes: -3 positive integers, -2 non-negative integers, -1 signed integers, 0 or more
// real numbers with that many significant digits.
class SpinPresenter {
 public:
  enum class Key { kUp, kDown, kPageUp, kPageDown, kEscape };

  explicit SpinPresenter(SpinFieldView& view) : view_(view) {}

  // Range, initial (also the default that Escape restores) and step; then SetPrecisionMode.
  void Setup(double minimum, double maximum, double initial, double increment, int digits);
  // Digits below -3 are ignored; otherwise the mode changes and the value is shown anew.
  void SetPrecisionMode(int digits);
  // What committing a number outside the range does: clamp to the nearer end, or take the
  // fallback value.
  void SetLimits(bool clamp, double fallback) {
    clamp_ = clamp;
    fallback_ = fallback;
  }

  double value() const { return value_; }
  double minimum() const { return minimum_; }
  double maximum() const { return maximum_; }
  double default_value() const { return default_; }
  double increment() const { return increment_; }
  int digits() const { return digits_; }
  bool clamp() const { return clamp_; }
  double fallback() const { return fallback_; }
  const std::string& display_format() const { return format_; }
  bool IsIntegerMode() const { return digits_ < 0; }

  bool RangeValid() const { return maximum_ >= minimum_; }
  bool WithinRange(double value) const;

  // The value as the field shows it ("%lg" in the integer modes, "%.<digits>lg" otherwise).
  std::string Format(double value) const;

  // Shows a value in range (others are ignored); the stored value is then what the field shows.
  void ShowValue(double value);
  void SetValueText(const std::string& text, bool force);
  void ResetToDefault() { ShowValue(default_); }
  // Reads the field: a number is shown (clamped or replaced by the fallback when `force`, else
  // ignored when out of range) and, with `send_event`, notified; with `force`, text that is no
  // number is replaced by the current value.
  void CommitText(bool send_event, bool force);
  void NotifyChange();

  // The text field's text changed (also by ShowValue): integer modes cut the text back to
  // the mode's pattern, clamp it to the range and store it. Without clamping (SetLimits) a
  // number outside the range stays in the field unstored, for the commit to replace by the
  // fallback value.
  void TextEdited();
  // The arrows of the spin button: nothing happens, and nothing is sent, past the range.
  void SpinUp() { Spin(+1); }
  void SpinDown() { Spin(-1); }
  // Keys in the field: steps (sent even when the target is out of range) and Escape.
  void KeyPressed(Key key);

  // Characters the field lets the user type in a mode.
  static std::string CharacterFilter(int digits);
  // The pattern (extended regular expression) that integer text of a mode must match.
  static std::string TextPattern(int digits);
  // Cuts `text` from the end until it matches the mode's pattern (or is empty).
  static std::string TrimToPattern(int digits, const std::string& text);
  // The event's integer: value + 0.5 truncated toward zero.
  static int EventInteger(double value);
  // A whole-text number in the "C" notation; false for anything else.
  static bool ParseDouble(const std::string& text, double* out);

 private:
  void Spin(int direction);

  SpinFieldView& view_;
  double minimum_ = 0;
  double maximum_ = 100.0;
  double value_ = 0;
  double default_ = 0;
  double increment_ = 1.0;
  int digits_ = -1;
  std::string format_ = "%lg";
  bool clamp_ = true;
  double fallback_ = 0;
};

}  // namespace VQ::Widgets
