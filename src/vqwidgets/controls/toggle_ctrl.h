#pragma once
// wxCustomToggleCtrl: a small on/off switch drawn as a picture. A left click on an enabled
// control flips it and sends a vqCusToggleEvent (vqEVT_CUS_TOGGLE, integer 1 when switched on,
// 0 when switched off) at once through the control's own handler, from where it climbs to the
// parent. A raised frame shows while the pointer is over it, a sunken one while it is on; an
// owner-set hover picture (none by default) replaces the picture while the pointer is over
// it. GUI thread only.
#include <wx/bitmap.h>
#include <wx/control.h>

class vqCusToggleEvent;

wxDECLARE_EVENT(vqEVT_CUS_TOGGLE, vqCusToggleEvent);

inline constexpr const char kCustomToggleCtrlName[] = "wxCustomToggleCtrl";

class wxCustomToggleCtrl : public wxControl {
 public:
  wxCustomToggleCtrl() = default;
  // The position and style are not used; a default size becomes the picture's size + 5.
  wxCustomToggleCtrl(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                     const wxBitmap& disabled_bitmap, const wxPoint& position = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = 0,
                     const wxValidator& validator = wxDefaultValidator,
                     const wxString& name = kCustomToggleCtrlName);
  // The same without style and validator.
  wxCustomToggleCtrl(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                     const wxBitmap& disabled_bitmap, const wxPoint& position, const wxSize& size,
                     const wxString& name);

  bool Create(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
              const wxBitmap& disabled_bitmap, const wxPoint& position = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxValidator& validator = wxDefaultValidator,
              const wxString& name = kCustomToggleCtrlName);

  // Sets the state without an event and repaints.
  void SetValue(bool on);
  bool GetValue() const { return on_; }
  bool IsHovered() const { return hovered_; }
  // Shown instead of the picture while the pointer is over an enabled control.
  void SetHoverBitmap(const wxBitmap& bitmap);

  bool Enable(bool enable = true) override;

  // The picture's place for a control of `size` showing a picture of `picture` pixels.
  static wxPoint PicturePosition(const wxSize& size, const wxSize& picture);
  // Paints the control as the paint handler does (also into a memory DC for tests).
  void Render(wxDC& dc, const wxSize& size);

 protected:
  wxSize DoGetBestSize() const override;

 private:
  const wxBitmap& ChooseBitmap() const;
  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnEnterWindow(wxMouseEvent& event);
  void OnLeaveWindow(wxMouseEvent& event);

  bool on_ = false;
  wxBitmap bitmap_;
  wxBitmap disabled_bitmap_;
  bool hovered_ = false;
  wxBitmap hover_bitmap_;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(wxCustomToggleCtrl);
  wxDECLARE_EVENT_TABLE();
};

class vqCusToggleEvent : public wxCommandEvent {
 public:
  explicit vqCusToggleEvent(wxEventType type = vqEVT_CUS_TOGGLE, int id = 0)
      : wxCommandEvent(type, id) {}
  vqCusToggleEvent(const vqCusToggleEvent&) = default;
  wxEvent* Clone() const override { return new vqCusToggleEvent(*this); }

 private:
  wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(vqCusToggleEvent);
};

typedef void (wxEvtHandler::*vqCusToggleEventFunction)(vqCusToggleEvent&);
#define vqCusToggleEventHandler(func) wxEVENT_HANDLER_CAST(vqCusToggleEventFunction, func)
#define EVT_VQ_CUS_TOGGLE(id, func) \
  wx__DECLARE_EVT1(vqEVT_CUS_TOGGLE, id, vqCusToggleEventHandler(func))
