/*
 * Setters here check their input, store it and raise stale flags; the costly work waits for Apply.
 * Apply then runs in a fixed order: sphere record, output geometry, camera angles, projections,
 * seams, because the later stages read what the earlier ones leave in the members. Three flag
 * lists, one entry per camera, track stale angles (infoDirty_), projections (projDirty_) and
 * working images (seamDirty_), while seamsChanged_ asks for a new cut as a whole. Frames and the
 * sphere record are held as pointers, so they have to stay valid until Apply has read them.
 */
#include "render/video2/pano_creation_director2.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "render/color/frame_color_sampling.h"
#include "render/pixels/bilinear_resize.h"
#include "render/pyramid/pyramid_levels.h"
#include "render/records/console_text.h"
#include "render/records/render_records.h"
#include "render/video/video_records.h"
#include "render/video2/working_images.h"

namespace zedadudazev::PanoRender {

namespace {

using VQ::Video::VideoPanoKind;

// Compares exactly, without a tolerance: a turn of the tiniest angle counts as a rotation and
// sends the camera's angles through the matrix conversion in UpdateImageInfo.
bool IsIdentity(const RotationMatrix& m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (m.m[r][c] != (r == c ? 1.0 : 0.0)) return false;
  return true;
}

// Reads nine floats row by row, so rotation[5] lands in row 1, column 2. The caller must supply
// all nine; only the pointer itself is checked, in the callers.
RotationMatrix FromRows(const float* rotation) {
  RotationMatrix m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = static_cast<double>(rotation[r * 3 + c]);
  return m;
}

const char* KindName(VideoPanoKind kind) {
  return kind == VideoPanoKind::kCylindrical    ? "cylindrical"
         : kind == VideoPanoKind::kLittlePlanet ? "little planet"
                                                : "spherical";
}

// Copies a width x height mask into one of the working size, resized when the sizes differ.
void CopyOrResize(const unsigned char* src, int width, int height, unsigned char* dst,
                  int dstWidth, int dstHeight) {
  // The plain copy also serves masks one pixel wide or high, which Resizable lets through only
  // when the sizes are equal.
  if (width == dstWidth && height == dstHeight) {
    std::copy(src, src + std::size_t(width) * std::size_t(height), dst);
    return;
  }
  VQ::Render::ResizeBilinear8u(dst, src, width, height, dstWidth, dstHeight, 1);
}

// A record the camera model can project: a lens code 0 to 3 and a size.
bool UsableRecord(const ImageRenderParams& r, int i) {
  if (r.Src_Type >= 0 && r.Src_Type <= 3 && r.Width > 0 && r.Height > 0) return true;
  std::printf("[PanoCreationDirector2 info] camera %d has lens type %d and size %d x %d\n", i,
              r.Src_Type, r.Width, r.Height);
  return false;
}

// Sizes that ResizeBilinear8u can map: the same, or both at least 2 x 2.
bool Resizable(int w, int h, int dw, int dh) {
  // For example 1 x 5 to 1 x 5 passes, as it is only copied, but 1 x 5 to 2 x 10 does not.
  return (w == dw && h == dh) || (w >= 2 && h >= 2 && dw >= 2 && dh >= 2);
}

}  // namespace

// Replaces the whole rig. The checks come before the first assignment, so a rejected list leaves
// the previous rig and its flags untouched.
bool PanoCreationDirector2::SetRenderParams(const std::vector<ImageRenderParams>& records) {
  if (records.empty()) {
    std::printf("[PanoCreationDirector2 info] no render records\n");
    return false;
  }
  for (std::size_t i = 0; i < records.size(); ++i)
    if (!UsableRecord(records[i], int(i))) return false;
  // One frameWidth_ and frameHeight_ pair describes the frames of the whole rig, so mixed sizes
  // cannot be represented.
  for (std::size_t i = 1; i < records.size(); ++i)
    if (records[i].Width != records[0].Width || records[i].Height != records[0].Height) {
      std::printf("[PanoCreationDirector2 info] camera %d is %d x %d, not %d x %d like the first\n",
                  int(i), records[i].Width, records[i].Height, records[0].Width,
                  records[0].Height);
      return false;
    }
  // Has to be taken before records_ is overwritten, or the comparison would always hold.
  const bool sameCount = records.size() == records_.size();
  records_ = records;
  const std::size_t n = records_.size();
  imageParams_.assign(n, ImageParams());
  rotatedParams_.assign(n, ImageParams());
  projParams_.assign(n, ProjParams());
  rects_.assign(n, IntRect());
  MarkAll(infoDirty_);
  MarkAll(projDirty_);
  MarkAll(seamDirty_);
  // A rotation given for this rig before still applies; a new rig starts unturned.
  if (!sameCount) {
    // With another camera count the old per-camera buffers no longer match by index. With the same
    // count they stay allocated, and the flags raised above get their contents redone.
    pendingRotations_.assign(n, RotationMatrix());
    workingImages_.clear();
    workingMasks_.clear();
    sphereImages_.clear();
  }
  lensType_ = records_[0].Src_Type;
  frameWidth_ = records_[0].Width;
  frameHeight_ = records_[0].Height;
  seamsChanged_ = true;
  return true;
}

// Replaces one camera without disturbing the others: only its own flags are raised. A rotation
// still pending for it is kept and will turn the new record's angles.
bool PanoCreationDirector2::SetRenderParamsAt(const ImageRenderParams& record, int index) {
  if (records_.empty() || index < 0 || index >= imageCount() || !UsableRecord(record, index))
    return false;
  if (record.Width != frameWidth_ || record.Height != frameHeight_) {
    std::printf("[PanoCreationDirector2 info] camera %d would be %d x %d, the frames are %d x %d\n",
                index, record.Width, record.Height, frameWidth_, frameHeight_);
    return false;
  }
  records_[index] = record;
  infoDirty_[index] = projDirty_[index] = seamDirty_[index] = 1;
  seamsChanged_ = true;
  return true;
}

bool PanoCreationDirector2::RotateImage(const float* rotation, int index) {
  if (!rotation) return true;
  if (records_.empty() || index < 0 || index >= imageCount()) return false;
  // The new turn is multiplied on the left of what is pending, so calls accumulate: A followed by
  // B leaves B * A until UpdateImageInfo folds the product into the angles.
  pendingRotations_[index] = RotationMatrix::Multiply(FromRows(rotation), pendingRotations_[index]);
  infoDirty_[index] = projDirty_[index] = seamDirty_[index] = 1;
  seamsChanged_ = true;
  return true;
}

// Turns the panorama by giving the same left-hand factor to each camera's pending rotation, so the
// cameras keep their positions relative to one another.
bool PanoCreationDirector2::RotatePanorama(const float* rotation) {
  if (!rotation) return true;
  const RotationMatrix m = FromRows(rotation);
  for (RotationMatrix& p : pendingRotations_) p = RotationMatrix::Multiply(m, p);
  MarkAll(infoDirty_);
  MarkAll(projDirty_);
  MarkAll(seamDirty_);
  seamsChanged_ = true;
  return true;
}

// Only the size is checked here. Whether the shape suits the panorama kind and the crop lies
// inside it is decided in UpdateOutput, so a bad description can be accepted now and fail in
// Apply.
bool PanoCreationDirector2::SetOutputParams(const PanoOutputParams& output) {
  if (output.width < 1 || output.height < 1) {
    std::printf("[PanoCreationDirector2 info] an output of %d x %d has no pixels\n", output.width,
                output.height);
    return false;
  }
  output_ = output;
  fov_ = output.hfov;
  outputChanged_ = true;
  hasOutput_ = true;
  // Projection parameters and rectangles are computed against the panorama, so a new output makes
  // them stale for all cameras; the camera angles do not depend on it.
  MarkAll(projDirty_);
  return true;
}

bool PanoCreationDirector2::SetSphereCropRecord(SphereCropRecord* record) {
  // The record is not copied. It stays the caller's, must outlive its use here, and is passed to
  // FillSphereCropRecord by Apply.
  sphereRecord_ = record;
  // The squares the seams read come from the record.
  MarkAll(seamDirty_);
  seamsChanged_ = true;
  return true;
}

bool PanoCreationDirector2::SetFrames(const std::vector<const unsigned char*>& frames) {
  // Copies the pointers, not the pixels; the seam computation reads the pixels later, during
  // Apply.
  frames_ = frames;
  seamsChanged_ = true;
  return true;
}

// Stores masks to be used in place of a computed cut. An empty list changes nothing and succeeds;
// a list that does not match the camera count, or holds a null, is refused before anything is
// modified.
bool PanoCreationDirector2::SetSeamMasks(const std::vector<const unsigned char*>& masks, int width,
                                         int height) {
  if (masks.empty()) return true;
  const int n = imageCount();
  if (n == 0 || static_cast<int>(masks.size()) != n || width < 1 || height < 1 ||
      std::any_of(masks.begin(), masks.end(), [](const unsigned char* m) { return !m; })) {
    std::printf("[PanoCreationDirector2 info] seam masks need %d masks of a size\n", n);
    return false;
  }
  // An existing working size wins and the masks are resized to it: with 512 x 256 in place, 1024 x
  // 512 masks are halved. Without one, the masks' own size becomes the working size.
  int wz = workingWidth_, hz = workingHeight_;
  if (wz < 1 || hz < 1) {
    wz = width;
    hz = height;
  }
  if (!Resizable(width, height, wz, hz)) return false;
  workingWidth_ = wz;
  workingHeight_ = hz;
  workingMasks_.assign(std::size_t(n), Bytes(std::size_t(wz) * std::size_t(hz)));
  for (int i = 0; i < n; ++i) CopyOrResize(masks[i], width, height, workingMasks_[i].data(), wz, hz);
  // Makes the next successful Apply keep these masks. The seamDirty_ flags are left alone, so a
  // later computed cut still projects the stale cameras.
  masksSupplied_ = true;
  return true;
}

// Hands out copies at the requested size. `masks` may be empty, and is then grown to the camera
// count, or must already have that count.
bool PanoCreationDirector2::GetSeamMasks(std::vector<Bytes>& masks, int width, int height) const {
  if (!hasWorkingMasks() || width < 1 || height < 1 ||
      !Resizable(workingWidth_, workingHeight_, width, height))
    return false;
  const std::size_t n = workingMasks_.size();
  if (!masks.empty() && masks.size() != n) return false;
  masks.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    masks[i].resize(std::size_t(width) * std::size_t(height));
    CopyOrResize(workingMasks_[i].data(), workingWidth_, workingHeight_, masks[i].data(), width,
                 height);
  }
  return true;
}

