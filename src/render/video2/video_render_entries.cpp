/*
 * Two wrappers stand between a host and the video engines, and a call without an engine returns
 * false. The first builds its engine over its own records and copies the gains found there back to
 * the host's parameters after initialisation. The second splits its setters: camera parameters,
 * mask flags and output size are only stored and marked, while rotations, frames, seam masks and
 * the sphere record go straight to the engine. Update then turns the stored values into records
 * and an output description, pushes the marked ones and applies them, so it has to run before
 * rendering picks up a stored change.
 */
#include "render/video2/video_render_entries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "panocoordstrans/panocoordstrans.h"
#include "render/video2/pano_type_codes.h"

namespace zedadudazev::createPano {

namespace {

// Entry i of a per-camera list, 0 where the list is short.
template <class V>
double Item(const std::vector<V>& list, int i) {
  // A negative index also gives 0, so optional lists such as tilt or translation may be empty or
  // shorter than the camera count.
  return i >= 0 && static_cast<std::size_t>(i) < list.size() ? static_cast<double>(list[i]) : 0.0;
}

// The caller must have checked that `from` holds entry i, since only `to` is grown here. Growing
// fills the gap with zeros: writing entry 3 into a list of one leaves entries 1 and 2 at 0.
template <class V>
void CopyItem(const std::vector<V>& from, std::vector<V>& to, int i) {
  if (static_cast<std::size_t>(i) >= to.size()) to.resize(std::size_t(i) + 1, V{});
  to[std::size_t(i)] = from[std::size_t(i)];
}

}  // namespace

// ---- First generation ----

GPUVideoPanorama_8bit_RenderImpls::GPUVideoPanorama_8bit_RenderImpls(
    std::vector<ImageRenderParams> records, PanoOutputParams output,
    OptimizerParams* cameraParams, createPanoProgressListener* host, const EngineMaker& make)
    : progress_(std::make_unique<VideoPanoRenderProgressListenerImpl>(host)),
      records_(std::move(records)),
      output_(std::move(output)),
      cameraParams_(cameraParams) {
  // The engine is made in the body, once the records, output and progress adapter it is handed
  // have been constructed. An empty maker leaves no engine.
  if (make) engine_ = make(records_, output_, progress_.get());
}

GPUVideoPanorama_8bit_RenderImpls::~GPUVideoPanorama_8bit_RenderImpls() {
  // The engine holds references to the other members and a pointer to the progress adapter. Those
  // are declared after it and would be destroyed before it by default, so it has to be released
  // explicitly first.
  engine_.reset();
  progress_.reset();
  std::printf("Delete Video panorama render engine wrapper obj\n");
}

bool GPUVideoPanorama_8bit_RenderImpls::RenderFrame(const std::vector<const unsigned char*>& frames,
                                                    unsigned char* output) {
  return engine_ && engine_->RenderFrame(frames, output);
}

bool GPUVideoPanorama_8bit_RenderImpls::Initialize() {
  if (!engine_ || !engine_->Initialize()) return false;
  OptimizerParams* p = cameraParams_;
  if (!p) return true;
  if (p->expos_correct && !p->expos_correct_valid) p->expos_correct_valid = true;
  // Later initialisations reuse the gains of the first.
  if (p->gain_R.empty()) {
    // A different camera count makes the gains unusable for the host's lists, but the engine is
    // initialised all the same, so the result stays true.
    if (p->image_count != static_cast<int32_t>(records_.size())) {
      std::printf("[console vq] %d cameras in the parameters, %d records: no gains written back\n",
                  p->image_count, int(records_.size()));
      return true;
    }
    // The engine was given these same records by reference, so gains it stored in them during
    // Initialize are what is read here.
    for (const ImageRenderParams& r : records_) {
      p->gain_R.push_back(r.gain_R);
      p->gain_G.push_back(r.gain_G);
      p->gain_B.push_back(r.gain_B);
    }
  }
  return true;
}

bool GPUVideoPanorama_8bit_RenderImpls::Release() { return engine_ && engine_->Release(); }

// ---- Second generation ----

GPUVideoPanorama_8bit_RenderImpls2::GPUVideoPanorama_8bit_RenderImpls2(
    std::unique_ptr<Engine2> engine)
    : engine_(std::move(engine)) {}

GPUVideoPanorama_8bit_RenderImpls2::~GPUVideoPanorama_8bit_RenderImpls2() {
  engine_.reset();
  std::printf("Delete Video panorama render2 engine2 wrapper obj\n");
}

// Nothing is checked or sent here. Update refuses a zero size, and the engine sees the new
// description only then.
bool GPUVideoPanorama_8bit_RenderImpls2::SetOutput(int32_t type, int32_t width, int32_t height) {
  outputType_ = type;
  outputWidth_ = width;
  outputHeight_ = height;
  outputChanged_ = true;
  return true;
}

// The rotation is not kept in the wrapper or written into its records; it takes effect with the
// Apply that Update calls.
bool GPUVideoPanorama_8bit_RenderImpls2::RotateImage(const float* rotation, int index) {
  return engine_ && engine_->RotateImage(rotation, index);
}

bool GPUVideoPanorama_8bit_RenderImpls2::RotatePanorama(const float* rotation) {
  return engine_ && engine_->RotatePanorama(rotation);
}

bool GPUVideoPanorama_8bit_RenderImpls2::SetSphereCropRecord(
    const PanoRender::SphereCropRecord* record) {
  return engine_ && engine_->SetSphereCropRecord(record);
}

// The list length is not compared with the camera count. Cameras beyond its end count as 0, so {1}
// for three cameras turns on the mask of the first alone.
bool GPUVideoPanorama_8bit_RenderImpls2::SetMaskFlags(const std::vector<int32_t>& flags) {
  if (&flags != &maskFlags_) maskFlags_ = flags;
  maskFlagsChanged_ = true;
  return true;
}

bool GPUVideoPanorama_8bit_RenderImpls2::SetOptimizerParams(const OptimizerParams& params) {
  cameraParams_ = params;
  // A negative camera count becomes an empty record list, which Update refuses.
  const std::size_t n = std::size_t(std::max(params.image_count, 0));
  // Every value 0, no reference image, the exposure switches off, unit gains.
  records_.assign(n, ImageRenderParams());
  // Flags the host gave earlier survive new camera parameters; only a missing list is filled with
  // zeros.
  if (maskFlags_.empty()) maskFlags_.assign(n, 0);
  dirty_.assign(n, 1);
  recordsChanged_ = true;
  outputChanged_ = true;
  return true;
}

bool GPUVideoPanorama_8bit_RenderImpls2::SetImageParams(const OptimizerParams& p, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= records_.size()) return false;
  const std::size_t i = std::size_t(index);
  // All nine lists are checked before the first copy, so a refused call leaves the stored
  // parameters untouched. Tilt, translation and gains are not taken over by this call.
  for (const std::vector<float>* list : {&p.res_yaw, &p.res_pitch, &p.res_roll, &p.res_hfov,
                                         &p.res_a, &p.res_b, &p.res_c, &p.res_d, &p.res_e})
    if (list->size() <= i) return false;
  OptimizerParams& c = cameraParams_;
  CopyItem(p.res_yaw, c.res_yaw, index);
  CopyItem(p.res_pitch, c.res_pitch, index);
  CopyItem(p.res_roll, c.res_roll, index);
  CopyItem(p.res_hfov, c.res_hfov, index);
  CopyItem(p.res_a, c.res_a, index);
  CopyItem(p.res_b, c.res_b, index);
  CopyItem(p.res_c, c.res_c, index);
  CopyItem(p.res_d, c.res_d, index);
  CopyItem(p.res_e, c.res_e, index);
  dirty_[i] = 1;
  changedIndex_ = index;
  recordChanged_ = true;
  return true;
}

