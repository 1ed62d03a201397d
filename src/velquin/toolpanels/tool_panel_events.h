#pragma once
// The plain command events of the floating tool panels, posted (queued) to the owner's parent,
// the panorama image panel, with id 0 unless told otherwise:
// - vqEVT_TOOLPANEL_COLLAPSED: the collapse button hid the panel; id = the owner's id.
// - vqEVT_SEAM_ADJUST_APPLY: "Apply" of the seam tool; GetInt() = the affect range 0 ... 100.
// - vqEVT_EXPOSURE_CONTRAST_MODE: GetInt() 0 the exposure slider shows, 1 the contrast slider.
// - vqEVT_EXPOSURE_CONTRAST_CHANGED: GetInt() 0 exposure, GetExtraLong() -200 ... 200 (the
//   exposure times 100); GetInt() 1 contrast, GetExtraLong() 0 ... 100.
// - vqEVT_DEFOG_CHANGED: GetInt() = the defog degree 0 ... 100.
// Registered once, in tool_panel_events.cpp.
#include <wx/event.h>

wxDECLARE_EVENT(vqEVT_TOOLPANEL_COLLAPSED, wxCommandEvent);
wxDECLARE_EVENT(vqEVT_SEAM_ADJUST_APPLY, wxCommandEvent);
wxDECLARE_EVENT(vqEVT_EXPOSURE_CONTRAST_MODE, wxCommandEvent);
wxDECLARE_EVENT(vqEVT_EXPOSURE_CONTRAST_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(vqEVT_DEFOG_CHANGED, wxCommandEvent);