bool PanoCreationDirector2::SetReservedValue(int which, const int* value) {
  if (!value || which < 0 || which > 3) return false;
  reservedValues_[which] = *value;
  return true;
}

// True only if there is a mask for each current camera and each has exactly the working size, so
// callers may index by camera and pixel without further checks.
bool PanoCreationDirector2::hasWorkingMasks() const {
  const std::size_t bytes = std::size_t(workingWidth_) * std::size_t(workingHeight_);
  return !workingMasks_.empty() && workingMasks_.size() == records_.size() && bytes > 0 &&
         std::all_of(workingMasks_.begin(), workingMasks_.end(),
                     [bytes](const Bytes& m) { return m.size() == bytes; });
}

bool PanoCreationDirector2::sphereMode() const {
  return !records_.empty() && VQ::Video::UsesSphereMode(sphereRecord_, lensType_, true);
}

// Falls back to 1, meaning no correction, for a single camera, an index out of range, or while
// automatic gains have not been estimated yet.
float PanoCreationDirector2::exposureGain(int i) const {
  if (imageCount() < 2 || i < 0 || static_cast<std::size_t>(i) >= exposure_.gains.size())
    return 1.0f;
  return static_cast<float>(exposure_.gains[std::size_t(i)]);
}

bool PanoCreationDirector2::AnySet(const std::vector<int>& flags) const {
  return std::any_of(flags.begin(), flags.end(), [](int f) { return f != 0; });
}

