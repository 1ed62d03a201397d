// CPU layer executors: the whole-image one gives the layered blend of a slow reference, the
// strip-wise one the whole-image one's pixels bit for bit with several strips under a cached-
// image budget far below the layers, and both report progress and stop on cancellation as the
// layered render asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/executors/cpu/layers/cpu_bw_layers_executor.h"
#include "render/executors/cpu/layers/cpu_nb_layers_executor.h"
#include "render/layered/layers_engine.h"
#include "render/pixels/band_resize.h"
#include "support/swap_files.h"
#include "tests/render/support/layers_test_support.h"
#include "tests/render/support/render_fixtures.h"

namespace {

using VigraPanoRender::CachedCPUBWLayersPanoCreationExecutor;
using VigraPanoRender::CachedCPUNBLayersPanoCreationExecutor;
using VQ::Test::MemoryFigures;
using VQ::Test::OpenSwapFiles;
using VQ::Test::Exec::CaptureOutput;
using VQ::Test::Layers::Footprint;
using VQ::Test::Layers::LayersListener;
using VQ::Test::Layers::MemoryCopy;
using VQ::Test::Layers::ReferenceLayerBlend;
using VQ::Test::Layers::SceneLayer;
using VQ::Test::RenderCpu::BudgetScope;
using VQ::Test::RenderCpu::kMiB;
using VQ::Test::RenderCpu::SameImage;
using VQ::Test::RenderCpu::SomeTileEvicted;
using VQ::Test::RenderCpu::ThreadCountScope;

constexpr uint64_t kPlentyOfMemory = 16ull << 30;

// Layers of a w x h panorama with their engine, its mosaic masks computed (or given).
template <class T>
struct LayerJob {
  LayerJob(int w, int h, const std::vector<Footprint>& footprints,
           const std::vector<MaskImageRef<T>>* masks = nullptr) {
    for (std::size_t i = 0; i < footprints.size(); ++i)
      layers.push_back(SceneLayer<T>(w, h, footprints[i], 1.0 + 0.08 * double(i % 3)));
    engine = std::make_unique<LayersPanoRenderEngine<T>>(&layers, &output, masks, nullptr,
                                                         nullptr);
    console = CaptureOutput([&] { ok = engine->Initialize(); });
  }
  std::vector<RenderImage<T>> layers;
  RenderImage<T> output;
  std::unique_ptr<LayersPanoRenderEngine<T>> engine;
  std::string console;
  bool ok = false;
};

// Three layers around the panorama, one reaching over the join, one across the top.
std::vector<Footprint> Ring(int w, int h) {
  return {{-w / 6, w / 2, 0, h - 1}, {w / 3, w - w / 8, h / 10, h - 1}, {0, w - 1, 0, h / 3}};
}

template <class T>
struct Blend {
  bool ok = false;
  std::string console;
  vigra::BasicImage<vigra::RGBValue<T>> image;
  vigra::BasicImage<T> alpha;
  int blockLines = 0;
  bool swapped = false;
  std::size_t openSwapFiles = 0;
};

template <class T>
Blend<T> RunWhole(LayerJob<T>& job, LayersListener* listener = nullptr) {
  Blend<T> b;
  CachedCPUNBLayersPanoCreationExecutor<T> e(job.engine.get(), &job.output.image,
                                             &job.output.alpha, listener);
  b.console = CaptureOutput([&] { b.ok = e.initialize() && e.execute(); });
  b.image = MemoryCopy(job.output.image);
  b.alpha = MemoryCopy(job.output.alpha);
  return b;
}

// blockMB 0 keeps the executor's own 30 MiB.
template <class T>
Blend<T> RunStrips(LayerJob<T>& job, int blockMB = 0, LayersListener* listener = nullptr) {
  Blend<T> b;
  CachedCPUBWLayersPanoCreationExecutor<T> e(job.engine.get(), &job.output.image,
                                             &job.output.alpha, listener);
  EXPECT_EQ(e.BlockMB(), 30);
  if (blockMB > 0) e.SetBlockMB(blockMB);
  b.console = CaptureOutput([&] { b.ok = e.initialize() && e.execute(); });
  b.blockLines = e.BlockLines();
  b.swapped = SomeTileEvicted(e.Pyramid()[0]) || SomeTileEvicted(job.output.image);
  b.openSwapFiles = OpenSwapFiles().size();
  b.image = MemoryCopy(job.output.image);
  b.alpha = MemoryCopy(job.output.alpha);
  return b;
}

template <class T>
class LayerExecutors : public ::testing::Test {};
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(LayerExecutors, SampleTypes);

// The whole-image executor against the reference, with working-size mosaic masks (stretched
// linearly) and with masks of the layer size (copied).
TYPED_TEST(LayerExecutors, WholeImageBlendIsTheReferenceBlend) {
  using T = TypeParam;
  MemoryFigures memory(kPlentyOfMemory);
  LayerJob<T> job(600, 300, Ring(600, 300));
  ASSERT_TRUE(job.ok) << job.console;
  ASSERT_EQ(job.engine->MosaicMasks()[0].width(), 800);
  vigra::BasicImage<vigra::RGBValue<T>> image;
  vigra::BasicImage<T> alpha;
  ReferenceLayerBlend(job.layers, job.engine->MosaicMasks(), image, alpha);
  const Blend<T> got = RunWhole(job);
  ASSERT_TRUE(got.ok) << got.console;
  EXPECT_TRUE(SameImage(got.alpha, alpha));
  EXPECT_TRUE(SameImage(got.image, image));
  EXPECT_GT(VQ::Test::RenderCpu::CountValue(alpha, VQ::Render::FullValue<T>()), 600 * 300 * 3 / 4);
  EXPECT_NE(got.console.find("\t Blend the 3th image\n\t Update blend mask...\n"),
            std::string::npos);
  EXPECT_NE(got.console.find("\t Normalize the pyramid...\n\t Recons the pyramid...\n"),
            std::string::npos);

  // The same masks at the layer size are copied, not stretched.
  std::vector<MaskImageRef<T>> full;
  for (const auto& m : job.engine->MosaicMasks()) {
    MaskImageRef<T> f(600, 300, T(0));
    VQ::Render::ResizeNoInterpolation(MemoryCopy(m), 800, 400, f);
    full.push_back(std::move(f));
  }
  LayerJob<T> given(600, 300, Ring(600, 300), &full);
  ASSERT_TRUE(given.ok);
  EXPECT_EQ(given.console.find("Do seam success"), std::string::npos);
  ReferenceLayerBlend(given.layers, full, image, alpha);
  const Blend<T> copied = RunWhole(given);
  EXPECT_TRUE(SameImage(copied.alpha, alpha));
  EXPECT_TRUE(SameImage(copied.image, image));
}

struct StripCase {
  const char* name;
  int width, height;
  int blockMB;  // 0: the executor's own 30 MiB
  int minStrips8, minStrips16;
};
const StripCase kStripCases[] = {
    {"ManyStrips", 2400, 1200, 1, 8, 16},
    // The executor's own block cuts a layer of 4800 x 2400 into 2 strips at 8 bits, 3 at 16.
    {"OwnBlock", 4800, 2400, 0, 2, 3},
};

template <class T>
void CheckStripsEqualWhole(const StripCase& c) {
  MemoryFigures memory(kPlentyOfMemory);
  {
    // Far below one layer: the strip-wise blend really goes through swap files.
    BudgetScope budget(4 * kMiB);
    LayerJob<T> job(c.width, c.height, Ring(c.width, c.height));
    ASSERT_TRUE(job.ok) << job.console;
    const Blend<T> whole = RunWhole(job);
    ASSERT_TRUE(whole.ok) << whole.console;
    const Blend<T> strips = RunStrips(job, c.blockMB);
    ASSERT_TRUE(strips.ok);
    const int count = (c.height + strips.blockLines - 1) / strips.blockLines;
    EXPECT_GE(count, sizeof(T) == 1 ? c.minStrips8 : c.minStrips16);
    EXPECT_TRUE(strips.swapped);
    EXPECT_GT(strips.openSwapFiles, 0u);
    EXPECT_TRUE(SameImage(strips.alpha, whole.alpha));
    EXPECT_TRUE(SameImage(strips.image, whole.image));
  }
  EXPECT_TRUE(OpenSwapFiles().empty()) << "swap files outlive their images";
}

class LayerStrips : public ::testing::TestWithParam<StripCase> {};
TEST_P(LayerStrips, Rgb8) { CheckStripsEqualWhole<vigra::UInt8>(GetParam()); }
TEST_P(LayerStrips, Rgb16) { CheckStripsEqualWhole<vigra::UInt16>(GetParam()); }
INSTANTIATE_TEST_SUITE_P(All, LayerStrips, ::testing::ValuesIn(kStripCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Both executors mark coverage only where a blend mask survives the layer's alpha: a mosaic
// mask reaching past a layer's content adds no opaque pixels there.
TYPED_TEST(LayerExecutors, MosaicMaskBeyondTheContentIsNotCoverage) {
  using T = TypeParam;
  MemoryFigures memory(kPlentyOfMemory);
  const T full = VQ::Render::FullValue<T>();
  // Layer 1's mask claims the whole panorama; its content is the right half only.
  std::vector<MaskImageRef<T>> masks;
  masks.emplace_back(400, 200, T(0));
  masks.emplace_back(400, 200, full);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 150; ++x) masks[0].PixelRef(x, y) = full;
  LayerJob<T> job(400, 200, {{0, 149, 0, 199}, {200, 399, 0, 199}}, &masks);
  ASSERT_TRUE(job.ok);
  for (const Blend<T>& b : {RunWhole(job), RunStrips(job, 1)}) {
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.alpha(175, 100), T(0));  // in no layer's content
    EXPECT_EQ(b.image(175, 100), vigra::RGBValue<T>(T(0), T(0), T(0)));
    EXPECT_EQ(b.alpha(300, 100), full);
    EXPECT_EQ(b.alpha(50, 100), full);
  }
}

// A layer without alpha adds nothing, whatever its image and mosaic mask hold.
TYPED_TEST(LayerExecutors, ALayerWithoutAlphaAddsNothing) {
  using T = TypeParam;
  MemoryFigures memory(kPlentyOfMemory);
  LayerJob<T> two(600, 300, {{0, 349, 0, 299}, {250, 599, 0, 299}});
  ASSERT_TRUE(two.ok);
  std::vector<MaskImageRef<T>> masks = two.engine->MosaicMasks();
  masks.emplace_back(800, 400, VQ::Render::FullValue<T>());
  LayerJob<T> three(600, 300, {{0, 349, 0, 299}, {250, 599, 0, 299}, {0, 599, 0, 299}}, &masks);
  three.layers[2].alpha = vigra::CachedFileImage<T>(600, 300, T(0));
  ASSERT_TRUE(three.ok);
  const Blend<T> want = RunWhole(two);
  for (const Blend<T>& got : {RunWhole(three), RunStrips(three, 1)}) {
    ASSERT_TRUE(got.ok);
    EXPECT_TRUE(SameImage(got.image, want.image));
    EXPECT_TRUE(SameImage(got.alpha, want.alpha));
  }
}

// Ten layers: a step of 7. The whole-image executor reports its running percent per layer
// (capped at 70), the strip-wise one its percent from 25 and two values inside each layer.
TEST(LayerExecutorProgress, TenLayersReportBothSequences) {
  using T = vigra::UInt8;
  MemoryFigures memory(kPlentyOfMemory);
  std::vector<Footprint> ten;
  for (int i = 0; i < 10; ++i) ten.push_back({i * 40 - 20, i * 40 + 40, 0, 199});
  LayerJob<T> job(400, 200, ten);
  ASSERT_TRUE(job.ok);
  {
    LayersListener listener;
    CachedCPUNBLayersPanoCreationExecutor<T> e(job.engine.get(), &job.output.image,
                                               &job.output.alpha, &listener);
    CaptureOutput([&] { EXPECT_TRUE(e.initialize() && e.execute()); });
    EXPECT_EQ(e.ProgressStep(), 7);
    EXPECT_EQ(listener.reports, (std::vector<int>{0, 13, 26, 39, 52, 65, 70, 70, 70, 70, 70, 90,
                                                  95, 100}));
  }
  {
    LayersListener listener;
    CachedCPUBWLayersPanoCreationExecutor<T> e(job.engine.get(), &job.output.image,
                                               &job.output.alpha, &listener);
    CaptureOutput([&] { EXPECT_TRUE(e.initialize() && e.execute()); });
    EXPECT_EQ(e.ProgressStep(), 7);
    std::vector<int> want{21, 23};
    for (int p = 25; p < 95; p += 7) want.insert(want.end(), {p, p + 7, p + 4});
    want.insert(want.end(), {95, 95, 100});
    EXPECT_EQ(listener.reports, want);
  }
}

// Thirty layers: the strip-wise step of 3 would pass 100 long before the end; every report
// before the final 100 stays at 99 or below.
TEST(LayerExecutorProgress, ManyLayersNeverReportAbove99BeforeTheEnd) {
  using T = vigra::UInt8;
  MemoryFigures memory(kPlentyOfMemory);
  std::vector<Footprint> thirty;
  for (int i = 0; i < 30; ++i) thirty.push_back({i * 20 - 10, i * 20 + 20, 0, 99});
  LayerJob<T> job(600, 100, thirty);
  ASSERT_TRUE(job.ok);
  LayersListener listener;
  CachedCPUBWLayersPanoCreationExecutor<T> e(job.engine.get(), &job.output.image,
                                             &job.output.alpha, &listener);
  CaptureOutput([&] { EXPECT_TRUE(e.initialize() && e.execute()); });
  const std::vector<int>& r = listener.reports;
  ASSERT_GT(r.size(), 30u);
  EXPECT_EQ(r.back(), 100);
  EXPECT_EQ(*std::max_element(r.begin(), r.end() - 1), 99);
}

// A cancellation between two layers: the whole-image executor answers false, the strip-wise
// one throws; neither starts the next layer.
TEST(LayerExecutorCancel, StopsBeforeTheNextLayer) {
  using T = vigra::UInt8;
  MemoryFigures memory(kPlentyOfMemory);
  LayerJob<T> job(400, 200, Ring(400, 200));
  ASSERT_TRUE(job.ok);
  {
    // Queries of the whole-image executor: two per layer before its pyramid step, one after.
    LayersListener listener(3);
    CachedCPUNBLayersPanoCreationExecutor<T> e(job.engine.get(), &job.output.image,
                                               &job.output.alpha, &listener);
    bool ok = true;
    const std::string out = CaptureOutput([&] { ok = e.initialize() && e.execute(); });
    EXPECT_FALSE(ok);
    EXPECT_NE(out.find("\t Blend the 1th image\n"), std::string::npos);
    EXPECT_EQ(out.find("\t Blend the 2th image\n"), std::string::npos) << out;
  }
  {
    // The strip-wise executor asks 6 times in initialize and 9 times per layer: the next query
    // starts layer 1.
    LayersListener listener(6 + 9);
    CachedCPUBWLayersPanoCreationExecutor<T> e(job.engine.get(), &job.output.image,
                                               &job.output.alpha, &listener);
    std::string out;
    EXPECT_TRUE(CaptureOutput([&] { EXPECT_TRUE(e.initialize()); }).find("block_lines") !=
                std::string::npos);
    ::testing::internal::CaptureStdout();
    try {
      e.execute();
      ADD_FAILURE() << "no cancellation";
    } catch (const std::runtime_error& err) {
      EXPECT_STREQ(err.what(), "LAYER-PanoRender cancelled!");
    }
    out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("proj and blend img0\n"), std::string::npos);
    EXPECT_EQ(out.find("proj and blend img1\n"), std::string::npos) << out;
  }
}

