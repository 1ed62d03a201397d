/*
 * Moves mask rectangles between cached and in-memory images, turns a listener's answer into an
 * exception, and carries per-photo records and prepared transforms into the forms the camera model
 * and the kernels take. The 8-bit and 16-bit copy functions only forward to one template per
 * direction, so a change there reaches both sample types. Nothing is kept between calls: results
 * go into the caller's objects, and the two adapters leave some fields of those objects as they
 * were.
 */
#include "render/records/render_records.h"

#include <vigra/copyimage.hxx>
#include <vigra/error.hxx>

#include <stdexcept>
#include <wx/translation.h>

namespace {

template <class T>
void CopyFromCached(const vigra::CachedFileImage<T>& src, int left, int top, int width,
                    int height, vigra::BasicImage<T>& dest) {
  // The range check of the source comes first, so a rectangle outside it always reports that.
  auto range = vigra::srcImageRange(src, vigra::Rect2D(left, top, left + width, top + height));
  // The copy below gets only the start of dest, not its end, so without this check a small
  // destination would be written past its edge. A larger one keeps its pixels outside the
  // rectangle.
  vigra_precondition(dest.width() >= width && dest.height() >= height,
                     "CopyFromCFImage(): destination smaller than the rectangle.");
  vigra::copyImage(range, vigra::destImage(dest));
}

template <class T>
void CopyToCached(const vigra::BasicImage<T>& src, vigra::CachedFileImage<T>& dest, int left,
                  int top) {
  // The range is built for its bounds check; the copy then needs only its upper-left iterator
  // (first) and accessor (third), since src sets the extent.
  auto range = vigra::destImageRange(
      dest, vigra::Rect2D(left, top, left + src.width(), top + src.height()));
  vigra::copyImage(vigra::srcImageRange(src), vigra::destIter(range.first, range.third));
}

}  // namespace

RenderImage8 CreateCFImageWithAlpha8() { return RenderImage8{}; }
RenderImage16 CreateCFImageWithAlpha16() { return RenderImage16{}; }

void CopyFromCFImage8(const vigra::CachedFileImage<vigra::UInt8>& src, int left, int top,
                      int width, int height, vigra::BasicImage<vigra::UInt8>& dest) {
  CopyFromCached(src, left, top, width, height, dest);
}

void CopyFromCFImage16(const vigra::CachedFileImage<vigra::UInt16>& src, int left, int top,
                       int width, int height, vigra::BasicImage<vigra::UInt16>& dest) {
  CopyFromCached(src, left, top, width, height, dest);
}

void CopyToCFImage8(const vigra::BasicImage<vigra::UInt8>& src,
                    vigra::CachedFileImage<vigra::UInt8>& dest, int left, int top) {
  CopyToCached(src, dest, left, top);
}

void CopyToCFImage16(const vigra::BasicImage<vigra::UInt16>& src,
                     vigra::CachedFileImage<vigra::UInt16>& dest, int left, int top) {
  CopyToCached(src, dest, left, top);
}

void CheckRenderCancelled(zedadudazev::PanoRender::PanoRenderProgressListener* listener) {
  // wxTRANSLATE only marks the text for the message catalogue; the exception carries it
  // untranslated.
  if (listener && listener->IsCancelled())
    throw std::runtime_error(wxTRANSLATE("PanoRender cancelled!"));
}

void CheckLayerRenderCancelled(
    zedadudazev::PanoRender::LayersPanoRenderProgressListener* listener) {
  if (listener && listener->IsCancelled())
    throw std::runtime_error(wxTRANSLATE("LAYER-PanoRender cancelled!"));
}

void NotifyProgress(zedadudazev::PanoRender::PanoRenderProgressListener* listener, int percent) {
  if (listener) listener->OnProgress(percent);
}

void FillImageTransform(ImageParams& params, const ImageRenderParams& r) {
  // A lens type outside 0..3 leaves params.type at the value it had on entry.
  if (r.Src_Type >= 0 && r.Src_Type <= 3) params.type = r.Src_Type;
  params.SetSize(static_cast<uint32_t>(r.Width), static_cast<uint32_t>(r.Height));
  params.SetHfov(r.Hfov);
  params.SetYaw(r.Yaw);
  params.SetPitch(r.Pitch);
  params.SetRoll(r.Roll);
  // The constant term makes the coefficients sum to 1, so radius 1 keeps its length: Alpha 0.01,
  // Beta -0.02, Gamma 0.03 give 0.98, 0.03, -0.02, 0.01. The order is constant term first, the
  // reverse of the field order.
  const double radial[4] = {1.0 - (r.Alpha + r.Beta + r.Gamma), r.Gamma, r.Beta, r.Alpha};
  params.SetRadial(radial, 4);
  params.SetShift(r.Shift_X, r.Shift_Y);
  params.SetShear(r.Shear_X, r.Shear_Y);
  params.SetCircleCentre(r.Center_X, r.Center_Y);
  params.SetCircleRadius2(r.Radius * r.Radius);
  // The enable flags are only raised here, never cleared, so a params object used before keeps its
  // earlier tilt or translation.
  if (r.Tilt) {
    params.tilt_enabled = 1;
    params.SetTilt(r.Tilt_X, r.Tilt_Y, r.Tilt_Z, r.Tilt_Scale);
  }
  if (r.Trans) {
    params.translation_enabled = 1;
    params.SetTranslation(r.Trans_X, r.Trans_Y, r.Trans_Z);
  }
}

bool ConvertTransformToGpuParams(const ProjParams& p, GpuProjParams& out) {
  out.distance = static_cast<float>(p.distance);
  // Flattened row by row: matrix[1][2] lands at index 5.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.matrix[r * 3 + c] = static_cast<float>(p.matrix[r][c]);
  for (int k = 0; k < 4; ++k) out.radial[k] = static_cast<float>(p.radial[k]);
  out.radialLimit = static_cast<float>(p.radial_limit);
  out.radialNorm = static_cast<float>(p.radial_norm);
  out.shiftX = static_cast<float>(p.shift_x);
  out.shiftY = static_cast<float>(p.shift_y);
  out.yawShift = static_cast<float>(p.yaw_shift);
  out.scaleX = static_cast<float>(p.scale_x);
  out.scaleY = static_cast<float>(p.scale_y);
  out.direction = p.cvt_flag;
  // Out-of-range values leave the words of out untouched, so their content then depends on how the
  // caller initialised the block.
  if (p.pano_type >= 4 && p.pano_type <= 6) out.panoType = p.pano_type;
  if (p.image_type >= 0 && p.image_type <= 3) out.imageType = p.image_type;
  return true;
}
