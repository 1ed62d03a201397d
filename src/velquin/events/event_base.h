#pragma once
// What every event header of the document layer shares: the declaration of a custom event type
// and a class that carries no payload of its own, and the handler macro of the static event
// tables. Event types are registered once, in event_types.cpp, in their fixed order.
#include <wx/event.h>

// A class of `base` (wxCommandEvent or wxNotifyEvent) whose default construction gives an event
// of its own type, ready to send.
#define VQ_DECLARE_EVENT_CLASS(Class, Base, Type)                                     \
  class Class;                                                                        \
  wxDECLARE_EVENT(Type, Class);                                                       \
  class Class : public Base {                                                         \
   public:                                                                            \
    explicit Class(wxEventType type = Type, int id = 0) : Base(type, id) {}           \
    wxEvent* Clone() const override { return new Class(*this); }                      \
  }

// Static event table entry for a document-layer event type, its handler taking the class:
//   EVT_VQ_EVENT(vqEVT_GET_COUNT, vqGetCountEvent, StitchDocument::OnGetCount)
#define EVT_VQ_EVENT(type, Class, func) \
  wx__DECLARE_EVT1(type, wxID_ANY, wxEVENT_HANDLER_CAST(void (wxEvtHandler::*)(Class&), func))
