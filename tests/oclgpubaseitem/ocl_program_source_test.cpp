// The per-device binary cache: built once, loaded afterwards, rebuilt when forced, stale or
// damaged, never written for a failed build, and always inside its folder.
#include "oclgpubaseitem/ocl_program_source.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "ocl_test_support.h"
#include "oclgpubaseitem/ocl_gpu_base_item.h"
#include "support/temp_dir.h"

namespace {

using VQ::Test::ReadFileText;
using VQ::Test::TempDir;
using VQ::Test::WriteFileText;
using VQ::Test::Ocl::CaptureStdout;

const char* kFillText = "__kernel void Fill(__global int* a, int v) { a[get_global_id(0)] = v; }\n";

// A cache folder of the test's own.
class ProgramCache : public VQ::Test::Ocl::DeviceTest {
 protected:
  void AdjustDevice(GpuDeviceInfo& d) override { d.kernelCacheFolder = cache_.path() + "/kernel/"; }

  std::string CachePath(const std::string& name = "VQGPU_TEST.kernel") const {
    return VQ::Ocl::CacheFilePath(device_.kernelCacheFolder, *env_, name);
  }

  // Loads `text` through a fresh record; returns the builds it took.
  uint64_t Load(OCLProgramSource& p, const std::string& text, bool force, bool* ok,
                std::string* out = nullptr) {
    p.cacheName = p.cacheName.empty() ? "VQGPU_TEST.kernel" : p.cacheName;
    p.outsideSource = text.c_str();
    p.outsideSourceLength = text.size();
    const uint64_t before = OCLProgramSource::BuildCount();
    const std::string printed = CaptureStdout(
        [&] { *ok = p.LoadOrBuildBinary(device_.kernelCacheFolder, env_.get(), force); });
    if (out) *out = printed;
    return OCLProgramSource::BuildCount() - before;
  }

  bool KernelFrom(const OCLProgramSource& p, std::string* out = nullptr) {
    OCLGPUBaseItem item(env_.get(), 1);
    bool ok = false;
    const std::string printed = CaptureStdout(
        [&] { ok = item.CreateKernelFromBinary(p.binary.get(), p.binarySize, "Fill"); });
    if (out) *out = printed;
    return ok;
  }

