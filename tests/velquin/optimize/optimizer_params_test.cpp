/*
 * Checks how a set of optimiser parameters is built from stored image records, reset, written back
 * to a store and turned into projection, shift and render settings, and how its yaws and spherical
 * range are centred. Filled derives list values from the image index so that a wrong index shows
 * up, while RingSet makes level images that differ just in yaw and field of view. FakeStore keeps
 * what WriteBackResults hands over, so the tests can read it back. The BuildOptimizeParams tests
 * create real folders through a folder provider that outlives a single call, which is why
 * ProviderScope resets it. The range tests go from centring the yaws, through the shift that moves
 * a gap to the seam, to the whole CentreSphericalRange sequence.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "panocoordstrans/panocoordstrans.h"
#include "render/records/render_params.h"
#include "support/temp_dir.h"
#include "velquin/optimize/optimizer_params.h"

namespace {

using VQ::Test::TempDir;

// Keeps the permission bits alone, without the file type. A path that cannot be read gives 0, so a
// missing folder fails a comparison with 0700 instead of passing unnoticed.
mode_t ModeOf(const std::string& p) {
  struct stat st {};
  if (stat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

// Restores the default user-data-folder provider when a test ends.
struct ProviderScope {
  explicit ProviderScope(std::string dir) {
    // The lambda holds its own copy of the string, because the constructor's parameter is gone by
    // the time the provider is called.
    SetUserDataDirProvider([dir] { return dir; });
  }
  ~ProviderScope() { SetUserDataDirProvider(nullptr); }
};

// Later tests lean on these values: BuildOptimizeParams leaves several fields at them, and Reset
// returns some, but not all, to them.
TEST(OptimizerParams, ConstructionDefaults) {
  const OptimizerParams p;
  EXPECT_EQ(p.image_count, -1);
  EXPECT_EQ(p.image_type, -1);
  EXPECT_EQ(p.feather_width, 50);
  EXPECT_EQ(p.seam_mode, 2);
  EXPECT_EQ(p.blend_mode, 0);
  EXPECT_EQ(p.vc_image, -1);
  EXPECT_EQ(p.vc_status, 0);
  EXPECT_EQ(p.expos_correct_ref_idx, -1);
  EXPECT_EQ(p.sph_pano_hfov_left, -1.0);
  EXPECT_EQ(p.sph_pano_vfov_bottom, -1.0);
  EXPECT_EQ(p.sph_roi_hfov, 0.0);
  EXPECT_EQ(p.crop_x1, 3000000);
  EXPECT_EQ(p.crop_mode, -1);
  EXPECT_TRUE(p.work_folder.empty()) << "the run's work folder";
  EXPECT_TRUE(p.control_points.empty());
}

// Gives each per-image list n entries. Image 1, the one most tests look at, gets size 1001 x 751,
// yaw 10, pitch 2, roll -2 and field of view 61.
OptimizerParams Filled(int n) {
  OptimizerParams p;
  p.image_count = n;
  p.image_type = 3;
  for (int i = 0; i < n; ++i) {
    p.image_widths.push_back(1000 + i);
    p.image_heights.push_back(750 + i);
    for (auto* l : {&p.start_a, &p.start_b, &p.start_c, &p.start_yaw, &p.start_pitch,
                    &p.start_roll, &p.start_d, &p.start_e, &p.start_hfov})
      l->push_back(0.5f + i);
    // Factors of i make these terms 0 for image 0. The same pattern in the tilt and translation
    // lists gives WriteBackResults one image without a correction and, from i = 1 on, images with
    // one.
    p.res_a.push_back(0.01f * i);
    p.res_b.push_back(-0.02f * i);
    p.res_c.push_back(0.03f * i);
    p.res_yaw.push_back(10.f * i);
    p.res_pitch.push_back(1.f + i);
    p.res_roll.push_back(-1.f - i);
    p.res_d.push_back(2.f + i);
    p.res_e.push_back(-3.f - i);
    p.res_hfov.push_back(60.f + i);
    p.res_tilt_x.push_back(0.1f * i);
    p.res_tilt_y.push_back(0.2f * i);
    p.res_tilt_z.push_back(0.3f * i);
    // The scale starts at 1, not 0, so image 0 has a non-zero scale although its three tilt angles
    // are 0. A tilt flag derived from the scale would therefore be caught.
    p.res_tilt_scale.push_back(1.f + i);
    p.res_trans_x.push_back(0.f);
    p.res_trans_y.push_back(0.05f * i);
    p.res_trans_z.push_back(0.f);
    p.cp_errors.push_back(1.5f);
    p.gain_R.push_back(1.1 + i);
    p.gain_G.push_back(1.2 + i);
    p.gain_B.push_back(1.3 + i);
  }
  p.control_points.resize(5);
  p.tilt_enabled = 1;
  p.translation_enabled = 1;
  p.sph_roi_hfov = 200;
  p.sph_pano_hfov_left = 10;
  p.max_vertical_angle = 12;
  p.vc_image = 1;
  p.vc_status = 1;
  p.bad_match_pairs.push_back({0, 1});
  p.work_folder = "/tmp/x/";
  return p;
}

TEST(OptimizerParams, ResetEmptiesTheRunButKeepsTiltListsAndSettings) {
  OptimizerParams p = Filled(3);
  p.Reset();
  EXPECT_TRUE(p.image_widths.empty());
  EXPECT_TRUE(p.image_heights.empty());
  EXPECT_TRUE(p.start_hfov.empty());
  EXPECT_TRUE(p.start_a.empty());
  EXPECT_TRUE(p.res_a.empty());
  EXPECT_TRUE(p.res_e.empty());
  EXPECT_TRUE(p.res_hfov.empty());
  EXPECT_TRUE(p.control_points.empty());
  EXPECT_EQ(p.tilt_enabled, 0);
  EXPECT_EQ(p.translation_enabled, 0);
  EXPECT_EQ(p.sph_roi_hfov, 0.0);
  EXPECT_EQ(p.max_vertical_angle, 0.0f);
  EXPECT_EQ(p.vc_image, -1);
  // Reset leaves -1 here while a newly constructed set has 0, so a reset set is not the same as a
  // new one.
  EXPECT_EQ(p.vc_status, -1);
  // Kept as they were.
  EXPECT_EQ(p.res_tilt_x.size(), 3u);
  EXPECT_EQ(p.res_trans_y.size(), 3u);
  EXPECT_EQ(p.res_tilt_scale[2], 3.f);
  EXPECT_EQ(p.cp_errors.size(), 3u);
  EXPECT_EQ(p.sph_pano_hfov_left, 10.0);
  EXPECT_EQ(p.gain_R.size(), 3u);
  EXPECT_EQ(p.bad_match_pairs.size(), 1u);
  // The count survives although the size lists are now empty, so after Reset it must not be used
  // as a bound for indexing them.
  EXPECT_EQ(p.image_count, 3);
  EXPECT_EQ(p.work_folder, "/tmp/x/");
}

// Type, radius, size and yaw vary per call; the other values are fixed and differ from one
// another, so two swapped fields give a wrong number. Fields not set here keep the defaults of
// ImageParam.
ImageParam Record(int32_t type, double radius, int32_t w, int32_t h, double yaw) {
  ImageParam r;
  r.Src_Type = type;
  r.Radius = radius;
  r.Width = w;
  r.Height = h;
  r.Yaw = yaw;
  r.Pitch = 1.25;
  r.Roll = -2.5;
  r.Hfov = 170.0;
  r.Alpha = 0.001;
  r.Beta = -0.002;
  r.Gamma = 0.003;
  r.Shift_X = 4.5;
  r.Shift_Y = -5.5;
  r.Tilt_X = 0.7;
  r.Tilt_Scale = 1.5;
  r.Trans_Z = 0.25;
  return r;
}

TEST(BuildOptimizeParams, SizesListsAndTheLastRecordDecides) {
  TempDir t;
  // Declared after the TempDir, so it is destroyed first: the provider stops pointing at the
  // folder before the folder's own object goes away.
  const ProviderScope scope(t.file("share/Velquin"));
  std::vector<ImageParam> recs = {Record(0, 100.7, 4000, 3000, 10.0),
                                  Record(1, 1500.25, 4000, 3000, 20.0),
                                  Record(3, 0.0, 4000, 3000, 30.0)};
  // The first and last records disagree on purpose. Set-wide fields must follow the last one,
  // whereas the gains are kept per image and must show both the 2.0 and the 0.5.
  recs[0].expos_correct = true;
  recs[0].gain_R = 2.0;
  recs[2].expos_correct = false;
  recs[2].expos_use_exif = true;
  recs[2].expos_correct_ref_idx = 2;
  recs[2].gain_B = 0.5;
  CommParam comm;
  comm.OptimizerSetting = 2;
  comm.sph_pano_hfov_left = 15;
  comm.sph_pano_hfov_right = 300;
  comm.sph_pano_vfov_top = 20;
  comm.sph_pano_vfov_bottom = 150;
  comm.sph_roi_hfov = 285;

  const OptimizerParams p = BuildOptimizeParams(recs, comm);
  EXPECT_EQ(p.image_count, 3);
  // Circle lenses use the crop square: trunc(2 R).
  EXPECT_EQ(p.image_widths, (std::vector<int32_t>{201, 3000, 4000}));
  // For the first two records 2 x 100.7 = 201.4 gives 201 and 2 x 1500.25 = 3000.5 gives 3000, for
  // width and height alike. The third, of type 3, keeps its 4000 x 3000.
  EXPECT_EQ(p.image_heights, (std::vector<int32_t>{201, 3000, 3000}));
  EXPECT_EQ(p.image_type, 3);
  EXPECT_FALSE(p.expos_correct);
  EXPECT_TRUE(p.expos_use_exif);
  EXPECT_EQ(p.expos_correct_ref_idx, 2);
  EXPECT_EQ(p.gain_R, (std::vector<double>{2.0, 1.0, 1.0}));
  EXPECT_EQ(p.gain_B, (std::vector<double>{1.0, 1.0, 0.5}));
  EXPECT_EQ(p.res_yaw, (std::vector<float>{10.f, 20.f, 30.f}));
  // The record's 0.001 is narrowed to float on the way into the list, hence the float literal; the
  // double 0.001 would not compare equal.
  EXPECT_EQ(p.res_a[1], 0.001f);
  EXPECT_EQ(p.res_c[1], 0.003f);
  EXPECT_EQ(p.res_d[2], 4.5f);
  EXPECT_EQ(p.res_e[2], -5.5f);
  EXPECT_EQ(p.res_tilt_x[0], 0.7f);
  EXPECT_EQ(p.res_tilt_scale[0], 1.5f);
  EXPECT_EQ(p.res_trans_z[2], 0.25f);
  EXPECT_EQ(p.res_hfov[0], 170.f);
  // Comes from comm.OptimizerSetting; WriteBackResults carries the same value in the opposite
  // direction.
  EXPECT_EQ(p.vc_image, 2);
  EXPECT_EQ(p.sph_pano_hfov_right, 300.0);
  EXPECT_EQ(p.sph_roi_hfov, 285.0);
  // Left at their defaults.
  EXPECT_EQ(p.tilt_enabled, 0);
  EXPECT_TRUE(p.start_yaw.empty());
  EXPECT_TRUE(p.control_points.empty());
  EXPECT_EQ(p.pano_width, 0);

  EXPECT_EQ(p.work_folder, t.file("share/Velquin/opt") + "/");
  // None of the three levels existed before the call, so this and the next two checks cover the
  // parents created on the way as well as the last folder.
  EXPECT_EQ(ModeOf(t.file("share/Velquin/opt")), 0700u);
  EXPECT_EQ(ModeOf(t.file("share/Velquin")), 0700u);
  EXPECT_EQ(ModeOf(t.file("share")), 0700u);
}

TEST(BuildOptimizeParams, ExistingWorkFolderIsMadePrivate) {
  TempDir t;
  const std::string dir = t.file("data");
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  // The mode given to mkdir is reduced by the process umask. Setting it again makes the folder
  // start at exactly 0755, so the later 0700 must come from the call under test.
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  const ProviderScope scope(dir);
  // An empty record list is valid input: the count is 0 and the work folder is still prepared.
  const OptimizerParams p = BuildOptimizeParams({}, CommParam{});
  EXPECT_EQ(p.image_count, 0);
  EXPECT_EQ(p.work_folder, dir + "/opt/");
  EXPECT_EQ(ModeOf(dir), 0700u);
  EXPECT_EQ(ModeOf(dir + "/opt"), 0700u);
}

TEST(UserDataDir, DefaultsToThePlatformFolder) {
  SetUserDataDirProvider(nullptr);
  const std::string d = GetUserDataDir();
  ASSERT_FALSE(d.empty());
  // 7 is the length of the expected folder name. Together with the next check it means that
  // callers have to add their own separator, as the work folder paths do.
  EXPECT_EQ(d.substr(d.size() - 7), "Velquin");
  EXPECT_NE(d.back(), '/');
}

// In-memory stand-in for the project's data model.
class FakeStore : public OptimizeResultStore {
 public:
  std::map<std::string, std::pair<int32_t, int32_t>> regions;
  // A list rather than a map, so that the order of the writes and a photo written twice would both
  // be visible.
  std::vector<std::pair<std::string, ImageParam>> written;
  CommParam comm;
  OptimizerParams stored;
  int comm_writes = 0;

  // For an unknown name the result is false and w and h stay untouched, so the caller's own
  // starting values decide what ends up in the record.
  bool GetFeatureRegionSize(const std::string& name, int32_t& w, int32_t& h) const override {
    const auto it = regions.find(name);
    if (it == regions.end()) return false;
    w = it->second.first;
    h = it->second.second;
    return true;
  }
  bool SetImageParam(const std::string& name, const ImageParam& p) override {
    written.emplace_back(name, p);
    return true;
  }
  void SetCommParam(const CommParam& c) override {
    comm = c;
    ++comm_writes;
  }
  void SetOptimizerParams(const OptimizerParams& p) override { stored = p; }
};

std::vector<SourceImage> Images(int n) {
  std::vector<SourceImage> v(n);
  for (int i = 0; i < n; ++i) v[i].FileName = "/photos/img" + std::to_string(i) + ".jpg";
  return v;
}

TEST(WriteBackResults, RecordsFromTheSet) {
  FakeStore store;
  // Photo 0 gets no entry on purpose, to exercise the path where the size is unknown.
  store.regions["/photos/img1.jpg"] = {1000, 800};
  OptimizerParams p = Filled(2);
  p.sph_pano_hfov_left = 12;
  p.sph_pano_hfov_right = 300;
  p.sph_pano_vfov_top = 30;
  p.sph_pano_vfov_bottom = 170;
  p.sph_roi_hfov = 288;
  p.expos_correct = true;
  p.expos_correct_ref_idx = 1;
  WriteBackResults(store, Images(2), p);

  ASSERT_EQ(store.written.size(), 2u);
  const ImageParam& none = store.written[0].second;
  EXPECT_EQ(store.written[0].first, "/photos/img0.jpg");
  EXPECT_EQ(none.Width, -1);
  EXPECT_EQ(none.Height, -1);
  // The centre is (size - 1) / 2 and the radius half the shorter side. With the unknown size of -1
  // that gives (-1 - 1) / 2 = -1 and -1 / 2 = -0.5.
  EXPECT_EQ(none.Center_X, -1.0);
  EXPECT_EQ(none.Center_Y, -1.0);
  EXPECT_EQ(none.Radius, -0.5);

  const ImageParam& r = store.written[1].second;
  // The size is the stored feature region, 1000 x 800, and not the set's own 1001 x 751. From it
  // follow 999 / 2 = 499.5, 799 / 2 = 399.5 and 800 / 2 = 400.
  EXPECT_EQ(r.Width, 1000);
  EXPECT_EQ(r.Height, 800);
  EXPECT_EQ(r.Center_X, 499.5);
  EXPECT_EQ(r.Center_Y, 399.5);
  EXPECT_EQ(r.Radius, 400.0);
  EXPECT_EQ(r.Yaw, 10.0);
  EXPECT_EQ(r.Pitch, 2.0);
  EXPECT_EQ(r.Roll, -2.0);
  EXPECT_EQ(r.Hfov, 61.0);
  EXPECT_EQ(r.Alpha, 0.01f);
  EXPECT_EQ(r.Beta, -0.02f);
  EXPECT_EQ(r.Gamma, 0.03f);
  EXPECT_EQ(r.Shift_X, 3.0);
  EXPECT_EQ(r.Shift_Y, -4.0);
  EXPECT_EQ(r.Shear_X, 0.0);
  EXPECT_EQ(r.Src_Type, 3);
  EXPECT_FALSE(r.B_Use_Mask);
  // The flags are decided per image. Both images share tilt_enabled = 1 and translation_enabled =
  // 1, yet image 0, whose angles and offsets are all 0, gets false for both.
  EXPECT_TRUE(r.Tilt);
  EXPECT_TRUE(r.Trans);
  EXPECT_FALSE(none.Tilt) << "all tilt angles of image 0 are 0";
  EXPECT_FALSE(none.Trans);
  EXPECT_EQ(r.Tilt_Scale, 2.0);
  EXPECT_EQ(r.Trans_Y, 0.05f);
  EXPECT_TRUE(r.expos_correct);
  EXPECT_EQ(r.expos_correct_ref_idx, 1);
  EXPECT_EQ(r.gain_R, 2.1);
  EXPECT_EQ(r.gain_G, 2.2);
  EXPECT_EQ(r.gain_B, 2.3);

  ASSERT_EQ(store.comm_writes, 1);
  EXPECT_EQ(store.comm.sph_pano_hfov_left, 12.0);
  EXPECT_EQ(store.comm.sph_pano_hfov_right, 300.0);
  EXPECT_EQ(store.comm.sph_pano_vfov_top, 30.0);
  EXPECT_EQ(store.comm.sph_pano_vfov_bottom, 170.0);
  EXPECT_EQ(store.comm.sph_roi_hfov, 288.0);
  EXPECT_TRUE(store.comm.bOriginal_opt);
  // This is the vc_image of 1 that Filled sets.
  EXPECT_EQ(store.comm.OptimizerSetting, 1);
  EXPECT_EQ(store.comm.BitDepth, 0);
  EXPECT_EQ(store.comm.IgnoreMasks, 0);
  EXPECT_EQ(store.comm.Masks8, nullptr);
  EXPECT_EQ(store.comm.Masks16, nullptr);

  EXPECT_EQ(store.stored.res_yaw, p.res_yaw);
  EXPECT_EQ(store.stored.work_folder, p.work_folder);
}

TEST(WriteBackResults, DrumIsWrittenAsCircularAndShortGainsGiveOne) {
  FakeStore store;
  OptimizerParams p = Filled(3);
  p.image_type = 1;
  // Green and blue still have three entries, but one short list makes all three channels fall back
  // to 1.0, and does so for each image, including those that red still covers.
  p.gain_R.pop_back();  // one short of the image count
  WriteBackResults(store, Images(3), p);
  ASSERT_EQ(store.written.size(), 3u);
  for (const auto& [name, r] : store.written) {
    EXPECT_EQ(r.Src_Type, 0) << name;
    EXPECT_EQ(r.gain_R, 1.0);
    EXPECT_EQ(r.gain_G, 1.0);
    EXPECT_EQ(r.gain_B, 1.0);
  }
  // A set whose blue list is short, while red fits, reads no entry that is not there.
  FakeStore second;
  OptimizerParams q = Filled(2);
  q.gain_B.pop_back();
  WriteBackResults(second, Images(2), q);
  // Using the red list would give 2.1 here, so 1.0 shows that a short blue list switches off red
  // too.
  EXPECT_EQ(second.written[1].second.gain_R, 1.0);
}

TEST(MakeShiftParam, TakesSourceDestinationAndFinalValues) {
  OptimizerParams s = Filled(3), d = Filled(3), f = Filled(3);
  s.image_type = 2;
  // Large offsets mark which set a value came from. For image 1 the field of view is 61 in the
  // source and 161 in the destination, and the yaw is 10, 110 and -40 in source, destination and
  // final set.
  for (auto& v : d.res_hfov) v += 100;
  for (auto& v : d.res_yaw) v += 100;
  for (auto& v : d.res_e) v += 100;
  d.pano_width = 2000;
  d.pano_height = 1000;
  d.image_widths[1] = 777;
  for (auto& v : f.res_yaw) v -= 50;
  for (auto& v : f.res_roll) v -= 50;
  const ShiftParam sp = MakeShiftParam(1, s, d, f);
  EXPECT_EQ(sp.src_img_type, 2);
  EXPECT_EQ(sp.src_opt_hfov, 61.f);
  EXPECT_EQ(sp.src_opt_y, 10.f);
  EXPECT_EQ(sp.src_opt_p, 2.f);
  EXPECT_EQ(sp.src_opt_r, -2.f);
  EXPECT_EQ(sp.src_opt_a, 0.01f);
  EXPECT_EQ(sp.src_opt_b, -0.02f);
  EXPECT_EQ(sp.src_opt_c, 0.03f);
  EXPECT_EQ(sp.src_opt_d, 3.f);
  EXPECT_EQ(sp.src_opt_e, -4.f);
  EXPECT_EQ(sp.src_opt_tilt_x, 0.1f);
  EXPECT_EQ(sp.src_opt_tilt_y, 0.2f);
  EXPECT_EQ(sp.src_opt_tilt_z, 0.3f);
  EXPECT_EQ(sp.src_opt_tilt_s, 2.f);
  EXPECT_EQ(sp.src_opt_trans_y, 0.05f);
  EXPECT_EQ(sp.dst_opt_pano_w, 2000);
  EXPECT_EQ(sp.dst_opt_pano_h, 1000);
  EXPECT_EQ(sp.dst_img_w, 777);
  // Only the width of destination image 1 was replaced, so the height is still Filled's 750 + 1.
  EXPECT_EQ(sp.dst_img_h, 751);
  EXPECT_EQ(sp.dst_opt_hfov, 161.f);
  EXPECT_EQ(sp.dst_opt_y, 110.f);
  EXPECT_EQ(sp.dst_opt_e, 96.f);
  EXPECT_EQ(sp.dst_opt_d, 3.f);
  EXPECT_EQ(sp.fin_opt_y, -40.f);
  EXPECT_EQ(sp.fin_opt_p, 2.f);
  EXPECT_EQ(sp.fin_opt_r, -52.f);
}

TEST(FillPanoOutputParams, RenderSettingsLandInTheirFields) {
  OptimizerParams p;
  p.blend_mode = 1;
  p.feather_width = 77;
  // Differs from both defaults, 2 in OptimizerParams and 1 in PanoOutputParams, so a 0 in the
  // output can only have been copied.
  p.seam_mode = 0;
  p.render_option = 1;
  p.cpu_reserve_mb = 512;
  p.work_folder = "/home/u/.local/share/Velquin/";
  PanoOutputParams out;
  EXPECT_EQ(out.seamMode, 1);
  EXPECT_TRUE(out.workFolder.empty()) << "the run's work folder";
  FillPanoOutputParams(p, out);
  EXPECT_EQ(out.blendMode, 1);
  EXPECT_EQ(out.featherWidth, 77);
  EXPECT_EQ(out.seamMode, 0);
  EXPECT_EQ(out.graphCutOption, 1);
  EXPECT_EQ(out.cpuReserveMB, 512);
  EXPECT_EQ(out.workFolder, p.work_folder);
  EXPECT_EQ(out.width, 0) << "the rest is the render entry's";
}

// ---- Spherical range ----

// Rectilinear images 1000 x 750 at the given yaws, level.
OptimizerParams RingSet(const std::vector<float>& yaws, const std::vector<float>& hfovs) {
  // Both lists must have the same length, since hfovs is indexed by the position in yaws without a
  // check. Tilt and translation lists stay empty and their switches off.
  OptimizerParams p;
  p.image_count = static_cast<int32_t>(yaws.size());
  p.image_type = 3;
  for (size_t i = 0; i < yaws.size(); ++i) {
    p.image_widths.push_back(1000);
    p.image_heights.push_back(750);
    p.res_yaw.push_back(yaws[i]);
    p.res_hfov.push_back(hfovs[i]);
    for (auto* l : {&p.res_pitch, &p.res_roll, &p.res_a, &p.res_b, &p.res_c, &p.res_d, &p.res_e})
      l->push_back(0.f);
  }
  return p;
}

TEST(FillImageParams, FromTheResultSet) {
  OptimizerParams p = Filled(2);
  p.crop_x0 = 5;
  p.crop_r = 9;
  ImageParams a, b;
  // The second argument is the lens type to use and overrides the set's own image_type, which is 3
  // here.
  p.FillImageParams(1, 0, a);
  EXPECT_EQ(a.type, 0);
  EXPECT_EQ(a.radial_count, 4);
  EXPECT_NEAR(a.radial[0], 1.0 - (0.01 - 0.02 + 0.03), 1e-7);  // float inputs
  // The coefficients c, b and a follow in ascending order of power, the reverse of their names.
  // The first one makes the four sum to 1: 0.98 + 0.03 - 0.02 + 0.01.
  EXPECT_EQ(a.radial[1], 0.03f);
  EXPECT_EQ(a.radial[2], -0.02f);
  EXPECT_EQ(a.radial[3], 0.01f);
  EXPECT_EQ(a.shift_x, 3.0);
  EXPECT_EQ(a.yaw, 10.0);
  EXPECT_EQ(a.width, 1001u);
  EXPECT_EQ(a.height, 751u);
  // The centre here is (size + 1) / 2, so 1002 / 2 = 501 and 752 / 2 = 376. WriteBackResults uses
  // (size - 1) / 2 instead, and the two must not be mixed.
  EXPECT_EQ(a.circle_cx, 501.0);
  EXPECT_EQ(a.circle_cy, 376.0);
  EXPECT_EQ(a.circle_radius2, 375.5 * 375.5);
  EXPECT_EQ(a.crop_x0, 5);
  EXPECT_EQ(a.crop_r, 9);
  p.FillImageParams(1, 3, b);
  EXPECT_EQ(b.crop_x0, 0) << "only circle lenses take the crop block";
}

TEST(CentreYaws, UnwrapsASetAcrossTheBackAndCentres) {
  // Averaging the raw values would give (170 - 175 + 178) / 3 = 57.7, a direction none of the
  // images faces. Taking -175 as 185 first keeps the three neighbours together.
  OptimizerParams p = RingSet({170.f, -175.f, 178.f}, {40.f, 40.f, 40.f});
  p.CentreYaws();
  // 170, 185, 178 minus their mean 177.667.
  EXPECT_NEAR(p.res_yaw[0], -7.667, 1e-3);
  EXPECT_NEAR(p.res_yaw[1], 7.333, 1e-3);
  EXPECT_NEAR(p.res_yaw[2], 0.333, 1e-3);

  OptimizerParams q = RingSet({-10.f, 10.f, 400.f}, {40.f, 40.f, 40.f});
  q.CentreYaws();  // 400 wraps to 40; an image sits across 0, so nothing unwraps
  // The mean of -10, 10 and 40 is 40 / 3, or about 13.33, so the yaws become -23.33, -3.33 and
  // 26.67.
  EXPECT_NEAR(q.res_yaw[0], -10.f - 40.f / 3, 1e-4);
  EXPECT_NEAR(q.res_yaw[2], 40.f - 40.f / 3, 1e-4);
}

TEST(SphericalRange, PartialBoxIsCentredOnTheMiddle) {
  // Boxes -80..-20, -30..30 and 30..70 degrees of yaw: 100..250 on the degree panorama, with
  // an image across yaw 0 so that centring leaves the yaws (mean 0) alone. m = -5 then puts
  // the whole at 105..255.
  OptimizerParams p = RingSet({0.f, -50.f, 50.f}, {60.f, 60.f, 40.f});
  p.CentreSphericalRange();
  // Grid-sampled box edges and the circle-centre convention move them by ~0.4 degrees.
  EXPECT_NEAR(p.sph_pano_hfov_left, 105.0, 0.5);
  EXPECT_NEAR(p.sph_pano_hfov_right, 255.0, 0.5);
  EXPECT_NEAR((p.sph_pano_hfov_left + p.sph_pano_hfov_right) / 2, 180.0, 1e-4);  // float m
  EXPECT_NEAR(p.sph_roi_hfov, 150.0, 0.5);
  // The images move along with the box. Its middle was (100 + 250) / 2 = 175, so reaching 180
  // takes 5 degrees: yaw 0 becomes 5 and -50 becomes -45.
  EXPECT_NEAR(p.res_yaw[0], 5.0, 0.5);
  EXPECT_NEAR(p.res_yaw[1], -45.0, 0.5);
  EXPECT_NEAR(p.res_yaw[2] - p.res_yaw[0], 50.0, 1e-4);
  // A level 1000 x 750 frame with a 60-degree width is about 47 degrees tall, so neither pole is
  // reached.
  EXPECT_GT(p.sph_pano_vfov_top, 0.0);
  EXPECT_LT(p.sph_pano_vfov_bottom, 180.0);
}

TEST(SphericalRange, FullCircleStoresWidth360AndReanchorsOnImageZero) {
  std::vector<float> yaws;
  for (int i = 0; i < 12; ++i) yaws.push_back(30.f * i);
  // Steps of 30 degrees with 40-degree images leave a 10-degree overlap between neighbours, also
  // from the last image back to the first, so no gap remains.
  OptimizerParams p = RingSet(yaws, std::vector<float>(12, 40.f));
  p.CentreSphericalRange();
  EXPECT_EQ(p.sph_pano_hfov_left, 0.0);
  EXPECT_EQ(p.sph_pano_hfov_right, 360.0);
  EXPECT_EQ(p.sph_roi_hfov, 360.0);
  // In a closed ring the starting direction is free, so image 0 is put at exactly 0 and the others
  // keep their distance from it.
  EXPECT_EQ(p.res_yaw[0], 0.f);
  EXPECT_NEAR(p.res_yaw[1], 30.f, 1e-4);
}

TEST(SphericalRange, TwoImagesAreNotReanchored) {
  OptimizerParams p = RingSet({0.f, 180.f}, {200.f, 200.f});
  p.image_type = 2;  // equidistant frames of 200 degrees overlap on both sides
  // Repeats the first two stages on a copy, in the order in which they apply: the seam shift is
  // worked out from yaws that are already centred. With two images that shift is the last change,
  // and image 0 is not pulled back to 0.
  OptimizerParams expected = p;
  expected.CentreYaws();
  const double s = expected.ComputeSeamGapShift();
  p.CentreSphericalRange();
  EXPECT_EQ(p.sph_roi_hfov, 360.0);
  EXPECT_NEAR(p.res_yaw[0], expected.res_yaw[0] + s, 1e-4);
  EXPECT_NEAR(p.res_yaw[1], expected.res_yaw[1] + s, 1e-4);
}

TEST(SeamGapShift, ZeroWhenNothingCrossesTheSeam) {
  OptimizerParams p = RingSet({-30.f, 0.f, 30.f}, {40.f, 40.f, 40.f});
  // Coverage runs from -50 to 50 degrees, far from the seam at 180. The exact 0.0 matters, as
  // SeamGap takes any other value to mean that a shift is needed.
  EXPECT_EQ(p.ComputeSeamGapShift(), 0.0);
  const std::vector<float> before = p.res_yaw;
  p.CentreSphericalRange();
  // Only the centring of step 4 moves them, all by the same amount.
  EXPECT_NEAR(p.res_yaw[1] - p.res_yaw[0], before[1] - before[0], 1e-4);
}

// A dense run of images on one side and a sparse one on the other: centring on the mean
// leaves the 50-degree gap away from the seam, on the side given by `mirror`.
struct UnevenCase {
  const char* name;
  bool mirror;
};
// GoogleTest finds this overload by the argument's type and uses it in failure messages; without
// it the struct would be printed as raw bytes.
void PrintTo(const UnevenCase& c, std::ostream* os) { *os << c.name; }

class SeamGap : public ::testing::TestWithParam<UnevenCase> {};

TEST_P(SeamGap, GapEndsUpAtTheSeam) {
  std::vector<float> yaws = {0, 10, 20, 30, 40, 50, 60, 100, 140, 180, 220, 260};
  // Negating the yaws turns the coverage of -25..285 into -285..25, so the gap moves from 285..335
  // to 25..75 and both sides of the shift search are exercised.
  if (GetParam().mirror)
    for (float& y : yaws) y = -y;
  OptimizerParams p = RingSet(yaws, std::vector<float>(yaws.size(), 50.f));
  OptimizerParams centred = p;
  centred.CentreYaws();
  // Checks the premise of the case: if centring alone kept the set off the seam, the checks below
  // would pass without any shift being tested.
  EXPECT_NE(centred.ComputeSeamGapShift(), 0.0) << "the centred set reaches over the seam";
  p.CentreSphericalRange();
  // Coverage -25..285 degrees: 310 wide, its gap brought to the seam, the box centred.
  EXPECT_NEAR(p.sph_roi_hfov, 310.0, 2.0);
  EXPECT_GT(p.sph_pano_hfov_left, 0.0);
  EXPECT_LT(p.sph_pano_hfov_right, 360.0);
  // A 310-degree box centred on 180 leaves (360 - 310) / 2 = 25 degrees at each end, so it runs
  // from about 25 to 335.
  EXPECT_NEAR(p.sph_pano_hfov_left + p.sph_pano_hfov_right, 360.0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(BothSides, SeamGap,
                         ::testing::Values(UnevenCase{"GapRightOfTheSeam", false},
                                           UnevenCase{"GapLeftOfTheSeam", true}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ComputeSphericalPanoRange, StoresTheRangeWithoutMovingYaws) {
  OptimizerParams p = RingSet({0.f, -50.f, 50.f}, {60.f, 60.f, 40.f});
  ComputeSphericalPanoRange(p);
  EXPECT_EQ(p.res_yaw[0], 0.f);
  EXPECT_EQ(p.res_yaw[1], -50.f);
  // Positions on the degree panorama are yaw + 180, so the outer edges at -80 and 70 become 100
  // and 250. CentreSphericalRange turns the same set into 105..255 because it also moves the
  // images.
  EXPECT_NEAR(p.sph_pano_hfov_left, 100.0, 0.5);
  EXPECT_NEAR(p.sph_pano_hfov_right, 250.0, 0.5);
  EXPECT_NEAR(p.sph_roi_hfov, 150.0, 0.5);
}

}  // namespace
