#pragma once
// The events between the control-button property panels and their dialog:
// - vqEVT_CONTROLBUTTON_POS / vqEVT_CONTROLBUTTON_ANCHOR (vqControlButtonPosEvent): a
//   component's offset or anchor cell changed; queued by the panel to itself, they climb to the
//   dialog;
// - vqEVT_CONTROLBUTTON_IMAGE (wxCommandEvent: integer = component, string = path of the new
//   normal image), queued the same way;
// - vqEVT_TICTACTOE_SELECTED (wxCommandEvent: integer = the chosen cell), sent at once by the
//   anchor selector and handled by its panel.
// GUI thread only.
#include <wx/event.h>
#include <wx/gdicmn.h>

class vqControlButtonPosEvent;

wxDECLARE_EVENT(vqEVT_CONTROLBUTTON_POS, vqControlButtonPosEvent);
wxDECLARE_EVENT(vqEVT_CONTROLBUTTON_ANCHOR, vqControlButtonPosEvent);
wxDECLARE_EVENT(vqEVT_CONTROLBUTTON_IMAGE, wxCommandEvent);
wxDECLARE_EVENT(vqEVT_TICTACTOE_SELECTED, wxCommandEvent);

// A component's offset from its anchor cell, the cell, and the component (0 tool bar, 1 print,
// 2 e-mail, 3 help, 4 sound, 5 map). Allowed unless vetoed.
class vqControlButtonPosEvent : public wxNotifyEvent {
 public:
  explicit vqControlButtonPosEvent(wxEventType type = wxEVT_NULL, int id = 0,
                                   int component_index = 0)
      : wxNotifyEvent(type, id), componentIndex_(component_index) {}
  vqControlButtonPosEvent(const vqControlButtonPosEvent&) = default;
  wxEvent* Clone() const override { return new vqControlButtonPosEvent(*this); }

  const wxPoint& GetOffset() const { return offset_; }
  void SetOffset(const wxPoint& offset) { offset_ = offset; }
  int GetAnchorIndex() const { return anchorIndex_; }
  void SetAnchorIndex(int anchor) { anchorIndex_ = anchor; }
  int GetComponentIndex() const { return componentIndex_; }
  void SetComponentIndex(int component) { componentIndex_ = component; }

 private:
  wxPoint offset_{0, 0};
  int anchorIndex_ = 0;
  int componentIndex_ = 0;

  wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(vqControlButtonPosEvent);
};

typedef void (wxEvtHandler::*vqControlButtonPosEventFunction)(vqControlButtonPosEvent&);
#define vqControlButtonPosEventHandler(func) \
  wxEVENT_HANDLER_CAST(vqControlButtonPosEventFunction, func)
#define EVT_VQ_CONTROLBUTTON_POS(id, func) \
  wx__DECLARE_EVT1(vqEVT_CONTROLBUTTON_POS, id, vqControlButtonPosEventHandler(func))
#define EVT_VQ_CONTROLBUTTON_ANCHOR(id, func) \
  wx__DECLARE_EVT1(vqEVT_CONTROLBUTTON_ANCHOR, id, vqControlButtonPosEventHandler(func))
#define EVT_VQ_CONTROLBUTTON_IMAGE(id, func) \
  wx__DECLARE_EVT1(vqEVT_CONTROLBUTTON_IMAGE, id, wxCommandEventHandler(func))
#define EVT_VQ_TICTACTOE_SELECTED(id, func) \
  wx__DECLARE_EVT1(vqEVT_TICTACTOE_SELECTED, id, wxCommandEventHandler(func))