// Converts camera i's panorama rectangle, whose corners are inclusive, into inclusive crop
// coordinates. False means that no pixel of the crop is reached.
bool PanoCreationDirector2::BoxInCrop(int i, IntRect& box) const {
  const IntRect& r = rects_[i];
  const int64_t W = crop_.width, H = crop_.height, cx = crop_.left, cy = crop_.top;
  // Two spans are apart when their lengths add up to less than the span enclosing both. With x 100
  // to 300 and a crop at 50 of width 200, 200 + 200 is not below 250, so they overlap and the box
  // becomes 50 to 199. The 64-bit sums keep large coordinates from overflowing.
  if (int64_t(r.x1) - r.x0 + W < std::max<int64_t>(cx + W, r.x1) - std::min<int64_t>(r.x0, cx) ||
      int64_t(r.y1) - r.y0 + H < std::max<int64_t>(cy + H, r.y1) - std::min<int64_t>(r.y0, cy))
    return false;
  box.x0 = static_cast<int32_t>(std::max<int64_t>(0, r.x0 - cx));
  box.y0 = static_cast<int32_t>(std::max<int64_t>(0, r.y0 - cy));
  box.x1 = static_cast<int32_t>(std::min<int64_t>(r.x1 - cx, W - 1));
  box.y1 = static_cast<int32_t>(std::min<int64_t>(r.y1 - cy, H - 1));
  // Catches rectangles that only touch the crop: x 250 to 300 against the same crop passes the
  // test above but gives 200 to 199, which is empty.
  return box.x0 <= box.x1 && box.y0 <= box.y1;
}

