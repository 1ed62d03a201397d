#pragma once
// vqThumbnailCtrl: the source-images panel's vertically scrolling grid of thumbnail items (id
// 12, which its owner binds by). It keeps four sets of positions (selected, tagged, disabled,
// marked) that follow their items through every insert, delete, sort and drop; selects by
// click with Control and Shift, by a rubber band and by the keys; sorts in fourteen orders; and
// re-orders the selection when it is dragged onto another item. Changes made inside
// BeginBatch / EndBatch are laid out and painted once. Painting goes through a buffer that
// only grows and draws only the cells in the region to repaint. Every notification is sent
// synchronously to the control's own handler chain. GUI thread only.
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dnd.h>
#include <wx/event.h>
#include <wx/scrolwin.h>

#include <memory>
#include <vector>

#include "vqwidgets/model/thumbnail_layout.h"
#include "vqwidgets/model/thumbnail_positions.h"
#include "vqwidgets/thumbnails/thumbnail_item.h"

namespace VQ::Widgets {

// A notification about one item (index -1 for the Return key) with the modifier flags of the
// click or key (vqTHUMB_KEY_ bits). Vetoable, but the control ignores a veto.
class vqThumbnailEvent : public wxNotifyEvent {
 public:
  explicit vqThumbnailEvent(wxEventType type = wxEVT_NULL, int id = 0)
      : wxNotifyEvent(type, id) {}
  vqThumbnailEvent(const vqThumbnailEvent& other) = default;
  wxEvent* Clone() const override { return new vqThumbnailEvent(*this); }

  int GetIndex() const { return index_; }
  void SetIndex(int index) { index_ = index; }
  int GetFlags() const { return flags_; }
  void SetFlags(int flags) { flags_ = flags; }

 private:
  int index_ = -1;
  int flags_ = 0;

  wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(vqThumbnailEvent);
};

}  // namespace VQ::Widgets

// DoSelection made the item selected / unselected (index: the item, flags 0).
wxDECLARE_EVENT(vqEVT_THUMBNAIL_SEL_CHANGED, VQ::Widgets::vqThumbnailEvent);
wxDECLARE_EVENT(vqEVT_THUMBNAIL_DESELECTED, VQ::Widgets::vqThumbnailEvent);
// Mouse notifications over an item, with the modifiers: the left button released (no band
// active), the middle or right button pressed, the left button double-clicked.
wxDECLARE_EVENT(vqEVT_THUMBNAIL_LEFT_CLICK, VQ::Widgets::vqThumbnailEvent);
wxDECLARE_EVENT(vqEVT_THUMBNAIL_MIDDLE_CLICK, VQ::Widgets::vqThumbnailEvent);
wxDECLARE_EVENT(vqEVT_THUMBNAIL_RIGHT_CLICK, VQ::Widgets::vqThumbnailEvent);
wxDECLARE_EVENT(vqEVT_THUMBNAIL_LEFT_DCLICK, VQ::Widgets::vqThumbnailEvent);
// The Return key was typed (index -1).
wxDECLARE_EVENT(vqEVT_THUMBNAIL_RETURN_KEY, VQ::Widgets::vqThumbnailEvent);
// A sort finished (twice for every re-ordering drop); no index and no flags.
wxDECLARE_EVENT(vqEVT_THUMBNAIL_SORTED, wxNotifyEvent);

typedef void (wxEvtHandler::*vqThumbnailEventFunction)(VQ::Widgets::vqThumbnailEvent&);
#define vqThumbnailEventHandler(func) wxEVENT_HANDLER_CAST(vqThumbnailEventFunction, func)
#define EVT_THUMBNAIL_SEL_CHANGED(id, fn) \
  wx__DECLARE_EVT1(vqEVT_THUMBNAIL_SEL_CHANGED, id, vqThumbnailEventHandler(fn))
#define EVT_THUMBNAIL_DESELECTED(id, fn) \
  wx__DECLARE_EVT1(vqEVT_THUMBNAIL_DESELECTED, id, vqThumbnailEventHandler(fn))
#define EVT_THUMBNAIL_LEFT_CLICK(id, fn) \
  wx__DECLARE_EVT1(vqEVT_THUMBNAIL_LEFT_CLICK, id, vqThumbnailEventHandler(fn))
