// The OpenCL environment: device choice, the order of its steps, buffers.
#include "oclgpubaseitem/ocl_gpu_env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ocl_test_support.h"
#include "oclgpubaseitem/ocl_program_source.h"
#include "support/temp_dir.h"
#include "velquin/optimize/optimizer_params.h"

namespace {

using VQ::Test::Ocl::CaptureStdout;
using VQ::Test::Ocl::FakeDevice;
using VQ::Test::Ocl::FakePlatform;
using VQ::Test::Ocl::FakeRuntime;

GpuDeviceInfo Request(const std::string& vendor, const std::string& name, uint32_t index) {
  GpuDeviceInfo r;
  r.platformVendor = vendor;
  r.deviceName = name;
  r.deviceIndex = index;
  r.kernelCacheFolder = "/cache/kernel";
  r.kernelSourceFolder = "/app/gpu/";
  return r;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(EnvSelect, ARequestDifferingInCaseSelectsNothingButTakesTheFolders) {
  GpuDeviceInfo device;
  VQ_REQUIRE_DEVICE(device);
  for (GpuDeviceInfo r : {Request(device.platformVendor, Upper(device.deviceName), 0),
                          Request(Upper(device.platformVendor), device.deviceName, 0),
                          Request(device.platformVendor, device.deviceName, 5)}) {
    OCLGPUEnv env;
    bool ok = true;
    CaptureStdout([&] { ok = env.SelectDevice(&r); });
    EXPECT_FALSE(ok) << r.platformVendor << " / " << r.deviceName << " / " << r.deviceIndex;
    EXPECT_FALSE(env.deviceChosen());
    EXPECT_EQ(env.kernelCacheFolder(), "/cache/kernel/");
    EXPECT_EQ(env.kernelSourceFolder(), "/app/gpu/");
  }
}

TEST(EnvSelect, TheRequestedDeviceAndItsPrefix) {
  GpuDeviceInfo device;
  VQ_REQUIRE_DEVICE(device);
  OCLGPUEnv env;
  std::string out = CaptureStdout([&] { EXPECT_TRUE(env.SelectDevice(&device)); });
  EXPECT_NE(out.find("[ocl device info]: To select the GPU device by the user's preference.\n"),
            std::string::npos);
  EXPECT_NE(out.find("\t [info] OCL Platform's vendor name is \"" + device.platformVendor + "\"\n"),
            std::string::npos);
  EXPECT_TRUE(env.platformChosen());
  EXPECT_TRUE(env.deviceChosen());
  EXPECT_FALSE(env.contextCreated());
  EXPECT_EQ(env.deviceIndex(), device.deviceIndex);
  EXPECT_EQ(env.cachePrefix(), VQ::Ocl::CacheFileNamePart(device.platformVendor) + "_" +
                                   VQ::Ocl::CacheFileNamePart(device.deviceName) + "_0_");
  EXPECT_EQ(env.kernelCacheFolder(), device.kernelCacheFolder);
}

TEST(EnvSelect, ByPerformanceTakesAbsoluteDefaultFolders) {
  GpuDeviceInfo device;
  VQ_REQUIRE_DEVICE(device);
  VQ::Test::TempDir home;
  SetUserDataDirProvider([&] { return home.path(); });
  OCLGPUEnv env;
  bool ok = false;
  const std::string out = CaptureStdout([&] { ok = env.SelectDevice(nullptr); });
  SetUserDataDirProvider(nullptr);
  ASSERT_TRUE(ok) << out;
  EXPECT_NE(out.find("[ocl device info]: To select a GPU device by it's performance\n"),
            std::string::npos);
  ASSERT_FALSE(env.kernelCacheFolder().empty());
  EXPECT_EQ(env.kernelCacheFolder().front(), '/');
  EXPECT_EQ(env.kernelCacheFolder().back(), '/');
  EXPECT_EQ(env.kernelSourceFolder().front(), '/');
  EXPECT_EQ(env.kernelSourceFolder().back(), '/');
  EXPECT_TRUE(env.deviceChosen());
}

TEST(EnvSelect, FirstOfEqualScoresAndLastOfEqualRequests) {
  FakeDevice twin;
  twin.name = "Twin";
  FakeRuntime fake({{"Vendor", {twin, twin}}, {"Vendor", {twin}}});
  {
    OCLGPUEnv env;
    CaptureStdout([&] { ASSERT_TRUE(env.SelectDevice(nullptr)); });
    EXPECT_EQ(env.platformIndex(), 0u);
    EXPECT_EQ(env.deviceIndex(), 0u);
  }
  {
    GpuDeviceInfo r = Request("Vendor", "Twin", 0);
    OCLGPUEnv env;
    CaptureStdout([&] { ASSERT_TRUE(env.SelectDevice(&r)); });
    EXPECT_EQ(env.platformIndex(), 1u) << "the last match stands";
    EXPECT_EQ(env.cachePrefix(), "Vendor_Twin_0_");
  }
  {
    GpuDeviceInfo r = Request("Vendor", "Twin", 1);
    OCLGPUEnv env;
    CaptureStdout([&] { ASSERT_TRUE(env.SelectDevice(&r)); });
    EXPECT_EQ(env.cachePrefix(), "Vendor_Twin_1_") << "twins get their own cache files";
  }
}

TEST(EnvSteps, OutOfOrderStepsFailWithTheirMessage) {
  GpuDeviceInfo device;
  VQ_REQUIRE_DEVICE(device);
  OCLGPUEnv empty;
  std::string out = CaptureStdout([&] { EXPECT_FALSE(empty.CreateContext()); });
  EXPECT_EQ(out, "error in query devices : platform id is invalid!\n");
  out = CaptureStdout([&] { EXPECT_FALSE(empty.CreateCommandQueues()); });
  EXPECT_EQ(out, "error in create commandqueue: device is not valid \n");

  OCLGPUEnv env;
  CaptureStdout([&] { ASSERT_TRUE(env.SelectDevice(&device)); });
  out = CaptureStdout([&] { EXPECT_FALSE(env.CreateCommandQueues()); });
  EXPECT_EQ(out, "error in create commandqueue: context is not valid \n");
  EXPECT_EQ(env.GetCommandQueue(0), nullptr);
  ASSERT_TRUE(env.CreateContext());
  ASSERT_TRUE(env.CreateCommandQueues());
  EXPECT_EQ(env.queueCount(), 2);
  EXPECT_NE(env.GetCommandQueue(0), nullptr);
  EXPECT_NE(env.GetCommandQueue(1), env.GetCommandQueue(0));
  EXPECT_EQ(env.GetCommandQueue(2), nullptr);
  EXPECT_EQ(env.GetCommandQueue(-1), nullptr);
  env.Destroy();
  EXPECT_FALSE(env.contextCreated());
  EXPECT_EQ(env.GetCommandQueue(0), nullptr);
  EXPECT_TRUE(env.cachePrefix().empty());
}

TEST(EnvBuffers, WithoutContextBothLinesAndNull) {
  OCLGPUEnv env;
  bool ok = true;
  cl_mem b = nullptr;
  const std::string out = CaptureStdout([&] { b = env.CreateBuffer(CL_MEM_READ_WRITE, 64, ok); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(out.rfind("context error\nCREATE BUFFER ERROR \n", 0), 0u) << out;
  EXPECT_NE(out.find("CL_INVALID_CONTEXT"), std::string::npos) << out;
}

TEST(EnvBuffers, WriteReadMapUnmap) {
  GpuDeviceInfo device;
  VQ_REQUIRE_DEVICE(device);
  std::string why;
  auto env = VQ::Test::Ocl::MakeReadyEnv(device, &why);
  ASSERT_TRUE(env) << why;
  bool ok = false;
  VQ::Ocl::ClMem buffer(env->CreateBuffer(CL_MEM_READ_WRITE, 256, ok));
  ASSERT_TRUE(ok);
  cl_command_queue q = env->GetCommandQueue(0);
  std::vector<unsigned char> in(256), back(256, 0);
  for (int i = 0; i < 256; ++i) in[i] = static_cast<unsigned char>(255 - i);
  ASSERT_TRUE(env->WriteBuffer(q, buffer.get(), CL_TRUE, 0, 256, in.data(), 0, nullptr, nullptr));
  ASSERT_TRUE(env->ReadBuffer(q, buffer.get(), CL_TRUE, 0, 256, back.data(), 0, nullptr, nullptr));
  EXPECT_EQ(back, in);
  {
    ScopedBufferMap map(*env, q, buffer.get(), 16);
    ASSERT_NE(map.data(), nullptr);
    std::memset(map.data(), 7, 16);
  }
  ASSERT_TRUE(env->ReadBuffer(q, buffer.get(), CL_TRUE, 0, 256, back.data(), 0, nullptr, nullptr));
  EXPECT_EQ(back[0], 7);
  EXPECT_EQ(back[15], 7);
  EXPECT_EQ(back[16], in[16]);
  // Offsets and sizes beyond the buffer fail without a word.
  const std::string out = CaptureStdout([&] {
    EXPECT_FALSE(
        env->ReadBuffer(q, buffer.get(), CL_TRUE, 200, 100, back.data(), 0, nullptr, nullptr));
  });
  EXPECT_EQ(out, "");
  const std::string mapOut =
      CaptureStdout([&] { EXPECT_EQ(env->MapBuffer(q, buffer.get(), 1024), nullptr); });
  EXPECT_EQ(mapOut.rfind("MAP BUFFER ERROR!\n", 0), 0u) << mapOut;
  const std::string unmapOut =
      CaptureStdout([&] { EXPECT_FALSE(env->UnmapBuffer(q, buffer.get(), in.data())); });
  EXPECT_EQ(unmapOut.rfind("UNMAP BUFFER ERROR!\n", 0), 0u) << unmapOut;
}

}  // namespace
