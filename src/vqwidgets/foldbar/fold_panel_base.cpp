/*
 * Holds the window side of folding, while stack_ works on item indices through the FoldStackView
 * overrides. A caption keeps the collapsed flag, an item derives its length from that flag and its
 * children, and the bar reports lengths and carries out moves. Resizing an item leaves its
 * neighbours where they are; closing the gap takes separate MoveItem calls. CreateBar has to come
 * before the first item, since it makes the inner panel and the icon list that items and captions
 * use.
 */
#include "vqwidgets/foldbar/fold_panel_base.h"

#include <wx/dcclient.h>
#include <wx/imaglist.h>
#include <wx/wupdlock.h>

#include <algorithm>

#include "vqwidgets/guard.h"
#include "vqwidgets/images/named_images.h"
#include "vqwidgets/widget_ids.h"

namespace VQ::Widgets {

namespace {

Rgb ToRgb(const wxColour& c) {
  // A colour that was never set is not Ok and becomes a default Rgb, so Colours can fill all four
  // slots from a partial style.
  if (!c.IsOk()) return {};
  return {c.Red(), c.Green(), c.Blue()};
}

}  // namespace

// ---- CaptionBarBase

wxBEGIN_EVENT_TABLE(CaptionBarBase, wxWindow)
  EVT_PAINT(CaptionBarBase::OnPaint)
  EVT_CHAR(CaptionBarBase::OnChar)
wxEND_EVENT_TABLE()

bool CaptionBarBase::CreateCaption(wxWindow* parent, const wxString& caption,
                                   wxImageList* icons) {
  if (!wxWindow::Create(parent, wxID_ANY, wxPoint(0, 0), wxDefaultSize, wxNO_BORDER,
                        kFoldPanelName)) {
    return false;
  }
  caption_ = caption;
  icons_ = icons;
  // A null or empty list leaves the default icon size of 16 by 16.
  if (icons_ && icons_->GetImageCount() > 0) icons_->GetSize(0, icon_width_, icon_height_);
  return true;
}

// Changes the flag and the icon but no size; ShowCollapsed follows it with ResizePanel to shrink
// the item.
void CaptionBarBase::MarkCollapsed() {
  collapsed_ = true;
  RedrawIconArea();
}

void CaptionBarBase::MarkExpanded() {
  collapsed_ = false;
  RedrawIconArea();
}

void CaptionBarBase::SetCaptionText(const wxString& caption) {
  caption_ = caption;
  Refresh();
}

CaptionColours CaptionBarBase::Colours() const {
  return {ToRgb(style_.GetFirstColour()), ToRgb(style_.GetSecondColour()),
          ToRgb(style_.GetThirdColour()), ToRgb(style_.GetFourthColour())};
}

void CaptionBarBase::PaintFills(wxDC& dc, const Fills& fills) {
  // With a transparent pen the rectangles get no outline, so neighbouring fills meet without a
  // line between them.
  dc.SetPen(*wxTRANSPARENT_PEN);
  for (const FillRect& f : fills) {
    dc.SetBrush(wxBrush(wxColour(f.colour.red, f.colour.green, f.colour.blue)));
    dc.DrawRectangle(f.rect.x, f.rect.y, f.rect.width, f.rect.height);
  }
  // The null brush and pen select the last ones out of the DC and restore its original objects.
  dc.SetBrush(wxNullBrush);
  dc.SetPen(wxNullPen);
}

bool CaptionBarBase::DrawFoldIcon(wxDC& dc, int x, int y) const {
  if (!icons_ || icons_->GetImageCount() < 2) return false;
  icons_->Draw(collapsed_ ? 1 : 0, dc, x, y, wxIMAGELIST_DRAW_TRANSPARENT);
  return true;
}

void CaptionBarBase::OnPaint(wxPaintEvent&) {
  Guarded("CaptionBarBase::OnPaint", [&] {
    // A paint handler must create a wxPaintDC even if nothing is drawn; on Windows the area would
    // otherwise stay invalid and be painted again and again.
    wxPaintDC dc(this);
    Render(dc);
  });
}

// ---- FoldPanelItemBase

wxBEGIN_EVENT_TABLE(FoldPanelItemBase, wxPanel)
  EVT_PAINT(FoldPanelItemBase::OnPaint)
wxEND_EVENT_TABLE()

bool FoldPanelItemBase::CreateItem(wxWindow* parent) {
  return wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                         wxTAB_TRAVERSAL | wxNO_BORDER, kFoldPanelName);
}

