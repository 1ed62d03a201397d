/*
 * Shows a scrolling grid of owned thumbnail items and turns mouse and key input into selection,
 * reordering and notifications. Three parts must agree: items_ holds the items in display order,
 * positions_ holds selection and other states by index, and layout_ computes cells in unscrolled
 * content coordinates. Code that adds, removes or reorders items therefore updates positions_ as
 * well and then lays out again. Painting goes through an off-screen bitmap that is copied to the
 * window. Between BeginBatch and EndBatch layout and painting are held back, and the outermost
 * EndBatch does them once.
 */
#include "vqwidgets/thumbnails/thumbnail_ctrl.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>

#include "vqwidgets/guard.h"
#include "vqwidgets/images/named_images.h"
#include "vqwidgets/model/thumbnail_sort.h"
#include "vqwidgets/thumbnails/thumbnail_dnd.h"

wxDEFINE_EVENT(vqEVT_THUMBNAIL_SEL_CHANGED, VQ::Widgets::vqThumbnailEvent);
wxDEFINE_EVENT(vqEVT_THUMBNAIL_DESELECTED, VQ::Widgets::vqThumbnailEvent);
wxDEFINE_EVENT(vqEVT_THUMBNAIL_LEFT_CLICK, VQ::Widgets::vqThumbnailEvent);
wxDEFINE_EVENT(vqEVT_THUMBNAIL_MIDDLE_CLICK, VQ::Widgets::vqThumbnailEvent);
wxDEFINE_EVENT(vqEVT_THUMBNAIL_RIGHT_CLICK, VQ::Widgets::vqThumbnailEvent);
wxDEFINE_EVENT(vqEVT_THUMBNAIL_LEFT_DCLICK, VQ::Widgets::vqThumbnailEvent);
wxDEFINE_EVENT(vqEVT_THUMBNAIL_RETURN_KEY, VQ::Widgets::vqThumbnailEvent);
wxDEFINE_EVENT(vqEVT_THUMBNAIL_SORTED, wxNotifyEvent);

namespace VQ::Widgets {

wxIMPLEMENT_DYNAMIC_CLASS(vqThumbnailEvent, wxNotifyEvent);

wxBEGIN_EVENT_TABLE(vqThumbnailCtrl, wxScrolledWindow)
  EVT_PAINT(vqThumbnailCtrl::OnPaint)
  EVT_ERASE_BACKGROUND(vqThumbnailCtrl::OnEraseBackground)
  EVT_DROP_FILES(vqThumbnailCtrl::OnDropFiles)
  EVT_LEFT_DOWN(vqThumbnailCtrl::OnLeftButton)
  EVT_LEFT_UP(vqThumbnailCtrl::OnLeftButton)
  EVT_MOTION(vqThumbnailCtrl::OnMotion)
  EVT_RIGHT_DOWN(vqThumbnailCtrl::OnRightDown)
  EVT_MIDDLE_DOWN(vqThumbnailCtrl::OnMiddleDown)
  EVT_LEFT_DCLICK(vqThumbnailCtrl::OnLeftDClick)
  EVT_LEAVE_WINDOW(vqThumbnailCtrl::OnLeave)
  EVT_MOUSE_CAPTURE_LOST(vqThumbnailCtrl::OnCaptureLost)
  EVT_SET_FOCUS(vqThumbnailCtrl::OnSetFocus)
  EVT_KILL_FOCUS(vqThumbnailCtrl::OnKillFocus)
  EVT_SIZE(vqThumbnailCtrl::OnSize)
  EVT_CHAR(vqThumbnailCtrl::OnChar)
  EVT_MENU(wxID_SELECTALL, vqThumbnailCtrl::OnSelectAll)
  EVT_UPDATE_UI(wxID_SELECTALL, vqThumbnailCtrl::OnUpdateSelectAll)
wxEND_EVENT_TABLE()

namespace {

wxRect ToWx(const IntRect& r) { return wxRect(r.x, r.y, r.width, r.height); }
IntRect FromWx(const wxRect& r) { return {r.x, r.y, r.width, r.height}; }

int ModifierFlags(const wxKeyboardState& state) {
  int flags = 0;
  if (state.ShiftDown()) flags |= vqTHUMB_KEY_SHIFT;
  if (state.ControlDown()) flags |= vqTHUMB_KEY_CTRL;
  if (state.AltDown()) flags |= vqTHUMB_KEY_ALT;
  return flags;
}

// Maps a navigation key code; for other keys it returns false and leaves *key unset, so callers
// test the result before using it.
bool KeyOf(int key_code, ThumbnailKey* key) {
  switch (key_code) {
    case WXK_END: *key = ThumbnailKey::kEnd; return true;
    case WXK_HOME: *key = ThumbnailKey::kHome; return true;
    case WXK_LEFT: *key = ThumbnailKey::kLeft; return true;
    case WXK_UP: *key = ThumbnailKey::kUp; return true;
    case WXK_RIGHT: *key = ThumbnailKey::kRight; return true;
    case WXK_DOWN: *key = ThumbnailKey::kDown; return true;
    case WXK_PAGEUP: *key = ThumbnailKey::kPageUp; return true;
    case WXK_PAGEDOWN: *key = ThumbnailKey::kPageDown; return true;
    default: return false;
  }
}

// The style bits that matter to the layout; the mask keeps scroll bar and other window bits away
// from it.
constexpr long kOwnStyle = vqTHUMB_MULTI_SELECT | vqTHUMB_SHOW_CAPTION | vqTHUMB_CENTRE_IMAGE;

// The control's own drag source: its feedback step moves the control's drop marker.
class ThumbnailDragSource : public wxDropSource {
 public:
  explicit ThumbnailDragSource(vqThumbnailCtrl* ctrl) : wxDropSource(ctrl), ctrl_(ctrl) {}
  bool GiveFeedback(wxDragResult) override {
    Guarded("vqThumbnailCtrl drag feedback", [&] { ctrl_->DragFeedback(); });
    // False keeps the platform's standard drag cursor.
    return false;
  }

