/*
 * Manages the OpenGL side of a panorama canvas: context set-up, texture lifetime, the view matrix
 * and the drawing of cube, cylinder or sphere tiles. When MakeCurrent fails, DeferWithoutContext
 * stores the load, and a later paint has BuildPendingSoon build it once the handler has returned.
 * SetView and RotateBy change the angles and viewMatrix_ together; Render loads that matrix and
 * calls Draw, which picks the mesh by type_.
 */
#include "panoglview/core/canvas_base.h"

#include <GL/glu.h>
#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <algorithm>

#include "panoglview/core/gl_util.h"

namespace VQ::PanoGLView {

wxBEGIN_EVENT_TABLE(PanoCanvasBase, wxGLCanvas)
  EVT_ERASE_BACKGROUND(PanoCanvasBase::OnEraseBackground)
  EVT_PAINT(PanoCanvasBase::OnPaint)
wxEND_EVENT_TABLE()

PanoCanvasBase::PanoCanvasBase(wxWindow* parent, wxWindowID id, const wxSize& size, long style,
                               const CanvasFlavour& flavour)
    : wxGLCanvas(parent, id, nullptr, wxDefaultPosition, size, style, "GLCanvas"),
      flavour_(flavour),
      viewMatrix_(IdentityMatrix()) {
  // A default size of -1 leaves aspect_ at 1.0. The starting region belongs to the initial
  // 75-degree field of view: with aspect 1.6 the longitudes run from -60 to 60.
  if (size.x > 0 && size.y > 0) aspect_ = double(size.x) / size.y;
  visible_.colat = {-37.5, 37.5};
  visible_.lon = {-75.0 * aspect_ / 2.0, 75.0 * aspect_ / 2.0};
  context_ = std::make_unique<wxGLContext>(this);
}

PanoCanvasBase::~PanoCanvasBase() = default;

bool PanoCanvasBase::MakeCurrent() {
  // GTK creates the X window only when the canvas is realised; before that there is nothing to
  // make current. A hidden canvas (the other workspace of its panel) is refused by the GUI
  // library; its loads wait for the next paint.
  if (!context_ || GetXWindow() == 0 || !IsShown()) return false;
  return SetCurrent(*context_);
}

wxString PanoCanvasBase::FunctionName(const char* method) const {
  return wxString(flavour_.className) + "::" + method;
}

// Only the matrix gets the half turn; pan_ and Geometry() keep the plain angle, so pan 30 gives a
// matrix for 210. The test reads type_, so the type must be set before SetView.
double PanoCanvasBase::MatrixPan(double pan) const {
  return flavour_.cubeFacesBack && type_ == PanoGLType::CubeStrip ? pan + 180.0 : pan;
}

void PanoCanvasBase::InitGL() {
  if (!MakeCurrent()) return;
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  tileSize_ = std::min<int>(max_size, 256);
  glClearColor(0.f, 0.f, 0.f, 0.f);
  glShadeModel(GL_SMOOTH);
  // Texture rows are read without padding. Under OpenGL's default alignment of 4, a row of 33 RGB
  // pixels (99 bytes) would be taken as 100 and the image would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glInitialised_ = true;
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  if (flavour_.perspectiveHint) glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

bool PanoCanvasBase::IsGLVersionAvailable() {
  // Without a context the last choice answers. wrapMode_ starts as clamp-to-edge, so the answer is
  // true until a test has found an old version.
  if (!MakeCurrent()) return wrapMode_ == GL_CLAMP_TO_EDGE;
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version == nullptr || IsGLVersionRecentEnough(version)) {
    wrapMode_ = GL_CLAMP_TO_EDGE;
    return true;
  }
  wrapMode_ = GL_REPEAT;
  if (flavour_.warnOldGL) {
    wxMessageBox(_("The OpenGL version on your computer is lower than 1.2, please update the "
                   "video card driver."),
                 _("Tavelle Velquin"), wxOK | wxCENTRE, nullptr);
    LogErrorIn(FunctionName("IsGLVersionAvailable"), "the OpenGL version is lower than 1.2.");
  }
  return false;
}

void PanoCanvasBase::FreeTextures() {
  if (!textures_.empty() && MakeCurrent()) {
    glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
  }
  textures_.clear();
  texturesReady_ = false;
  visibleTiles_.clear();
}

// Needs a current context, and FreeTextures beforehand: assign overwrites the old texture names,
// which could then no longer be deleted.
bool PanoCanvasBase::AllocateTextures(int count, const char* method) {
  try {
    textures_.assign(static_cast<std::size_t>(count), 0);
  } catch (const std::bad_alloc&) {
    LogErrorIn(FunctionName(method), "Cubic can't new the sizeof memory!.textures");
    return false;
  }
  if (count > 0) glGenTextures(count, textures_.data());
  return true;
}

bool PanoCanvasBase::DeferWithoutContext(const wxImage& image, const wxRect& region,
                                          double hfov) {
  if (MakeCurrent()) {
    // A load that can be built now cancels an older one still waiting, which would otherwise
    // replace it after the next paint.
    pending_.reset();
    return false;
  }
  // Records type_, so the caller must have set it already. One load waits at a time; a newer one
  // takes its place.
  pending_ = PendingBuild{image, type_, region, hfov};
  return true;
}

void PanoCanvasBase::BuildPendingSoon() {
  if (!pending_ || pendingScheduled_) return;
  pendingScheduled_ = true;
  CallAfter([this] {
    pendingScheduled_ = false;
    if (!pending_ || !MakeCurrent()) return;
    // Copied out because reset() destroys the stored build. InitGL comes before the builders, as
    // it sets the tile size and the unpack alignment.
    const PendingBuild build = *pending_;
    pending_.reset();
    if (!glInitialised_) InitGL();
    FreeTextures();
    type_ = build.type;
    BuildForType(build);
    Refresh();
  });
}

void PanoCanvasBase::BuildForType(const PendingBuild& build) {
  switch (build.type) {
    case PanoGLType::Cylinder:
      if (flavour_.testCylinderGL) IsGLVersionAvailable();
      BuildCylinder(build);
      break;
    case PanoGLType::Sphere:
    case PanoGLType::HalfSphere:
      CreateSphere(build.image);
      break;
    case PanoGLType::CubeStrip:
      IsGLVersionAvailable();
      CreateCube(build.image);
      break;
    case PanoGLType::None:
      break;
  }
}

void PanoCanvasBase::SwitchViewLimits(Navigator& navigator, bool on) {
  navigator.EnableLimits(on);
  if (on) {
    const StartView v = ViewWithinLimits(navigator.limits(), fov_, aspect_);
    SetView(v.pan, v.tilt, v.fov);
  }
  Refresh();
}

// Cylinder limits come from values that SetCylinderGeometry stores, so that must run first. Full
// spheres and cubes have their limits switched off and keep their view; type None changes nothing.
void PanoCanvasBase::StartViewLimits(Navigator& navigator) {
  // Switched on while the old limits are still in force, then replaced.
  if (type_ == PanoGLType::Cylinder) {
    SwitchViewLimits(navigator, true);
    navigator.SetLimits(CylinderLimits(cylinderHalfVFov_, hfov_));
  } else if (type_ == PanoGLType::HalfSphere) {
    SwitchViewLimits(navigator, true);
    navigator.SetLimits(HalfSphereLimits());
  } else if (type_ != PanoGLType::None) {
    navigator.EnableLimits(false);
    Refresh();
  }
}

void PanoCanvasBase::StoreClientSize() {
  const wxSize size = GetClientSize();
  // A zero size is skipped so that the aspect stays finite; the last usable size remains.
  if (size.x <= 0 || size.y <= 0) return;
  if (MakeCurrent()) glViewport(0, 0, size.x, size.y);
  clientWidth_ = size.x;
  clientHeight_ = size.y;
  aspect_ = double(size.x) / size.y;
}

void PanoCanvasBase::SetCylinderGeometry(int w, int h, double hfov, int tiles_across,
                                         int tiles_down, double extent_s, double extent_t) {
  hfov_ = hfov;
  cylinderHalfVFov_ = CylinderHalfVFovDegrees(w, h, hfov);
  // cylinder_.radius is read here, not set, so it must hold its value beforehand.
  cylinderHalfHeight_ = CylinderHalfHeight(w, h, hfov, cylinder_.radius);
  cylinder_.tilesAcross = tiles_across;
  cylinder_.tilesDown = tiles_down;
  cylinder_.halfHeight = cylinderHalfHeight_;
  cylinder_.hfov = hfov;
  cylinder_.texExtentS = extent_s;
  cylinder_.texExtentT = extent_t;
}

ViewGeometry PanoCanvasBase::Geometry() const {
  return {pan_, tilt_, fov_, aspect_, clientWidth_, clientHeight_};
}

void PanoCanvasBase::SetView(double pan, double tilt, double fov) {
  pan_ = pan;
  tilt_ = tilt;
  fov_ = fov;
  // Built afresh from the angles, so turns that RotateBy has accumulated in the matrix are
  // dropped.
  viewMatrix_ = ViewMatrixFor(tilt_, MatrixPan(pan_));
}

void PanoCanvasBase::RotateBy(double d_pan, double d_tilt, double d_fov) {
  // Tilt is neither wrapped nor limited here. d_fov leaves the matrix alone, since Render passes
  // fov_ to gluPerspective.
  pan_ = WrapPan(pan_ + d_pan);
  tilt_ += d_tilt;
  fov_ += d_fov;
  // Composed on the kept matrix (the one the last paint loaded), so that two moves between
  // paints both count.
  viewMatrix_ = RotateViewBy(viewMatrix_, d_tilt, d_pan);
}

PanoAngles PanoCanvasBase::ScreenToAngles(double x, double y, const PanoViewAngles& delta) const {
  return VQ::PanoGLView::ScreenToAngles(Geometry(), x, y, delta);
}

VisibleRegion PanoCanvasBase::GetVisibleRegion(const PanoViewAngles& delta) const {
  return VQ::PanoGLView::GetVisibleRegion(Geometry(), delta);
}

// The culled side depends on the winding of each mesh: cubes and cylinders show their back faces,
// spheres their front faces. Changing the vertex order of a mesh needs the matching change here,
// or its tiles vanish.
void PanoCanvasBase::Draw() {
  switch (type_) {
    case PanoGLType::Cylinder:
      glCullFace(GL_FRONT);
      DrawCylinder();
      break;
    case PanoGLType::CubeStrip:
      glCullFace(GL_FRONT);
      DrawCube();
      break;
    case PanoGLType::Sphere:
    case PanoGLType::HalfSphere:
      glCullFace(GL_BACK);
      DrawSphere();
      break;
    case PanoGLType::None:
      break;
  }
}

void PanoCanvasBase::DrawCube() {
  const int n = tilesAcross_;
  if (n <= 0 || textures_.size() < static_cast<std::size_t>(6 * n * n)) return;
  for (int face = 0; face < 6; ++face) {
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < n; ++k) {
        // Textures are ordered by face, then j, then k: with n = 2, face 3, j = 1 and k = 0 use
        // index (3 * 2 + 1) * 2 + 0 = 14 of 24.
        glBindTexture(GL_TEXTURE_2D, textures_[(face * n + j) * n + k]);
        SendVertices(GL_QUADS, CubeTileQuad(face, j, k, n, n));
      }
    }
  }
}