// Brings everything up to date. Without an output description it succeeds and leaves the flags
// raised, so the work is done by the first Apply that has one.
bool PanoCreationDirector2::Apply() {
  if (!hasOutput_) {
    std::printf("[PanoCreationDirector2 info] no output description yet: nothing to apply\n");
    return true;
  }
  // Runs before the geometry so that a frame size the record cannot accept stops Apply while the
  // stale flags are still set.
  if (sphereMode() && !VQ::Video::FillSphereCropRecord(*sphereRecord_, frameWidth_, frameHeight_)) {
    std::printf("[PanoCreationDirector2 info] the first camera is %d x %d, the sphere record cuts "
                "%d x %d\n",
                frameWidth_, frameHeight_, sphereRecord_->dstWidth, sphereRecord_->dstHeight);
    return false;
  }
  if (!UpdateGeometry()) return false;
  // Supplied masks replace the cut for this Apply. If the cut fails, seamsChanged_ stays set and
  // the next Apply tries again.
  if (seamsChanged_ && !masksSupplied_ && !ComputeSmartSeams()) return false;
  seamsChanged_ = false;
  // Supplied masks count once; the next change of the seam inputs leads to a computed cut again.
  masksSupplied_ = false;
  return true;
}

// The order matters: projections need the panorama settled by UpdateOutput and the turned angles
// settled by UpdateImageInfo.
bool PanoCreationDirector2::UpdateGeometry() {
  if (outputChanged_ && !UpdateOutput()) return false;
  if (AnySet(infoDirty_)) UpdateImageInfo();
  UpdateProjParams();
  return true;
}

