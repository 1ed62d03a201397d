#pragma once
// The notebook bar's tab row apart from its window: tab records, the selection with its
// history and vetoable notifications, the scroll position, the hit test and the mouse rules
// of the buttons, hover and drag. The window (vqTabContainer) implements TabRowView: it reads
// the bar's style, asks its renderer how many tabs fit, sends the notifications and paints.
// GUI thread only.
#include <wx/string.h>

#include <functional>
#include <optional>
#include <vector>

#include "vqwidgets/model/caption_geometry.h"
#include "vqwidgets/model/notebook/notebook_style.h"
#include "vqwidgets/model/notebook/tab_geometry.h"

namespace VQ::Widgets {

// One tab. The renderer writes position, size, shape and close rectangle of every tab it
// draws and sets the position of every other tab to (-1, -1); visibility, scrolling and the
// hit test rely on exactly that. Records are copied whole when tabs move.
struct vqTabRecord {
  wxString caption;
  TabPoint position{-1, -1};
  TabPoint size{-1, -1};  // width, height
  std::vector<TabPoint> shape;  // outline as last drawn (VC8 tabs; hit-tested odd-even)
  int angle = 0;                // degrees
  int image_index = -1;
  bool enabled = true;
  TabRect close_rect;  // the active tab's close button as last drawn
  std::optional<Rgb> colour;

  bool IsDrawn() const { return !(position.x == -1 && position.y == -1); }
  TabRect Rect() const { return {position.x, position.y, size.x, size.y}; }
};

enum class TabNotification { kChanging, kChanged, kClosing, kClosed, kContextMenu };

class TabRowView {
 public:
  virtual ~TabRowView() = default;
  // The bar's window style, read afresh.
  virtual long BarStyle() const = 0;
  virtual int ClientWidth() const = 0;
  // How many tabs the renderer fits when drawing starts at `first`.
  virtual int FittingTabCount(int first) = 0;
  // Processes a notification through the bar's handler at once; false when vetoed.
  virtual bool Notify(TabNotification kind, int selection, int old_selection) = 0;
  virtual void RepaintRow() = 0;
  virtual void RepaintBar() = 0;
  // One button, from the background saved at the last full paint.
  virtual void RepaintButton(vqNBHit button) = 0;
  virtual void ShowRow() = 0;
  // Clears the row's client area (no tab remains).
  virtual void ClearRow() = 0;
  virtual void FreezeBar() = 0;
  virtual void ThawBar() = 0;
  // The no-entry cursor over a disabled tab, the normal one elsewhere.
  virtual void SetNoEntryCursor(bool no_entry) = 0;
  // Runs a drag of the tab and returns when it has ended.
  virtual void DragTab(int tab) = 0;
  virtual void ShowTabListMenu() = 0;
};

// What a drop answers, as the drag-and-drop code reports it.
enum class TabDropResult { kNone, kCancel, kMove };

class TabRowModel {
 public:
  explicit TabRowModel(TabRowView& view) : view_(view) {}
  TabRowModel(const TabRowModel&) = delete;
  TabRowModel& operator=(const TabRowModel&) = delete;

  // Records and state.
  int GetPageCount() const { return static_cast<int>(records_.size()); }
  bool IsValid(int tab) const { return tab >= 0 && tab < GetPageCount(); }
  const vqTabRecord& Record(int tab) const { return records_[tab]; }
  vqTabRecord& Record(int tab) { return records_[tab]; }
  int GetSelection() const { return selection_; }
  int GetFirstVisible() const { return first_visible_; }
  void SetFirstVisible(int tab) { first_visible_ = tab; }
  // Most recent first, without duplicates.
  const std::vector<int>& History() const { return history_; }
  bool IsNotifying() const { return notify_; }
  bool IsForcingSelection() const { return force_selection_; }
  // While set, SetSelection may select a disabled tab; a removal clears it.
  void ForceSelection(bool force) { force_selection_ = force; }

  // The bar's operations (with notifications).
  bool AddPage(const wxString& caption) {
    return InsertPage(GetPageCount() + 1, caption, false, -1);
  }
  // The index is clamped to the count; the first tab is always selected; a tab inserted at or
  // before the selected one shifts it without taking the selection.
  bool InsertPage(int index, const wxString& caption, bool select, int image_index);
  // Changing (vetoable) and changed notifications when notifying, also for the selected tab.
  void SetSelection(int tab);
  void ChangeSelection(int tab);
  void DeletePage(int tab);
  bool RemovePage(int tab);
  // False when there are no tabs; no notification.
  bool DeleteAllPages();

