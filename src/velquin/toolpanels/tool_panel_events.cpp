// The one registration of the tool panels' event types, in their fixed order.
#include "velquin/toolpanels/tool_panel_events.h"

wxDEFINE_EVENT(vqEVT_TOOLPANEL_COLLAPSED, wxCommandEvent);
wxDEFINE_EVENT(vqEVT_SEAM_ADJUST_APPLY, wxCommandEvent);
wxDEFINE_EVENT(vqEVT_EXPOSURE_CONTRAST_MODE, wxCommandEvent);
wxDEFINE_EVENT(vqEVT_EXPOSURE_CONTRAST_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(vqEVT_DEFOG_CHANGED, wxCommandEvent);