  TempDir cache_;
};

TEST_F(ProgramCache, BuiltOnceThenLoaded) {
  ASSERT_FALSE(std::filesystem::exists(CachePath()));
  OCLProgramSource first;
  bool ok = false;
  EXPECT_EQ(Load(first, kFillText, false, &ok), 1u);
  ASSERT_TRUE(ok);
  ASSERT_GT(first.binarySize, 0u);
  struct stat st {};
  ASSERT_EQ(stat(CachePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(uint64_t(st.st_size), first.binarySize);
  ASSERT_EQ(stat((CachePath() + ".key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(device_.kernelCacheFolder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(KernelFrom(first));

  OCLProgramSource second;
  EXPECT_EQ(Load(second, kFillText, false, &ok), 0u) << "a current cache file is not rebuilt";
  ASSERT_TRUE(ok);
  ASSERT_EQ(second.binarySize, first.binarySize);
  EXPECT_EQ(std::memcmp(second.binary.get(), first.binary.get(), first.binarySize), 0);
  EXPECT_TRUE(KernelFrom(second));

  OCLProgramSource forced;
  EXPECT_EQ(Load(forced, kFillText, true, &ok), 1u);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(KernelFrom(forced));
}

TEST_F(ProgramCache, StaleKeysRebuild) {
  OCLProgramSource p;
  bool ok = false;
  ASSERT_EQ(Load(p, kFillText, false, &ok), 1u);
  const std::string changed = std::string(kFillText) + "// changed\n";
  OCLProgramSource q;
  EXPECT_EQ(Load(q, changed, false, &ok), 1u) << "changed text";
  EXPECT_TRUE(ok);
  ASSERT_EQ(std::remove((CachePath() + ".key").c_str()), 0);
  OCLProgramSource r;
  EXPECT_EQ(Load(r, changed, false, &ok), 1u) << "missing key";
  ASSERT_TRUE(WriteFileText(CachePath() + ".key", "0000\n"));
  OCLProgramSource s;
  EXPECT_EQ(Load(s, changed, false, &ok), 1u) << "different key";
  OCLProgramSource t;
  EXPECT_EQ(Load(t, changed, false, &ok), 0u) << "current again";
}

struct DamageCase {
  const char* name;
  std::string content;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedCache : public ProgramCache, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedCache, OneForcedRebuildRecovers) {
  OCLProgramSource p;
  bool ok = false;
  ASSERT_EQ(Load(p, kFillText, false, &ok), 1u);
  ASSERT_TRUE(WriteFileText(CachePath(), GetParam().content));
  OCLProgramSource damaged;
  EXPECT_EQ(Load(damaged, kFillText, false, &ok), 0u) << "the key still matches: loaded as is";
  ASSERT_TRUE(ok);
  EXPECT_EQ(damaged.binarySize, GetParam().content.size());
  std::string out;
  EXPECT_FALSE(KernelFrom(damaged, &out));
  EXPECT_TRUE(out.rfind("CREATE PROGRAM FROM BIN ERROR!\n", 0) == 0 ||
              out.rfind("BUILD PROGRAM ERROR!\n", 0) == 0)
      << out;
  // What every owner does: give the binaries back, rebuild with force, try once more.
  damaged.ReleaseBinary();
  EXPECT_EQ(Load(damaged, kFillText, true, &ok), 1u);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(KernelFrom(damaged));
}

INSTANTIATE_TEST_SUITE_P(All, DamagedCache,
                         ::testing::Values(DamageCase{"ZeroLength", ""},
                                           DamageCase{"Garbage", std::string(3000, '\x5a')}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ProgramCache, FailedBuildPrintsTheLogAndWritesNothing) {
  OCLProgramSource p;
  bool ok = true;
  std::string out;
  EXPECT_EQ(Load(p, "__kernel void Broken(__global int* a) { a[0] = ; }\n", false, &ok, &out), 1u);
  EXPECT_FALSE(ok);
  EXPECT_EQ(out.rfind("[error] fail to build program\n \n\t\t\tBUILD LOG\n"
                      " ***********************************\n",
                      0),
            0u)
      << out;
  const std::string stars = " ***********************************\n";
  const size_t logStart = out.find(stars) + stars.size();
  const size_t logEnd = out.rfind(stars);
  ASSERT_GT(logEnd, logStart) << out;
  EXPECT_NE(out.substr(logStart, logEnd - logStart).find("error"), std::string::npos)
      << "the compiler's log between the lines: " << out;
  EXPECT_EQ(logEnd + stars.size(), out.size());
  EXPECT_FALSE(std::filesystem::exists(CachePath()));
  EXPECT_FALSE(std::filesystem::exists(CachePath() + ".key"));
  EXPECT_EQ(p.binary, nullptr);
}

TEST_F(ProgramCache, TextFormStopsAtTheFirstZeroAndSharesByName) {
  OCLProgramSource a;
  a.cacheName = "VQGPU_SHARED.kernel";
  a.sourceText = std::string(kFillText) + std::string(1, '\0') + "not OpenCL at all";
  const uint64_t before = OCLProgramSource::BuildCount();
  CaptureStdout([&] {
    EXPECT_TRUE(a.LoadOrBuildBinaryFromText(device_.kernelCacheFolder, env_.get(), false));
  });
  OCLProgramSource b;
  b.cacheName = "VQGPU_SHARED.kernel";
  b.sourceText = kFillText;
  CaptureStdout([&] {
    EXPECT_TRUE(b.LoadOrBuildBinaryFromText(device_.kernelCacheFolder, env_.get(), false));
  });
  EXPECT_EQ(OCLProgramSource::BuildCount() - before, 1u) << "one build for both records";
  EXPECT_TRUE(KernelFrom(b));
}

TEST_F(ProgramCache, NoFolderNoFile) {
  OCLProgramSource p;
  p.cacheName = "VQGPU_TEST.kernel";
  p.sourceText = kFillText;
  std::string out =
      CaptureStdout([&] { EXPECT_FALSE(p.LoadOrBuildBinaryFromText("", env_.get(), false)); });
  EXPECT_NE(out.find("no kernel cache file"), std::string::npos) << out;
  p.cacheName = "../VQGPU_TEST.kernel";
  CaptureStdout([&] {
    EXPECT_FALSE(p.LoadOrBuildBinaryFromText(device_.kernelCacheFolder, env_.get(), false));
  });
  EXPECT_FALSE(std::filesystem::exists(cache_.path() + "/VQGPU_TEST.kernel"));
}

TEST(CacheFileNamePart, KeepsFileNameCharactersOnly) {
  EXPECT_EQ(VQ::Ocl::CacheFileNamePart("The pocl project"), "The_pocl_project");
  EXPECT_EQ(VQ::Ocl::CacheFileNamePart("../../etc/x\n"), ".._.._etc_x_");
  EXPECT_EQ(VQ::Ocl::CacheFileNamePart("GeForce RTX-4090 (rev.2)"), "GeForce_RTX-4090__rev.2_");
  EXPECT_EQ(VQ::Ocl::CacheFileNamePart(std::string(300, 'a')).size(), 64u);
}

// The real device under a name that tries to leave the cache folder.
std::string g_hostileName;
cl_int HostileDeviceInfo(cl_device_id d, cl_device_info param, size_t size, void* value,
                         size_t* ret) {
  if (param != CL_DEVICE_NAME) return ::clGetDeviceInfo(d, param, size, value, ret);
  if (ret) *ret = g_hostileName.size() + 1;
  if (value) {
    if (size < g_hostileName.size() + 1) return CL_INVALID_VALUE;
    std::memcpy(value, g_hostileName.c_str(), g_hostileName.size() + 1);
  }
  return CL_SUCCESS;
}

TEST(ProgramCacheNames, AHostileDeviceNameStaysInTheFolder) {
  GpuDeviceInfo device;
  VQ_REQUIRE_DEVICE(device);
  TempDir root;
  const std::string folder = root.path() + "/a/b/kernel/";
  g_hostileName = "/../../../escaped/" + std::string(200, 'x');
  VQ::Ocl::ClApi api = VQ::Ocl::Cl();
  api.GetDeviceInfo = &HostileDeviceInfo;
  VQ::Ocl::ScopedClApi hostile(api);
  device.deviceName = g_hostileName;
  device.kernelCacheFolder = folder;
  std::string why;
  auto env = VQ::Test::Ocl::MakeReadyEnv(device, &why);
  ASSERT_TRUE(env) << why;
  OCLProgramSource p;
  p.cacheName = "VQGPU_TEST.kernel";
  p.sourceText = kFillText;
  CaptureStdout([&] { ASSERT_TRUE(p.LoadOrBuildBinaryFromText(folder, env.get(), false)); });
  int files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root.path())) {
    if (!e.is_regular_file()) continue;
    ++files;
    EXPECT_EQ(e.path().parent_path().string() + "/", folder) << e.path();
    EXPECT_LE(e.path().filename().string().size(), 120u);
  }
  EXPECT_EQ(files, 2) << "the binary and its key";
}

}  // namespace
