// The second-generation video engine on synthetic rigs and PoCL: with the first generation's
// seam masks it renders the first generation's panorama, with its own seams it renders the
// world, a changed camera is re-projected alone without a new OpenCL environment, single
// cameras, host layers and their seam masks come out right, and what it cannot render is
// refused; its four device steps run exactly the kernels they should.
#include "render/video2/multiband_video_engine2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <vigra/basicimage.hxx>

#include "render/director/pano_director.h"
#include "render/video/multiband_video_engine.h"
#include "tests/render/video/video_engine_fixture.h"

namespace {

using zedadudazev::PanoRender::GPUVideoPanorama_8bit_EngineImpls;
using zedadudazev::PanoRender::GPUVideoPanorama_8bit_EngineImpls2;
using zedadudazev::PanoRender::SphereCropRecord;
using namespace VQ::Test::Video;
using Bytes = std::vector<unsigned char>;
using Pointers = std::vector<const unsigned char*>;

class MultiBandVideo2 : public VideoEngineTest {
 protected:
  // Records, output and frames of `rig`, with the seams planned by the engine (null masks) or
  // given; then Apply. False (console in the failure) when a step fails.
  bool Setup(GPUVideoPanorama_8bit_EngineImpls2& e, Rig& rig, const Pointers* masks = nullptr,
             int mw = 0, int mh = 0) {
    bool ok = false;
    const std::string out = VQ::Test::CaptureStdout([&] {
      ok = e.SetRenderParams(rig.params) && e.SetOutputParams(rig.output) &&
           e.SetFrames(rig.FramePointers(), rig.params[0].Width, rig.params[0].Height, true) &&
           (!masks || e.SetSeamMasks(*masks, mw, mh)) && e.Apply();
    });
    EXPECT_TRUE(ok) << out;
    return ok;
  }
  bool Apply(GPUVideoPanorama_8bit_EngineImpls2& e, std::string* console = nullptr) {
    bool ok = false;
    const std::string out = VQ::Test::CaptureStdout([&] { ok = e.Apply(); });
    if (console) *console = out;
    return ok;
  }
  // One render call into a W x H panorama; `ok` receives its result.
  template <class Call>
  Panorama Out(int width, int height, bool& ok, Call call) {
    Panorama p;
    p.width = width;
    p.height = height;
    p.rgba.assign(std::size_t(width) * height * 4, 0);
    VQ::Test::CaptureStdout([&] { ok = call(p.rgba.data()); });
    return p;
  }
};

// The still-image director's working seam masks of the rig, which the first generation uploads.
std::vector<Bytes> FirstGenerationMasks(Rig& rig, int& w, int& h) {
  std::vector<Bytes> masks;
  VQ::Test::CaptureStdout([&] {
    RenderImage8 pano;
    PanoDirector<vigra::UInt8> d(&rig.photos, &rig.params, &pano, &rig.output, nullptr, nullptr,
                                 -1, nullptr, nullptr);
    if (!d.Initialize()) return;
    d.GetZoomedMaskSize(w, h);
    for (std::size_t i = 0; i < rig.params.size(); ++i) {
      vigra::BasicImage<vigra::UInt8> m(w, h);
      m.init(0);
      d.GetZoomedSeamMask(int(i), m);
      masks.emplace_back(m.data(), m.data() + std::size_t(w) * h);
    }
  });
  return masks;
}

Pointers PointersOf(const std::vector<Bytes>& list) {
  Pointers p;
  for (const Bytes& b : list) p.push_back(b.data());
  return p;
}

TEST_F(MultiBandVideo2, RendersLikeTheFirstGenerationAndRedoesOnlyWhatChanged) {
  auto rig = MakeRig({});
  const int W = 1024, H = 512;
  GPUVideoPanorama_8bit_EngineImpls first(rig->Inputs(), Options());
  ASSERT_TRUE(Init(first));
  const Panorama want = Render(first, *rig, W, H);
  int mw = 0, mh = 0;
  const std::vector<Bytes> firstMasks = FirstGenerationMasks(*rig, mw, mh);
  ASSERT_EQ(firstMasks.size(), 4u);
  ASSERT_EQ(mw, 800);

  // The first generation's seams: the same kernels over the same masks.
  GPUVideoPanorama_8bit_EngineImpls2 e(&device_);
  const Pointers given = PointersOf(firstMasks);
  ASSERT_TRUE(Setup(e, *rig, &given, mw, mh));
  EXPECT_EQ(e.director().seamPlans(), 0) << "the given masks stand in for the seams";
  bool ok = false;
  const Panorama same = Out(W, H, ok, [&](unsigned char* o) { return e.RenderFrame(o); });
  ASSERT_TRUE(ok);
  const Difference d = Compare(same, want, 1);
  EXPECT_GT(d.compared, long(W) * H / 3);
  EXPECT_EQ(d.coverageDiffers, 0);
  EXPECT_LE(d.worst, 1);
  EXPECT_EQ(e.environmentBuilds(), 1);

  // Its own seams, from the frames: the world the cameras saw.
  ASSERT_TRUE(e.SetFrames(rig->FramePointers(), 400, 300, true));
  std::string console;
  ASSERT_TRUE(Apply(e, &console)) << console;
  EXPECT_NE(console.find("[SMART SEAM] cost"), std::string::npos) << console;
  EXPECT_EQ(e.director().workingProjections(), 4);
  const Panorama own = Out(W, H, ok, [&](unsigned char* o) { return e.RenderFrame(o); });
  ASSERT_TRUE(ok);
  long covered = 0;
  EXPECT_GE(WorldPsnr(own, covered), 30.0);
  EXPECT_GT(covered, long(W) * H / 3);
  EXPECT_EQ(e.environmentBuilds(), 1) << "new seams reuse the OpenCL state";

  // One camera turned a little: that camera alone is rebuilt and re-projected, on the same
  // OpenCL state; a render before the Apply is refused.
  const long infos = e.director().infoUpdates(), projections = e.director().workingProjections();
  ImageRenderParams moved = rig->params[2];
  moved.Yaw += 3;
  ASSERT_TRUE(e.SetRenderParamsAt(moved, 2));
  Out(W, H, ok, [&](unsigned char* o) { return e.RenderFrame(o); });
  EXPECT_FALSE(ok) << "the change is not applied yet";
  ASSERT_TRUE(Apply(e, &console)) << console;
  EXPECT_EQ(e.director().infoUpdates(), infos + 1);
  EXPECT_EQ(e.director().workingProjections(), projections + 1);
  EXPECT_NE(console.find("update img_2's Info"), std::string::npos);
  EXPECT_EQ(console.find("update img_1's Info"), std::string::npos);
  EXPECT_EQ(e.environmentBuilds(), 1);
  Out(W, H, ok, [&](unsigned char* o) { return e.RenderFrame(o); });
  EXPECT_TRUE(ok);
  ASSERT_TRUE(e.SetRenderParamsAt(rig->params[2], 2));
  ASSERT_TRUE(Apply(e));

  // Single cameras: each is its projection alone, the world where it reaches.
  std::vector<Panorama> layers;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    layers.push_back(Out(W, H, ok, [&](unsigned char* o) { return e.RenderSingleImage(i, o); }));
    ASSERT_TRUE(ok);
    long c = 0;
    EXPECT_GE(WorldPsnr(layers.back(), c), 30.0);
    EXPECT_GT(c, long(W) * H / 12);
    EXPECT_LT(c, long(W) * H / 2);
  }
  Out(W, H, ok, [&](unsigned char* o) { return e.RenderSingleImage(4, o); });
  EXPECT_FALSE(ok);

