#pragma once
// Viewpoint correction of the one image taken from another position (vc_image): several
// complete schemes run on copies of the parameter set, and the one whose viewpoint residual
// is smallest becomes the result.
//
//   image_type 2, 3: slot 0 no-scale local-global, slot 1 scale local-global (free pose),
//                    slot 2 full-frame
//   image_type 0, 1: slot 0 basic global, slot 1 no-scale local-global, slot 2 scale
//                    local-global, slot 3 scale-mixed local-global
//
// The schemes write their control-point selections ("cpts.txt", "local_cpts.txt",
// "global_cpts.txt") and scripts into work_folder; one work folder serves one correction at a
// time. Threads: the alignment job's.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datamodel/image_match.h"

struct OptimizerParams;

using VcScheme = std::function<bool(OptimizerParams&)>;

// The schemes the driver runs; the default set calls the OptimizerParams modes.
struct VcSchemes {
  VcScheme full_frame, basic_global, no_scale_local_global, scale_local_global,
      scale_mixed_local_global;
  static VcSchemes Default();
};

// Slot with the smallest residual: for image_type 2 and 3 (three slots) ties go to the
// earlier slot; for 0 and 1 (four slots) as well, except that slot 3 wins a tie with slot 2.
int32_t ChooseVcSlot(int32_t image_type, const std::vector<float>& residuals);

// Runs the schemes of P.image_type on copies of P and copies the best one back, with
// vc_free_pose 1 unless the full-frame scheme won. For other image types only vc_free_pose
// and vc_status are set to 0. Always true.
bool RunViewpointCorrection(OptimizerParams& P);
bool RunViewpointCorrection(OptimizerParams& P, const VcSchemes& schemes);

// The partner of the viewpoint-correction image: the image sharing the most control points
// with it, the lower index on a tie, image 0 when none shares any.
int32_t FindVcPartner(const OptimizerParams& P);

// Control-point lines ("c n.. N.. x.. y.. X.. Y.. t0") of the given points.
std::string VcControlPointLines(const std::vector<ImageMatch>& points);
// The points touching vc_image / the points between vc_image and `partner` (either order).
std::vector<ImageMatch> VcPointsTouching(const OptimizerParams& P);
std::vector<ImageMatch> VcPointsWith(const OptimizerParams& P, int32_t partner);
