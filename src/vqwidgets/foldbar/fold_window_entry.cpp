/*
 * Measures an entry along the bar, spacing included, and stretches aligned entries across it.
 */
#include "vqwidgets/foldbar/fold_window_entry.h"

#include <wx/window.h>

namespace VQ::Widgets {

int FoldWindowEntry::GetWindowLength(bool vertical) const {
  if (kind == kWindow && window) {
    const wxSize size = window->GetSize();
    return (vertical ? size.y : size.x) + vertical_spacing;
  }
  // The line itself is one pixel thick.
  if (kind == kSeparator) return vertical_spacing + 1;
  return 0;
}

void FoldWindowEntry::FitWidth(int width, bool vertical) {
  if (!(flags & kAlign)) return;
  int length = width - right_spacing - left_spacing;
  // A width of 8 with spacings 5 and 10 gives -7 and so becomes 10; exactly 0 stays 0.
  if (length < 0) length = 10;
  if (kind == kSeparator) {
    line_length = length;
  } else if (kind == kWindow && window) {
    const wxSize size = window->GetSize();
    if (vertical) {
      window->SetSize(length, size.y);
    } else {
      window->SetSize(size.x, length);
    }
  }
}

}  // namespace VQ::Widgets
