#pragma once
// What the drag view (drag_pano_rotate_view.h) reports a drag to: the start and current image
// points of the pointer, the end of a drag, and each new source image. The callback and the
// view connect both ways (DragPanoRotateView::SetCallback); whichever goes first disconnects.
//
// Threads: the GUI thread.
#include "velquin/ypr/model/flat_view_geometry.h"
#include "velquin/yprrotator/gl_texture_image.h"

namespace bn_panostitch::common_gui {

class DragPanoRotateView;

class DragRotateCallback {
 public:
  virtual ~DragRotateCallback();
  DragRotateCallback(const DragRotateCallback&) = delete;
  DragRotateCallback& operator=(const DragRotateCallback&) = delete;

  // The picture for a drag from `start` to `current` (image pixels) into `output`, whose
  // buffer then belongs to the callback; false when none could be made.
  virtual bool RotateByPoint(const ViewPoint& start, const ViewPoint& current,
                             GLTextureImage& output) = 0;
  // The drag is over: its rotation becomes the committed one.
  virtual void EndRotate() = 0;
  // A new source image (the caller's buffer; the callback keeps what it needs of it).
  virtual void SetImage(const GLTextureImage& image) = 0;
  // What to show for the rotation reached so far when a source arrives: null for the source
  // itself. The buffer stays the callback's.
  virtual const GLTextureImage* ShownImage() const { return nullptr; }

  DragPanoRotateView* view() const { return view_; }

 protected:
  DragRotateCallback() = default;

 private:
  friend class DragPanoRotateView;
  DragPanoRotateView* view_ = nullptr;
};

}  // namespace bn_panostitch::common_gui
