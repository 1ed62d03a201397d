/*
 * Checks how the director picks render modes from the memory at hand. It estimates host and device
 * bytes for whole-image and strip rendering, keeps the modes that fit, chooses a strip budget and
 * writes a text report. PlannerJob fills in the geometry by hand and MemoryFigures sets the
 * available memory; the tests then read the director's fields and the report. Modes 0 and 1 are
 * whole image and strips on the processor, 2 and 3 the same on the GPU. Views added at the poles
 * raise the estimates, and a report that cannot be written must not change the plan.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "render/director/strip_rows.h"
#include "support/log_capture.h"
#include "tests/render/support/director_test_support.h"

namespace {

using VQ::Test::MakeDirector;
using VQ::Test::MemoryFigures;
using VQ::Test::ReadFileText;
using VQ::Test::RenderJob;

constexpr uint64_t kMiB = 1048576;

// A director whose geometry stages are replaced by the figures of a worked example.
template <class T>
struct PlannerJob {
  PlannerJob(int w, int h, int srcW, int srcH) : job(1), d(MakeDirector(job)) {
    d.cropWidth = w;
    d.cropHeight = h;
    d.panoWidth = w;
    d.panoHeight = h;
    d.srcWidth = srcW;
    d.srcHeight = srcH;
    d.isCropped = false;
    d.panoType = 0;
    d.minY = h / 4;  // no photo near a pole: no virtual view
    d.maxY = 3 * h / 4;
    d.imageCount = 0;
  }
  // The plan with the given device (or none); returns the report.
  std::string Plan(GpuDeviceInfo* gpu = nullptr) {
    // A null device plans for the processor alone. The report is read from the job's own folder,
    // so tests that change workFolder call PlanRenderModes themselves.
    d.gpuDevice = gpu;
    d.PlanRenderModes();
    return ReadFileText(job.folder.file("RuntimeMemStatus.txt"));
  }
  // The estimate takes the strip budget by reference and may overwrite it; the by-value parameter
  // keeps that change from the caller.
  uint64_t Host(int mode, int block = 5) const {
    uint64_t host = 0, device = 0;
    d.EstimateModeMemory(mode, block, host, device);
    return host;
  }
  // A strip budget of 0 will do for the GPU modes asked for here, since GPU strips put in their
  // own.
  uint64_t Device(int mode) const {
    int block = 0;
    uint64_t host = 0, device = 0;
    d.EstimateModeMemory(mode, block, host, device);
    return device;
  }
  // The job stands before the director, which is built from it and must be destroyed first.
  // Swapping the two would hand over a job not yet constructed.
  RenderJob<T> job;
  PanoDirector<T> d;
};

GpuDeviceInfo Device(uint32_t mib) {
  GpuDeviceInfo g;
  g.deviceName = "test device";
  g.usableMemoryMB = mib;
  return g;
}

// The whole image needs 621,334,568 bytes against 209,715,200 available, so strips alone remain.
// Their 5 MB estimate, 97,312,000, already passes 30 % of the budget (62,914,560), so the search
// ends one step up at 10 MB, while the report keeps the figure of the 5 MB step.
TEST(MemoryPlanner, Golden8BitWithoutGpuAndSmallBudget) {
  MemoryFigures mem(200 * kMiB);
  PlannerJob<vigra::UInt8> p(8000, 4000, 4000, 3000);
  const std::string report = p.Plan();
  EXPECT_EQ(p.d.renderModes, std::vector<int>({1}));
  EXPECT_EQ(p.d.cpuBlockMB, 10);
  EXPECT_FALSE(p.d.hasGpu);
  EXPECT_EQ(report,
            "TOTAL_VIRTUAL_SIZE = 68719476736 (65536 MB)\n"
            "AVAIL_VIRTUAL_SIZE = 209715200 (200 MB)\n"
            "CPU MAX_ALLOC_MEM_SIZE = 209715200(200 MB)\n"
            "GPU MAX_ALLOC_MEM_SIZE = 16777216(16 MB)\n"
            "[CPU-NON-BLOCK]CPU ALLOC_MEM_SIZE = 621334568(592 MB)\n"
            "[CPU-NON-BLOCK]GPU ALLOC_MEM_SIZE = 0(0 MB)\n"
            "[CPU-BLOCK]CPU ALLOC_MEM_SIZE = 97312000(92 MB)\n"
            "[CPU-BLOCK]GPU ALLOC_MEM_SIZE = 0(0 MB)\n"
            "[CPU-BLOCK]CPU_BLOCK_SIZE = 10(MB)\n"
            "ADD [CPU_BLOCK]\n");
}

TEST(MemoryPlanner, Golden8BitGeometryAndEstimates) {
  MemoryFigures mem(4096 * kMiB);
  PlannerJob<vigra::UInt8> p(8000, 4000, 4000, 3000);
  GpuDeviceInfo gpu = Device(4096);
  p.Plan(&gpu);
  EXPECT_EQ(p.d.pyramidLevels, 11);
  EXPECT_EQ(p.d.renderWidth, 8000);
  EXPECT_EQ(p.d.halfWidth, 4000);
  EXPECT_EQ(p.d.halfHeight, 2000);
  // Sizes halve and round up, so 125 becomes 63, and eleven halvings take 8000 x 4000 down to 4 x
  // 2.
  const int widths[12] = {8000, 4000, 2000, 1000, 500, 250, 125, 63, 32, 16, 8, 4};
  const int heights[12] = {4000, 2000, 1000, 500, 250, 125, 63, 32, 16, 8, 4, 2};
  for (int l = 0; l <= 11; ++l) {
    EXPECT_EQ(p.d.GetLevelWidth(l), widths[l]) << l;
    EXPECT_EQ(p.d.GetLevelHeight(l), heights[l]) << l;
  }
  // The device figure is 32,000,000 above the processor's 621,334,568, one byte for each of the
  // 8000 x 4000 pixels. In the 16-bit case the gap is 100,000,000, two bytes for each of 10000 x
  // 5000.
  EXPECT_EQ(p.Device(kRenderModeGpuWhole), 653334568u);
  EXPECT_EQ(p.Host(kRenderModeGpuWhole), 20971520u);
  EXPECT_EQ(p.Host(kRenderModeGpuStrips), 62875520u);
  EXPECT_EQ(p.Device(kRenderModeGpuStrips), 151024666u);
  EXPECT_EQ(p.d.gpuBlockMB, 10);
  EXPECT_EQ(p.Host(kRenderModeCpuWhole), 621334568u);
  EXPECT_EQ(p.Host(kRenderModeCpuStrips, 5), 97312000u);
  EXPECT_EQ(p.d.gpuHostMemMB, 20);
  int block = 5;
  uint64_t host, device;
  p.d.EstimateModeMemory(kRenderModeGpuStrips, block, host, device);
  EXPECT_EQ(block, 10);  // mode 3 hands back its own strip budget
}

TEST(MemoryPlanner, Golden8BitLargeBudgetPlansWholeImageSilently) {
  MemoryFigures mem(4096 * kMiB);
  PlannerJob<vigra::UInt8> p(8000, 4000, 4000, 3000);
  const std::string report = p.Plan();
  EXPECT_EQ(p.d.renderModes, std::vector<int>({0, 1}));
  // The first 5 MB step holds 128 rows already (218 of 8000 pixels), far below 30 %.
  EXPECT_EQ(p.d.cpuBlockMB, 5);
  EXPECT_NE(report.find("[CPU-BLOCK]CPU ALLOC_MEM_SIZE = 97312000(92 MB)\n"),
            std::string::npos);
  // Mode 0 is planned without an ADD line here, though a run with a device logs one. The plan has
  // to be read from renderModes, not from the report.
  EXPECT_EQ(report.find("ADD [CPU-NON-BLOCK]"), std::string::npos);
  EXPECT_EQ(report.find("GPU-"), std::string::npos);
}

TEST(MemoryPlanner, Golden8BitWithGpuPlansEveryMode) {
  MemoryFigures mem(4096 * kMiB);
  PlannerJob<vigra::UInt8> p(8000, 4000, 4000, 3000);
  GpuDeviceInfo gpu = Device(4096);  // 4 GiB: beyond a 32-bit byte count
  const std::string report = p.Plan(&gpu);
  EXPECT_TRUE(p.d.hasGpu);
  EXPECT_EQ(p.d.renderModes, std::vector<int>({2, 3, 0, 1}));
  // Megabytes are cut, not rounded: 621,334,568 / 1,048,576 is 592.55 and prints as 592. The GPU
  // modes come first, in the report as in the plan.
  EXPECT_EQ(report,
            "TOTAL_VIRTUAL_SIZE = 68719476736 (65536 MB)\n"
            "AVAIL_VIRTUAL_SIZE = 4294967296 (4096 MB)\n"
            "CPU MAX_ALLOC_MEM_SIZE = 4294967296(4096 MB)\n"
            "GPU MAX_ALLOC_MEM_SIZE = 4294967296(4096 MB)\n"
            "[GPU-NON-BLOCK]CPU ALLOC_MEM_SIZE = 20971520(20 MB)\n"
            "[GPU-NON-BLOCK]GPU ALLOC_MEM_SIZE = 653334568(623 MB)\n"
            "ADD [GPU-NON-BLOCK]\n"
            "[GPU-BLOCK]CPU ALLOC_MEM_SIZE = 62875520(59 MB)\n"
            "[GPU-BLOCK]GPU ALLOC_MEM_SIZE = 151024666(144 MB)\n"
            "[GPU-BLOCK]GPU_BLOCK_SIZE = 10(MB)\n"
            "ADD [GPU_BLOCK]\n"
            "[CPU-NON-BLOCK]CPU ALLOC_MEM_SIZE = 621334568(592 MB)\n"
            "[CPU-NON-BLOCK]GPU ALLOC_MEM_SIZE = 0(0 MB)\n"
            "ADD [CPU-NON-BLOCK]\n"
            "[CPU-BLOCK]CPU ALLOC_MEM_SIZE = 97312000(92 MB)\n"
            "[CPU-BLOCK]GPU ALLOC_MEM_SIZE = 0(0 MB)\n"
            "[CPU-BLOCK]CPU_BLOCK_SIZE = 5(MB)\n"
            "ADD [CPU_BLOCK]\n");
}

TEST(MemoryPlanner, Golden16BitWithoutGpu) {
  MemoryFigures mem(1500000000);
  PlannerJob<vigra::UInt16> p(10000, 5000, 4000, 3000);
  const std::string report = p.Plan();
  EXPECT_EQ(p.d.pyramidLevels, 12);
  // Rounding up shows in this total: 625 rows halve to 313, 157 and 79, and cutting instead would
  // fall short.
  uint64_t levelPixels = 0;
  for (int l = 0; l <= 12; ++l)
    levelPixels += uint64_t(p.d.GetLevelWidth(l)) * uint64_t(p.d.GetLevelHeight(l));
  EXPECT_EQ(levelPixels, 66667650u);
  EXPECT_EQ(p.Host(kRenderModeCpuWhole), 1887682400u);
  EXPECT_EQ(p.Host(kRenderModeCpuStrips, 40), 488640000u);
  // 16-bit strips get half the budget: 10 MB is the first step to 128 rows (174).
  EXPECT_EQ(p.d.cpuBlockMB, 10);
  EXPECT_EQ(p.d.renderModes, std::vector<int>({1}));
  EXPECT_NE(report.find("[CPU-BLOCK]CPU ALLOC_MEM_SIZE = 194640000(185 MB)\n"),
            std::string::npos);
  EXPECT_NE(report.find("[CPU-BLOCK]CPU_BLOCK_SIZE = 10(MB)\n"), std::string::npos);
}

TEST(MemoryPlanner, Golden16BitWithGpu) {
  MemoryFigures mem(1500000000);
  PlannerJob<vigra::UInt16> p(10000, 5000, 4000, 3000);
  GpuDeviceInfo gpu = Device(3072);
  const std::string report = p.Plan(&gpu);
  // Mode 0 is missing because the host would need 1,887,682,400 bytes of its 1,500,000,000, while
  // the 3 GiB device holds the 1,987,682,400 of mode 2.
  EXPECT_EQ(p.d.renderModes, std::vector<int>({2, 3, 1}));
  EXPECT_EQ(p.Device(kRenderModeGpuWhole), 1987682400u);
  EXPECT_EQ(p.Host(kRenderModeGpuStrips), 62851520u);
  EXPECT_EQ(p.Device(kRenderModeGpuStrips), 198980546u);
  EXPECT_EQ(p.d.gpuBlockMB, 10);
  EXPECT_NE(report.find("[GPU-BLOCK]GPU_BLOCK_SIZE = 10(MB)\n"), std::string::npos);
  EXPECT_EQ(report.find("ADD [CPU-NON-BLOCK]"), std::string::npos);
}

// Taking 500 MiB from 100 MiB in unsigned bytes would wrap round to a huge budget, so the result
// has to stop at 0. Processor strips stay in the plan even then, which leaves the job a mode to
// run.
TEST(MemoryPlanner, ReserveBeyondAvailableLeavesNoBudget) {
  MemoryFigures mem(100 * kMiB);
  PlannerJob<vigra::UInt8> p(8000, 4000, 4000, 3000);
  p.job.output.cpuReserveMB = 500;
  const std::string report = p.Plan();
  EXPECT_NE(report.find("CPU MAX_ALLOC_MEM_SIZE = 0(0 MB)\n"), std::string::npos);
  EXPECT_EQ(p.d.renderModes, std::vector<int>({1}));
  // Even the first 5 MB strip exceeds 30 % of nothing: one step above it.
  EXPECT_EQ(p.d.cpuBlockMB, 10);
}

TEST(MemoryPlanner, ReserveIsTakenOffTheAvailableMemory) {
  MemoryFigures mem(1000 * kMiB);
  PlannerJob<vigra::UInt8> p(8000, 4000, 4000, 3000);
  p.job.output.cpuReserveMB = 400;
  const std::string report = p.Plan();
  EXPECT_NE(report.find("CPU MAX_ALLOC_MEM_SIZE = 629145600(600 MB)\n"), std::string::npos);
  // 621,334,568 bytes fit below the 629,145,600 left.
  EXPECT_EQ(p.d.renderModes, std::vector<int>({0, 1}));
}

TEST(MemoryPlanner, GpuWholeImageNeedsThirtyPercentAboveTheHostAllowance) {
  MemoryFigures mem(60 * kMiB);  // 30 % is 18 MiB, below the 20 MiB host allowance
  PlannerJob<vigra::UInt8> p(8000, 4000, 4000, 3000);
  GpuDeviceInfo gpu = Device(8192);
  const std::string report = p.Plan(&gpu);
  EXPECT_EQ(p.d.renderModes, std::vector<int>({1}));
  EXPECT_EQ(report.find("ADD [GPU-NON-BLOCK]"), std::string::npos);
  EXPECT_NE(report.find("[GPU-NON-BLOCK]GPU ALLOC_MEM_SIZE = 653334568(623 MB)\n"),
            std::string::npos);
}

// Photo sizes chosen so that the device estimate is a whole number of MiB.
TEST(MemoryPlanner, GpuWholeImageNeedsItsEstimateStrictlyBelowTheDevice) {
  MemoryFigures mem(4096 * kMiB);
  // The estimate is 37 MiB. A device of 37 is refused and one of 38 accepted, so equality does not
  // count as fitting.
  for (uint32_t mib : {37u, 38u}) {
    PlannerJob<vigra::UInt8> p(2000, 1000, 240686, 1);
    GpuDeviceInfo gpu = Device(mib);
    p.Plan(&gpu);
    ASSERT_EQ(p.Device(kRenderModeGpuWhole), 37 * kMiB);
    const bool planned = !p.d.renderModes.empty() && p.d.renderModes[0] == kRenderModeGpuWhole;
    EXPECT_EQ(planned, mib == 38) << mib;
  }
}

TEST(MemoryPlanner, GpuStripsFitWhenTheirEstimateEqualsTheDevice) {
  MemoryFigures mem(4096 * kMiB);
  // Strips use the other comparison: an estimate of 99 MiB fits a device of 99 and fails on one of
  // 98.
  for (uint32_t mib : {98u, 99u}) {
    PlannerJob<vigra::UInt8> p(2002, 1000, 179853, 1);
    GpuDeviceInfo gpu = Device(mib);
    p.Plan(&gpu);
    ASSERT_EQ(p.Device(kRenderModeGpuStrips), 99 * kMiB);
    const auto& m = p.d.renderModes;
    const bool planned = std::find(m.begin(), m.end(), kRenderModeGpuStrips) != m.end();
    EXPECT_EQ(planned, mib == 99) << mib;
    EXPECT_EQ(m.back(), kRenderModeCpuStrips);
  }
}

// However much memory there is, the strip budget grows only until a strip holds 128 rows: the
// chosen budget's strips reach that height, those of the step below do not (or it is the first
// step). A budget too small for that stops at 30 % of it as before.
struct StripCapCase {
  const char* name;
  int width, bits;
  uint64_t availMiB;
  // True where the 128-row limit ends the search, false where 30 % of the memory ends it first.
  bool capped;
};
// A width of 40000 is five times the 8000 whose 5 MB strip has 218 rows, so the steps give about
// 43, 87 and 131 rows and the search ends at 15 MB. Widths 6030 and 3000 pass 128 rows in the
// first step, which leaves no lower step to compare. With 300 MiB the memory limit comes first.
const StripCapCase kStripCaps[] = {
    {"Wide8Bit", 40000, 8, 64 * 1024, true},
    {"Wide16Bit", 20000, 16, 64 * 1024, true},
    {"Durlach8Bit", 6030, 8, 16 * 1024, true},
    {"Narrow16Bit", 3000, 16, 16 * 1024, true},
    {"SmallBudget8Bit", 40000, 8, 300, false},
};
class StripCap : public ::testing::TestWithParam<StripCapCase> {};
TEST_P(StripCap, BudgetStopsAtTheMostRowsAStripIsGiven) {
  const StripCapCase& c = GetParam();
  MemoryFigures mem(c.availMiB * kMiB);
  // Counts rows with the renderer's own functions, so the expectation follows a change in the
  // strip layout.
  auto rowsOf = [&](int mb) {
    return VQ::Render::StripRowsForBudget(VQ::Render::StripBudgetBytes(mb, c.bits / 8),
                                          uint64_t(c.width), uint64_t(c.width / 2));
  };
  int block = 0;
  if (c.bits == 8) {
    PlannerJob<vigra::UInt8> p(c.width, c.width / 2, 4000, 3000);
    p.Plan();
    block = p.d.cpuBlockMB;
  } else {
    PlannerJob<vigra::UInt16> p(c.width, c.width / 2, 4000, 3000);
    p.Plan();
    block = p.d.cpuBlockMB;
  }
  ASSERT_GE(block, 5);
  EXPECT_EQ(block % 5, 0);
  if (c.capped) {
    EXPECT_GE(rowsOf(block), VQ::Render::kMaxPlannedStripRows);
    if (block > 5) {
      EXPECT_LT(rowsOf(block - 5), VQ::Render::kMaxPlannedStripRows);
    }
  } else {
    EXPECT_LT(rowsOf(block), VQ::Render::kMaxPlannedStripRows);
  }
}
INSTANTIATE_TEST_SUITE_P(All, StripCap, ::testing::ValuesIn(kStripCaps),
                         [](const auto& i) { return std::string(i.param.name); });

// The area takes 4,000,000 bytes, less than one 5 MB strip (5,242,880). The strip estimate is then
// reported as 0, yet the mode is planned.
TEST(MemoryPlanner, SmallAreaKeepsTheSmallestStrip) {
  MemoryFigures mem(4096 * kMiB);
  PlannerJob<vigra::UInt8> p(1000, 1000, 400, 300);  // 4 MB at 4 bytes a pixel
  const std::string report = p.Plan();
  EXPECT_EQ(p.d.cpuBlockMB, 5);
  EXPECT_NE(report.find("[CPU-BLOCK]CPU ALLOC_MEM_SIZE = 0(0 MB)\n"), std::string::npos);
  EXPECT_EQ(p.d.renderModes, std::vector<int>({0, 1}));
}

// Three halvings are the minimum even for a short side of 16: 40 x 16 goes to 20 x 8, 10 x 4 and 5
// x 2.
TEST(MemoryPlanner, SmallSidesStillGetThreeLevels) {
  MemoryFigures mem(4096 * kMiB);
  PlannerJob<vigra::UInt8> p(40, 16, 40, 16);
  p.Plan();
  EXPECT_EQ(p.d.pyramidLevels, 3);
  EXPECT_EQ(p.d.GetLevelWidth(3), 5);
  EXPECT_EQ(p.d.GetLevelHeight(3), 2);
}

// One decision about views at the poles: the rows the photos reach, the pitch of the single photo,
// and the expected flags and view side. A view is wanted where the rows reach a pole and no photo
// is pitched far enough to cover it; a pitch of 80 covers it, 60 does not.
struct VirtualCase {
  const char* name;
  int panoType;
  bool cropped;
  int w, h;
  int minY, maxY;
  double pitch;
  bool zenith, nadir;
  int side;  // 0: none
};
// The side follows from 24 degrees of the panorama's 360: width 8000 gives 533.3, taken down to
// 532, and 180 gives 12. In 7200 x 3600, row 60 lies 3 degrees from the top and just misses,
// because the limit is strict. Below a width of 180 both flags are cleared.
const VirtualCase kVirtual[] = {
    {"TopReachedNoPhotoLooksUp", 0, false, 8000, 4000, 0, 2000, 60, true, false, 532},
    {"PitchExactly80CoversTheZenith", 0, false, 8000, 4000, 0, 2000, 80, false, false, 0},
    {"BottomReachedNoPhotoLooksDown", 0, false, 8000, 4000, 1000, 3999, -60, false, true, 532},
    {"PitchMinus80CoversTheNadir", 0, false, 8000, 4000, 1000, 3999, -80, false, false, 0},
    {"BothPoles", 0, false, 8000, 4000, 0, 3999, 0, true, true, 532},
    {"TopRowAtTheThresholdDoesNotCount", 0, false, 7200, 3600, 60, 1800, 0, false, false, 0},
    {"CroppedNever", 0, true, 8000, 4000, 0, 3999, 0, false, false, 0},
    {"CylinderNever", 1, false, 8000, 4000, 0, 3999, 0, false, false, 0},
    {"LittlePlanetNever", 2, false, 4000, 4000, 0, 3999, 0, false, false, 0},
    {"Narrower180ClearsBoth", 0, false, 179, 89, 0, 88, 0, false, false, 0},
    {"Width180IsEnough", 0, false, 180, 90, 0, 89, 0, true, true, 12},
};
class VirtualViewDecision : public ::testing::TestWithParam<VirtualCase> {};

TEST_P(VirtualViewDecision, FlagsAndView) {
  const VirtualCase& c = GetParam();
  MemoryFigures mem(4096 * kMiB);
  PlannerJob<vigra::UInt8> p(c.w, c.h, 400, 300);
  p.d.panoType = c.panoType;
  p.d.isCropped = c.cropped;
  p.d.minY = c.minY;
  p.d.maxY = c.maxY;
  p.d.imageParams.reset(new ImageParams[1]);
  p.d.imageParams[0].pitch = c.pitch;
  p.d.imageCount = 1;
  p.Plan();
  // Permission depends on crop and type alone: the panorama of width 179 has it and still gets no
  // view.
  EXPECT_EQ(p.d.allowVirtualView, !c.cropped && c.panoType == 0);
  EXPECT_EQ(p.d.needVirtualZenith, c.zenith);
  EXPECT_EQ(p.d.needVirtualNadir, c.nadir);
  if (!c.side) {
    EXPECT_EQ(p.d.virtualViewWidth, 0);
    EXPECT_FALSE(p.d.GetVirtualLevelWidths());
    return;
  }
  EXPECT_EQ(p.d.virtualViewWidth, c.side);
  EXPECT_EQ(p.d.virtualViewHeight, c.side);
  EXPECT_EQ(p.d.virtualViewQuarterFov, 3.0);
  const ImageParams& v = p.d.virtualViewParams;
  EXPECT_EQ(v.type, 2);
  EXPECT_EQ(v.hfov, 24);
  EXPECT_EQ(v.width, uint32_t(c.side));
  // Pixel centres lie on whole numbers, so the middle of 532 columns is 265.5. The radius is half
  // the side, 266, stored squared as 70,756.
  EXPECT_EQ(v.circle_cx, c.side * 0.5 - 0.5);
  EXPECT_EQ(v.circle_cy, c.side * 0.5 - 0.5);
  EXPECT_EQ(v.circle_radius2, (c.side * 0.5) * (c.side * 0.5));
  ASSERT_EQ(v.radial.size(), 4u);
  EXPECT_EQ(v.radial[0], 1.0);
  EXPECT_EQ(v.radial[3], 0.0);
}
INSTANTIATE_TEST_SUITE_P(All, VirtualViewDecision, ::testing::ValuesIn(kVirtual),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(MemoryPlanner, VirtualViewGeometryAndItsMemory) {
  MemoryFigures mem(4096 * kMiB);
  PlannerJob<vigra::UInt8> p(8000, 4000, 4000, 3000);
  // Reaching row 0 brings in the top pole, while maxY stays at 3000, so the bottom one is left
  // out.
  p.d.minY = 0;
  p.d.imageParams.reset(new ImageParams[1]);
  p.d.imageCount = 1;
  p.Plan();
  ASSERT_TRUE(p.d.needVirtualZenith);
  EXPECT_EQ(p.d.virtualBandRows, 133);
  EXPECT_EQ(p.d.virtualPyramidLevels, 7);
  const int sides[8] = {532, 266, 133, 67, 34, 17, 9, 5};
  for (int l = 0; l <= 7; ++l) {
    EXPECT_EQ(p.d.GetVirtualLevelWidth(l), sides[l]);
    EXPECT_EQ(p.d.GetVirtualLevelHeight(l), sides[l]);
  }
  // 7 v^2 + 5 q + 16 Pv with v = 532, q = 70756, Pv = 377509.
  EXPECT_EQ(p.Host(kRenderModeCpuWhole), 621334568u + 8375092u);
  EXPECT_EQ(p.Device(kRenderModeGpuWhole), 653334568u + 8375092u);
  // Strip terms: rows of the view for 5 MB are all 532 of them.
  EXPECT_EQ(p.Host(kRenderModeCpuStrips, 5), 97312000u + 4u * 532 * (532 + 3 * 532));
}

TEST(MemoryReport, MissingFolderLogsOneLineAndThePlanGoesOn) {
  MemoryFigures mem(200 * kMiB);
  PlannerJob<vigra::UInt8> p(8000, 4000, 4000, 3000);
  p.job.output.workFolder = p.job.folder.path() + "/missing/";
  VQ::Test::LogCapture log;
  p.d.PlanRenderModes();
  EXPECT_EQ(p.d.renderModes, std::vector<int>({1}));
  EXPECT_EQ(p.d.cpuBlockMB, 10);
  // The failed report gets one record as a whole, not one for each line that could not be written.
  int lines = 0;
  for (const auto& r : log.records())
    if (r.text.find("RuntimeMemStatus.txt") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
}

// The report path is a symbolic link to another file. The target must stay as it was, the failure
// is logged, and the plan comes out as usual.
TEST(MemoryReport, PlantedLinkIsNotFollowed) {
  MemoryFigures mem(200 * kMiB);
  PlannerJob<vigra::UInt8> p(8000, 4000, 4000, 3000);
  const std::string victim = p.job.folder.file("victim.txt");
  ASSERT_TRUE(VQ::Test::WriteFileText(victim, "keep me"));
  ASSERT_EQ(::symlink(victim.c_str(), p.job.folder.file("RuntimeMemStatus.txt").c_str()), 0);
  VQ::Test::LogCapture log;
  p.d.PlanRenderModes();
  EXPECT_EQ(ReadFileText(victim), "keep me");
  EXPECT_TRUE(log.Contains("RuntimeMemStatus.txt"));
  EXPECT_EQ(p.d.renderModes, std::vector<int>({1}));
}

TEST(MemoryReport, FolderWithoutSeparatorAndOldReportsOverwritten) {
  MemoryFigures mem(200 * kMiB);
  PlannerJob<vigra::UInt8> p(8000, 4000, 4000, 3000);
  const std::string path = p.job.folder.file("RuntimeMemStatus.txt");
  // The old text is longer than a report, so a file opened without truncation would keep a tail of
  // x. The report's labels use the capital letter, which the search does not match.
  ASSERT_TRUE(VQ::Test::WriteFileText(path, std::string(5000, 'x')));
  p.job.output.workFolder = p.job.folder.path();
  p.d.PlanRenderModes();
  const std::string report = ReadFileText(path);
  EXPECT_EQ(report.rfind("TOTAL_VIRTUAL_SIZE = ", 0), 0u);
  EXPECT_EQ(report.find('x'), std::string::npos);
  // Joining folder and name without a separator would put the report in this sibling path, which
  // must stay empty.
  EXPECT_EQ(ReadFileText(p.job.folder.path() + "RuntimeMemStatus.txt"), "");
}

}  // namespace