// Checks the stored description and derives the panorama, crop and wrap from it. On failure the
// members keep the previous output and outputChanged_ stays set, so a following Apply fails too
// until a valid description arrives.
bool PanoCreationDirector2::UpdateOutput() {
  const VideoPanoKind kind = VQ::Video::KindOfOutputType(output_.panoType);
  const int w = output_.width;
  int h = output_.height;
  bool fits = true;
  if (kind == VideoPanoKind::kSpherical) {
    fits = w == 2 * h;
  } else if (kind == VideoPanoKind::kLittlePlanet) {
    // Integer division accepts widths from h up to 2h - 1, and the panorama is then made square on
    // the width: 1000 x 800 becomes 1000 x 1000. SetOutputParams guarantees h is at least 1, so
    // there is no division by zero.
    fits = w / h == 1;
    h = w;
  }
  if (!fits) {
    std::printf("[PanoCreationDirector2 info] a %s panorama cannot be %d x %d\n", KindName(kind),
                w, output_.height);
    return false;
  }
  const PanoOutputParams& o = output_;
  // Right and bottom are exclusive, so they may equal the panorama size. The test uses h after the
  // little planet adjustment above.
  if (o.cropLeft < 0 || o.cropTop < 0 || o.cropLeft >= o.cropRight || o.cropTop >= o.cropBottom ||
      o.cropRight > w || o.cropBottom > h) {
    std::printf("[PanoCreationDirector2 info] the crop [%d,%d,%d,%d] leaves the %d x %d panorama\n",
                o.cropLeft, o.cropTop, o.cropRight, o.cropBottom, w, h);
    return false;
  }
  panoKind_ = kind;
  panoWidth_ = w;
  panoHeight_ = h;
  std::printf("pano_type [%s], pano_size [%d,%d]\n", KindName(kind), w, h);
  panoParams_ = ImageParams();
  panoParams_.type = VQ::Video::ProjectionOfKind(kind);
  // Only a cylindrical panorama takes the caller's field of view; the other two kinds use fixed
  // angles.
  panoParams_.SetHfov(kind == VideoPanoKind::kSpherical     ? 360.0
                      : kind == VideoPanoKind::kCylindrical ? double(fov_)
                                                            : 300.0);
  panoParams_.SetSize(uint32_t(w), uint32_t(h));

  // The old window is kept for the comparison below, which decides whether the working images are
  // still usable.
  const CropInfo before = crop_;
  // For example left 100, top 50, right 1100, bottom 550 gives a window of 1000 x 500.
  crop_ = CropInfo{o.cropRight - o.cropLeft, o.cropBottom - o.cropTop, w, h, o.cropLeft,
                   o.cropTop};
  cropped_ = !(crop_.width == w && crop_.height == h);
  // The left and right edges are neighbours only when the crop keeps the full width and the
  // requested view closes the circle; ComputeSmartSeams then matches the edge columns of the
  // masks.
  wrap_ = crop_.width == w && kind != VideoPanoKind::kLittlePlanet && fov_ >= 360.0f;
  // The working images are the crop's: another crop makes every one of them stale.
  if (before.width != crop_.width || before.height != crop_.height ||
      before.left != crop_.left || before.top != crop_.top || before.pano_width != w ||
      before.pano_height != h) {
    MarkAll(seamDirty_);
    if (!records_.empty()) seamsChanged_ = true;
  }
  outputChanged_ = false;
  return true;
}

// Rebuilds the camera models of flagged cameras and settles the exposure mode for the whole rig.
void PanoCreationDirector2::UpdateImageInfo() {
  const std::size_t n = records_.size();
  const bool wasAuto = autoExposure_;
  // The first camera's gain decides for everyone: exactly 0 asks for estimated gains, any other
  // value makes each record's own gain_R count.
  autoExposure_ = records_[0].gain_R == 0.0;
  if (!autoExposure_) {
    exposure_.gains.resize(n);
    for (std::size_t i = 0; i < n; ++i) exposure_.gains[i] = records_[i].gain_R;
  } else if (!wasAuto) {
    exposure_.gains.clear();  // none until they are estimated
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!infoDirty_[i]) continue;
    std::printf("\t\t[PanoCreationDirector2 info] update img_%d's Info\n", int(i));
    ImageRenderParams& r = records_[i];
    imageParams_[i] = ImageParams();
    FillImageTransform(imageParams_[i], r);
    rotatedParams_[i] = imageParams_[i];
    const RotationMatrix& pending = pendingRotations_[i];
    if (!IsIdentity(pending)) {
      std::printf("\t Show Rotation Matrix of PT:\n");
      for (const auto& row : pending.m) {
        std::printf("\t\t");
        for (double e : row) std::printf("%f ", e);
        std::printf("\n");
      }
      using VQ::Camera::DegToRad;
      using VQ::Camera::RadToDeg;
      // The pending turn stands to the left of the camera's own rotation, so it acts on the camera
      // as already oriented by its yaw, pitch and roll.
      const RotationMatrix m = RotationMatrix::Multiply(
          pending, RotationMatrix::FromYawPitchRoll(DegToRad(r.Yaw), DegToRad(r.Pitch),
                                                    DegToRad(r.Roll)));
      double yaw = 0, pitch = 0, roll = 0;
      m.ToYawPitchRoll(yaw, pitch, roll);
      // Writing the angles back into the record lets the pending matrix be reset below without
      // losing the turn. Without that reset, the next update would apply the same turn twice.
      r.Yaw = RadToDeg(yaw);
      r.Pitch = RadToDeg(pitch);
      r.Roll = RadToDeg(roll);
      rotatedParams_[i].SetYaw(r.Yaw);
      rotatedParams_[i].SetPitch(r.Pitch);
      rotatedParams_[i].SetRoll(r.Roll);
      pendingRotations_[i] = RotationMatrix();
    }
    infoDirty_[i] = 0;
    ++infoUpdates_;
  }
  frameWidth_ = static_cast<int>(imageParams_[0].width);
  frameHeight_ = static_cast<int>(imageParams_[0].height);
}