#define EVT_THUMBNAIL_MIDDLE_CLICK(id, fn) \
  wx__DECLARE_EVT1(vqEVT_THUMBNAIL_MIDDLE_CLICK, id, vqThumbnailEventHandler(fn))
#define EVT_THUMBNAIL_RIGHT_CLICK(id, fn) \
  wx__DECLARE_EVT1(vqEVT_THUMBNAIL_RIGHT_CLICK, id, vqThumbnailEventHandler(fn))
#define EVT_THUMBNAIL_LEFT_DCLICK(id, fn) \
  wx__DECLARE_EVT1(vqEVT_THUMBNAIL_LEFT_DCLICK, id, vqThumbnailEventHandler(fn))
#define EVT_THUMBNAIL_RETURN_KEY(id, fn) \
  wx__DECLARE_EVT1(vqEVT_THUMBNAIL_RETURN_KEY, id, vqThumbnailEventHandler(fn))
#define EVT_THUMBNAIL_SORTED(id, fn) \
  wx__DECLARE_EVT1(vqEVT_THUMBNAIL_SORTED, id, wxNotifyEventHandler(fn))

namespace VQ::Widgets {

class vqThumbnailCtrl : public wxScrolledWindow {
 public:
  // The control's window id, whatever its owner would like.
  static constexpr int kWindowId = 12;

  explicit vqThumbnailCtrl(wxWindow* parent);
  ~vqThumbnailCtrl() override;
  vqThumbnailCtrl(const vqThumbnailCtrl&) = delete;
  vqThumbnailCtrl& operator=(const vqThumbnailCtrl&) = delete;

  // Item drawing, through the item's own painting; false for a position out of range.
  virtual bool DrawItem(int index, wxDC& dc, const wxRect& image_rect, int flags);
  virtual bool DrawItemBackground(int index, wxDC& dc, const wxRect& item_rect,
                                  const wxRect& image_rect, int flags);
  // Takes ownership; insertion index and position key become the old count; loads the item.
  // Returns its position.
  virtual int Append(vqThumbnailItem* item);
  // Takes ownership and inserts at `position` (kept within 0..count); stored positions at or
  // above it move up; the item's keys stay as the caller set them.
  virtual int Insert(vqThumbnailItem* item, int position);
  virtual void Clear();
  virtual void Delete(int index);
  // Deletes the selected items, from the highest position down.
  virtual void DeleteSelection();
  virtual int GetCount() const;
  virtual bool MarkSelection(bool mark);
  // A navigation key (WXK_ code) with modifier flags.
  virtual void Navigate(int key_code, int flags);
  using wxScrolledWindow::Navigate;

  // Enables or disables the selected items; the window itself stays enabled.
  bool Enable(bool enable = true) override;
  // The own style bits (vqTHUMB_) take effect at once.
  void SetWindowStyleFlag(long style) override;

  vqThumbnailItem* GetItem(int index) const;
  bool GetItemRect(int index, wxRect& rect, bool window_coords = true) const;
  bool GetItemImageRect(int index, wxRect& rect, bool window_coords = true) const;
  bool GetRowCol(int index, const wxSize& client_size, int& row, int& col) const;
  bool HitTest(const wxPoint& point, int& index) const;

  void SelectItem(int index, bool select = true);
  // Selection as a click with these modifier flags makes it, with notifications.
  void DoSelection(int index, int flags);
  void SelectAll();
  bool IsSelected(int index) const { return positions_.IsSelected(index); }
  // First selected position (in the order of selection), or -1.
  int GetSelection() const;
  // Every selected position, in the order of selection.
  const std::vector<int>& GetSelections() const { return positions_.selection(); }
  void TagItem(int index);
  bool IsTagged(int index) const { return positions_.IsTagged(index); }
  void EnableItem(int index, bool enable = true);
  bool IsItemEnabled(int index) const { return positions_.IsEnabled(index); }
  void MarkItem(int index, bool mark = true);
  bool IsMarked(int index) const { return positions_.IsMarked(index); }
  bool IsSelectionEnabled() const;
  bool IsSelectionMarked() const;
  void SetDropTargetItem(int index);
  int GetDropTargetItem() const { return positions_.drop_target(); }
  int GetAnchor() const { return positions_.anchor(); }
  int GetCurrent() const { return positions_.current(); }

