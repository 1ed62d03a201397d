// The layered engine: mosaic masks copied or computed, the pyramid plan, and the order in which
// it tries its layer executors, with the fallbacks after a failed execute.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/layered/layers_engine.h"
#include "tests/render/support/layers_test_support.h"
#include "tests/render/support/render_fixtures.h"

namespace {

using VigraPanoRender::CachedLayersExecutor;
using VigraPanoRender::LayerExecutorKind;
using VigraPanoRender::LayersExecutorPtr;
using VQ::Test::MemoryFigures;
using VQ::Test::Exec::CaptureOutput;
using VQ::Test::Layers::Footprint;
using VQ::Test::Layers::LayersListener;
using VQ::Test::Layers::MemoryCopy;
using VQ::Test::RenderCpu::SameImage;
using T8 = vigra::UInt8;
using Engine8 = LayersPanoRenderEngine<T8>;

// The ull suffix makes the shift 64-bit: 16 << 30 is 17,179,869,184, which a 32-bit int cannot
// hold.
constexpr uint64_t kPlentyOfMemory = 16ull << 30;

std::vector<RenderImage8> TwoLayers(int w, int h) {
  return VQ::Test::Layers::TwoOverlappingLayers<T8>(w, h);
}

// With no masks given, Initialize computes one per layer, and these come out smaller than the
// layers: 800 x 400 for 4000 x 2000. The pyramid sizes still start from the full 4000 x 2000.
TEST(LayersEngine, LayersWithoutMasksGetWorkingSizeMasksAndAPyramidPlan) {
  std::vector<RenderImage8> layers = TwoLayers(4000, 2000);
  RenderImage8 out;
  Engine8 engine(&layers, &out, nullptr, nullptr, nullptr);
  bool ok = false;
  // The result leaves the lambda through ok, so a failed ASSERT_TRUE below ends the whole test. An
  // assert inside the lambda would return from the lambda alone.
  const std::string text = CaptureOutput([&] { ok = engine.Initialize(); });
  ASSERT_TRUE(ok);
  // A find result of 0 means the output begins with this line; nothing may be printed before the
  // seam step.
  EXPECT_EQ(text.find("\t Do seam success...\n"), 0u) << text;
  EXPECT_NE(text.find("Get smart-seam in [0,1]\n"), std::string::npos);
  const std::string last = "\t seam success.\n";
  // Without this guard a shorter text would make the unsigned subtraction below wrap round, and
  // substr would throw instead of giving a readable failure.
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
  ASSERT_EQ(engine.MosaicMasks().size(), 2u);
  for (const auto& m : engine.MosaicMasks()) {
    EXPECT_EQ(m.width(), 800);
    EXPECT_EQ(m.height(), 400);
  }
  EXPECT_EQ(engine.Width(), 4000);
  EXPECT_EQ(engine.HalfHeight(), 1000);
  ASSERT_EQ(engine.PyramidLevels(), 10);
  // Each size is half the one before, rounded up: 125 gives 63 and 63 gives 32. Rounding down
  // would give 62 and 31 instead.
  const int widths[11] = {4000, 2000, 1000, 500, 250, 125, 63, 32, 16, 8, 4};
  // Index 0 is the full size, so a plan of 10 levels has 11 entries and the loop runs up to and
  // including 10. The heights round up in the same way, which is why (widths[k] + 1) / 2 gives
  // them: 125 wide goes with 63 high.
  for (int k = 0; k <= 10; ++k) {
    EXPECT_EQ(engine.LevelWidths()[k], widths[k]) << k;
    EXPECT_EQ(engine.LevelHeights()[k], (widths[k] + 1) / 2) << k;
  }
  EXPECT_EQ(engine.LevelHeights()[10], 2);
}

// One canvas size and the pyramid depth expected for it; name becomes the suffix of the test's
// name.
struct LevelCase {
  const char* name;
  int w, h, levels;
};
// The depths fit the base-2 logarithm of the shorter side, rounded up, less one. For 30 x 20 that
// is 5 - 1 = 4. For 8 x 8 it is 3 - 1 = 2, which the minimum raises to 3.
const LevelCase kLevels[] = {{"ThirtyByTwenty", 30, 20, 4}, {"EightByEight", 8, 8, 3}};
class LayersEngineLevels : public ::testing::TestWithParam<LevelCase> {};
TEST_P(LayersEngineLevels, DepthIsTheShorterSidesLogarithmLessOneAtLeastThree) {
  const LevelCase& c = GetParam();
  std::vector<RenderImage8> layers = TwoLayers(c.w, c.h);
  RenderImage8 out;
  Engine8 engine(&layers, &out, nullptr, nullptr, nullptr);
  CaptureOutput([&] { ASSERT_TRUE(engine.Initialize()); });
  EXPECT_EQ(engine.PyramidLevels(), c.levels);
}
// gtest builds the test names from these strings, so they must be unique and hold letters, digits
// or underscores, without spaces.
INSTANTIATE_TEST_SUITE_P(All, LayersEngineLevels, ::testing::ValuesIn(kLevels),
                         [](const auto& i) { return std::string(i.param.name); });

// A blend needs at least two layers. The refusal is a false return from Initialize, not an
// exception, and the constructor still accepts the list.
TEST(LayersEngine, OneLayerIsRefused) {
  std::vector<RenderImage8> layers = TwoLayers(60, 30);
  layers.pop_back();
  RenderImage8 out;
  Engine8 engine(&layers, &out, nullptr, nullptr, nullptr);
  EXPECT_FALSE(engine.Initialize());
}

// The copy is made in the constructor: the caller's mask is changed between construction and
// Initialize, and the engine still shows the old value of 255.
TEST(LayersEngine, GivenMasksAreCopiedAtTheSizeOfTheFirst) {
  std::vector<RenderImage8> layers = TwoLayers(60, 30);
  std::vector<MaskImageRef<T8>> masks;
  masks.emplace_back(80, 40, T8(255));
  masks.emplace_back(90, 45, T8(7));  // larger: its top-left 80 x 40 is taken
  // These two pixels sit on either side of the cut. Column 79 is the last one inside an 80-wide
  // copy, so its 9 must survive, while the 11 in column 80 must be left out.
  masks[1].PixelRef(79, 39) = 9;
  masks[1].PixelRef(80, 39) = 11;
  RenderImage8 out;
  Engine8 engine(&layers, &out, &masks, nullptr, nullptr);
  masks[0].PixelRef(0, 0) = 1;  // a copy, not the caller's mask
  std::string text;
  text = CaptureOutput([&] { EXPECT_TRUE(engine.Initialize()); });
  // Given masks replace the computed ones, so the seam step must not announce itself.
  EXPECT_EQ(text.find("Do seam"), std::string::npos);
  ASSERT_EQ(engine.MosaicMasks().size(), 2u);
  EXPECT_EQ(engine.MosaicMasks()[0].PixelRef(0, 0), 255);
  EXPECT_EQ(engine.MosaicMasks()[1].width(), 80);
  EXPECT_EQ(engine.MosaicMasks()[1].height(), 40);
  EXPECT_EQ(engine.MosaicMasks()[1].PixelRef(79, 39), 9);
  // Comparing addresses shows that MosaicMaskOf returns a reference to the stored mask, not a copy
  // of it.
  EXPECT_EQ(&engine.MosaicMaskOf(1), &engine.MosaicMasks()[1]);
}

// The first mask sets the size to copy, 80 x 40. The second has only 39 rows, so reading 40 from
// it breaks vigra's range check, and the exception leaves the constructor before Initialize can be
// called.
TEST(LayersEngine, AGivenMaskSmallerThanTheFirstFailsConstruction) {
  std::vector<RenderImage8> layers = TwoLayers(60, 30);
  std::vector<MaskImageRef<T8>> masks;
  masks.emplace_back(80, 40, T8(255));
  masks.emplace_back(80, 39, T8(0));
  RenderImage8 out;
  try {
    Engine8 engine(&layers, &out, &masks, nullptr, nullptr);
    // FAIL records the failure and returns; it does not throw, so the catch below does not see it.
    FAIL() << "the small mask was accepted";
  } catch (const vigra::PreconditionViolation& e) {
    // Just a part of the message is looked for, so other text around it does not matter.
    EXPECT_NE(std::string(e.what()).find("srcImageRange(): ROI rectangle outside image."),
              std::string::npos);
  }
}

// The executors index the masks by layer: a list of another length is refused.
TEST(LayersEngine, AMaskListOfAnotherLengthIsRefused) {
  std::vector<RenderImage8> layers = TwoLayers(60, 30);
  std::vector<MaskImageRef<T8>> masks;
  masks.emplace_back(80, 40, T8(255));
  RenderImage8 out;
  // Construction succeeds here, unlike with a mask that is too small. The count of masks is
  // compared with the count of layers in Initialize, which prints the error and returns false.
  Engine8 engine(&layers, &out, &masks, nullptr, nullptr);
  // Starting from true means that false can only have come from Initialize.
  bool ok = true;
  const std::string text = CaptureOutput([&] { ok = engine.Initialize(); });
  EXPECT_FALSE(ok);
  EXPECT_NE(text.find("[error] LAYER-PanoRender: 1 mosaic masks for 2 layers\n"),
            std::string::npos)
      << text;
}

// ---- The order of the executors ----

struct Script {
  // What a FakeExecutor returns from initialize and execute; by default both succeed.
  bool init = true, execute = true;
};

// Writes into the output when it executes and notes whether it found the output clear.
class FakeExecutor : public CachedLayersExecutor<T8> {
 public:
  // The fakes get the engine's own image and alpha, so they all write to the same output, as
  // fallbacks in one render do. The log is held by reference and written to even in the
  // destructor, so it must outlive the fakes.
  FakeExecutor(const std::string& name, Engine8& engine, Script script,
               std::vector<std::string>& log)
      : CachedLayersExecutor<T8>(&engine, engine.PanoImage(), engine.PanoAlpha()),
        name_(name),
        script_(script),
        log_(log) {}
  ~FakeExecutor() override { log_.push_back(name_ + " destroyed"); }
  bool initialize() override {
    log_.push_back(name_ + " init");
    // The buffers are sized and cleared only when initialisation is scripted to succeed. A fake
    // that fails here leaves the output as it found it.
    if (script_.init) {
      panoImage->Resize(engine->Width(), engine->Height(), vigra::RGBValue<T8>(0, 0, 0));
      panoAlpha->Resize(engine->Width(), engine->Height(), T8(0));
    }
    return script_.init;
  }
  bool execute() override {
    // Alpha at (0, 0) is the marker. initialize sets it to 0 and execute sets it to 255, even when
    // execute then reports failure. A fallback run without its own initialize after a failed
    // execute would therefore log "execute on stale", which no expected log contains.
    log_.push_back(name_ + (panoAlpha->PixelRef(0, 0) == 0 ? " execute" : " execute on stale"));
    panoAlpha->PixelRef(0, 0) = 255;
    return script_.execute;
  }

