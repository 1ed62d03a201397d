#pragma once
// VQ::PanoGLView::panoCanvas: the main OpenGL panorama canvas. It loads a panorama as a cylinder
// (bordered tiles of a region, any horizontal field of view), a sphere or half sphere (the image
// scaled to whole bordered tiles; only the visible tiles are drawn) or a cube strip, each behind
// the texture progress dialog. It takes no input and draws nothing by itself: the immersive
// preview (panoInteractiveCanvas) paints and navigates. GUI thread only.
#include "panoglview/core/canvas_base.h"

namespace VQ::PanoGLView {

class panoCanvas : public PanoCanvasBase {
 public:
  panoCanvas(wxWindow* parent, const wxSize& size);

  // Loads `image` as `type`; the region (used when it lies inside the image) and the horizontal
  // field of view (degrees) matter only for a cylinder. An invalid image changes nothing.
  void SetPanorama(const wxImage& image, PanoGLType type, const wxRect& region, double hfov);
  void CreateCylinder(const wxImage& image, const wxRect& region, double hfov);
  // Textures freed, hfov unset, type None.
  void Clear();
  // The start view of a projection: fov 75, pan 0, tilt 0; a cylinder's at its middle with its
  // half vertical field as fov, a half sphere's at pan -90.
  void ResetViewForType(PanoGLType type);
  // Stores and returns atan(height pi hfov / (width 360)) in degrees.
  double CylinderHalfVFov(int width, int height);
  double GetCylinderHalfVFov() const { return cylinderHalfVFov_; }

 protected:
  void BuildCylinder(const PendingBuild& build) override;
  void OnSize(wxSizeEvent& event);

 private:
  wxDECLARE_EVENT_TABLE();
};

}  // namespace VQ::PanoGLView
