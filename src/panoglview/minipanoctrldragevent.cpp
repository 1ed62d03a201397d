/*
 * Defines the event type and the wxWidgets class information of the drag event.
 */
#include "panoglview/minipanoctrldragevent.h"

wxDEFINE_EVENT(vqEVT_MINIPANOCTRL_DRAG, vqMiniPanoctrlDragEvent);
wxIMPLEMENT_DYNAMIC_CLASS(vqMiniPanoctrlDragEvent, wxNotifyEvent);
