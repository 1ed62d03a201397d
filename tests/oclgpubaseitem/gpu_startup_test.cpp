// The start-up step: the list with its folders, and devices that fail the self-test (a device
// whose runs fail, one that computes wrong pixels, no kernel files) left out, so every GPU user
// falls back to the CPU.
#include "oclgpubaseitem/gpu_startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "ocl_test_support.h"
#include "oclgpubaseitem/ocl_program_source.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using VQ::Test::LogCapture;
using VQ::Test::TempDir;
using VQ::Test::Ocl::CaptureStdout;

// The build folder, which holds the enciphered kernels in "gpu/".
std::string AppDir() {
  // Cuts the five characters of "/gpu/", so "/b/gpu/" becomes "/b". The path must end that way,
  // since the start-up step is expected to append the same suffix again.
  std::string gpu = VQ::Test::Ocl::GpuKernelDir();  // ".../gpu/"
  return gpu.substr(0, gpu.size() - std::strlen("/gpu/"));
}

TEST(GpuStartUp, ListsTrustedDevicesWithTheirFolders) {
  GpuDeviceInfo probe;
  VQ_REQUIRE_DEVICE(probe);
  TempDir userData;
  LogCapture log;
  // Three blank entries go in; the size check against `n` below fails if they survive.
  std::vector<GpuDeviceInfo> list(3);  // emptied first
  size_t n = 0;
  CaptureStdout([&] { n = VQ::Ocl::InitGpuDeviceList(list, userData.path(), AppDir()); });
  // Also guards `list.front()` further down, which needs at least one entry.
  ASSERT_GE(n, 1u) << log.AllText();
  ASSERT_EQ(list.size(), n);
  EXPECT_TRUE(log.Contains("Number of gpu devices: " + std::to_string(n))) << log.AllText();
  const std::string cache = userData.path() + "/kernel/";
  struct stat st {};
  ASSERT_EQ(stat(cache.c_str(), &st), 0);
  // The mask removes the file type bits from `st_mode`. What remains must be 0700: the owner may
  // read, write and enter, and nobody else has access.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  for (const GpuDeviceInfo& d : list) {
    EXPECT_EQ(d.kernelCacheFolder, cache);
    EXPECT_EQ(d.kernelSourceFolder, AppDir() + "/gpu/");
  }
  // The start-up step also records both folders as defaults, for code that has no device entry at
  // hand.
  EXPECT_EQ(VQ::Ocl::DefaultKernelCacheFolder(), cache);
  EXPECT_EQ(VQ::Ocl::DefaultKernelSourceFolder(), AppDir() + "/gpu/");
  // The self-test built the zoom program into the cache.
  std::string why;
  // The cache path depends on the environment as well as on the file name, so a ready environment
  // is needed to work it out.
  auto env = VQ::Test::Ocl::MakeReadyEnv(list.front(), &why);
  ASSERT_TRUE(env) << why;
  EXPECT_TRUE(
      std::filesystem::exists(VQ::Ocl::CacheFilePath(cache, *env, "VQGPU_BASIC_IMPLS.kernel")));
}

TEST(GpuStartUp, WithoutKernelFilesNoDeviceIsTrusted) {
  GpuDeviceInfo probe;
  VQ_REQUIRE_DEVICE(probe);
  // `app` stays empty, so the kernel files cannot be found, the self-test fails and the count is 0
  // although a device is present.
  TempDir userData, app;
  LogCapture log;
  std::vector<GpuDeviceInfo> list;
  CaptureStdout(
      [&] { EXPECT_EQ(VQ::Ocl::InitGpuDeviceList(list, userData.path(), app.path()), 0u); });
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(log.Contains("failed its self-test and is not used")) << log.AllText();
  EXPECT_TRUE(log.Contains("Number of gpu devices: 0")) << log.AllText();
}

