#pragma once
// The drag rotation of the yaw/pitch/roll tool: each drag from a start to a current image point
// is the rotation D carrying the one pixel's direction onto the other's; the preview shows the
// committed rotation times D (base x D) applied to the source, rendered by a preview rotator
// (the first device of the list, the CPU without one). A finished drag commits its rotation.
// The tool reads rotated() and currentMatrix() when it closes.
//
// The rotator works on a copy of the source, so the caller may free its buffer after SetImage.
// A new source keeps the rotation reached so far (committed and running) and is shown turned
// by it, so a preview that changes under an open tool loses no drag.
//
// Threads: the GUI thread; the CPU rotation uses the OpenMP threads.
#include <cstdint>
#include <memory>
#include <vector>

#include "oclgpubaseitem/gpu_device_info.h"
#include "velquin/ypr/drag_rotate_callback.h"
#include "velquin/ypr/model/drag_geometry.h"

namespace vq {

class PanoRotator;

class DragPanoRotate4VQ : public bn_panostitch::common_gui::DragRotateCallback {
 public:
  using GLTextureImage = bn_panostitch::common_gui::GLTextureImage;
  using RowMajor3x3 = bn_panostitch::common_gui::RowMajor3x3;
  using ViewPoint = bn_panostitch::common_gui::ViewPoint;

  explicit DragPanoRotate4VQ(std::vector<GpuDeviceInfo> devices);
  ~DragPanoRotate4VQ() override;

  // On success `output` shares the callback's own buffer (valid until the next call).
  bool RotateByPoint(const ViewPoint& start, const ViewPoint& current,
                     GLTextureImage& output) override;
  void EndRotate() override;
  // Ignored unless RGBA of unsigned bytes with a buffer.
  void SetImage(const GLTextureImage& image) override;
  const GLTextureImage* ShownImage() const override;

  // Yaw, pitch and roll of currentMatrix() in degrees: -atan2(-m3, m0), -asin(-m6),
  // -atan2(m7, m8).
  void GetYawPitchRoll(float* yaw, float* pitch, float* roll) const;

  bool rotated() const { return rotated_; }
  const RowMajor3x3& baseMatrix() const { return base_; }
  const RowMajor3x3& currentMatrix() const { return current_; }
  const GLTextureImage& output() const { return output_; }
  const PanoRotator* rotator() const { return rotator_.get(); }
  int sourceWidth() const { return sourceWidth_; }
  int sourceHeight() const { return sourceHeight_; }

 private:
  // The output for current_: a copy of the source for the identity, else the rotation.
  bool Render();

  std::vector<GpuDeviceInfo> devices_;
  std::unique_ptr<PanoRotator> rotator_;
  GLTextureImage output_;  // own buffer
  RowMajor3x3 base_;
  RowMajor3x3 current_;
  int sourceWidth_ = 0;
  int sourceHeight_ = 0;
  bool rotated_ = false;
  std::vector<std::uint8_t> source_;
};

}  // namespace vq
