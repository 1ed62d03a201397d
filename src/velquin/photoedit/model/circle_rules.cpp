/*
 * Turns field texts, arrow clicks and brush buttons into plain values without touching a window.
 * No state is kept: a step works on a copy of the caller's fields and returns it with the action
 * to take.
 */
#include "velquin/photoedit/model/circle_rules.h"

#include <climits>
#include <cmath>

namespace velquin {

int ReadCircleField(const wxString& text) {
  if (text.empty()) return 0;
  // Checked first because ToULongLong alone would accept leading blanks and signs; "12" gives 12,
  // "-5" and "1 2" give 0.
  for (const wxUniChar c : text) {
    if (c < '0' || c > '9') return 0;
  }
  unsigned long long value = 0;
  if (!text.ToULongLong(&value, 10) || value > static_cast<unsigned long long>(INT_MAX)) return 0;
  return static_cast<int>(value);
}

int RadiusCap(int width, int height) {
  // Computed in double, so squaring a large width cannot overflow. For 400 x 300 the root of
  // 160600 is about 400.75, which gives 401.
  return static_cast<int>(std::sqrt(double(width) * width + 2.0 * height) + 0.5);
}

ArrowStep StepCircleArrow(CircleArrow arrow, const CircleFields& fields, int shown_width,
                          int shown_height, bool released) {
  ArrowStep step;
  step.fields = fields;
  if (released) {
    step.action = ArrowStep::kCommit;
    return step;
  }
  int* value = nullptr;
  int delta = 0;
  bool movable = false;
  switch (arrow) {
    case CircleArrow::kUp:
      value = &step.fields.y, delta = -1, movable = fields.y > 0;
      break;
    case CircleArrow::kDown:
      value = &step.fields.y, delta = 1, movable = fields.y < shown_height;
      break;
    case CircleArrow::kLeft:
      value = &step.fields.x, delta = -1, movable = fields.x > 0;
      break;
    case CircleArrow::kRight:
      value = &step.fields.x, delta = 1, movable = fields.x < shown_width;
      break;
    case CircleArrow::kDecrease:
      value = &step.fields.radius, delta = -1, movable = fields.radius > 0;
      break;
    case CircleArrow::kIncrease:
      value = &step.fields.radius, delta = 1,
      movable = fields.radius < RadiusCap(shown_width, shown_height);
      break;
  }
  // At a bound the action stays kNothing: with x at 0, left changes nothing and asks for no
  // preview.
  if (!movable || value == nullptr) return step;
  *value += delta;
  step.action = ArrowStep::kPreview;
  return step;
}

int BrushTypeOf(bool hide_down, bool show_down, bool eraser_down) {
  if (eraser_down) return 3;
  if (show_down) return 2;
  if (hide_down) return 1;
  return -1;
}

}  // namespace velquin