void FoldPanelItemBase::AttachCaption(CaptionBarBase* caption, bool collapsed) {
  caption_ = caption;
  if (collapsed) caption_->MarkCollapsed();
  // Windows start right below the caption, so its size must be final by now: AppendEntry counts on
  // from this value.
  panel_length_ = next_window_position_ = CaptionLength();
}

int FoldPanelItemBase::CaptionLength() const {
  if (!caption_) return 0;
  const wxSize size = caption_->GetSize();
  return IsVertical() ? size.y : size.x;
}

int FoldPanelItemBase::StackLength() const {
  return IsCollapsed() ? CaptionLength() : panel_length_;
}

// The returned length lets a caller place the next item at `position` plus that length.
int FoldPanelItemBase::MoveTo(int position) {
  {
    wxWindowUpdateLocker freeze(this);
    const wxPoint at = GetPosition();
    if (IsVertical()) {
      Move(at.x, position);
    } else {
      Move(position, at.y);
    }
    item_position_ = position;
  }
  return StackLength();
}

// Takes the furthest edge, not a sum. A caption of height 24 and a window at y 32 with height 50
// give 82. The caption counts as a child too, and IsShown asks for a child's own flag, so a hidden
// parent does not change the result.
int FoldPanelItemBase::BestLength() const {
  int best = 0;
  for (const wxWindow* child : GetChildren()) {
    if (!child->IsShown()) continue;
    const wxRect r = child->GetRect();
    best = std::max(best, IsVertical() ? r.y + r.height : r.x + r.width);
  }
  return best;
}

void FoldPanelItemBase::ResizePanel() {
  if (!caption_) return;
  wxWindowUpdateLocker freeze(this);
  int length;
  if (IsCollapsed()) {
    // This overwrites the expanded length, which is why unfolding has to measure the children
    // again instead of reusing panel_length_.
    length = panel_length_ = CaptionLength();
  } else {
    length = panel_length_ = BestLength();
  }
  const bool vertical = IsVertical();
  // For an item in the bar the parent is the inner panel, so that panel must already have its new
  // size.
  const wxSize parent = GetParent() ? GetParent()->GetSize() : GetSize();
  const int across = vertical ? parent.x : parent.y;
  const wxSize caption = caption_->GetSize();
  if (vertical) {
    // The caption is stretched across the bar but keeps its own length along it.
    caption_->SetSize(across, caption.y);
    SetSize(across, length);
  } else {
    caption_->SetSize(caption.x, across);
    SetSize(length, across);
  }
  for (auto& entry : entries_) entry->FitWidth(across, vertical);
}

void FoldPanelItemBase::ShowCollapsed() {
  if (!caption_) return;
  caption_->MarkCollapsed();
  ResizePanel();
}

void FoldPanelItemBase::ShowExpanded() {
  if (!caption_) return;
  // The flag goes first because ResizePanel chooses the length by it.
  caption_->MarkExpanded();
  ResizePanel();
}

void FoldPanelItemBase::AppendEntry(wxWindow* window, int flags, int left, int right,
                                    int vertical) {
  auto entry = std::make_unique<FoldWindowEntry>();
  entry->window = window;
  entry->flags = flags;
  entry->left_spacing = left;
  entry->right_spacing = right;
  entry->vertical_spacing = vertical;
  // With the next position at 24, spacing 8 and a window 50 high, the window goes to y 32.
  // GetWindowLength then adds 50 + 8, so the next position is 82, the window's lower edge, and
  // another window would start at 90.
  const int along = next_window_position_ + vertical;
  if (IsVertical()) {
    window->Move(left, along);
  } else {
    window->Move(along, left);
  }
  next_window_position_ += entry->GetWindowLength(IsVertical());
  entries_.push_back(std::move(entry));
  // Runs after the entry is stored, so that the new window is fitted across the bar with the
  // others.
  ResizePanel();
}

