/*
 * Builds a borderless dialog around controls supplied by a derived class, paints its frame and
 * keeps it placed by the owner button. Create measures the title, lays out the window and binds to
 * the owner, its parent and the application's top window; moves and resizes of these lead back to
 * GetShowPosition and MoveTo. Showing places the panel first and marks it as opening while values
 * are transferred. Events for the outside are queued to the parent window.
 */
#include "velquin/toolpanels/tool_panel_base.h"

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <memory>

#include "velquin/toolpanels/tool_panel_events.h"
#include "velquin/toolpanels/tool_panel_ids.h"
#include "vqwidgets/images/named_images.h"

namespace {

constexpr double kCorner = 3;
const wxColour kBorder(165, 165, 165);
const wxColour kBandTop(199, 199, 199);
const wxColour kFace(240, 240, 240);

// A window the dialog's own painting shows through.
template <class W>
W* Transparent(W* window) {
  // The transparent style has to be set before the native window exists, which is why callers make
  // the object with its default constructor, pass it through here and only then call Create.
  window->SetBackgroundStyle(wxBG_STYLE_TRANSPARENT);
  return window;
}

}  // namespace

wxBEGIN_EVENT_TABLE(ToolPanelBase, wxDialog)
  EVT_ERASE_BACKGROUND(ToolPanelBase::OnEraseBackground)
  EVT_BUTTON(velquin::ToolPanelIds::kCollapse, ToolPanelBase::OnCollapse)
wxEND_EVENT_TABLE()

ToolPanelBase::ToolPanelBase() = default;

ToolPanelBase::~ToolPanelBase() {
  // Handlers left bound would call into a destroyed panel. The weak references are null if their
  // windows went first, and parent_size_bound_ tells whether the size handler was ever bound: it
  // is not when the owner serves as its own parent window.
  if (owner_ && !owner_->IsBeingDeleted()) {
    owner_->Unbind(wxEVT_MOVE, &ToolPanelBase::OnOwnerMove, this);
    owner_->Unbind(wxEVT_DESTROY, &ToolPanelBase::OnOwnerDestroy, this);
  }
  if (top_window_) top_window_->Unbind(wxEVT_MOVE, &ToolPanelBase::OnOwnerMove, this);
  if (parent_size_bound_) {
    parent_window_->Unbind(wxEVT_SIZE, &ToolPanelBase::OnParentWindowSize, this);
  }
}

void ToolPanelBase::Create(wxWindow* owner, const wxString& title) {
  owner_ = owner;
  // Kept apart from owner_ so that a collapse event can still carry the id after the owner is
  // destroyed.
  owner_id_ = owner ? owner->GetId() : wxID_ANY;
  parent_window_ = owner && owner->GetParent() ? owner->GetParent() : owner;
  offset_y_ = owner ? owner->GetSize().GetHeight() : 0;
  wxDialog::Create(parent_window_, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                   wxBORDER_NONE, "dialog");
  title_ = title;
  // Must come before BuildLayout, which takes the title bar's height and the tab's width from
  // these extents.
  MeasureTitle();
  if (IsShown()) Update();
  BuildLayout();
  if (owner_) {
    owner_->Bind(wxEVT_DESTROY, &ToolPanelBase::OnOwnerDestroy, this);
    owner_->Bind(wxEVT_MOVE, &ToolPanelBase::OnOwnerMove, this);
  }
  if (parent_window_ && parent_window_ != owner) {
    parent_window_->Bind(wxEVT_SIZE, &ToolPanelBase::OnParentWindowSize, this);
    parent_size_bound_ = true;
  }
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  // Without a top window set, the application can return this very dialog; bound to its own moves,
  // the panel would reposition itself in answer to its own repositioning.
  if (top && top != this) {
    top_window_ = top;
    top->Bind(wxEVT_MOVE, &ToolPanelBase::OnOwnerMove, this);
  }
}

void ToolPanelBase::MeasureTitle() {
  // A measuring context: the window need not be on screen yet.
  std::unique_ptr<wxGraphicsContext> gc(
      wxGraphicsRenderer::GetDefaultRenderer()->CreateMeasuringContext());
  // Reset first, so that without a context the old title's extents do not remain.
  title_extents_ = velquin::TitleExtents();
  if (!gc) return;
  gc->SetFont(GetFont(), *wxBLACK);
  gc->GetTextExtent(title_, &title_extents_.width, &title_extents_.height,
                    &title_extents_.descent, &title_extents_.leading);
}

void ToolPanelBase::SetPanelTitle(const wxString& title) {
  title_ = title;
  MeasureTitle();
  if (IsShown()) {
    Refresh();
    Update();
  }
}