 private:
  vqThumbnailCtrl* ctrl_;
};

// The control's drop target. This platform reports the drag source's feedback only now and
// then, so while the control's own drag is over it the target runs the feedback step too.
class ThumbnailCtrlDropTarget : public vqThumbnailDropTarget<vqThumbnailCtrl> {
 public:
  explicit ThumbnailCtrlDropTarget(vqThumbnailCtrl* ctrl)
      : vqThumbnailDropTarget(ctrl, new vqThumbnailDropDataObject,
                              &vqThumbnailCtrl::OnDropItems, &vqThumbnailCtrl::OnDropFileList),
        ctrl_(ctrl) {}
  wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult suggested) override {
    if (ctrl_->IsDragging()) {
      Guarded("vqThumbnailCtrl drag feedback", [&] { ctrl_->DragFeedback(); });
    }
    return vqThumbnailDropTarget::OnDragOver(x, y, suggested);
  }

 private:
  vqThumbnailCtrl* ctrl_;
};

}  // namespace

vqThumbnailCtrl::vqThumbnailCtrl(wxWindow* parent)
    : item_background_(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)) {
  Create(parent);
}

vqThumbnailCtrl::~vqThumbnailCtrl() = default;

bool vqThumbnailCtrl::Create(wxWindow* parent) {
  // Stops the system from erasing the background before a paint, which would flicker; OnPaint
  // covers the area itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  if (!wxScrolledWindow::Create(parent, kWindowId, wxDefaultPosition, wxDefaultSize,
                                wxVSCROLL | wxFULL_REPAINT_ON_RESIZE | kOwnStyle, "panel")) {
    return false;
  }
  if (!GetFont().IsOk()) SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  // Needs a valid font, as it measures a character, and must precede the first layout.
  RecalcTextHeight();
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  check_mark_ = NamedBitmap(kImageThumbnailCheck);
  SetInitialSize(wxDefaultSize);
  EnsureBuffer();
  DragAcceptFiles(true);
  // The window owns its drop target and deletes it.
  SetDropTarget(new ThumbnailCtrlDropTarget(this));
  return true;
}

// ---- items ----------------------------------------------------------------------------------

int vqThumbnailCtrl::GetCount() const { return static_cast<int>(items_.size()); }

// Null for an index out of range; otherwise a pointer the control still owns, valid until the item
// is removed.
vqThumbnailItem* vqThumbnailCtrl::GetItem(int index) const {
  return index >= 0 && index < GetCount() ? items_[index].get() : nullptr;
}

void vqThumbnailCtrl::Relayout() {
  if (batch_depth_ > 0) return;
  UpdateScrollbars();
  Refresh(false);
}

// Takes ownership of the item, which must not be null. The insertion index and the position key
// both start as its index: the fourth item gets 3.
int vqThumbnailCtrl::Append(vqThumbnailItem* item) {
  const int position = GetCount();
  item->SetInsertionIndex(position);
  item->SetPositionKey(position);
  items_.emplace_back(item);
  item->Load(this, false);
  Relayout();
  return position;
}

int vqThumbnailCtrl::Insert(vqThumbnailItem* item, int position) {
  // Positions outside the list go to the nearest end: with 4 items, 9 becomes 4 and -2 becomes 0.
  position = std::clamp(position, 0, GetCount());
  // Tells the states about the new place so that they stay with their items. Unlike Append, Insert
  // leaves the item's insertion index and position key as they are.
  positions_.Inserted(position);
  items_.emplace(items_.begin() + position, item);
  item->Load(this, false);
  Relayout();
  return position;
}

void vqThumbnailCtrl::Clear() {
  // The states go with the items, or old indices would apply to items added later.
  positions_.Clear();
  items_.clear();
  Relayout();
}

void vqThumbnailCtrl::Delete(int index) {
  if (index < 0 || index >= GetCount()) return;
  positions_.Removed(index);
  items_.erase(items_.begin() + index);
  Relayout();
}

void vqThumbnailCtrl::DeleteSelection() {
  // By position rather than by path: a photo added twice keeps the copy that was not selected.
  for (int index : positions_.PrepareDeleteSelection()) {
    // The count shrinks with each removal, so the bound is checked afresh for the next index.
    if (index < 0 || index >= GetCount()) continue;
    positions_.Removed(index);
    items_.erase(items_.begin() + index);
  }
  Relayout();
}