// Recomputes projection parameters and panorama rectangles for flagged cameras, then the pyramid
// level sizes for the current crop.
void PanoCreationDirector2::UpdateProjParams() {
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (!projDirty_[i]) continue;
    std::printf("\t\t[PanoCreationDirector2 info] update img_%d's proj params\n", int(i));
    panoParams_.InitProjParams(rotatedParams_[i], projParams_[i], 0);
    rotatedParams_[i].ComputePanoRoi(panoParams_, rects_[i]);
    const IntRect& r = rects_[i];
    std::printf("\t\t *[%d,%d,%d,%d]*\n", r.x0, r.y0, r.x1, r.y1);
    projDirty_[i] = 0;
    ++projectionUpdates_;
  }
  if (crop_.width < 1 || crop_.height < 1) return;
  // The shorter side limits how often the window can be halved, so it alone sets the level count.
  // The size lists are requested with one entry more than that count.
  levelCount_ = VQ::Render::PyramidLevelCount(std::min(crop_.width, crop_.height), 1);
  std::vector<uint32_t> ws, hs;
  VQ::Render::PyramidLevelSizes(uint32_t(crop_.width), uint32_t(crop_.height), levelCount_ + 1,
                                ws, hs);
  levelWidths_.assign(ws.begin(), ws.end());
  levelHeights_.assign(hs.begin(), hs.end());
}

