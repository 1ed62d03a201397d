/*
 * Keeps the items of a fold bar stacked without gaps, reading lengths and moving items purely
 * through the view. A fold first changes the item's state there and then recomputes positions,
 * because stack lengths depend on that state. The list of expanded items keeps the order of
 * expansion, from which a caption click with auto-collapse picks what to close. Fold and Restack
 * leave that list alone.
 */
#include "vqwidgets/model/fold_stack.h"

#include <algorithm>

namespace VQ::Widgets {

// Holds the bar frozen for a scope. Restack holds one guard while MoveCollapsedToEnd takes
// another, so freezes must nest in the view. A copy would thaw twice, hence no copying.
class FoldStack::FreezeGuard {
 public:
  explicit FreezeGuard(FoldStackView& view) : view_(view) { view_.FreezeBar(); }
  ~FreezeGuard() { view_.ThawBar(); }
  FreezeGuard(const FreezeGuard&) = delete;
  FreezeGuard& operator=(const FreezeGuard&) = delete;

 private:
  FoldStackView& view_;
};

// Call this before the view counts the new item, since the last counted item is taken as the one
// above.
int FoldStack::PositionForNewItem() const {
  const int count = view_.ItemCount();
  if (count == 0) return 0;
  return view_.ItemStackPosition(count - 1) + view_.ItemStackLength(count - 1);
}

void FoldStack::ItemAdded(int index, bool collapsed) {
  if (!collapsed) expanded_.push_back(index);
}

void FoldStack::RepositionFrom(int index) {
  const int count = view_.ItemCount();
  if (index < 0 || index >= count) return;
  FreezeGuard freeze(view_);
  int y = view_.ItemStackPosition(index);
  for (int j = index + 1; j < count; ++j) {
    y += view_.ItemStackLength(j - 1);
    view_.MoveItem(j, y);
  }
}

void FoldStack::Collapse(int index) {
  if (index < 0 || index >= view_.ItemCount()) return;
  view_.SetItemCollapsed(index, true);
  RepositionFrom(index);
  expanded_.erase(std::remove(expanded_.begin(), expanded_.end(), index), expanded_.end());
}

void FoldStack::Expand(int index) {
  if (index < 0 || index >= view_.ItemCount()) return;
  view_.SetItemCollapsed(index, false);
  RepositionFrom(index);
  expanded_.push_back(index);
}

void FoldStack::CaptionClicked(int index, bool caption_expanded, bool auto_collapse) {
  if (index < 0 || index >= view_.ItemCount()) return;
  if (caption_expanded) {
    Collapse(index);
    return;
  }
  Expand(index);
  if (!auto_collapse) return;
  int sum = 0;
  for (int i = 0; i < view_.ItemCount(); ++i) sum += view_.ItemExtent(i);
  // Each pass removes at least the front entry from the list, so the loop ends. With 300 available
  // and a sum of 380, an oldest panel shrinking from 120 to 20 brings the sum to 280 and stops it.
  while (view_.AvailableLength() < sum) {
    if (expanded_.empty() || expanded_.front() == index) break;
    const int oldest = expanded_.front();
    const int before = view_.ItemExtent(oldest);
    Collapse(oldest);
    sum += view_.ItemExtent(oldest) - before;
  }
}

void FoldStack::Fold(int index, bool collapsed, bool collapsed_to_end) {
  if (index < 0 || index >= view_.ItemCount()) return;
  view_.SetItemCollapsed(index, collapsed);
  Restack(index, collapsed_to_end);
}

void FoldStack::Restack(int index, bool collapsed_to_end) {
  if (!collapsed_to_end) {
    RepositionFrom(index);
    return;
  }
  FreezeGuard freeze(view_);
  int position = 0;
  for (int i = 0; i < view_.ItemCount(); ++i) {
    if (view_.IsItemCollapsed(i)) continue;
    view_.MoveItem(i, position);
    position += view_.ItemStackLength(i);
  }
  MoveCollapsedToEnd();
}

FoldStack::Totals FoldStack::StackTotals() const {
  Totals t;
  for (int i = 0; i < view_.ItemCount(); ++i) {
    const int length = view_.ItemStackLength(i);
    t.total += length;
    (view_.IsItemCollapsed(i) ? t.collapsed : t.expanded) += length;
  }
  return t;
}

FoldStack::Span FoldStack::MoveCollapsedToEnd() {
  const Totals t = StackTotals();
  const int bar = view_.BarLength();
  const bool fits = bar - t.collapsed - t.expanded >= 0;
  // With a bar of 300, 40 collapsed and 200 expanded, the collapsed items start at 260 and the
  // returned span is 200 to 300. With a bar of 220 they start at 200, running past the end.
  int position = fits ? bar - t.collapsed : t.expanded;
  FreezeGuard freeze(view_);
  for (int i = 0; i < view_.ItemCount(); ++i) {
    if (!view_.IsItemCollapsed(i)) continue;
    view_.MoveItem(i, position);
    position += view_.ItemStackLength(i);
  }
  if (!fits) return {};
  return {t.expanded, bar - t.expanded};
}

}  // namespace VQ::Widgets
