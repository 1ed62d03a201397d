#pragma once
// What the main and the small panorama canvas share: an OpenGL window with a context of its
// own, the textures of the loaded panorama (cube faces in 32..512-texel tiles, spheres and
// cylinders in bordered 256-texel tiles), the meshes they are drawn on, and the view (model-view
// matrix with pan, tilt and field of view). Where the two canvases differ, their flavour says
// how. The base takes no input and draws nothing by itself. GUI thread only.
#include <wx/glcanvas.h>
#include <wx/image.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "panoglview/model/meshes.h"
#include "panoglview/model/navigation.h"
#include "panoglview/model/pano_gl_type.h"
#include "panoglview/model/tile_plan.h"
#include "panoglview/model/view_math.h"

namespace VQ::PanoGLView {

class TextureBuildProgress;

struct CanvasFlavour {
  const char* className;  // names the functions in error records
  bool rescaleSphere;     // sphere image scaled to whole tiles first (else tiled unscaled)
  bool cullSphereTiles;   // only the visible sphere tiles are drawn
  bool cubeFacesBack;     // matrices built from pan + 180 for cube strips
  bool perspectiveHint;   // InitGL asks for the nicest perspective correction
  bool warnOldGL;         // the version test shows its warning and logs it
  bool testCylinderGL;    // the version test also runs before a cylinder is built
};

class PanoCanvasBase : public wxGLCanvas {
 public:
  ~PanoCanvasBase() override;

  // The steps of loading, in this order (the panorama panel also runs them itself). Without a
  // window to draw on yet, a build waits until the canvas is first painted.
  void InitGL();
  // Picks the wrap mode of cube and cylinder tiles: clamp-to-edge from OpenGL 1.2 on, else
  // repeat (false).
  bool IsGLVersionAvailable();
  void CreateCube(const wxImage& image);
  void CreateSphere(const wxImage& image);
  // Deletes the textures of the last build; nothing is drawn until the next one.
  void FreeTextures();

  // The view: pan and tilt rebuild the model-view matrix; RotateBy turns it by a delta (tilt
  // about the eye's horizontal axis, pan about the vertical).
  void SetView(double pan, double tilt, double fov);
  void RotateBy(double d_pan, double d_tilt, double d_fov);
  PanoAngles ScreenToAngles(double x, double y, const PanoViewAngles& delta = {}) const;
  VisibleRegion GetVisibleRegion(const PanoViewAngles& delta = {}) const;
  ViewGeometry Geometry() const;

  // Draws the model of the current type with its face culling.
  void Draw();
  void DrawCube();
  void DrawCylinder();
  void DrawSphere();
  // The paint handlers' drawing sequence: projection and model-view, clear, the model when the
  // textures are ready, swap.
  void Render();

  PanoGLType GetType() const { return type_; }
  double GetPan() const { return pan_; }
  double GetTilt() const { return tilt_; }
  double GetFov() const { return fov_; }
  double GetAspect() const { return aspect_; }
  double GetHfov() const { return hfov_; }
  int GetClientWidth() const { return clientWidth_; }
  int GetClientHeight() const { return clientHeight_; }
  const Matrix4& GetViewMatrix() const { return viewMatrix_; }
  bool TexturesReady() const { return texturesReady_; }
  bool IsGLInitialised() const { return glInitialised_; }
  // True while a loaded panorama waits for the window before its textures can be built.
  bool HasPendingBuild() const { return pending_.has_value(); }
  const std::vector<GLuint>& GetTextures() const { return textures_; }
  GLenum GetWrapMode() const { return wrapMode_; }
  int GetTileSize() const { return tileSize_; }
  int GetTilesAcross() const { return tilesAcross_; }
  int GetTilesDown() const { return tilesDown_; }
  int GetTileContentW() const { return tileContentW_; }
  int GetTileContentH() const { return tileContentH_; }
  int GetFaceSize() const { return faceSize_; }
  const SphereMesh& GetSphereMesh() const { return sphere_; }
  const std::vector<std::uint8_t>& GetVisibleTiles() const { return visibleTiles_; }
  const VisibleRegion& GetLastVisibleRegion() const { return visible_; }
  float GetCylinderHalfHeight() const { return cylinderHalfHeight_; }
  wxGLContext* GetContext() const { return context_.get(); }
  // Makes the canvas's context current; false while the window does not exist on screen.
  bool MakeCurrent();

