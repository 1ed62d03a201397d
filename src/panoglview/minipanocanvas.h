#pragma once
// VQ::MiniPanoGLView::panoCanvas: the small twin of the main panorama canvas, for previews in
// dialogs. Its cylinder is the whole image scaled to 128 x 64 tiles without borders, its sphere
// is tiled unscaled and drawn whole, and for a cube strip its matrices face the back face at
// pan 0. It sets no start view: the interactive preview and its owners do. GUI thread only.
#include "panoglview/core/canvas_base.h"

namespace VQ::MiniPanoGLView {

using PanoGLView::PanoGLType;

class panoCanvas : public PanoGLView::PanoCanvasBase {
 public:
  panoCanvas(wxWindow* parent, wxWindowID id, const wxSize& size);

  // Loads `image` as `type`; the horizontal field of view (degrees) matters for a cylinder.
  void SetPanorama(const wxImage& image, PanoGLType type, double hfov);
  void CreateCylinder(const wxImage& image, double hfov);
  // Returns 2 atan(height pi hfov / (width 360)) in degrees: the full vertical field.
  double CylinderVFov(int width, int height) const;
  double GetCylinderVFov() const { return 2.0 * cylinderHalfVFov_; }

 protected:
  void BuildCylinder(const PendingBuild& build) override;
  void OnSize(wxSizeEvent& event);

 private:
  wxDECLARE_EVENT_TABLE();
};

}  // namespace VQ::MiniPanoGLView
