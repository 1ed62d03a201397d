/*
 * Defines the declared event types and registers vqControlButtonPosEvent for creation by class
 * name, which needs its default arguments.
 */
#include "publishdialogs/controlbuttons/control_button_events.h"

wxDEFINE_EVENT(vqEVT_CONTROLBUTTON_POS, vqControlButtonPosEvent);
wxDEFINE_EVENT(vqEVT_CONTROLBUTTON_ANCHOR, vqControlButtonPosEvent);
wxDEFINE_EVENT(vqEVT_CONTROLBUTTON_IMAGE, wxCommandEvent);
wxDEFINE_EVENT(vqEVT_TICTACTOE_SELECTED, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(vqControlButtonPosEvent, wxNotifyEvent);