void vqThumbnailCtrl::ReloadItem(int index, const wxImage* image) {
  vqThumbnailItem* item = GetItem(index);
  if (!item) return;
  item->LoadWithImage(this, true, image);
  if (batch_depth_ == 0) RefreshCell(index, false);
}

// ---- drawing --------------------------------------------------------------------------------

bool vqThumbnailCtrl::DrawItem(int index, wxDC& dc, const wxRect& image_rect, int flags) {
  vqThumbnailItem* item = GetItem(index);
  return item ? item->Draw(dc, this, image_rect, flags) : false;
}

bool vqThumbnailCtrl::DrawItemBackground(int index, wxDC& dc, const wxRect& item_rect,
                                         const wxRect& image_rect, int flags) {
  vqThumbnailItem* item = GetItem(index);
  return item ? item->DrawBackground(dc, this, item_rect, image_rect, flags, index) : false;
}

int vqThumbnailCtrl::PaintFlags(int index) const {
  int flags = positions_.StateOf(index);
  // Focus changes how a cell is drawn, and the drop marker shows only while the control has the
  // focus. OnSetFocus and OnKillFocus repaint for this reason.
  if (FindFocus() == this) {
    flags |= vqTHUMB_STATE_CTRL_FOCUS;
    if (index == positions_.drop_target()) flags |= vqTHUMB_STATE_DROP_TARGET;
  }
  return flags;
}

// The buffer grows and does not shrink, in each direction separately: an 800 by 600 buffer with a
// 1000 by 500 client area becomes 1000 by 600. Resizing back and forth thus needs few allocations.
void vqThumbnailCtrl::EnsureBuffer() {
  const wxSize client = GetClientSize();
  if (client.x <= 0 || client.y <= 0) return;
  if (buffer_.IsOk() && buffer_.GetWidth() >= client.x && buffer_.GetHeight() >= client.y) {
    return;
  }
  const int width = std::max(client.x, buffer_.IsOk() ? buffer_.GetWidth() : 0);
  const int height = std::max(client.y, buffer_.IsOk() ? buffer_.GetHeight() : 0);
  buffer_ = wxBitmap(width, height);
}

wxSize vqThumbnailCtrl::GetBufferSize() const {
  return buffer_.IsOk() ? buffer_.GetSize() : wxSize();
}

void vqThumbnailCtrl::PaintBackground(wxDC& dc) {
  const wxSize client = GetClientSize();
  const wxColour colour = GetBackgroundColour().IsOk()
                              ? GetBackgroundColour()
                              : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  dc.SetBrush(wxBrush(colour));
  dc.SetPen(*wxTRANSPARENT_PEN);
  // RenderView has shifted the origin by the scroll offset, so the top of the window is at y =
  // ScrollY(). The 2 pixels more on each side make sure the edges are covered.
  dc.DrawRectangle(-2, ScrollY() - 2, client.x + 4, client.y + 4);
}

void vqThumbnailCtrl::OnPaint(wxPaintEvent&) {
  // Created before any return, because a paint event handled without a wxPaintDC leaves the area
  // invalid and the platform keeps asking for a paint.
  wxPaintDC paint_dc(this);
  if (batch_depth_ > 0) return;
  const wxSize client = GetClientSize();
  if (client.x <= 0 || client.y <= 0) return;
  std::vector<wxRect> rects;
  wxRect box;
  for (wxRegionIterator it(GetUpdateRegion()); it; ++it) {
    rects.push_back(it.GetRect());
    box.Union(it.GetRect());
  }
  if (rects.empty()) return;
  EnsureBuffer();
  wxBitmap temporary;
  wxBitmap* target = &buffer_;
  // If the buffer is still missing or too small, this one paint uses a bitmap of its own.
  if (!buffer_.IsOk() || buffer_.GetWidth() < client.x || buffer_.GetHeight() < client.y) {
    temporary = wxBitmap(client);
    target = &temporary;
  }
  wxMemoryDC dc(*target);
  RenderView(dc, rects);
  // RenderView leaves its scroll offset and clipping on the DC; the copy below reads in plain
  // window coordinates.
  dc.SetDeviceOrigin(0, 0);
  dc.DestroyClippingRegion();
  box.Intersect(wxRect(client));
  // The box around the update rectangles can include places not rendered this time; the paint DC
  // is clipped to the update region, so these are not copied to the screen.
  paint_dc.Blit(box.x, box.y, box.width, box.height, &dc, box.x, box.y);
}