// Projects the stale cameras into small working images, estimates gains if asked to, and cuts the
// masks. Cameras that are not stale reuse their stored working image, so changing one camera costs
// one projection plus the cut.
bool PanoCreationDirector2::ComputeSmartSeams() {
  const int n = imageCount();
  // A single camera has no neighbour to cut against, so its flag is simply cleared and no working
  // mask is made.
  if (n <= 1) {
    std::fill(seamDirty_.begin(), seamDirty_.end(), 0);
    return true;
  }
  for (int k = 0; k < n; ++k)
    if (seamDirty_[k] && (static_cast<int>(frames_.size()) != n || !frames_[k])) {
      std::printf("[PanoCreationDirector2 info] no frame of camera %d for the seams\n", k);
      return false;
    }
  VQ::Video::StageClock clock;
  const VQ::Video::WorkingSize z = VQ::Video::WorkingSizeOf(crop_.width, crop_.height);
  const std::size_t pixels = std::size_t(z.width) * std::size_t(z.height);
  // The counts are tested before element 0 is touched, so empty lists are never indexed. Supplied
  // masks of another size also end up here, since they may have set the working size.
  const bool reshaped =
      z.width != workingWidth_ || z.height != workingHeight_ ||
      workingImages_.size() != std::size_t(n) || workingImages_[0].size() != pixels * 4 ||
      workingMasks_.size() != std::size_t(n) || workingMasks_[0].size() != pixels;
  if (reshaped) {
    workingImages_.assign(std::size_t(n), Bytes(pixels * 4, 0));
    workingMasks_.assign(std::size_t(n), Bytes(pixels, 0));
    MarkAll(seamDirty_);
  }
  workingWidth_ = z.width;
  workingHeight_ = z.height;
  workingScale_ = z.scale;

  const bool sphere = sphereMode();
  if (sphere) sphereImages_.resize(std::size_t(n));
  const SphereCropRecord* s = sphereRecord_;
  for (int k = 0; k < n; ++k) {
    if (!seamDirty_[k]) continue;
    // Clearing comes before the crop test so that a camera now outside the window is left with
    // zero coverage instead of its former picture.
    std::fill(workingImages_[k].begin(), workingImages_[k].end(), 0);
    std::fill(workingMasks_[k].begin(), workingMasks_[k].end(), 0);
    std::printf("\t\t -- PanoCreationDir2 [proj img %d] (%d %d) -- \n", k, z.width, z.height);
    IntRect box;
    if (!BoxInCrop(k, box)) continue;
    if (records_[k].B_Use_Mask) std::printf("\t\t\timg[%d] has mask!\n", k);
    VQ::Video::WorkingSource src;
    src.useMask = records_[k].B_Use_Mask;
    // Estimation has to see uncorrected colours; projecting with an earlier estimate would mix the
    // old gains into the new ones.
    src.gain = autoExposure_ ? 1.0f : exposureGain(k);
    if (sphere) {
      Bytes& square = sphereImages_[k];
      square.assign(std::size_t(s->dstWidth) * std::size_t(s->dstHeight) * 4, 0);
      VQ::Video::CutSphereSquare(*s, frames_[k], square.data());
      src.rgba = square.data();
      src.width = s->dstWidth;
      src.height = s->dstHeight;
      // The limits are inclusive, like the window of the plain frame below, which ends at width -
      // 1 and height - 1.
      src.window = IntRect{s->leftLimit, s->topLimit, s->rightLimit, s->bottomLimit};
    } else {
      src.rgba = frames_[k];
      src.width = frameWidth_;
      src.height = frameHeight_;
      src.window = IntRect{0, 0, frameWidth_ - 1, frameHeight_ - 1};
    }
    const VQ::Video::WorkingTarget target{workingImages_[k].data(), workingMasks_[k].data(),
                                          z.width, z.height, z.scale};
    // BoxInCrop returns inclusive corners while this call takes exclusive ends, hence the + 1: 50
    // to 199 is passed as 50 to 200.
    VQ::Video::ProjectImageToWorkingRGBA(projParams_[k], rotatedParams_[k], src, crop_.left,
                                         crop_.top, crop_.pano_width, crop_.pano_height,
                                         IntRect{box.x0, box.y0, box.x1 + 1, box.y1 + 1}, target);
    ++workingProjections_;
  }
  // The mosaic needs to know which images are new, so the flags are copied before being cleared.
  // If the cut then throws, the projected images stay valid and a retry need not project them
  // again.
  const std::vector<int> projected = seamDirty_;
  std::fill(seamDirty_.begin(), seamDirty_.end(), 0);

  // These lists hold pointers into the working buffers, so what is written through `masks` lands
  // directly in workingMasks_.
  VQ::Video::RgbaImages images;
  VQ::Video::ByteMasks masks;
  for (int k = 0; k < n; ++k) {
    images.push_back(workingImages_[k].data());
    masks.push_back(workingMasks_[k].data());
  }
  try {
    if (autoExposure_) {
      exposure_.correspondences.clear();
      VQ::Render::SampleColorCorrespondences(images, z.width, z.height, exposure_.correspondences,
                                             true);
      exposure_.imageCount = n;
      // The first camera is the reference for the estimated gains.
      exposure_.referenceImage = 0;
      VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightBlue);
      exposure_.Optimize();
      VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightWhite);
    }
    // Every cut starts from the coverage, whichever cameras were projected anew.
    for (int k = 0; k < n; ++k)
      for (std::size_t o = 0; o < pixels; ++o) masks[k][o] = images[k][o * 4 + 3];
    mosaic_.Update(images, z.width, z.height, projected);
    mosaic_.Apply(images, masks, z.width, z.height);
  } catch (const std::exception& e) {
    // The exception may have left between the two colour changes above, so the console colour is
    // restored here as well.
    VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightWhite);
    std::printf("[SMART SEAM] no seams: %s\n", e.what());
    return false;
  }
  if (wrap_) {
    // The first and last columns meet across the seam of the sphere.
    const int w = z.width;
    for (int k = 0; k < n; ++k) {
      unsigned char* m = masks[k];
#pragma omp parallel for schedule(static)
      for (int y = 0; y < z.height; ++y) {
        unsigned char& first = m[std::size_t(y) * w];
        unsigned char& last = m[std::size_t(y) * w + w - 1];
        // The larger value wins on both sides: a row starting with 0 and ending with 255 gets 255
        // at both ends. Rows are independent, which allows the parallel loop.
        if (first != last) first = last = std::max(first, last);
      }
    }
  }
  // Counts completed cuts only; the single-camera return and the failures above do not reach it.
  ++seamPlans_;
  VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightCyan);
  std::printf("\t\t ***[SMART SEAM] cost %f s***\n", clock.Seconds());
  VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightWhite);
  return true;
}

}  // namespace zedadudazev::PanoRender
