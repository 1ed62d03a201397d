#pragma once
// The measures of the floating tool panels apart from their windows: the title bar's height
// and the title tab's width from the measured title, and where a panel opens under its owner.
// Pure functions; any thread.

namespace velquin {

// The title text's extents as the graphics context measures them.
struct TitleExtents {
  double width = 0, height = 0, descent = 0, leading = 0;
};

// max(height + descent + leading + 4, 25), whole pixels (truncated).
int TitleBarHeight(const TitleExtents& title);
// width + 20, whole pixels (truncated).
int TitleTabWidth(const TitleExtents& title);

struct PanelPoint {
  int x = 0, y = 0;
};
// The owner window's rectangle within its parent.
struct OwnerRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The panel's top-left corner in the client coordinates of the owner's parent: its right edge
// on the owner's right edge, its top `offset_y` below the owner's top.
PanelPoint ToolPanelPositionInParent(const OwnerRect& owner, int panel_width, int offset_y);

}  // namespace velquin
