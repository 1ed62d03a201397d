/*
 * Joins the wx window of a tab row to its TabRowModel. Mouse, size and menu events become model
 * calls, and the model answers through the TabRowView overrides, which repaint, notify, drag or
 * open the tab list. Painting goes through buffer_: full_repaint_ forces a redraw by the renderer,
 * while button_refresh_ alone lets a paint copy the bitmap as it stands. The token registered at
 * the end of construction lets a drop find its source row until the destructor removes it.
 */
#include "vqwidgets/notebook/tab_container.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "vqwidgets/guard.h"
#include "vqwidgets/notebook/nb_drawing.h"
#include "vqwidgets/notebook/notebook_bar.h"
#include "vqwidgets/notebook/tab_drag.h"

namespace VQ::Widgets {

wxBEGIN_EVENT_TABLE(vqTabContainer, wxPanel)
  EVT_PAINT(vqTabContainer::OnPaint)
  EVT_SIZE(vqTabContainer::OnSize)
  EVT_LEFT_DOWN(vqTabContainer::OnLeftDown)
  EVT_LEFT_UP(vqTabContainer::OnLeftUp)
  EVT_RIGHT_DOWN(vqTabContainer::OnRightDown)
  EVT_MIDDLE_DOWN(vqTabContainer::OnMiddleDown)
  EVT_MOTION(vqTabContainer::OnMouseMove)
  EVT_ERASE_BACKGROUND(vqTabContainer::OnEraseBackground)
  EVT_LEAVE_WINDOW(vqTabContainer::OnMouseLeave)
  EVT_ENTER_WINDOW(vqTabContainer::OnMouseEnter)
  EVT_LEFT_DCLICK(vqTabContainer::OnLeftDClick)
wxEND_EVENT_TABLE()

namespace {

// There is no default label, so a compiler can warn about an enumerator left out; kContextMenu
// breaks to reach the final return.
wxEventType EventTypeOf(TabNotification kind) {
  switch (kind) {
    case TabNotification::kChanging:
      return vqEVT_NOTEBOOKBAR_PAGE_CHANGING;
    case TabNotification::kChanged:
      return vqEVT_NOTEBOOKBAR_PAGE_CHANGED;
    case TabNotification::kClosing:
      return vqEVT_NOTEBOOKBAR_PAGE_CLOSING;
    case TabNotification::kClosed:
      return vqEVT_NOTEBOOKBAR_PAGE_CLOSED;
    case TabNotification::kContextMenu:
      break;
  }
  return vqEVT_NOTEBOOKBAR_CONTEXT_MENU;
}

TabPoint ToPoint(const wxPoint& p) { return {p.x, p.y}; }

}  // namespace

vqTabContainer::vqTabContainer(vqNotebookBar* bar)
    : bar_(bar), model_(*this), token_(NewTabRowToken()) {
  colours_.gradient_end = wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVECAPTION);
  colours_.gradient_start = *wxWHITE;
  colours_.active_fill = *wxWHITE;
  colours_.active_text = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
  colours_.inactive_text = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
  colours_.tab_area = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  colours_.disabled_text = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  colours_.hover = wxColour(193, 210, 238, 255);
  font_ = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  // The row draws every pixel itself, off screen.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // The base was default constructed, so the window exists only from here on, and the drop target
  // below needs it. A text height of 16 gives a row 26 pixels high.
  Create(bar, wxID_ANY, wxDefaultPosition, wxSize(wxDefaultCoord, NotebookDrawing::MeasureTpExtent().y + 10),
         vqNB_ROW_WINDOW_STYLE, "panel");
  // The window owns its drop target and deletes it, so the raw this inside cannot outlive the row.
  SetDropTarget(new vqDropTarget<vqTabContainer>(this, &vqTabContainer::OnDropData));
  // Bound for all ids, because the menu ids are tab indices and their range changes with the tabs.
  Bind(wxEVT_MENU, &vqTabContainer::OnTabListMenu, this);
  RegisterTabRow(token_, this);
}

// Once the token is gone, a drop that still names this row finds nothing instead of a dangling
// pointer.
vqTabContainer::~vqTabContainer() { UnregisterTabRow(token_); }

bool vqTabContainer::AddPage(const wxString& caption, bool select, int image_index) {
  return model_.InsertPage(GetPageCount(), caption, select, image_index);
}

bool vqTabContainer::InsertPage(int index, const wxString& caption, bool select,
                                int image_index) {
  return model_.InsertPage(index, caption, select, image_index);
}

