/*
 * Passes mouse and keyboard input to layout_ in virtual-area coordinates, and queues the notices
 * it hands back as events for the owner. Pictures are kept apart from the layout, in bitmaps_
 * under the item's index, so adding, replacing or deleting an item has to touch both. Placing
 * takes two steps: StartPlacing parks the picture in pendingBitmap_, and the click that layout_
 * accepts copies it into bitmaps_. Painting joins the two again, taking positions, sizes and
 * selection from layout_.
 */
#include "publishdialogs/controlbuttondlg/set_bitmap_window.h"

#include <wx/dcbuffer.h>

namespace PD = VQ::PublishDialogs;

wxDEFINE_EVENT(vqEVT_SETBITMAP_ADDED, vqSetBitmapWindowEvent);
wxDEFINE_EVENT(vqEVT_SETBITMAP_MOVED, vqSetBitmapWindowEvent);
wxDEFINE_EVENT(vqEVT_SETBITMAP_SELECTED, vqSetBitmapWindowEvent);
wxDEFINE_EVENT(vqEVT_SETBITMAP_DELETED, vqSetBitmapWindowEvent);

wxIMPLEMENT_DYNAMIC_CLASS(vqSetBitmapWindowEvent, wxNotifyEvent);

wxBEGIN_EVENT_TABLE(SetBitmapWindow, wxScrolled<wxPanel>)
  EVT_PAINT(SetBitmapWindow::OnPaint)
  EVT_LEFT_DOWN(SetBitmapWindow::OnLeftDown)
  EVT_LEFT_UP(SetBitmapWindow::OnLeftUp)
  EVT_MOTION(SetBitmapWindow::OnMotion)
  EVT_KEY_DOWN(SetBitmapWindow::OnKeyDown)
  EVT_KILL_FOCUS(SetBitmapWindow::OnKillFocus)
wxEND_EVENT_TABLE()

namespace {

// An invalid bitmap must not be asked for its width, so it counts as an empty size; Render then
// draws neither picture nor frame for it.
PD::IntSize SizeOf(const wxBitmap& bitmap) {
  return bitmap.IsOk() ? PD::IntSize{bitmap.GetWidth(), bitmap.GetHeight()} : PD::IntSize{};
}

wxEventType TypeOf(PD::CanvasNotice::Type type) {
  switch (type) {
    case PD::CanvasNotice::Added: return vqEVT_SETBITMAP_ADDED;
    case PD::CanvasNotice::Moved: return vqEVT_SETBITMAP_MOVED;
    case PD::CanvasNotice::Selected: return vqEVT_SETBITMAP_SELECTED;
    case PD::CanvasNotice::Deleted: return vqEVT_SETBITMAP_DELETED;
  }
  return wxEVT_NULL;
}

}  // namespace

SetBitmapWindow::SetBitmapWindow(wxWindow* parent, const wxSize& size)
    : normalCursor_(wxCURSOR_HAND), canvasColour_(*wxWHITE), placingCursor_(wxCURSOR_CROSS) {
  // The paint handler covers every pixel, double-buffered.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // The base is default-constructed so that the background style is already set when the window is
  // made; wxAutoBufferedPaintDC in OnPaint relies on that style.
  Create(parent, kWindowId, wxDefaultPosition, size, wxHSCROLL | wxVSCROLL | wxBORDER_NONE,
         "panel");
  SetScrollRate(1, 1);
  SetCursor(normalCursor_);
}

void SetBitmapWindow::SetCanvasSize(const wxSize& size) {
  SetVirtualSize(size);
  // A viewer of 625 x 300 in a client area of 700 x 400 yields an area of 700 x 400, which leaves
  // margins around the canvas.
  const wxSize area = GetVirtualSize();  // at least the client size
  layout_.SetCanvas(PD::LayoutCanvas::CentredCanvas({area.x, area.y}, {size.x, size.y}));
  Refresh();
}

void SetBitmapWindow::SetCanvasColour(const wxColour& colour) {
  canvasColour_ = colour;
  Refresh();
}

