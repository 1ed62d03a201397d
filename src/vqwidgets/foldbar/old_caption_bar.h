#pragma once
// wxCaptionBar: the caption of the older fold panel bar (wxFoldPanelBar). It stacks vertically
// or horizontally (with the text rotated), has no link text, and its style bit 0x20 switches
// the fold icon and the click off. A left click posts a wxCaptionBarEvent
// (vqEVT_OLD_CAPTION_BAR) to the caption itself. These classes keep the global names the
// dialogs use. GUI thread only.
#include "vqwidgets/foldbar/fold_panel_base.h"

class wxCaptionBar;
class wxCaptionBarEvent;
class wxFoldPanelItem;

wxDECLARE_EVENT(vqEVT_OLD_CAPTION_BAR, wxCaptionBarEvent);

class wxCaptionBar : public VQ::Widgets::CaptionBarBase {
 public:
  wxCaptionBar(wxWindow* parent, const wxString& caption, wxImageList* icons,
               const VQ::Widgets::CaptionBarStyle& style);

  void RedrawIconArea() override;
  void Render(wxDC& dc) override;
  // True unless the owning item lies in a horizontal bar.
  bool IsVertical() const;

 protected:
  wxSize DoGetBestSize() const override;

 private:
  wxCaptionBar() = default;
  void ApplyStyle(const VQ::Widgets::CaptionBarStyle& style);
  bool ShowsIcon() const;
  wxRect IconRect() const;
  void PaintBackground(wxDC& dc, int x, int y, int w, int h);
  void OnMouse(wxMouseEvent& event);
  void OnSize(wxSizeEvent& event);

  wxDECLARE_DYNAMIC_CLASS(wxCaptionBar);
  wxDECLARE_EVENT_TABLE();
};

class wxCaptionBarEvent : public VQ::Widgets::CaptionBarEventBase {
 public:
  explicit wxCaptionBarEvent(wxEventType type = vqEVT_OLD_CAPTION_BAR, int id = 0)
      : CaptionBarEventBase(type, id) {}
  wxCaptionBarEvent(const wxCaptionBarEvent& other) = default;
  wxEvent* Clone() const override { return new wxCaptionBarEvent(*this); }

  wxCaptionBar* GetCaptionBar() const;
  void SetCaptionBar(wxCaptionBar* bar) { SetBar(bar); }
  wxFoldPanelItem* GetTag() const;
  void SetTag(wxFoldPanelItem* item);

 private:
  wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(wxCaptionBarEvent);
};

typedef void (wxEvtHandler::*wxCaptionBarEventFunction)(wxCaptionBarEvent&);
#define wxCaptionBarEventHandler(func) wxEVENT_HANDLER_CAST(wxCaptionBarEventFunction, func)
#define EVT_VQ_OLD_CAPTIONBAR(id, func) \
  wx__DECLARE_EVT1(vqEVT_OLD_CAPTION_BAR, id, wxCaptionBarEventHandler(func))