  // The host's layers with the engine's seam masks blend into the frame's panorama; the masks
  // are resized on the host here and on the device there, which moves the seams' edges only.
  const Panorama frame = Out(W, H, ok, [&](unsigned char* o) { return e.RenderFrame(o); });
  ASSERT_TRUE(ok);
  std::vector<Bytes> masks;
  ASSERT_TRUE(e.GetSeamMasks(masks, W, H));
  ASSERT_EQ(masks.size(), 4u);
  Pointers layerPtrs;
  for (const Panorama& l : layers) layerPtrs.push_back(l.rgba.data());
  const Panorama blended =
      Out(W, H, ok, [&](unsigned char* o) { return e.BlendLayers(layerPtrs, PointersOf(masks), o); });
  ASSERT_TRUE(ok);
  const Difference b = Compare(blended, frame, 1);
  EXPECT_EQ(b.coverageDiffers, 0);
  EXPECT_GE(b.withinShare(), 0.999) << "worst " << b.worst << " mean " << b.mean;
  Pointers three = layerPtrs;
  three.pop_back();
  Out(W, H, ok, [&](unsigned char* o) { return e.BlendLayers(three, PointersOf(masks), o); });
  EXPECT_FALSE(ok) << "one layer per camera";

  // Seam masks of the layers: every covered pixel belongs to one layer.
  std::vector<Bytes> seams;
  VQ::Test::CaptureStdout([&] { ok = e.ComputeSeamMasks(layerPtrs, seams); });
  ASSERT_TRUE(ok);
  ASSERT_EQ(seams.size(), 4u);
  long coveredPixels = 0, once = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      bool cover = false;
      int claims = 0;
      for (int i = 0; i < 4; ++i) {
        cover = cover || layers[i].at(x, y, 3) == 255;
        claims += seams[i][std::size_t(y) * W + x] >= 128;
      }
      coveredPixels += cover;
      once += cover && claims == 1;
    }
  EXPECT_GE(once, coveredPixels * 99 / 100);
  std::vector<Bytes> wrongCount(3);
  VQ::Test::CaptureStdout([&] { ok = e.ComputeSeamMasks(layerPtrs, wrongCount); });
  EXPECT_FALSE(ok) << "the list must be empty or hold one per layer";
  EXPECT_FALSE(e.ComputeSeamMasks({layerPtrs[0]}, seams)) << "one layer";

  // A new output description builds the OpenCL state anew.
  ASSERT_TRUE(e.SetOutputParams(rig->output));
  ASSERT_TRUE(Apply(e));
  EXPECT_EQ(e.environmentBuilds(), 2);
}

