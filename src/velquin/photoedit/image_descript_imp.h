#pragma once
// vqImageDescriptImp: the image views' pixel source over one source photo of the stitch
// project. It keeps a copy of the photo's record and answers through the record's own
// accessors, which read the photo and its mask from the image pool under the image mutex; it
// never holds pixels itself. Rectangles are in pixels of the shown photo (after its
// orientation) and must lie wholly inside it; a photo without mask file reads as a black mask
// with alpha 0 everywhere (nothing masked). The agent over the empty record is not valid and
// gives empty images. GUI thread.
#include "datamodel/records.h"
#include "vqwidgets/imageview/image_agent.h"

namespace velquin {

class vqImageDescriptImp : public VQ::Widgets::vqImageAgent {
 public:
  explicit vqImageDescriptImp(const SourceImage& image) : image_(image) {}

  wxImage GetSubImage(const wxRect& r) const override;
  wxImage GetImage() const override;
  wxImage GetMaskSubImage(const wxRect& r) override;
  wxImage GetMask() override;
  // Scales `part` to r's size and writes it into the photo's mask file at r's corner.
  void PasteMask(const wxImage& part, const wxRect& r) override;
  // The shown size, also for an agent that is not valid.
  wxSize GetSize() const override;
  bool IsOk() const override { return !image_.FileName.empty(); }
  std::unique_ptr<VQ::Widgets::vqImageAgent> Clone() const override;

  const SourceImage& record() const { return image_; }

  // A w x h black picture with alpha 0 everywhere.
  static wxImage MakeBlankMask(int width, int height);

 private:
  // Valid, and r lies wholly inside (0, 0, shown width, shown height).
  bool Holds(const wxRect& r) const;

  SourceImage image_;
};

}  // namespace velquin