void PanoCanvasBase::DrawCylinder() {
  for (int j = 0; j < cylinder_.tilesDown; ++j) {
    for (int k = 0; k < cylinder_.tilesAcross; ++k) {
      const std::size_t index = static_cast<std::size_t>(j) * cylinder_.tilesAcross + k;
      // A short texture list ends the drawing at the first missing tile, where DrawCube and
      // DrawSphere draw nothing at all.
      if (index >= textures_.size()) return;
      glBindTexture(GL_TEXTURE_2D, textures_[index]);
      SendVertices(GL_QUADS, CylinderTileQuads(cylinder_, j, k));
    }
  }
}

void PanoCanvasBase::DrawSphere() {
  const int b = sphere_.tilesAcross, c = sphere_.tilesDown;
  if (b <= 0 || c <= 0 || textures_.size() < static_cast<std::size_t>(b) * c) return;
  if (flavour_.cullSphereTiles) {
    visible_ = GetVisibleRegion();
    visibleTiles_ = MarkVisibleTiles(visible_, b, c, sphere_.tileAngleH, sphere_.tileAngleV);
  } else {
    visibleTiles_.assign(static_cast<std::size_t>(b) * c, 1);
  }
  for (int j = 0; j < c; ++j) {
    for (int k = 0; k < b; ++k) {
      const std::size_t index = static_cast<std::size_t>(j) * b + k;
      if (!visibleTiles_[index]) continue;
      glBindTexture(GL_TEXTURE_2D, textures_[index]);
      // One strip a row of quads: a strip running on into the next row would join the rows
      // with a quad across the tile.
      for (int n = 0; n < sphere_.quadsPerTileV; ++n) {
        SendVertices(GL_QUAD_STRIP, SphereRowStrip(sphere_, j, k, n));
      }
    }
  }
}

void PanoCanvasBase::Render() {
  if (!MakeCurrent()) return;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // fov_ is the vertical angle in degrees; geometry nearer than 0.01 or farther than 10 is
  // clipped.
  gluPerspective(fov_, aspect_, 0.01, 10.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glMultMatrixf(viewMatrix_.data());
  // Multiplied on the right, so the sphere is turned half round its vertical axis before the view
  // matrix applies.
  if (IsSphereType(type_)) glRotatef(180.f, 0.f, 1.f, 0.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (texturesReady_) {
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    Draw();
    glDisable(GL_TEXTURE_2D);
  }
  glFlush();
  SwapBuffers();
}

// Handling the event without doing anything keeps the background from being erased before a paint,
// which would flicker.
void PanoCanvasBase::OnEraseBackground(wxEraseEvent&) {}

void PanoCanvasBase::OnPaint(wxPaintEvent&) {
  // wxWidgets requires a wxPaintDC in a paint handler even when nothing is drawn through it.
  wxPaintDC dc(this);
  BuildPendingSoon();
}

}  // namespace VQ::PanoGLView