  // The row's operations.
  // The bar's SetSelection, then the tab brought into view when it became the selection.
  void SelectTab(int tab);
  void SelectAdjacentPage(bool forward);
  wxString GetPageText(int tab) const { return records_[tab].caption; }
  bool SetPageText(int tab, const wxString& text);
  void SetPageImageIndex(int tab, int image_index);
  int GetPageImageIndex(int tab) const;
  void EnablePage(int tab, bool enabled);
  bool IsPageEnabled(int tab) const;
  void SetHighlightedPages(std::vector<int> tabs) { highlighted_ = std::move(tabs); }
  void ClearHighlightedPages() { highlighted_.clear(); }
  bool IsPageHighlighted(int tab) const;

  bool IsPageOnScreen(int tab) const;
  int GetLastDrawnTab() const;
  bool CanScrollLeft() const { return first_visible_ > 0; }
  int GetDrawnTabCount() const;
  bool FitsFromFirstVisible(int tab);
  void ShowSelection(int tab);
  // After a resize: scrolls back to the left as far as the selection still fits.
  void Resized();
  // The drawn positions belong to the previous style: every tab counts as undrawn until the
  // next paint, so that bringing the selection into view asks the new style's fitting rule.
  void StyleChanged();
  // Moves a record; it becomes the selection (history restarted), without notification.
  void MovePage(int from, int to);
  void ScrollLeft();
  void ScrollRight();

  // What the point lies on; `tab` (-1 for none) and `record` receive the tab hit.
  vqNBHit HitTest(TabPoint point, int* tab = nullptr, vqTabRecord* record = nullptr) const;

  // Mouse input; each answers whether the event is passed on.
  bool OnLeftDown(TabPoint point);
  bool OnLeftUp(TabPoint point);
  // `dragging`: a motion with a mouse button held.
  bool OnMouseMove(TabPoint point, bool left_down, bool dragging);
  bool OnMouseLeave();
  bool OnMouseEnter();
  bool OnLeftDClick(TabPoint point);
  bool OnRightDown(TabPoint point);
  bool OnMiddleDown(TabPoint point);
  void OnTabListMenu(int id) { SetSelection(id); }

  vqNBButtonState ButtonState(vqNBHit button) const;
  void SetButtonState(vqNBHit button, vqNBButtonState state);
  vqNBHit PressedPart() const { return pressed_; }
  // 1 while a tab is hovered (with the hover-highlight style), else 2.
  int HoverFlag() const { return hover_flag_; }
  int HoveredTab() const { return hovered_tab_; }

  // A tab of `source` (this row itself, or a row of another bar) dropped at `point`: moved
  // within a bar onto the tab under the point; from another bar (with the accept style)
  // removed there and inserted selected before the tab under the point, or appended.
  // `adopt_image` gets the source tab's image index, copies that image into this row's image
  // list and answers its index there (-1 when either row has no image list or the tab no
  // image). A disabled tab is cancelled; an index that is no tab of the source is refused.
  TabDropResult DropTab(TabPoint point, TabRowModel& source, int tab,
                        const std::function<int(int)>& adopt_image);

 private:
  void PushHistory(int tab);
  void RemoveFromHistory(int tab);
  void RemovePageRecord(int tab);
  bool HasStyle(long bits) const { return (view_.BarStyle() & bits) != 0; }
  void Reset();

  TabRowView& view_;
  std::vector<vqTabRecord> records_;
  int selection_ = -1;
  int first_visible_ = 0;
  std::vector<int> history_;
  std::vector<int> highlighted_;
  bool notify_ = true;
  bool force_selection_ = false;
  vqNBButtonState close_ = vqNBButtonState::kNormal;
  vqNBButtonState left_ = vqNBButtonState::kNormal;
  vqNBButtonState right_ = vqNBButtonState::kNormal;
  vqNBButtonState active_close_ = vqNBButtonState::kNormal;
  vqNBButtonState tab_list_ = vqNBButtonState::kNormal;
  vqNBHit pressed_ = vqNBHit::kNothing;
  int hover_flag_ = 2;
  int hovered_tab_ = -1;
};

}  // namespace VQ::Widgets
