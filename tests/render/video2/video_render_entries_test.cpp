// The video render entries over recording engines: the second generation pushes nothing
// without output, size or records, then all records and the output once and afterwards only
// what changed, repeats a failed push whole, fills cylinders from the vertical range, keeps
// the weak-blend camera once; the first generation forwards and writes the gains back once.
#include "render/video2/video_render_entries.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/stdout_capture.h"

namespace {

using zedadudazev::createPano::GPUVideoPanorama_8bit_RenderImpls;
using zedadudazev::createPano::GPUVideoPanorama_8bit_RenderImpls2;
using zedadudazev::PanoRender::GPUVideoPanorama_8bit_Engine;
using zedadudazev::PanoRender::GPUVideoPanorama_8bit_Engine2;
using zedadudazev::PanoRender::SphereCropRecord;
using VQ::Test::CaptureStdout;
using Strings = std::vector<std::string>;

// What the engine was asked, in order; it outlives the engine the wrapper deletes.
struct Calls {
  Strings names;
  std::vector<std::vector<ImageRenderParams>> recordSets;
  // Holds a copy of the record next to its camera index, because the engine gets the record by
  // reference and the tests look at it after the call has returned.
  std::vector<std::pair<int, ImageRenderParams>> recordsAt;
  std::vector<PanoOutputParams> outputs;
  int failApply = 0;  // that many Applys fail
  bool answer = true;
  // Empties the logs only. failApply and answer keep their values, so a test may set answer to
  // false and clear in either order before the next Update.
  void Clear() {
    names.clear();
    recordSets.clear();
    recordsAt.clear();
    outputs.clear();
  }
};

// Renders nothing and logs each call in Calls. The setters whose data the tests inspect copy it
// before calling Note, so the data is kept even when the call is then refused.
class RecordingEngine2 : public GPUVideoPanorama_8bit_Engine2 {
 public:
  explicit RecordingEngine2(Calls* calls) : c_(calls) {}
  bool SetSphereCropRecord(const SphereCropRecord*) override { return Note("SetSphereCropRecord"); }
  bool SetRenderParams(const std::vector<ImageRenderParams>& records) override {
    c_->recordSets.push_back(records);
    return Note("SetRenderParams");
  }
  bool SetRenderParamsAt(const ImageRenderParams& record, int index) override {
    c_->recordsAt.emplace_back(index, record);
    return Note("SetRenderParamsAt");
  }
  bool RotateImage(const float*, int) override { return Note("RotateImage"); }
  bool RotatePanorama(const float*) override { return Note("RotatePanorama"); }
  bool SetOutputParams(const PanoOutputParams& output) override {
    c_->outputs.push_back(output);
    return Note("SetOutputParams");
  }
  bool SetSeamMasks(const std::vector<const unsigned char*>&, int, int) override {
    return Note("SetSeamMasks");
  }
  bool GetSeamMasks(std::vector<Bytes>&, int, int) override { return Note("GetSeamMasks"); }
  bool SetFrames(const std::vector<const unsigned char*>&, int, int, bool) override {
    return Note("SetFrames");
  }
  bool SetReservedValue1(const int*) override { return Note("SetReservedValue1"); }
  bool SetReservedValue2(const int*) override { return Note("SetReservedValue2"); }
  bool SetReservedValue3(const int*) override { return Note("SetReservedValue3"); }
  bool SetReservedValue4(const int*) override { return Note("SetReservedValue4"); }
  // Ignores answer and fails through its own counter, so a test can let the pushes succeed and
  // only the last step fail. With failApply at 1 the first call returns false and the next one
  // true; both are logged.
  bool Apply() override {
    Note("Apply");
    if (c_->failApply > 0) {
      --c_->failApply;
      return false;
    }
    return true;
  }
  bool BlendLayers(const std::vector<const unsigned char*>&, const std::vector<const unsigned char*>&,
                   unsigned char*) override {
    return Note("BlendLayers");
  }
  bool RenderFrame(unsigned char*) override { return Note("RenderFrame"); }
  bool RenderSingleImage(int, unsigned char*) override { return Note("RenderSingleImage"); }
  bool ComputeSeamMasks(const std::vector<const unsigned char*>&, std::vector<Bytes>&) override {
    return Note("ComputeSeamMasks");
  }

