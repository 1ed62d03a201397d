#pragma once
// vqCaptionBar: the clickable caption on top of each fold panel: a styled background, the
// fold icon, the caption text and an optional link text at the right. A left click posts a
// vqCaptionBarEvent (vqEVT_CAPTION_BAR) to the caption itself, which climbs to the item and the
// bar once the click has returned; a click on the link text (or, without one, on the rightmost
// 5 pixels) sends vqEVT_CAPTION_BAR_LINK at once instead. GUI thread only.
#include "vqwidgets/foldbar/fold_panel_base.h"

namespace VQ::Widgets {
class vqCaptionBar;
class vqCaptionBarEvent;
class vqFoldPanelItem;
}  // namespace VQ::Widgets

wxDECLARE_EVENT(vqEVT_CAPTION_BAR, VQ::Widgets::vqCaptionBarEvent);
wxDECLARE_EVENT(vqEVT_CAPTION_BAR_LINK, wxCommandEvent);

namespace VQ::Widgets {

class vqCaptionBar : public CaptionBarBase {
 public:
  vqCaptionBar(wxWindow* parent, const wxString& caption, const wxString& link_text,
               wxImageList* icons, const CaptionBarStyle& style);

  void RedrawIconArea() override;
  void Render(wxDC& dc) override;

  const wxString& GetLinkText() const { return link_text_; }
  bool IsLinkVisited() const { return link_.visited(); }
  wxColour GetCurrentLinkColour() const;

 protected:
  wxSize DoGetBestSize() const override;

 private:
  vqCaptionBar() = default;
  void ApplyStyle(const CaptionBarStyle& style);
  int LinkWidth() const;
  void OnMouse(wxMouseEvent& event);
  void OnSize(wxSizeEvent& event);

  wxString link_text_;
  wxColour link_hover_colour_;
  wxColour link_normal_colour_{25, 172, 0, 255};
  wxColour link_visited_colour_;
  CaptionLinkState link_;

  wxDECLARE_DYNAMIC_CLASS(vqCaptionBar);
  wxDECLARE_EVENT_TABLE();
};

class vqCaptionBarEvent : public CaptionBarEventBase {
 public:
  explicit vqCaptionBarEvent(wxEventType type = vqEVT_CAPTION_BAR, int id = 0)
      : CaptionBarEventBase(type, id) {}
  vqCaptionBarEvent(const vqCaptionBarEvent& other) = default;
  wxEvent* Clone() const override { return new vqCaptionBarEvent(*this); }

  vqCaptionBar* GetCaptionBar() const;
  void SetCaptionBar(vqCaptionBar* bar) { SetBar(bar); }
  vqFoldPanelItem* GetTag() const;
  void SetTag(vqFoldPanelItem* item);

 private:
  wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(vqCaptionBarEvent);
};

}  // namespace VQ::Widgets

typedef void (wxEvtHandler::*vqCaptionBarEventFunction)(VQ::Widgets::vqCaptionBarEvent&);
#define vqCaptionBarEventHandler(func) wxEVENT_HANDLER_CAST(vqCaptionBarEventFunction, func)
#define EVT_VQ_CAPTIONBAR(id, func) \
  wx__DECLARE_EVT1(vqEVT_CAPTION_BAR, id, vqCaptionBarEventHandler(func))
