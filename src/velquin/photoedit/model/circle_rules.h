#pragma once
// The crop circle panel's rules apart from its windows: how its three fields read, what one
// tick of a held arrow button does to the circle, the radius cap and the brush a button row
// stands for. Values are pixels of the shown photo (after its orientation). Any thread.
#include <wx/string.h>

namespace velquin {

// The circle as the panel's fields hold it.
struct CircleFields {
  int x = 0;
  int y = 0;
  int radius = 0;
  bool operator==(const CircleFields& o) const {
    return x == o.x && y == o.y && radius == o.radius;
  }
};

// A field's text as a base-10 integer; text that is not one (empty, signs, letters, beyond
// the int range) reads as 0.
int ReadCircleField(const wxString& text);

// The highest radius "Increase radius" counts to on a photo shown w x h: the integer part of
// sqrt(w * w + 2 * h) + 0.5, just above the width.
int RadiusCap(int width, int height);

// The six arrow buttons, by the ids of the panel (0 to 5).
enum class CircleArrow { kUp = 0, kLeft = 1, kRight = 2, kDown = 3, kDecrease = 4, kIncrease = 5 };

// What one click of a repeating arrow button asks for.
struct ArrowStep {
  enum Action { kNothing, kPreview, kCommit } action = kNothing;
  CircleFields fields;  // the fields after the step
};

// `released`: the click the button sends when the mouse button goes up (extra value 0), which
// commits the fields unchanged. Otherwise a repeat tick moves its value by one, unless it is
// at its bound (0 for up, left and decrease; the shown height, width or the radius cap for
// down, right and increase), and asks for a preview of the new circle. Bounds only stop the
// arrows: typed values beyond them stay.
ArrowStep StepCircleArrow(CircleArrow arrow, const CircleFields& fields, int shown_width,
                          int shown_height, bool released);

// The brush of the mask page's three buttons: 3 when the eraser is down, else 2 for the show
// brush, else 1 for the hide brush, else -1.
int BrushTypeOf(bool hide_down, bool show_down, bool eraser_down);

}  // namespace velquin