// Six cameras with the engine's own seams leave a few covered pixels to no resized seam mask:
// each goes to a camera that covers it, so the coverage is the whole-image executor's exactly
// (whose seams are its own: who blends a pixel does not change whether it is covered), in every
// frame, and after a new Apply too.
TEST_F(MultiBandVideo2, EveryCoveredPixelIsBlendedAsInTheWholeImageExecutor) {
  RigSpec spec;
  spec.cameras = 6;
  auto rig = MakeRig(spec);
  const int W = 1024, H = 512;
  const Panorama still = GpuWholeRender(*rig, &device_);
  ASSERT_FALSE(still.rgba.empty());
  GPUVideoPanorama_8bit_EngineImpls2 e(&device_);
  ASSERT_TRUE(Setup(e, *rig));
  bool ok = false;
  const Panorama got = Out(W, H, ok, [&](unsigned char* o) { return e.RenderFrame(o); });
  ASSERT_TRUE(ok);
  EXPECT_GT(e.handedOverPixels(), 0) << "the rig leaves pixels to hand over";
  const Difference d = Compare(got, still, 255);
  EXPECT_GT(d.compared, long(W) * H / 3);
  EXPECT_EQ(d.coverageDiffers, 0);
  long covered = 0;
  EXPECT_GE(WorldPsnr(got, covered), 30.0);
  EXPECT_TRUE(Out(W, H, ok, [&](unsigned char* o) { return e.RenderFrame(o); }).rgba == got.rgba);

  ImageRenderParams moved = rig->params[3];
  moved.Yaw += 2;
  ASSERT_TRUE(e.SetRenderParamsAt(moved, 3));
  ASSERT_TRUE(Apply(e));
  rig->params[3] = moved;
  const Panorama turned = GpuWholeRender(*rig, &device_);
  const Panorama again = Out(W, H, ok, [&](unsigned char* o) { return e.RenderFrame(o); });
  ASSERT_TRUE(ok);
  EXPECT_EQ(Compare(again, turned, 255).coverageDiffers, 0);
}