// The bar is repainted whatever the model did with the request.
void vqTabContainer::DeletePage(int tab) {
  model_.DeletePage(tab);
  RepaintBar();
}

// Read from the bar on each call, so a style change there needs no message to the row.
long vqTabContainer::BarStyle() const { return bar_->GetWindowStyleFlag(); }

bool vqTabContainer::HasSlantedTabs() const { return VQ::Widgets::HasSlantedTabs(BarStyle()); }

// With both styles set, vqNB_FANCY wins because it is tested first.
wxColour vqTabContainer::GetTabLineColour() const {
  if (HasStyle(vqNB_FANCY)) return colours_.gradient_start;
  if (HasStyle(vqNB_CORNER_MARKS)) return colours_.active_fill;
  return *wxWHITE;
}

// Only -1 counts as no image. The upper bound is not tested, so code that indexes the list must
// compare with its size, as CreateTabListMenu does.
bool vqTabContainer::PageHasImage(int tab) const {
  return image_list_ != nullptr && GetPageImageIndex(tab) != -1;
}

int vqTabContainer::GetTabMargin() const { return bar_->GetTabMargin(); }

vqNBHit vqTabContainer::HitTestTabs(const wxPoint& point, vqTabRecord* record, int* tab) const {
  return model_.HitTest(ToPoint(point), tab, record);
}

vqNBRendererPtr vqTabContainer::Renderer() const {
  return vqNBRendererMgr::Get().GetRenderer(BarStyle());
}

wxDragResult vqTabContainer::OnTabDropped(wxCoord x, wxCoord y, int tab,
                                          vqTabContainer* source) {
  if (source == nullptr) return wxDragNone;
  // Copies the dragged tab's bitmap to the end of this row's list and returns its new index: image
  // 2 of the source becomes 5 when this list holds five. Without both lists, or with an index out
  // of range, the tab arrives with -1. Both rows may share one list, as push_back accepts an
  // element of its own vector.
  const auto adopt = [this, source](int image) {
    if (image_list_ == nullptr || source->image_list_ == nullptr || image < 0 ||
        image >= static_cast<int>(source->image_list_->size())) {
      return -1;
    }
    image_list_->push_back((*source->image_list_)[image]);
    return static_cast<int>(image_list_->size()) - 1;
  };
  switch (model_.DropTab({x, y}, source->model_, tab, adopt)) {
    case TabDropResult::kCancel:
      return wxDragCancel;
    case TabDropResult::kMove:
      return wxDragMove;
    case TabDropResult::kNone:
      break;
  }
  return wxDragNone;
}

wxDragResult vqTabContainer::OnDropData(wxCoord x, wxCoord y, const vqDragInfoDataObject& data) {
  const auto& info = data.GetDragInfo();
  // A token means something only in the process that made it, so the process is compared before
  // the lookup.
  if (!info || info->process != TabDragProcessId()) return wxDragNone;
  vqTabContainer* source = FindTabRow(info->token);
  if (source == nullptr) return wxDragNone;
  return OnTabDropped(x, y, info->tab, source);
}

// The caller owns the menu. Each id is the tab index that OnTabListMenu gets back.
wxMenu* vqTabContainer::CreateTabListMenu() const {
  auto* menu = new wxMenu;
  for (int i = 0; i < GetPageCount(); ++i) {
    const wxString caption = GetPageText(i);
    auto* item = new wxMenuItem(menu, i, caption, caption, wxITEM_NORMAL);
    if (PageHasImage(i) && GetPageImageIndex(i) < static_cast<int>(image_list_->size())) {
      // The bitmap has to be set before the item is appended, or some platforms do not show it.
      item->SetBitmap((*image_list_)[GetPageImageIndex(i)]);
    }
    // Highlighted captions would be red; this platform draws menu items natively, in the
    // theme's colour.
    menu->Append(item);
  }
  return menu;
}

int vqTabContainer::ClientWidth() const { return GetClientSize().x; }

int vqTabContainer::FittingTabCount(int first) {
  std::vector<wxRect> list;
  Renderer()->ListFittingTabs(*this, list, first);
  return static_cast<int>(list.size());
}

// ProcessEvent returns after the handlers have run, so a veto is already in the event when
// IsAllowed is read. With no handler the answer is true.
bool vqTabContainer::Notify(TabNotification kind, int selection, int old_selection) {
  vqNotebookBarEvent event(EventTypeOf(kind), bar_->GetId());
  event.SetEventObject(bar_);
  event.SetSelection(selection);
  event.SetOldSelection(old_selection);
  bar_->GetEventHandler()->ProcessEvent(event);
  return event.IsAllowed();
}