// Draws the background, the cells touched by the given window rectangles and the selection band.
// Cells are drawn in content coordinates through a shifted origin, while the clipping region is
// set in device coordinates and so matches the window rectangles unchanged.
void vqThumbnailCtrl::RenderView(wxDC& dc, const std::vector<wxRect>& window_rects) {
  last_painted_cells_ = 0;
  const int scroll_y = ScrollY();
  wxRegion region;
  for (const wxRect& r : window_rects) region.Union(r);
  dc.SetDeviceOrigin(0, -scroll_y);
  dc.SetDeviceClippingRegion(region);
  PaintBackground(dc);

  const int count = GetCount();
  if (count > 0) {
    const int per_row = PerRow();
    // Marks cells already collected, since one cell can touch several rectangles and would
    // otherwise be drawn twice.
    std::vector<char> drawn(static_cast<std::size_t>(count), 0);
    std::vector<int> cells;
    for (const wxRect& r : window_rects) {
      // Moved into content coordinates: window y 50 with a scroll offset of 200 is content y 250.
      const IntRect dirty = FromWx(r).Offset(0, scroll_y);
      // These starting values make an empty range, so the loop does nothing unless rows are
      // reported.
      int first = 0, last = -1;
      layout_.RowsOverlapping(dirty.y, dirty.y + dirty.height, &first, &last);
      for (int row = first; row <= last; ++row) {
        for (int column = 0; column < per_row; ++column) {
          const int n = row * per_row + column;
          // The last row may be only partly filled.
          if (n >= count) break;
          if (drawn[n] || !layout_.CellRect(n, per_row).Intersects(dirty)) continue;
          drawn[n] = 1;
          cells.push_back(n);
        }
      }
    }
    // Rectangles come in no useful order; sorting draws the cells by index.
    std::sort(cells.begin(), cells.end());
    for (int n : cells) {
      const IntRect cell = layout_.CellRect(n, per_row);
      const wxRect image_box = ToWx(layout_.ImageBox(cell));
      const int flags = PaintFlags(n);
      DrawItemBackground(n, dc, ToWx(cell), image_box, flags);
      DrawItem(n, dc, image_box, flags);
      ++last_painted_cells_;
    }
  }

  // The end point is (-1, -1) until the mouse first moves, so a mere press draws no band. Band
  // points are window coordinates, hence the origin goes back to zero.
  if (BandActive() && band_end_ != wxPoint(-1, -1)) {
    dc.SetDeviceOrigin(0, 0);
    // A graphics context is needed for the translucent fill, which a plain DC may not blend. If
    // none can be made, the band is left out.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
    if (gc) {
      const wxColour blue(51, 153, 255);
      gc->SetPen(wxPen(blue, 1));
      gc->SetBrush(wxBrush(wxColour(51, 153, 255, 80)));
      gc->DrawRectangle(std::min(band_start_.x, band_end_.x), std::min(band_start_.y, band_end_.y),
                        std::abs(band_start_.x - band_end_.x),
                        std::abs(band_start_.y - band_end_.y));
    }
  }
}

// ---- layout and geometry --------------------------------------------------------------------

int vqThumbnailCtrl::ScrollY() const {
  int ppu_x = 0, ppu_y = 0;
  GetScrollPixelsPerUnit(&ppu_x, &ppu_y);
  // The view start counts scroll units: 12 units of 10 pixels are 120. Without a scroll bar the
  // unit is 0 and so is the result.
  return GetViewStart().y * ppu_y;
}

int vqThumbnailCtrl::PerRow() const { return layout_.PerRow(GetClientSize().x); }

wxSize vqThumbnailCtrl::GetItemSize() const {
  return wxSize(layout_.item_size().width, layout_.item_size().height);
}

wxRect vqThumbnailCtrl::CellRect(int index, bool window_coords) const {
  IntRect cell = layout_.CellRect(index, PerRow());
  if (window_coords) cell = cell.Offset(0, -ScrollY());
  return ToWx(cell);
}

bool vqThumbnailCtrl::GetItemRect(int index, wxRect& rect, bool window_coords) const {
  if (index < 0 || index >= GetCount()) return false;
  rect = CellRect(index, window_coords);
  return true;
}

bool vqThumbnailCtrl::GetItemImageRect(int index, wxRect& rect, bool window_coords) const {
  if (index < 0 || index >= GetCount()) return false;
  rect = ToWx(layout_.ImageBox(FromWx(CellRect(index, window_coords))));
  return true;
}

// Works for a client size given by the caller, which need not be the current one. With 3 cells per
// row, index 7 is row 2, column 1.
bool vqThumbnailCtrl::GetRowCol(int index, const wxSize& client_size, int& row,
                                int& col) const {
  if (index < 0 || index >= GetCount()) return false;
  const int per_row = layout_.PerRow(client_size.x);
  row = index / per_row;
  col = index % per_row;
  return true;
}

bool vqThumbnailCtrl::HitTest(const wxPoint& point, int& index) const {
  index = layout_.HitTest({point.x, point.y}, ScrollY(), GetClientSize().x, GetCount());
  return index >= 0;
}

void vqThumbnailCtrl::RecalcTextHeight() {
  int height = 0;
  GetTextExtent("X", nullptr, &height);
  layout_.SetStyle(GetWindowStyleFlag() & kOwnStyle);
  layout_.SetTextHeight(height);
}

void vqThumbnailCtrl::SetWindowStyleFlag(long style) {
  wxScrolledWindow::SetWindowStyleFlag(style);
  // Before the native window exists there is no text to measure and nothing to lay out.
  if (!GetHandle()) return;
  RecalcTextHeight();
  Relayout();
}

