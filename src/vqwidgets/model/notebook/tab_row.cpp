#include "vqwidgets/model/notebook/tab_row.h"

#include <algorithm>
#include <array>

namespace VQ::Widgets {

namespace {

constexpr std::array<vqNBHit, 5> kButtons{vqNBHit::kCloseButton, vqNBHit::kLeftArrow,
                                          vqNBHit::kRightArrow, vqNBHit::kActiveTabClose,
                                          vqNBHit::kTabListButton};

}  // namespace

bool TabRowModel::InsertPage(int index, const wxString& caption, bool select, int image_index) {
  view_.ShowRow();
  const int count = GetPageCount();
  if (index < 0 || index > count) index = count;
  if (records_.empty()) select = true;
  const int old_selection = selection_;
  if (select) {
    PushHistory(selection_);
    selection_ = index;
  }
  // History entries name tabs by index: those at or after the new tab move with their tabs.
  for (int& entry : history_) {
    if (entry >= index) ++entry;
  }
  vqTabRecord record;
  record.caption = caption;
  record.image_index = image_index;
  records_.insert(records_.begin() + index, std::move(record));
  view_.RepaintRow();
  if (old_selection >= 0 && index <= old_selection) {
    selection_ = old_selection + 1;
    ShowSelection(selection_);
  }
  view_.RepaintBar();
  return true;
}

void TabRowModel::SetSelection(int tab) {
  if (!IsValid(tab)) return;
  if (!records_[tab].enabled && GetPageCount() > 1 && !force_selection_) return;
  if (notify_ && !view_.Notify(TabNotification::kChanging, tab, selection_)) return;
  // A handler may have removed tabs.
  if (!IsValid(tab)) return;
  if (tab != selection_) PushHistory(selection_);
  selection_ = tab;
  ShowSelection(tab);
  if (notify_) view_.Notify(TabNotification::kChanged, tab, -1);
}

void TabRowModel::ChangeSelection(int tab) {
  notify_ = false;
  SetSelection(tab);
  notify_ = true;
}

void TabRowModel::DeletePage(int tab) {
  if (!IsValid(tab)) return;
  if (!view_.Notify(TabNotification::kClosing, tab, -1) || !IsValid(tab)) return;
  RemovePageRecord(tab);
  view_.RepaintBar();
  view_.Notify(TabNotification::kClosed, tab, -1);
}

bool TabRowModel::RemovePage(int tab) {
  if (!IsValid(tab)) return false;
  if (!view_.Notify(TabNotification::kClosing, tab, -1) || !IsValid(tab)) return false;
  RemovePageRecord(tab);
  view_.Notify(TabNotification::kClosed, tab, -1);
  return true;
}

bool TabRowModel::DeleteAllPages() {
  if (records_.empty()) return false;
  selection_ = -1;
  history_.clear();
  first_visible_ = 0;
  records_.clear();
  view_.ClearRow();
  return true;
}

void TabRowModel::RemovePageRecord(int tab) {
  RemoveFromHistory(tab);
  if (tab < selection_) {
    --selection_;
  } else if (tab == selection_) {
    selection_ = history_.empty() ? -1 : history_.front();
    // The new selection leaves the history; no tab went away, so nothing is renumbered.
    history_.erase(std::remove(history_.begin(), history_.end(), selection_), history_.end());
  }
  records_.erase(records_.begin() + tab);
  const int count = GetPageCount();
  if (selection_ >= count) selection_ = count - 1;
  if (selection_ == -1 && count > 0) selection_ = 0;
  // A row scrolled past its last tab would hide itself although tabs remain.
  if (count > 0 && first_visible_ >= count) first_visible_ = count - 1;
  if (force_selection_) {
    SetSelection(selection_);
    force_selection_ = false;
  }
  if (records_.empty()) view_.ClearRow();
}

void TabRowModel::PushHistory(int tab) {
  if (tab == -1) return;
  history_.erase(std::remove(history_.begin(), history_.end(), tab), history_.end());
  history_.insert(history_.begin(), tab);
}

void TabRowModel::RemoveFromHistory(int tab) {
  history_.erase(std::remove(history_.begin(), history_.end(), tab), history_.end());
  // Always renumbered, also for a tab that was never selected: a stale entry would later
  // select a wrong tab or one past the end.
  for (int& entry : history_) {
    if (entry > tab) --entry;
  }
}

void TabRowModel::SelectTab(int tab) {
  SetSelection(tab);
  // A refused or vetoed tab is neither scrolled to nor entered into the history.
  if (tab == selection_) ShowSelection(tab);
}

void TabRowModel::SelectAdjacentPage(bool forward) {
  if (selection_ == -1) return;
  const int count = GetPageCount();
  int tab;
  if (forward) {
    tab = selection_ + 1 >= count ? 0 : selection_ + 1;
  } else {
    tab = selection_ == 0 ? count - 1 : selection_ - 1;
  }
  SelectTab(tab);
}

bool TabRowModel::SetPageText(int tab, const wxString& text) {
  if (!IsValid(tab)) return false;
  records_[tab].caption = text;
  return true;
}

void TabRowModel::SetPageImageIndex(int tab, int image_index) {
  if (!IsValid(tab)) return;
  records_[tab].image_index = image_index;
  view_.RepaintRow();
}

int TabRowModel::GetPageImageIndex(int tab) const {
  return IsValid(tab) ? records_[tab].image_index : -1;
}

void TabRowModel::EnablePage(int tab, bool enabled) {
  if (!IsValid(tab)) return;
  records_[tab].enabled = enabled;
  view_.RepaintRow();
}

bool TabRowModel::IsPageEnabled(int tab) const { return IsValid(tab) ? records_[tab].enabled : true; }

bool TabRowModel::IsPageHighlighted(int tab) const {
  return std::find(highlighted_.begin(), highlighted_.end(), tab) != highlighted_.end();
}

bool TabRowModel::IsPageOnScreen(int tab) const {
  return first_visible_ <= tab && tab <= GetLastDrawnTab();
}

int TabRowModel::GetLastDrawnTab() const {
  if (first_visible_ < 0) return -1;
  for (int i = first_visible_; i < GetPageCount(); ++i) {
    if (!records_[i].IsDrawn()) return i - 1;
  }
  return GetPageCount() - 1;
}

int TabRowModel::GetDrawnTabCount() const {
  int n = 0;
  for (int i = std::max(first_visible_, 0); i < GetPageCount() && records_[i].IsDrawn(); ++i) ++n;
  return n;
}

bool TabRowModel::FitsFromFirstVisible(int tab) {
  if (tab < first_visible_) return false;
  return tab - first_visible_ < view_.FittingTabCount(first_visible_);
}

void TabRowModel::ShowSelection(int tab) {
  if (tab >= 0 && !IsPageOnScreen(tab) && !FitsFromFirstVisible(tab)) {
    if (tab < first_visible_) {
      first_visible_ = tab;
    } else {
      while (first_visible_ < tab) {
        ++first_visible_;
        if (FitsFromFirstVisible(tab)) break;
      }
    }
  }
  PushHistory(tab);
  view_.RepaintRow();
}

void TabRowModel::Resized() {
  const int selection = selection_, first = first_visible_;
  int i = 0;
  for (; i < first; ++i) {
    if (view_.FittingTabCount(i) > selection - i) break;
  }
  first_visible_ = i;
  view_.RepaintRow();
}

void TabRowModel::StyleChanged() {
  for (vqTabRecord& r : records_) r.position = {-1, -1};
  ChangeSelection(selection_);
}

void TabRowModel::MovePage(int from, int to) {
  if (from == to || !IsValid(from) || to < 0) return;
  const int count = GetPageCount();
  const int target = std::min(to >= count ? to - 1 : to, count - 1);
  view_.FreezeBar();
  vqTabRecord copy = records_[from];
  records_.erase(records_.begin() + from);
  records_.insert(records_.begin() + target, std::move(copy));
  selection_ = target;
  history_.clear();
  ShowSelection(target);
  view_.ThawBar();
}

void TabRowModel::ScrollLeft() {
  if (first_visible_ <= 0 || left_ != vqNBButtonState::kPressed) return;
  left_ = vqNBButtonState::kHover;
  first_visible_ = std::max(first_visible_ - 1, 0);
  view_.RepaintRow();
}

void TabRowModel::ScrollRight() {
  if (first_visible_ >= GetPageCount() - 1 || right_ != vqNBButtonState::kPressed) return;
  right_ = vqNBButtonState::kHover;
  if (!records_.back().IsDrawn()) {
    ++first_visible_;
    view_.RepaintRow();
  }
}

vqNBHit TabRowModel::HitTest(TabPoint p, int* tab, vqTabRecord* record) const {
  if (tab) *tab = -1;
  if (records_.empty()) return vqNBHit::kNothing;
  const long style = view_.BarStyle();
  const int w = view_.ClientWidth();
  if (ButtonHitSquare(CloseButtonX(style, w)).Contains(p)) {
    return (style & vqNB_HIDE_CLOSE_BUTTON) ? vqNBHit::kNothing : vqNBHit::kCloseButton;
  }
  const bool on_right = ButtonHitSquare(RightArrowX(style, w)).Contains(p);
  if ((style & vqNB_TAB_LIST_BUTTON) && on_right) return vqNBHit::kTabListButton;
  if (on_right) return (style & vqNB_HIDE_ARROWS) ? vqNBHit::kNothing : vqNBHit::kRightArrow;
  if (ButtonHitSquare(LeftArrowX(style, w)).Contains(p)) {
    return (style & vqNB_HIDE_ARROWS) ? vqNBHit::kNothing : vqNBHit::kLeftArrow;
  }
  const auto answer = [&](int i, vqNBHit hit) {
    if (tab) *tab = i;
    if (record) *record = records_[i];
    return hit;
  };
  // Only tabs drawn by the slanted style have shapes.
  const bool by_shape = StyleOf(style) == TabStyle::kVC8;
  int remembered = -1;
  for (int i = std::max(first_visible_, 0); i < GetPageCount(); ++i) {
    const vqTabRecord& r = records_[i];
    if (!r.IsDrawn()) continue;
    if ((style & vqNB_CLOSE_ON_ACTIVE_TAB) && i == selection_ && r.close_rect.Contains(p)) {
      return answer(i, vqNBHit::kActiveTabClose);
    }
    if (by_shape) {
      // Of overlapping tabs the later one wins, and the selected one (painted on top) always.
      if (PolygonContains(r.shape, p)) {
        if (i == selection_ || remembered != -1) return answer(i, vqNBHit::kTab);
        remembered = i;
      }
    } else if (r.Rect().Contains(p)) {
      return answer(i, vqNBHit::kTab);
    }
  }
  if (remembered != -1) return answer(remembered, vqNBHit::kTab);
  return vqNBHit::kNothing;
}

void TabRowModel::Reset() {
  for (vqNBHit b : kButtons) SetButtonState(b, vqNBButtonState::kNormal);
  hover_flag_ = 2;
}

bool TabRowModel::OnLeftDown(TabPoint p) {
  Reset();
  int tab = -1;
  const vqNBHit hit = HitTest(p, &tab);
  pressed_ = hit;
  if (hit == vqNBHit::kTab) {
    if (tab != selection_ && records_[tab].enabled) SelectTab(tab);
  } else if (hit != vqNBHit::kNothing) {
    SetButtonState(hit, vqNBButtonState::kPressed);
    view_.RepaintButton(hit);
  }
  return false;
}

bool TabRowModel::OnLeftUp(TabPoint p) {
  pressed_ = vqNBHit::kNothing;
  switch (HitTest(p)) {
    case vqNBHit::kCloseButton:
      if (close_ == vqNBButtonState::kPressed) {
        close_ = vqNBButtonState::kHover;
        DeletePage(selection_);
      }
      break;
    case vqNBHit::kActiveTabClose:
      if (active_close_ == vqNBButtonState::kPressed) {
        active_close_ = vqNBButtonState::kHover;
        DeletePage(selection_);
      }
      break;
    case vqNBHit::kLeftArrow:
      ScrollLeft();
      break;
    case vqNBHit::kRightArrow:
      ScrollRight();
      break;
    case vqNBHit::kTabListButton:
      if (tab_list_ == vqNBButtonState::kPressed) {
        tab_list_ = vqNBButtonState::kNormal;
        view_.RepaintButton(vqNBHit::kTabListButton);
        view_.ShowTabListMenu();
      }
      break;
    case vqNBHit::kTab:
    case vqNBHit::kNothing:
      break;
  }
  return true;
}

bool TabRowModel::OnMouseMove(TabPoint p, bool left_down, bool dragging) {
  if (records_.empty()) return true;
  const int old_hovered = hovered_tab_;
  std::array<vqNBButtonState, kButtons.size()> old_states;
  for (std::size_t i = 0; i < kButtons.size(); ++i) old_states[i] = ButtonState(kButtons[i]);
  Reset();
  int tab = -1;
  const vqNBHit hit = HitTest(p, &tab);
  if (hit == vqNBHit::kTab) {
    view_.SetNoEntryCursor(!records_[tab].enabled);
    if (dragging && !HasStyle(vqNB_NO_TAB_DRAG)) view_.DragTab(tab);
    // The drop may have moved or removed tabs.
    if (HasStyle(vqNB_HOVER_HIGHLIGHT) && IsValid(tab)) {
      hover_flag_ = 1;
      hovered_tab_ = tab;
    }
  } else {
    view_.SetNoEntryCursor(false);
    if (hit != vqNBHit::kNothing) {
      SetButtonState(hit, left_down ? (pressed_ == hit ? vqNBButtonState::kPressed
                                                       : vqNBButtonState::kNormal)
                                    : vqNBButtonState::kHover);
    }
  }
  if (hover_flag_ != 1) hovered_tab_ = -1;
  if (hovered_tab_ != old_hovered) {
    view_.RepaintRow();
  } else {
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
      if (ButtonState(kButtons[i]) != old_states[i]) view_.RepaintButton(kButtons[i]);
    }
  }
  return true;
}

