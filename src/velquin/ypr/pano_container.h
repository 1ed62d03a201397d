#pragma once
// The flat preview: an OpenGL canvas showing the whole panorama preview as one textured quad,
// zoomed in preset steps, with the wheel or to a best fit, panned by dragging, with overlay
// patches (the panel puts the ceiling patch under key 1 and the floor patch under key 2) and,
// when the limits are on, the ceiling and floor lines whose grab bars the user drags; the end
// of a bar drag sends vqSetPanoRectEvent (synchronously, from the container up). After every
// zoom change vqEVT_PANOCONTAINER_ZOOM is posted to the parent, GetInt() the new percent or -1
// after a best fit. In the drag mode (SetView 1) the drag view takes the mouse and paint events
// and turns the preview (drag_pano_rotate_view.h); the wheel still zooms.
//
// The canvas is single-buffered when the display offers that for the attribute list, else
// double-buffered with a swap after each drawing. GTK makes the canvas's window only when it
// is realised: a picture set before that is uploaded at the first paint (HasPendingUpload).
// The geometry lives in FlatViewGeometry (model/flat_view_geometry.h).
//
// Threads: the GUI thread; every GL call follows making the container's context current.
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/glcanvas.h>

#include <map>
#include <memory>
#include <vector>

#include "velquin/ypr/model/flat_view_geometry.h"
#include "velquin/yprrotator/gl_texture_image.h"

wxDECLARE_EVENT(vqEVT_PANOCONTAINER_ZOOM, wxCommandEvent);

namespace bn_panostitch::common_gui {

class DragPanoRotateView;
class DragRotateCallback;

class PanoContainer : public wxGLCanvas {
 public:
  // `attributes` as wxGLCanvas takes them (null: the library's defaults); `background` is the
  // clear colour.
  PanoContainer(wxWindow* parent, const int* attributes, const wxColour& background);
  ~PanoContainer() override;

  void UseStandardZoomPresets();

  // Shows `image` (RGB or RGBA of unsigned bytes) and remembers the record; its buffer stays the
  // caller's and must live while it is shown.
  void SetImage(const GLTextureImage& image);
  // No image: the record forgotten (not freed), the normal mode again.
  void ClearImage();
  // 0 normal, 1 drag rotation with `callback` (not owned); other modes are refused.
  void SetView(int mode, DragRotateCallback* callback);

  void ZoomToFit();
  void ZoomToFitIfNeeded();
  void SetZoom(double percent, const wxPoint& anchor);
  void ZoomIn();
  void ZoomOut();
  void ZoomToPreset(int index);

  // Overlay patch `key` from `record` at `position` (image pixels). The container takes the
  // record's buffer and frees it once uploaded; the record is left empty.
  void SetOverlay(int key, GLTextureImage& record, const wxPoint& position);
  void RemoveOverlay(int key);
  bool HasOverlay(int key) const { return overlays_.count(key) != 0; }

  void SetShowLimits(bool show);
  bool ShowLimits() const { return showLimits_; }

  wxPoint ClientToImage(const wxPoint& point) const;

  // The state the panel and the drag view read.
  const FlatViewGeometry& geometry() const { return geometry_; }
  double GetScale() const { return geometry_.scale(); }
  bool IsFitMode() const { return geometry_.fitMode(); }
  const std::vector<int>& GetZoomPresets() const { return geometry_.zoomPresets(); }
  wxRect GetImageRect() const;
  wxRect GetFitRect() const;
  bool HasImage() const { return hasImage_; }
  int GetViewMode() const { return viewMode_; }
  int GetHoverState() const { return hoverState_; }
  int GetDragState() const { return dragState_; }
  const GLTextureImage& GetImage() const { return image_; }
  bool IsDoubleBuffered() const { return doubleBuffered_; }
  // An image (or overlay) waits for the window before it can go to a texture.
  bool HasPendingUpload() const;
  DragPanoRotateView* GetDragView() const { return dragView_.get(); }

  // For the drag view: the context current with the GL state set up and waiting uploads done;
  // false while the window does not exist.
  bool PrepareGL();
  // Uploads a record into the main texture (size bookkeeping aside).
  void UploadMainTexture(const GLTextureImage& image);
  // Clears and loads the identity (the start of each drawing).
  void BeginFrame();
  // The image quad with the overlays below (negative keys) and above it.
  void DrawImage();
  void DrawLimitLines();
  // Flushes, and swaps when double-buffered.
  void EndFrame();
  // Draws what a paint of the normal mode draws: the image, its overlays and, when shown, the
  // limit lines.
  void Render();

 private:
  struct Overlay {
    unsigned int texture = 0;
    OverlayPlace place;
    GLTextureImage pending;  // pixels taken before the window existed
  };

  void InitGL();
  // Size bookkeeping of a new image: its size, a best fit when it changed, hasImage.
  void TakeImageSize(const GLTextureImage& image);
  void UploadOverlay(Overlay& overlay);
  void DrawQuad(unsigned int texture, const Quad& quad);
  void PostZoom(int percent);
  void ZoomAboutCentre(int percent);
  void EndPan();
  void EndLimitDrag();

  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnMouseWheel(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
  void OnEnterWindow(wxMouseEvent& event);

  std::unique_ptr<wxGLContext> glContext_;
  unsigned int mainTexture_ = 0;
  std::map<int, Overlay> overlays_;
  bool hasImage_ = false;
  FlatViewGeometry geometry_;
  GLTextureImage image_;  // the caller's buffer
  std::unique_ptr<DragPanoRotateView> dragView_;
  int hoverState_ = 0;
  int dragState_ = 0;  // 0 none, 1 panning, 2 dragging a limit bar
  int viewMode_ = 0;
  bool showLimits_ = false;
  wxColour background_;
  bool doubleBuffered_ = false;
  bool glReady_ = false;
  bool imagePending_ = false;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace bn_panostitch::common_gui