void ToolPanelBase::BuildLayout() {
  const int bar_height = GetTitleBarHeight();
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);

  auto* title_row = new wxBoxSizer(wxHORIZONTAL);
  top->Add(title_row, 0, wxEXPAND | wxALL, 0);
  // Keeps the row at least as wide as the title tab.
  auto* tab_space = Transparent(new wxPanel);
  tab_space->Create(this, wxID_ANY, wxDefaultPosition, wxSize(GetTitleTabWidth(), 1),
                    wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
  title_row->Add(tab_space, 0);
  title_row->AddStretchSpacer(1);
  collapse_button_ = Transparent(new wxBitmapButton);
  collapse_button_->Create(this, velquin::ToolPanelIds::kCollapse,
                           VQ::Widgets::NamedBitmap(VQ::Widgets::kImageToolCollapse),
                           wxDefaultPosition, wxSize(25, bar_height - 1), wxBORDER_NONE,
                           wxDefaultValidator, "button");
  title_row->Add(collapse_button_, 0, wxALL, 0);

  top->AddSpacer(1);
  content_ = Transparent(new wxPanel);
  content_->Create(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                   wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
  // Calls the derived class, so Create has to run from the derived constructor's body, not from
  // the base constructor. The controls must exist before SetSizeHints below fits the dialog around
  // them.
  CreateControls(content_);
  top->Add(content_, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 1);
  top->SetSizeHints(this);
}

void ToolPanelBase::MoveTo(const wxPoint& at) {
  // The first flag keeps the current width and height; the second makes a coordinate of -1 a real
  // position, as can occur on a monitor left of the main one, instead of "unchanged".
  constexpr int kKeepSize = wxSIZE_USE_EXISTING | wxSIZE_ALLOW_MINUS_ONE;
  // The toolkit drops a move to the position it has noted, which for a dialog never placed is
  // the origin, and then centres the dialog on its parent as it shows: move away first.
  if (!IsShown() && GetPosition() == at) Move(at + wxPoint(1, 0), kKeepSize);
  Move(at, kKeepSize);
}

bool ToolPanelBase::Show(bool show) {
  if (show) MoveTo(GetShowPosition());
  const bool was_opening = opening_;
  // Filling the box during the opening can raise text events. IsOpen is false until the previous
  // flag is restored, so a ValueBox asking PanelOpen does not send those values as user edits.
  opening_ = show;
  const bool changed = wxDialog::Show(show);
  opening_ = was_opening;
  return changed;
}

wxPoint ToolPanelBase::GetShowPosition() const {
  if (!owner_) return wxPoint(0, 0);
  const wxPoint at = owner_->GetPosition();
  const wxSize size = owner_->GetSize();
  const velquin::PanelPoint point = velquin::ToolPanelPositionInParent(
      {at.x, at.y, size.GetWidth(), size.GetHeight()}, GetSize().GetWidth(), offset_y_);
  // The owner's position is relative to its parent, while a top-level dialog is placed in screen
  // coordinates.
  return parent_window_->ClientToScreen(wxPoint(point.x, point.y));
}

void ToolPanelBase::PostToParentWindow(wxEvent& event) {
  if (!parent_window_) return;
  event.SetEventObject(this);
  // The queue takes a clone of the event, so callers can pass a local one; the receiver handles it
  // after the current handler has returned.
  parent_window_->GetEventHandler()->AddPendingEvent(event);
}

void ToolPanelBase::PaintBackground(wxDC& dc) const {
  std::unique_ptr<wxGraphicsContext> owned;
  wxGraphicsContext* gc = dc.GetGraphicsContext();
  if (!gc) {
    owned.reset(wxGraphicsContext::CreateFromUnknownDC(dc));
    gc = owned.get();
  }
  if (!gc) return;
  const wxSize size = GetSize();
  const double w = size.GetWidth(), h = size.GetHeight();
  const double bar = GetTitleBarHeight(), tab = GetTitleTabWidth();

  gc->SetPen(wxPen(kBorder, 1, wxPENSTYLE_SOLID));
  gc->SetBrush(gc->CreateLinearGradientBrush(0, 0, 0, bar - 1, kBandTop, kFace));
  // Band and tab reach a few pixels below the bar, so the body drawn later covers their lower
  // rounded corners.
  gc->DrawRoundedRectangle(0, 0, w - 1, bar + 4, kCorner);
  gc->SetBrush(gc->CreateLinearGradientBrush(0, 2, 0, bar, *wxWHITE, kFace));
  gc->DrawRoundedRectangle(0, 2, tab, bar + 3, kCorner);
  gc->StrokeLine(tab, bar - 1, w - 1, bar - 1);
  gc->SetBrush(wxBrush(kFace));
  gc->DrawRoundedRectangle(0, bar, w - 1, h - bar - 1, kCorner);
  // Over the body's top border, so that the tab opens into the body.
  gc->SetPen(*wxTRANSPARENT_PEN);
  // With a height of 100 and a bar of 20, the body spans 20 to 99 and this fill 20 to 96, which
  // leaves the 3-pixel bottom corners round.
  gc->DrawRectangle(1, bar, w - 2, h - bar - 4);

  gc->SetFont(GetFont(), *wxBLACK);
  gc->DrawText(title_, (tab - title_extents_.width) / 2,
               bar - title_extents_.height - title_extents_.descent);
}

void ToolPanelBase::OnEraseBackground(wxEraseEvent& event) {
  if (wxDC* dc = event.GetDC()) {
    PaintBackground(*dc);
  } else {
    wxClientDC client(this);
    PaintBackground(client);
  }
}

void ToolPanelBase::OnCollapse(wxCommandEvent&) {
  Hide();
  wxCommandEvent collapsed(vqEVT_TOOLPANEL_COLLAPSED, owner_ ? owner_->GetId() : owner_id_);
  PostToParentWindow(collapsed);
}

void ToolPanelBase::OnOwnerMove(wxMoveEvent& event) {
  if (IsShown()) MoveTo(GetShowPosition());
  // Skipped so that the moved window's own handling still runs; this handler serves both the owner
  // and the top window.
  event.Skip();
}

void ToolPanelBase::OnParentWindowSize(wxSizeEvent& event) {
  // The parent lays its children out after this handler: take the owner's place after that.
  if (IsShown()) {
    // The panel may be hidden between the resize and this deferred call, hence the second IsShown
    // test.
    CallAfter([this] {
      if (IsShown()) MoveTo(GetShowPosition());
    });
  }
  event.Skip();
}

void ToolPanelBase::OnOwnerDestroy(wxWindowDestroyEvent& event) {
  // Destroy events also travel up from the owner's child windows, so only the owner's own event
  // clears the reference.
  if (event.GetEventObject() == owner_.get()) owner_ = nullptr;
  event.Skip();
}
