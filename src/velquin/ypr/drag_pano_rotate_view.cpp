/*
 * Runs the drag as a small state machine: a press on the image moves dragState_ from 2 to 0, the
 * first motion inside it to 1, and the release or a lost capture back to 2. In state 1 the
 * callback turns each pair of image points into a picture, which Draw uploads and shows under the
 * grid. The container supplies the GL context, the texture and the conversion from client to image
 * coordinates. PrepareGL has to succeed before anything is drawn.
 */
#include "velquin/ypr/drag_pano_rotate_view.h"

#include <wx/dcclient.h>
#include <wx/image.h>

#include <GL/gl.h>

#include "velquin/ypr/drag_rotate_callback.h"
#include "velquin/ypr/model/drag_geometry.h"
#include "velquin/ypr/pano_container.h"
#include "vqwidgets/images/named_images.h"

namespace bn_panostitch::common_gui {

namespace {

// The hotspot is the middle of the picture; if the named image cannot be loaded, the stock hand is
// used.
wxCursor HandCursor(const char* name) {
  wxImage image = VQ::Widgets::NamedImage(name);
  if (!image.IsOk()) return wxCursor(wxCURSOR_HAND);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, image.GetWidth() / 2);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, image.GetHeight() / 2);
  return wxCursor(image);
}

}  // namespace

// Clears the view's pointer back to this object, so that a view that lives longer does not call a
// destroyed callback.
DragRotateCallback::~DragRotateCallback() {
  if (view_) view_->callback_ = nullptr;
}

wxBEGIN_EVENT_TABLE(DragPanoRotateView, wxEvtHandler)
  EVT_PAINT(DragPanoRotateView::OnPaint)
  EVT_MOTION(DragPanoRotateView::OnMotion)
  EVT_LEFT_DOWN(DragPanoRotateView::OnLeftDown)
  EVT_LEFT_UP(DragPanoRotateView::OnLeftUp)
  EVT_MOUSE_CAPTURE_LOST(DragPanoRotateView::OnMouseCaptureLost)
wxEND_EVENT_TABLE()

DragPanoRotateView::DragPanoRotateView(PanoContainer* container)
    : container_(container),
      handNormal_(HandCursor(VQ::Widgets::kImageHandNormal)),
      handDrag_(HandCursor(VQ::Widgets::kImageHandDrag)) {}

DragPanoRotateView::~DragPanoRotateView() {
  if (callback_) callback_->view_ = nullptr;
}

void DragPanoRotateView::SetCallback(DragRotateCallback* callback) {
  if (callback_ == callback) return;
  if (callback_) callback_->view_ = nullptr;
  callback_ = callback;
  if (callback_) {
    // A callback serves one view at a time, so the view that held it before is cut off first.
    if (callback_->view_ && callback_->view_ != this) callback_->view_->callback_ = nullptr;
    callback_->view_ = this;
  }
}

void DragPanoRotateView::SetImage(const GLTextureImage& image, bool redraw) {
  // The callback gets the source before ShownImage is asked, so the answer already belongs to the
  // new picture.
  if (callback_) callback_->SetImage(image);
  if (!redraw) return;
  const GLTextureImage* shown = callback_ ? callback_->ShownImage() : nullptr;
  if (!container_->PrepareGL()) {
    // With no usable context yet, only the fact that a callback picture exists is kept; Render
    // fetches the picture itself later.
    shownPending_ = shown != nullptr;
    return;
  }
  Draw(shown ? shown : &image);
}

void DragPanoRotateView::SetCursorState(int state) {
  if (state == cursorState_) return;
  cursorState_ = state;
  switch (state) {
    case 1:
      container_->SetCursor(handNormal_);
      break;
    case 2:
      container_->SetCursor(handDrag_);
      break;
    default:
      container_->SetCursor(wxNullCursor);
      break;
  }
}

bool DragPanoRotateView::InsideImage(const wxPoint& p) const {
  return container_->HasImage() && container_->GetImageRect().Contains(p);
}