// Scroll takes scroll units, not pixels. With one pixel per unit, an area of 1000 x 600 and a page
// of 800 x 400 scroll to (100, 100). An axis that reports 0 pixels per unit is counted as 1 to
// avoid dividing by zero.
void SetBitmapWindow::CentreView() {
  int ppu_x = 1, ppu_y = 1;
  GetScrollPixelsPerUnit(&ppu_x, &ppu_y);
  if (ppu_x <= 0) ppu_x = 1;
  if (ppu_y <= 0) ppu_y = 1;
  const wxSize area = GetVirtualSize();
  const wxSize page = GetClientSize();
  Scroll((area.x / ppu_x - page.x / ppu_x) / 2, (area.y / ppu_y - page.y / ppu_y) / 2);
}

// In virtual-area coordinates, so it does not change when the window scrolls.
wxRect SetBitmapWindow::GetCanvasRect() const {
  const PD::IntRect& r = layout_.Canvas();
  return {r.x, r.y, r.width, r.height};
}

// Unlike SetBitmapPosition and ReplaceBitmap this posts an event, so the owner's ADDED handler
// also runs for items the owner adds itself.
void SetBitmapWindow::AddBitmap(const wxBitmap& bitmap, const wxPoint& position, int index,
                                bool movable, bool selected) {
  bitmaps_[index] = bitmap;
  const PD::CanvasNotice added =
      layout_.Add(index, {position.x, position.y}, movable, selected, SizeOf(bitmap));
  Refresh();
  Post({added});
}

void SetBitmapWindow::SetBitmapPosition(int index, const wxPoint& position) {
  if (layout_.SetPosition(index, {position.x, position.y})) Refresh();
}

wxPoint SetBitmapWindow::GetBitmapPosition(int index) const {
  const PD::IntPoint p = layout_.PositionOf(index);
  return {p.x, p.y};
}

bool SetBitmapWindow::HasBitmap(int index) const { return layout_.Has(index); }

void SetBitmapWindow::ReplaceBitmap(const wxBitmap& bitmap, int index) {
  // Checked first, because bitmaps_[index] would otherwise create a picture entry for an item the
  // layout does not have.
  if (!layout_.SetSize(index, SizeOf(bitmap))) return;
  bitmaps_[index] = bitmap;
  Refresh();
}

void SetBitmapWindow::StartPlacing(const wxBitmap& bitmap, int index, const wxCursor& cursor,
                                   bool movable) {
  pendingBitmap_ = bitmap;
  layout_.StartPlacing(index, movable, SizeOf(bitmap));
  placingCursor_ = cursor.IsOk() ? cursor : wxCursor(wxCURSOR_CROSS);
}

// Overwrites the canvas colour and both cursors, so set those after this call, not before. The
// pictures in bitmaps_ stay.
void SetBitmapWindow::ResetState() {
  layout_.ResetState();
  pendingBitmap_ = wxNullBitmap;
  normalCursor_ = wxCursor(wxCURSOR_HAND);
  placingCursor_ = wxCursor(wxCURSOR_CROSS);
  canvasColour_ = *wxWHITE;
  SetCursor(normalCursor_);
  Refresh();
}

// Only stores the cursor; the pointer changes at the next SetCursor, for instance after a placing
// click.
bool SetBitmapWindow::SetNormalCursor(const wxCursor& cursor) {
  normalCursor_ = cursor;
  return true;
}

void SetBitmapWindow::Post(const std::vector<PD::CanvasNotice>& notices) {
  for (const PD::CanvasNotice& n : notices) {
    vqSetBitmapWindowEvent event(TypeOf(n.type), GetId(), n.index, {n.position.x, n.position.y},
                                 n.flag);
    event.SetEventObject(this);
    // wxPostEvent queues a copy, so the owner's handlers run after the current input handler has
    // returned and may find the canvas already changed further.
    wxPostEvent(GetEventHandler(), event);
  }
}

PD::IntPoint SetBitmapWindow::Logical(const wxPoint& client) const {
  const wxPoint p = CalcUnscrolledPosition(client);
  return {p.x, p.y};
}

