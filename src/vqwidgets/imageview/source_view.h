#pragma once
// What the image views keep of their image source for painting: their own clone of the agent,
// the overview picture, the reduced copies of image and mask for visible parts above 2^23
// pixels (built once per source), and the last drawn bitmap of the visible part, so repaints
// of an unchanged view convert nothing. Only the visible part is ever converted. GUI thread only.
#include <wx/bitmap.h>
#include <wx/image.h>

#include <memory>

#include "vqwidgets/imageview/image_agent.h"
#include "vqwidgets/model/imageview/view_geometry.h"

namespace VQ::Widgets {

class ImageSourceView {
 public:
  // Keeps a clone of `agent` (none for a null pointer) and builds the overview picture.
  void Set(const vqImageAgent* agent);
  // Deletes the clone and every picture made from it.
  void Release();

  bool IsOk() const { return agent_ && agent_->IsOk(); }
  vqImageAgent* agent() const { return agent_.get(); }
  wxSize Size() const { return IsOk() ? agent_->GetSize() : wxSize(-1, -1); }
  const OverviewLayout& overview_layout() const { return overview_layout_; }
  const wxBitmap& overview() const { return overview_; }

  // The visible part `parts.image`, scaled to `parts.client`'s size by nearest neighbour.
  wxBitmap VisibleBitmap(const VisibleParts& parts);
  // The mask's pixels of the visible part at the resolution it is drawn from (the image's own,
  // or the reduced copy's above 2^23 pixels).
  wxImage VisibleMask(const PixelRect& part);
  // The mask changed: its reduced copy and drawn bitmap are stale.
  void MaskChanged();
  // The mask of the visible part scaled for drawing (kept until the mask or the view changes).
  wxBitmap VisibleMaskBitmap(const VisibleParts& parts);

  bool has_reduced_copy() const { return reduced_.IsOk(); }
  bool has_reduced_mask() const { return reduced_mask_.IsOk(); }

 private:
  struct Cached {
    PixelRect image, client;
    wxBitmap bitmap;
    bool Matches(const VisibleParts& p) const {
      return bitmap.IsOk() && image == p.image && client == p.client;
    }
  };
  const wxImage& Reduced();
  const wxImage& ReducedMask();
  PixelRect ReducedPartOf(const PixelRect& part, const wxImage& reduced) const;

  std::unique_ptr<vqImageAgent> agent_;
  OverviewLayout overview_layout_;
  wxBitmap overview_;
  wxImage reduced_;
  wxImage reduced_mask_;
  Cached image_cache_;
  Cached mask_cache_;
};

// An image part drawn at `size` (an invalid bitmap for an invalid part).
wxBitmap BitmapOfPart(const wxImage& part, const wxSize& size);

}  // namespace VQ::Widgets
