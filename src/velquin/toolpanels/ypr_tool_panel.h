#pragma once
// YPRToolPanel: the yaw/pitch/roll tool's panel. It holds no values: while it is open the user
// turns the panorama by dragging in the flat preview; the panel shows the drag hint and the
// "Reset YPR" button (id 6001), whose vqEVT_CUSTOMBUTTON_CLICKED the owner's parent binds on
// the panel itself. The panel is built anew at every opening, so its labels are those of the
// language in force then. GUI thread only.
#include "velquin/toolpanels/tool_panel_base.h"

class YPRToolPanel : public ToolPanelBase {
 public:
  // Titled "YPR Mode" (translated), under `owner`.
  explicit YPRToolPanel(wxWindow* owner);

  void CreateControls(wxPanel* content) override;
};