  void SetThumbnailImageSize(const wxSize& size);
  wxSize GetThumbnailImageSize() const;
  int GetThumbnailMargin() const { return layout_.margin(); }
  int GetThumbnailSpacing() const { return layout_.spacing(); }
  wxSize GetItemSize() const;
  int GetTextHeight() const { return layout_.text_height(); }
  const wxBitmap& GetCheckMark() const { return check_mark_; }
  const wxColour& GetFocusedSelectionColour() const { return focused_selection_; }
  const wxColour& GetUnfocusedSelectionColour() const { return unfocused_selection_; }
  void SetSelectionColours(const wxColour& focused, const wxColour& unfocused);
  const wxColour& GetItemBackgroundColour() const { return item_background_; }
  void SetItemBackgroundColour(const wxColour& colour);
  const wxColour& GetTagColour() const { return tag_colour_; }
  int GetSortOrder() const { return sort_order_; }

  void RecalcTextHeight();
  void UpdateScrollbars();
  void EnsureVisible(int index);
  void EnsureVisibleForKey(int index, int key_code);

  void BeginBatch();
  void EndBatch();
  bool IsBatched() const { return batch_depth_ > 0; }

  // Sorts by `order` (1 to 14), keeps every item's states, lays out and sends
  // vqEVT_THUMBNAIL_SORTED.
  void SortItems(int order);
  // Refits the item's picture from `image` (forced) and repaints its cell.
  void ReloadItem(int index, const wxImage* image);

  // The drop of a thumbnail drag at (x, y) in window coordinates: re-orders the selected items
  // in front of the item there (two sorts by position key). Always the result "none", so a
  // drag source never removes anything.
  wxDragResult OnDropItems(wxCoord x, wxCoord y);
  // A file list dropped on the control: sent as a wxDropFilesEvent, which climbs to the
  // window that imports the files.
  void OnDropFileList(const wxArrayString& files);
  // The drag source's feedback step: the unselected item under the pointer becomes the drop
  // target (a selected one clears it). Always false: the default cursors.
  bool DragFeedback();
  // The control's own drag is running.
  bool IsDragging() const { return dragging_; }

  // Paints what a paint of these window-coordinate rectangles shows: the background and every
  // cell overlapping them, then the rubber band.
  void RenderView(wxDC& dc, const std::vector<wxRect>& window_rects);
  // Cells drawn by the last paint.
  int GetLastPaintedCellCount() const { return last_painted_cells_; }
  // Size of the paint buffer (it never shrinks).
  wxSize GetBufferSize() const;

 private:
  bool Create(wxWindow* parent);
  void EnsureBuffer();
  void PaintBackground(wxDC& dc);
  int ScrollY() const;
  int PerRow() const;
  int PaintFlags(int index) const;
  wxRect CellRect(int index, bool window_coords) const;
  void RefreshCell(int index, bool grown);
  void Relayout();
  void SendItemEvent(wxEventType type, int index, int flags);
  void StartDrag();
  bool BandActive() const { return band_start_ != wxPoint(-1, -1); }
  void ClearBand();

  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent&) {}
  // Files dropped on the strip go up to the window that imports them.
  void OnDropFiles(wxDropFilesEvent& event);
  void OnLeftButton(wxMouseEvent& event);
  void HandleLeftButton(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void HandleMotion(wxMouseEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnMiddleDown(wxMouseEvent& event);
  void OnLeftDClick(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event) { event.Skip(); }
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnSetFocus(wxFocusEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnChar(wxKeyEvent& event);
  void HandleChar(wxKeyEvent& event);
  void OnSelectAll(wxCommandEvent& event);
  void OnUpdateSelectAll(wxUpdateUIEvent& event);

  std::vector<std::unique_ptr<vqThumbnailItem>> items_;
  ThumbnailPositions positions_;
  ThumbnailLayout layout_;
  int batch_depth_ = 0;
  wxBitmap check_mark_;
  int sort_order_ = 1;
  wxColour focused_selection_{140, 140, 140};
  wxColour unfocused_selection_{175, 175, 175};
  wxColour item_background_;
  wxColour tag_colour_{0, 0, 255};
  wxBitmap buffer_;
  wxPoint band_start_{-1, -1};
  wxPoint band_end_{-1, -1};
  // A left press on an item may become a drag once the pointer moves far enough.
  bool drag_armed_ = false;
  wxPoint drag_origin_;
  bool dragging_ = false;
  int last_painted_cells_ = 0;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace VQ::Widgets