void vqThumbnailCtrl::SetThumbnailImageSize(const wxSize& size) {
  layout_.SetThumbnailSize({size.x, size.y});
  if (GetCount() > 0) Relayout();
}

wxSize vqThumbnailCtrl::GetThumbnailImageSize() const {
  return wxSize(layout_.thumbnail_size().width, layout_.thumbnail_size().height);
}

void vqThumbnailCtrl::UpdateScrollbars() {
  if (batch_depth_ > 0) return;
  if (GetCount() == 0) {
    // Zero units remove the scroll bar and reset the view to the top.
    SetScrollbars(0, 0, 0, 0, 0, 0, true);
    Refresh(false);
    return;
  }
  const wxSize client = GetClientSize();
  // The current position goes in as well, so that a new layout can keep the view near where it
  // was.
  const ThumbnailLayout::VerticalScroll scroll =
      layout_.ScrollFor(GetCount(), PerRow(), client.y, GetViewStart().y);
  SetScrollbars(0, ThumbnailLayout::kScrollUnit, 0, scroll.units, 0, scroll.position, true);
  Refresh(false);
}

void vqThumbnailCtrl::EnsureVisible(int index) {
  if (index < 0 || index >= GetCount()) return;
  int ppu_x = 0, unit = 0;
  GetScrollPixelsPerUnit(&ppu_x, &unit);
  // A unit of 0 means nothing can scroll; it would also be a division by zero below.
  if (unit == 0) return;
  const int top = layout_.EnsureVisibleTop(CellRect(index, false).y, GetViewStart().y * unit,
                                           GetClientSize().y);
  // A negative top means that the view need not move.
  if (top < 0) return;
  // The scroll range is set again unchanged and just the position differs. The division rounds
  // down to a whole unit: a top of 125 with 10 pixels per unit gives 12.
  SetScrollbars(0, unit, 0, GetVirtualSize().y / unit, 0, top / unit);
}

void vqThumbnailCtrl::EnsureVisibleForKey(int index, int key_code) {
  ThumbnailKey key;
  if (index < 0 || index >= GetCount() || !KeyOf(key_code, &key)) return;
  int ppu_x = 0, unit = 0;
  GetScrollPixelsPerUnit(&ppu_x, &unit);
  if (unit == 0) return;
  // Works like EnsureVisible, but the layout also gets the key and can place the cell according to
  // the direction of travel.
  const int top = layout_.EnsureVisibleForKeyTop(key, CellRect(index, false).y,
                                                 GetViewStart().y * unit, GetClientSize().y);
  if (top < 0) return;
  SetScrollbars(0, unit, 0, GetVirtualSize().y / unit, 0, top / unit);
}

// An index out of range, such as -1 for no item, is ignored, so callers pass old and new indices
// without testing them. With grown set, the area is one pixel larger on all sides.
void vqThumbnailCtrl::RefreshCell(int index, bool grown) {
  if (batch_depth_ > 0 || index < 0 || index >= GetCount()) return;
  wxRect rect = CellRect(index, true);
  if (grown) rect.Inflate(1);
  RefreshRect(rect, false);
}

// Batches nest: the depth counts the open ones, and just the last EndBatch lays out and repaints.
// An EndBatch without a matching begin is ignored.
void vqThumbnailCtrl::BeginBatch() { ++batch_depth_; }

void vqThumbnailCtrl::EndBatch() {
  if (batch_depth_ == 0) return;
  if (--batch_depth_ == 0) {
    UpdateScrollbars();
    Refresh(false);
  }
}

// ---- sets and selection ---------------------------------------------------------------------

void vqThumbnailCtrl::SelectItem(int index, bool select) {
  if (index < 0 || index >= GetCount()) return;
  positions_.Select(index, select);
  RefreshCell(index, true);
}

// The state changes first, then the cells are invalidated and last the owner is told, so its
// handlers see the finished selection. They run inside this call, working from a local list of
// changes that they cannot alter.
void vqThumbnailCtrl::DoSelection(int index, int flags) {
  const ThumbnailPositions::Change change =
      positions_.DoSelection(index, flags, HasFlag(vqTHUMB_MULTI_SELECT), GetCount());
  for (int p : change.refresh) RefreshCell(p, true);
  RefreshCell(index, true);
  for (int c : change.changed) {
    SendItemEvent(IsSelected(c) ? vqEVT_THUMBNAIL_SEL_CHANGED : vqEVT_THUMBNAIL_DESELECTED, c, 0);
  }
}

void vqThumbnailCtrl::SelectAll() {
  // One repaint at the end replaces one per item. SelectItem sends no notifications, so the owner
  // hears nothing of this.
  BeginBatch();
  for (int i = 0; i < GetCount(); ++i) SelectItem(i, true);
  EndBatch();
}

int vqThumbnailCtrl::GetSelection() const {
  return positions_.selection().empty() ? -1 : positions_.selection().front();
}

void vqThumbnailCtrl::TagItem(int index) {
  positions_.Tag(index);
  RefreshCell(index, false);
}

