#pragma once
// The navigator strip apart from its window: seven cells (the current image enlarged in the
// middle, up to three neighbours each side) between two arrows; moves of one or more images,
// each sliding 8 pixels per 50 ms tick until it has passed one cell; the arrows' looks; hit
// tests; and where every image is painted. Ticks are timed on an injectable clock: the window's
// timer asks which ticks are due, so a busy GUI thread does not slow a move down. GUI thread
// only.
#include <cstdint>
#include <vector>

#include "vqwidgets/model/int_geometry.h"

namespace VQ::Platform {
class Clock;
}

namespace VQ::Widgets {

enum class ArrowLook { kNormal, kPressed, kHover, kDisabled };
enum class NavigatorNotice { kNone, kSelected, kScrolled };
enum class NavigatorCursor { kUnchanged, kArrow, kHand };

class NavigatorStrip {
 public:
  static constexpr int kTickMs = 50;
  static constexpr int kStepPixels = 8;

  // `clock` null: the system clock.
  explicit NavigatorStrip(const VQ::Platform::Clock* clock = nullptr);

  // Sets every state field to its default (current -1, both arrows at their ends, no move);
  // the images, arrow sizes, strip size and click offset stay.
  void Init();
  // Computes the strip size from the arrow pictures.
  void SetArrowSizes(IntSize left, IntSize right);

  IntSize thumb_box() const { return thumb_; }
  IntSize current_box() const { return current_box_; }
  int visible_cells() const { return cells_; }
  int middle_cell() const { return cells_ / 2; }
  IntSize strip_size() const { return strip_; }

  // An image of this stored size was appended.
  void ImageAdded(IntSize stored);
  // Ends a move, resets the state and forgets the images.
  void Clear();
  int count() const { return static_cast<int>(sizes_.size()); }
  int current() const { return current_; }
  // False when nothing changes (index equals current); a valid index or -1 becomes current,
  // any other index changes nothing but still asks for a repaint.
  bool SetSelection(int index);

  // Start a move of `steps` images; true when one starts (not at the end, none running).
  // A request during a move only replaces the steps still to run.
  bool ScrollPrevious(int steps);
  bool ScrollNext(int steps);
  bool moving() const { return moving_; }
  int scroll_offset() const { return scroll_offset_; }
  int remaining_steps() const { return remaining_steps_; }
  int click_offset() const { return click_offset_; }

  // The next tick's time has come.
  bool TickDue() const;
  struct Tick {
    bool step_completed = false;
    NavigatorNotice notice = NavigatorNotice::kNone;
    NavigatorCursor cursor = NavigatorCursor::kUnchanged;
  };
  // Runs the next tick of the running move.
  Tick RunTick();

  // Where the strip's top left lies in a window of this size (centred, never negative).
  IntPoint Origin(IntSize window) const;
  IntRect LeftArrowRect(IntSize window) const;
  IntRect RightArrowRect(IntSize window) const;
  // The ordinary cell (not the middle one) at a point that shows an image, or -1.
  int ImageCellAt(IntPoint point, IntSize window) const;
  bool HitLeftArrow(IntPoint point, IntSize window) const {
    return LeftArrowRect(window).Contains(point);
  }
  bool HitRightArrow(IntPoint point, IntSize window) const {
    return RightArrowRect(window).Contains(point);
  }

  struct Mouse {
    bool repaint_arrows = false;
    bool move_started = false;
    NavigatorCursor cursor = NavigatorCursor::kUnchanged;
  };
  Mouse Motion(IntPoint point, IntSize window);  // no button held
  Mouse LeftDown(IntPoint point, IntSize window);
  Mouse LeftUp(IntPoint point, IntSize window);

  ArrowLook LeftLook() const;
  ArrowLook RightLook() const;
  bool left_at_end() const { return left_at_end_; }
  bool right_at_end() const { return right_at_end_; }
  bool left_pressed() const { return left_pressed_; }
  bool right_pressed() const { return right_pressed_; }

  // One image to draw, in strip coordinates; the size differs from the stored one only for
  // the enlarged middle image.
  struct ImageDraw {
    int index = -1;
    IntRect rect;
  };
  struct Plan {
    std::vector<ImageDraw> images;  // in drawing order
    IntRect frame;                  // the current image's frame
  };
  // What a paint draws. Painting makes an unset current 0.
  Plan PaintPlan();

 private:
  bool StartMove(int direction, int steps, std::int64_t at_ms);
  std::int64_t Now() const;

  const VQ::Platform::Clock* clock_;
  IntSize thumb_{40, 40};
  IntSize current_box_{50, 50};
  IntSize frame_{52, 52};
  int cells_ = 7;
  int gap_ = 3;
  int margin_ = 3;
  IntSize left_arrow_, right_arrow_;
  IntSize strip_;
  std::vector<IntSize> sizes_;

  int scroll_offset_ = 0;
  bool moving_ = false;
  std::int64_t next_tick_ms_ = 0;
  bool left_pressed_ = false, left_hover_ = false, left_at_end_ = true;
  bool right_pressed_ = false, right_hover_ = false, right_at_end_ = true;
  int current_ = -1;
  int remaining_steps_ = 0;
  int click_offset_ = 0;
};

}  // namespace VQ::Widgets
