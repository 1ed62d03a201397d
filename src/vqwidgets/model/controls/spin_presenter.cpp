#include "vqwidgets/model/controls/spin_presenter.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <iomanip>
#include <locale>
#include <regex>
#include <sstream>

namespace VQ::Widgets {

namespace {

// The "C" notation whatever the process's locale: the field's filter admits only '.' as the
// decimal mark.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// A whole-text base-10 integer (the text already fits an integer pattern); saturates.
bool ParseInteger(const std::string& text, long long* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long n = strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0') return false;
  *out = n;
  return true;
}

void DropLastCharacter(std::string& text) {
  // One UTF-8 sequence: continuation bytes first, then its lead byte.
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) {
    text.pop_back();
  }
  if (!text.empty()) text.pop_back();
}

}  // namespace

void SpinPresenter::Setup(double minimum, double maximum, double initial, double increment,
                          int digits) {
  minimum_ = minimum;
  maximum_ = maximum;
  value_ = initial;
  default_ = initial;
  increment_ = increment;
  SetPrecisionMode(digits);
}

void SpinPresenter::SetPrecisionMode(int digits) {
  if (digits < -3) return;
  digits_ = digits;
  format_ = digits < 0 ? std::string("%lg") : "%." + std::to_string(digits) + "lg";
  ShowValue(value_);
}

bool SpinPresenter::WithinRange(double value) const {
  return !RangeValid() || (minimum_ <= value && value <= maximum_);
}

std::string SpinPresenter::Format(double value) const {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  // The same as printf's %g with that precision (six digits for "%lg").
  out << std::setprecision(digits_ < 0 ? 6 : digits_) << value;
  return out.str();
}

void SpinPresenter::ShowValue(double value) {
  if (!view_.HasField() || !WithinRange(value)) return;
  const std::string text = Format(value);
  if (value == value_ && text == view_.FieldText()) return;
  view_.SetFieldText(text, true);
  view_.DiscardFieldEdits();
  value_ = value;
  double shown = 0;
  if (ParseDouble(view_.FieldText(), &shown)) value_ = shown;
}

void SpinPresenter::SetValueText(const std::string& text, bool force) {
  if (!view_.HasField()) return;
  double v = 0;
  if (ParseDouble(text, &v)) {
    ShowValue(v);
  } else if (force) {
    view_.SetFieldText(text, true);
    view_.DiscardFieldEdits();
  }
}

void SpinPresenter::CommitText(bool send_event, bool force) {
  if (!view_.HasField()) return;
  double v = 0;
  if (!ParseDouble(view_.FieldText(), &v)) {
    if (force) ShowValue(value_);
    return;
  }
  const bool outside = RangeValid() && (v > maximum_ || v < minimum_);
  if (outside) {
    if (!force) return;
    v = clamp_ ? (v > maximum_ ? maximum_ : minimum_) : fallback_;
    // A fallback outside the range could not be shown; the field then shows the value again
    // rather than keep text the value does not match.
    if (!WithinRange(v)) v = value_;
  }
  ShowValue(v);
  if (send_event) NotifyChange();
}

void SpinPresenter::NotifyChange() { view_.SendChange(EventInteger(value_), view_.FieldText()); }

void SpinPresenter::TextEdited() {
  if (!IsIntegerMode()) return;
  const std::string field = view_.FieldText();
  std::string text = TrimToPattern(digits_, field);
  long long n = 0;
  // Empty text or a lone minus sign holds no number: the value stays as it was.
  if (ParseInteger(text, &n)) {
    const bool outside = RangeValid() && (n > maximum_ || n < minimum_);
    if (outside && clamp_) {
      n = static_cast<long long>(n > maximum_ ? maximum_ : minimum_);
      text = std::to_string(n);
    }
    // Without clamping an out-of-range number stays as typed and the value as it was: the
    // commit then takes the fallback value for it.
    if (!outside || clamp_) value_ = static_cast<double>(n);
  }
  if (text != field) view_.SetFieldText(text, false);
  view_.MoveCaretToEnd();
}

void SpinPresenter::Spin(int direction) {
  if (view_.FieldModified()) CommitText(false, true);
  const double v = value_ + direction * increment_;
  if (!WithinRange(v)) return;
  value_ = v;
  ShowValue(v);
  NotifyChange();
}

void SpinPresenter::KeyPressed(Key key) {
  if (key == Key::kEscape) {
    ResetToDefault();
    NotifyChange();
    return;
  }
  if (view_.FieldModified()) CommitText(false, true);
  double step = increment_;
  switch (key) {
    case Key::kUp:
      break;
    case Key::kDown:
      step = -increment_;
      break;
    case Key::kPageUp:
      step = 10 * increment_;
      break;
    case Key::kPageDown:
      step = -10 * increment_;
      break;
    case Key::kEscape:
      break;
  }
  ShowValue(value_ + step);
  NotifyChange();
}

std::string SpinPresenter::CharacterFilter(int digits) {
  if (digits == -3 || digits == -2) return "0123456789";
  if (digits == -1) return "-0123456789";
  return "-0123456789+-.eE";
}

std::string SpinPresenter::TextPattern(int digits) {
  switch (digits) {
    case -3:
      return "^([1-9][0-9]*)$";
    case -2:
      return "^([1-9][0-9]*|0)$";
    case -1:
      return "^(-|(-?[1-9][0-9]*)|0)$";
    default:
      return ".*";
  }
}

std::string SpinPresenter::TrimToPattern(int digits, const std::string& text) {
  if (digits >= 0) return text;
  const std::regex pattern(TextPattern(digits), std::regex::extended);
  std::string out = text;
  while (!out.empty() && !std::regex_match(out, pattern)) DropLastCharacter(out);
  return out;
}

int SpinPresenter::EventInteger(double value) {
  const double v = value + 0.5;
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

bool SpinPresenter::ParseDouble(const std::string& text, double* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double v = strtod_l(text.c_str(), &end, CLocale());
  if (end == text.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

}  // namespace VQ::Widgets