bool TabRowModel::OnMouseLeave() {
  for (vqNBHit b : kButtons) SetButtonState(b, vqNBButtonState::kNormal);
  if (hovered_tab_ != -1) {
    hovered_tab_ = -1;
    view_.RepaintRow();
  }
  hover_flag_ = 2;
  view_.RepaintButton(vqNBHit::kCloseButton);
  view_.RepaintButton(vqNBHit::kLeftArrow);
  view_.RepaintButton(vqNBHit::kRightArrow);
  if (selection_ != -1 && IsPageOnScreen(selection_)) view_.RepaintButton(vqNBHit::kActiveTabClose);
  return true;
}

bool TabRowModel::OnMouseEnter() {
  Reset();
  return true;
}

bool TabRowModel::OnLeftDClick(TabPoint p) {
  int tab = -1;
  switch (HitTest(p, &tab)) {
    case vqNBHit::kTab:
      if (HasStyle(vqNB_DOUBLE_CLICK_CLOSES)) DeletePage(tab);
      return false;
    case vqNBHit::kCloseButton:
      OnLeftDown(p);
      return false;
    case vqNBHit::kLeftArrow:
      ScrollLeft();
      return false;
    case vqNBHit::kRightArrow:
      ScrollRight();
      return false;
    case vqNBHit::kActiveTabClose:
    case vqNBHit::kTabListButton:
    case vqNBHit::kNothing:
      break;
  }
  return true;
}

