#pragma once
// The rules of the custom bitmap button (wxCustomButton) apart from its window: the style bits,
// best size and layout of bitmap and label, the radio walk over the sibling buttons, the mouse
// behaviour of push, toggle and selection buttons, and the checkerboard of the disabled
// bitmap. GUI thread only.
#include <cstddef>
#include <vector>

#include "vqwidgets/model/caption_geometry.h"

namespace VQ::Widgets {

// Style bits of the button (its window style).
constexpr long vqCB_LABEL_LEFT = 0x1;   // label left of the bitmap
constexpr long vqCB_BITMAP_LEFT = 0x2;  // bitmap left of the label
constexpr long vqCB_LABEL_TOP = 0x4;    // label above the bitmap (none of the three: below)
constexpr long vqCB_PUSH = 0x10;        // notifies when released
constexpr long vqCB_GROUP = 0x20;       // first button of a selection group
constexpr long vqCB_TOGGLE = 0x40;      // flips on every press
constexpr long vqCB_CENTRE = 0x100;     // with vqCB_BITMAP_LEFT: the pair centred (0x800 too)
constexpr long vqCB_RIGHT = 0x200;      // with vqCB_BITMAP_LEFT: the pair at the right edge
constexpr long vqCB_SEPARATOR = 0x1000;  // etched line at the right edge
constexpr long vqCB_AUTO_REPEAT = 0x2000;  // a held push button notifies every 20 ms

// Milliseconds between the notifications of a held auto-repeat push button.
constexpr int kCustomButtonRepeatMs = 20;

inline bool IsPushStyle(long style) { return (style & vqCB_PUSH) != 0; }
inline bool IsToggleStyle(long style) { return (style & vqCB_TOGGLE) != 0; }
inline bool IsGroupStartStyle(long style) { return (style & vqCB_GROUP) != 0; }

struct ButtonExtent {
  int width = 0, height = 0;
  bool operator==(const ButtonExtent& o) const { return width == o.width && height == o.height; }
};

struct ButtonPoint {
  int x = 0, y = 0;
  bool operator==(const ButtonPoint& o) const { return x == o.x && y == o.y; }
};

// What the button shows and the margins around it.
struct ButtonContent {
  bool has_label = false;
  ButtonExtent label;  // the label's text extent
  bool has_bitmap = false;
  ButtonExtent bitmap;
  int label_margin_x = 4, label_margin_y = 4;
  int bitmap_margin_x = 2, bitmap_margin_y = 2;
};

ButtonExtent CustomButtonBestSize(long style, const ButtonContent& content);

struct ButtonLayout {
  ButtonPoint bitmap;
  ButtonPoint label;
};

// Positions of bitmap and label in a client area of width x height.
ButtonLayout CustomButtonLayout(long style, int width, int height, const ButtonContent& content);

// One child of the button's parent, as the radio walk sees it.
struct SiblingButton {
  bool is_button = false;  // a custom button (other windows are skipped)
  long style = 0;
};

// The siblings (indices into `siblings`) that selecting `siblings[self]` clears: backwards up to
// a push button, a group start or a toggle (only when `self` is neither a push button nor a
// group start), and forwards up to the next push button, group start or toggle.
std::vector<std::size_t> SelectionNeighboursToClear(const std::vector<SiblingButton>& siblings,
                                                    std::size_t self);

// What the button's window does for its behaviour.
class CustomButtonView {
 public:
  virtual ~CustomButtonView() = default;
  virtual bool GetValue() const = 0;
  // Stores the value; selecting also clears the neighbouring selection buttons.
  virtual void SetValue(bool value) = 0;
  virtual bool HasMouseCapture() const = 0;
  virtual void GrabMouse() = 0;
  virtual void ReleaseGrab() = 0;
  virtual bool IsRepeating() const = 0;
  virtual void StartRepeat(int milliseconds) = 0;
  virtual void StopRepeat() = 0;
  virtual void TakeFocus() = 0;
  // vqEVT_CUSTOMBUTTON_CLICKED with the integer and the extra long.
  virtual void SendClicked(int value, long extra) = 0;
  // vqEVT_CUSTOMBUTTON_PRESSED.
  virtual void SendPressed() = 0;
  virtual void Repaint(bool erase) = 0;
};

// The mouse behaviour; the window calls it only while it is enabled.
class CustomButtonBehaviour {
 public:
  explicit CustomButtonBehaviour(CustomButtonView& view) : view_(view) {}

  void SetStyle(long style) { style_ = style; }
  long style() const { return style_; }
  bool hovered() const { return hovered_; }
  void ClearHover() { hovered_ = false; }

  void LeftDown();
  void LeftUp();
  // A push button that loses the mouse while held is released as by the button.
  void CaptureLost();
  void Enter();
  void Leave();
  void RepeatTick();

 private:
  void Release(bool holds_capture);

  CustomButtonView& view_;
  long style_ = 0;
  bool hovered_ = false;
};

// Overwrites every second pixel of each row (x = y mod 2, + 2, + 4, ...) of an RGB buffer of
// width x height pixels with `colour`: the disabled look made from the label bitmap.
void CheckerboardFill(unsigned char* rgb, int width, int height, Rgb colour);

}  // namespace VQ::Widgets