 private:
  std::string name_;
  Script script_;
  std::vector<std::string>& log_;
};

// One arrangement of succeeding and failing executors. log lists the expected init and execute
// calls only; the test adds the destructions itself.
struct OrderCase {
  const char* name;
  bool gpu;
  Script gpuScript, wholeScript, stripsScript;
  bool result;
  std::vector<std::string> log;
};
// The fields are init, then execute. kNoInit never gets as far as its execute value.
const Script kOk{true, true}, kNoInit{false, true}, kNoExecute{true, false};
// The order is GPU if requested, then NB, then BW, and either kind of failure moves on to the
// next. In GpuExecuteFails the GPU fake runs and fails, then NB starts afresh with its own init.
// After BW there is nothing left, so its failure is the result. Scripts of executors that are not
// reached have no effect.
const OrderCase kOrders[] = {
    {"WholeImageFirst", false, kOk, kOk, kOk, true, {"NB init", "NB execute"}},
    {"GpuFirstWhenRequested", true, kOk, kOk, kOk, true, {"GPU init", "GPU execute"}},
    {"GpuInitFails", true, kNoInit, kOk, kOk, true, {"GPU init", "NB init", "NB execute"}},
    {"GpuExecuteFails", true, kNoExecute, kOk, kOk, true,
     {"GPU init", "GPU execute", "NB init", "NB execute"}},
    {"WholeInitFails", false, kOk, kNoInit, kOk, true, {"NB init", "BW init", "BW execute"}},
    {"WholeExecuteFails", false, kOk, kNoExecute, kOk, true,
     {"NB init", "NB execute", "BW init", "BW execute"}},
    {"StripsExecuteIsFinal", false, kOk, kNoInit, kNoExecute, false,
     {"NB init", "BW init", "BW execute"}},
    {"NothingInitialises", true, kNoInit, kNoInit, kNoInit, false,
     {"GPU init", "NB init", "BW init"}},
};

class LayersEngineOrder : public ::testing::TestWithParam<OrderCase> {};
TEST_P(LayersEngineOrder, TriesTheExecutorsInTurn) {
  const OrderCase& c = GetParam();
  std::vector<RenderImage8> layers = TwoLayers(60, 30);
  RenderImage8 out;
  GpuDeviceInfo device;
  // A non-null device pointer is the request for the GPU.
  Engine8 engine(&layers, &out, nullptr, nullptr, c.gpu ? &device : nullptr);
  CaptureOutput([&] { ASSERT_TRUE(engine.Initialize()); });
  std::vector<std::string> log;
  // The return type is spelled out because the branches return different types, a unique_ptr to
  // the fake and nullptr, from which no single type could be deduced.
  auto factory = [&](LayerExecutorKind kind, Engine8& e) -> LayersExecutorPtr<T8> {
    switch (kind) {
      case LayerExecutorKind::kGpuWhole:
        return std::make_unique<FakeExecutor>("GPU", e, c.gpuScript, log);
      case LayerExecutorKind::kCpuWhole:
        return std::make_unique<FakeExecutor>("NB", e, c.wholeScript, log);
      case LayerExecutorKind::kCpuStrips:
        return std::make_unique<FakeExecutor>("BW", e, c.stripsScript, log);
    }
    return nullptr;
  };
  // ok starts as the opposite of the expected result, so a call that never assigned it could not
  // pass.
  bool ok = !c.result;
  const std::string text = CaptureOutput([&] { ok = engine.RenderWithFallback(factory); });
  EXPECT_EQ(ok, c.result);
  // The whole output is compared: the announcement is printed once, and a fallback from GPU to CPU
  // adds no second one.
  EXPECT_EQ(text, c.gpu ? "GPU_NB prior\n" : "CPU_NB prior\n");
  // The executor that blended is the one whose execute came last.
  const char* names[] = {"GPU", "NB", "BW"};
  // names is indexed by the enumerator's value, so its order must match LayerExecutorKind. After a
  // failed render there is no value, even if an execute was the last call made.
  const auto by = engine.BlendedBy();
  ASSERT_EQ(by.has_value(), c.result);
  if (by) {
    EXPECT_EQ(std::string(names[int(*by)]) + " execute", c.log.back());
  }
  // Without a GPU request no GPU executor is made.
  std::vector<std::string> want = c.log;
  // BW and NB are destroyed in every case, even when they were never initialised, so both are
  // created whatever happens to the others.
  want.push_back("BW destroyed");
  if (c.gpu) want.push_back("GPU destroyed");
  want.push_back("NB destroyed");
  // The destructions are already in the log here, so the engine has let go of the executors by the
  // time RenderWithFallback returns.
  EXPECT_EQ(log, want);
}
INSTANTIATE_TEST_SUITE_P(All, LayersEngineOrder, ::testing::ValuesIn(kOrders),
                         [](const auto& i) { return std::string(i.param.name); });

// A whole-image executor that fails because the user cancelled ends the render.
TEST(LayersEngine, ACancelledExecuteEndsTheRender) {
  std::vector<RenderImage8> layers = TwoLayers(60, 30);
  RenderImage8 out;
  LayersListener listener(0);
  Engine8 engine(&layers, &out, nullptr, &listener, nullptr);
  CaptureOutput([&] { ASSERT_TRUE(engine.Initialize()); });
  std::vector<std::string> log;
  // Only NB fails, and BW is scripted to succeed. An ordinary failure would fall back to BW and
  // return true, so the exception can only come from the cancel check.
  auto factory = [&](LayerExecutorKind kind, Engine8& e) -> LayersExecutorPtr<T8> {
    const char* names[] = {"GPU", "NB", "BW"};
    return std::make_unique<FakeExecutor>(names[int(kind)], e,
                                          kind == LayerExecutorKind::kCpuWhole ? kNoExecute : kOk,
                                          log);
  };
  try {
    CaptureOutput([&] { engine.RenderWithFallback(factory); });
    FAIL() << "no cancellation";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "LAYER-PanoRender cancelled!");
  }
  // There is no "BW init", so the fallback was not tried, and both executors are still destroyed
  // as the exception passes through.
  EXPECT_EQ(log, (std::vector<std::string>{"NB init", "NB execute", "BW destroyed",
                                           "NB destroyed"}));
  EXPECT_FALSE(engine.BlendedBy());
}

