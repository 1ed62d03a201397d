/*
 * Serves parts of one in-memory image and of its mask, checking rectangles with Holds and creating
 * the mask through EnsureMask before it is read or written.
 */
#include "vqwidgets/imageview/image_agent.h"

#include "vqwidgets/imageview/image_pixels.h"

namespace VQ::Widgets {

vqImageAgentImp::vqImageAgentImp(const wxImage& image) : image_(image) {}

bool vqImageAgentImp::Holds(const wxRect& r) const {
  if (!IsOk() || r.width <= 0 || r.height <= 0) return false;
  return r.x >= 0 && r.y >= 0 && r.x + r.width <= image_.GetWidth() &&
         r.y + r.height <= image_.GetHeight();
}

wxImage vqImageAgentImp::GetSubImage(const wxRect& r) const {
  return Holds(r) ? image_.GetSubImage(r) : wxImage();
}

// Makes no mask for an invalid image, so GetMask then returns an empty one. The other callers have
// passed Holds, which already requires a valid image.
void vqImageAgentImp::EnsureMask() {
  if (mask_.IsOk() || !IsOk()) return;
  mask_ = MakeTransparentImage(image_.GetWidth(), image_.GetHeight());
}

wxImage vqImageAgentImp::GetMaskSubImage(const wxRect& r) {
  if (!Holds(r)) return wxImage();
  EnsureMask();
  return mask_.GetSubImage(r);
}

wxImage vqImageAgentImp::GetMask() {
  EnsureMask();
  return mask_;
}

void vqImageAgentImp::PasteMask(const wxImage& part, const wxRect& r) {
  if (!Holds(r) || !part.IsOk()) return;
  EnsureMask();
  // Copies of a wxImage share their pixels; without this the paste would also show in clones and
  // in images returned by GetMask.
  Unshare(mask_);
  CopyScaledNearest(part, wxRect(0, 0, part.GetWidth(), part.GetHeight()), mask_, r);
}

wxSize vqImageAgentImp::GetSize() const {
  return IsOk() ? wxSize(image_.GetWidth(), image_.GetHeight()) : wxSize(-1, -1);
}

std::unique_ptr<vqImageAgent> vqImageAgentImp::Clone() const {
  return std::make_unique<vqImageAgentImp>(*this);
}

}  // namespace VQ::Widgets