// Faults of a device, injected below the real runtime.
cl_int FailingEnqueue(cl_command_queue, cl_kernel, cl_uint, const size_t*, const size_t*,
                      const size_t*, cl_uint, const cl_event*, cl_event*) {
  // Refuses each run while leaving the other calls alone, so contexts and buffers can still be
  // created.
  return CL_OUT_OF_RESOURCES;
}

cl_int WrongPixelsRead(cl_command_queue q, cl_mem b, cl_bool blocking, size_t offset, size_t size,
                       void* host, cl_uint n, const cl_event* w, cl_event* e) {
  // Calls the runtime directly, since going through the table would come back to this function.
  // The read is forced to block because the next step changes the host bytes, which a pending read
  // could still overwrite.
  const cl_int err = ::clEnqueueReadBuffer(q, b, CL_TRUE, offset, size, host, n, w, e);
  (void)blocking;
  // Flips one bit of the fifth byte, so 10 becomes 74. The call still reports success, which
  // leaves a comparison of pixels as the way to notice. Reads of four bytes or fewer have no such
  // byte and stay unchanged.
  if (err == CL_SUCCESS && size > 4) static_cast<unsigned char*>(host)[4] ^= 0x40;
  return err;
}

// Stops the device at the earliest step, before any queue, buffer or program exists. The error is
// written without a check, so `err` must not be null.
cl_context NoContext(const cl_context_properties*, cl_device_type,
                     void(CL_CALLBACK*)(const char*, const void*, size_t, void*), void*,
                     cl_int* err) {
  *err = CL_OUT_OF_HOST_MEMORY;
  return nullptr;
}

struct FaultCase {
  const char* name;
  void (*inject)(VQ::Ocl::ClApi&);
  bool trusted;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Healthy changes nothing and is the control: it shows that a device missing in the other cases is
// missing because of the fault.
const FaultCase kFaults[] = {
    {"Healthy", [](VQ::Ocl::ClApi&) {}, true},
    {"RunsFail", [](VQ::Ocl::ClApi& a) { a.EnqueueNDRangeKernel = &FailingEnqueue; }, false},
    {"WrongPixels", [](VQ::Ocl::ClApi& a) { a.EnqueueReadBuffer = &WrongPixelsRead; }, false},
    {"NoContext", [](VQ::Ocl::ClApi& a) { a.CreateContextFromType = &NoContext; }, false},
};

class FailingDevice : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FailingDevice, IsLeftOutOfTheList) {
  GpuDeviceInfo probe;
  VQ_REQUIRE_DEVICE(probe);
  // Runs before the faulty table is installed, so a device that is broken by itself is not
  // mistaken for an injected fault.
  EXPECT_TRUE(VQ::Ocl::SelfTestGpuDevice(probe)) << "the device itself is sound";
  TempDir userData;
  // The fault goes into a copy of the current table. `faulty` then puts that copy in force for the
  // start-up step.
  VQ::Ocl::ClApi api = VQ::Ocl::Cl();
  GetParam().inject(api);
  VQ::Ocl::ScopedClApi faulty(api);
  LogCapture log;
  std::vector<GpuDeviceInfo> list;
  CaptureStdout([&] { VQ::Ocl::InitGpuDeviceList(list, userData.path(), AppDir()); });
  bool listed = false;
  for (const auto& d : list) {
    listed |= d.deviceName == probe.deviceName && d.platformVendor == probe.platformVendor;
  }
  EXPECT_EQ(listed, GetParam().trusted) << log.AllText();
  // The log line must appear exactly when the device is left out, so a device can neither vanish
  // silently nor be listed despite a reported failure.
  EXPECT_EQ(log.Contains("\"" + probe.deviceName + "\" of \"" + probe.platformVendor +
                         "\" failed its self-test"),
            !GetParam().trusted)
      << log.AllText();
}

INSTANTIATE_TEST_SUITE_P(All, FailingDevice, ::testing::ValuesIn(kFaults),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
