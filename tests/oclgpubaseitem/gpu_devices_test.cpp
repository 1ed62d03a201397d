// The device list: its rules on injected platforms and devices, and the real list on PoCL.
#include "oclgpubaseitem/gpu_devices.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ocl_test_support.h"
#include "oclgpubaseitem/cl_api.h"

namespace {

using VQ::Test::Ocl::CaptureStdout;
using VQ::Test::Ocl::FakeDevice;
using VQ::Test::Ocl::FakePlatform;
using VQ::Test::Ocl::FakeRuntime;
using VQ::Test::Ocl::ScopedEnvVar;

// Defaults give each fake the same clock and unit count, so a case that passes only a memory size
// varies just that. In ThreePlatformsAreFine, 4096 MiB then outranks 2048 MiB.
FakeDevice Dev(const std::string& name, cl_ulong mib, cl_uint clock = 1000, cl_uint units = 1) {
  FakeDevice d;
  d.name = name;
  d.memoryMiB = mib;
  d.clockMHz = clock;
  d.computeUnits = units;
  return d;
}

// One expected entry, in list order. A higher `rank` is a better device, and 1 is the lowest.
// `index` is the position among the devices of its own platform, so it restarts at 0 on the next
// platform and still counts devices that were dropped. `usableMiB` is three quarters of the
// memory: 1024 gives 768.
struct Listed {
  std::string name;
  std::string vendor;
  uint32_t rank;
  uint32_t index;
  uint32_t usableMiB;
};

struct DiscoveryCase {
  const char* name;
  std::vector<FakePlatform> platforms;
  std::vector<Listed> listed;
  const char* printed;  // a line the query prints, or ""
};

// GoogleTest finds this by the type of its argument and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const DiscoveryCase& c, std::ostream* os) { *os << c.name; }

// A rank is the number of listed devices whose score is not above the device's own. In the first
// case a counts itself (1), b and c each count a, b and c (3), and d counts all four (4), so rank
// 2 is given to nobody.
const DiscoveryCase kCases[] = {
    {"EqualScoresShareTheHigherRank",
     {{"Vendor A",
       {Dev("a", 1024, 10), Dev("b", 1024, 20), Dev("c", 1024, 20), Dev("d", 1024, 30)}}},
     {{"a", "Vendor A", 1, 0, 768},
      {"b", "Vendor A", 3, 1, 768},
      {"c", "Vendor A", 3, 2, 768},
      {"d", "Vendor A", 4, 3, 768}},
     "[info] There are 1 OCL platform available.\n"},
    {"FourPlatformsListNothing",
     {{"A", {Dev("a", 4096)}},
      {"B", {Dev("b", 4096)}},
      {"C", {Dev("c", 4096)}},
      {"D", {Dev("d", 4096)}}},
     {},
     "[info] There are 4 OCL platform available.\n"},
    {"ThreePlatformsAreFine",
     {{"A", {Dev("a", 4096)}}, {"B", {}}, {"C", {Dev("c", 2048)}}},
     {{"a", "A", 2, 0, 3072}, {"c", "C", 1, 0, 1536}},
     ""},
    {"IntelPlatformIsLeftOut", {{"Intel(R) Corporation", {Dev("hd", 4096)}}}, {}, ""},
    {"IntelOnlyByExactName",
     {{"Intel(R) Corporation ", {Dev("hd", 4096)}}},
     {{"hd", "Intel(R) Corporation ", 1, 0, 3072}},
     ""},
    {"SmallDeviceDroppedNextKept",
     {{"A", {Dev("small", 512), Dev("big", 2048)}}},
     {{"big", "A", 1, 1, 1536}},
     ""},
    {"ExactlyOneGiB", {{"A", {Dev("g", 1024)}}}, {{"g", "A", 1, 0, 768}}, ""},
    {"RanksOverAllPlatforms",
     {{"A", {Dev("fast", 2048, 3000, 16)}}, {"B", {Dev("slow", 2048, 500, 2)}}},
     {{"fast", "A", 2, 0, 1536}, {"slow", "B", 1, 0, 1536}},
     ""},
    {"FailedDeviceQueryDropsTheDevice",
     {{"A",
       {[] {
          // x and y are dropped but keep positions 0 and 1, which is why z is expected at index 2.
          // They do not count for the rank, so z has rank 1.
          FakeDevice d = Dev("x", 4096);
          d.nameFails = true;
          return d;
        }(),
        [] {
          FakeDevice d = Dev("y", 4096);
          d.memoryFails = true;
          return d;
        }(),
        Dev("z", 4096)}}},
     {{"z", "A", 1, 2, 3072}},
     ""},
    {"VendorFailureRejectsThePlatform",
     {[] {
        // Losing one platform must not end the query: B is still listed, and its device has rank 1
        // because a never entered the ranking.
        FakePlatform p{"A", {Dev("a", 4096)}};
        p.vendorFails = true;
        return p;
      }(),
      {"B", {Dev("b", 4096)}}},
     {{"b", "B", 1, 0, 3072}},
     "[error]Fail to get platform vendor name!"},
    {"DeviceCountFailure",
     {[] {
       // The vendor name can still be read here, so the expected message carries it in brackets.
       FakePlatform p{"A", {Dev("a", 4096)}};
       p.deviceCountFails = true;
       return p;
     }()},
     {},
     "[error]Fail to get GPU device(s)in platform[A]\n"},
    {"NoPlatform", {}, {}, "[info] There are 0 OCL platform available.\n"},
};

class Discovery : public ::testing::TestWithParam<DiscoveryCase> {};

TEST_P(Discovery, ListsAndRanks) {
  const DiscoveryCase& c = GetParam();
  // The query takes only the list, so the injected platforms reach it through this object, which
  // has to stay alive while the query runs.
  FakeRuntime fake(c.platforms);
  std::vector<GpuDeviceInfo> list;
  bool found = false;
  const std::string out = CaptureStdout([&] { found = QueryGpuDevices(list); });
  EXPECT_EQ(found, !c.listed.empty());
  // This has to stop the test on a mismatch, because the loop indexes `c.listed` with positions of
  // `list`.
  ASSERT_EQ(list.size(), c.listed.size()) << out;
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(c.listed[i].name);
    EXPECT_EQ(list[i].deviceName, c.listed[i].name);
    EXPECT_EQ(list[i].platformVendor, c.listed[i].vendor);
    EXPECT_EQ(list[i].performanceRank, c.listed[i].rank);
    EXPECT_EQ(list[i].deviceIndex, c.listed[i].index);
    EXPECT_EQ(list[i].usableMemoryMB, c.listed[i].usableMiB);
    // The query leaves the folders empty; InitGpuDeviceList fills them in later.
    EXPECT_TRUE(list[i].kernelCacheFolder.empty());
    EXPECT_TRUE(list[i].kernelSourceFolder.empty());
    EXPECT_FALSE(list[i].flag);
  }
  // An empty `printed` is found at position 0 of any output, so those cases check nothing about
  // the text.
  EXPECT_NE(out.find(c.printed), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(All, Discovery, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(DiscoveryOnPocl, ListsTheCpuDeviceOnlyWhenAdmitted) {
  std::vector<GpuDeviceInfo> with, without;
  {
    // The block ends this override before the second query sets its own.
    ScopedEnvVar allow("VELQUIN_OPENCL_ALLOW_CPU", "1");
    CaptureStdout([&] { QueryGpuDevices(with); });
  }
  {
    ScopedEnvVar deny("VELQUIN_OPENCL_ALLOW_CPU", nullptr);
    CaptureStdout([&] { QueryGpuDevices(without); });
  }
  const GpuDeviceInfo* pocl = nullptr;
  for (const auto& d : with) {
    // The pointer refers into `with`, so that vector must not change from here on. If several
    // devices match, the last one is taken.
    if (d.platformVendor == "The pocl project") pocl = &d;
  }
  if (!pocl) {
    if (VQ::Test::Ocl::DeviceRequired()) FAIL() << "PoCL lists no device";
    GTEST_SKIP() << "PoCL is not installed";
  }
  // The rank is certain only when the device is alone, since weaker devices beside it would raise
  // it.
  if (with.size() == 1) {
    EXPECT_EQ(pocl->performanceRank, 1u);
  }
  // 768 is the usable share of a 1024 MiB device, the smallest size the injected cases see listed.
  EXPECT_GE(pocl->usableMemoryMB, 768u);
  for (const auto& d : without) {
    // Vendor and name are compared together, so a different device of the same platform may still
    // be listed.
    EXPECT_FALSE(d.platformVendor == pocl->platformVendor && d.deviceName == pocl->deviceName)
        << "a CPU device listed without VELQUIN_OPENCL_ALLOW_CPU";
  }
}

TEST(AdmittedDeviceTypes, FollowTheVariable) {
  {
    ScopedEnvVar allow("VELQUIN_OPENCL_ALLOW_CPU", "1");
    EXPECT_EQ(VQ::Ocl::AdmittedDeviceTypes(), CL_DEVICE_TYPE_GPU | CL_DEVICE_TYPE_CPU);
  }
  // Of the values tried, only "1" admits the CPU; a set but different value, even an empty one,
  // leaves GPUs alone.
  for (const char* v : {"0", "yes", ""}) {
    ScopedEnvVar other("VELQUIN_OPENCL_ALLOW_CPU", v);
    EXPECT_EQ(VQ::Ocl::AdmittedDeviceTypes(), cl_device_type(CL_DEVICE_TYPE_GPU)) << v;
  }
}

TEST(ClErrorName, NamesKnownAndUnknownCodes) {
  EXPECT_EQ(VQ::Ocl::ClErrorName(CL_INVALID_CONTEXT), "CL_INVALID_CONTEXT");
  EXPECT_EQ(VQ::Ocl::ClErrorName(CL_BUILD_PROGRAM_FAILURE), "CL_BUILD_PROGRAM_FAILURE");
  // An unknown code keeps its sign and digits after the prefix, so the number can still be read
  // from a log.
  EXPECT_EQ(VQ::Ocl::ClErrorName(-9999), "CL_ERROR_-9999");
}

}  // namespace
