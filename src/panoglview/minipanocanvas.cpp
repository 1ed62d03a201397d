/*
 * Loads a picture into the small canvas and builds its cylinder from plain tiles. SetPanorama
 * drops the old textures and passes the build on by type; cylinder builds arrive through the
 * BuildCylinder override. CreateCylinder plans the tiles and sets the geometry before it uploads
 * or defers.
 */
#include "panoglview/minipanocanvas.h"

#include "panoglview/core/gl_util.h"

namespace VQ::MiniPanoGLView {

using namespace VQ::PanoGLView;

namespace {

// The values are matched by position; the names beside them are only labels, so the order must
// follow the struct.
const CanvasFlavour kSmallFlavour{
    "VQ::MiniPanoGLView::panoCanvas",
    /*rescaleSphere=*/false,
    /*cullSphereTiles=*/false,
    /*cubeFacesBack=*/true,
    /*perspectiveHint=*/false,
    /*warnOldGL=*/false,
    /*testCylinderGL=*/false,
};

}  // namespace

wxBEGIN_EVENT_TABLE(panoCanvas, PanoCanvasBase)
  EVT_SIZE(panoCanvas::OnSize)
wxEND_EVENT_TABLE()

panoCanvas::panoCanvas(wxWindow* parent, wxWindowID id, const wxSize& size)
    : PanoCanvasBase(parent, id, size, wxBORDER_NONE, kSmallFlavour) {}

void panoCanvas::SetPanorama(const wxImage& image, PanoGLType type, double hfov) {
  if (!glInitialised_) InitGL();
  if (!textures_.empty()) FreeTextures();
  // Must precede the build, since CreateSphere reads type_ to choose between a full and a half
  // sphere.
  type_ = type;
  BuildForType({image, type, wxRect(), hfov});
  Refresh();
}

void panoCanvas::BuildCylinder(const PendingBuild& build) {
  CreateCylinder(build.image, build.hfov);
}

void panoCanvas::CreateCylinder(const wxImage& image, double hfov) {
  const PlainCylinderPlan plan =
      image.IsOk() ? PlanPlainCylinder(image.GetWidth(), image.GetHeight()) : PlainCylinderPlan();
  if (plan.IsEmpty()) {
    LogErrorIn(FunctionName("CreateCylinder"),
               "create cylinder texture fail: the image is smaller than one 128 x 64 tile.");
    return;
  }
  SetCylinderGeometry(plan.scaledW, plan.scaledH, NormalisedHfov(hfov), plan.tilesAcross,
                      plan.tilesDown, 1.0, 1.0);
  if (DeferWithoutContext(image, wxRect(), hfov)) return;
  // Scaling comes after the deferral test, so a build that is put off does not pay for it.
  const wxImage scaled = image.Scale(plan.scaledW, plan.scaledH, wxIMAGE_QUALITY_NORMAL);
  BuildPlainTextures(scaled, plan, "CreateCylinder");
}

double panoCanvas::CylinderVFov(int width, int height) const {
  // A picture of 2000 x 500 with hfov_ at 360 gives 2 atan(0.785), about 76 degrees.
  return 2.0 * CylinderHalfVFovDegrees(width, height, hfov_);
}

void panoCanvas::OnSize(wxSizeEvent&) {
  if (GetParent() && GetParent()->IsShown()) StoreClientSize();
}

}  // namespace VQ::MiniPanoGLView