void vqTabContainer::RepaintRow() {
  full_repaint_ = true;
  Refresh(false);
}

// Without the flag, a paint that follows a button repaint would copy the old bitmap.
void vqTabContainer::RepaintBar() {
  full_repaint_ = true;
  bar_->Refresh();
}

// An empty rectangle means there is nothing to repaint, as for the active tab's close button when
// the selection is not valid. The right arrow and the tab list button share one square.
wxRect vqTabContainer::ButtonRect(vqNBHit button) const {
  const long style = BarStyle();
  const int w = GetClientSize().x;
  switch (button) {
    case vqNBHit::kLeftArrow:
      return {VQ::Widgets::LeftArrowX(style, w), kButtonPaintY, kButtonSize, kButtonSize};
    case vqNBHit::kRightArrow:
    case vqNBHit::kTabListButton:
      return {VQ::Widgets::RightArrowX(style, w), kButtonPaintY, kButtonSize, kButtonSize};
    case vqNBHit::kCloseButton:
      return {VQ::Widgets::CloseButtonX(style, w), kButtonPaintY, kButtonSize, kButtonSize};
    case vqNBHit::kActiveTabClose: {
      const int s = GetSelection();
      if (!model_.IsValid(s)) return {};
      const TabRect& r = GetRecord(s).close_rect;
      return {r.x, r.y, kButtonSize, kButtonSize};
    }
    case vqNBHit::kTab:
    case vqNBHit::kNothing:
      break;
  }
  return {};
}

void vqTabContainer::RepaintButton(vqNBHit button) {
  const wxRect rect = ButtonRect(button);
  if (rect.IsEmpty()) return;
  // With a whole redraw pending or no bitmap yet, drawing the button now would be wasted: the
  // coming paint draws it with the rest.
  if (!full_repaint_ && buffer_.IsOk()) {
    wxMemoryDC dc(buffer_);
    const vqNBRendererPtr renderer = Renderer();
    switch (button) {
      case vqNBHit::kLeftArrow:
        renderer->PaintLeftArrow(*this, dc);
        break;
      case vqNBHit::kRightArrow:
        renderer->PaintRightArrow(*this, dc);
        break;
      case vqNBHit::kTabListButton:
        renderer->PaintTabListButton(*this, dc);
        break;
      case vqNBHit::kCloseButton:
        renderer->PaintCloseButton(*this, dc);
        break;
      case vqNBHit::kActiveTabClose: {
        const int s = GetSelection();
        // The rectangle was not empty, so ButtonRect has already found the selection valid.
        const TabRect& r = GetRecord(s).close_rect;
        renderer->PaintActiveTabClose(*this, dc, wxRect(r.x, r.y, kButtonSize, kButtonSize), s,
                                      ButtonState(vqNBHit::kActiveTabClose));
        break;
      }
      case vqNBHit::kTab:
      case vqNBHit::kNothing:
        break;
    }
    // Set only once the bitmap holds the new button, since OnPaint then copies it without
    // rendering.
    button_refresh_ = true;
  }
  RefreshRect(rect, false);
}

void vqTabContainer::ShowRow() {
  if (!IsShown()) Show();
}

void vqTabContainer::ClearRow() {
  full_repaint_ = true;
  Refresh(false);
}

// Freezes nest in wx, so each one needs its own ThawBar before the bar is drawn again.
void vqTabContainer::FreezeBar() { bar_->Freeze(); }

void vqTabContainer::ThawBar() { bar_->Thaw(); }

// The flag spares a cursor change on repeated calls with the same value; wxNullCursor restores the
// default.
void vqTabContainer::SetNoEntryCursor(bool no_entry) {
  if (no_entry == no_entry_cursor_) return;
  no_entry_cursor_ = no_entry;
  SetCursor(no_entry ? wxCursor(wxCURSOR_NO_ENTRY) : wxNullCursor);
}

void vqTabContainer::DragTab(int tab) {
  vqDragInfoDataObject data(TabDragInfo{token_, tab, TabDragProcessId()});
  vqNotebookBarDropSource source(data, this);
  // Blocks until the drag ends, which is why data and source can live on the stack. A drop on a
  // row of this process is handled before it returns, so the tabs may have changed by then.
  source.DoDragDrop(wxDrag_DefaultMove);
}

// GiveFeedback receives no coordinates, so the pointer is asked for and converted from screen to
// row.
void vqTabContainer::DragFeedback() {
  const wxPoint point = ScreenToClient(wxGetMousePosition());
  int tab = -1;
  model_.HitTest(ToPoint(point), &tab);
  Renderer()->ShowDragHint(*this, tab);
}

