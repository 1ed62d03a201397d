/*
 * Moves the content of rendered layers along the seams and blends the result. AdjustSeams must
 * succeed first: it renders or reuses the layers, rebuilds the masks, then deforms and resamples
 * into adjustedLayers_. RenderAdjustedPano blends those layers with the masks left by that run.
 * Both report through progress_, which the caller installs beforehand.
 */
#include "velquin/seamadjust/seam_adjust_data.h"

#include <vigra/copyimage.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "render/deform/struct_deform.h"
#include "render/layered/layers_render.h"
#include "velquin/production/core/render_core.h"
#include "velquin/production/run/progress_adapters.h"

namespace velquin {

namespace {

// A cached 8-bit copy of an in-memory mask. The image library refuses an empty mask
// (vigra::PreconditionViolation) before any cached image is made.
MaskImageRef<vigra::UInt8> CachedMask(const vigra::BasicImage<vigra::UInt8>& mask) {
  const auto source = vigra::srcImageRange(mask);
  MaskImageRef<vigra::UInt8> cached(mask.width(), mask.height());
  vigra::copyImage(source, vigra::destImage(cached));
  return cached;
}

}  // namespace

vigra::BasicImage<vigra::UInt8> SeamMaskFrom16(const vigra::BasicImage<vigra::UInt16>& mask) {
  vigra::BasicImage<vigra::UInt8> out(mask.width(), mask.height());
  // A threshold, not a scaling: 65535 gives 255, but 65534 already gives 0, so partly blended
  // pixels count as outside.
  for (int y = 0; y < mask.height(); ++y) {
    for (int x = 0; x < mask.width(); ++x) out(x, y) = mask(x, y) == 65535 ? 255 : 0;
  }
  return out;
}

SeamAdjustData::SeamAdjustData(const std::vector<SourceImage>& images,
                               const std::vector<ImageParam>& params,
                               const std::vector<ShiftParam>& shifts,
                               const std::vector<GpuDeviceInfo>& gpus, const PanoOutputSpec& spec,
                               const CommParam& comm, const OptimizerParams& optimizer)
    : images_(images),
      spec_(spec),
      params_(params),
      shifts_(shifts),
      gpus_(gpus),
      comm_(comm),
      optimizer_(optimizer) {}

SeamAdjustData::~SeamAdjustData() { SetStructDeformData(nullptr); }

// The pointer is kept as borrowed and AdjustSeams writes into what it points to, so the caller
// must keep the data alive for as long as adjustments may run.
void SeamAdjustData::SetStructDeformData(StructDeformData* data) {
  if (ownsStructDeformData_ && structDeformData_) {
    zedadudazev::PanoStructDeform::ReleaseStructDeformData(*structDeformData_);
    delete structDeformData_;
  }
  structDeformData_ = data;
  ownsStructDeformData_ = false;
}

void SeamAdjustData::RebuildSeamMasks() {
  // Cleared first so that masks of an earlier run do not pile up. The bit depth picks the list;
  // another depth or a missing list leaves the masks empty.
  seamMasks_.clear();
  // The lists are the document's too: only read here.
  if (comm_.BitDepth == 8 && comm_.Masks8) {
    for (const auto& mask : *comm_.Masks8) seamMasks_.push_back(CachedMask(mask));
  } else if (comm_.BitDepth == 16 && comm_.Masks16) {
    for (const auto& mask : *comm_.Masks16) seamMasks_.push_back(CachedMask(SeamMaskFrom16(mask)));
  }
}

bool SeamAdjustData::AdjustSeams(int range) {
  if (!structDeformData_) return false;
  int s = 0, e = 100;
  if (progress_) progress_->GetRange(&s, &e);
  // Maps a percentage onto the window read above, before SetRange narrows it. For a window of 0 to
  // 70, c is 0.7: at(33) is 23, at(66) is 46 and at(67) is 46, since fractions are cut off.
  const double c = (e - s) / 100.0;
  auto at = [&](int share) { return static_cast<int>(c * share + s); };

  if (layers_.empty()) {
    if (progress_) progress_->SetRange(s, at(33));
    RenderImage8 working = CreateCFImageWithAlpha8();
    // The render gets a copy, so RebuildSeamMasks still reads comm_ as it was given to the
    // constructor.
    CommParam comm = comm_;
    double hfov = 0;
    int32_t cropEdges[2] = {0, 0};
    MakeLayerImp(layers_, images_, params_, shifts_, {}, gpus_, comm, spec_, optimizer_, working,
                 &hfov, cropEdges, progress_);
    if (progress_) progress_->SetRange(at(34), at(66));
  } else if (progress_) {
    // With the layers already held, the deformation also takes the share that rendering would have
    // used.
    progress_->SetRange(s, at(66));
  }

  structDeformData_->strength = range;
  structDeformData_->maskMode = 2;
  RebuildSeamMasks();

  SDProgressListenerImp listener(progress_);
  if (!zedadudazev::PanoStructDeform::SD_Deform(layers_, *structDeformData_, seamMasks_,
                                                 &listener)) {
    return false;
  }
  if (progress_ && progress_->IsCancelled()) return false;
  if (progress_) progress_->SetRange(at(67), e);

  // Dropped only now: a failed or cancelled deformation returns above and leaves the previous
  // adjusted layers in place.
  adjustedLayers_.clear();
  return zedadudazev::PanoStructDeform::SD_Resample(layers_, *structDeformData_, adjustedLayers_,
                                                    &listener);
}

bool SeamAdjustData::RenderAdjustedPano(RenderImage8& output) {
  SDProgressListenerImp listener(progress_);
  GpuDeviceInfo gpu;
  // A null request stands for no device; otherwise it points to a local copy, so the renderer
  // never gets at gpus_ itself.
  GpuDeviceInfo* request = nullptr;
  if (!gpus_.empty()) {
    gpu = gpus_.front();
    request = &gpu;
  }
  return LayersPanoRender_8bit(adjustedLayers_, output, &seamMasks_, &listener, request);
}

}  // namespace velquin
