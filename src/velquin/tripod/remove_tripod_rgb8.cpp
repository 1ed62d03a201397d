// RemoveTripodExDlg and RemoveTripodJob for RGB faces of 8-bit channels.
#include "scubicsphere/raw_cache.h"
#include "scubicsphere/wx_image.h"
#include "velquin/inpaint/wx_image_conv.h"
#include "velquin/tripod/remove_tripod_ex_dlg_impl.h"

namespace velquin::tripod_detail {

template <>
struct FaceOps<VQ::SCubicSphere::RGB8> {
  typedef vigra::CachedFileImage<VQ::SCubicSphere::RGB8> Image;
  static void Resample(const Image& source, Image& destination) {
    // The region starts at 0, 0 and covers the source's full width and height, so the
    // destination's size alone sets the scale, separately for each axis.
    ResizeCFImageBilinear8(source, destination, {0, 0, &source, source.width(), source.height()});
  }
  static void ToPicture(const Image& image, wxImage& picture) { CachedRGB8ToWxImage(image, picture); }
  static void FromPicture(const wxImage& picture, Image& image) { WxImageToCachedRGB8(picture, image); }
};

}  // namespace velquin::tripod_detail

// Has to follow the specialisation above: the dialog and job bodies instantiated here call FaceOps
// for this pixel type.
VQ_REMOVE_TRIPOD_INSTANTIATE(VQ::SCubicSphere::RGB8)