void vqTabContainer::ShowTabListMenu() {
  wxMenu* menu = CreateTabListMenu();
  // Returns when the menu has closed, so it can be deleted right after.
  PopupMenu(menu);
  delete menu;
}

void vqTabContainer::RenderRow(wxEvent* paint_event) {
  const wxSize size = GetClientSize();
  if (!buffer_.IsOk() || buffer_.GetSize() != size) buffer_ = wxBitmap(size);
  wxMemoryDC dc(buffer_);
  // A new bitmap has undefined content, so it is cleared before the renderer draws.
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  ++full_paints_;
  Renderer()->PaintTabRow(*this, dc, paint_event);
}

void vqTabContainer::OnPaint(wxPaintEvent& event) {
  // wx requires a paint DC in each paint handler, even when nothing is drawn, so it comes before
  // the early return for an empty size.
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  if (size.x <= 0 || size.y <= 0) return;
  Guarded("tab row paint", [&] {
    // After RepaintButton full_repaint_ is false and button_refresh_ true, so a bitmap of the
    // right size is just copied. A paint without that flag, such as after being uncovered, renders
    // the row again.
    if (full_repaint_ || !button_refresh_ || !buffer_.IsOk() || buffer_.GetSize() != size) {
      RenderRow(&event);
    }
    // Cleared after rendering, so an exception in RenderRow leaves a requested full repaint
    // pending.
    full_repaint_ = false;
    button_refresh_ = false;
    if (IsShown()) dc.DrawBitmap(buffer_, 0, 0);
  });
}

void vqTabContainer::OnSize(wxSizeEvent& event) {
  Guarded("tab row size", [&] { model_.Resized(); });
  // Passed on so that the panel's own size handling still runs.
  event.Skip();
}

void vqTabContainer::OnMouseMove(wxMouseEvent& event) {
  if (IsShown()) {
    Guarded("tab row motion", [&] {
      model_.OnMouseMove(ToPoint(event.GetPosition()), event.LeftIsDown(), event.Dragging());
    });
  }
  event.Skip();
}

void vqTabContainer::OnLeftDown(wxMouseEvent& event) {
  // This starting value stands if the guarded call ends before assigning: a press is then kept
  // here, while a release, with true, is passed on.
  bool skip = false;
  Guarded("tab row click", [&] { skip = model_.OnLeftDown(ToPoint(event.GetPosition())); });
  event.Skip(skip);
}

void vqTabContainer::OnLeftUp(wxMouseEvent& event) {
  bool skip = true;
  Guarded("tab row release", [&] { skip = model_.OnLeftUp(ToPoint(event.GetPosition())); });
  event.Skip(skip);
}

void vqTabContainer::OnRightDown(wxMouseEvent& event) {
  bool skip = false;
  Guarded("tab row right click", [&] { skip = model_.OnRightDown(ToPoint(event.GetPosition())); });
  event.Skip(skip);
}

void vqTabContainer::OnMiddleDown(wxMouseEvent& event) {
  bool skip = true;
  Guarded("tab row middle click", [&] { skip = model_.OnMiddleDown(ToPoint(event.GetPosition())); });
  event.Skip(skip);
}

// Handling the event without Skip suppresses the background erase, which would flicker before the
// bitmap is drawn.
void vqTabContainer::OnEraseBackground(wxEraseEvent&) {}

void vqTabContainer::OnMouseLeave(wxMouseEvent& event) {
  bool skip = true;
  Guarded("tab row leave", [&] { skip = model_.OnMouseLeave(); });
  event.Skip(skip);
}

void vqTabContainer::OnMouseEnter(wxMouseEvent& event) {
  bool skip = true;
  Guarded("tab row enter", [&] { skip = model_.OnMouseEnter(); });
  event.Skip(skip);
}

// wx sends a quick second press as a double click instead of a left down, so without this handler
// the model would miss it.
void vqTabContainer::OnLeftDClick(wxMouseEvent& event) {
  bool skip = true;
  Guarded("tab row double click", [&] { skip = model_.OnLeftDClick(ToPoint(event.GetPosition())); });
  event.Skip(skip);
}

// The event is not skipped, so the command does not travel on to the bar or its parents, where a
// small id could match another command.
void vqTabContainer::OnTabListMenu(wxCommandEvent& event) {
  Guarded("tab list", [&] { model_.OnTabListMenu(event.GetId()); });
}

}  // namespace VQ::Widgets
