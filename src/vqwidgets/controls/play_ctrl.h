#pragma once
// PlayCtrl: the strip of eight 18 x 18 picture buttons (left, right, up, down, zoom in, zoom
// out, stop, reset; ids 6019 to 6026) that steers a panorama view. Each button
// (vqCustomBitmapButton) shows a normal, hover or pressed picture and reports the press and the
// release of the left mouse button; the strip relays each report to its owner at once as a
// vqPlayCtrlCustomButtonEvent (vqEVT_PLAYCTRL_BUTTON) with the strip's own id. A report holds
// the button id in its low 32 bits and 1001 (down) or 1002 (up) in its high 32 bits. GUI
// thread only.
#include <wx/bmpbuttn.h>
#include <wx/event.h>
#include <wx/window.h>

#include <array>
#include <cstdint>

#include "vqwidgets/model/controls/play_buttons.h"

namespace VQ::Widgets {
class vqCustomBitmapButtonEvent;
class vqPlayCtrlCustomButtonEvent;
}  // namespace VQ::Widgets

wxDECLARE_EVENT(vqEVT_CUSTOM_BITMAP_BUTTON, VQ::Widgets::vqCustomBitmapButtonEvent);
wxDECLARE_EVENT(vqEVT_PLAYCTRL_BUTTON, VQ::Widgets::vqPlayCtrlCustomButtonEvent);

namespace VQ::Widgets {

// The command event of a button report; the two event classes below differ in type only.
class PlayReportEvent : public wxCommandEvent {
 public:
  std::int64_t GetReport() const { return report_; }
  void SetReport(std::int64_t report) { report_ = report; }
  int GetButtonId() const { return PlayReportId(report_); }
  int GetAction() const { return PlayReportAction(report_); }

 protected:
  PlayReportEvent(wxEventType type, int id, std::int64_t report)
      : wxCommandEvent(type, id), report_(report) {}
  PlayReportEvent(const PlayReportEvent&) = default;

 private:
  std::int64_t report_;
};

// Sent by a button to itself (and so to the strip).
class vqCustomBitmapButtonEvent : public PlayReportEvent {
 public:
  explicit vqCustomBitmapButtonEvent(wxEventType type = vqEVT_CUSTOM_BITMAP_BUTTON, int id = 0,
                                     std::int64_t report = 0)
      : PlayReportEvent(type, id, report) {}
  wxEvent* Clone() const override { return new vqCustomBitmapButtonEvent(*this); }
};

// Sent by the strip, with its own id, for the owner.
class vqPlayCtrlCustomButtonEvent : public PlayReportEvent {
 public:
  explicit vqPlayCtrlCustomButtonEvent(wxEventType type = vqEVT_PLAYCTRL_BUTTON, int id = 0,
                                       std::int64_t report = 0)
      : PlayReportEvent(type, id, report) {}
  wxEvent* Clone() const override { return new vqPlayCtrlCustomButtonEvent(*this); }
};

// A picture button that reports (id, 1001) when the left button goes down on it and (id, 1002)
// when it goes up, as a vqCustomBitmapButtonEvent processed at once by its own handler. Inside
// the strip (ids 6019 to 6026) it also swaps its picture on hover and press.
class vqCustomBitmapButton : public wxBitmapButton {
 public:
  vqCustomBitmapButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                       const wxPoint& position, const wxSize& size);

  std::int64_t GetLastReport() const { return last_report_; }
  // Which of its pictures the button shows.
  enum class Face { kNormal, kHover, kPressed };
  Face GetFace() const { return face_; }

 private:
  void ShowFace(Face face);
  void Report(int action);
  void OnSize(wxSizeEvent& event) { event.Skip(); }
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnLeftDoubleClick(wxMouseEvent& event);
  void OnEnter(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);

  std::int64_t last_report_ = 0;
  Face face_ = Face::kNormal;

  wxDECLARE_EVENT_TABLE();
};

class PlayCtrl : public wxWindow {
 public:
  // The owner sizes and places the strip; the eight buttons need 144 by 18 pixels.
  PlayCtrl(wxWindow* parent, wxWindowID id);
  ~PlayCtrl() override;

  std::int64_t GetLastReport() const { return last_report_; }
  // The button with a strip id (6019 to 6026), or none.
  vqCustomBitmapButton* GetButton(int id) const;
  // Tiles the background picture over `size` (the erase handler's drawing).
  void PaintBackground(wxDC& dc, const wxSize& size) const;

 private:
  void OnEraseBackground(wxEraseEvent& event);
  void OnButton(vqCustomBitmapButtonEvent& event);

  std::int64_t last_report_ = 0;
  wxBitmap background_;
  std::array<vqCustomBitmapButton*, kPlayButtonCount> buttons_{};

  wxDECLARE_EVENT_TABLE();
};

}  // namespace VQ::Widgets

typedef void (wxEvtHandler::*vqPlayCtrlCustomButtonEventFunction)(
    VQ::Widgets::vqPlayCtrlCustomButtonEvent&);
#define vqPlayCtrlCustomButtonEventHandler(func) \
  wxEVENT_HANDLER_CAST(vqPlayCtrlCustomButtonEventFunction, func)
#define EVT_VQ_PLAYCTRL_BUTTON(id, func) \
  wx__DECLARE_EVT1(vqEVT_PLAYCTRL_BUTTON, id, vqPlayCtrlCustomButtonEventHandler(func))

typedef void (wxEvtHandler::*vqCustomBitmapButtonEventFunction)(
    VQ::Widgets::vqCustomBitmapButtonEvent&);
#define vqCustomBitmapButtonEventHandler(func) \
  wxEVENT_HANDLER_CAST(vqCustomBitmapButtonEventFunction, func)
#define EVT_VQ_CUSTOM_BITMAP_BUTTON(id, func) \
  wx__DECLARE_EVT1(vqEVT_CUSTOM_BITMAP_BUTTON, id, vqCustomBitmapButtonEventHandler(func))
