/*
 * Owns a clone of the image agent and turns visible parts of its image and mask into bitmaps of
 * the size they have on screen. Small parts are fetched from the agent directly; larger ones are
 * cut from a reduced copy that is built on first use. The last image bitmap and the last mask
 * bitmap are cached by their rectangles, so repainting an unchanged view costs no resampling. Set
 * and Release replace or drop all of this together.
 */
#include "vqwidgets/imageview/source_view.h"

#include "vqwidgets/imageview/image_pixels.h"

namespace VQ::Widgets {

namespace {

wxRect ToWx(const PixelRect& r) { return wxRect(r.x, r.y, r.width, r.height); }

}  // namespace

wxBitmap BitmapOfPart(const wxImage& part, const wxSize& size) {
  if (!part.IsOk() || size.x <= 0 || size.y <= 0) return wxBitmap();
  // A part already at its target size, as at zoom 1, is converted without resampling.
  if (part.GetSize() == size) return wxBitmap(part);
  return wxBitmap(ScaledPart(part, wxRect(part.GetSize()), size));
}

void ImageSourceView::Set(const vqImageAgent* agent) {
  // Cloned before the old clone goes: a caller may hand back the view's own agent.
  std::unique_ptr<vqImageAgent> clone = agent ? agent->Clone() : nullptr;
  Release();
  agent_ = std::move(clone);
  // With no usable agent the view stays in the empty state Release left.
  if (!IsOk()) return;
  const wxSize size = agent_->GetSize();
  overview_layout_ = OverviewLayout::For(size.x, size.y);
  const wxImage whole = agent_->GetImage();
  overview_ = wxBitmap(ScaledPart(whole, wxRect(whole.GetSize()),
                                  wxSize(overview_layout_.image_width, overview_layout_.image_height)));
}

// Drops everything derived from the agent as well. The caches are matched by rectangles alone, so
// a bitmap kept from the old image could be shown for a new one viewed at the same place.
void ImageSourceView::Release() {
  agent_.reset();
  overview_layout_ = {};
  overview_ = wxBitmap();
  reduced_ = wxImage();
  reduced_mask_ = wxImage();
  image_cache_ = {};
  mask_cache_ = {};
}

namespace {

// The reduced copy of a whole image (or mask): about 2^23 pixels, nearest neighbour.
wxImage ReducedCopyOf(const wxImage& whole) {
  const ReducedSize r = ReducedCopySize(whole.GetWidth(), whole.GetHeight());
  return ScaledPart(whole, wxRect(whole.GetSize()), wxSize(r.width, r.height));
}

}  // namespace

// Built on the first call and kept until Release. If building fails the copy stays invalid and the
// next call tries again, so callers check IsOk().
const wxImage& ImageSourceView::Reduced() {
  if (!reduced_.IsOk() && IsOk()) reduced_ = ReducedCopyOf(agent_->GetImage());
  return reduced_;
}

const wxImage& ImageSourceView::ReducedMask() {
  if (!reduced_mask_.IsOk() && IsOk()) reduced_mask_ = ReducedCopyOf(agent_->GetMask());
  return reduced_mask_;
}

// Maps a part from full image coordinates to those of `reduced`. It uses the agent unchecked; both
// callers have tested IsOk() before.
PixelRect ImageSourceView::ReducedPartOf(const PixelRect& part, const wxImage& reduced) const {
  const wxSize size = agent_->GetSize();
  return ReducedPart(part, size.x, size.y, {reduced.GetWidth(), reduced.GetHeight()});
}

wxImage ImageSourceView::VisibleMask(const PixelRect& part) {
  if (!IsOk() || part.IsEmpty()) return wxImage();
  // The limit applies to the image pixels covered, not to the size on screen, so zooming out on a
  // large image is what leads to the reduced copy.
  if (part.Area() <= kMaxDirectPixels) return agent_->GetMaskSubImage(ToWx(part));
  const wxImage& reduced = ReducedMask();
  if (!reduced.IsOk()) return wxImage();
  return reduced.GetSubImage(ToWx(ReducedPartOf(part, reduced)));
}

wxBitmap ImageSourceView::VisibleBitmap(const VisibleParts& parts) {
  if (!IsOk() || parts.IsEmpty()) return wxBitmap();
  // Both rectangles count, so a scroll or zoom that changes either one builds a new bitmap, which
  // replaces the single cached one.
  if (image_cache_.Matches(parts)) return image_cache_.bitmap;
  const wxSize size(parts.client.width, parts.client.height);
  wxBitmap bitmap;
  if (parts.image.Area() <= kMaxDirectPixels) {
    bitmap = BitmapOfPart(agent_->GetSubImage(ToWx(parts.image)), size);
  } else if (const wxImage& reduced = Reduced(); reduced.IsOk()) {
    // Straight from the reduced copy, without an intermediate copy of the part.
    bitmap = wxBitmap(ScaledPart(reduced, ToWx(ReducedPartOf(parts.image, reduced)), size));
  }
  image_cache_ = {parts.image, parts.client, bitmap};
  return bitmap;
}

// To be called after the agent's mask has been edited; otherwise the reduced mask and the cached
// bitmap keep showing the old one. The image's own copies stay valid and are kept.
void ImageSourceView::MaskChanged() {
  reduced_mask_ = wxImage();
  mask_cache_ = {};
}

wxBitmap ImageSourceView::VisibleMaskBitmap(const VisibleParts& parts) {
  if (!IsOk() || parts.IsEmpty()) return wxBitmap();
  if (mask_cache_.Matches(parts)) return mask_cache_.bitmap;
  const wxBitmap bitmap =
      BitmapOfPart(VisibleMask(parts.image), wxSize(parts.client.width, parts.client.height));
  mask_cache_ = {parts.image, parts.client, bitmap};
  return bitmap;
}

}  // namespace VQ::Widgets
