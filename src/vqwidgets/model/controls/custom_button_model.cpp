/*
 * Computes the button's size and the places of its bitmap and label, finds the siblings a
 * selection clears, and turns mouse events into calls on the view. The behaviour object itself
 * stores only style and hover; value, capture and repeat state are read back from the view. Push
 * buttons go down on the press and click on release, toggles click at once, and the remaining
 * buttons stay selected and report a press.
 */
#include "vqwidgets/model/controls/custom_button_model.h"

#include <algorithm>

namespace VQ::Widgets {

namespace {

bool IsHorizontal(long style) { return (style & (vqCB_LABEL_LEFT | vqCB_BITMAP_LEFT)) != 0; }

ButtonExtent LabelBox(const ButtonContent& c) {
  // An absent part takes no space, not even its margins.
  if (!c.has_label) return {};
  return {c.label.width + 2 * c.label_margin_x, c.label.height + 2 * c.label_margin_y};
}

ButtonExtent BitmapBox(const ButtonContent& c) {
  if (!c.has_bitmap) return {};
  return {c.bitmap.width + 2 * c.bitmap_margin_x, c.bitmap.height + 2 * c.bitmap_margin_y};
}

}  // namespace

// Where bitmap and label meet, the smaller of the two facing margins is dropped. With the default
// margins, a 50 x 12 label beside a 16 x 16 bitmap needs 20 + (58 - 2) = 76 by 20 pixels.
ButtonExtent CustomButtonBestSize(long style, const ButtonContent& c) {
  ButtonExtent label = LabelBox(c);
  const ButtonExtent bitmap = BitmapBox(c);
  const bool both = c.has_label && c.has_bitmap;
  if (IsHorizontal(style)) {
    if (both) label.width -= std::min(c.label_margin_x, c.bitmap_margin_x);
    return {bitmap.width + label.width, std::max(label.height, bitmap.height)};
  }
  int width = std::max(label.width, bitmap.width);
  if (style & vqCB_SEPARATOR) width += 7;
  if (both) label.height -= std::min(c.label_margin_y, c.bitmap_margin_y);
  return {width, bitmap.height + label.height};
}

ButtonLayout CustomButtonLayout(long style, int W, int H, const ButtonContent& c) {
  const int lw = c.label.width, lh = c.label.height;
  const int bw = c.bitmap.width, bh = c.bitmap.height;
  const int lx = c.label_margin_x, ly = c.label_margin_y;
  const int bx = c.bitmap_margin_x, by = c.bitmap_margin_y;
  // The gap between the parts is the larger facing margin, which is what the best size leaves
  // after dropping the smaller one.
  const int gx = std::max(lx, bx), gy = std::max(ly, by);
  ButtonLayout out;
  if (!c.has_bitmap) {
    out.label = {(W - lw) / 2, (H - lh) / 2};
    return out;
  }
  if (!c.has_label) {
    out.bitmap = {(W - bw) / 2, (H - bh) / 2};
    return out;
  }
  if (style & vqCB_LABEL_LEFT) {
    out.label = {lx + (W - lx - bx - gx - lw - bw) / 2, (H - lh) / 2};
    out.bitmap = {out.label.x + gx + lw, (H - bh) / 2};
  } else if (style & vqCB_BITMAP_LEFT) {
    const int spare = W - lx - bx - gx - lw - bw;
    int start = bx;
    // Tested first, so the right edge wins when a centre bit is set too.
    if (style & vqCB_RIGHT) {
      start = spare;
    } else if (style & (vqCB_CENTRE | 0x800)) {
      start = spare / 2;
    }
    out.bitmap = {start + bx, (H - bh) / 2};
    // The label's top follows the bitmap's top, not its own centring.
    out.label = {out.bitmap.x + gx + bw, (H - bh) / 2};
  } else if (style & vqCB_LABEL_TOP) {
    out.label = {(W - lw) / 2, ly + (H - ly - by - gy - lh - bh) / 2};
    out.bitmap = {(W - bw) / 2, out.label.y + gy + lh};
  } else {
    out.bitmap = {(W - bw) / 2, by + (H - ly - by - gy - lh - bh) / 2};
    out.label = {(W - lw) / 2, out.bitmap.y + gy + bh};
  }
  return out;
}

std::vector<std::size_t> SelectionNeighboursToClear(const std::vector<SiblingButton>& siblings,
                                                    std::size_t self) {
  std::vector<std::size_t> out;
  if (self >= siblings.size()) return out;
  const long own = siblings[self].style;
  if (!IsPushStyle(own) && !IsGroupStartStyle(own)) {
    // The index is tested before it is lowered, so self = 0 ends at once without wrapping. A group
    // start is cleared before it ends the walk, a toggle ends it untouched. For group start,
    // plain, self, plain, group start the result is 1, 0, 3.
    for (std::size_t i = self; i-- > 0;) {
      const SiblingButton& s = siblings[i];
      if (!s.is_button) continue;
      if (IsPushStyle(s.style)) break;
      if (!IsToggleStyle(s.style)) out.push_back(i);
      if (IsGroupStartStyle(s.style) || IsToggleStyle(s.style)) break;
    }
  }
  for (std::size_t i = self + 1; i < siblings.size(); ++i) {
    const SiblingButton& s = siblings[i];
    if (!s.is_button) continue;
    // Going forwards, a group start opens the next group, so it stays as it is.
    if (IsPushStyle(s.style) || IsGroupStartStyle(s.style) || IsToggleStyle(s.style)) break;
    out.push_back(i);
  }
  return out;
}

void CustomButtonBehaviour::LeftDown() {
  if (IsToggleStyle(style_)) {
    const bool value = !view_.GetValue();
    view_.SetValue(value);
    view_.SendClicked(value ? 1 : 0, 0);
    return;
  }
  // A push or selection button that is already down ignores another press.
  if (view_.GetValue()) return;
  view_.SetValue(true);
  if (IsPushStyle(style_)) {
    if (!view_.HasMouseCapture()) {
      // The capture brings the release here even after the pointer has left the button.
      view_.GrabMouse();
      if ((style_ & vqCB_AUTO_REPEAT) && !view_.IsRepeating()) {
        view_.StartRepeat(kCustomButtonRepeatMs);
      }
    }
  } else {
    view_.SendPressed();
  }
  view_.Repaint(false);
}

void CustomButtonBehaviour::LeftUp() { Release(true); }

void CustomButtonBehaviour::CaptureLost() { Release(false); }

// Shared end of a push; other styles return at once. Clearing the value first means that a further
// call finds the button up and sends no second click. After a lost capture there is nothing to
// give back, hence `holds_capture`.
void CustomButtonBehaviour::Release(bool holds_capture) {
  if (!IsPushStyle(style_) || !view_.GetValue()) return;
  view_.SetValue(false);
  view_.TakeFocus();
  if (holds_capture && view_.HasMouseCapture()) view_.ReleaseGrab();
  if (view_.IsRepeating()) view_.StopRepeat();
  view_.SendClicked(0, 0);
  view_.Repaint(false);
}

void CustomButtonBehaviour::Enter() {
  hovered_ = true;
  view_.Repaint(false);
}

void CustomButtonBehaviour::Leave() {
  hovered_ = false;
  view_.Repaint(true);
}

// The extra value 1 tells a repeat from the closing click, which carries 0.
void CustomButtonBehaviour::RepeatTick() { view_.SendClicked(0, 1); }

void CheckerboardFill(unsigned char* rgb, int width, int height, Rgb colour) {
  if (!rgb || width <= 0 || height <= 0) return;
  for (int y = 0; y < height; ++y) {
    // The cast comes first so that the offset is multiplied as size_t, not int.
    unsigned char* row = rgb + static_cast<std::size_t>(y) * width * 3;
    for (int x = y % 2; x < width; x += 2) {
      row[3 * x] = static_cast<unsigned char>(colour.red);
      row[3 * x + 1] = static_cast<unsigned char>(colour.green);
      row[3 * x + 2] = static_cast<unsigned char>(colour.blue);
    }
  }
}

}  // namespace VQ::Widgets