bool GPUVideoPanorama_8bit_RenderImpls2::SetSeamMasks(const std::vector<const unsigned char*>& masks,
                                                      int width, int height) {
  return engine_ && engine_->SetSeamMasks(masks, width, height);
}

bool GPUVideoPanorama_8bit_RenderImpls2::GetSeamMasks(std::vector<Bytes>& masks, int width,
                                                      int height) {
  return engine_ && engine_->GetSeamMasks(masks, width, height);
}

bool GPUVideoPanorama_8bit_RenderImpls2::SetFrames(const std::vector<const unsigned char*>& frames,
                                                   int width, int height, bool alsoForSeams) {
  return engine_ && engine_->SetFrames(frames, width, height, alsoForSeams);
}

bool GPUVideoPanorama_8bit_RenderImpls2::SetReservedValue1(const int* value) {
  return engine_ && engine_->SetReservedValue1(value);
}
bool GPUVideoPanorama_8bit_RenderImpls2::SetReservedValue2(const int* value) {
  return engine_ && engine_->SetReservedValue2(value);
}
bool GPUVideoPanorama_8bit_RenderImpls2::SetReservedValue3(const int* value) {
  return engine_ && engine_->SetReservedValue3(value);
}
bool GPUVideoPanorama_8bit_RenderImpls2::SetReservedValue4(const int* value) {
  return engine_ && engine_->SetReservedValue4(value);
}

