/*
 * Connects caption clicks to the fold stack. A click event climbs from the caption to its item,
 * which writes itself into the event, and then through the inner panel to the bar, which looks up
 * the item's index and passes it to stack_. Collapse and Expand called from code also go to stack_
 * by index, but without the auto-collapse setting.
 */
#include "vqwidgets/foldbar/fold_panel_bar.h"

#include "vqwidgets/guard.h"

namespace VQ::Widgets {

wxIMPLEMENT_DYNAMIC_CLASS(vqFoldPanelItem, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(vqFoldPanelBar, wxPanel);

wxBEGIN_EVENT_TABLE(vqFoldPanelItem, FoldPanelItemBase)
  EVT_VQ_CAPTIONBAR(wxID_ANY, vqFoldPanelItem::OnCaptionClick)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(vqFoldPanelBar, FoldPanelBarBase)
  EVT_SIZE(vqFoldPanelBar::OnSize)
  EVT_VQ_CAPTIONBAR(wxID_ANY, vqFoldPanelBar::OnCaptionClick)
wxEND_EVENT_TABLE()

vqFoldPanelItem::vqFoldPanelItem(wxWindow* parent, const wxString& caption,
                                 const wxString& link_text, wxImageList* icons, bool collapsed,
                                 const CaptionBarStyle& style) {
  if (parent == nullptr || !CreateItem(parent)) return;
  // GetCaptionBar casts caption_ back to vqCaptionBar, so no other caption type may be attached
  // here.
  AttachCaption(new vqCaptionBar(this, caption, link_text, icons, style), collapsed);
}

void vqFoldPanelItem::AppendWindow(wxWindow* window) {
  // Through kAlign a window in a bar 200 pixels wide becomes 200 - 10 - 5 = 185 wide.
  AppendEntry(window, FoldWindowEntry::kAlign, 5, 10, 8);
}

void vqFoldPanelItem::OnCaptionClick(vqCaptionBarEvent& event) {
  // A copied event carries no item, so the tag has to be set on the way up, before the bar's
  // handler reads it.
  event.SetTag(this);
  // Without Skip the event would end here and the bar would not see the click.
  event.Skip();
}

vqFoldPanelBar::vqFoldPanelBar(wxWindow* parent) {
  Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, 0);
}

bool vqFoldPanelBar::Create(wxWindow* parent, wxWindowID id, const wxPoint& position,
                            const wxSize& size, long style, long extra_style) {
  return CreateBar(parent, id, position, size, style, extra_style);
}

vqFoldPanel vqFoldPanelBar::AddFoldPanel(const wxString& caption, bool collapsed,
                                         const wxString& link_text,
                                         const CaptionBarStyle& style) {
  auto* item = new vqFoldPanelItem(inner_, caption, link_text, icons_, collapsed, style);
  AddItem(item, collapsed);
  return vqFoldPanel(item);
}

int vqFoldPanelBar::AddFoldPanelWindow(const vqFoldPanel& panel, wxWindow* window) {
  if (!panel.IsValid()) return -1;
  panel.Item()->AppendWindow(window);
  return 0;
}

void vqFoldPanelBar::Collapse(const vqFoldPanel& panel) {
  if (panel.IsValid()) stack_.Collapse(IndexOf(panel.Item()));
}

void vqFoldPanelBar::Expand(const vqFoldPanel& panel) {
  if (panel.IsValid()) stack_.Expand(IndexOf(panel.Item()));
}

void vqFoldPanelBar::RepositionFrom(vqFoldPanelItem* item) {
  stack_.RepositionFrom(IndexOf(item));
}

void vqFoldPanelBar::RestackFromIndex(int index) { stack_.RepositionFrom(index); }

std::vector<vqFoldPanelItem*> vqFoldPanelBar::GetExpandedPanels() const {
  std::vector<vqFoldPanelItem*> out;
  for (int index : stack_.expanded()) out.push_back(GetItem(static_cast<std::size_t>(index)));
  return out;
}

void vqFoldPanelBar::OnSize(wxSizeEvent& event) {
  Guarded("vqFoldPanelBar::OnSize", [&] {
    // The inner panel is sized first because ResizePanel takes the items' width from it.
    if (FitInnerPanel(event)) RelayoutAll();
  });
}

void vqFoldPanelBar::OnCaptionClick(vqCaptionBarEvent& event) {
  Guarded("vqFoldPanelBar::OnCaptionClick", [&] {
    const int index = IndexOf(event.GetTag());
    // The fold state is read from the caption itself: a copied event's own fold flag starts false
    // whatever the caption shows.
    stack_.CaptionClicked(index, event.CaptionExpanded(), auto_collapse_);
  });
  event.Skip();
}

}  // namespace VQ::Widgets
