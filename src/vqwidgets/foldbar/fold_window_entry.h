#pragma once
// FoldWindowEntry: one window (or separator line) of a fold panel, with its spacings. Owned by
// the item; the window itself is a child of the item.
#include <wx/colour.h>

class wxWindow;

namespace VQ::Widgets {

struct FoldWindowEntry {
  enum Kind { kWindow = 0, kSeparator = 1 };
  // Flag 1 lets FitWidth resize the entry; entries without it keep their size.
  enum Flags { kAlign = 1 };

  wxWindow* window = nullptr;
  int kind = kWindow;
  int flags = kAlign;
  int left_spacing = 5;
  int right_spacing = 10;
  int vertical_spacing = 8;  // the gap before the window along the stack
  int line_length = 0;       // separators only
  int line_position = 0;     // separators only
  wxColour separator_colour;

  // The entry's length along the stack: window height (width across a horizontal bar) plus
  // the spacing; a separator counts spacing + 1.
  int GetWindowLength(bool vertical = true) const;
  // Across the stack the entry becomes `width` minus both spacings (at least 10): a
  // separator's line length, a window's width (height across a horizontal bar).
  void FitWidth(int width, bool vertical = true);
};

}  // namespace VQ::Widgets