bool TabRowModel::OnRightDown(TabPoint p) {
  int tab = -1;
  const vqNBHit hit = HitTest(p, &tab);
  if ((hit == vqNBHit::kTab || hit == vqNBHit::kActiveTabClose) && records_[tab].enabled) {
    if (tab != selection_) SelectTab(tab);
    view_.Notify(TabNotification::kContextMenu, tab, selection_);
  }
  return false;
}

bool TabRowModel::OnMiddleDown(TabPoint p) {
  if (HasStyle(vqNB_MIDDLE_CLICK_CLOSES)) {
    int tab = -1;
    if (HitTest(p, &tab) == vqNBHit::kTab) DeletePage(tab);
  }
  return true;
}

vqNBButtonState TabRowModel::ButtonState(vqNBHit button) const {
  switch (button) {
    case vqNBHit::kCloseButton:
      return close_;
    case vqNBHit::kLeftArrow:
      return left_;
    case vqNBHit::kRightArrow:
      return right_;
    case vqNBHit::kActiveTabClose:
      return active_close_;
    case vqNBHit::kTabListButton:
      return tab_list_;
    case vqNBHit::kTab:
    case vqNBHit::kNothing:
      break;
  }
  return vqNBButtonState::kNormal;
}

void TabRowModel::SetButtonState(vqNBHit button, vqNBButtonState state) {
  switch (button) {
    case vqNBHit::kCloseButton:
      close_ = state;
      break;
    case vqNBHit::kLeftArrow:
      left_ = state;
      break;
    case vqNBHit::kRightArrow:
      right_ = state;
      break;
    case vqNBHit::kActiveTabClose:
      active_close_ = state;
      break;
    case vqNBHit::kTabListButton:
      tab_list_ = state;
      break;
    case vqNBHit::kTab:
    case vqNBHit::kNothing:
      break;
  }
}

TabDropResult TabRowModel::DropTab(TabPoint point, TabRowModel& source, int tab,
                                   const std::function<int(int)>& adopt_image) {
  if (!source.IsValid(tab)) return TabDropResult::kNone;
  if (!source.IsPageEnabled(tab)) return TabDropResult::kCancel;
  int under = -1;
  const vqNBHit where = HitTest(point, &under);
  if (&source == this) {
    if (where == vqNBHit::kTab) MovePage(tab, under);
    return TabDropResult::kMove;
  }
  if (!HasStyle(vqNB_ACCEPT_FOREIGN_TABS)) return TabDropResult::kMove;
  const wxString caption = source.GetPageText(tab);
  const int source_image = source.GetPageImageIndex(tab);
  // A source that refuses to let the tab go keeps it, and nothing arrives here: otherwise the
  // tab would exist twice.
  if (!source.RemovePage(tab)) return TabDropResult::kNone;
  source.view_.RepaintRow();
  const int image = (adopt_image && source_image != -1) ? adopt_image(source_image) : -1;
  InsertPage(under < 0 ? GetPageCount() : under, caption, true, image);
  return TabDropResult::kMove;
}

}  // namespace VQ::Widgets