 private:
  // Logs before it answers, so a refused call still appears in names and shows where Update
  // stopped.
  bool Note(const char* name) {
    c_->names.push_back(name);
    return c_->answer;
  }
  Calls* c_;
};

// Three cameras of 640 x 480 with distinct angles, a drum-fisheye lens, gains for each.
OptimizerParams ThreeCameras() {
  OptimizerParams p;
  p.image_count = 3;
  p.image_type = 1;
  for (int i = 0; i < 3; ++i) {
    p.image_widths.push_back(640);
    p.image_heights.push_back(480);
    p.res_yaw.push_back(-120.0f + 120.0f * i);
    p.res_pitch.push_back(float(i));
    p.res_roll.push_back(0.5f * i);
    p.res_hfov.push_back(100.0f + i);
    p.res_a.push_back(0.01f * i);
    p.res_b.push_back(-0.02f);
    p.res_c.push_back(0.03f);
    p.res_d.push_back(1.5f);
    p.res_e.push_back(-2.5f);
    // Only camera 2 has a non-zero tilt, so its Tilt flag must be true and camera 1's false; the
    // tilt scale of 1 must not raise the flag by itself.
    p.res_tilt_x.push_back(i == 2 ? 0.1f : 0.0f);
    p.res_tilt_y.push_back(0);
    p.res_tilt_z.push_back(0);
    p.res_tilt_scale.push_back(1);
    p.res_trans_x.push_back(0);
    p.res_trans_y.push_back(0);
    p.res_trans_z.push_back(0);
    // The channels are filled in the order R, B, G with different steps: camera 1 gets 1.1, 1.2
    // and 1.3, so a record with green and blue swapped fails the comparison.
    p.gain_R.push_back(1.0 + 0.1 * i);
    p.gain_B.push_back(1.0 + 0.2 * i);
    p.gain_G.push_back(1.0 + 0.3 * i);
  }
  p.expos_correct = true;
  p.expos_correct_ref_idx = 2;
  p.sph_roi_hfov = 360;
  p.sph_pano_vfov_top = 0;
  p.sph_pano_vfov_bottom = 180;
  p.blend_mode = 1;
  p.feather_width = 33;
  p.seam_mode = 0;
  p.cpu_reserve_mb = 77;
  p.vc_image = 1;
  return p;
}

// Members are destroyed in reverse order, so render and the engine it owns go before calls. With
// the two swapped, the engine would hold a pointer to an object already destroyed.
struct Entry {
  Calls calls;
  std::unique_ptr<GPUVideoPanorama_8bit_RenderImpls2> render =
      std::make_unique<GPUVideoPanorama_8bit_RenderImpls2>(
          std::make_unique<RecordingEngine2>(&calls));
  bool Update() {
    bool ok = false;
    CaptureStdout([&] { ok = render->Update(); });
    return ok;
  }
};

// params and output say whether the matching setter is called at all. Width and height are read
// only when output is true, so the zeros of BeforeSetOutput play no part.
struct NothingCase {
  const char* name;
  bool params, output;
  int width, height;
};
const NothingCase kNothing[] = {
    {"BeforeSetOutput", true, false, 0, 0},
    {"ZeroWidth", true, true, 0, 1024},
    {"ZeroHeight", true, true, 2048, 0},
    {"BeforeSetOptimizerParams", false, true, 2048, 1024},
};

TEST(VideoRenderEntries2, UpdateWithoutOutputSizeOrRecordsPushesNothing) {
  for (const NothingCase& c : kNothing) {
    SCOPED_TRACE(c.name);
    Entry e;
    if (c.params) e.render->SetOptimizerParams(ThreeCameras());
    if (c.output) e.render->SetOutput(0, c.width, c.height);
    EXPECT_FALSE(e.Update());
    // A false answer alone would not do: the empty log shows that Update gave up before its first
    // engine call.
    EXPECT_TRUE(e.calls.names.empty());
  }
}

// One wrapper goes through four updates, with the log cleared between them so that an expected
// list covers a single Update. The later pushes are small only because the earlier ones succeeded,
// so the steps cannot be reordered.
TEST(VideoRenderEntries2, FirstUpdatePushesEverythingThenOneCameraOnlyItsRecord) {
  Entry e;
  const OptimizerParams p = ThreeCameras();
  ASSERT_TRUE(e.render->SetOptimizerParams(p));
  ASSERT_TRUE(e.render->SetOutput(0, 2048, 1024));
  ASSERT_TRUE(e.Update());
  EXPECT_EQ(e.calls.names, (Strings{"SetRenderParams", "SetOutputParams", "Apply"}));
  ASSERT_EQ(e.calls.recordSets.size(), 1u);
  const std::vector<ImageRenderParams>& r = e.calls.recordSets[0];
  ASSERT_EQ(r.size(), 3u);
  // The expected value is the float from the parameters widened to double. A decimal literal would
  // not match everywhere: 0.01f * 2 widened is not the double 0.02.
  EXPECT_EQ(r[2].Yaw, double(p.res_yaw[2]));
  EXPECT_EQ(r[1].Pitch, double(p.res_pitch[1]));
  EXPECT_EQ(r[2].Hfov, double(p.res_hfov[2]));
  EXPECT_EQ(r[2].Alpha, double(p.res_a[2]));
  EXPECT_EQ(r[0].Shift_Y, double(p.res_e[0]));
  EXPECT_EQ(r[0].Src_Type, 0) << "a drum fisheye renders as a circular one";
  EXPECT_EQ(r[0].Width, 640);
  // The centre lies between pixel centres: (640 - 1) / 2 = 319.5 and (480 - 1) / 2 = 239.5. The
  // radius is half the height without the minus one, 480 / 2 = 240.
  EXPECT_EQ(r[0].Center_X, 319.5);
  EXPECT_EQ(r[0].Center_Y, 239.5);
  EXPECT_EQ(r[0].Radius, 240.0);
  EXPECT_EQ(r[1].gain_R, 1.1);
  EXPECT_EQ(r[1].gain_G, 1.3);
  EXPECT_EQ(r[1].gain_B, 1.2);
  EXPECT_TRUE(r[1].expos_correct);
  EXPECT_EQ(r[1].expos_correct_ref_idx, 2);
  EXPECT_TRUE(r[2].Tilt);
  EXPECT_FALSE(r[1].Tilt);
  EXPECT_FALSE(r[1].Trans);
  EXPECT_FALSE(r[1].B_Use_Mask);
  ASSERT_EQ(e.calls.outputs.size(), 1u);
  const PanoOutputParams& o = e.calls.outputs[0];
  EXPECT_EQ(o.panoType, 0);
  EXPECT_EQ(o.width, 2048);
  EXPECT_EQ(o.height, 1024);
  EXPECT_EQ(o.cropRight, 2048);
  EXPECT_EQ(o.cropBottom, 1024);
  EXPECT_EQ(o.hfov, 360.0f);
  EXPECT_EQ(o.blendMode, 1);
  EXPECT_EQ(o.featherWidth, 33);
  EXPECT_EQ(o.seamMode, 0);
  EXPECT_EQ(o.cpuReserveMB, 77);

  OptimizerParams moved = p;
  moved.res_yaw[1] = 7.0f;
  moved.res_d[1] = 9.0f;
  moved.res_yaw[0] = 55.0f;  // not camera 1's: stays out
  e.calls.Clear();
  // The call receives a whole parameter set but takes over camera 1 only; records() below confirms
  // that camera 0 kept its old yaw.
  ASSERT_TRUE(e.render->SetImageParams(moved, 1));
  ASSERT_TRUE(e.Update());
  EXPECT_EQ(e.calls.names, (Strings{"SetRenderParamsAt", "Apply"}));
  ASSERT_EQ(e.calls.recordsAt.size(), 1u);
  EXPECT_EQ(e.calls.recordsAt[0].first, 1);
  EXPECT_EQ(e.calls.recordsAt[0].second.Yaw, 7.0);
  EXPECT_EQ(e.calls.recordsAt[0].second.Shift_X, 9.0);
  EXPECT_EQ(e.render->records()[0].Yaw, double(p.res_yaw[0]));
  EXPECT_FALSE(e.render->SetImageParams(moved, 3)) << "no camera 3";

  // Nothing changed: the engine only applies.
  e.calls.Clear();
  ASSERT_TRUE(e.Update());
  EXPECT_EQ(e.calls.names, (Strings{"Apply"}));

  // A mask flag that changed is that camera's record pushed again.
  e.calls.Clear();
  // Cameras 0 and 1 keep a false flag, so only camera 2 counts as changed and its record goes out
  // alone instead of the full set.
  ASSERT_TRUE(e.render->SetMaskFlags({0, 0, 1}));
  ASSERT_TRUE(e.Update());
  ASSERT_EQ(e.calls.recordsAt.size(), 1u);
  EXPECT_EQ(e.calls.recordsAt[0].first, 2);
  EXPECT_TRUE(e.calls.recordsAt[0].second.B_Use_Mask);
}

TEST(VideoRenderEntries2, AFailedUpdateKeepsItsChangesAndRepeatsThem) {
  Entry e;
  e.render->SetOptimizerParams(ThreeCameras());
  e.render->SetOutput(2, 1000, 1000);
  // The engine accepts records and output and only Apply fails. The next Update must still send
  // both again, although no setter is called in between.
  e.calls.failApply = 1;
  EXPECT_FALSE(e.Update());
  EXPECT_EQ(e.calls.names, (Strings{"SetRenderParams", "SetOutputParams", "Apply"}));
  e.calls.Clear();
  ASSERT_TRUE(e.Update());
  EXPECT_EQ(e.calls.names, (Strings{"SetRenderParams", "SetOutputParams", "Apply"}));
  EXPECT_EQ(e.calls.outputs[0].panoType, 3) << "type 2: little planet";
  e.calls.Clear();
  ASSERT_TRUE(e.Update());
  EXPECT_EQ(e.calls.names, (Strings{"Apply"}));

  // A refused record stops the push; the next Update repeats it.
  OptimizerParams moved = ThreeCameras();
  moved.res_roll[0] = 3;
  e.render->SetImageParams(moved, 0);
  e.calls.Clear();
  // SetRenderParamsAt now returns false. Apply would be logged if it were reached, so its absence
  // from the list proves that Update stopped at the refusal.
  e.calls.answer = false;
  EXPECT_FALSE(e.Update());
  EXPECT_EQ(e.calls.names, (Strings{"SetRenderParamsAt"}));
  e.calls.answer = true;
  e.calls.Clear();
  ASSERT_TRUE(e.Update());
  EXPECT_EQ(e.calls.names, (Strings{"SetRenderParamsAt", "Apply"}));
}

// Angles are in degrees with the horizon at 90: a top of 30 lies 60 above it and a bottom of 150
// lies 60 below. The fields after width are the expected output.
struct FillCase {
  const char* name;
  int type;
  double top, bottom, fov;  // vertical range from the zenith, horizontal field of view
  int width;
  int panoType, height, cropTop, cropBottom;
};
// Cylinders: s = width / F (radians), H = ceil(tan(m) 2 s) with m the larger distance from the
// horizon (at most 80 degrees), the crop rows tan(a) s + H / 2 on each side unless a side
// reaches 80 degrees.
const FillCase kFills[] = {
    // s = 572.958, tan 60 = 1.7320508: H = ceil(1984.79); top int(-992.39 + 992) = 0.
    {"CylinderSixtyEachSide", 1, 30, 150, 360, 3600, 2, 1985, 0, 1984},
    // s = 318.310; the upper side reaches 85: m = 80, H = ceil(3610.48), top 0, bottom
    // int(56.13 + 1805).
    {"CylinderUpperClamped", 1, 5, 100, 180, 1000, 2, 3611, 0, 1861},
    // Lower side at 85: bottom = H; top int(-183.78 + 1805).
    {"CylinderLowerClamped", 1, 60, 175, 360, 2000, 2, 3611, 1621, 3611},
    {"TypeFiveIsASphere", 5, 30, 150, 360, 2000, 0, 1000, 0, 1000},
    {"TypeZeroIsASphere", 0, 30, 150, 360, 2000, 0, 1000, 0, 1000},
    {"TypeTwoIsALittlePlanet", 2, 30, 150, 360, 2000, 3, 1000, 0, 1000},
};

TEST(VideoRenderEntries2, OutputFillFollowsTheRequestedType) {
  for (const FillCase& c : kFills) {
    SCOPED_TRACE(c.name);
    Entry e;
    OptimizerParams p = ThreeCameras();
    p.sph_pano_vfov_top = c.top;
    p.sph_pano_vfov_bottom = c.bottom;
    p.sph_roi_hfov = c.fov;
    e.render->SetOptimizerParams(p);
    // The requested height is 1000 throughout. Spheres and little planets keep it, while a
    // cylinder replaces it with the height computed from its width and angles.
    e.render->SetOutput(c.type, c.width, 1000);
    ASSERT_TRUE(e.Update());
    ASSERT_EQ(e.calls.outputs.size(), 1u);
    const PanoOutputParams& o = e.calls.outputs[0];
    EXPECT_EQ(o.panoType, c.panoType);
    EXPECT_EQ(o.width, c.width);
    EXPECT_EQ(o.height, c.height);
    EXPECT_EQ(o.cropLeft, 0);
    EXPECT_EQ(o.cropRight, c.width);
    EXPECT_EQ(o.cropTop, c.cropTop);
    // With 60 degrees on both sides the row is int(992.39 + 992) = 1984, one less than the height
    // of 1985, because H is rounded up and H / 2 drops the half.
    EXPECT_EQ(o.cropBottom, c.cropBottom);
    EXPECT_EQ(o.hfov, float(c.fov));
    EXPECT_TRUE(o.note.empty());
  }
  Entry e;
  OptimizerParams p = ThreeCameras();
  // The cylinder's scale is width / F, which has no usable value for a zero field of view, so
  // Update must fail before an output reaches the engine.
  p.sph_roi_hfov = 0;
  e.render->SetOptimizerParams(p);
  e.render->SetOutput(1, 1000, 500);
  EXPECT_FALSE(e.Update()) << "a cylinder without a field of view";
  EXPECT_TRUE(e.calls.outputs.empty());
}

TEST(VideoRenderEntries2, TheWeakBlendCameraIsListedOnceAcrossUpdates) {
  Entry e;
  e.render->SetOptimizerParams(ThreeCameras());
  e.render->SetOutput(0, 2048, 1024);
  ASSERT_TRUE(e.Update());
  EXPECT_EQ(e.calls.outputs.back().weakBlendImages, (std::vector<int32_t>{1}));
  OptimizerParams moved = ThreeCameras();
  moved.res_yaw[1] = 3;
  // The moved set still names camera 1 as the weak-blend camera; appending it on each parameter
  // change would give {1, 1}.
  e.render->SetImageParams(moved, 1);
  ASSERT_TRUE(e.Update());
  // Read from the wrapper, since a moved camera pushes only its record and adds nothing to the
  // engine's outputs.
  EXPECT_EQ(e.render->output().weakBlendImages, (std::vector<int32_t>{1}));
  e.render->SetOutput(0, 4096, 2048);
  ASSERT_TRUE(e.Update());
  // Three updates but two output pushes: the first one and the one after the new size.
  ASSERT_EQ(e.calls.outputs.size(), 2u);
  EXPECT_EQ(e.calls.outputs.back().weakBlendImages, (std::vector<int32_t>{1}));
  // A whole new parameter set without a weak-blend camera clears the list.
  OptimizerParams none = ThreeCameras();
  none.vc_image = -1;
  // Replacing the whole set must also push the output again, or back() would still show the list
  // with camera 1.
  e.render->SetOptimizerParams(none);
  ASSERT_TRUE(e.Update());
  EXPECT_TRUE(e.calls.outputs.back().weakBlendImages.empty());
}

TEST(VideoRenderEntries2, GainsCountOnlyWithOnePerCamera) {
  Entry e;
  OptimizerParams p = ThreeCameras();
  // Red now has two gains for three cameras. Green and blue are complete but must fall back to 1.0
  // as well, which shows on cameras 1 and 2, whose given gains differ from 1.0.
  p.gain_R.pop_back();
  e.render->SetOptimizerParams(p);
  e.render->SetOutput(0, 2048, 1024);
  ASSERT_TRUE(e.Update());
  for (const ImageRenderParams& r : e.calls.recordSets[0]) {
    EXPECT_EQ(r.gain_R, 1.0);
    EXPECT_EQ(r.gain_G, 1.0);
    EXPECT_EQ(r.gain_B, 1.0);
  }
}

TEST(VideoRenderEntries2, ForwardersPassTheEngineAnswerThrough) {
  Entry e;
  unsigned char out[4];
  const float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::vector<std::vector<unsigned char>> masks;
  const int v = 3;
  // Both answers are tried so that a forwarder returning a constant fails in one of the rounds.
  for (bool answer : {true, false}) {
    e.calls.Clear();
    e.calls.answer = answer;
    EXPECT_EQ(e.render->RotateImage(rotation, 1), answer);
    EXPECT_EQ(e.render->RotatePanorama(rotation), answer);
    EXPECT_EQ(e.render->SetSphereCropRecord(nullptr), answer);
    EXPECT_EQ(e.render->SetSeamMasks({}, 8, 4), answer);
    EXPECT_EQ(e.render->GetSeamMasks(masks, 8, 4), answer);
    EXPECT_EQ(e.render->SetFrames({}, 8, 4, true), answer);
    EXPECT_EQ(e.render->SetReservedValue1(&v), answer);
    EXPECT_EQ(e.render->SetReservedValue4(&v), answer);
    EXPECT_EQ(e.render->BlendLayers({}, {}, out), answer);
    EXPECT_EQ(e.render->RenderFrame(out), answer);
    EXPECT_EQ(e.render->RenderSingleImage(0, out), answer);
    EXPECT_EQ(e.render->ComputeSeamMasks({}, masks), answer);
    EXPECT_EQ(e.calls.names.size(), 12u);
  }
  // The wrapper's own setters answer true.
  EXPECT_TRUE(e.render->SetOutput(1, 10, 10));
  // The engine's answer is still false from the last round, so a true from these setters cannot
  // have come from it.
  EXPECT_TRUE(e.render->SetMaskFlags({1}));
  // The wrapper is destroyed inside the capture because the message is printed during its
  // destruction.
  const std::string out2 = CaptureStdout([&] { e.render.reset(); });
  EXPECT_NE(out2.find("Delete Video panorama render2 engine2 wrapper obj"), std::string::npos);
}

// ---- First generation ----

class RecordingEngine : public GPUVideoPanorama_8bit_Engine {
 public:
  RecordingEngine(std::vector<ImageRenderParams>& records, Strings* names)
      : records_(records), names_(names) {}
  bool RenderFrame(const std::vector<const unsigned char*>&, unsigned char*) override {
    names_->push_back("RenderFrame");
    return true;
  }
  // The solved gains land in the wrapper's records, as the director writes them.
  bool Initialize() override {
    names_->push_back("Initialize");
    // Camera i gets 1.5 + i, 2.5 + i and 3.5 + i, so the channels of one camera differ and a
    // mixed-up write-back is noticed.
    for (std::size_t i = 0; i < records_.size(); ++i) {
      records_[i].gain_R = 1.5 + double(i);
      records_[i].gain_G = 2.5 + double(i);
      records_[i].gain_B = 3.5 + double(i);
    }
    return true;
  }
  bool Release() override {
    names_->push_back("Release");
    return true;
  }