void vqThumbnailCtrl::EnableItem(int index, bool enable) {
  positions_.SetEnabled(index, enable);
  RefreshCell(index, false);
}

void vqThumbnailCtrl::MarkItem(int index, bool mark) {
  positions_.SetMarked(index, mark);
  RefreshCell(index, false);
}

bool vqThumbnailCtrl::MarkSelection(bool mark) {
  // A copy, so the loop does not depend on the selection staying untouched while items are marked.
  const std::vector<int> selection = positions_.selection();
  for (int p : selection) MarkItem(p, mark);
  return true;
}

// Enables or disables the selected items, not the window: the base class's Enable is not called,
// and the result is true even with nothing selected.
bool vqThumbnailCtrl::Enable(bool enable) {
  const std::vector<int> selection = positions_.selection();
  for (int p : selection) EnableItem(p, enable);
  return true;
}

bool vqThumbnailCtrl::IsSelectionEnabled() const {
  // The first selected item answers for the whole selection; with none selected the answer is
  // false.
  const int first = GetSelection();
  return first != -1 && IsItemEnabled(first);
}

bool vqThumbnailCtrl::IsSelectionMarked() const {
  const int first = GetSelection();
  return first != -1 && IsMarked(first);
}

void vqThumbnailCtrl::OnDropFileList(const wxArrayString& files) {
  auto* names = new wxString[files.size()];  // the event owns them
  for (size_t i = 0; i < files.size(); ++i) names[i] = files[i];
  wxDropFilesEvent drop(wxEVT_DROP_FILES, static_cast<int>(files.size()), names);
  drop.SetEventObject(this);
  // Sends dropped files through the ordinary drop-files event, so the owner handles them in one
  // place.
  ProcessWindowEvent(drop);
}

void vqThumbnailCtrl::OnDropFiles(wxDropFilesEvent& event) {
  // Drop events do not travel to parent windows by themselves; raising the propagation level and
  // skipping lets an ancestor handle them.
  event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
  event.Skip();
}

// -1 removes the marker. Both the old and the new cell are repainted, and an unchanged or too
// large index does nothing.
void vqThumbnailCtrl::SetDropTargetItem(int index) {
  const int old = positions_.drop_target();
  if (old == index || index >= GetCount()) return;
  positions_.set_drop_target(index);
  RefreshCell(old, false);
  RefreshCell(index, false);
}

void vqThumbnailCtrl::SetSelectionColours(const wxColour& focused, const wxColour& unfocused) {
  // Nothing is repainted here; the colours show from the next paint on.
  focused_selection_ = focused;
  unfocused_selection_ = unfocused;
}

void vqThumbnailCtrl::SetItemBackgroundColour(const wxColour& colour) {
  item_background_ = colour;
}

// Delivered at once: the owner's handler has finished when this returns, and it may have changed
// the items or the selection.
void vqThumbnailCtrl::SendItemEvent(wxEventType type, int index, int flags) {
  vqThumbnailEvent event(type, GetId());
  event.SetEventObject(this);
  event.SetIndex(index);
  event.SetFlags(flags);
  GetEventHandler()->ProcessEvent(event);
}

// ---- sorting and drag and drop --------------------------------------------------------------

void vqThumbnailCtrl::SortItems(int order) {
  sort_order_ = order;
  const int count = GetCount();
  std::vector<ThumbnailSortKey> keys;
  keys.reserve(items_.size());
  for (int i = 0; i < count; ++i) {
    vqThumbnailItem& item = *items_[i];
    // States are kept by position, which the sort is about to change, so each item carries its own
    // across. They must be read before positions_ is cleared below.
    item.SetState(positions_.StateOf(i));
    keys.push_back(MakeSortKey(order, item.GetPath(), item.GetDateText(),
                               item.GetInsertionIndex(), item.GetPositionKey()));
  }
  positions_.Clear();
  const std::vector<int> permutation = SortPermutation(order, keys);
  std::vector<std::unique_ptr<vqThumbnailItem>> sorted;
  sorted.reserve(items_.size());
  // Entry k names the old index of the item that comes to place k: {2, 0, 1} puts old item 2
  // first. Moving empties the old slot, so an index must occur just once.
  for (int old : permutation) sorted.push_back(std::move(items_[old]));
  items_ = std::move(sorted);

  BeginBatch();
  for (int i = 0; i < count; ++i) {
    // Other orders make the new places the position keys. Order 13 leaves the keys alone, because
    // OnDropItems assigns them itself before sorting with it.
    if (order != 13) items_[i]->SetPositionKey(i);
    const int state = items_[i]->GetState();
    // Selection goes through SelectItem, while the remaining state bits are restored directly.
    if (state & vqTHUMB_STATE_SELECTED) SelectItem(i, true);
    positions_.Restore(i, state & ~vqTHUMB_STATE_SELECTED);
  }
  EndBatch();

  // Sent after the batch has closed, so the handler finds the final order and states.
  wxNotifyEvent event(vqEVT_THUMBNAIL_SORTED, GetId());
  event.SetEventObject(this);
  GetEventHandler()->ProcessEvent(event);
}

