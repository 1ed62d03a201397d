// Construction, kernel creation with its cache check, and release of the four GPU executors.
#include "render/executors/gpu/gpu_executors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "ocl_test_support.h"
#include "oclgpubaseitem/ocl_program_source.h"
#include "support/temp_dir.h"

namespace {

using namespace VigraPanoRender;
using VQ::Test::Ocl::CaptureStdout;

// Runs the four GPU executors through construction, kernel creation and destruction without a
// render job, and compares the text they print and the programs they build with a table row per
// executor. The parameterised tests take a row, have MakeExecutor turn its kind into an object
// behind the common base class, and drive it from there. The environment has to be created before
// the kernels, and destruction is captured because the release lines are part of the expected
// result. The strip planning test at the end stands apart: it calls static functions and needs
// neither an executor nor a device.
enum Kind { kNB, kNBFB, kBW, kBWFB };

// The four null arguments stand for the job, so the result can create its environment and kernels
// but has nothing to render.
template <class T>
std::unique_ptr<GpuExecutorBase<T>> MakeExecutor(Kind kind, GpuDeviceInfo* request) {
  switch (kind) {
    case kNB:
      return std::make_unique<GPUNBPanoCreationExecutor<T>>(nullptr, nullptr, nullptr, nullptr,
                                                            request);
    case kNBFB:
      return std::make_unique<GPUNBFBPanoCreationExecutor<T>>(nullptr, nullptr, nullptr, nullptr,
                                                              request);
    case kBW:
      return std::make_unique<GPUBWPanoCreationExecutor<T>>(nullptr, nullptr, nullptr, nullptr,
                                                            request);
    // Taking the last kind as the default gives every path a return value. A new Kind needs its
    // own case, or it ends up here.
    default:
      return std::make_unique<GPUBWFBPanoCreationExecutor<T>>(nullptr, nullptr, nullptr, nullptr,
                                                              request);
  }
}

// One row of expectations per executor. The printed lines are compared whole, so a changed word or
// a changed release order fails the row.
struct Case {
  const char* name;
  Kind kind;
  const char* className;
  std::size_t sourceFiles;     // enciphered files deciphered at construction
  int programs;                // program records, all rebuilt after a stale probe
  const char* probeCacheName;  // the cache file of the first kernel's program
  const char* laterCacheName;  // the cache file of a program only later kernels use
  const char* freshLines;      // destroyed right after construction
  const char* readyLines;      // destroyed with environment and kernels
};

// Only StripsMultiBand has freshLines that differ from its readyLines: the Impls and Mems lines
// appear there once environment and kernels have been made. The other three print the same text
// either way.
const Case kCases[] = {
    {"WholeMultiBand", kNB, "GPUNBPanoCreationExecutor", 4, 11, "VQGPU_F.kernel",
     "VQGPU_PYR.kernel",
     "Release KBOs of GPUNBPanoCreationExecutor in success!\n"
     "Release OCL Impls of GPUNB in success!\nRelease OCL Mems of GPUNB in success!\n",
     "Release KBOs of GPUNBPanoCreationExecutor in success!\n"
     "Release OCL Impls of GPUNB in success!\nRelease OCL Mems of GPUNB in success!\n"},
    {"WholeFeather", kNBFB, "GPUNBFBPanoCreationExecutor", 4, 4, "VQGPU_F.kernel",
     "VQGPU_PYR.kernel",
     "Release KBOs of GPUNBFB in success!\n"
     "Release OCL Impls of GPUNBFB in success!\nRelease OCL Mems of GPUNBFB in success!\n",
     "Release KBOs of GPUNBFB in success!\n"
     "Release OCL Impls of GPUNBFB in success!\nRelease OCL Mems of GPUNBFB in success!\n"},
    {"StripsMultiBand", kBW, "GPUBWPanoCreationExecutor", 0, 7, "VQGPU_BF.kernel",
     "VQGPU_BPR.kernel",
     "[console vq] times for data trans in  GPU-B 0.000000 s\n"
     "Release KBOs of GPUBW in success!\n",
     "[console vq] times for data trans in  GPU-B 0.000000 s\n"
     "Release KBOs of GPUBW in success!\nRelease OCL Impls of GPUBW in success!\n"
     "Release OCL Mems of GPUBW stage 1 in success!\nRelease OCL Mems of GPUBW in success!\n"},
    {"StripsFeather", kBWFB, "GPUBWFBPanoCreationExecutor", 3, 4, "VQGPU_F.kernel",
     "VQGPU_CV.kernel",
     "Release KBOs of GPU-BW-FB in success!\nRelease OCL Impls of GPU-BW-FB in success!\n",
     "Release KBOs of GPU-BW-FB in success!\nRelease OCL Impls of GPU-BW-FB in success!\n"},
};
// GoogleTest finds this overload through the argument's namespace and prints the row's name in
// messages instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
std::string CaseName(const ::testing::TestParamInfo<Case>& i) { return i.param.name; }

class GpuExecutorLifecycle : public VQ::Test::Ocl::DeviceTest,
                             public ::testing::WithParamInterface<Case> {
 protected:
  // Environment and kernels for the sample type T; the captured output in *out.
  template <class T>
  void InitAndDestroy(GpuDeviceInfo& device, std::string* out) {
    const Case& c = GetParam();
    auto e = MakeExecutor<T>(c.kind, &device);
    // init starts true so that the false expected below can only come from initialize itself.
    bool env = false, kernels = false, init = true;
    const std::string initOut = CaptureStdout([&] {
      env = e->InitOpenCLEnv();
      // Kernels are tried only on a working environment, so a failed environment shows up as both
      // flags false.
      kernels = env && e->InitKernels();
      init = e->initialize();
    });
    EXPECT_TRUE(env) << initOut;
    EXPECT_TRUE(kernels) << initOut;
    EXPECT_EQ(e->depth(), sizeof(T) == 1 ? 8 : 16);
    EXPECT_STREQ(e->className(), c.className);
    // Without a job nothing renders.
    EXPECT_FALSE(init);
    *out = CaptureStdout([&] { e.reset(); });
  }
};

TEST_P(GpuExecutorLifecycle, DestroyedRightAfterConstructionPrintsItsLines) {
  const Case& c = GetParam();
  std::unique_ptr<GpuExecutorBase<vigra::UInt8>> e;
  const std::string built = CaptureStdout([&] { e = MakeExecutor<vigra::UInt8>(c.kind, &device_); });
  EXPECT_EQ(built, "");  // no OpenCL call, nothing printed
  EXPECT_FALSE(e->core().env);
  // An assertion rather than an expectation, because the loop below uses the table's count to
  // index the executor's sources. StripsMultiBand has 0 and skips the loop.
  ASSERT_EQ(e->core().sourceCount(), c.sourceFiles);
  for (std::size_t i = 0; i < c.sourceFiles; ++i) EXPECT_TRUE(e->core().sourceLoaded(i)) << i;
  EXPECT_EQ(e->core().programCount(), c.programs);
  EXPECT_EQ(CaptureStdout([&] { e.reset(); }), c.freshLines);
}

TEST_P(GpuExecutorLifecycle, CreatesItsKernelsAndReleasesInOrderForBothDepths) {
  std::string out8, out16;
  InitAndDestroy<vigra::UInt8>(device_, &out8);
  // The same row serves both sample types: the release text does not depend on the depth.
  EXPECT_EQ(out8, GetParam().readyLines);
  InitAndDestroy<vigra::UInt16>(device_, &out16);
  EXPECT_EQ(out16, GetParam().readyLines);
}

// A damaged cached binary, of the first kernel's program or of one only later kernels use:
// every program is rebuilt once, the kernels are made, and the repaired cache serves the next
// executor without a build.
TEST_P(GpuExecutorLifecycle, DamagedCachedBinaryRebuildsEveryProgramOnce) {
  const Case& c = GetParam();
  VQ::Test::TempDir cache;
  GpuDeviceInfo device = device_;
  // The damage goes into a private folder, so the cache shared with other tests keeps its good
  // binaries.
  device.kernelCacheFolder = cache.path() + "/";
  std::string out;
  InitAndDestroy<vigra::UInt8>(device, &out);  // fills the private cache
  // The second round relies on the first having repaired its file; otherwise the build count would
  // mix both damages.
  for (const char* damaged : {c.probeCacheName, c.laterCacheName}) {
    SCOPED_TRACE(damaged);
    const std::string path = VQ::Ocl::CacheFilePath(device.kernelCacheFolder, *env_, damaged);
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(std::ifstream(path, std::ios::binary).good()) << path << " was not cached";
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a device binary"; }
    // The counter keeps running across executors, so only differences mean anything. For
    // WholeMultiBand one damaged file must add exactly 11 builds, not 1.
    const std::uint64_t builds = OCLProgramSource::BuildCount();
    InitAndDestroy<vigra::UInt8>(device, &out);
    EXPECT_EQ(OCLProgramSource::BuildCount() - builds, static_cast<std::uint64_t>(c.programs));
  }
  const std::uint64_t again = OCLProgramSource::BuildCount();
  InitAndDestroy<vigra::UInt8>(device, &out);
  EXPECT_EQ(OCLProgramSource::BuildCount(), again);
}

// The strip-wise multi-band executor needs no kernel file: its programs are texts of its own.
TEST_P(GpuExecutorLifecycle, MissingKernelFileFailsKernelCreationOfFileUsers) {
  const Case& c = GetParam();
  VQ::Test::TempDir empty;
  GpuDeviceInfo device = device_;
  device.kernelSourceFolder = empty.path() + "/";
  auto e = MakeExecutor<vigra::UInt8>(c.kind, &device);
  if (c.sourceFiles > 0) {
    EXPECT_FALSE(e->core().sourceLoaded(0));
  }
  // kernels starts as the opposite of what is expected: true for executors that read files, false
  // for StripsMultiBand. The check therefore passes only if InitKernels gave the answer.
  bool env = false, kernels = c.sourceFiles > 0;
  const std::string out = CaptureStdout([&] {
    env = e->InitOpenCLEnv();
    kernels = e->InitKernels();
  });
  EXPECT_TRUE(env) << out;
  EXPECT_EQ(kernels, c.sourceFiles == 0) << out;
  // Compares two truth values, so the failure line must be present for file users and absent for
  // StripsMultiBand.
  EXPECT_EQ(out.find("FAIL TO INIT ALL OCL IMPLS\n") != std::string::npos, c.sourceFiles > 0)
      << out;
  // Executors whose kernel creation failed still print their full release text.
  EXPECT_EQ(CaptureStdout([&] { e.reset(); }), c.readyLines);
}

struct PlanCase {
  int depth;
  int blockLines, upLines;
};
// A 10 MiB budget over a 4000-pixel-wide panorama; 16-bit strips are half as tall.
const PlanCase kPlans[] = {{8, 873, 1751}, {16, 436, 877}};

TEST(GpuStripPlan, BudgetRowsAndTheirLine) {
  for (const PlanCase& c : kPlans) {
    SCOPED_TRACE(c.depth);
    int bl = 0, ul = 0, pbl = 0, pul = 0;
    const std::string out = CaptureStdout([&] {
      // The depth is a template argument, so the row's runtime value has to pick between two
      // instantiations.
      if (c.depth == 8) {
        GPUBWPanoCreationExecutor<vigra::UInt8>::PlanStrips(10, 4000, 5000, bl, ul);
        GPUBWPanoCreationExecutor<vigra::UInt8>::PlanPatchStrips(10, 4000, pbl, pul);
      } else {
        GPUBWPanoCreationExecutor<vigra::UInt16>::PlanStrips(10, 4000, 5000, bl, ul);
        GPUBWPanoCreationExecutor<vigra::UInt16>::PlanPatchStrips(10, 4000, pbl, pul);
      }
    });
    EXPECT_EQ(bl, c.blockLines);
    EXPECT_EQ(ul, c.upLines);
    const std::string line = "[GPU BLOCK-WISE INFO]:block_lines = " +
                             std::to_string(c.blockLines) + ",up_lines = " +
                             std::to_string(c.upLines) + "\n";
    // Searched for rather than compared whole, since the capture also spans the patch plan's call.
    EXPECT_NE(out.find(line), std::string::npos) << out;
    // The patch plan does not halve.
    EXPECT_EQ(pbl, 873);
    // Both depths expect the 8-bit row's pair, 873 and 1751.
    EXPECT_EQ(pul, 1751);
  }
  // A short panorama is one strip.
  int bl = 0, ul = 0;
  // With the same budget and width as the 8-bit row but a height of 300, both results drop from
  // 873 and 1751 to the height.
  CaptureStdout([&] { GPUBWPanoCreationExecutor<vigra::UInt8>::PlanStrips(10, 4000, 300, bl, ul); });
  EXPECT_EQ(bl, 300);
  EXPECT_EQ(ul, 300);
}

// Four tests over four rows give 16 runs. CaseName's results become part of the test names, so row
// names must be unique and free of spaces and dashes.
INSTANTIATE_TEST_SUITE_P(All, GpuExecutorLifecycle, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
