/*
 * Paints a caption with an optional fold icon and an optional link at the right edge, and turns
 * mouse input into events. A left click is either a fold request, which is queued, or a link
 * click, which is handled at once. The state in link_ follows clicks and pointer moves and decides
 * the link's colour at the next paint. LinkWidth feeds the best size, the painting and the hit
 * test, so these agree on where the link is.
 */
#include "vqwidgets/foldbar/caption_bar.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include "vqwidgets/foldbar/fold_panel_bar.h"
#include "vqwidgets/guard.h"

wxDEFINE_EVENT(vqEVT_CAPTION_BAR, VQ::Widgets::vqCaptionBarEvent);
wxDEFINE_EVENT(vqEVT_CAPTION_BAR_LINK, wxCommandEvent);

namespace VQ::Widgets {

wxIMPLEMENT_DYNAMIC_CLASS(vqCaptionBar, wxWindow);
wxIMPLEMENT_DYNAMIC_CLASS(vqCaptionBarEvent, wxCommandEvent);

wxBEGIN_EVENT_TABLE(vqCaptionBar, CaptionBarBase)
  EVT_MOUSE_EVENTS(vqCaptionBar::OnMouse)
  EVT_SIZE(vqCaptionBar::OnSize)
wxEND_EVENT_TABLE()

vqCaptionBar::vqCaptionBar(wxWindow* parent, const wxString& caption, const wxString& link_text,
                           wxImageList* icons, const CaptionBarStyle& style)
    : link_text_(link_text) {
  if (!CreateCaption(parent, caption, icons)) return;
  link_hover_colour_ = wxTheColourDatabase->Find("RED");
  link_visited_colour_ = wxTheColourDatabase->Find("PURPLE");
  ApplyStyle(style);
  SetSize(DoGetBestSize());
}

// Fills a copy of the style with defaults for what the caller left unset, then merges it into
// style_. The font is the exception: the window's own font always replaces the one passed in.
void vqCaptionBar::ApplyStyle(const CaptionBarStyle& style) {
  CaptionBarStyle s = style;
  s.SetCaptionFont(GetFont());
  if (!s.FirstColourUsed()) s.SetFirstColour(wxColour(186, 208, 220, 255));
  if (!s.SecondColourUsed()) s.SetSecondColour(wxColour(149, 187, 207, 255));
  if (!s.ThirdColourUsed()) s.SetThirdColour(wxColour(126, 172, 198, 255));
  if (!s.FourthColourUsed()) s.SetFourthColour(wxColour(201, 220, 230, 255));
  if (!s.CaptionColourUsed()) s.SetCaptionColour(*wxBLACK);
  if (!s.CaptionStyleUsed()) s.SetCaptionStyle(1);
  style_.Merge(s);
}

int vqCaptionBar::LinkWidth() const { return link_text_.empty() ? 0 : GetTextExtent(link_text_).x; }

// Matches the offsets in Render. With a 16 pixel icon, indent 4, caption 80 and link 40, the width
// is 150: the caption runs from 24 to 104 and the link starts at 150 - 40 - 5 = 105, one pixel
// later.
wxSize vqCaptionBar::DoGetBestSize() const {
  const wxSize text = GetTextExtent(caption_);
  return {icon_width_ + icon_indent_ + text.x + LinkWidth() + 10, text.y + 4};
}

wxColour vqCaptionBar::GetCurrentLinkColour() const {
  switch (link_.current()) {
    case CaptionLinkState::kHover:
      return link_hover_colour_;
    case CaptionLinkState::kVisited:
      return link_visited_colour_;
    case CaptionLinkState::kNormal:
      break;
  }
  return link_normal_colour_;
}

void vqCaptionBar::Render(wxDC& dc) {
  const wxPoint at = GetPosition();
  const wxSize size = GetSize();
  PaintFills(dc, FoldCaptionFills(style_.GetCaptionStyle(), at.x, at.y, size.x, size.y,
                                  Colours()));
  dc.SetFont(style_.GetCaptionFont());
  dc.SetTextForeground(*wxBLACK);
  dc.DrawText(caption_, icon_indent_ + icon_width_ + 4, 2);
  // When DrawFoldIcon returns false the paint ends here, with the caption drawn but no link.
  if (icons_ && !DrawFoldIcon(dc, icon_indent_, (size.y - icon_height_) / 2)) return;
  if (link_text_.empty()) return;
  const int link_width = LinkWidth();
  // Underlining changes this copy only; the window's font, which LinkWidth measures with, stays as
  // it is.
  wxFont underlined = GetFont();
  underlined.SetUnderlined(true);
  dc.SetFont(underlined);
  dc.SetTextForeground(GetCurrentLinkColour());
  dc.DrawText(link_text_, size.x - link_width - 5, 2);
}

void vqCaptionBar::RedrawIconArea() {
  if (icons_) RefreshRect(wxRect(icon_indent_, 0, icon_indent_ + icon_width_, GetSize().y), true);
}

void vqCaptionBar::OnMouse(wxMouseEvent& event) {
  Guarded("vqCaptionBar::OnMouse", [&] {
    const wxSize size = GetSize();
    const int link_width = LinkWidth();
    const CaptionRect r = LinkRect(size.x, size.y, link_width);
    const wxRect link_rect(r.x, r.y, r.width, r.height);
    if (event.LeftDown()) {
      if (HitCaption(event.GetX(), size.x, link_width) == CaptionHit::kFold) {
        // On the heap because QueueEvent takes ownership and deletes it after delivery. Its id is
        // 0, not the bar's, so a handler must tell bars apart by GetCaptionBar or the event
        // object.
        auto* fold = new vqCaptionBarEvent(vqEVT_CAPTION_BAR, 0);
        fold->SetCaptionBar(this);
        fold->SetEventObject(this);
        // Queued: the fold changes the layout, which must not happen inside the click.
        GetEventHandler()->QueueEvent(fold);
      } else {
        link_.Clicked();
        RefreshRect(link_rect, true);
        wxCommandEvent link(vqEVT_CAPTION_BAR_LINK, GetId());
        link.SetEventObject(this);
        GetEventHandler()->ProcessEvent(link);
      }
    } else if (event.Moving()) {
      // Moving is true only while no button is held, so dragging changes neither the cursor nor
      // the link state.
      const bool inside = r.Contains(event.GetX(), event.GetY());
      SetCursor(inside ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
      link_.Moved(inside);
      RefreshRect(link_rect, true);
    }
  });
}

void vqCaptionBar::OnSize(wxSizeEvent& event) {
  Guarded("vqCaptionBar::OnSize", [&] {
    if (icons_) {
      const int side = icon_width_ + icon_indent_;
      RefreshRect(wxRect(0, 0, side, side), true);
    } else {
      Refresh(true);
    }
    previous_size_ = event.GetSize();
  });
}

// The cast is unchecked, so the event must carry a vqCaptionBar; OnMouse ensures this by passing
// itself.
vqCaptionBar* vqCaptionBarEvent::GetCaptionBar() const {
  return static_cast<vqCaptionBar*>(GetCaptionBarBase());
}

vqFoldPanelItem* vqCaptionBarEvent::GetTag() const {
  return static_cast<vqFoldPanelItem*>(GetTagBase());
}

// Accepts only a vqFoldPanelItem, which is what GetTag's unchecked cast relies on.
void vqCaptionBarEvent::SetTag(vqFoldPanelItem* item) { SetTagBase(item); }

}  // namespace VQ::Widgets
