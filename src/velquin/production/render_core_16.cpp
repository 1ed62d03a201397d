// The render core of 16-bit panoramas.
#include "velquin/production/render_core_impl.h"

namespace velquin {

// Binds the shared render template to vigra::UInt16. The arguments pass through unchanged and
// nothing is done before or after the call, so a change in how 16-bit panoramas are rendered
// belongs in detail::MakePanoImpGuarded, not here.
void MakePanoImp(const std::vector<SourceImage>& images, const std::vector<ImageParam>& params,
                 const std::vector<ShiftParam>& shifts, const std::vector<VeroDediOperation>& edits,
                 const std::vector<GpuDeviceInfo>& gpus, CommParam& comm,
                 const PanoOutputSpec& spec, const OptimizerParams& optimizer, RenderImage16& pano,
                 double* hfov, int32_t* cropEdges, PanoCreatorProgressControl* progress,
                 int forcedMode) {
  detail::MakePanoImpGuarded<vigra::UInt16>(images, params, shifts, edits, gpus, comm, spec,
                                            optimizer, pano, hfov, cropEdges, progress, forcedMode);
}

}  // namespace velquin
