#pragma once
// playPropertyPnl: the page of the control-button dialog for the scene viewer, shown while no
// component is selected. It shows, read-only, the size the tour's viewer will have, so that the
// user places the components against it. The control-button dialog gives it the size when it
// builds it and again whenever the viewer size is set. GUI thread only.
#include <wx/panel.h>

class wxTextCtrl;

class playPropertyPnl : public wxPanel {
 public:
  static constexpr int kPanelId = 6906;
  static constexpr int kWidthId = 6049;
  static constexpr int kHeightId = 6050;
  static constexpr int kPictureId = 6051;

  // Without a parent nothing is created (Create and CreateControls follow).
  playPropertyPnl() = default;
  // Stores the size, creates the panel (id 6906) and its controls.
  playPropertyPnl(int width, int height, wxWindow* parent);

  bool Create(wxWindow* parent, wxWindowID id = kPanelId,
              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxTAB_TRAVERSAL, const wxString& name = "panel");
  void CreateControls();

  // Stores the size and shows it in the fields once they exist.
  void SetViewerSize(const wxSize& size);
  wxSize GetViewerSize() const { return {viewerWidth, viewerHeight}; }

 private:
  wxTextCtrl* widthText = nullptr;
  wxTextCtrl* heightText = nullptr;
  int viewerWidth = 0;
  int viewerHeight = 0;

  wxDECLARE_EVENT_TABLE();
};
