/*
 * A panel around one child, the tab row, to which it forwards page, selection, highlight and font
 * calls, mostly through the row's model. The row exists only after Create has succeeded; until
 * then the forwarding methods do nothing or return a neutral value such as -1, 0 or false. Style
 * bits are the exception, as they are stored on the panel itself and the model is told of the
 * change.
 */
#include "vqwidgets/notebook/notebook_bar.h"

#include <wx/settings.h>
#include <wx/sizer.h>

#include "vqwidgets/guard.h"
#include "vqwidgets/notebook/nb_drawing.h"
#include "vqwidgets/notebook/nb_renderer.h"
#include "vqwidgets/notebook/tab_container.h"
#include "vqwidgets/notebook/tab_drag.h"

wxDEFINE_EVENT(vqEVT_NOTEBOOKBAR_PAGE_CHANGING, VQ::Widgets::vqNotebookBarEvent);
wxDEFINE_EVENT(vqEVT_NOTEBOOKBAR_PAGE_CHANGED, VQ::Widgets::vqNotebookBarEvent);
wxDEFINE_EVENT(vqEVT_NOTEBOOKBAR_PAGE_CLOSING, VQ::Widgets::vqNotebookBarEvent);
wxDEFINE_EVENT(vqEVT_NOTEBOOKBAR_PAGE_CLOSED, VQ::Widgets::vqNotebookBarEvent);
wxDEFINE_EVENT(vqEVT_NOTEBOOKBAR_CONTEXT_MENU, VQ::Widgets::vqNotebookBarEvent);

namespace VQ::Widgets {
wxIMPLEMENT_DYNAMIC_CLASS(vqNotebookBarEvent, wxNotifyEvent);
}  // namespace VQ::Widgets

wxIMPLEMENT_DYNAMIC_CLASS(vqNotebookBar, wxPanel);

wxBEGIN_EVENT_TABLE(vqNotebookBar, wxPanel)
  EVT_NAVIGATION_KEY(vqNotebookBar::OnNavigationKey)
wxEND_EVENT_TABLE()

vqNotebookBar::vqNotebookBar() { Init(); }

vqNotebookBar::vqNotebookBar(wxWindow* parent, wxWindowID id, const wxPoint& position,
                             const wxSize& size, long style, const wxString& name) {
  // Init must run first: it sets row_ to null, which is what the other methods test if Create
  // fails, since the result of Create is dropped here.
  Init();
  Create(parent, id, position, size, style, name);
}

// The registry is shared by all bars. If another bar is still alive, its next call to Get builds a
// new one.
vqNotebookBar::~vqNotebookBar() { VQ::Widgets::vqNBRendererMgr::Free(); }

void vqNotebookBar::Init() {
  row_ = nullptr;
  sizer_ = nullptr;  // Create makes the layout sizer
  first_visible_ = 0;
  tab_margin_ = VQ::Widgets::kNotebookTabMargin;
}

// Position, size and style are accepted but not used: a bar starts at the defaults with
// vqNB_CREATE_STYLE, and other bits have to be set afterwards through SetWindowStyleFlag.
bool vqNotebookBar::Create(wxWindow* parent, wxWindowID id, const wxPoint&, const wxSize&, long,
                           const wxString& name) {
  if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, vqNB_CREATE_STYLE, name)) {
    return false;
  }
  // Creation adds the default border bit (0x200000), which is a drawing bit of the bar.
  wxPanel::SetWindowStyleFlag(vqNB_CREATE_STYLE);
  row_ = new VQ::Widgets::vqTabContainer(this);
  row_->Colours().border = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  sizer_ = new wxBoxSizer(wxVERTICAL);
  SetSizer(sizer_);
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  // Fixes the row's minimum height at the "Tp" text height + 10, the same sum the renderers use
  // for a tab: 14 gives 24. The width stays open and comes from wxEXPAND.
  row_->SetSizeHints(wxSize(wxDefaultCoord, VQ::Widgets::NotebookDrawing::MeasureTpExtent().y + 10));
  sizer_->Add(row_, 0, wxEXPAND);
  sizer_->Layout();
  row_->SetFirstVisible(first_visible_);
  // The window takes ownership of the drop target, so it is not deleted here.
  SetDropTarget(new VQ::Widgets::vqDropTarget<vqNotebookBar>(this, &vqNotebookBar::OnDropData));
  return true;
}

bool vqNotebookBar::AddPage(const wxString& caption) {
  return row_ && row_->Model().AddPage(caption);
}

bool vqNotebookBar::InsertPage(unsigned index, const wxString& caption, bool select,
                               int image_index) {
  if (!row_) return false;
  const int count = row_->GetPageCount();
  // An index past the end appends: with 3 pages, 7 becomes 3. A caller's -1 arrives as a huge
  // unsigned value and also appends.
  const int at = index > static_cast<unsigned>(count) ? count : static_cast<int>(index);
  return row_->Model().InsertPage(at, caption, select, image_index);
}

void vqNotebookBar::SetSelection(int tab) {
  if (row_) row_->Model().SetSelection(tab);
}

void vqNotebookBar::ChangeSelection(int tab) {
  if (row_) row_->Model().ChangeSelection(tab);
}

void vqNotebookBar::DeletePage(int tab) {
  if (row_) row_->Model().DeletePage(tab);
}

bool vqNotebookBar::RemovePage(int tab) { return row_ && row_->Model().RemovePage(tab); }

bool vqNotebookBar::DeleteAllPages() { return row_ && row_->Model().DeleteAllPages(); }

int vqNotebookBar::GetSelection() const { return row_ ? row_->GetSelection() : -1; }

int vqNotebookBar::GetPageCount() const { return row_ ? row_->GetPageCount() : 0; }

void vqNotebookBar::SetHighlightedPages(const std::vector<int>& tabs) {
  if (row_) row_->SetHighlightedPages(tabs);
}

void vqNotebookBar::ClearHighlightedPages() {
  if (row_) row_->Model().ClearHighlightedPages();
}

bool vqNotebookBar::SetFont(const wxFont& font) {
  // The font goes to the tabs only; the panel's own font is left alone.
  if (row_) row_->SetTabFont(font);
  return true;
}

void vqNotebookBar::SetWindowStyleFlag(long style) {
  // The bits are stored before StyleChanged, so the model reacts with the new style already in
  // place.
  wxPanel::SetWindowStyleFlag(style);
  if (row_) row_->Model().StyleChanged();
}

void vqNotebookBar::OnNavigationKey(wxNavigationKeyEvent& event) {
  if (wxWindow* parent = GetParent()) {
    // Naming the bar as the current focus lets the parent move on to the bar's neighbour. Without
    // a parent the key is consumed with no effect.
    event.SetCurrentFocus(this);
    parent->GetEventHandler()->ProcessEvent(event);
  }
}

wxDragResult vqNotebookBar::OnDropData(wxCoord x, wxCoord y,
                                       const VQ::Widgets::vqDragInfoDataObject& data) {
  return row_ ? row_->OnDropData(x, y, data) : wxDragNone;
}
