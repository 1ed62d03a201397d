#pragma once
// The CPU side of the second-generation video engine: it keeps the render inputs (per-camera
// records, the output description, the optional sphere crop record, host frames), remembers
// what changed since the last Apply, and Apply recomputes only that:
//   - panorama kind, size and crop when the output changed;
//   - each changed camera's transform record, with its pending rotation composed in once;
//   - each changed camera's panorama projection and rectangle, and the pyramid plan;
//   - the smart seams: every changed camera projected at the working size (working_images.h),
//     optional exposure-gain estimation, mosaic masks by graph cut (mosaic_masks_rgba.h), the
//     pairs of unchanged cameras keeping their seams.
// The engine reads all geometry from it and uploads its working-size seam masks per camera.
//
// Setters return false for input that cannot be used and change nothing then. Apply before
// any output description does nothing and keeps every change pending (true). Apply is false,
// with a console line, when the output's size does not fit its kind (a sphere needs w = 2h,
// a little planet w / h = 1 and is made square), when the crop window leaves the panorama, when
// a sphere record's square is not the first camera's size, or when seams are due and a camera
// to project has no frame; whatever was computed stays, and what failed stays pending.
//
// Console lines carry "[PanoCreationDirector2 info]", "PanoCreationDir2" and "[SMART SEAM]".
//
// Threads: the engine's thread only; the steps share their rows among OpenMP threads.
#include <cstdint>
#include <vector>

#include "panocoordstrans/panocoordstrans.h"
#include "panocoordstrans/rotation.h"
#include "render/color/exposure_optimizer.h"
#include "render/records/crop_info.h"
#include "render/records/render_params.h"
#include "render/video/video_engine.h"
#include "render/video2/mosaic_masks_rgba.h"
#include "render/video2/pano_type_codes.h"

namespace zedadudazev::PanoRender {

class PanoCreationDirector2 {
 public:
  using Bytes = std::vector<unsigned char>;

  // New records for every camera (all of them stale). False for an empty list or cameras of
  // different sizes (one frame buffer serves them all).
  bool SetRenderParams(const std::vector<ImageRenderParams>& records);
  // Camera `index`'s record replaced (that camera stale). False without records, for an index
  // out of range or a record of another size than the frames.
  bool SetRenderParamsAt(const ImageRenderParams& record, int index);
  // Nine floats row by row turn camera `index` (null: nothing, true), or every camera, at the
  // next Apply; rotations given before one Apply compose in the order given.
  bool RotateImage(const float* rotation, int index);
  bool RotatePanorama(const float* rotation);
  // The output description (every projection stale).
  bool SetOutputParams(const PanoOutputParams& output);
  // The engine's record (not owned; may be null: no sphere cut).
  bool SetSphereCropRecord(SphereCropRecord* record);
  // One frame per camera for the seams (RGBA, the first camera's size or the sphere record's
  // source size); the seams are due again.
  bool SetFrames(const std::vector<const unsigned char*>& frames);
  // The caller's seam masks (one per camera, width x height), resized to the working size
  // (the given size becomes the working size while none is fixed); the next Apply plans no
  // seams. No masks: nothing, true.
  bool SetSeamMasks(const std::vector<const unsigned char*>& masks, int width, int height);
  // The working seam masks at width x height into `masks`, which is empty (one array per camera
  // is appended) or holds one per camera. False without working masks.
  bool GetSeamMasks(std::vector<Bytes>& masks, int width, int height) const;
  bool SetReservedValue(int which, const int* value);

  bool Apply();

