#pragma once
// The collapse toggle of the sash splitter apart from its window: the arrow's state, what a
// toggle click asks of the splitter, the toggle rectangle and the drag line's geometry.
// GUI thread only.

namespace VQ::Widgets {

class SashToggle {
 public:
  // What the splitter is asked to do: the new minimum pane size and sash position.
  struct Request {
    int minimum_pane_size;
    int sash_position;
  };

  // True while the arrow points right (the right pane is open).
  bool expanded() const { return expanded_; }

  // Collapsing keeps the current minimum and asks for minimum 1 with the sash one pixel from
  // the right edge; expanding restores the kept minimum and opens the pane that wide.
  // `window_width` is the splitter's outer width.
  Request Toggle(int minimum_pane_size, int window_width);

  // A drag opens the arrow while it lasts; at its end the arrow follows the minimum pane size,
  // so a drag of a collapsed pane (minimum 1) leaves it pointing left.
  void DragStarted() { expanded_ = true; }
  void DragEnded(int minimum_pane_size) { expanded_ = minimum_pane_size > 1; }

  // The toggle rectangle: bitmap-sized, from the sash position across and centred along it.
  static bool InToggleRect(int x, int y, int sash_position, int client_height, int bitmap_width,
                           int bitmap_height);

  // A tracker coordinate whose 16-bit value is negative (a captured mouse left the window)
  // becomes 0.
  static int ClampTrackerCoordinate(int value);

  struct Line {
    int x1, y1, x2, y2;
  };
  // The drag line at the tracker position (x, y), limited to the client area.
  static Line TrackerLine(bool vertical, int x, int y, int client_width, int client_height);

 private:
  bool expanded_ = true;
  int saved_minimum_ = 0;
};

}  // namespace VQ::Widgets
