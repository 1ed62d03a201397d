/*
 * Turns mouse drags into a rotated preview. SetImage must come first: it copies the source,
 * prepares the rotator and allocates the output that RotateByPoint redraws. During a drag only
 * current_ changes, and EndRotate copies it to base_, from which the next drag starts.
 */
#include "velquin/ypr/drag_pano_rotate4vq.h"

#include <wx/log.h>

#include <cstring>

#include "panocoordstrans/rotation.h"
#include "velquin/yprrotator/pano_rotator.h"

namespace vq {

using bn_panostitch::common_gui::IdentityRotation;
using bn_panostitch::common_gui::IsIdentityRotation;
using bn_panostitch::common_gui::MultiplyRotations;

DragPanoRotate4VQ::DragPanoRotate4VQ(std::vector<GpuDeviceInfo> devices)
    : devices_(std::move(devices)), base_(IdentityRotation()), current_(IdentityRotation()) {}

DragPanoRotate4VQ::~DragPanoRotate4VQ() { output_.Release(); }

void DragPanoRotate4VQ::SetImage(const GLTextureImage& image) {
  if (!image.IsValid() || !image.IsRGBA8()) return;
  const int w = image.width, h = image.height;
  // Copied before the output goes: the caller may hand back the output itself.
  source_.assign(image.data, image.data + image.BufferSize());
  // The rotator is made for one picture size, so it is kept until the width or height changes.
  if (!rotator_ || w != sourceWidth_ || h != sourceHeight_)
    rotator_ = CreatePanoRotator(devices_.empty() ? nullptr : &devices_.front(), w, h);
  rotator_->SetSource(source_.data(), w, h);
  sourceWidth_ = w;
  sourceHeight_ = h;
  if (output_.width != w || output_.height != h || !output_.data) {
    output_.Release();
    output_.width = w;
    output_.height = h;
    output_.data = new std::uint8_t[source_.size()];
  }
  Render();
}

bool DragPanoRotate4VQ::Render() {
  // The copy gives the alpha, and the unturned preview needs no resampling at all.
  std::memcpy(output_.data, source_.data(), source_.size());
  if (IsIdentityRotation(current_)) return true;
  // The rotator is given the inverse of the shown rotation, worked out on a copy so that current_
  // stays the forward one.
  float inverse[9];
  std::memcpy(inverse, current_.data(), sizeof inverse);
  InvertRotation3x3f(inverse);
  return rotator_->SetRotation(inverse) && rotator_->Rotate(output_.data);
}

bool DragPanoRotate4VQ::RotateByPoint(const ViewPoint& start, const ViewPoint& current,
                                      GLTextureImage& output) {
  if (!rotator_ || !output_.data) return false;
  RowMajor3x3 d;
  RotationBetweenPanoPoints(start.x, start.y, current.x, current.y, sourceWidth_, sourceHeight_,
                            d.data());
  // Built from base_ and not from the last current_, because `start` stays at the press point:
  // motions from 100 to 110 and then to 120 give base x D(100 to 120), not both drags added up.
  current_ = MultiplyRotations(base_, d);
  if (!Render()) {
    wxLogMessage("Ypr panorama error!");
    return false;
  }
  output = output_;
  rotated_ = true;
  return true;
}

void DragPanoRotate4VQ::EndRotate() { base_ = current_; }

const bn_panostitch::common_gui::GLTextureImage* DragPanoRotate4VQ::ShownImage() const {
  return output_.IsValid() ? &output_ : nullptr;
}

// Any of the three pointers may be null; that angle is then left out.
void DragPanoRotate4VQ::GetYawPitchRoll(float* yaw, float* pitch, float* roll) const {
  float y = 0, p = 0, r = 0;
  ToYawPitchRollF(current_.data(), y, p, r);
  if (yaw) *yaw = y;
  if (pitch) *pitch = p;
  if (roll) *roll = r;
}

}  // namespace vq