wxDragResult vqThumbnailCtrl::OnDropItems(wxCoord x, wxCoord y) {
  int target = -1;
  // A drop between cells or on an item that is itself selected changes nothing.
  if (!HitTest(wxPoint(x, y), target) || IsSelected(target)) return wxDragNone;
  // The pointer stays good across the sort, which moves the owning pointers and not the items.
  const vqThumbnailItem* target_item = items_[target].get();
  const int saved_order = sort_order_;
  SortItems(13);
  // The first sort may move the target when position keys and positions differ.
  for (int i = 0; i < GetCount(); ++i) {
    if (items_[i].get() == target_item) target = i;
  }
  const std::vector<int> working = DropOrder(GetCount(), positions_.selection(), target);
  for (int k = 0; k < static_cast<int>(working.size()); ++k) {
    // Position keys become ranks in the new order: with {0, 2, 1} the item at 2 gets key 1 and the
    // item at 1 gets key 2, ready for the second sort.
    items_[working[k]]->SetPositionKey(k);
  }
  SortItems(13);
  // SortItems recorded 13; the order in force before the drop is put back.
  sort_order_ = saved_order;
  SetDropTargetItem(-1);
  // The press that began the drag may have left a pending item, which would make the next release
  // skip its selection.
  positions_.set_pending(-1);
  return wxDragNone;
}

bool vqThumbnailCtrl::DragFeedback() {
  int n = -1;
  // Feedback calls carry no position, so the pointer is asked for. Over a selected item the marker
  // goes away; over a gap it stays where it was.
  if (HitTest(ScreenToClient(wxGetMousePosition()), n)) SetDropTargetItem(IsSelected(n) ? -1 : n);
  return false;
}

void vqThumbnailCtrl::StartDrag() {
  vqThumbnailDropDataObject data(kThumbnailDragFormat);
  ThumbnailDragSource source(this);
  source.SetData(data);
  dragging_ = true;
  // Blocks until the drop or cancel. Meanwhile dragging_ tells the drop target that the drag is
  // the control's own, and the local data and source live long enough.
  source.DoDragDrop(wxDrag_DefaultMove);
  dragging_ = false;
}

// ---- mouse, focus and keys ------------------------------------------------------------------

void vqThumbnailCtrl::ClearBand() {
  band_start_ = band_end_ = wxPoint(-1, -1);
  // ReleaseMouse may be called only while this window holds the capture.
  if (HasCapture()) ReleaseMouse();
}

void vqThumbnailCtrl::OnLeftButton(wxMouseEvent& event) {
  // The owner's handlers of the notifications run inside; nothing may reach the event loop.
  Guarded("vqThumbnailCtrl::OnLeftButton", [&] { HandleLeftButton(event); });
}

// Serves press and release. Pressing an unselected item selects it at once and marks it pending,
// so the release just clears the mark. Pressing a selected item changes nothing until the release,
// which lets a drag take the whole selection along; a release without a drag then applies the
// click.
void vqThumbnailCtrl::HandleLeftButton(wxMouseEvent& event) {
  SetFocus();
  const wxPoint point = event.GetPosition();
  const int flags = ModifierFlags(event);
  int n = -1;
  const bool hit = HitTest(point, n);
  if (event.LeftDown()) {
    if (hit) {
      if (!IsSelected(n)) {
        positions_.set_pending(n);
        EnsureVisible(n);
        DoSelection(n, flags);
      }
      // The drag starts once the pointer has moved past the platform's threshold, so that a
      // click stays a click.
      drag_armed_ = true;
      drag_origin_ = point;
    } else {
      band_start_ = point;
      // The band must keep receiving moves and the release when the pointer leaves the window.
      if (!HasCapture()) CaptureMouse();
    }
    return;
  }
  drag_armed_ = false;
  // The release ends a band without a click notification, even if it happens over an item.
  if (BandActive()) {
    ClearBand();
    Refresh(false);
    return;
  }
  if (!hit) return;
  if (positions_.pending() == -1) {
    EnsureVisible(n);
    DoSelection(n, flags);
  } else {
    positions_.set_pending(-1);
  }
  SendItemEvent(vqEVT_THUMBNAIL_LEFT_CLICK, n, flags);
}

void vqThumbnailCtrl::OnMotion(wxMouseEvent& event) {
  Guarded("vqThumbnailCtrl::OnMotion", [&] { HandleMotion(event); });
  event.Skip();
}

