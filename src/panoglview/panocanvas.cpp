/*
 * Loads a panorama into the canvas and sets its start view. SetPanorama replaces the old textures
 * and hands the build to BuildForType; the cylinder path runs through BuildCylinder into
 * CreateCylinder, which plans tiles, sets the geometry and then uploads or defers.
 * ResetViewForType reads the hfov_ and cylinderHalfVFov_ left by earlier calls, so those must be
 * current first.
 */
#include "panoglview/panocanvas.h"

#include "panoglview/core/gl_util.h"

namespace VQ::PanoGLView {

namespace {

const CanvasFlavour kMainFlavour{
    "VQ::PanoGLView::panoCanvas",
    /*rescaleSphere=*/true,
    /*cullSphereTiles=*/true,
    /*cubeFacesBack=*/false,
    /*perspectiveHint=*/true,
    /*warnOldGL=*/true,
    /*testCylinderGL=*/true,
};

}  // namespace

wxBEGIN_EVENT_TABLE(panoCanvas, PanoCanvasBase)
  EVT_SIZE(panoCanvas::OnSize)
wxEND_EVENT_TABLE()

panoCanvas::panoCanvas(wxWindow* parent, const wxSize& size)
    : PanoCanvasBase(parent, wxID_ANY, size, wxBORDER_NONE | wxWANTS_CHARS, kMainFlavour) {}

void panoCanvas::SetPanorama(const wxImage& image, PanoGLType type, const wxRect& region,
                             double hfov) {
  if (!image.IsOk()) return;
  InitGL();
  if (!textures_.empty()) FreeTextures();
  type_ = type;
  BuildForType({image, type, region, hfov});
  Refresh();
}

void panoCanvas::BuildCylinder(const PendingBuild& build) {
  CreateCylinder(build.image, build.region, build.hfov);
}

void panoCanvas::CreateCylinder(const wxImage& image, const wxRect& region, double hfov) {
  if (!image.IsOk()) {
    LogErrorIn(FunctionName("CreateCylinder"), "create cylinder texture fail: no image.");
    return;
  }
  const int w = image.GetWidth(), h = image.GetHeight();
  PixelRect r{region.x, region.y, region.width, region.height};
  // A region that fails the test is replaced by the whole image rather than clipped.
  if (!r.IsInside(w, h)) r = {0, 0, w, h};
  const BorderedPlan plan = PlanBorderedTiles(r.width, r.height);
  SetCylinderGeometry(r.width, r.height, NormalisedHfov(hfov), plan.tilesAcross, plan.tilesDown,
                      plan.TexExtentS(), plan.TexExtentT());
  // The caller's region and hfov are deferred, not the derived r; BuildCylinder passes the same
  // kind of inputs back into this method.
  if (DeferWithoutContext(image, region, hfov)) return;
  BuildBorderedTextures(image, r, plan, wrapMode_, "CreateCylinder");
}

double panoCanvas::CylinderHalfVFov(int width, int height) {
  cylinderHalfVFov_ = CylinderHalfVFovDegrees(width, height, hfov_);
  return cylinderHalfVFov_;
}

void panoCanvas::Clear() {
  DropPendingBuild();
  if (!textures_.empty()) FreeTextures();
  hfov_ = kUnsetAngle;
  // With type None, panoInteractiveCanvas::ResetView returns without touching limits or view.
  type_ = PanoGLType::None;
}

void panoCanvas::ResetViewForType(PanoGLType type) {
  StoreClientSize();
  fov_ = 75.0;
  pan_ = 0.0;
  tilt_ = 0.0;
  if (type == PanoGLType::Cylinder) {
    fov_ = cylinderHalfVFov_;
    // Half of the angle the image leaves uncovered, negated: hfov 360 gives pan 0, hfov 180 gives
    // -90, the same start as a half sphere.
    pan_ = -(360.0 - hfov_) / 2.0;
  } else if (type == PanoGLType::HalfSphere) {
    pan_ = -90.0;
  }
  SetView(pan_, tilt_, fov_);
}

void panoCanvas::OnSize(wxSizeEvent& event) {
  if (IsShown()) {
    StoreClientSize();
    Refresh();
  }
  event.Skip();
}

}  // namespace VQ::PanoGLView
