// The dehazer's device interface: set up on a real environment it reports the basic engine's
// kernel build, its run reports success without touching anything, and it gives the engine
// back when it goes.
#include <gtest/gtest.h>

#include "ocl_test_support.h"
#include "oclgpubaseitem/ocl_basic_impls.h"
#include "oclgpubaseitem/ocl_program_source.h"
#include "support/temp_dir.h"
#include "velquin/retouch/dehaze.h"
#include "velquin/retouch/gpu_dehazer.h"

namespace {

using VQ::Test::Ocl::CaptureStdout;

TEST(GpuDehazer, InitialisesTheBasicEngineOnTheEnvironment) {
  GpuDeviceInfo device;
  VQ_REQUIRE_DEVICE(device);
  std::string why;
  auto env = VQ::Test::Ocl::MakeReadyEnv(device, &why);
  ASSERT_TRUE(env) << why;
  // The dehazer gets a bare pointer, so env is declared first: locals go in reverse order and the
  // environment outlives the dehazer.
  zedadudazev::Dehaze::GPUDehazer_Impls dehazer(env.get());
  EXPECT_EQ(dehazer.engine(), nullptr);
  bool built = false;
  CaptureStdout([&] { built = dehazer.Initialize(); });
  EXPECT_TRUE(built) << "the kernels of the basic engine load or build";
  EXPECT_NE(dehazer.engine(), nullptr);
  // Runs on a dehazer that already holds an engine, so a repeated set-up must succeed as well.
  CaptureStdout([&] { EXPECT_TRUE(dehazer.Initialize()) << "a second set-up replaces the first"; });
  DehazeState state;
  EXPECT_TRUE(dehazer.SetState(&state));
  EXPECT_EQ(dehazer.state(), &state);
  EXPECT_TRUE(dehazer.Process());
}

TEST(GpuDehazer, AFolderWithoutTheKernelFileFailsTheSetUp) {
  GpuDeviceInfo device;
  VQ_REQUIRE_DEVICE(device);
  VQ::Test::TempDir empty;
  device.kernelSourceFolder = empty.path() + "/";
  // The cache folder moves along with the source folder; otherwise kernels cached by an earlier
  // run could let the set-up succeed without the source file.
  device.kernelCacheFolder = empty.path() + "/kernel/";
  std::string why;
  auto env = VQ::Test::Ocl::MakeReadyEnv(device, &why);
  // The environment itself must come up, so that the failure below is down to the kernels and not
  // the device.
  ASSERT_TRUE(env) << why;
  zedadudazev::Dehaze::GPUDehazer_Impls dehazer(env.get());
  CaptureStdout([&] { EXPECT_FALSE(dehazer.Initialize()); });
}

TEST(GpuDehazer, WithoutEnvironmentNothingBuilds) {
  zedadudazev::Dehaze::GPUDehazer_Impls dehazer(nullptr);
  CaptureStdout([&] { EXPECT_FALSE(dehazer.Initialize()); });
  // Success here says nothing about an engine, as the set-up has just failed.
  EXPECT_TRUE(dehazer.Process());
}

}  // namespace