void vqThumbnailCtrl::HandleMotion(wxMouseEvent& event) {
  if (BandActive()) {
    band_end_ = event.GetPosition();
    // Corners are sorted so that the band may be dragged in any direction. Both corners belong to
    // the rectangle: (10, 10) to (20, 15) is 11 by 6.
    const wxRect band(wxPoint(std::min(band_start_.x, band_end_.x),
                              std::min(band_start_.y, band_end_.y)),
                      wxPoint(std::max(band_start_.x, band_end_.x),
                              std::max(band_start_.y, band_end_.y)));
    for (int i = 0; i < GetCount(); ++i) {
      // Every item is set or cleared on each move, so the band replaces the earlier selection and
      // items it has left are dropped again. No notifications are sent.
      positions_.Select(i, CellRect(i, true).Intersects(band));
    }
    Refresh(false);
  } else if (drag_armed_ && event.LeftIsDown()) {
    int dx = wxSystemSettings::GetMetric(wxSYS_DRAG_X, this);
    int dy = wxSystemSettings::GetMetric(wxSYS_DRAG_Y, this);
    // The metric is -1 where the platform has none; 3 pixels then serve as the threshold.
    if (dx <= 0) dx = 3;
    if (dy <= 0) dy = 3;
    const wxPoint d = event.GetPosition() - drag_origin_;
    if (std::abs(d.x) >= dx || std::abs(d.y) >= dy) {
      // Disarmed first, because StartDrag does not return until the drag is over and later moves
      // must not begin another.
      drag_armed_ = false;
      StartDrag();
    }
  }
}

// Takes the focus and reports the item, leaving the selection as it is; a click beside the items
// sends nothing.
void vqThumbnailCtrl::OnRightDown(wxMouseEvent& event) {
  SetFocus();
  int n = -1;
  if (HitTest(event.GetPosition(), n)) {
    Guarded("vqThumbnailCtrl mouse", [&] {
      SendItemEvent(vqEVT_THUMBNAIL_RIGHT_CLICK, n, ModifierFlags(event));
    });
  }
}

void vqThumbnailCtrl::OnMiddleDown(wxMouseEvent& event) {
  int n = -1;
  if (HitTest(event.GetPosition(), n)) {
    Guarded("vqThumbnailCtrl mouse", [&] {
      SendItemEvent(vqEVT_THUMBNAIL_MIDDLE_CLICK, n, ModifierFlags(event));
    });
  }
}

void vqThumbnailCtrl::OnLeftDClick(wxMouseEvent& event) {
  int n = -1;
  if (HitTest(event.GetPosition(), n)) {
    Guarded("vqThumbnailCtrl mouse", [&] {
      SendItemEvent(vqEVT_THUMBNAIL_LEFT_DCLICK, n, ModifierFlags(event));
    });
  }
}

void vqThumbnailCtrl::OnCaptureLost(wxMouseCaptureLostEvent&) {
  if (!BandActive()) return;
  // Resets the band directly and not through ClearBand, as the capture has already gone.
  band_start_ = band_end_ = wxPoint(-1, -1);
  Refresh(false);
}

void vqThumbnailCtrl::OnSetFocus(wxFocusEvent& event) {
  if (GetCount() > 0) Refresh(false);
  event.Skip();
}

void vqThumbnailCtrl::OnKillFocus(wxFocusEvent& event) {
  if (GetCount() > 0 || BandActive()) {
    // The band's capture goes with it, or every later click would still come here.
    ClearBand();
    Refresh(false);
  }
  event.Skip();
}

void vqThumbnailCtrl::OnSize(wxSizeEvent& event) {
  // Scroll bars come first: showing or hiding one changes the client size the buffer is measured
  // against.
  UpdateScrollbars();
  EnsureBuffer();
  event.Skip();
}

void vqThumbnailCtrl::OnChar(wxKeyEvent& event) {
  Guarded("vqThumbnailCtrl::OnChar", [&] { HandleChar(event); });
}

void vqThumbnailCtrl::HandleChar(wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  const int flags = ModifierFlags(event);
  ThumbnailKey key;
  if (KeyOf(code, &key)) {
    Navigate(code, flags);
  } else if (code == WXK_RETURN) {
    // Return refers to no particular item, so the index is -1 and the owner asks for the selection
    // itself.
    SendItemEvent(vqEVT_THUMBNAIL_RETURN_KEY, -1, flags);
  } else if (event.ControlDown() && (code == 'a' || code == WXK_CONTROL_A)) {
    // Character events report Control+A as the control code here.
    SelectAll();
  } else {
    // Unused keys go on to the default handling.
    event.Skip();
  }
}

void vqThumbnailCtrl::Navigate(int key_code, int flags) {
  const int count = GetCount();
  ThumbnailKey key;
  if (count == 0 || !KeyOf(key_code, &key)) return;
  // A drop marker takes precedence over the current item as the starting point.
  const int base =
      positions_.drop_target() != -1 ? positions_.drop_target() : positions_.current();
  // With no starting point, or one beyond the end, the first item is selected whichever key was
  // pressed.
  if (base == -1 || base >= count) {
    DoSelection(0, flags);
    EnsureVisibleForKey(positions_.current(), key_code);
    return;
  }
  const int target = ThumbnailLayout::NavigateTarget(
      key, base, count, PerRow(), layout_.RowsPerPage(GetClientSize().y));
  // A negative target means that the key leads nowhere from here, so the selection stays.
  if (target < 0) return;
  DoSelection(target, flags);
  EnsureVisibleForKey(target, key_code);
}

void vqThumbnailCtrl::OnSelectAll(wxCommandEvent&) { SelectAll(); }

void vqThumbnailCtrl::OnUpdateSelectAll(wxUpdateUIEvent& event) { event.Enable(GetCount() > 0); }

}  // namespace VQ::Widgets