  // ---- Queries ----
  int imageCount() const { return static_cast<int>(records_.size()); }
  bool hasOutput() const { return hasOutput_; }
  const std::vector<ImageRenderParams>& records() const { return records_; }
  const CropInfo& crop() const { return crop_; }
  int cropWidth() const { return crop_.width; }
  int cropHeight() const { return crop_.height; }
  int frameWidth() const { return frameWidth_; }
  int frameHeight() const { return frameHeight_; }
  bool cropped() const { return cropped_; }
  bool wrap() const { return wrap_; }
  VQ::Video::VideoPanoKind panoKind() const { return panoKind_; }
  const ImageParams& panoParams() const { return panoParams_; }
  const ImageParams& rotatedParams(int i) const { return rotatedParams_[i]; }
  const ProjParams& projParams(int i) const { return projParams_[i]; }
  const IntRect& rect(int i) const { return rects_[i]; }
  bool sourceMask(int i) const { return records_[i].B_Use_Mask; }
  // 1.0 with fewer than two cameras or while no gain is known.
  float exposureGain(int i) const;
  int workingWidth() const { return workingWidth_; }
  int workingHeight() const { return workingHeight_; }
  double workingScale() const { return workingScale_; }
  bool hasWorkingMasks() const;
  const Bytes& workingMask(int i) const { return workingMasks_[i]; }
  const Bytes& workingImage(int i) const { return workingImages_[i]; }
  int levelCount() const { return levelCount_; }
  int levelWidth(int k) const { return levelWidths_[k]; }
  int levelHeight(int k) const { return levelHeights_[k]; }
  // Sphere mode: a record with a radius and a circular or drum fisheye first camera.
  bool sphereMode() const;
  const SphereCropRecord* sphereRecord() const { return sphereRecord_; }
  bool autoExposure() const { return autoExposure_; }
  const VQ::Render::ExposureOptimizer& exposure() const { return exposure_; }
  int reservedValue(int which) const { return reservedValues_[which]; }
  // Camera i's box in the crop window, inclusive; false when it misses the window.
  bool BoxInCrop(int i, IntRect& box) const;

  // Work done so far: transform records rebuilt, panorama projections prepared, cameras
  // projected at the working size, seam plans run.
  long infoUpdates() const { return infoUpdates_; }
  long projectionUpdates() const { return projectionUpdates_; }
  long workingProjections() const { return workingProjections_; }
  long seamPlans() const { return seamPlans_; }
  // Camera pairs the last seam plan cut (the others kept their seams).
  int pairsCut() const { return mosaic_.pairsCut(); }

 private:
  bool UpdateGeometry();
  bool UpdateOutput();
  void UpdateImageInfo();
  void UpdateProjParams();
  bool ComputeSmartSeams();
  void MarkAll(std::vector<int>& flags) { flags.assign(records_.size(), 1); }
  bool AnySet(const std::vector<int>& flags) const;

  // Change marks.
  bool outputChanged_ = false;
  bool seamsChanged_ = false;  // the seams are due (also after a camera changed)
  bool masksSupplied_ = false;
  bool hasOutput_ = false;
  int reservedValues_[4] = {0, 0, 0, 0};
  std::vector<int> infoDirty_, projDirty_;
  // Cameras whose working image is not that of their current record at the working size.
  std::vector<int> seamDirty_;

  std::vector<ImageRenderParams> records_;
  PanoOutputParams output_;
  float fov_ = 0;
  std::vector<ProjParams> projParams_;
  std::vector<IntRect> rects_;
  CropInfo crop_;
  VQ::Video::VideoPanoKind panoKind_ = VQ::Video::VideoPanoKind::kSpherical;
  int lensType_ = 0;
  int frameWidth_ = 0, frameHeight_ = 0;
  std::vector<ImageParams> imageParams_, rotatedParams_;
  int panoWidth_ = 0, panoHeight_ = 0;
  bool cropped_ = false;
  bool wrap_ = false;  // off until an output description says otherwise
  ImageParams panoParams_;
  std::vector<Bytes> workingMasks_;
  std::vector<const unsigned char*> frames_;
  std::vector<Bytes> sphereImages_;
  std::vector<Bytes> workingImages_;
  int workingWidth_ = 0, workingHeight_ = 0;
  double workingScale_ = 0;
  SphereCropRecord* sphereRecord_ = nullptr;
  std::vector<int> levelWidths_, levelHeights_;
  int levelCount_ = 0;
  std::vector<RotationMatrix> pendingRotations_;  // per camera; identity after Apply
  VQ::Render::ExposureOptimizer exposure_;
  bool autoExposure_ = false;
  VQ::Video::MosaicSeams mosaic_;  // the seams of the camera pairs at the working size

  long infoUpdates_ = 0, projectionUpdates_ = 0, workingProjections_ = 0, seamPlans_ = 0;
};

}  // namespace zedadudazev::PanoRender
