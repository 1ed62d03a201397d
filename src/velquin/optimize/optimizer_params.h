#pragma once
// The optimiser parameter set that travels through camera optimisation and rendering, and
// its mappings to and from the project's records. A plain value type: copying copies every
// member, moving moves the lists. One thread at a time per object; the free functions are
// re-entrant (the user-data-folder provider is guarded).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/image_match.h"
#include "datamodel/records.h"

struct ImageParams;
struct PanoOutputParams;

// Per-image lists are indexed by image index and hold image_count entries once filled;
// angles and fields of view are degrees, sizes optimiser pixels.
struct OptimizerParams {
  float max_vertical_angle = 0;
  int32_t image_count = -1;
  int32_t image_type = -1;  // 0 circular fisheye, 1 drum fisheye, 2 full-frame fisheye, 3 normal
  int32_t script_format = 0;
  std::vector<ImageMatch> control_points;
  int32_t anchor_image = 0;
  std::vector<int32_t> image_widths;
  std::vector<int32_t> image_heights;
  int32_t pano_width = 0;
  int32_t pano_height = 0;
  std::vector<float> cp_errors;
  float all_std_error = 0;
  float all_mean_error = 0;
  std::vector<float> cp_pano_x1, cp_pano_x2, cp_pano_y1, cp_pano_y2;

  // Input set of the bad-match stage.
  std::vector<float> start_a, start_b, start_c, start_yaw, start_pitch, start_roll, start_d,
      start_e, start_hfov;
  // Results: a, b, c radial coefficients, d, e image-centre shift in pixels.
  std::vector<float> res_a, res_b, res_c, res_yaw, res_pitch, res_roll, res_d, res_e;

  int32_t tilt_enabled = 0;
  int32_t translation_enabled = 0;
  std::vector<float> res_tilt_x, res_tilt_y, res_tilt_z, res_tilt_scale, res_trans_x,
      res_trans_y, res_trans_z;
  std::vector<float> res_hfov;

  // Normalised spherical range of the aligned images, degrees.
  double sph_pano_hfov_left = -1.0;
  double sph_pano_hfov_right = -1.0;
  double sph_pano_vfov_top = -1.0;
  double sph_pano_vfov_bottom = -1.0;
  double sph_roi_hfov = 0;

  int32_t vc_image = -1;  // viewpoint-correction (shift) image, -1 for none
  int32_t vc_free_pose = 0;
  int32_t vc_status = 0;  // -1 before the correction ran, 0 after, 1 from its forced solve
  double target_yaw = 0, target_pitch = 0, target_roll = 0;
  float vc_residual = 0;
  float vc_mean_error = 0;

  bool expos_correct = false;
  bool expos_correct_valid = false;
  bool expos_use_exif = false;
  int32_t expos_correct_ref_idx = -1;
  bool expos_correct_avg_ref = false;
  std::vector<double> gain_R, gain_B, gain_G;

  int32_t blend_mode = 0;  // 1 feather blending
  int32_t feather_width = 50;
  std::vector<std::pair<int32_t, int32_t>> bad_match_pairs;
  std::vector<std::pair<int32_t, int32_t>> good_match_pairs;
  int32_t bad_match_check = 0;
  std::vector<float> robust_yaw, robust_pitch, robust_roll;
  int32_t seam_mode = 2;
  int32_t render_option = 0;
  int32_t cpu_reserve_mb = 0;

  // Copied into the crop block of circular and drum fisheye image descriptions.
  int32_t crop_x0 = 0, crop_y0 = 0, crop_x1 = 3000000, crop_y1 = 3000000;
  int32_t crop_mode = -1, crop_p = 0, crop_q = 0, crop_r = 0;

  // Where the optimiser stages (and the render after them) write their files; empty: the run's
  // work folder, never the process's current folder.
  std::string work_folder;

  // Empties the size, start and result lists (a..e, hfov) and the control points and clears
  // the per-run flags; tilt/translation results, errors, range, exposure, gains, render
  // settings, pair lists, crop and work folder stay.
  void Reset();

