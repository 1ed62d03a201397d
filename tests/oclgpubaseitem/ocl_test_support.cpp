#include "ocl_test_support.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "oclgpubaseitem/gpu_devices.h"
#include "support/temp_dir.h"

namespace VQ::Test::Ocl {
namespace {

// PoCL compiles into its own cache; keep that inside the test's folder.
class OclTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string pocl = ProcessTempDir() + "/pocl";
    ::mkdir(pocl.c_str(), 0700);
    ::setenv("POCL_CACHE_DIR", pocl.c_str(), 1);
  }
};
::testing::Environment* const kOclEnvironment =
    ::testing::AddGlobalTestEnvironment(new OclTestEnvironment);

bool EnvIsOne(const char* name) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, "1") == 0;
}

const FakePlatform* AsPlatform(cl_platform_id p) {
  return reinterpret_cast<const FakePlatform*>(p);
}
const FakeDevice* AsDevice(cl_device_id d) { return reinterpret_cast<const FakeDevice*>(d); }

const std::vector<FakePlatform>* g_fake = nullptr;

cl_int CopyText(const std::string& s, size_t size, void* value, size_t* ret) {
  if (ret) *ret = s.size() + 1;
  if (value) {
    if (size < s.size() + 1) return CL_INVALID_VALUE;
    std::memcpy(value, s.c_str(), s.size() + 1);
  }
  return CL_SUCCESS;
}

template <class T>
cl_int CopyValue(T v, size_t size, void* value, size_t* ret) {
  if (ret) *ret = sizeof v;
  if (value) {
    if (size < sizeof v) return CL_INVALID_VALUE;
    std::memcpy(value, &v, sizeof v);
  }
  return CL_SUCCESS;
}

cl_int FakeGetPlatformIDs(cl_uint n, cl_platform_id* out, cl_uint* count) {
  if (count) *count = static_cast<cl_uint>(g_fake->size());
  for (cl_uint i = 0; out && i < n && i < g_fake->size(); ++i)
    out[i] = reinterpret_cast<cl_platform_id>(const_cast<FakePlatform*>(&(*g_fake)[i]));
  return CL_SUCCESS;
}

cl_int FakeGetPlatformInfo(cl_platform_id p, cl_platform_info param, size_t size, void* value,
                           size_t* ret) {
  if (param != CL_PLATFORM_VENDOR || AsPlatform(p)->vendorFails) return CL_INVALID_VALUE;
  return CopyText(AsPlatform(p)->vendor, size, value, ret);
}

cl_int FakeGetDeviceIDs(cl_platform_id p, cl_device_type, cl_uint n, cl_device_id* out,
                        cl_uint* count) {
  const FakePlatform& fp = *AsPlatform(p);
  if (fp.deviceCountFails) return CL_INVALID_PLATFORM;
  if (fp.devices.empty()) return CL_DEVICE_NOT_FOUND;
  if (count) *count = static_cast<cl_uint>(fp.devices.size());
  for (cl_uint i = 0; out && i < n && i < fp.devices.size(); ++i)
    out[i] = reinterpret_cast<cl_device_id>(const_cast<FakeDevice*>(&fp.devices[i]));
  return CL_SUCCESS;
}

cl_int FakeGetDeviceInfo(cl_device_id d, cl_device_info param, size_t size, void* value,
                         size_t* ret) {
  const FakeDevice& fd = *AsDevice(d);
  switch (param) {
    case CL_DEVICE_NAME:
      return fd.nameFails ? CL_INVALID_VALUE : CopyText(fd.name, size, value, ret);
    case CL_DEVICE_GLOBAL_MEM_SIZE:
      return fd.memoryFails ? CL_INVALID_VALUE
                            : CopyValue<cl_ulong>(fd.memoryMiB << 20, size, value, ret);
    case CL_DEVICE_MAX_COMPUTE_UNITS:
      return CopyValue<cl_uint>(fd.computeUnits, size, value, ret);
    case CL_DEVICE_MAX_CLOCK_FREQUENCY:
      return CopyValue<cl_uint>(fd.clockMHz, size, value, ret);
    case CL_DRIVER_VERSION:
      return CopyText("fake 1.0", size, value, ret);
    default:
      return CL_INVALID_VALUE;
  }
}

}  // namespace

bool DeviceRequired() {
  return EnvIsOne("VELQUIN_OPENCL_ALLOW_CPU") || EnvIsOne("VQ_REQUIRE_OPENCL");
}

const std::string& ProcessTempDir() {
  static const auto* dir = new VQ::Test::TempDir;  // removed by the atexit below
  static const bool registered = [] {
    std::atexit([] { delete dir; });
    return true;
  }();
  (void)registered;
  return dir->path();
}

std::string SharedCacheFolder() {
  const std::string folder = ProcessTempDir() + "/kernel/";
  ::mkdir(folder.c_str(), 0700);
  return folder;
}

bool FindDevice(GpuDeviceInfo* device) {
  static const std::vector<GpuDeviceInfo> listed = [] {
    std::vector<GpuDeviceInfo> list;
    CaptureStdout([&] { QueryGpuDevices(list); });
    return list;
  }();
  if (listed.empty()) return false;
  *device = listed.front();
  device->kernelCacheFolder = SharedCacheFolder();
  device->kernelSourceFolder = GpuKernelDir();
  return true;
}

std::string GpuKernelDir() { return VQ_GPU_KERNEL_DIR; }
std::string PlainKernelDir() { return VQ_PLAIN_KERNEL_DIR; }

std::vector<std::string> KernelFileNames() {
  std::vector<std::string> names;
  std::stringstream list(VQ_KERNEL_SOURCES);
  for (std::string n; std::getline(list, n, ',');) names.push_back(n);
  return names;
}

std::unique_ptr<OCLGPUEnv> MakeReadyEnv(const GpuDeviceInfo& device, std::string* why) {
  auto env = std::make_unique<OCLGPUEnv>();
  std::string out;
  bool ok = false;
  out = CaptureStdout([&] {
    ok = env->SelectDevice(&device) && env->CreateContext() && env->CreateCommandQueues();
  });
  if (!ok) {
    if (why) *why = out;
    return nullptr;
  }
  return env;
}

void DeviceTest::SetUp() {
  VQ_REQUIRE_DEVICE(device_);
  AdjustDevice(device_);
  std::string why;
  env_ = MakeReadyEnv(device_, &why);
  ASSERT_TRUE(env_) << why;
}

FakeRuntime::FakeRuntime(std::vector<FakePlatform> platforms) : platforms_(std::move(platforms)) {
  g_fake = &platforms_;
  VQ::Ocl::ClApi api = VQ::Ocl::Cl();
  api.GetPlatformIDs = &FakeGetPlatformIDs;
  api.GetPlatformInfo = &FakeGetPlatformInfo;
  api.GetDeviceIDs = &FakeGetDeviceIDs;
  api.GetDeviceInfo = &FakeGetDeviceInfo;
  scope_ = std::make_unique<VQ::Ocl::ScopedClApi>(api);
}

FakeRuntime::~FakeRuntime() {
  scope_.reset();
  g_fake = nullptr;
}

ScopedEnvVar::ScopedEnvVar(const char* name, const char* value) : name_(name) {
  const char* old = std::getenv(name);
  had_ = old != nullptr;
  if (had_) saved_ = old;
  if (value)
    ::setenv(name, value, 1);
  else
    ::unsetenv(name);
}

ScopedEnvVar::~ScopedEnvVar() {
  if (had_)
    ::setenv(name_.c_str(), saved_.c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

}  // namespace VQ::Test::Ocl