 protected:
  PanoCanvasBase(wxWindow* parent, wxWindowID id, const wxSize& size, long style,
                 const CanvasFlavour& flavour);

  // A load that waits for the window: what SetPanorama was given.
  struct PendingBuild {
    wxImage image;
    PanoGLType type;
    wxRect region;
    double hfov;
  };
  // Runs the type's builders (version test included) for a load.
  void BuildForType(const PendingBuild& build);
  virtual void BuildCylinder(const PendingBuild& build) = 0;
  // Limits on (recentred and narrowed into them) or off, as EnableViewLimits does.
  void SwitchViewLimits(Navigator& navigator, bool on);
  // For ResetView: the limits a projection starts with, on (cylinders and half spheres) or off.
  void StartViewLimits(Navigator& navigator);
  // Keeps the load for later when no context can be made current; true when it waits.
  bool DeferWithoutContext(const wxImage& image, const wxRect& region, double hfov);
  // From the paint handlers: a waiting build runs as soon as the paint is over.
  void BuildPendingSoon();
  void DropPendingBuild() { pending_.reset(); }
  // Client size, viewport and aspect (width / height) from the window.
  void StoreClientSize();
  wxString FunctionName(const char* method) const;
  double MatrixPan(double pan) const;
  // The cylinder mesh of a w x h image (or region) over `hfov` degrees.
  void SetCylinderGeometry(int w, int h, double hfov, int tiles_across, int tiles_down,
                           double extent_s, double extent_t);

  // Bordered 256-texel tiles of rectangle `r` of `source` (cylinders and spheres).
  bool BuildBorderedTextures(const wxImage& source, const PixelRect& r, const BorderedPlan& plan,
                             GLenum wrap, const char* method);
  // One plain texture per tile of `plan` from the scaled image (the small canvas's cylinder).
  bool BuildPlainTextures(const wxImage& scaled, const PlainCylinderPlan& plan,
                          const char* method);
  bool AllocateTextures(int count, const char* method);
  void ProgressAndContext(TextureBuildProgress& progress, int done);

  void OnEraseBackground(wxEraseEvent& event);
  void OnPaint(wxPaintEvent& event);

  const CanvasFlavour& flavour_;
  Matrix4 viewMatrix_;
  double aspect_ = 1.0;
  std::vector<GLuint> textures_;
  int clientWidth_ = 1;
  int clientHeight_ = 1;
  bool texturesReady_ = false;
  int tileSize_ = 256;
  int tilesAcross_ = 0;
  int tilesDown_ = 0;
  int tileContentW_ = 0;
  int tileContentH_ = 0;
  double pan_ = 0.0;
  double tilt_ = 0.0;
  double fov_ = 75.0;
  std::vector<std::uint8_t> visibleTiles_;
  SphereMesh sphere_;
  CylinderMesh cylinder_;
  VisibleRegion visible_;
  bool glInitialised_ = false;
  GLenum wrapMode_ = GL_CLAMP_TO_EDGE;
  float cylinderHalfHeight_ = 0.f;
  int faceSize_ = 0;
  PanoGLType type_ = PanoGLType::None;
  double cylinderHalfVFov_ = 0.0;  // degrees
  double hfov_ = kUnsetAngle;

 private:
  std::unique_ptr<wxGLContext> context_;
  std::optional<PendingBuild> pending_;
  bool pendingScheduled_ = false;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace VQ::PanoGLView
