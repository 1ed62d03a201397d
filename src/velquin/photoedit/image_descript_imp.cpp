/*
 * Answers an image view's requests for pixels and mask from one photo record, checking each
 * request before it reaches the record. Reads outside the photo give an empty image, while a
 * missing mask gives a blank one, so callers can tell the two apart.
 */
#include "velquin/photoedit/image_descript_imp.h"

#include <cstring>

namespace velquin {

namespace {

ImageRect ToImageRect(const wxRect& r) { return ImageRect{r.x, r.y, r.width, r.height}; }

}  // namespace

bool vqImageDescriptImp::Holds(const wxRect& r) const {
  if (!IsOk() || r.width <= 0 || r.height <= 0) return false;
  const wxSize size = GetSize();
  // The width is subtracted from the size because r.x + r.width could overflow. On a photo 100
  // wide, a rectangle 30 wide may start at 70 at most.
  return r.x >= 0 && r.y >= 0 && r.x <= size.x - r.width && r.y <= size.y - r.height;
}

wxImage vqImageDescriptImp::GetSubImage(const wxRect& r) const {
  return Holds(r) ? image_.GetImageRegion(ToImageRect(r)) : wxImage();
}

wxImage vqImageDescriptImp::GetImage() const { return IsOk() ? image_.GetImage() : wxImage(); }

wxImage vqImageDescriptImp::GetMaskSubImage(const wxRect& r) {
  if (!Holds(r)) return wxImage();
  const wxImage mask = image_.GetMaskedImageRegion(ToImageRect(r));
  return mask.IsOk() ? mask : MakeBlankMask(r.width, r.height);
}

wxImage vqImageDescriptImp::GetMask() {
  if (!IsOk()) return wxImage();
  const wxImage mask = image_.GetMaskedImage();
  if (mask.IsOk()) return mask;
  const wxSize size = GetSize();
  return MakeBlankMask(size.x, size.y);
}

void vqImageDescriptImp::PasteMask(const wxImage& part, const wxRect& r) {
  if (!IsOk() || !part.IsOk() || r.width <= 0 || r.height <= 0) return;
  // A part that already fits is passed on without resampling, which keeps its alpha values exact.
  const wxImage fitted = part.GetWidth() == r.width && part.GetHeight() == r.height
                             ? part
                             : part.Scale(r.width, r.height, wxIMAGE_QUALITY_NORMAL);
  image_.SetMask(fitted, r.x, r.y);
}

wxSize vqImageDescriptImp::GetSize() const {
  return wxSize(image_.ShownWidth(), image_.ShownHeight());
}

std::unique_ptr<VQ::Widgets::vqImageAgent> vqImageDescriptImp::Clone() const {
  return std::make_unique<vqImageDescriptImp>(image_);
}

wxImage vqImageDescriptImp::MakeBlankMask(int width, int height) {
  if (width <= 0 || height <= 0) return wxImage();
  wxImage mask(width, height, true);
  mask.InitAlpha();
  // InitAlpha makes a picture without a mask fully opaque, so the zeros must be written after it.
  // The cast makes the product a size_t, beyond int overflow.
  std::memset(mask.GetAlpha(), 0, static_cast<std::size_t>(width) * height);
  return mask;
}

}  // namespace velquin
