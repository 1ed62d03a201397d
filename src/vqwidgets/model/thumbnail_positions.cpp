/*
 * Keeps per-item flags as lists of positions and updates them as items are clicked, inserted or
 * removed. Selection passes through Select, which also moves the anchor and current position;
 * DoSelection builds on it and reports which items to notify and which to repaint. StateOf packs
 * one item's flags into an integer that Restore can apply at another position. DropOrder stands
 * apart and touches none of this state.
 */
#include "vqwidgets/model/thumbnail_positions.h"

#include <algorithm>
#include <functional>

namespace VQ::Widgets {

namespace {

bool Holds(const std::vector<int>& set, int index) {
  return std::find(set.begin(), set.end(), index) != set.end();
}

void Add(std::vector<int>& set, int index) {
  // Lists hold a position once, in the order added rather than sorted.
  if (!Holds(set, index)) set.push_back(index);
}

void Remove(std::vector<int>& set, int index) {
  set.erase(std::remove(set.begin(), set.end(), index), set.end());
}

void AppendOnce(std::vector<int>& list, int index) { Add(list, index); }

}  // namespace

bool ThumbnailPositions::IsSelected(int index) const { return Holds(selection_, index); }
bool ThumbnailPositions::IsTagged(int index) const { return Holds(tagged_, index); }
// Only disabled positions are stored, so a new item counts as enabled without any entry.
bool ThumbnailPositions::IsEnabled(int index) const { return !Holds(disabled_, index); }
bool ThumbnailPositions::IsMarked(int index) const { return Holds(marked_, index); }

void ThumbnailPositions::Select(int index, bool select) {
  if (select) {
    Add(selection_, index);
  } else {
    Remove(selection_, index);
  }
  // Deselecting moves the anchor too, so a later Shift click extends from the item last toggled.
  anchor_ = index;
  current_ = index;
}

void ThumbnailPositions::Tag(int index) { Add(tagged_, index); }

void ThumbnailPositions::SetEnabled(int index, bool enable) {
  if (enable) {
    Remove(disabled_, index);
  } else {
    Add(disabled_, index);
  }
}

void ThumbnailPositions::SetMarked(int index, bool mark) {
  if (mark) {
    Add(marked_, index);
  } else {
    Remove(marked_, index);
  }
}

ThumbnailPositions::Change ThumbnailPositions::DoSelection(int index, int flags, bool multi,
                                                           int count) {
  Change change;
  if (multi && (flags & vqTHUMB_KEY_CTRL)) {
    Select(index, !IsSelected(index));
    change.changed.push_back(index);
  } else if (multi && (flags & vqTHUMB_KEY_SHIFT)) {
    // Copied first because the selection is rebuilt below and Select overwrites the anchor.
    const int anchor = anchor_;
    const std::vector<int> before = selection_;
    selection_.clear();
    // Without a usable anchor, or with the anchor on the clicked item, only that item is selected
    // and it becomes the anchor.
    const bool walk = anchor != -1 && anchor < count && anchor != index;
    if (walk) {
      const int step = index > anchor ? 1 : -1;
      // Stops short of the clicked item, which Select adds last so that it becomes current. Anchor
      // 2 and index 5 add 2, 3 and 4 here, then 5.
      for (int p = anchor; p != index; p += step) {
        Add(selection_, p);
        AppendOnce(change.changed, p);
        change.refresh.push_back(p);
      }
    }
    // Dropped from the range: repainted, not notified.
    for (int p : before) {
      if (!IsSelected(p) && p != index) change.refresh.push_back(p);
    }
    Select(index, true);
    AppendOnce(change.changed, index);
    // Puts the anchor back, so repeated Shift clicks all range from the same item.
    if (walk) anchor_ = anchor;
  } else {
    for (int p : selection_) {
      change.refresh.push_back(p);
      // The clicked item may already be in the old selection; it is still notified only once.
      AppendOnce(change.changed, p);
    }
    selection_.clear();
    Select(index, true);
    AppendOnce(change.changed, index);
  }
  return change;
}

void ThumbnailPositions::Inserted(int position) {
  for (std::vector<int>* set : {&selection_, &tagged_, &disabled_, &marked_}) {
    for (int& p : *set) {
      // The item at the insertion point moves up as well: inserting at 2 turns {2, 5} into {3, 6}.
      if (p >= position) ++p;
    }
  }
}

void ThumbnailPositions::Removed(int index) {
  for (int* p : {&anchor_, &current_, &drop_target_}) {
    if (*p == index) *p = -1;
  }
  for (std::vector<int>* set : {&selection_, &tagged_, &disabled_, &marked_}) {
    // Erasing must precede the shift, or the following item would take this number and be erased
    // with it. Removing 3 from {3, 4} leaves {3}.
    Remove(*set, index);
    for (int& p : *set) {
      if (p > index) --p;
    }
  }
}

std::vector<int> ThumbnailPositions::PrepareDeleteSelection() {
  for (int* p : {&anchor_, &current_, &drop_target_}) {
    if (IsSelected(*p)) *p = -1;
  }
  std::vector<int> order = selection_;
  // Highest first, so deleting one item does not renumber those still to be deleted. The selection
  // itself is left as it is.
  std::sort(order.begin(), order.end(), std::greater<int>());
  return order;
}

void ThumbnailPositions::Clear() {
  selection_.clear();
  tagged_.clear();
  disabled_.clear();
  marked_.clear();
  anchor_ = current_ = drop_target_ = -1;
}

int ThumbnailPositions::StateOf(int index) const {
  int state = 0;
  if (IsSelected(index)) state |= vqTHUMB_STATE_SELECTED;
  if (IsTagged(index)) state |= vqTHUMB_STATE_TAGGED;
  if (IsEnabled(index)) state |= vqTHUMB_STATE_ENABLED;
  if (IsMarked(index)) state |= vqTHUMB_STATE_MARKED;
  return state;
}

void ThumbnailPositions::Restore(int index, int state) {
  if (state & vqTHUMB_STATE_SELECTED) Select(index, true);
  if (state & vqTHUMB_STATE_TAGGED) Tag(index);
  if (state & vqTHUMB_STATE_MARKED) SetMarked(index, true);
  // Restore only adds flags and clears none, so it suits a position that has no entries yet.
  // Selecting also moves the anchor and current position.
  if (!(state & vqTHUMB_STATE_ENABLED)) SetEnabled(index, false);
}

// Returns the old positions in their new order. With 5 items, moving {0, 1} onto 3 gives 2, 3, 0,
// 1, 4, behind the target; moving {3, 4} onto 1 gives 0, 3, 4, 1, 2, ahead of it.
std::vector<int> DropOrder(int count, std::vector<int> selection, int target) {
  std::vector<int> working(static_cast<std::size_t>(std::max(count, 0)));
  for (int k = 0; k < count; ++k) working[k] = k;
  // The index arithmetic below relies on ascending, distinct positions.
  std::sort(selection.begin(), selection.end());
  selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
  int i = 0;
  for (int b : selection) {
    // Positions outside the list and the target itself stay put and are not counted in i.
    if (b < 0 || b >= count || b == target) continue;
    const int size = static_cast<int>(working.size());
    // An item from before the target goes just behind it; its removal then shifts everything back
    // by one, so the same slot serves the next one. Items from after the target need the slot
    // advanced by the number already moved.
    const int insert_at = std::min(b < target ? target + 1 : target + i, size);
    working.insert(working.begin() + insert_at, b);
    // Earlier removals moved a lower entry down by i, while inserting ahead of a higher entry
    // pushed it up by one.
    int remove_at = b < target ? b - i : b + 1;
    if (remove_at < 0 || remove_at > size || remove_at == insert_at || working[remove_at] != b) {
      // The old entry is the other occurrence of b.
      remove_at = -1;
      for (int k = 0; k <= size; ++k) {
        if (k != insert_at && working[k] == b) {
          remove_at = k;
          break;
        }
      }
    }
    if (remove_at >= 0) working.erase(working.begin() + remove_at);
    ++i;
  }
  return working;
}

}  // namespace VQ::Widgets
