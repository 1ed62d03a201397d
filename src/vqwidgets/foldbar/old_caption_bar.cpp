/*
 * Draws a fold panel's caption and turns a left press on it into a fold request. The constructor
 * creates the window, fills in the style and then sizes it, and Render later paints background,
 * text and icon from that style. The orientation is asked from the owning item whenever it is
 * needed, and it decides the best size, the icon's place and the text direction. The press leaves
 * as a queued command event that travels from the caption up through its parents, where the item
 * adds itself as the tag.
 */
#include "vqwidgets/foldbar/old_caption_bar.h"

#include <wx/dc.h>
#include <wx/imaglist.h>

#include <algorithm>

#include "vqwidgets/foldbar/old_fold_panel_bar.h"
#include "vqwidgets/guard.h"

wxDEFINE_EVENT(vqEVT_OLD_CAPTION_BAR, wxCaptionBarEvent);

wxIMPLEMENT_DYNAMIC_CLASS(wxCaptionBar, wxWindow);
wxIMPLEMENT_DYNAMIC_CLASS(wxCaptionBarEvent, wxCommandEvent);

// Naming CaptionBarBase here makes event lookup go on to the base's table for events not handled
// below.
wxBEGIN_EVENT_TABLE(wxCaptionBar, VQ::Widgets::CaptionBarBase)
  EVT_MOUSE_EVENTS(wxCaptionBar::OnMouse)
  EVT_SIZE(wxCaptionBar::OnSize)
wxEND_EVENT_TABLE()

using VQ::Widgets::CaptionBarStyle;
using VQ::Widgets::kOldCaptionNoFold;

wxCaptionBar::wxCaptionBar(wxWindow* parent, const wxString& caption, wxImageList* icons,
                           const CaptionBarStyle& style) {
  if (!CreateCaption(parent, caption, icons)) return;
  ApplyStyle(style);
  // A plain window starts 20 pixels square on this platform, too small for its text.
  SetInitialSize();
}

// Completes a partly set style. Unset first and third colours become white, and unset second and
// fourth ones take the parent's background, so a two-colour caption ends in the colour of the
// panel around it.
void wxCaptionBar::ApplyStyle(const CaptionBarStyle& style) {
  const wxWindow* parent = GetParent();
  const wxColour background = parent ? parent->GetBackgroundColour() : GetBackgroundColour();
  CaptionBarStyle defaults = style;
  if (!defaults.FirstColourUsed()) defaults.SetFirstColour(*wxWHITE);
  if (!defaults.SecondColourUsed()) defaults.SetSecondColour(background);
  if (!defaults.ThirdColourUsed()) defaults.SetThirdColour(*wxWHITE);
  if (!defaults.FourthColourUsed()) defaults.SetFourthColour(background);
  if (!defaults.CaptionColourUsed()) defaults.SetCaptionColour(*wxBLACK);
  if (!defaults.CaptionFontUsed()) defaults.SetCaptionFont(parent ? parent->GetFont() : GetFont());
  if (!defaults.CaptionStyleUsed()) defaults.SetCaptionStyle(1);
  style_.Merge(defaults);
  // Puts the caller's whole caption style in place directly, so the no-fold bit is in style_
  // whatever the merge above left there.
  if (style.GetCaptionStyle() & kOldCaptionNoFold) style_.SetCaptionStyle(style.GetCaptionStyle());
  // The given colours win, but only those actually set: unset ones would replace the defaults
  // with invalid colours.
  CaptionBarStyle colours;
  if (style.FirstColourUsed()) colours.SetFirstColour(style.GetFirstColour());
  if (style.SecondColourUsed()) colours.SetSecondColour(style.GetSecondColour());
  if (style.ThirdColourUsed()) colours.SetThirdColour(style.GetThirdColour());
  if (style.FourthColourUsed()) colours.SetFourthColour(style.GetFourthColour());
  style_.Merge(colours);
}

bool wxCaptionBar::IsVertical() const {
  // The cast gives null for a missing parent or one of another class, and such a caption counts as
  // vertical.
  const auto* item = wxDynamicCast(GetParent(), wxFoldPanelItem);
  return item == nullptr || item->IsVertical();
}

bool wxCaptionBar::ShowsIcon() const {
  // With fewer than two images no icon is drawn, but a click still folds, since OnMouse tests only
  // the no-fold bit.
  return !(style_.GetCaptionStyle() & kOldCaptionNoFold) && icons_ &&
         icons_->GetImageCount() >= 2;
}

