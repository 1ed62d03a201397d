/*
 * Turns the project's stored photo records into the parallel per-image lists the optimiser works
 * on, and turns a solved set back into records, shift parameters and render settings. On the way
 * in, BuildOptimizeParams appends record after record and then asks GetUserDataDir where the work
 * folder goes. On the way out, WriteBackResults and MakeShiftParam read by image index, and a list
 * too short for that index yields a neutral value instead of failing. The user-data-folder
 * provider is shared between calls, and a mutex guards it.
 */
#include "velquin/optimize/optimizer_params.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include <wx/log.h>

#include "platform/files.h"
#include "render/records/render_params.h"

namespace {

// Entry i of a per-image list; lists that were never filled read as `fallback`.
template <class T>
T At(const std::vector<T>& list, int32_t i, T fallback) {
  return (i >= 0 && static_cast<size_t>(i) < list.size()) ? list[i] : fallback;
}

// Converting a NaN or a double beyond the int32_t range is undefined in C++, so such values are
// caught first. Example: 2999.8 gives 2999, 3e9 gives 2147483647 and -3e9 gives 0.
int32_t TruncToInt(double v) {
  // Written as a negated comparison because a NaN compares false with everything and so yields 0
  // here too.
  if (!(v > static_cast<double>(std::numeric_limits<int32_t>::min()))) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

// A local static is built on first use, so the mutex and the provider below exist even when
// another file's static initialiser asks for the folder.
std::mutex& ProviderMutex() {
  static std::mutex m;
  return m;
}

std::function<std::string()>& Provider() {
  static std::function<std::string()> p;
  return p;
}

// Creates `path` and missing parents with mode 0700 and makes an existing folder of ours
// private; the optimiser's files there are the user's alone.
bool EnsurePrivateDir(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) {
      wxLogError("Optimizer work folder %s is not a folder", path);
      return false;
    }
    if (st.st_uid != geteuid()) {
      wxLogError("Optimizer work folder %s belongs to another user", path);
      return false;
    }
    // An existing folder is changed only if group or others hold a permission bit: 0755 & 077 is
    // 055, so it becomes 0700, while a folder already at 0700 is left alone.
    if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) {
      wxLogError("Cannot make %s private: %s", path, std::strerror(errno));
      return false;
    }
    return true;
  }
  // mkdir makes one level at a time, so missing parents come first: the calls climb to the first
  // existing folder and create the rest on the way back. A slash at index 0 is the root and ends
  // the climb, as does a name without a slash.
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    const std::string parent = path.substr(0, slash);
    struct stat ps {};
    // An existing parent is only tested for presence. Its mode and owner stay as they are, because
    // a folder above ours, such as the home folder, must not be switched to 0700.
    if (stat(parent.c_str(), &ps) != 0 && !EnsurePrivateDir(parent)) return false;
  }
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    wxLogError("Cannot create optimizer work folder %s: %s", path, std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

std::string GetUserDataDir() {
  std::function<std::string()> p;
  {
    // The provider is copied under the lock and called after its release, so a provider that
    // itself calls GetUserDataDir's setter cannot deadlock on this non-recursive mutex.
    std::lock_guard<std::mutex> lock(ProviderMutex());
    p = Provider();
  }
  return p ? p() : VQ::Platform::UserDataDir("Velquin");
}

void SetUserDataDirProvider(std::function<std::string()> provider) {
  std::lock_guard<std::mutex> lock(ProviderMutex());
  Provider() = std::move(provider);
}

void OptimizerParams::Reset() {
  image_widths.clear();
  image_heights.clear();
  for (auto* l : {&start_a, &start_b, &start_c, &start_yaw, &start_pitch, &start_roll, &start_d,
                  &start_e, &start_hfov})
    l->clear();
  for (auto* l : {&res_a, &res_b, &res_c, &res_yaw, &res_pitch, &res_roll, &res_d, &res_e})
    l->clear();
  res_hfov.clear();
  control_points.clear();
  tilt_enabled = 0;
  translation_enabled = 0;
  sph_roi_hfov = 0;
  max_vertical_angle = 0;
  vc_image = -1;
  // While this is -1, ComputeControlPointErrors rejects the flagged points of the
  // viewpoint-correction image. A newly built set starts at 0, so a reset object differs from a
  // fresh one.
  vc_status = -1;
}

// Index i means the same photo in all lists only if they had equal lengths before the call. Start
// from a new set, since Reset leaves the tilt and translation lists filled. image_count is not
// raised here.
void AppendImageValues(OptimizerParams& p, const ImageParam& r) {
  // Types 0 and 1 take the circle's diameter as their size: Radius 1500 gives 3000 x 3000,
  // whatever Width and Height say.
  if (r.Src_Type < 2) {
    const int32_t side = TruncToInt(r.Radius * 2.0);
    p.image_widths.push_back(side);
    p.image_heights.push_back(side);
  } else {
    p.image_widths.push_back(r.Width);
    p.image_heights.push_back(r.Height);
  }
  p.res_a.push_back(static_cast<float>(r.Alpha));
  p.res_b.push_back(static_cast<float>(r.Beta));
  p.res_c.push_back(static_cast<float>(r.Gamma));
  p.res_hfov.push_back(static_cast<float>(r.Hfov));
  p.res_tilt_x.push_back(static_cast<float>(r.Tilt_X));
  p.res_tilt_y.push_back(static_cast<float>(r.Tilt_Y));
  p.res_tilt_z.push_back(static_cast<float>(r.Tilt_Z));
  p.res_tilt_scale.push_back(static_cast<float>(r.Tilt_Scale));
  p.res_trans_x.push_back(static_cast<float>(r.Trans_X));
  p.res_trans_y.push_back(static_cast<float>(r.Trans_Y));
  p.res_trans_z.push_back(static_cast<float>(r.Trans_Z));
  p.res_d.push_back(static_cast<float>(r.Shift_X));
  p.res_e.push_back(static_cast<float>(r.Shift_Y));
  p.res_yaw.push_back(static_cast<float>(r.Yaw));
  p.res_pitch.push_back(static_cast<float>(r.Pitch));
  p.res_roll.push_back(static_cast<float>(r.Roll));
  p.image_type = r.Src_Type;
}

OptimizerParams BuildOptimizeParams(const std::vector<ImageParam>& records, const CommParam& comm) {
  OptimizerParams p;
  p.image_count = static_cast<int32_t>(records.size());
  for (const ImageParam& r : records) {
    AppendImageValues(p, r);
    // The record read last decides the set-wide values.
    p.expos_correct = r.expos_correct;
    p.expos_correct_valid = r.expos_correct_valid;
    p.expos_use_exif = r.expos_use_exif;
    p.expos_correct_ref_idx = r.expos_correct_ref_idx;
    p.expos_correct_avg_ref = r.expos_correct_avg_ref;
    p.gain_R.push_back(r.gain_R);
    p.gain_G.push_back(r.gain_G);
    p.gain_B.push_back(r.gain_B);
  }
  // OptimizerSetting carries the viewpoint-correction image index. WriteBackResults stores
  // vc_image in the same field, so the two places must change together.
  p.vc_image = comm.OptimizerSetting;
  p.sph_pano_hfov_left = comm.sph_pano_hfov_left;
  p.sph_pano_hfov_right = comm.sph_pano_hfov_right;
  p.sph_pano_vfov_top = comm.sph_pano_vfov_top;
  p.sph_pano_vfov_bottom = comm.sph_pano_vfov_bottom;
  p.sph_roi_hfov = comm.sph_roi_hfov;

  const std::string dir = GetUserDataDir();
  if (dir.empty()) {
    wxLogError("No user data folder; the optimizer works in the run folder");
  } else {
    // The application's optimiser folder: the per-user data folder, then "opt".
    EnsurePrivateDir(dir);
    EnsurePrivateDir(dir + "/opt");
    p.work_folder = dir + "/opt/";
  }
  return p;
}

void WriteBackResults(OptimizeResultStore& model, const std::vector<SourceImage>& images,
                      const OptimizerParams& P) {
  const size_t n = images.size();
  // Gains are taken for the whole set or not at all: a gain_R list whose length differs from the
  // image count gives every photo 1.0 in all channels.
  const bool gains = P.gain_R.size() == n && P.gain_G.size() >= n && P.gain_B.size() >= n;
  for (size_t k = 0; k < n; ++k) {
    const int32_t i = static_cast<int32_t>(k);
    int32_t w = -1, h = -1;
    // Sizes come from the stored feature set, not from P. Without one, -1 flows on: both centres
    // become -1.0 and the radius -0.5, from which AppendImageValues gets a fisheye side of -1
    // again.
    if (!model.GetFeatureRegionSize(images[k].FileName, w, h)) {
      w = -1;
      h = -1;
    }
    ImageParam r;
    r.Pitch = At(P.res_pitch, i, 0.0f);
    r.Yaw = At(P.res_yaw, i, 0.0f);
    r.Roll = At(P.res_roll, i, 0.0f);
    r.Hfov = At(P.res_hfov, i, 0.0f);
    r.Alpha = At(P.res_a, i, 0.0f);
    r.Beta = At(P.res_b, i, 0.0f);
    r.Gamma = At(P.res_c, i, 0.0f);
    r.Shift_X = At(P.res_d, i, 0.0f);
    r.Shift_Y = At(P.res_e, i, 0.0f);
    r.Shear_X = 0;
    r.Shear_Y = 0;
    // Type 1 is stored as 0. AppendImageValues sizes both alike, but a set built from these
    // records then carries type 0.
    r.Src_Type = P.image_type == 1 ? 0 : P.image_type;
    // Pixel centres have whole coordinates, so the middle of 4000 pixels is 1999.5, between pixels
    // 1999 and 2000.
    r.Center_X = static_cast<float>(w) * 0.5f - 0.5f;
    r.Center_Y = static_cast<float>(h) * 0.5f - 0.5f;
    r.Radius = static_cast<float>(std::min(w, h)) * 0.5f;
    r.B_Use_Mask = false;
    r.Width = w;
    r.Height = h;
    r.Tilt_X = At(P.res_tilt_x, i, 0.0f);
    r.Tilt_Y = At(P.res_tilt_y, i, 0.0f);
    r.Tilt_Z = At(P.res_tilt_z, i, 0.0f);
    r.Tilt_Scale = At(P.res_tilt_scale, i, 1.0f);
    r.Trans_X = At(P.res_trans_x, i, 0.0f);
    r.Trans_Y = At(P.res_trans_y, i, 0.0f);
    r.Trans_Z = At(P.res_trans_z, i, 0.0f);
    // The flags follow from the values alone. Tilt_Scale does not count, so a scale other than 1
    // without an angle leaves Tilt false.
    r.Tilt = r.Tilt_X != 0.0 || r.Tilt_Y != 0.0 || r.Tilt_Z != 0.0;
    r.Trans = r.Trans_X != 0.0 || r.Trans_Y != 0.0 || r.Trans_Z != 0.0;
    r.expos_correct = P.expos_correct;
    r.expos_correct_valid = P.expos_correct_valid;
    r.expos_use_exif = P.expos_use_exif;
    r.expos_correct_ref_idx = P.expos_correct_ref_idx;
    r.expos_correct_avg_ref = P.expos_correct_avg_ref;
    r.gain_R = gains ? P.gain_R[k] : 1.0;
    r.gain_G = gains ? P.gain_G[k] : 1.0;
    r.gain_B = gains ? P.gain_B[k] : 1.0;
    model.SetImageParam(images[k].FileName, r);
  }

  CommParam c;
  c.BitDepth = 0;
  c.IgnoreMasks = 0;
  c.sph_pano_hfov_left = P.sph_pano_hfov_left;
  c.sph_pano_hfov_right = P.sph_pano_hfov_right;
  c.sph_pano_vfov_top = P.sph_pano_vfov_top;
  c.sph_pano_vfov_bottom = P.sph_pano_vfov_bottom;
  c.sph_roi_hfov = P.sph_roi_hfov;
  c.bOriginal_opt = true;
  c.OptimizerSetting = P.vc_image;
  model.SetCommParam(c);
  model.SetOptimizerParams(P);
}

// S gives the whole source camera with tilt and translation, D the destination size and lens, F
// just three angles. All three sets must list the photos in the same order, because i indexes each
// of them.
ShiftParam MakeShiftParam(int32_t i, const OptimizerParams& S, const OptimizerParams& D,
                          const OptimizerParams& F) {
  ShiftParam s;
  s.src_img_type = S.image_type;
  s.src_opt_hfov = At(S.res_hfov, i, 0.0f);
  s.src_opt_y = At(S.res_yaw, i, 0.0f);
  s.src_opt_p = At(S.res_pitch, i, 0.0f);
  s.src_opt_r = At(S.res_roll, i, 0.0f);
  s.src_opt_a = At(S.res_a, i, 0.0f);
  s.src_opt_b = At(S.res_b, i, 0.0f);
  s.src_opt_c = At(S.res_c, i, 0.0f);
  s.src_opt_d = At(S.res_d, i, 0.0f);
  s.src_opt_e = At(S.res_e, i, 0.0f);
  s.src_opt_tilt_x = At(S.res_tilt_x, i, 0.0f);
  s.src_opt_tilt_y = At(S.res_tilt_y, i, 0.0f);
  s.src_opt_tilt_z = At(S.res_tilt_z, i, 0.0f);
  s.src_opt_tilt_s = At(S.res_tilt_scale, i, 1.0f);
  s.src_opt_trans_x = At(S.res_trans_x, i, 0.0f);
  s.src_opt_trans_y = At(S.res_trans_y, i, 0.0f);
  s.src_opt_trans_z = At(S.res_trans_z, i, 0.0f);
  s.dst_opt_pano_w = D.pano_width;
  s.dst_opt_pano_h = D.pano_height;
  s.dst_img_w = At(D.image_widths, i, 0);
  s.dst_img_h = At(D.image_heights, i, 0);
  s.dst_opt_hfov = At(D.res_hfov, i, 0.0f);
  s.dst_opt_y = At(D.res_yaw, i, 0.0f);
  s.dst_opt_p = At(D.res_pitch, i, 0.0f);
  s.dst_opt_r = At(D.res_roll, i, 0.0f);
  s.dst_opt_a = At(D.res_a, i, 0.0f);
  s.dst_opt_b = At(D.res_b, i, 0.0f);
  s.dst_opt_c = At(D.res_c, i, 0.0f);
  s.dst_opt_d = At(D.res_d, i, 0.0f);
  s.dst_opt_e = At(D.res_e, i, 0.0f);
  s.fin_opt_y = At(F.res_yaw, i, 0.0f);
  s.fin_opt_p = At(F.res_pitch, i, 0.0f);
  s.fin_opt_r = At(F.res_roll, i, 0.0f);
  return s;
}

// Just these six fields are written, so whatever else the caller has set in `out` stays.
void FillPanoOutputParams(const OptimizerParams& p, PanoOutputParams& out) {
  out.blendMode = p.blend_mode;
  out.featherWidth = p.feather_width;
  out.seamMode = p.seam_mode;
  out.graphCutOption = p.render_option;
  out.cpuReserveMB = p.cpu_reserve_mb;
  out.workFolder = p.work_folder;
}
