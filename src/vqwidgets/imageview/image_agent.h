#pragma once
// vqImageAgent: the source of pixels behind the zoomable image views: the whole image, parts of
// it, an editing mask of the image's size, painted regions taken back into that mask, size and
// validity. A view keeps its own clone of the agent it is given. vqImageAgentImp implements it
// over one in-memory image; its mask (black, fully transparent) is made on first demand.
// GUI thread only.
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <memory>

namespace VQ::Widgets {

class vqImageAgent {
 public:
  virtual ~vqImageAgent() = default;
  // A copy of the part r; empty when the source is not valid or r does not lie wholly inside
  // (0, 0, width, height).
  virtual wxImage GetSubImage(const wxRect& r) const = 0;
  // The whole image (sharing its pixels).
  virtual wxImage GetImage() const = 0;
  // The part r of the mask, under the same rule as GetSubImage.
  virtual wxImage GetMaskSubImage(const wxRect& r) = 0;
  // The whole mask, made first when there is none yet.
  virtual wxImage GetMask() = 0;
  // Scales `part` to r's size (nearest neighbour) and pastes it into the mask at r's corner,
  // colour and alpha together.
  virtual void PasteMask(const wxImage& part, const wxRect& r) = 0;
  // (width, height), or (-1, -1) when the source is not valid. Cheap.
  virtual wxSize GetSize() const = 0;
  virtual bool IsOk() const = 0;
  virtual std::unique_ptr<vqImageAgent> Clone() const = 0;
};

class vqImageAgentImp : public vqImageAgent {
 public:
  explicit vqImageAgentImp(const wxImage& image);
  // Shares the image and the mask; the first paste into either copy's mask unshares it.
  vqImageAgentImp(const vqImageAgentImp& other) = default;
  vqImageAgentImp& operator=(const vqImageAgentImp&) = delete;

  wxImage GetSubImage(const wxRect& r) const override;
  wxImage GetImage() const override { return image_; }
  wxImage GetMaskSubImage(const wxRect& r) override;
  wxImage GetMask() override;
  void PasteMask(const wxImage& part, const wxRect& r) override;
  wxSize GetSize() const override;
  bool IsOk() const override { return image_.IsOk(); }
  std::unique_ptr<vqImageAgent> Clone() const override;

  bool HasMask() const { return mask_.IsOk(); }

 private:
  bool Holds(const wxRect& r) const;
  void EnsureMask();

  wxImage image_;
  wxImage mask_;
};

}  // namespace VQ::Widgets
