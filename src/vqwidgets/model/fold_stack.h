#pragma once
// Stacking rules of the fold panel bars apart from their windows: gapless restacking, the list
// of expanded panels, auto-collapse of the panels expanded longest ago, and the older bar's
// collapsed-to-end layout. Lengths and positions run along the bar (heights and y in a
// vertical bar). The bar implements FoldStackView over its items. GUI thread only.
#include <vector>

namespace VQ::Widgets {

class FoldStackView {
 public:
  virtual ~FoldStackView() = default;
  virtual int ItemCount() const = 0;
  virtual bool IsItemCollapsed(int index) const = 0;
  // Marks the item's caption, redraws its icon area and lays the item out again.
  virtual void SetItemCollapsed(int index, bool collapsed) = 0;
  // The caption's length while collapsed, else the item's laid-out length.
  virtual int ItemStackLength(int index) const = 0;
  virtual int ItemStackPosition(int index) const = 0;
  // The item window's current length along the bar.
  virtual int ItemExtent(int index) const = 0;
  // Moves the item (inside a freeze of it) and stores the position.
  virtual void MoveItem(int index, int position) = 0;
  // Room for the stack: the parent's client length minus the bar's position in it.
  virtual int AvailableLength() const = 0;
  // The bar's own length along the stack.
  virtual int BarLength() const = 0;
  virtual void FreezeBar() = 0;
  virtual void ThawBar() = 0;
};

class FoldStack {
 public:
  explicit FoldStack(FoldStackView& view) : view_(view) {}

  // Position of an item added at the bottom: 0, or right below the last one.
  int PositionForNewItem() const;
  // Records a new item (already moved to PositionForNewItem); an expanded one joins the
  // expanded list.
  void ItemAdded(int index, bool collapsed);

  // Fold from code, with the expanded list kept: collapse removes every entry of the item,
  // expand appends one (also when the item is listed already). Neither starts auto-collapse.
  void Collapse(int index);
  void Expand(int index);
  // Places the items after `index` right below each other.
  void RepositionFrom(int index);

  // A click on an item's caption: collapses an expanded item, else expands it and, with
  // auto-collapse, collapses the panels expanded longest ago until the stack fits or only the
  // clicked one is left (which may then overflow).
  void CaptionClicked(int index, bool caption_expanded, bool auto_collapse);

  // The older bar: fold without any record, then restack from the item.
  void Fold(int index, bool collapsed, bool collapsed_to_end);
  // Without collapsed-to-end, RepositionFrom; with it, the expanded items from 0 in order, then
  // the collapsed ones at the far end.
  void Restack(int index, bool collapsed_to_end);

  struct Totals {
    int total = 0, collapsed = 0, expanded = 0;
  };
  Totals StackTotals() const;
  // Places the collapsed items one after another ending at the bar's end when everything fits
  // (returning the span between the expanded items and the end, to be refreshed), else right
  // after the expanded items (returning an empty span).
  struct Span {
    int start = 0, length = 0;
  };
  Span MoveCollapsedToEnd();

  const std::vector<int>& expanded() const { return expanded_; }

 private:
  class FreezeGuard;

  FoldStackView& view_;
  std::vector<int> expanded_;  // oldest expansion first
};

}  // namespace VQ::Widgets
