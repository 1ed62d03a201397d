#pragma once
// Style bits of vqNotebookBar. The tab row and the tab renderers read them from the bar's
// window style on every use, so a style set later takes effect at the next paint or click.
// Several bits share their values with window-style bits of the GUI library (0x10000 is also
// full repaint on resize); only the notebook code asks for them.

constexpr long vqNB_VC71 = 0x1;                  // VC71 tabs
constexpr long vqNB_FANCY = 0x2;                 // Fancy tabs
constexpr long vqNB_FRAMED_TAB_AREA = 0x4;       // frame on all four sides of the tab area
constexpr long vqNB_HIDE_CLOSE_BUTTON = 0x8;     // no close button; buttons move 16 px right
constexpr long vqNB_HIDE_ARROWS = 0x10;          // no scroll arrows
constexpr long vqNB_MIDDLE_CLICK_CLOSES = 0x20;  // a middle click deletes the tab
constexpr long vqNB_TABS_AT_BOTTOM = 0x40;       // shapes mirrored: the page edge is at the top
constexpr long vqNB_NO_TAB_DRAG = 0x80;          // tabs cannot be dragged
constexpr long vqNB_VC8 = 0x100;                 // overlapping slanted tabs
constexpr long vqNB_CLOSE_ON_ACTIVE_TAB = 0x200; // the active tab carries a close button
constexpr long vqNB_AREA_GRADIENT = 0x400;       // tab area gradient towards white (Firefox2, VC8)
constexpr long vqNB_COLOURED_TABS = 0x800;       // VC8: each tab filled from its own colour
constexpr long vqNB_DOUBLE_CLICK_CLOSES = 0x1000;
constexpr long vqNB_TAB_LIST_BUTTON = 0x4000;    // the tab-list button replaces the right arrow
constexpr long vqNB_ACCEPT_FOREIGN_TABS = 0x8000;
constexpr long vqNB_FIREFOX2 = 0x10000;          // Firefox2 tabs
constexpr long vqNB_CORNER_MARKS = 0x100000;
constexpr long vqNB_BORDER_COLOUR_FRAME = 0x200000;
constexpr long vqNB_HOVER_HIGHLIGHT = 0x400000;

// The style every bar is created with: tab traversal (0x80000), Firefox2 tabs, no tab drag and
// no close button.
constexpr long vqNB_CREATE_STYLE = 0x90088;
// The tab row's own window style: no border, plus the bar's creation bits (which mean nothing
// for the row: every style question is asked of the bar).
constexpr long vqNB_ROW_WINDOW_STYLE = 0x290088;

namespace VQ::Widgets {

// What a point of the tab row lies on.
enum class vqNBHit {
  kTab = 0,
  kCloseButton = 1,
  kActiveTabClose = 2,
  kLeftArrow = 3,
  kRightArrow = 4,
  kTabListButton = 5,
  kNothing = 6
};

enum class vqNBButtonState { kPressed = 0, kHover = 1, kNormal = 2 };

// The space left on each side of a tab's content and before the first tab.
constexpr int kNotebookTabMargin = 6;

}  // namespace VQ::Widgets