bool GPUVideoPanorama_8bit_RenderImpls2::BlendLayers(
    const std::vector<const unsigned char*>& layers,
    const std::vector<const unsigned char*>& masks, unsigned char* output) {
  return engine_ && engine_->BlendLayers(layers, masks, output);
}

bool GPUVideoPanorama_8bit_RenderImpls2::RenderFrame(unsigned char* output) {
  return engine_ && engine_->RenderFrame(output);
}

bool GPUVideoPanorama_8bit_RenderImpls2::RenderSingleImage(int index, unsigned char* output) {
  return engine_ && engine_->RenderSingleImage(index, output);
}

bool GPUVideoPanorama_8bit_RenderImpls2::ComputeSeamMasks(
    const std::vector<const unsigned char*>& layers, std::vector<Bytes>& masks) {
  return engine_ && engine_->ComputeSeamMasks(layers, masks);
}

void GPUVideoPanorama_8bit_RenderImpls2::RebuildRecord(int i) {
  const OptimizerParams& p = cameraParams_;
  ImageRenderParams& r = records_[std::size_t(i)];
  r.expos_correct = p.expos_correct;
  r.expos_correct_valid = p.expos_correct_valid;
  r.expos_use_exif = p.expos_use_exif;
  r.expos_correct_ref_idx = p.expos_correct_ref_idx;
  r.expos_correct_avg_ref = p.expos_correct_avg_ref;
  const std::size_t n = records_.size();
  // Gains count only if all three lists match the camera count. With four cameras and three blue
  // gains, every channel of every camera falls back to 1.
  if (p.gain_R.size() == n && p.gain_G.size() == n && p.gain_B.size() == n) {
    r.gain_R = p.gain_R[std::size_t(i)];
    r.gain_G = p.gain_G[std::size_t(i)];
    r.gain_B = p.gain_B[std::size_t(i)];
  } else {
    r.gain_R = r.gain_G = r.gain_B = 1.0;
  }
  r.Yaw = Item(p.res_yaw, i);
  r.Pitch = Item(p.res_pitch, i);
  r.Roll = Item(p.res_roll, i);
  r.Hfov = Item(p.res_hfov, i);
  r.Alpha = Item(p.res_a, i);
  r.Beta = Item(p.res_b, i);
  r.Gamma = Item(p.res_c, i);
  r.Shift_X = Item(p.res_d, i);
  r.Shift_Y = Item(p.res_e, i);
  r.Shear_X = r.Shear_Y = 0;
  r.Src_Type = p.image_type == 1 ? 0 : p.image_type;
  const int w = static_cast<int>(Item(p.image_widths, i));
  const int h = static_cast<int>(Item(p.image_heights, i));
  r.Width = w;
  r.Height = h;
  // The centre is in pixel-index coordinates, where the first pixel is 0: a width of 1920 gives
  // 959.5. The radius is half the shorter side, so 1920 x 1080 gives 540.
  r.Center_X = w * 0.5 - 0.5;
  r.Center_Y = h * 0.5 - 0.5;
  r.Radius = std::min(w, h) * 0.5;
  r.B_Use_Mask = Item(maskFlags_, i) != 0;
  r.Tilt_X = Item(p.res_tilt_x, i);
  r.Tilt_Y = Item(p.res_tilt_y, i);
  r.Tilt_Z = Item(p.res_tilt_z, i);
  r.Tilt_Scale = Item(p.res_tilt_scale, i);
  r.Trans_X = Item(p.res_trans_x, i);
  r.Trans_Y = Item(p.res_trans_y, i);
  r.Trans_Z = Item(p.res_trans_z, i);
  r.Tilt = r.Tilt_X != 0 || r.Tilt_Y != 0 || r.Tilt_Z != 0;
  r.Trans = r.Trans_X != 0 || r.Trans_Y != 0 || r.Trans_Z != 0;
}