// With the real executors: a GPU request naming no device fails the GPU executor's initialize;
// without the memory for the whole-image executor the strip-wise one blends. Either way the
// pixels are the whole-image executor's.
TEST(LayersEngine, RealExecutorsFallBackToTheSamePixels) {
  MemoryFigures memory(kPlentyOfMemory);
  std::optional<LayerExecutorKind> by;
  // Each call builds its own layers, output and engine, so no run can pass on pixels left by
  // another. The kind of executor that blended goes out through by.
  auto blend = [&by](GpuDeviceInfo* gpu, std::string& text) {
    std::vector<RenderImage8> layers = TwoLayers(300, 150);
    RenderImage8 out;
    Engine8 engine(&layers, &out, nullptr, nullptr, gpu);
    text = CaptureOutput([&] { EXPECT_TRUE(engine.Initialize() && engine.RenderWithFallback()); });
    by = engine.BlendedBy();
    // out dies with the lambda, so its image and alpha are returned as copies.
    return std::make_pair(MemoryCopy(out.image), MemoryCopy(out.alpha));
  };
  std::string plain, withGpu, lowMemory;
  const auto want = blend(nullptr, plain);
  // The search text spans both lines, which shows that nothing was printed between the
  // announcement and the first blended image.
  EXPECT_NE(plain.find("CPU_NB prior\n\t Blend the 1th image\n"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("GPUNBLayers"), std::string::npos) << plain;  // no GPU executor's lines
  EXPECT_EQ(by, LayerExecutorKind::kCpuWhole);
  GpuDeviceInfo device;
  const auto gpu = blend(&device, withGpu);
  EXPECT_EQ(by, LayerExecutorKind::kCpuWhole);
  EXPECT_NE(withGpu.find("GPU_NB prior\n"), std::string::npos) << withGpu;
  // The GPU failure is followed directly by the whole-image blend, so the engine went on to NB
  // without announcing it again.
  EXPECT_NE(withGpu.find("FAIL TO INIT OCL ENV\n\t Blend the 1th image\n"), std::string::npos)
      << withGpu;
  EXPECT_EQ(withGpu.find("CPU_NB prior"), std::string::npos);
  EXPECT_TRUE(SameImage(gpu.first, want.first));
  std::pair<vigra::BasicImage<vigra::RGBValue<T8>>, vigra::BasicImage<T8>> strips;
  {
    // 64 << 10 is 65,536, too little for the whole-image executor. The block ends the life of this
    // figure right after the render; strips is declared outside so that its pixels outlast it.
    MemoryFigures little(64 << 10);
    strips = blend(nullptr, lowMemory);
  }
  EXPECT_EQ(by, LayerExecutorKind::kCpuStrips);
  // This line ties the fallback to the lack of memory, not to some other failure of the
  // whole-image executor.
  EXPECT_NE(lowMemory.find("not enough memory for the whole-image layer blend"),
            std::string::npos);
  EXPECT_NE(lowMemory.find("[CPU BLOCK-WISE] proj and blend img1\n"), std::string::npos);
  EXPECT_TRUE(SameImage(strips.first, want.first));
  EXPECT_TRUE(SameImage(strips.second, want.second));
}

}  // namespace