void SetBitmapWindow::Render(wxDC& dc, const wxSize& area) {
  const wxColour background = GetBackgroundColour();
  dc.SetBackground(wxBrush(background));
  dc.Clear();
  const wxRect canvas = GetCanvasRect();
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(canvasColour_));
  dc.DrawRectangle(canvas);

  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  for (const PD::CanvasBitmap& item : layout_.Items()) {
    // Item positions are relative to the canvas corner, so a picture keeps its place in the viewer
    // when the canvas is centred anew.
    const wxPoint at(canvas.x + item.position.x, canvas.y + item.position.y);
    const auto found = bitmaps_.find(item.index);
    if (found != bitmaps_.end() && found->second.IsOk()) dc.DrawBitmap(found->second, at, false);
    dc.SetPen(wxPen(item.selected ? wxColour(255, 0, 0) : *wxBLACK, 1, wxPENSTYLE_DOT));
    if (item.size.width > 0 && item.size.height > 0) {
      dc.DrawRectangle(at, wxSize(item.size.width, item.size.height));
    }
  }

  // Whatever lies outside the canvas, pictures included, is covered again.
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(background));
  // GetRight and GetBottom name the last pixel inside, hence the + 1: a canvas at x 37 with width
  // 625 ends at 661, and in an area 700 wide the right strip starts at 662 and is 38 wide.
  if (area.x > canvas.width) {
    dc.DrawRectangle(0, 0, canvas.x, area.y);
    dc.DrawRectangle(canvas.GetRight() + 1, 0, area.x - (canvas.GetRight() + 1), area.y);
  }
  if (area.y > canvas.height) {
    dc.DrawRectangle(0, 0, area.x, canvas.y);
    dc.DrawRectangle(0, canvas.GetBottom() + 1, area.x, area.y - (canvas.GetBottom() + 1));
  }
  dc.SetPen(wxNullPen);
  dc.SetBrush(wxNullBrush);
}

void SetBitmapWindow::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  // Shifts the DC's origin by the scroll offset, so Render draws in the same coordinates that
  // Logical gives for clicks.
  DoPrepareDC(dc);
  Render(dc, GetVirtualSize());
}

void SetBitmapWindow::OnLeftDown(wxMouseEvent& event) {
  // Both are read before LeftDown, which may end the placing; the index is still needed below as
  // the key for the parked picture.
  const bool placing = layout_.Mode() == PD::CanvasMode::Placing;
  const int pending = layout_.PendingIndex();
  std::vector<PD::CanvasNotice> notices;
  if (!layout_.LeftDown(Logical(event.GetPosition()), notices)) return;
  if (placing) {
    bitmaps_[pending] = pendingBitmap_;
    SetCursor(normalCursor_);
  }
  Refresh();
  Post(notices);
  // The window takes the keyboard, so that Delete reaches it.
  SetFocus();
  event.Skip();
}

void SetBitmapWindow::OnLeftUp(wxMouseEvent& event) {
  layout_.EndDrag();
  event.Skip();
}

// While placing, motion only switches the cursor. Otherwise a drag posts its notices step by step,
// so the owner can follow the position before the button is released.
void SetBitmapWindow::OnMotion(wxMouseEvent& event) {
  const PD::IntPoint p = Logical(event.GetPosition());
  if (layout_.Mode() == PD::CanvasMode::Placing) {
    SetCursor(layout_.OverCanvas(p) ? placingCursor_ : normalCursor_);
  } else {
    std::vector<PD::CanvasNotice> notices;
    if (layout_.Motion(p, event.Dragging(), notices)) {
      Refresh();
      Post(notices);
    }
  }
  event.Skip();
}

void SetBitmapWindow::OnKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key != WXK_DELETE && key != WXK_NUMPAD_DELETE) return;
  std::vector<PD::CanvasNotice> notices;
  // An empty list means nothing was selected. Otherwise the pictures are erased along with their
  // items, which keeps bitmaps_ in step with layout_.
  layout_.DeleteSelected(notices);
  if (notices.empty()) return;
  for (const PD::CanvasNotice& n : notices) bitmaps_.erase(n.index);
  Refresh();
  Post(notices);
}

void SetBitmapWindow::OnKillFocus(wxFocusEvent& event) {
  // Once the focus is gone the button release may not arrive here, and the drag would otherwise go
  // on with later motion.
  layout_.EndDrag();
  event.Skip();
}