bool GPUVideoPanorama_8bit_RenderImpls2::FillOutput() {
  using VQ::Video::OutputPanoType;
  const OptimizerParams& p = cameraParams_;
  const OutputPanoType type = VQ::Video::OutputTypeOfRequest(outputType_);
  PanoOutputParams& o = output_;
  o.panoType = static_cast<int32_t>(type);
  o.width = outputWidth_;
  o.cropLeft = 0;
  o.cropRight = outputWidth_;
  const double F = p.sph_roi_hfov;
  if (type != OutputPanoType::kCylindrical) {
    o.height = outputHeight_;
    o.cropTop = 0;
    o.cropBottom = outputHeight_;
  } else {
    // Written as a negation so that NaN is refused along with zero and negative angles, before the
    // division below.
    if (!(F > 0)) {
      std::printf("[panovideo render2 Update] a cylinder needs a field of view\n");
      return false;
    }
    // Pixels per radian around the cylinder: 3600 pixels over 360 degrees give about 572.96.
    const double s = outputWidth_ / (F * VQ::Camera::kPi / 180.0);
    // Subtracting 90 measures the limits from the horizon, negative above it: 60 and 135 become
    // -30 and 45.
    const float u = static_cast<float>(p.sph_pano_vfov_top - 90.0);
    const float l = static_cast<float>(p.sph_pano_vfov_bottom - 90.0);
    // The larger angle sets the height on both sides, keeping the horizon in the middle even when
    // the limits are uneven. The cap at 80 degrees keeps the tangent from growing without bound.
    // With 572.96 pixels per radian, 45 degrees gives ceil(1145.9) = 1146 rows; the requested
    // height is not used.
    const float m = std::min(80.0f, std::max(std::fabs(u), std::fabs(l)));
    const int H = static_cast<int>(std::ceil(std::tan(VQ::Camera::DegToRad(m)) * 2.0 * s));
    const float a = std::fabs(u) >= 80.0f ? std::copysign(80.0f, u) : u;
    const float b = std::fabs(l) >= 80.0f ? std::copysign(80.0f, l) : l;
    o.height = H;
    // An edge at the cap takes the border of the full height directly. Otherwise it is an offset
    // from the middle row: -30 degrees gives -330.8 + 573, cut to row 242.
    o.cropTop = std::fabs(a) >= 80.0f
                    ? 0
                    : static_cast<int>(std::tan(VQ::Camera::DegToRad(a)) * s + H / 2);
    o.cropBottom = std::fabs(b) >= 80.0f
                       ? H
                       : static_cast<int>(std::tan(VQ::Camera::DegToRad(b)) * s + H / 2);
  }
  o.hfov = static_cast<float>(F);
  o.blendMode = p.blend_mode;
  o.featherWidth = p.feather_width;
  o.seamMode = p.seam_mode;
  o.cpuReserveMB = p.cpu_reserve_mb;
  o.note.clear();
  o.weakBlendImages.clear();
  return true;
}

bool GPUVideoPanorama_8bit_RenderImpls2::Update() {
  // Type -1 is the initial value and stands for an output not yet set.
  if (!engine_ || outputType_ == -1 || outputWidth_ == 0 || outputHeight_ == 0 ||
      records_.empty())
    return false;
  const int n = static_cast<int>(records_.size());
  if (recordsChanged_ || recordChanged_)
    for (int i = 0; i < n; ++i)
      if (dirty_[std::size_t(i)]) RebuildRecord(i);
  if (maskFlagsChanged_) {
    // A flag that changed is a changed record, pushed like one.
    for (int i = 0; i < n; ++i) {
      const bool use = Item(maskFlags_, i) != 0;
      // Records rebuilt above already carry the new flag and are skipped, so only cameras whose
      // flag really differs are marked. The marks outlive a failed Update, although this
      // comparison would then find no difference.
      if (records_[std::size_t(i)].B_Use_Mask == use) continue;
      records_[std::size_t(i)].B_Use_Mask = use;
      dirty_[std::size_t(i)] = 1;
      recordChanged_ = true;
    }
  }
  if (outputChanged_ && !FillOutput()) return false;
  // The weak-blend camera, once, whichever of the two was rebuilt.
  output_.weakBlendImages.clear();
  // This index changes only through SetOptimizerParams, which also marks the output as changed, so
  // the new list always reaches the engine.
  if (cameraParams_.vc_image >= 0 && cameraParams_.vc_image < n)
    output_.weakBlendImages.push_back(cameraParams_.vc_image);

  // The full list already contains the singly changed records, so one push replaces the other.
  if (recordsChanged_) {
    if (!engine_->SetRenderParams(records_)) return false;
  } else if (recordChanged_) {
    for (int i = 0; i < n; ++i)
      if (dirty_[std::size_t(i)] && !engine_->SetRenderParamsAt(records_[std::size_t(i)], i))
        return false;
  }
  // Pushed only on change, because a new description makes the engine rebuild its OpenCL state.
  if (outputChanged_ && !engine_->SetOutputParams(output_)) return false;
  // Runs even when nothing is marked here, since rotations, seam masks or frames given directly to
  // the engine may be waiting for it.
  if (!engine_->Apply()) return false;
  recordsChanged_ = recordChanged_ = outputChanged_ = maskFlagsChanged_ = false;
  // The per-camera marks are cleared together with the flags; left set, they would send unchanged
  // cameras again with the next single change.
  std::fill(dirty_.begin(), dirty_.end(), 0);
  std::printf("\t\t[panovideo render2 Update] render2 obj is updated in success\n");
  return true;
}

}  // namespace zedadudazev::createPano
