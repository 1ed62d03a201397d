#pragma once
// vqMiniPanoctrlDragEvent: the small panorama preview's report of its view, posted to the
// preview's parent window with the text "PAN:%.0f, Tilt:%.0f, Fov:%.0f". The receiver answers
// nothing. Created on the GUI thread.
#include <wx/event.h>
#include <wx/string.h>

class vqMiniPanoctrlDragEvent;
wxDECLARE_EVENT(vqEVT_MINIPANOCTRL_DRAG, vqMiniPanoctrlDragEvent);

class vqMiniPanoctrlDragEvent : public wxNotifyEvent {
 public:
  explicit vqMiniPanoctrlDragEvent(wxEventType type = vqEVT_MINIPANOCTRL_DRAG, int id = 0)
      : wxNotifyEvent(type, id) {}
  vqMiniPanoctrlDragEvent(const vqMiniPanoctrlDragEvent& other)
      : wxNotifyEvent(other), text_(other.text_.Clone()) {}
  wxEvent* Clone() const override { return new vqMiniPanoctrlDragEvent(*this); }

  void SetText(const wxString& text) { text_ = text.Clone(); }
  const wxString& GetText() const { return text_; }

 private:
  wxString text_;

  wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(vqMiniPanoctrlDragEvent);
};

typedef void (wxEvtHandler::*vqMiniPanoctrlDragEventFunction)(vqMiniPanoctrlDragEvent&);
#define vqMiniPanoctrlDragEventHandler(func) \
  wxEVENT_HANDLER_CAST(vqMiniPanoctrlDragEventFunction, func)
#define EVT_VQ_MINIPANOCTRL_DRAG(id, func) \
  wx__DECLARE_EVT1(vqEVT_MINIPANOCTRL_DRAG, id, vqMiniPanoctrlDragEventHandler(func))
