#pragma once
// InitialParametersDlg: the small modeless window, "Set Viewer Parameters", beside the publish
// dialog. It shows the panorama being published in an OpenGL preview
// (VQ::MiniPanoGLView::panoInteractiveCanvas, positioned by the owner, not by the mouse) and
// turns or zooms it whenever one of the publish dialog's nine view fields changes, so that the
// preview shows what that value means: the view's edge on a pan or tilt limit, the initial
// direction, or the field of view (VQ::PublishDialogs::ViewForField). The values stay in the
// publish dialog; the window only shows them.
//
// The publish dialog sets the preview's size, creates the window, hands it the panorama
// (SetPanorama) and connects its fields' text events (ids 8023 to 8031) to OnViewValueText
// with this window as handler. A field that holds no number leaves the view as it is. Closing
// the window posts a button event with id 8041 and integer -1 to the parent and nothing else:
// the parent hides and deletes the window.
// GUI thread only.
#include <wx/dialog.h>
#include <wx/image.h>

#include <array>

namespace VQ::MiniPanoGLView {
class panoInteractiveCanvas;
}

class InitialParametersDlg : public wxDialog {
 public:
  static constexpr int kPreviewToggleId = 8041;

  InitialParametersDlg() = default;
  ~InitialParametersDlg() override;

  // Before Create.
  void SetViewerSize(const wxSize& size) { viewerSize = size; }
  wxSize GetViewerSize() const { return viewerSize; }
  // The stay-on-top window with the preview, fitted and centred on its parent.
  bool Create(wxWindow* parent, const wxString& caption);

  // Shows `image` of panorama kind `kind` (1 cylinder, 2 sphere, 3 cube strip, 4 half sphere)
  // at the initial view of `values` (pan, tilt and field of view, each minimum, initial and
  // maximum, degrees). `content` is a cylinder's valid area, `hfov` its horizontal field. An
  // image that cannot be prepared leaves the preview empty.
  void SetPanorama(const wxImage& image, int kind, const wxRect& content, double hfov,
                   const std::array<double, 9>& values);
  // The preview's yaw, pitch and vertical field of view.
  void GetView(double& yaw, double& pitch, double& fov) const;
  // A view field changed (the event's id names it): the preview shows its value. The event
  // goes on to the publish dialog.
  void OnViewValueText(wxCommandEvent& event);

  // The picture the preview is made from (see VQ::PublishDialogs::PlanPreviewImage).
  static wxImage PreparePreviewImage(const wxImage& image, int kind, const wxRect& content);

  VQ::MiniPanoGLView::panoInteractiveCanvas* GetCanvas() const { return canvas; }
  int GetPanoType() const { return panoType; }

 private:
  void CreateControls();
  void OnClose(wxCloseEvent& event);

  VQ::MiniPanoGLView::panoInteractiveCanvas* canvas = nullptr;  // owned
  wxSize viewerSize{0, 0};
  int panoType = 0;
  double hfov = 0;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(InitialParametersDlg);
  wxDECLARE_EVENT_TABLE();
};
