/*
 * Builds the older bar's panels and connects caption clicks, resizing and the public calls to
 * stack_, which does the folding and placing. Create has to come before AddFoldPanel, because the
 * items become children of the inner panel. A click reaches the item first, which tags the event
 * with itself, and then the bar, which toggles that item and passes the event on to its own
 * parents.
 */
#include "vqwidgets/foldbar/old_fold_panel_bar.h"

#include "vqwidgets/guard.h"
#include "vqwidgets/images/named_images.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxFoldPanelItem, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(wxFoldPanelBar, wxPanel);

wxBEGIN_EVENT_TABLE(wxFoldPanelItem, VQ::Widgets::FoldPanelItemBase)
  EVT_VQ_OLD_CAPTIONBAR(wxID_ANY, wxFoldPanelItem::OnCaptionClick)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(wxFoldPanelBar, VQ::Widgets::FoldPanelBarBase)
  EVT_SIZE(wxFoldPanelBar::OnSize)
  EVT_VQ_OLD_CAPTIONBAR(wxID_ANY, wxFoldPanelBar::OnCaptionClick)
wxEND_EVENT_TABLE()

wxFoldPanelItem::wxFoldPanelItem(wxWindow* parent, const wxString& caption, wxImageList* icons,
                                 const VQ::Widgets::CaptionBarStyle& style) {
  // The item's window has to exist before the caption is created as its child. Sizing the caption
  // already asks IsVertical, which looks at the item's parents.
  if (parent == nullptr || !CreateItem(parent)) return;
  AttachCaption(new wxCaptionBar(this, caption, icons, style), false);
}

bool wxFoldPanelItem::IsVertical() const {
  const wxWindow* inner = GetParent();
  const auto* bar = inner ? wxDynamicCast(inner->GetParent(), wxFoldPanelBar) : nullptr;
  // The item sits on the bar's inner panel, so the bar is its grandparent. An item placed anywhere
  // else counts as vertical.
  if (bar == nullptr || bar->GetInnerPanel() != inner) return true;
  return bar->HasFlag(wxVERTICAL);
}

void wxFoldPanelItem::AppendWindow(wxWindow* window) {
  // These spacings replace the entry defaults of 5, 10 and 8. With kAlign, FitWidth(200) makes the
  // window 200 - 5 - 5 = 190 wide.
  AppendEntry(window, VQ::Widgets::FoldWindowEntry::kAlign, 5, 5, 5);
}

void wxFoldPanelItem::OnCaptionClick(wxCaptionBarEvent& event) {
  event.SetTag(this);
  // Without Skip the event would end here and the bar would never fold the panel.
  event.Skip();
}

wxFoldPanelBar::wxFoldPanelBar(wxWindow* parent) {
  Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, 0);
}

bool wxFoldPanelBar::Create(wxWindow* parent, wxWindowID id, const wxPoint& position,
                            const wxSize& size, long style, long extra_style) {
  // IsVerticalBar tests only the wxVERTICAL bit, so a style of 0 stacks vertically, wxHORIZONTAL
  // alone horizontally, and both together vertically.
  if (!(style & wxHORIZONTAL)) style |= wxVERTICAL;
  if (!CreateBar(parent, id, position, size, style, extra_style)) return false;
  chevron_ = VQ::Widgets::NamedBitmap(VQ::Widgets::kImageFoldChevron);
  return true;
}

wxFoldPanel wxFoldPanelBar::AddFoldPanel(const wxString& caption,
                                         const VQ::Widgets::CaptionBarStyle& style) {
  auto* item = new wxFoldPanelItem(inner_, caption, icons_, style);
  AddItem(item, false);
  // The handle only points at the item and does not own it; the window belongs to its parent, the
  // inner panel.
  return wxFoldPanel(item);
}

int wxFoldPanelBar::AddFoldPanelWindow(const wxFoldPanel& panel, wxWindow* window) {
  if (!panel.IsValid()) return -1;
  panel.Item()->AppendWindow(window);
  return 0;
}

void wxFoldPanelBar::Collapse(const wxFoldPanel& panel) {
  if (panel.IsValid()) stack_.Fold(IndexOf(panel.Item()), true, CollapsedToEnd());
}

void wxFoldPanelBar::Expand(const wxFoldPanel& panel) {
  if (panel.IsValid()) stack_.Fold(IndexOf(panel.Item()), false, CollapsedToEnd());
}

void wxFoldPanelBar::Restack(wxFoldPanelItem* item) {
  stack_.Restack(IndexOf(item), CollapsedToEnd());
}

void wxFoldPanelBar::Restack(int index) { stack_.Restack(index, CollapsedToEnd()); }

wxRect wxFoldPanelBar::MoveCollapsedToEnd() {
  const VQ::Widgets::FoldStack::Span span = stack_.MoveCollapsedToEnd();
  const wxSize size = GetSize();
  // The span runs along the bar and the rectangle takes the bar's full size across it: start 300
  // and length 120 in a vertical bar 200 wide give {0, 300, 200, 120}.
  if (IsVerticalBar()) return {0, span.start, size.x, span.length};
  return {span.start, 0, span.length, size.y};
}

int wxFoldPanelBar::StackTotals(int& collapsed, int& expanded) const {
  const VQ::Widgets::FoldStack::Totals t = stack_.StackTotals();
  collapsed = t.collapsed;
  expanded = t.expanded;
  return t.total;
}

void wxFoldPanelBar::OnSize(wxSizeEvent& event) {
  VQ::Widgets::Guarded("wxFoldPanelBar::OnSize", [&] {
    if (!FitInnerPanel(event)) return;
    if (CollapsedToEnd()) {
      const wxRect area = MoveCollapsedToEnd();
      // Only the extent along the bar tells whether there is an area to repaint, as an empty span
      // still has the bar's full size across.
      if ((IsVerticalBar() ? area.height : area.width) > 0) RefreshRect(area, true);
    }
    RelayoutAll();
  });
}

void wxFoldPanelBar::OnCaptionClick(wxCaptionBarEvent& event) {
  VQ::Widgets::Guarded("wxFoldPanelBar::OnCaptionClick", [&] {
    wxFoldPanelItem* item = event.GetTag();
    if (item == nullptr) return;
    const wxCaptionBar* caption = event.GetCaptionBar();
    // The click toggles: an unfolded caption collapses its panel, a folded one expands it.
    const bool collapse = caption != nullptr && !caption->IsFolded();
    stack_.Fold(IndexOf(item), collapse, CollapsedToEnd());
  });
  // Runs even if the folding failed or there was no tag. The caption posts with id 0, so handlers
  // further up can tell bars apart by the id set here.
  event.SetId(GetId());
  event.Skip();
}
