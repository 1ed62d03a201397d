#pragma once
// Shared pieces of the OpenCL tests: the device to run on (PoCL's CPU device under
// VELQUIN_OPENCL_ALLOW_CPU=1), one warmed kernel cache per test process, ready environments,
// standard-output capture and a fake runtime for device lists no machine has.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "oclgpubaseitem/cl_api.h"
#include "oclgpubaseitem/ocl_gpu_env.h"
#include "oclgpubaseitem/gpu_device_info.h"
#include "support/stdout_capture.h"

namespace VQ::Test::Ocl {

// True when a missing device must fail the test instead of skipping it.
bool DeviceRequired();

// The first listed device with the shared cache folder and the built "gpu" folder; false when
// the machine lists none.
bool FindDevice(GpuDeviceInfo* device);

// A private folder of this test process (removed at its end) and the warmed kernel cache in it.
const std::string& ProcessTempDir();
std::string SharedCacheFolder();

// Built kernel files: the enciphered ones, their plain sources, and the names.
std::string GpuKernelDir();
std::string PlainKernelDir();
std::vector<std::string> KernelFileNames();

// An environment with device, context and queues; null (with the reason in *why) on failure.
std::unique_ptr<OCLGPUEnv> MakeReadyEnv(const GpuDeviceInfo& device, std::string* why);

using VQ::Test::CaptureStdout;

// A test on the device: skips (or fails, when DeviceRequired()) without one; derived SetUps
// return at once when this one did not succeed (IsSkipped() or HasFatalFailure()).
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Changes the device record (folders) before the environment is made.
  virtual void AdjustDevice(GpuDeviceInfo&) {}

  GpuDeviceInfo device_;
  std::unique_ptr<OCLGPUEnv> env_;
};

// Fake platforms and devices for the list-building code; everything else stays real.
struct FakeDevice {
  std::string name;
  cl_ulong memoryMiB = 2048;
  cl_uint computeUnits = 8;
  cl_uint clockMHz = 1000;
  bool nameFails = false;
  bool memoryFails = false;
};
struct FakePlatform {
  std::string vendor;
  std::vector<FakeDevice> devices;
  bool vendorFails = false;
  bool deviceCountFails = false;
};

class FakeRuntime {
 public:
  explicit FakeRuntime(std::vector<FakePlatform> platforms);
  ~FakeRuntime();
  FakeRuntime(const FakeRuntime&) = delete;
  FakeRuntime& operator=(const FakeRuntime&) = delete;

 private:
  std::vector<FakePlatform> platforms_;
  std::unique_ptr<VQ::Ocl::ScopedClApi> scope_;
};

// Sets an environment variable for the scope (unset when `value` is null).
class ScopedEnvVar {
 public:
  ScopedEnvVar(const char* name, const char* value);
  ~ScopedEnvVar();

 private:
  std::string name_;
  std::string saved_;
  bool had_;
};

}  // namespace VQ::Test::Ocl

// Gets the test device into `device`, or skips (fails when DeviceRequired()).
#define VQ_REQUIRE_DEVICE(device)                                                        \
  do {                                                                                   \
    if (!::VQ::Test::Ocl::FindDevice(&(device))) {                                       \
      if (::VQ::Test::Ocl::DeviceRequired())                                             \
        FAIL() << "no OpenCL device although VELQUIN_OPENCL_ALLOW_CPU or "               \
                  "VQ_REQUIRE_OPENCL is set";                                            \
      GTEST_SKIP() << "no OpenCL device (VELQUIN_OPENCL_ALLOW_CPU=1 admits PoCL's CPU)"; \
    }                                                                                    \
  } while (0)
