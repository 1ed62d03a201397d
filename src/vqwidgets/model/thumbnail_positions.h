#pragma once
// The thumbnail grid's four position sets (selected, tagged, disabled, marked) and its cursor
// positions (anchor, current, pending press, drop target), apart from the window: selection by
// click with modifiers, renumbering when items are inserted or deleted, the states saved across
// a sort, and the order a drop of the selection produces. GUI thread only.
#include <vector>

namespace VQ::Widgets {

// Item states: in the painting flags and in the state an item keeps across a sort.
constexpr int vqTHUMB_STATE_SELECTED = 0x01;
constexpr int vqTHUMB_STATE_TAGGED = 0x02;
constexpr int vqTHUMB_STATE_CTRL_FOCUS = 0x04;   // painting only: the control has the focus
constexpr int vqTHUMB_STATE_DROP_TARGET = 0x08;  // painting only
constexpr int vqTHUMB_STATE_ENABLED = 0x10;
constexpr int vqTHUMB_STATE_MARKED = 0x100;

// Modifier flags of clicks, keys and notifications.
constexpr int vqTHUMB_KEY_SHIFT = 0x01;
constexpr int vqTHUMB_KEY_CTRL = 0x02;
constexpr int vqTHUMB_KEY_ALT = 0x04;

class ThumbnailPositions {
 public:
  // Selected positions in the order they were selected.
  const std::vector<int>& selection() const { return selection_; }
  const std::vector<int>& tagged() const { return tagged_; }
  const std::vector<int>& disabled() const { return disabled_; }
  const std::vector<int>& marked() const { return marked_; }

  bool IsSelected(int index) const;
  bool IsTagged(int index) const;
  bool IsEnabled(int index) const;
  bool IsMarked(int index) const;

  int anchor() const { return anchor_; }
  int current() const { return current_; }
  int pending() const { return pending_; }
  int drop_target() const { return drop_target_; }
  void set_pending(int index) { pending_ = index; }
  void set_drop_target(int index) { drop_target_ = index; }

  // Adds or removes one selected position (never twice); anchor and current become `index`.
  void Select(int index, bool select);
  void Tag(int index);
  void SetEnabled(int index, bool enable);
  void SetMarked(int index, bool mark);

  // A click (or key) on `index` with modifier flags; `multi`: the control allows multi-item
  // selections. `refresh` lists the cells to repaint besides `index` itself; `changed` the
  // positions to notify about, in order (selected or deselected by their state afterwards).
  struct Change {
    std::vector<int> refresh;
    std::vector<int> changed;
  };
  Change DoSelection(int index, int flags, bool multi, int count);

  // An item was inserted at `position`: stored positions at or above it move up.
  void Inserted(int position);
  // The item at `index` was removed: it leaves all four sets, anchor, current and drop target
  // equal to it are cleared, stored positions above it move down.
  void Removed(int index);
  // Before the selection is deleted: anchor, current and drop target that are selected are
  // cleared. Returns the selected positions from the highest down, the order to delete them
  // in so that the positions still to come stay valid.
  std::vector<int> PrepareDeleteSelection();
  // Empties the four sets and clears anchor, current and drop target.
  void Clear();

  // The state flags (selected, tagged, enabled, marked) of a position, and the reverse: the
  // sets take a position back from its saved flags (selection through Select).
  int StateOf(int index) const;
  void Restore(int index, int state);

 private:
  std::vector<int> selection_, tagged_, disabled_, marked_;
  int anchor_ = -1;
  int current_ = -1;
  int pending_ = -1;
  int drop_target_ = -1;
};

// The re-order of a drop: `count` items, the selected positions, and the unselected target
// `target`. Returns the working list: entry k is the position whose item goes to position k.
// Each selected position in ascending order is inserted beside the target and its old entry
// removed; an insertion past the end goes to the end, and when the entry at the removal index
// is not the moved one, the moved position's old entry is removed instead, so the result is
// always a permutation.
std::vector<int> DropOrder(int count, std::vector<int> selection, int target);

}  // namespace VQ::Widgets
