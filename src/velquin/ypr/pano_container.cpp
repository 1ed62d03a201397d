/*
 * Shows a panorama as a textured quad in an OpenGL canvas and turns mouse, wheel and size events
 * into zoom, pan and limit changes. Handlers pass window points to geometry_, which does the
 * arithmetic, then call Refresh; the paint that follows draws the new placement through Render. GL
 * work needs the current context, so it goes through PrepareGL, which also finishes set-up and
 * uploads that had to wait for the window. hoverState_, set by pointer movement, decides which
 * drag a button press starts, and dragState_ holds that drag until release or loss of capture.
 */
#include "velquin/ypr/pano_container.h"

#include <wx/dcclient.h>
#include <wx/log.h>

#include <GL/gl.h>

#include "panoglview/core/gl_util.h"
#include "velquin/events/doc_events.h"
#include "velquin/ypr/drag_pano_rotate_view.h"
#include "velquin/ypr/drag_rotate_callback.h"

wxDEFINE_EVENT(vqEVT_PANOCONTAINER_ZOOM, wxCommandEvent);

namespace bn_panostitch::common_gui {

namespace {

const char kClassName[] = "bn_panostitch::common_gui::PanoContainer";

// The attribute list in use: the caller's when the display has a visual for it, else RGBA with
// double buffering.
const int kDoubleBuffered[] = {WX_GL_RGBA, WX_GL_DOUBLEBUFFER, 0};

bool AsksForDoubleBuffer(const int* attributes) {
  if (!attributes) return true;  // the library's defaults are double-buffered
  for (const int* a = attributes; *a != 0; ++a)
    if (*a == WX_GL_DOUBLEBUFFER) return true;
  return false;
}

const int* ChooseAttributes(const int* attributes) {
  if (wxGLCanvas::IsDisplaySupported(attributes)) return attributes;
  return kDoubleBuffered;
}

wxRect ToWx(const ViewRect& r) { return wxRect(r.x, r.y, r.width, r.height); }

}  // namespace

wxBEGIN_EVENT_TABLE(PanoContainer, wxGLCanvas)
  EVT_PAINT(PanoContainer::OnPaint)
  EVT_SIZE(PanoContainer::OnSize)
  EVT_MOUSEWHEEL(PanoContainer::OnMouseWheel)
  EVT_LEFT_DOWN(PanoContainer::OnLeftDown)
  EVT_LEFT_UP(PanoContainer::OnLeftUp)
  EVT_MOTION(PanoContainer::OnMotion)
  EVT_MOUSE_CAPTURE_LOST(PanoContainer::OnMouseCaptureLost)
  EVT_ENTER_WINDOW(PanoContainer::OnEnterWindow)
wxEND_EVENT_TABLE()

PanoContainer::PanoContainer(wxWindow* parent, const int* attributes, const wxColour& background)
    : wxGLCanvas(parent, wxID_ANY, ChooseAttributes(attributes), wxDefaultPosition,
                 wxDefaultSize, wxBORDER_NONE, "GLCanvas"),
      background_(background) {
  // Repeats the choice made for the base class, so the flag describes the list in use and not the
  // one asked for: an unsupported single-buffered list falls back to kDoubleBuffered and gives
  // true.
  doubleBuffered_ = AsksForDoubleBuffer(ChooseAttributes(attributes));
  glContext_ = std::make_unique<wxGLContext>(this);
  // Without a window yet (GTK realises it later) the GL set-up waits for the first paint.
  InitGL();
}

PanoContainer::~PanoContainer() {
  // The base class would report a held capture as lost to a window that no longer handles it.
  if (HasCapture()) ReleaseMouse();
  // The drag view is destroyed next, so it must leave the event handler chain first.
  if (viewMode_ == 1 && dragView_) PopEventHandler();
  dragView_.reset();
  // Textures have to go while glContext_ still exists; as a member it is destroyed only after this
  // body.
  if (glReady_ && PrepareGL()) {
    glDeleteTextures(1, &mainTexture_);
    for (auto& [key, overlay] : overlays_) glDeleteTextures(1, &overlay.texture);
  }
  for (auto& [key, overlay] : overlays_) overlay.pending.Release();
}

// Sets up the GL state once. It has no effect until the window exists and the context can be made
// current, so PrepareGL calls it every time and glReady_ stops repeats.
void PanoContainer::InitGL() {
  if (glReady_ || GetXWindow() == 0 || !SetCurrent(*glContext_)) return;
  glEnable(GL_TEXTURE_2D);
  glClearColor(background_.Red() / 255.0f, background_.Green() / 255.0f,
               background_.Blue() / 255.0f, 1.0f);
  // Rows are read without padding: an RGB image 5 pixels wide has 15-byte rows, where GL's default
  // alignment of 4 would step 16 bytes and skew the picture.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glGenTextures(1, &mainTexture_);
  glBindTexture(GL_TEXTURE_2D, mainTexture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const wxSize size = GetClientSize();
  glViewport(0, 0, size.x, size.y);
  glReady_ = true;
}

bool PanoContainer::PrepareGL() {
  if (GetXWindow() == 0 || !SetCurrent(*glContext_)) return false;
  InitGL();
  if (imagePending_) {
    imagePending_ = false;
    UploadMainTexture(image_);
  }
  for (auto& [key, overlay] : overlays_)
    if (overlay.pending.IsValid()) UploadOverlay(overlay);
  return true;
}

bool PanoContainer::HasPendingUpload() const {
  if (imagePending_) return true;
  for (const auto& [key, overlay] : overlays_)
    if (overlay.pending.IsValid()) return true;
  return false;
}

void PanoContainer::UseStandardZoomPresets() { geometry_.UseStandardZoomPresets(); }

void PanoContainer::UploadMainTexture(const GLTextureImage& image) {
  if (!image.IsValid() || image.BufferSize() == 0) return;
  VQ::PanoGLView::UploadTexture(mainTexture_, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR, image.width,
                                image.height, static_cast<GLenum>(image.format), image.data,
                                wxString(kClassName) + "::UploadImage");
}

void PanoContainer::TakeImageSize(const GLTextureImage& image) {
  // SetImageSize comes first so that the size is stored even when there is no client area yet;
  // OnSize then makes the fit. A picture of the same size keeps the current zoom and position.
  if (geometry_.SetImageSize(image.width, image.height) && geometry_.HasClientSize()) ZoomToFit();
  hasImage_ = true;
}

void PanoContainer::SetImage(const GLTextureImage& image) {
  if (!image.IsValid()) return;
  image_ = image;
  TakeImageSize(image);
  if (viewMode_ == 1 && dragView_) {
    imagePending_ = !PrepareGL();
    dragView_->SetImage(image, true);
    return;
  }
  if (!PrepareGL()) {
    imagePending_ = true;
    return;
  }
  UploadMainTexture(image);
  Render();
}

void PanoContainer::ClearImage() {
  hasImage_ = false;
  // Dropping the pending flag keeps a later PrepareGL from reading the forgotten buffer.
  imagePending_ = false;
  image_ = GLTextureImage();
  SetView(0, nullptr);
  Refresh();
}

// Switches modes by putting the drag view in front of the canvas in the event handler chain or
// taking it out, so in mode 1 it sees events before the event table does. Asking for the current
// mode returns early and leaves its callback in place. The drag view object is kept for the next
// switch.
void PanoContainer::SetView(int mode, DragRotateCallback* callback) {
  if (mode != 0 && mode != 1) {
    wxLogMessage("pano container error state!");
    return;
  }
  if (mode == viewMode_) return;
  if (viewMode_ == 1 && dragView_) {
    RemoveEventHandler(dragView_.get());
    dragView_->SetCallback(nullptr);
  }
  if (mode == 1) {
    if (!dragView_) dragView_ = std::make_unique<DragPanoRotateView>(this);
    dragView_->SetCallback(callback);
    if (hasImage_ && callback) callback->SetImage(image_);
    PushEventHandler(dragView_.get());
  }
  viewMode_ = mode;
  Refresh(true);
}

void PanoContainer::PostZoom(int percent) {
  wxWindow* parent = GetParent();
  if (!parent) return;
  auto* event = new wxCommandEvent(vqEVT_PANOCONTAINER_ZOOM, GetId());
  event->SetEventObject(this);
  event->SetInt(percent);
  // QueueEvent takes ownership of the event and delivers it from the event loop, so the parent
  // reacts after the current change is finished.
  parent->GetEventHandler()->QueueEvent(event);
}

void PanoContainer::ZoomToFit() {
  if (!geometry_.HasClientSize() || !geometry_.HasImageSize()) return;
  geometry_.ZoomToFit();
  PostZoom(-1);
}

void PanoContainer::ZoomToFitIfNeeded() {
  if (geometry_.fitMode()) return;
  ZoomToFit();
  Refresh(false);
}

void PanoContainer::SetZoom(double percent, const wxPoint& anchor) {
  // The geometry refuses an anchor outside the image, and then neither a repaint nor an event
  // follows.
  if (!hasImage_ || !geometry_.SetZoom(percent, anchor.x, anchor.y)) return;
  Refresh(false);
  // The event carries whole percent: 12.5 is posted as 12.
  PostZoom(static_cast<int>(percent));
}

void PanoContainer::ZoomAboutCentre(int percent) {
  // The preset lookups give 0 when there is no such preset, which ends here as no change.
  if (percent <= 0) return;
  const ViewPoint c = geometry_.ImageCentre();
  SetZoom(percent, wxPoint(c.x, c.y));
}

void PanoContainer::ZoomIn() { ZoomAboutCentre(geometry_.PresetAbove()); }
void PanoContainer::ZoomOut() { ZoomAboutCentre(geometry_.PresetBelow()); }
void PanoContainer::ZoomToPreset(int index) { ZoomAboutCentre(geometry_.PresetAt(index)); }

void PanoContainer::UploadOverlay(Overlay& overlay) {
  if (overlay.texture == 0) glGenTextures(1, &overlay.texture);
  VQ::PanoGLView::UploadTexture(overlay.texture, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_LINEAR,
                                overlay.pending.width, overlay.pending.height,
                                static_cast<GLenum>(overlay.pending.format), overlay.pending.data,
                                wxString(kClassName) + "::SetOverlay");
  overlay.pending.Release();
}

void PanoContainer::SetOverlay(int key, GLTextureImage& record, const wxPoint& position) {
  if (!record.IsValid() || record.BufferSize() == 0 || !geometry_.HasImageSize()) return;
  Overlay& overlay = overlays_[key];
  overlay.pending.Release();
  overlay.pending = record;
  record = GLTextureImage();
  const double iw = geometry_.imageWidth(), ih = geometry_.imageHeight();
  // Fractions of the image stay valid through zoom and pan. A patch 400 pixels wide at x 1000 on
  // an image 4000 wide gets left 0.25 and right 0.35.
  overlay.place.left = position.x / iw;
  overlay.place.top = position.y / ih;
  overlay.place.right = overlay.place.left + overlay.pending.width / iw;
  overlay.place.bottom = overlay.place.top + overlay.pending.height / ih;
  if (PrepareGL()) Refresh(false);
}

void PanoContainer::RemoveOverlay(int key) {
  auto it = overlays_.find(key);
  if (it == overlays_.end()) return;
  if (it->second.texture != 0 && PrepareGL()) glDeleteTextures(1, &it->second.texture);
  it->second.pending.Release();
  overlays_.erase(it);
  Refresh(false);
}

void PanoContainer::SetShowLimits(bool show) {
  showLimits_ = show;
  Refresh(false);
}

wxPoint PanoContainer::ClientToImage(const wxPoint& point) const {
  const ViewPoint p = geometry_.ClientToImage(point.x, point.y);
  return wxPoint(p.x, p.y);
}

wxRect PanoContainer::GetImageRect() const { return ToWx(geometry_.imageRect()); }
wxRect PanoContainer::GetFitRect() const { return ToWx(geometry_.fitRect()); }

// ---- Drawing ----

void PanoContainer::BeginFrame() {
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void PanoContainer::EndFrame() {
  glFlush();
  if (doubleBuffered_) SwapBuffers();
}

void PanoContainer::DrawQuad(unsigned int texture, const Quad& q) {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  glColor3f(1.f, 1.f, 1.f);
  glBegin(GL_QUADS);
  // Texture row 0 goes to the top edge, so buffers hold the top row first.
  glTexCoord2f(0.f, 0.f);
  glVertex2f(q.left, q.top);
  glTexCoord2f(1.f, 0.f);
  glVertex2f(q.right, q.top);
  glTexCoord2f(1.f, 1.f);
  glVertex2f(q.right, q.bottom);
  glTexCoord2f(0.f, 1.f);
  glVertex2f(q.left, q.bottom);
  glEnd();
}

void PanoContainer::DrawImage() {
  // A texture of 0 means not uploaded yet. Draw order decides what covers what: the map walks keys
  // upwards, so -1 lies over -2, the image over both, and key 2 over key 1.
  for (auto& [key, overlay] : overlays_)
    if (key < 0 && overlay.texture) DrawQuad(overlay.texture, geometry_.OverlayQuad(overlay.place));
  DrawQuad(mainTexture_, geometry_.ImageQuad());
  for (auto& [key, overlay] : overlays_)
    if (key >= 0 && overlay.texture)
      DrawQuad(overlay.texture, geometry_.OverlayQuad(overlay.place));
}

void PanoContainer::DrawLimitLines() {
  const Quad q = geometry_.ImageQuad();
  glDisable(GL_TEXTURE_2D);
  glColor3f(1.f, 0.f, 0.f);
  glBegin(GL_LINE_LOOP);
  glVertex2f(q.left, geometry_.ceilLine());
  glVertex2f(q.right, geometry_.ceilLine());
  glVertex2f(q.right, geometry_.floorLine());
  glVertex2f(q.left, geometry_.floorLine());
  glEnd();
  glColor3f(1.f, 1.f, 1.f);
  glEnable(GL_TEXTURE_2D);
}

void PanoContainer::Render() {
  if (!PrepareGL()) return;
  BeginFrame();
  if (hasImage_) {
    DrawImage();
    if (showLimits_) DrawLimitLines();
  }
  EndFrame();
}

void PanoContainer::OnPaint(wxPaintEvent&) {
  // wx needs a paint DC in a paint handler even though GL does the drawing: on Windows, without it
  // the area stays invalid and paint events keep coming.
  wxPaintDC dc(this);
  Render();
}

void PanoContainer::OnSize(wxSizeEvent& event) {
  const wxSize size = GetClientSize();
  geometry_.SetClientSize(size.x, size.y);
  if (PrepareGL()) glViewport(0, 0, size.x, size.y);
  if (size.x > 0 && size.y > 0 && geometry_.HasImageSize()) ZoomToFit();
  event.Skip();
}

// ---- Mouse ----

void PanoContainer::OnMouseWheel(wxMouseEvent& event) {
  if (!hasImage_ || event.GetWheelDelta() == 0) return;
  // A rotation of 240 with a delta of 120 makes 2 steps; the check above keeps a zero delta out of
  // the division.
  const int steps = event.GetWheelRotation() / event.GetWheelDelta();
  const int preset = geometry_.WheelPreset(steps);
  const wxPoint p = event.GetPosition();
  if (geometry_.imageRect().Contains(p.x, p.y)) {
    SetZoom(preset, p);
  } else {
    ZoomAboutCentre(preset);
  }
}

void PanoContainer::OnLeftDown(wxMouseEvent& event) {
  if (FindFocus() != this) SetFocus();
  const wxPoint p = event.GetPosition();
  if (hoverState_ == 1) {
    dragState_ = 1;
    geometry_.StartPan(p.x, p.y);
  } else if (hoverState_ == 2) {
    // The hover state dates from the last movement, so the bar is looked up again; with none under
    // the pointer no drag starts and the mouse is not captured.
    const int bar = geometry_.BarAt(p.x, p.y);
    if (bar < 0) return;
    dragState_ = 2;
    geometry_.StartLimitDrag(bar, p.y);
  } else {
    return;
  }
  if (!HasCapture()) CaptureMouse();
}

void PanoContainer::EndPan() {
  if (HasCapture()) ReleaseMouse();
  dragState_ = 0;
  geometry_.EndPan();
}

// Serves both release and loss of capture, so an interrupted drag is reported as well. State and
// percentages are settled before the event goes out, since its handlers run inside
// HandleWindowEvent and may read them; for the same reason the event can live on the stack.
void PanoContainer::EndLimitDrag() {
  if (HasCapture()) ReleaseMouse();
  dragState_ = 0;
  geometry_.EndLimitDrag();
  vqSetPanoRectEvent event;
  event.SetEventObject(this);
  const ViewRect r = geometry_.LimitRect();
  event.Rect = wxRect(r.x, r.y, r.width, r.height);
  HandleWindowEvent(event);
}

void PanoContainer::OnLeftUp(wxMouseEvent&) {
  if (dragState_ == 1) {
    EndPan();
  } else if (dragState_ == 2) {
    EndLimitDrag();
  }
}

// wx requires this handler of a window that captures the mouse. The capture may be gone already,
// which is why the two end methods test HasCapture before releasing.
void PanoContainer::OnMouseCaptureLost(wxMouseCaptureLostEvent&) {
  if (dragState_ == 1) {
    EndPan();
  } else if (dragState_ == 2) {
    EndLimitDrag();
  }
}

void PanoContainer::OnMotion(wxMouseEvent& event) {
  const wxPoint p = event.GetPosition();
  if (dragState_ == 1) {
    const wxSize client = GetClientSize();
    // Captured movement can lie outside the canvas; the pan holds still there. In a client area
    // 800 wide, 799 is the last accepted x.
    if (p.x < 0 || p.y < 0 || p.x >= client.x || p.y >= client.y) return;
    geometry_.PanTo(p.x, p.y);
    Refresh(false);
    return;
  }
  if (dragState_ == 2) {
    geometry_.DragLimit(p.y);
    Refresh(false);
    return;
  }
  const bool onBar = hasImage_ && geometry_.BarAt(p.x, p.y) >= 0;
  const bool onImage = hasImage_ && geometry_.imageRect().Contains(p.x, p.y);
  // Reached only when no drag runs, so hoverState_ stays fixed during one.
  const HoverStep step = NextHover(hoverState_, showLimits_, onBar, onImage);
  hoverState_ = step.state;
  if (step.cursor == HoverCursor::kSizeNS) SetCursor(wxCursor(wxCURSOR_SIZENS));
  if (step.cursor == HoverCursor::kArrow) SetCursor(wxCursor(wxCURSOR_ARROW));
}

void PanoContainer::OnEnterWindow(wxMouseEvent& event) { event.Skip(); }

}  // namespace bn_panostitch::common_gui
