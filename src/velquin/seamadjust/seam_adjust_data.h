#pragma once
// The state of one seam adjustment of a stitched panorama: copies of everything that renders
// the project's photos as one panorama-size layer per photo, those layers (rendered on the
// first adjustment and reused while the object lives), the seam masks taken from the blend
// masks, and the preview panel's structure-deformation state that moves the layers' content
// along the seams. The stitch document builds it on the GUI thread and keeps it while a
// SeamAdjustJob works on it.
//
// Threads: built and destroyed on the GUI thread; AdjustSeams and RenderAdjustedPano run on the
// job's executer while no other thread touches the object.
#include <vector>

#include "datamodel/records.h"
#include "oclgpubaseitem/gpu_device_info.h"
#include "render/deform/struct_deform_data.h"
#include "render/records/render_records.h"
#include "velquin/optimize/optimizer_params.h"
#include "velquin/production/core/pano_output_spec.h"
#include "velquin/production/run/progress_control.h"

namespace velquin {

class SeamAdjustData {
 public:
  using StructDeformData = zedadudazev::PanoStructDeform::StructDeformData;

  SeamAdjustData(const std::vector<SourceImage>& images, const std::vector<ImageParam>& params,
                 const std::vector<ShiftParam>& shifts, const std::vector<GpuDeviceInfo>& gpus,
                 const PanoOutputSpec& spec, const CommParam& comm,
                 const OptimizerParams& optimizer);
  ~SeamAdjustData();
  SeamAdjustData(const SeamAdjustData&) = delete;
  SeamAdjustData& operator=(const SeamAdjustData&) = delete;

  // Takes `data` without ownership; held data that was owned is released and deleted first.
  void SetStructDeformData(StructDeformData* data);
  StructDeformData* GetStructDeformData() const { return structDeformData_; }

  // Renders the layers if none are held, rebuilds the seam masks and deforms and resamples
  // the layers with `range` as the adjustment range. False without deformation data, when the
  // deformation fails or was cancelled, or as the resampling answers. The control's window
  // read at the start is shared: layers within its first third, the deformation up to two
  // thirds, the resampling to its end. Exceptions of the render and the deformation pass.
  bool AdjustSeams(int range);
  // The layered blend of the adjusted layers into `output`, on the first GPU device if any.
  bool RenderAdjustedPano(RenderImage8& output);

  // Installed by the job before each call (not owned; null: no reports, never cancelled).
  void SetProgressControl(PanoCreatorProgressControl* control) { progress_ = control; }
  PanoCreatorProgressControl* GetProgressControl() const { return progress_; }

  const std::vector<RenderImage8>& Layers() const { return layers_; }
  const std::vector<RenderImage8>& AdjustedLayers() const { return adjustedLayers_; }
  const std::vector<MaskImageRef<vigra::UInt8>>& SeamMasks() const { return seamMasks_; }
  const PanoOutputSpec& OutputSpec() const { return spec_; }
  const std::vector<GpuDeviceInfo>& GpuDevices() const { return gpus_; }

 private:
  void RebuildSeamMasks();

  std::vector<RenderImage8> layers_;
  std::vector<RenderImage8> adjustedLayers_;
  std::vector<MaskImageRef<vigra::UInt8>> seamMasks_;
  std::vector<SourceImage> images_;
  PanoOutputSpec spec_;
  std::vector<ImageParam> params_;
  std::vector<ShiftParam> shifts_;
  std::vector<GpuDeviceInfo> gpus_;
  CommParam comm_;
  OptimizerParams optimizer_;
  StructDeformData* structDeformData_ = nullptr;
  bool ownsStructDeformData_ = false;
  PanoCreatorProgressControl* progress_ = nullptr;
};

// The seam mask of a 16-bit blend mask: 255 where it holds 65535, else 0.
vigra::BasicImage<vigra::UInt8> SeamMaskFrom16(const vigra::BasicImage<vigra::UInt16>& mask);

}  // namespace velquin