  // Camera description of image i from the result set, with lens type `lens_type`.
  void FillImageParams(int32_t i, int32_t lens_type, ImageParams& out) const;
  // Re-centres the result yaws around their mean (unwrapping a set that straddles +-180).
  void CentreYaws();
  // Yaw shift in degrees that brings the centre of the uncovered gap to the 0/360 seam;
  // 0 when nothing is to move.
  double ComputeSeamGapShift() const;
  // Centres the yaws, then stores the spherical range.
  void CentreSphericalRange();

  // Maps both points of every control point into the optimiser panorama with the result set
  // and stores the per-point errors and positions (-1 and 0 for rejected points) and the
  // statistics of all points and of the viewpoint-correction points. (optimizer_params_errors.cpp)
  void ComputeControlPointErrors();
  // Writes every image's orientation turned by the target rotation into `target`, which may
  // be this object.
  void ApplyTargetRotation(OptimizerParams& target) const;
  // Derives the viewpoint-correction image's pose from where its control points fall and
  // writes it, with a neutral lens, into `target`.
  void ComputeVirtualImagePose(OptimizerParams& target) const;

  // One pass of the bad-match stage: orientation solve, optional bad-pair search, lens
  // passes, levelling, range and errors. Defined in the optimiser library (vq_optimizer,
  // optimizer/bad_match.cpp), which builds on this one.
  bool RunBadMatchStage();

  // The schemes of the viewpoint correction of image vc_image, each working on this set in
  // place and leaving its measure in vc_residual. Defined in the optimiser library
  // (optimizer/viewpoint_correction.cpp).
  bool VcFullFrameMode();
  bool VcBasicGlobalMode();
  bool VcNoScaleLocalGlobalMode();
  bool VcScaleLocalGlobalMode();
  bool VcScaleMixedLocalGlobalMode();
};

// Camera pose of one image for single-point mappings into the optimiser panorama.
struct ImagePose {
  int32_t pano_width = 0, pano_height = 0;
  int32_t lens_type = 0;  // image_type codes
  int32_t width = 0, height = 0;
  float a = 0, b = 0, c = 0, yaw = 0, pitch = 0, roll = 0, d = 0, e = 0, hfov = 0;

  // Panorama pixel of image pixel (x, y); false when the mapping fails.
  bool MapToPano(double x, double y, double& X, double& Y) const;
};

// Stores the spherical range of the set without changing any yaw.
void ComputeSphericalPanoRange(OptimizerParams& params);

// Appends one record's camera values to the per-image lists (size, the square around the
// circle for fisheyes, radial coefficients, shift, angles, field of view, tilt and translation);
// the set's lens type becomes the record's.
void AppendImageValues(OptimizerParams& params, const ImageParam& record);

// A new set from the project's per-photo records and common parameters.
OptimizerParams BuildOptimizeParams(const std::vector<ImageParam>& records, const CommParam& comm);

// What WriteBackResults needs of the project's data model.
class OptimizeResultStore {
 public:
  virtual ~OptimizeResultStore() = default;
  // Feature region size stored with the photo's feature set; false when none is stored.
  virtual bool GetFeatureRegionSize(const std::string& file_name, int32_t& width,
                                    int32_t& height) const = 0;
  virtual bool SetImageParam(const std::string& file_name, const ImageParam& param) = 0;
  virtual void SetCommParam(const CommParam& comm) = 0;
  virtual void SetOptimizerParams(const OptimizerParams& params) = 0;
};

// Writes the chosen set into the model: one ImageParam per image, a new CommParam, the set.
void WriteBackResults(OptimizeResultStore& model, const std::vector<SourceImage>& images,
                      const OptimizerParams& params);

// ShiftParam of image i from the viewpoint-corrected set, the destination set and the final set.
ShiftParam MakeShiftParam(int32_t i, const OptimizerParams& source,
                          const OptimizerParams& destination, const OptimizerParams& final_set);

// The render settings of the set in the renderer's output description.
void FillPanoOutputParams(const OptimizerParams& params, PanoOutputParams& out);

// Per-user data folder without a trailing '/': the application's answer once its start-up has
// installed it (VelquinApp::GetUserDataDir), "$XDG_DATA_HOME/Velquin" before.
std::string GetUserDataDir();
// Replaces the folder provider (start-up, tests); an empty function restores the default.
void SetUserDataDirProvider(std::function<std::string()> provider);