TYPED_TEST(LayerExecutors, ResultsDoNotDependOnTheThreadCount) {
  using T = TypeParam;
  MemoryFigures memory(kPlentyOfMemory);
  Blend<T> whole[2], strips[2];
  for (int threads : {1, 8}) {
    ThreadCountScope scope(threads);
    LayerJob<T> job(800, 400, Ring(800, 400));
    ASSERT_TRUE(job.ok);
    whole[threads == 8] = RunWhole(job);
    strips[threads == 8] = RunStrips(job, 1);
  }
  EXPECT_TRUE(SameImage(whole[0].image, whole[1].image));
  EXPECT_TRUE(SameImage(whole[0].alpha, whole[1].alpha));
  EXPECT_TRUE(SameImage(strips[0].image, strips[1].image));
  EXPECT_TRUE(SameImage(whole[0].image, strips[1].image));
}

// A layer smaller than the first: the whole-image executor fails, the strip-wise one throws the
// image library's precondition.
TEST(LayerExecutorInput, ALayerSmallerThanTheFirst) {
  using T = vigra::UInt8;
  MemoryFigures memory(kPlentyOfMemory);
  LayerJob<T> job(400, 200, {{0, 250, 0, 199}, {150, 399, 0, 199}});
  ASSERT_TRUE(job.ok);
  job.layers[1].alpha = vigra::CachedFileImage<T>(400, 150, T(255));
  EXPECT_FALSE(RunWhole(job).ok);
  CachedCPUBWLayersPanoCreationExecutor<T> e(job.engine.get(), &job.output.image,
                                             &job.output.alpha, nullptr);
  try {
    CaptureOutput([&] { e.initialize() && e.execute(); });
    FAIL() << "the small layer was read";
  } catch (const vigra::PreconditionViolation& err) {
    EXPECT_NE(std::string(err.what()).find("srcImageRange(): ROI rectangle outside image."),
              std::string::npos);
  }
}

// Without the memory for its pyramid the whole-image executor does not start.
TEST(LayerExecutorInput, WholeImageExecutorChecksItsMemory) {
  using T = vigra::UInt8;
  MemoryFigures memory(kPlentyOfMemory);
  LayerJob<T> job(400, 200, Ring(400, 200));
  ASSERT_TRUE(job.ok);
  CachedCPUNBLayersPanoCreationExecutor<T> e(job.engine.get(), &job.output.image,
                                             &job.output.alpha, nullptr);
  MemoryFigures little(e.RequiredBytes() - 1);
  bool ok = true;
  const std::string out = CaptureOutput([&] { ok = e.initialize(); });
  EXPECT_FALSE(ok);
  EXPECT_NE(out.find("not enough memory for the whole-image layer blend"), std::string::npos);
}

}  // namespace
