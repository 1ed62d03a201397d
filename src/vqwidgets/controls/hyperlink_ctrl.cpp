/*
 * Draws an underlined text link and tells its owner when it is clicked. The mouse handlers first
 * update link_, then ShowState turns that state into the foreground colour, which Render reads at
 * the next paint. The window's size comes from the text: Measure stores the extent that
 * DoGetBestSize reports, so it runs after the font is set in Create and again when the label
 * changes.
 */
#include "vqwidgets/controls/hyperlink_ctrl.h"

#include <wx/dcclient.h>

#include "vqwidgets/guard.h"

wxDEFINE_EVENT(vqEVT_HYPERLINK, VQ::Widgets::vqHyperlinkEvent);

namespace VQ::Widgets {

wxIMPLEMENT_DYNAMIC_CLASS(vqHyperlinkCtrl, wxControl);
wxIMPLEMENT_DYNAMIC_CLASS(vqHyperlinkEvent, wxCommandEvent);

wxBEGIN_EVENT_TABLE(vqHyperlinkCtrl, wxControl)
  EVT_LEFT_DOWN(vqHyperlinkCtrl::OnClick)
  EVT_LEFT_DCLICK(vqHyperlinkCtrl::OnClick)
  EVT_ENTER_WINDOW(vqHyperlinkCtrl::OnEnter)
  EVT_LEAVE_WINDOW(vqHyperlinkCtrl::OnLeave)
  EVT_PAINT(vqHyperlinkCtrl::OnPaint)
wxEND_EVENT_TABLE()

vqHyperlinkCtrl::vqHyperlinkCtrl(wxWindow* parent, wxWindowID id, const wxString& label,
                                 const wxPoint& position, const wxSize& size, long style,
                                 const wxString& name) {
  Create(parent, id, label, position, size, style, name);
}

vqHyperlinkCtrl::vqHyperlinkCtrl(wxWindow* parent, wxWindowID id, const wxString& label,
                                 const wxPoint& position, long style, const wxString& name) {
  Create(parent, id, label, position, wxDefaultSize, style, name);
}

bool vqHyperlinkCtrl::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                             const wxPoint&, const wxSize&, long style, const wxString& name) {
  // Without a border the whole window is drawing area, so a size equal to the text extent fits the
  // text exactly.
  if (!wxControl::Create(parent, id, wxDefaultPosition, wxDefaultSize, style | wxBORDER_NONE,
                         wxDefaultValidator, name)) {
    return false;
  }
  label_ = label;
  hand_cursor_ = wxCursor(wxCURSOR_HAND);
  hover_colour_ = wxTheColourDatabase->Find("RED");
  link_colour_ = wxTheColourDatabase->Find("BLUE");
  visited_colour_ = wxTheColourDatabase->Find("PURPLE");
  SetForegroundColour(link_colour_);
  wxFont font = GetFont();
  // The underline has to be set before Measure, which takes the extent with the control's current
  // font.
  font.SetUnderlined(true);
  SetFont(font);
  background_colour_ = GetBackgroundColour();
  Measure();
  return true;
}

void vqHyperlinkCtrl::Measure() {
  wxClientDC dc(this);
  dc.SetFont(GetFont());
  dc.GetTextExtent(label_, &text_width_, &text_height_);
  // The cached best size belongs to the previous text and must go before SetInitialSize asks for
  // it again.
  InvalidateBestSize();
  SetInitialSize(wxSize(text_width_, text_height_));
}

void vqHyperlinkCtrl::SetLabel(const wxString& label) {
  label_ = label;
  Measure();
  Refresh();
}

void vqHyperlinkCtrl::ShowState() {
  switch (link_.current()) {
    case CaptionLinkState::kHover:
      SetForegroundColour(hover_colour_);
      break;
    case CaptionLinkState::kVisited:
      SetForegroundColour(visited_colour_);
      break;
    case CaptionLinkState::kNormal:
      SetForegroundColour(link_colour_);
      break;
  }
  Refresh();
}

// A fast double click arrives as a left down and then a double click, so the owner gets two link
// events.
void vqHyperlinkCtrl::OnClick(wxMouseEvent&) {
  // Not passed on: the owner sees only the link event.
  Guarded("vqHyperlinkCtrl::OnClick", [&] {
    // The click is recorded before the event goes out, so the owner's handler runs with the new
    // state in place.
    link_.Clicked();
    ShowState();
    vqHyperlinkEvent event(this, GetId());
    GetEventHandler()->ProcessEvent(event);
  });
}

void vqHyperlinkCtrl::OnEnter(wxMouseEvent&) {
  Guarded("vqHyperlinkCtrl::OnEnter", [&] {
    SetCursor(hand_cursor_);
    link_.Moved(true);
    ShowState();
  });
}

void vqHyperlinkCtrl::OnLeave(wxMouseEvent&) {
  Guarded("vqHyperlinkCtrl::OnLeave", [&] {
    SetCursor(wxNullCursor);
    link_.Moved(false);
    ShowState();
  });
}

void vqHyperlinkCtrl::Render(wxDC& dc) {
  dc.SetFont(GetFont());
  dc.SetTextForeground(GetForegroundColour());
  dc.SetTextBackground(background_colour_);
  dc.DrawText(label_, 0, 0);
}

void vqHyperlinkCtrl::OnPaint(wxPaintEvent&) {
  // wxWidgets expects a paint handler to create a wxPaintDC even if nothing is drawn.
  wxPaintDC dc(this);
  Guarded("vqHyperlinkCtrl::OnPaint", [&] { Render(dc); });
}

}  // namespace VQ::Widgets
