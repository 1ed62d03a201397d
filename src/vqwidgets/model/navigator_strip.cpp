/*
 * Runs the navigator strip as a small state machine that its window drives with mouse events and
 * timer ticks. A click goes through LeftUp() to StartMove(), which sets the first offset and the
 * first tick time; RunTick() then slides the strip, changes current_ once a cell has passed and
 * starts any follow-up step. The sign of scroll_offset_ holds the direction of the running move:
 * negative towards earlier images, positive towards later ones. Hit tests work in window
 * coordinates through Origin(), while PaintPlan() works in strip coordinates.
 */
#include "vqwidgets/model/navigator_strip.h"

#include <algorithm>

#include "platform/clock.h"

namespace VQ::Widgets {

NavigatorStrip::NavigatorStrip(const VQ::Platform::Clock* clock) : clock_(clock) {
  // Gives strip_ a usable size before any arrow pictures are known.
  SetArrowSizes({}, {});
}

std::int64_t NavigatorStrip::Now() const {
  return VQ::Platform::ClockOrSystem(clock_).NowMilliseconds();
}

void NavigatorStrip::Init() {
  scroll_offset_ = 0;
  moving_ = false;
  next_tick_ms_ = 0;
  left_pressed_ = left_hover_ = false;
  right_pressed_ = right_hover_ = false;
  left_at_end_ = right_at_end_ = true;
  current_ = -1;
  remaining_steps_ = 0;
}

void NavigatorStrip::SetArrowSizes(IntSize left, IntSize right) {
  left_arrow_ = left;
  right_arrow_ = right;
  // Six ordinary cells of 40 + 3, two margins of 3 and the middle box of 50 make 314 pixels, plus
  // both arrows.
  strip_.width = (gap_ + thumb_.width) * (cells_ - 1) + 2 * margin_ + left.width + right.width +
                 current_box_.width;
  strip_.height = std::max(current_box_.height + 2 * margin_, left.height);
}

void NavigatorStrip::ImageAdded(IntSize stored) {
  sizes_.push_back(stored);
  const int last = count() - 1;
  // A first image has no neighbour to move to, so the arrow flags stay as they are.
  if (last < 1) return;
  if (current_ > 0 && current_ < last) {
    left_at_end_ = right_at_end_ = false;
  } else if (current_ == 0) {
    left_at_end_ = true;
    right_at_end_ = false;
  } else if (current_ == last) {
    right_at_end_ = true;
    left_at_end_ = false;
  }
}

void NavigatorStrip::Clear() {
  Init();
  sizes_.clear();
}

bool NavigatorStrip::SetSelection(int index) {
  if (index == current_) return false;
  if (index == -1) {
    current_ = -1;
  } else if (index >= 0 && index < count()) {
    current_ = index;
    // The arrow flags must follow every change of current_, since LeftLook() and RightLook() read
    // only them. Selecting -1 leaves them unchanged.
    left_at_end_ = index == 0;
    right_at_end_ = index == count() - 1;
  }
  return true;
}

bool NavigatorStrip::StartMove(int direction, int steps, std::int64_t at_ms) {
  // A request for no step moves nothing (it would otherwise run on to the last image).
  if (steps < 1) return false;
  // Stored before the moving_ check on purpose of the count: a request for 3 during a move leaves
  // 2 steps to follow the running one, which keeps its direction.
  remaining_steps_ = steps - 1;
  if (moving_) return false;
  const bool can = direction < 0 ? current_ > 0 : current_ + 1 < count();
  if (!can) return false;
  // The first 8 pixels are applied at once, so a move is visible before its first tick.
  scroll_offset_ = direction < 0 ? -kStepPixels : kStepPixels;
  moving_ = true;
  next_tick_ms_ = at_ms + kTickMs;
  return true;
}

bool NavigatorStrip::ScrollPrevious(int steps) { return StartMove(-1, steps, Now()); }
bool NavigatorStrip::ScrollNext(int steps) { return StartMove(+1, steps, Now()); }

bool NavigatorStrip::TickDue() const { return moving_ && Now() >= next_tick_ms_; }

// Advances the move by one tick without looking at the clock; TickDue() is the question to ask
// first. Because next_tick_ms_ grows from the scheduled time and not from Now(), a late caller can
// run several due ticks in a row and catch up.
NavigatorStrip::Tick NavigatorStrip::RunTick() {
  Tick tick;
  if (!moving_) return tick;
  // Follow-up steps run on from this tick's time, so several steps keep their pace.
  const std::int64_t tick_time = next_tick_ms_;
  next_tick_ms_ += kTickMs;
  const int cell = gap_ + thumb_.width;
  if (scroll_offset_ < 0) {
    scroll_offset_ -= kStepPixels;
    // A cell is 40 + 3 = 43 pixels. The offset starts at -8 and passes -43 at -48, so a step
    // completes on its fifth tick, 250 ms after it began.
    if (scroll_offset_ >= -cell) return tick;
    scroll_offset_ = 0;
    if (current_ > 0) --current_;
    right_at_end_ = false;
    if (current_ == 0) left_at_end_ = true;
    // Must be cleared before StartMove() below, which refuses to start while a move is running.
    moving_ = false;
    tick.step_completed = true;
    if (remaining_steps_ == 0) {
      tick.notice = NavigatorNotice::kSelected;
    } else {
      // StartMove() takes one off the count: a request for 3 leaves 2, then 1, then 0, and the
      // step that finds 0 sends the notice.
      StartMove(-1, remaining_steps_, tick_time);
    }
    // current_ has already moved, so this asks whether the cell last clicked still shows an image.
    // With click_offset_ 2 and current_ now 1 the index is -1, and the cursor becomes an arrow.
    const int next = current_ - click_offset_;
    tick.cursor = next >= 0 && next < count() ? NavigatorCursor::kHand : NavigatorCursor::kArrow;
  } else {
    scroll_offset_ += kStepPixels;
    if (scroll_offset_ <= cell) return tick;
    scroll_offset_ = 0;
    if (current_ + 1 < count()) ++current_;
    left_at_end_ = false;
    if (current_ == count() - 1) right_at_end_ = true;
    moving_ = false;
    tick.step_completed = true;
    if (remaining_steps_ == 0) {
      tick.notice = NavigatorNotice::kScrolled;
    } else {
      StartMove(+1, remaining_steps_, tick_time);
    }
    tick.cursor = current_ + click_offset_ < count() ? NavigatorCursor::kHand
                                                     : NavigatorCursor::kArrow;
  }
  return tick;
}

IntPoint NavigatorStrip::Origin(IntSize window) const {
  // A window smaller than the strip pins it to 0, so the left and top parts stay visible.
  return {window.width > strip_.width ? (window.width - strip_.width) / 2 : 0,
          window.height > strip_.height ? (window.height - strip_.height) / 2 : 0};
}

IntRect NavigatorStrip::LeftArrowRect(IntSize window) const {
  const IntPoint o = Origin(window);
  return {o.x, o.y, left_arrow_.width, left_arrow_.height};
}

IntRect NavigatorStrip::RightArrowRect(IntSize window) const {
  const IntPoint o = Origin(window);
  return {o.x + strip_.width - right_arrow_.width, o.y, right_arrow_.width, right_arrow_.height};
}

int NavigatorStrip::ImageCellAt(IntPoint point, IntSize window) const {
  const IntPoint o = Origin(window);
  // Walks the cells at their resting places; the sliding offset of a running move is not taken
  // into account.
  int x = o.x + margin_ + left_arrow_.width;
  for (int i = 0; i < cells_; ++i) {
    if (i == middle_cell()) {
      x += current_box_.width + gap_;
      continue;
    }
    // Cell 3 is the middle, so with current_ 1 cell 2 shows image 0, while cell 1 would be image
    // -1 and is no hit.
    const int image = current_ - middle_cell() + i;
    if (IntRect{x, o.y, thumb_.width, thumb_.height}.Contains(point) && image >= 0 &&
        image < count()) {
      return i;
    }
    x += thumb_.width + gap_;
  }
  return -1;
}

NavigatorStrip::Mouse NavigatorStrip::Motion(IntPoint point, IntSize window) {
  Mouse m;
  const bool on_left = HitLeftArrow(point, window);
  // The left arrow wins where the two arrow rectangles overlap.
  const bool on_right = !on_left && HitRightArrow(point, window);
  left_hover_ = on_left;
  right_hover_ = on_right;
  m.cursor = on_left || on_right || ImageCellAt(point, window) >= 0 ? NavigatorCursor::kHand
                                                                    : NavigatorCursor::kArrow;
  m.repaint_arrows = true;
  return m;
}

NavigatorStrip::Mouse NavigatorStrip::LeftDown(IntPoint point, IntSize window) {
  Mouse m;
  if (HitLeftArrow(point, window)) left_pressed_ = true;
  if (HitRightArrow(point, window)) right_pressed_ = true;
  m.repaint_arrows = true;
  return m;
}

NavigatorStrip::Mouse NavigatorStrip::LeftUp(IntPoint point, IntSize window) {
  Mouse m;
  if (HitLeftArrow(point, window)) {
    left_pressed_ = false;
    m.move_started = ScrollPrevious(1);
  } else if (HitRightArrow(point, window)) {
    right_pressed_ = false;
    m.move_started = ScrollNext(1);
  } else {
    const int cell = ImageCellAt(point, window);
    // The distance from the middle cell is the number of steps: a click on cell 5 moves two images
    // on. A miss gives -1, which neither branch accepts.
    if (cell > middle_cell()) {
      click_offset_ = cell - middle_cell();
      m.move_started = ScrollNext(click_offset_);
    } else if (cell >= 0 && cell < middle_cell()) {
      click_offset_ = middle_cell() - cell;
      m.move_started = ScrollPrevious(click_offset_);
    }
  }
  m.repaint_arrows = true;
  return m;
}

ArrowLook NavigatorStrip::LeftLook() const {
  // Being at the end outranks pressed and hover, so a disabled arrow never changes its look under
  // the mouse.
  if (left_at_end_) return ArrowLook::kDisabled;
  if (left_pressed_) return ArrowLook::kPressed;
  return left_hover_ ? ArrowLook::kHover : ArrowLook::kNormal;
}

ArrowLook NavigatorStrip::RightLook() const {
  if (right_at_end_) return ArrowLook::kDisabled;
  if (right_pressed_) return ArrowLook::kPressed;
  return right_hover_ ? ArrowLook::kHover : ArrowLook::kNormal;
}

NavigatorStrip::Plan NavigatorStrip::PaintPlan() {
  Plan plan;
  if (current_ < 0) current_ = 0;
  const int h = strip_.height;
  // A positive offset shifts the whole row left, which brings later images in from the right.
  int x = margin_ + left_arrow_.width - scroll_offset_;
  auto at = [&](int index, int left) {
    const IntSize s = sizes_[index];
    plan.images.push_back({index, {left, (h - s.height) / 2, s.width, s.height}});
  };
  // During a move an eighth image is drawn just outside the row, so the space opened by the slide
  // is not empty. It exists only if there is an image beyond the outermost cell.
  if (moving_ && scroll_offset_ < 0 && current_ - middle_cell() > 0) {
    const int index = current_ - middle_cell() - 1;
    at(index, x - gap_ - thumb_.width + (thumb_.width - sizes_[index].width) / 2);
  } else if (moving_ && scroll_offset_ > 0 && current_ + middle_cell() + 1 < count()) {
    at(current_ + middle_cell() + 1,
       x + (gap_ + thumb_.width) * (cells_ - 1) + current_box_.width + margin_);
  }
  for (int i = 0; i < cells_; ++i) {
    if (i == middle_cell()) {
      // On an empty strip current_ has just become 0, so this check keeps sizes_ from being read
      // past its end.
      if (current_ < count()) {
        const IntSize s = sizes_[current_];
        const double fx = static_cast<double>(current_box_.width) / s.width;
        const double fy = static_cast<double>(current_box_.height) / s.height;
        IntSize drawn = s;
        if (fx > 1 || fy > 1) {
          // The smaller factor keeps both sides inside the box: a 40 x 20 image has factors 1.25
          // and 2.5 and is drawn 50 x 25. An image at least as large as the box both ways keeps
          // its stored size.
          const double f = std::min(fx, fy);
          drawn = {static_cast<int>(s.width * f), static_cast<int>(s.height * f)};
        }
        plan.images.push_back({current_,
                               {x + (current_box_.width - drawn.width) / 2,
                                (h - drawn.height) / 2, drawn.width, drawn.height}});
      }
      x += current_box_.width + gap_;
      continue;
    }
    const int index = current_ - middle_cell() + i;
    if (index >= 0 && index < count()) at(index, x + (thumb_.width - sizes_[index].width) / 2);
    x += thumb_.width + gap_;
  }
  plan.frame = {(strip_.width - frame_.width) / 2, (h - frame_.height) / 2, frame_.width,
                frame_.height};
  return plan;
}

}  // namespace VQ::Widgets