 private:
  // Refers to the vector handed to the factory, so what Initialize writes is visible to the
  // wrapper. With a copy here the solved gains would never reach host.
  std::vector<ImageRenderParams>& records_;
  Strings* names_;
};

TEST(VideoRenderEntries, FirstGenerationForwardsAndWritesTheGainsBackOnce) {
  OptimizerParams host = ThreeCameras();
  // The gains start empty, so whatever host holds later can only come from the write-back.
  host.gain_R.clear();
  host.gain_G.clear();
  host.gain_B.clear();
  Strings names;
  zedadudazev::PanoRender::PanoRenderProgressListener* progress = nullptr;
  // The factory runs inside the constructor, which is why progress can be checked right
  // afterwards. names is declared before render because the engine logs into it for as long as
  // render lives.
  auto render = std::make_unique<GPUVideoPanorama_8bit_RenderImpls>(
      std::vector<ImageRenderParams>(3), PanoOutputParams(), &host, nullptr,
      [&](std::vector<ImageRenderParams>& records, PanoOutputParams&,
          zedadudazev::PanoRender::PanoRenderProgressListener* p) {
        progress = p;
        return std::make_unique<RecordingEngine>(records, &names);
      });
  EXPECT_NE(progress, nullptr) << "the engine reports through the wrapper's adapter";
  ASSERT_TRUE(render->Initialize());
  EXPECT_TRUE(host.expos_correct_valid) << "the gains are fixed from now on";
  EXPECT_EQ(host.gain_R, (std::vector<double>{1.5, 2.5, 3.5}));
  EXPECT_EQ(host.gain_G, (std::vector<double>{2.5, 3.5, 4.5}));
  EXPECT_EQ(host.gain_B, (std::vector<double>{3.5, 4.5, 5.5}));
  // The engine does run a second time, as names shows below, yet host must keep three gains per
  // channel and not grow to six.
  ASSERT_TRUE(render->Initialize());
  EXPECT_EQ(host.gain_R.size(), 3u) << "the second Initialize appends nothing";
  unsigned char out[4];
  EXPECT_TRUE(render->RenderFrame({}, out));
  EXPECT_TRUE(render->Release());
  EXPECT_EQ(names, (Strings{"Initialize", "Initialize", "RenderFrame", "Release"}));
  const std::string out2 = CaptureStdout([&] { render.reset(); });
  EXPECT_NE(out2.find("Delete Video panorama render engine wrapper obj"), std::string::npos);

  // Without an engine nothing succeeds.
  GPUVideoPanorama_8bit_RenderImpls none({}, PanoOutputParams(), &host, nullptr, nullptr);
  // The null factory leaves the wrapper without an engine, so these calls must answer false
  // instead of going through a null pointer.
  EXPECT_FALSE(none.Initialize());
  EXPECT_FALSE(none.RenderFrame({}, out));
  EXPECT_FALSE(none.Release());
}

}  // namespace