// Draws separators alone, since windows are children that paint themselves. A line's place is its
// stored position plus its spacing.
void FoldPanelItemBase::Render(wxDC& dc) {
  const bool vertical = IsVertical();
  for (const auto& e : entries_) {
    if (e->kind != FoldWindowEntry::kSeparator) continue;
    dc.SetPen(wxPen(e->separator_colour, 1, wxPENSTYLE_SOLID));
    const int along = e->line_position + e->vertical_spacing;
    if (vertical) {
      dc.DrawLine(e->left_spacing, along, e->left_spacing + e->line_length, along);
    } else {
      dc.DrawLine(along, e->left_spacing, along, e->left_spacing + e->line_length);
    }
  }
}

void FoldPanelItemBase::OnPaint(wxPaintEvent&) {
  Guarded("FoldPanelItemBase::OnPaint", [&] {
    wxPaintDC dc(this);
    Render(dc);
  });
}

// ---- FoldPanelBarBase

FoldPanelBarBase::~FoldPanelBarBase() {
  // The captions draw from the icon list: they go first.
  DestroyChildren();
  // Still null if the bar was never created, in which case delete does nothing.
  delete icons_;
}

bool FoldPanelBarBase::CreateBar(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                 const wxSize& size, long style, long extra_style) {
  bar_extra_style_ = extra_style;
  if (!wxPanel::Create(parent, id, position, size, style, kFoldPanelName)) return false;
  // This geometry lasts until a size event reaches FitInnerPanel, which puts the panel at (0, 0)
  // and fills the bar.
  inner_ = new wxPanel(this, wxID_ANY, position, size, wxTAB_TRAVERSAL | wxNO_BORDER,
                       kFoldPanelName);
  icons_ = new wxImageList(16, 16, true, 1);
  // The order matters: DrawFoldIcon takes picture 0 for expanded and 1 for collapsed.
  icons_->Add(NamedBitmap(kImageFoldExpanded));
  icons_->Add(NamedBitmap(kImageFoldCollapsed));
  // Set last, so that a size event arriving during creation does not make FitInnerPanel use a null
  // inner_.
  control_created_ = true;
  return true;
}

int FoldPanelBarBase::IndexOf(const FoldPanelItemBase* item) const {
  const auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void FoldPanelBarBase::RelayoutAll() {
  for (FoldPanelItemBase* item : items_) item->ResizePanel();
}

void FoldPanelBarBase::AddItem(FoldPanelItemBase* item, bool collapsed) {
  // Asked before the item joins items_, so the answer depends on the earlier items alone.
  const int position = stack_.PositionForNewItem();
  items_.push_back(item);
  item->MoveTo(position);
  stack_.ItemAdded(static_cast<int>(items_.size()) - 1, collapsed);
}

bool FoldPanelBarBase::FitInnerPanel(wxSizeEvent& event) {
  if (!control_created_) {
    event.Skip();
    return false;
  }
  const wxSize size = GetSize();
  inner_->SetSize(0, 0, size.x, size.y);
  return true;
}

// Here and in the other per-item overrides the index is not range-checked; it must lie between 0
// and ItemCount() - 1.
bool FoldPanelBarBase::IsItemCollapsed(int index) const { return items_[index]->IsCollapsed(); }

void FoldPanelBarBase::SetItemCollapsed(int index, bool collapsed) {
  if (collapsed) {
    items_[index]->ShowCollapsed();
  } else {
    items_[index]->ShowExpanded();
  }
}

int FoldPanelBarBase::ItemStackLength(int index) const { return items_[index]->StackLength(); }

int FoldPanelBarBase::ItemStackPosition(int index) const {
  return items_[index]->StackPosition();
}

// The window's present size, which can differ from StackLength until ResizePanel has run.
int FoldPanelBarBase::ItemExtent(int index) const {
  const wxSize size = items_[index]->GetSize();
  return IsVerticalBar() ? size.y : size.x;
}

void FoldPanelBarBase::MoveItem(int index, int position) { items_[index]->MoveTo(position); }

int FoldPanelBarBase::AvailableLength() const {
  const wxWindow* parent = GetParent();
  if (!parent) return BarLength();
  const wxSize client = parent->GetClientSize();
  const wxPoint at = GetPosition();
  // A bar at y 40 in a parent with a client height of 600 has 560 pixels available.
  return IsVerticalBar() ? client.y - at.y : client.x - at.x;
}

int FoldPanelBarBase::BarLength() const {
  const wxSize size = GetSize();
  return IsVerticalBar() ? size.y : size.x;
}

}  // namespace VQ::Widgets