void DragPanoRotateView::ResetPoints() {
  start_ = ViewPoint{};
  current_ = ViewPoint{};
}

void DragPanoRotateView::DrawGrid() {
  const FlatViewGeometry& g = container_->geometry();
  // The lines are plain coloured, so texturing is off while they are drawn. White is restored
  // afterwards, since a leftover colour would tint a texture that is modulated by it.
  glDisable(GL_TEXTURE_2D);
  glLineWidth(1.f);
  glColor3ub(5, 179, 218);
  glBegin(GL_LINES);
  for (const GridLine& l : DragGuideGrid(g.fitRect(), g.clientWidth(), g.clientHeight())) {
    glVertex2f(l.x0, l.y0);
    glVertex2f(l.x1, l.y1);
  }
  glEnd();
  glColor3f(1.f, 1.f, 1.f);
  glEnable(GL_TEXTURE_2D);
}

void DragPanoRotateView::Draw(const GLTextureImage* image) {
  container_->BeginFrame();
  if (image) container_->UploadMainTexture(*image);
  if (container_->HasImage()) {
    container_->DrawImage();
    DrawGrid();
  }
  container_->EndFrame();
}

void DragPanoRotateView::OnPaint(wxPaintEvent&) {
  // A paint handler must create a wxPaintDC even if nothing gets drawn, or the window stays
  // invalid and may be asked to paint again and again.
  wxPaintDC dc(container_);
  Render();
}

void DragPanoRotateView::Render() {
  if (!container_->PrepareGL()) return;
  const GLTextureImage* shown = nullptr;
  if (shownPending_ && callback_) shown = callback_->ShownImage();
  // Cleared only once the context is ready, so a failed attempt keeps the picture waiting. Without
  // a waiting picture, Draw gets null and shows the texture uploaded before.
  shownPending_ = false;
  Draw(shown);
}

void DragPanoRotateView::OnLeftDown(wxMouseEvent& event) {
  if (wxWindow::FindFocus() != container_) container_->SetFocus();
  const wxPoint p = event.GetPosition();
  if (!InsideImage(p)) return;
  if (!container_->HasCapture()) container_->CaptureMouse();
  dragState_ = 0;
  const wxPoint q = container_->ClientToImage(p);
  start_ = ViewPoint{q.x, q.y};
  SetCursorState(2);
}

void DragPanoRotateView::OnMotion(wxMouseEvent& event) {
  const wxPoint p = event.GetPosition();
  if (!InsideImage(p)) {
    // Leaving the image in mid-drag changes nothing: the last rotation stays on show and the drag
    // resumes when the pointer returns.
    if (dragState_ == 2) SetCursorState(0);
    return;
  }
  if (dragState_ == 2) {
    SetCursorState(1);
    return;
  }
  dragState_ = 1;
  const wxPoint q = container_->ClientToImage(p);
  current_ = ViewPoint{q.x, q.y};
  if (!callback_) return;
  GLTextureImage out;
  if (callback_->RotateByPoint(start_, current_, out) && container_->PrepareGL()) Draw(&out);
}

void DragPanoRotateView::OnLeftUp(wxMouseEvent& event) {
  // wxWidgets asserts when a window releases a mouse it has not captured, and a press outside the
  // image captures nothing.
  if (container_->HasCapture()) container_->ReleaseMouse();
  // A click without motion is still in state 0 here and commits nothing.
  if (dragState_ == 1 && callback_) callback_->EndRotate();
  SetCursorState(InsideImage(event.GetPosition()) ? 1 : 0);
  dragState_ = 2;
  ResetPoints();
}

// The capture is already gone, so it is not released here; the rotation reached so far is
// committed as on a normal release.
void DragPanoRotateView::OnMouseCaptureLost(wxMouseCaptureLostEvent&) {
  if (dragState_ == 1 && callback_) callback_->EndRotate();
  ResetPoints();
  dragState_ = 2;
  SetCursorState(0);
}

}  // namespace bn_panostitch::common_gui