TEST_F(MultiBandVideo2, RefusesWhatItCannotRenderAndRunsItsOwnDeviceSteps) {
  bool ok = true;
  {
    // No output description: Apply builds nothing, and nothing renders.
    auto rig = MakeRig({});
    GPUVideoPanorama_8bit_EngineImpls2 e(&device_);
    ASSERT_TRUE(e.SetRenderParams(rig->params));
    ASSERT_TRUE(e.SetFrames(rig->FramePointers(), 0, 0, true));
    ASSERT_TRUE(Apply(e));
    EXPECT_FALSE(e.deviceReady());
    Out(1024, 512, ok, [&](unsigned char* o) { return e.RenderFrame(o); });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(e.SetSphereCropRecord(nullptr));
    SphereCropRecord s;
    s.radius = 100;
    ASSERT_TRUE(e.SetSphereCropRecord(&s));
    s.radius = 120;
    ASSERT_TRUE(e.SetSphereCropRecord(&s));
    EXPECT_EQ(e.sphereRecord()->radius, 120.0f) << "a later record replaces the first";
  }
  {
    // One camera: its projection is the output, and there is nothing to blend.
    RigSpec spec;
    spec.cameras = 1;
    auto rig = MakeRig(spec);
    GPUVideoPanorama_8bit_EngineImpls first(rig->Inputs(), Options());
    ASSERT_TRUE(Init(first));
    const Panorama want = Render(first, *rig, 1024, 512);
    GPUVideoPanorama_8bit_EngineImpls2 e(&device_);
    ASSERT_TRUE(Setup(e, *rig));
    const Panorama got = Out(1024, 512, ok, [&](unsigned char* o) { return e.RenderFrame(o); });
    ASSERT_TRUE(ok);
    const Difference d = Compare(got, want, 1);
    EXPECT_GT(d.compared, 50000);
    EXPECT_EQ(d.coverageDiffers, 0);
    EXPECT_LE(d.worst, 1);
    EXPECT_EQ(e.deviceBytes(), 400u * 300 * 4 + 104 + 1024u * 512 * 5);
    const Pointers one = {got.rgba.data()};
    const Bytes mask(1024u * 512, 255);
    Out(1024, 512, ok,
        [&](unsigned char* o) { return e.BlendLayers(one, Pointers{mask.data()}, o); });
    EXPECT_FALSE(ok) << "one camera has no blend buffers";
  }

  {
    // Circular-fisheye cameras as raw 640 x 480 frames with their circle at (320, 240): the
    // engine cuts each into its 480 x 480 square, for its seams and on the device, and renders
    // what the pre-cut squares render.
    auto rig = std::make_unique<Rig>();
    for (double yaw : {-90.0, 90.0}) {
      VQ::Test::SceneCamera cam;
      cam.lens = 0;
      cam.width = cam.height = 480;
      cam.hfov = 190;
      cam.yaw = yaw;
      rig->Add(cam);
    }
    rig->output = MakeRig({})->output;
    std::vector<Bytes> raw;
    for (const Rgba& square : rig->frames) {
      Bytes r(640u * 480 * 4, 0);
      for (int y = 0; y < 480; ++y)
        std::copy_n(square.data() + std::size_t(y) * 480 * 4, 480 * 4,
                    r.data() + (std::size_t(y) * 640 + 80) * 4);
      raw.push_back(std::move(r));
    }
    GPUVideoPanorama_8bit_EngineImpls2 plain(&device_);
    ASSERT_TRUE(Setup(plain, *rig));
    const Panorama want =
        Out(1024, 512, ok, [&](unsigned char* o) { return plain.RenderFrame(o); });
    ASSERT_TRUE(ok);
    SphereCropRecord s;
    s.srcWidth = 640;
    s.srcHeight = 480;
    s.centerX = 320;
    s.centerY = 240;
    s.radius = 240;
    GPUVideoPanorama_8bit_EngineImpls2 cut(&device_);
    ASSERT_TRUE(cut.SetSphereCropRecord(&s));
    rig->frames.assign(raw.begin(), raw.end());
    ASSERT_TRUE(Setup(cut, *rig));
    EXPECT_EQ(cut.sphereRecord()->offsetX, 80);
    EXPECT_TRUE(cut.director().sphereMode());
    const Panorama got = Out(1024, 512, ok, [&](unsigned char* o) { return cut.RenderFrame(o); });
    ASSERT_TRUE(ok);
    EXPECT_TRUE(got.rgba == want.rgba);
    // A square of another size than the cameras' is refused at Apply.
    s.radius = 250;
    ASSERT_TRUE(cut.SetSphereCropRecord(&s));
    std::string console;
    EXPECT_FALSE(Apply(cut, &console));
    EXPECT_NE(console.find("the sphere record cuts 500 x 500"), std::string::npos) << console;
    Out(1024, 512, ok, [&](unsigned char* o) { return cut.RenderFrame(o); });
    EXPECT_FALSE(ok);
  }

  // A crop of the left 400 columns, which camera 2 (yaw 45) does not reach; seams given.
  RigSpec spec;
  spec.cropLeft = 0;
  spec.cropTop = 0;
  spec.cropRight = 400;
  spec.cropBottom = 512;
  auto rig = MakeRig(spec);
  std::vector<Bytes> masks(4, Bytes(400u * 512, 0));
  for (int i = 0; i < 4; ++i)
    for (int y = 0; y < 512; ++y) std::fill_n(masks[i].data() + y * 400 + i * 100, 100, 255);
  const Pointers given = PointersOf(masks);
  GPUVideoPanorama_8bit_EngineImpls2 e(&device_);
  ASSERT_TRUE(Setup(e, *rig, &given, 400, 512));
  const Panorama seen =
      Out(400, 512, ok, [&](unsigned char* o) { return e.RenderSingleImage(1, o); });
  ASSERT_TRUE(ok);
  EXPECT_TRUE(std::any_of(seen.rgba.begin(), seen.rgba.end(), [](unsigned char v) { return v; }));
  const Panorama unseen =
      Out(400, 512, ok, [&](unsigned char* o) { return e.RenderSingleImage(2, o); });
  ASSERT_TRUE(ok);
  EXPECT_TRUE(std::all_of(unseen.rgba.begin(), unseen.rgba.end(),
                          [](unsigned char v) { return v == 0; }))
      << "outside the crop: black and transparent, not the camera before";
  Out(400, 512, ok, [&](unsigned char* o) { return e.RenderFrame(o); });
  EXPECT_TRUE(ok) << "a camera outside the crop does not fail the frame";
  Out(400, 512, ok, [&](unsigned char* o) { return e.RenderSingleImage(-1, o); });
  EXPECT_FALSE(ok);

  // The four device steps, counted in kernel runs.
  const VQ::Video::VideoPyramid& p = e.pyramid();
  std::vector<cl_mem> levels;
  std::vector<int> widths, heights;
  for (int k = 0; k < p.count(); ++k) {
    levels.push_back(p.levels[std::size_t(k)].get());
    widths.push_back(p.width(k));
    heights.push_back(p.height(k));
  }
  ASSERT_GE(levels.size(), 3u);
  auto runs = [] { return OCLGPUBaseItem::EnqueueCount(); };
  std::uint64_t before = runs();
  EXPECT_TRUE(e.ReconstructPyramid(levels.data(), e.projectedImageBuffer(), 400,
                                   e.roiMaskBuffer(), 1, widths.data(), heights.data(), false));
  EXPECT_TRUE(e.ReconstructPyramid(levels.data(), e.projectedImageBuffer(), 400,
                                   e.roiMaskBuffer(), 0, widths.data(), heights.data(), false));
  EXPECT_EQ(runs(), before) << "fewer than two levels: nothing to run";
  EXPECT_TRUE(e.ReconstructPyramid(levels.data(), e.projectedImageBuffer(), 400,
                                   e.roiMaskBuffer(), 3, widths.data(), heights.data(), true));
  EXPECT_EQ(runs(), before + 2) << "levels 1 and 0";
  EXPECT_TRUE(e.ReconstructLevel(levels[1], levels[0], e.projectedImageBuffer(), e.roiMaskBuffer(),
                                 widths[1], widths[0], 400, widths[1], heights[1], widths[0],
                                 heights[0], 0, false));
  EXPECT_EQ(runs(), before + 3);

  const Bytes small(40u * 20, 255);
  before = runs();
  VQ::Test::CaptureStdout([&] {
    EXPECT_FALSE(e.UploadAndResizeMask(small.data(), nullptr, e.blendMaskBuffer(), 40, 20, 400,
                                       512));
    EXPECT_FALSE(e.UploadAndResizeMask(nullptr, e.workingMaskBuffer(), e.blendMaskBuffer(), 40,
                                       20, 400, 512));
  });
  EXPECT_EQ(runs(), before) << "a failed upload runs nothing";
  EXPECT_TRUE(e.UploadAndResizeMask(small.data(), e.workingMaskBuffer(), e.blendMaskBuffer(), 40,
                                    20, 400, 512));
  EXPECT_TRUE(e.ResizeMask(e.workingMaskBuffer(), e.blendMaskBuffer(), 40, 20, 400, 512));
  EXPECT_EQ(runs(), before + 2);
  Bytes stretched(400u * 512);
  ASSERT_EQ(clEnqueueReadBuffer(e.core().env->GetCommandQueue(0), e.blendMaskBuffer(), CL_TRUE, 0,
                                stretched.size(), stretched.data(), 0, nullptr, nullptr),
            CL_SUCCESS);
  EXPECT_TRUE(std::all_of(stretched.begin(), stretched.end(), [](unsigned char v) {
    return v == 255;
  })) << "the full working mask stretched over the crop";
}

}  // namespace
