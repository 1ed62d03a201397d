/*
 * Hands on the status-bar request and then its filled texts through AddPendingEvent, which queues
 * a clone of the local event, so both functions return before a handler has run.
 */
#include "velquin/events/status_routing.h"

#include <wx/window.h>

#include "velquin/events/job_events.h"

namespace velquin {

void PostImageStatusRequest(wxWindow* panel, int32_t sender, int32_t index) {
  if (!panel) return;
  vqUpdateImageStatusBarEvent request(sender);
  request.Index = index;
  request.SetEventObject(panel);
  panel->GetEventHandler()->AddPendingEvent(request);
}

void ForwardStatusTexts(const vqUpdateImageStatusBarEvent& filled, wxWindow* frame) {
  if (!frame) return;
  vqSetStatusBarTextEvent texts(filled.Status);
  texts.SetEventObject(filled.GetEventObject());
  frame->GetEventHandler()->AddPendingEvent(texts);
}

}  // namespace velquin
