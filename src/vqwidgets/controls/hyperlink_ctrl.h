#pragma once
// vqHyperlinkCtrl: a borderless text label that looks and reacts like a link: underlined, blue,
// red while the pointer is over it, purple once clicked, with the hand cursor. A click (or a
// double click) opens nothing by itself: it sends a vqHyperlinkEvent (vqEVT_HYPERLINK) at once
// through the control's own handler, from where it climbs to the owner, which decides what to
// do. GUI thread only.
#include <wx/control.h>
#include <wx/cursor.h>

#include "vqwidgets/model/caption_geometry.h"

namespace VQ::Widgets {
class vqHyperlinkEvent;
}  // namespace VQ::Widgets

wxDECLARE_EVENT(vqEVT_HYPERLINK, VQ::Widgets::vqHyperlinkEvent);

namespace VQ::Widgets {

inline constexpr const char kHyperlinkCtrlName[] = "hyperlink";

class vqHyperlinkCtrl : public wxControl {
 public:
  vqHyperlinkCtrl() = default;
  // The position and size are not used: the control takes the size of its text.
  vqHyperlinkCtrl(wxWindow* parent, wxWindowID id, const wxString& label,
                  const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = 0, const wxString& name = kHyperlinkCtrlName);
  // The same without a size.
  vqHyperlinkCtrl(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& position,
                  long style, const wxString& name = kHyperlinkCtrlName);

  bool Create(wxWindow* parent, wxWindowID id, const wxString& label,
              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = 0, const wxString& name = kHyperlinkCtrlName);

  // Replaces the text and resizes the control to it.
  void SetLabel(const wxString& label) override;
  wxString GetLabel() const override { return label_; }

  bool IsVisited() const { return link_.visited(); }
  const wxColour& GetHoverColour() const { return hover_colour_; }
  const wxColour& GetLinkColour() const { return link_colour_; }
  const wxColour& GetVisitedColour() const { return visited_colour_; }

  // Draws the label as the paint handler does (also into a memory DC for tests).
  void Render(wxDC& dc);

 protected:
  wxSize DoGetBestSize() const override { return {text_width_, text_height_}; }

 private:
  void Measure();
  void ShowState();
  void OnClick(wxMouseEvent& event);
  void OnEnter(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnPaint(wxPaintEvent& event);

  wxString label_;
  CaptionLinkState link_;  // normal, hovered or visited
  wxCursor hand_cursor_;
  wxColour hover_colour_, link_colour_, visited_colour_, background_colour_;
  int text_width_ = 0, text_height_ = 0;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(vqHyperlinkCtrl);
  wxDECLARE_EVENT_TABLE();
};

class vqHyperlinkEvent : public wxCommandEvent {
 public:
  vqHyperlinkEvent() : wxCommandEvent(vqEVT_HYPERLINK, 0) {}
  // From the sending control, with its id.
  vqHyperlinkEvent(wxObject* sender, int id) : wxCommandEvent(vqEVT_HYPERLINK, id) {
    SetEventObject(sender);
  }
  vqHyperlinkEvent(const vqHyperlinkEvent&) = default;
  wxEvent* Clone() const override { return new vqHyperlinkEvent(*this); }

 private:
  wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(vqHyperlinkEvent);
};

}  // namespace VQ::Widgets

typedef void (wxEvtHandler::*vqHyperlinkEventFunction)(VQ::Widgets::vqHyperlinkEvent&);
#define vqHyperlinkEventHandler(func) wxEVENT_HANDLER_CAST(vqHyperlinkEventFunction, func)
#define EVT_VQ_HYPERLINK(id, func) \
  wx__DECLARE_EVT1(vqEVT_HYPERLINK, id, vqHyperlinkEventHandler(func))