wxRect wxCaptionBar::IconRect() const {
  const wxSize size = GetSize();
  // The icon is centred across the caption: 16 pixels high in a caption of 24, it starts at y = 4.
  if (IsVertical()) return {0, (size.y - icon_height_) / 2, icon_width_, icon_height_};
  return {(size.x - icon_width_) / 2, 0, icon_width_, icon_height_};
}

// Text of 80 x 13 with a 16 x 16 icon gives 90 x 20 in a vertical bar and 20 x 90 in a horizontal
// one, where the text is turned.
wxSize wxCaptionBar::DoGetBestSize() const {
  const wxSize text = GetTextExtent(caption_);
  if (IsVertical()) {
    return {std::max(text.x, icon_width_) + 10, std::max(text.y, icon_height_) + 4};
  }
  return {std::max(text.y, icon_width_) + 4, std::max(text.x, icon_height_) + 10};
}

void wxCaptionBar::PaintBackground(wxDC& dc, int x, int y, int w, int h) {
  const int style = style_.GetCaptionStyle();
  if (style != 8 && style != 16) {
    PaintFills(dc, VQ::Widgets::OldCaptionFills(style, IsVertical(), x, y, w, h, Colours()));
    return;
  }
  // The rectangle below is h - 1 high, so two rows are the least that can be drawn.
  if (h < 2 || w <= 0) return;
  const wxWindow* parent = GetParent();
  const wxColour background = parent ? parent->GetBackgroundColour() : GetBackgroundColour();
  dc.SetPen(wxPen(style_.GetSecondColour(), 1, wxPENSTYLE_SOLID));
  dc.SetBrush(wxBrush(style == 8 ? background : style_.GetFirstColour()));
  dc.DrawRectangle(x, y, w, h - 1);
  // The last row takes the parent's background and separates the caption from what follows: with h
  // = 20 the box fills rows 0 to 18 and this line is row 19.
  dc.SetPen(wxPen(background, 1, wxPENSTYLE_SOLID));
  dc.DrawLine(x, y + h - 1, x + w, y + h - 1);
  dc.SetBrush(wxNullBrush);
  dc.SetPen(wxNullPen);
}

void wxCaptionBar::Render(wxDC& dc) {
  const wxPoint at = GetPosition();
  const wxSize size = GetSize();
  PaintBackground(dc, at.x, at.y, size.x, size.y);
  const bool no_fold = (style_.GetCaptionStyle() & kOldCaptionNoFold) != 0;
  const bool icon = ShowsIcon();
  dc.SetFont(style_.GetCaptionFont());
  dc.SetTextForeground(*wxBLACK);
  if (IsVertical()) {
    // The larger indent depends on the no-fold bit alone, so it stays even when there are too few
    // images for an icon.
    dc.DrawText(caption_, no_fold ? 5 : 20, 2);
  } else {
    // Text turned by 90 degrees runs upwards, so its starting point is measured from the bottom
    // edge.
    dc.DrawRotatedText(caption_, 2, at.y + size.y - (icon ? 21 : 6), 90.0);
  }
  if (icon) {
    const wxRect r = IconRect();
    DrawFoldIcon(dc, r.x, r.y);
  }
}

void wxCaptionBar::RedrawIconArea() {
  if (ShowsIcon()) {
    RefreshRect(IconRect(), true);
  } else {
    Refresh(true);
  }
}

void wxCaptionBar::OnMouse(wxMouseEvent& event) {
  VQ::Widgets::Guarded("wxCaptionBar::OnMouse", [&] {
    if (!event.LeftDown() || (style_.GetCaptionStyle() & kOldCaptionNoFold)) return;
    auto* fold = new wxCaptionBarEvent(vqEVT_OLD_CAPTION_BAR, 0);
    fold->SetCaptionBar(this);
    fold->SetEventObject(this);
    // The queue takes ownership of the event and delivers it later, so folding starts only after
    // this mouse handler has returned.
    GetEventHandler()->QueueEvent(fold);
  });
}

void wxCaptionBar::OnSize(wxSizeEvent& event) {
  VQ::Widgets::Guarded("wxCaptionBar::OnSize", [&] {
    RedrawIconArea();
    previous_size_ = event.GetSize();
  });
}

wxCaptionBar* wxCaptionBarEvent::GetCaptionBar() const {
  return static_cast<wxCaptionBar*>(GetCaptionBarBase());
}

// The cast needs the full item class, which the header only forward-declares. The bar's click
// handler treats a null tag as nothing to fold.
wxFoldPanelItem* wxCaptionBarEvent::GetTag() const {
  return static_cast<wxFoldPanelItem*>(GetTagBase());
}

void wxCaptionBarEvent::SetTag(wxFoldPanelItem* item) { SetTagBase(item); }
