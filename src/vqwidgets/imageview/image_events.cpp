/*
 * Defines the event types and class information of the view notifications, and builds point events
 * whose constructor overload decides the action.
 */
#include "vqwidgets/imageview/image_events.h"

wxDEFINE_EVENT(vqEVT_IMAGECTRL_ZOOM, VQ::Widgets::vqZoomEvent);
wxDEFINE_EVENT(vqEVT_IMAGECTRL_CIRCLE_CHANGED, VQ::Widgets::vqCircleChangeEvent);
wxDEFINE_EVENT(vqEVT_IMAGECTRL_CLIPRECT, VQ::Widgets::vqClipRectEvent);
wxDEFINE_EVENT(vqEVT_IMAGECTRL_MASK_CHANGED, VQ::Widgets::vqICMaskChangedEvent);
wxDEFINE_EVENT(vqEVT_SCROLLEDIMAGE_POINT, VQ::Widgets::vqPointEvent);
wxDEFINE_EVENT(vqEVT_SCROLLEDIMAGE_ZOOM, VQ::Widgets::vqScrollZoomEvent);

namespace VQ::Widgets {

// The dynamic class macros create objects without arguments, so each event class needs a
// constructor callable that way.
wxIMPLEMENT_DYNAMIC_CLASS(vqZoomEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(vqCircleChangeEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(vqClipRectEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(vqICMaskChangedEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(vqPointEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(vqScrollZoomEvent, wxCommandEvent);

// No list entry is involved, so the index stays at -1.
vqPointEvent::vqPointEvent(wxObject* object, const wxRealPoint& point)
    : wxCommandEvent(vqEVT_SCROLLEDIMAGE_POINT, 0), action_(kPlaced), point_(point) {
  SetEventObject(object);
}

// The point stays at its default (0, 0); only the index carries meaning.
vqPointEvent::vqPointEvent(wxObject* object, int index)
    : wxCommandEvent(vqEVT_SCROLLEDIMAGE_POINT, 0), action_(kSelected), index_(index) {
  SetEventObject(object);
}

// Deleting takes the same arguments as selecting, so an overload could not tell them apart. A
// selection event is built and its action replaced.
vqPointEvent vqPointEvent::Delete(wxObject* object, int index) {
  vqPointEvent event(object, index);
  event.action_ = kDelete;
  return event;
}

vqPointEvent::vqPointEvent(wxObject* object, int index, const wxRealPoint& point)
    : wxCommandEvent(vqEVT_SCROLLEDIMAGE_POINT, 0), action_(kMoved), point_(point), index_(index) {
  SetEventObject(object);
}

}  // namespace VQ::Widgets
