// The memory plan of a render job: which rendering modes may be tried and in which order, the
// strip budgets of the strip-wise modes, the pyramid geometry of the render area and the
// virtual zenith/nadir view. Every figure is a 64-bit byte count; the plan is also written to
// "RuntimeMemStatus.txt" in the work folder.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "render/director/pano_director.h"
#include "render/director/strip_rows.h"
#include "render/director/work_files.h"
#include "render/pyramid/pyramid_levels.h"

namespace {

constexpr uint64_t kMiB = 1048576;
// The same amount as kGpuHostMB below, in bytes; the two must change together.
constexpr uint64_t kGpuHostBytes = 20 * kMiB;
constexpr int kGpuHostMB = 20;

// Sizes of levels + 1 levels, from level 0 down, into the director's arrays.
void FillLevels(int levels, int w0, int h0, std::unique_ptr<int[]>& widths,
                std::unique_ptr<int[]>& heights) {
  // The arrays are replaced and hold levels + 1 entries, so loops over them run up to and
  // including `levels`.
  std::vector<uint32_t> ws, hs;
  VQ::Render::PyramidLevelSizes(static_cast<uint32_t>(w0), static_cast<uint32_t>(h0), levels + 1,
                                ws, hs);
  widths.reset(new int[levels + 1]);
  heights.reset(new int[levels + 1]);
  for (int l = 0; l <= levels; ++l) {
    widths[l] = static_cast<int>(ws[l]);
    heights[l] = static_cast<int>(hs[l]);
  }
}

// Both factors are widened before multiplying, so a large level cannot overflow 32 bits.
uint64_t LevelPixels(int levels, const int* widths, const int* heights) {
  uint64_t sum = 0;
  for (int l = 0; l <= levels; ++l)
    sum += static_cast<uint64_t>(widths[l]) * static_cast<uint64_t>(heights[l]);
  return sum;
}

// Stops a negative signed count from becoming a huge unsigned one.
uint64_t NonNegative(int64_t v) { return v > 0 ? static_cast<uint64_t>(v) : 0; }

// The report file; null (after one log line) when it cannot be opened: the plan does not
// depend on it.
FILE* OpenReport(const std::string& folder) {
  return VQ::Render::OpenWorkFolderFile(folder, "RuntimeMemStatus.txt", false, "Memory plan");
}

void Line(FILE* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Line(FILE* f, const char* format, ...) {
  // A report that could not be opened makes each report line a no-op, so the planner needs no
  // checks of its own.
  if (!f) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(f, format, args);
  va_end(args);
}

unsigned long Ul(uint64_t v) { return static_cast<unsigned long>(v); }
int Mb(uint64_t v) { return static_cast<int>(v >> 20); }

}  // namespace

// Works from the render size and the level arrays, which must be set beforehand. blockMB is an
// input for the CPU strips, an output for the GPU strips and untouched by the other modes. An
// unknown mode yields zero for both byte counts.
void PanoDirectorBase::EstimateModeMemory(int mode, int& blockMB, uint64_t& hostBytes,
                                          uint64_t& deviceBytes) const {
  const uint64_t s = bitsPerSample > 8 ? 2 : 1;
  const uint64_t w = static_cast<uint64_t>(std::max(renderWidth, 0));
  const uint64_t h = static_cast<uint64_t>(std::max(renderHeight, 0));
  const uint64_t w2 = static_cast<uint64_t>(std::max(halfWidth, 0));
  const uint64_t h2 = static_cast<uint64_t>(std::max(halfHeight, 0));
  const uint64_t src = static_cast<uint64_t>(std::max(srcWidth, 0)) *
                       static_cast<uint64_t>(std::max(srcHeight, 0));
  const uint64_t p = levelWidths ? LevelPixels(pyramidLevels, levelWidths.get(), levelHeights.get())
                                 : 0;
  const bool virtualView = allowVirtualView && (needVirtualZenith || needVirtualNadir);
  const uint64_t v = virtualView ? static_cast<uint64_t>(virtualViewWidth) : 0;
  // Pixels of a half-size square view: v = 100 gives (50 * 100) >> 1 = 2500, which is 50 * 50.
  const uint64_t q = ((v >> 1) * v) >> 1;
  const uint64_t pv = virtualView ? LevelPixels(virtualPyramidLevels, virtualLevelWidths.get(),
                                                virtualLevelHeights.get())
                                  : 0;
  // Added in full by both whole-image modes; the strip modes work out their own share from a row
  // count.
  const uint64_t wholeView = virtualView ? s * (7 * v * v + 5 * q + 16 * pv) : 0;
  // Strip rows of the virtual view for a strip budget of `bytes`.
  auto viewRows = [&](uint64_t bytes) { return VQ::Render::StripRowsForBudget(bytes, v, v); };

  hostBytes = 0;
  deviceBytes = 0;
  switch (mode) {
    case kRenderModeGpuWhole:
      hostBytes = kGpuHostBytes;
      deviceBytes = s * (4 * src + 7 * w * h + 5 * w2 * h2 + 8 * p) + wholeView;
      break;
    case kRenderModeGpuStrips: {
      // Solves 3 * s * w * (2 * r + 5) <= 20 MiB for r. With w = 8000 and 8 bits: 20971520 / 8000
      // = 2621, / 3 = 873, less 5 and halved is 434. The cast to signed comes before the
      // subtraction because a very wide image can make the result negative.
      const int64_t r =
          (static_cast<int64_t>((kGpuHostBytes / std::max<uint64_t>(w, 1)) / (3 * s)) - 5) / 2;
      // The strip size is handed back in whole megabytes, rounded up: 8000 * 434 * 3 bytes is
      // about 9.93 MB and becomes 10.
      blockMB = static_cast<int>(std::ceil(static_cast<float>(static_cast<int64_t>(w) * r * 3 *
                                                              static_cast<int64_t>(s)) *
                                           (1.0f / 1024.0f) * (1.0f / 1024.0f)));
      const uint64_t lines = NonNegative(2 * r + 5);
      const uint64_t rows = NonNegative(r);
      hostBytes = 6 * s * w * lines + kGpuHostBytes;
      deviceBytes = 12 * s * w * lines + 4 * s * (w * rows + src) +
                    3 * s * ((rows >> 1) + 5) * (w + 1);
      if (virtualView) {
        // Uses the blockMB computed just above, so that assignment has to stay ahead of this
        // block.
        const uint64_t rv = viewRows(NonNegative(blockMB) * kMiB);
        const uint64_t uv = std::min(v, 2 * rv + 5);
        deviceBytes += s * v * (4 * (rv + 3 * uv) + 3 * ((rv >> 1) + 5));
      }
      break;
    }
    case kRenderModeCpuWhole:
      hostBytes = s * (4 * src + 6 * w * h + 5 * w2 * h2 + 8 * p) + wholeView;
      break;
    case kRenderModeCpuStrips: {
      const uint64_t f = NonNegative(blockMB) * kMiB;
      // The 16-bit strips hold half the rows of the 8-bit ones for the same budget.
      const uint64_t rows = VQ::Render::StripRowsForBudget(
          VQ::Render::StripBudgetBytes(blockMB, static_cast<unsigned>(s)), w, h);
      // A strip of `rows` rows is charged for 2 * rows + 5 rows of the larger planes, but never
      // for more than the image has.
      const uint64_t up = std::min(h, 2 * rows + 5);
      hostBytes = s * (4 * (w * rows + src) + 12 * w * up);
      if (virtualView) {
        const uint64_t rv = viewRows(f);
        const uint64_t uv = std::min(v, 2 * rv + 5);
        hostBytes += 4 * s * v * (rv + 3 * uv);
      }
      break;
    }
    default:
      break;
  }
}

// Appends to renderModes from GPU whole through GPU strips and CPU whole to CPU strips. The first
// three are added only if their estimate fits. The last is added unconditionally, so at least one
// mode is always there to try.
void PanoDirectorBase::PlanRenderModes() {
  hasGpu = gpuDevice != nullptr;
  FILE* report = OpenReport(outputParams->workFolder);

  const VQ::Platform::MemoryStatus mem = VQ::Platform::QueryMemoryStatus();
  Line(report, "TOTAL_VIRTUAL_SIZE = %lu (%lu MB)\n", Ul(mem.totalVirtual),
       Ul(mem.totalVirtual >> 20));
  Line(report, "AVAIL_VIRTUAL_SIZE = %lu (%lu MB)\n", Ul(mem.availVirtual),
       Ul(mem.availVirtual >> 20));

  // A reserve beyond what is available leaves nothing, never a wrapped-around budget.
  const uint64_t reserve = static_cast<uint64_t>(std::max(outputParams->cpuReserveMB, 0)) * kMiB;
  const uint64_t cpuBudget = mem.availVirtual > reserve ? mem.availVirtual - reserve : 0;
  // Without a GPU this figure only reaches the report; the comparisons that use it are skipped.
  const uint64_t gpuBudget =
      hasGpu ? static_cast<uint64_t>(gpuDevice->usableMemoryMB) * kMiB : 16 * kMiB;
  Line(report, "CPU MAX_ALLOC_MEM_SIZE = %lu(%d MB)\n", Ul(cpuBudget), Mb(cpuBudget));
  Line(report, "GPU MAX_ALLOC_MEM_SIZE = %lu(%d MB)\n", Ul(gpuBudget), Mb(gpuBudget));

  // Sizes, levels and the virtual view are settled first, since each estimate below reads them
  // from the members.
  renderWidth = cropWidth;
  renderHeight = cropHeight;
  // Rounded up, so an odd size keeps its last column or row: 4001 gives 2001.
  halfWidth = (renderWidth + 1) / 2;
  halfHeight = (renderHeight + 1) / 2;
  pyramidLevels = VQ::Render::PyramidLevelCount(std::min(renderWidth, renderHeight), 1);
  FillLevels(pyramidLevels, renderWidth, renderHeight, levelWidths, levelHeights);

  allowVirtualView = true;
  // Only an uncropped panorama of type 0 gets a virtual view. The estimates test allowVirtualView
  // before the two need flags, so those may be left unset here.
  if (isCropped || panoType != 0) {
    allowVirtualView = false;
  } else {
    virtualViewQuarterFov = 3.0;
    bool zenithCovered = false, nadirCovered = false;
    for (unsigned int i = 0; i < imageCount; ++i) {
      // One photo pitched at least 80 degrees up, or down for the nadir, is enough to make that
      // pole's view unnecessary.
      if (imageParams[i].pitch >= 80.0) zenithCovered = true;
      if (imageParams[i].pitch <= -80.0) nadirCovered = true;
    }
    // The poles count as the outer 3 of 180 degrees. At a height of 4000 the zenith view is needed
    // if minY is below 66.7 and the nadir view if maxY is above 3933.3.
    needVirtualZenith = panoHeight * 3.0 / 180 > minY && !zenithCovered;
    needVirtualNadir = maxY > panoHeight * 177.0 / 180 && !nadirCovered;
    if (needVirtualZenith || needVirtualNadir) {
      virtualBandRows =
          static_cast<int>(static_cast<float>(2 * panoHeight) * 0.016666668f);
      // The side is 24 of 360 degrees of the panorama width, rounded down to a multiple of 4: 8000
      // gives 533, then 532.
      const int64_t v = static_cast<int64_t>(panoWidth * 2.0 * 12 / 360) & ~int64_t{3};
      // Panoramas narrower than 180 pixels end here. Clearing both flags keeps the estimates from
      // reading level arrays that were not filled.
      if (v <= 8) {
        needVirtualZenith = needVirtualNadir = false;
      } else {
        virtualViewWidth = virtualViewHeight = static_cast<int>(v);
        virtualPyramidLevels = VQ::Render::PyramidLevelCount(virtualViewWidth, 3);
        FillLevels(virtualPyramidLevels, virtualViewWidth, virtualViewHeight, virtualLevelWidths,
                   virtualLevelHeights);
        ImageParams& view = virtualViewParams;
        view.type = VQ::Camera::kFullFrameFisheye;
        // 2 * (3 * 4) = 24 degrees, the same angle the side length above was taken from; change
        // one and the other must follow.
        view.SetHfov(2.0 * static_cast<float>(virtualViewQuarterFov * 4));
        view.SetSize(static_cast<uint32_t>(v), static_cast<uint32_t>(v));
        view.SetYaw(0);
        view.SetRoll(0);
        const double identity[4] = {1, 0, 0, 0};
        view.SetRadial(identity, 4);
        view.SetShift(0, 0);
        view.SetShear(0, 0);
        // Pixel centres lie on whole numbers, so a side of 532 has its centre at 265.5; the radius
        // below becomes 266.
        const double c = static_cast<double>(v) * 0.5 - 0.5;
        const double radius = (static_cast<double>(v) + 1) * 0.5 - 0.5;
        view.SetCircleCentre(c, c);
        view.SetCircleRadius2(radius * radius);
        view.SetCrop(0, 0, static_cast<int32_t>(v), static_cast<int32_t>(v), view.crop_mode,
                     view.crop_p, view.crop_q, view.crop_r);
      }
    }
  }

  // The share of the CPU budget granted to the GPU modes' host memory and to the CPU strips.
  // Whole-image CPU rendering is measured against the full budget instead.
  const uint64_t budget30 = static_cast<uint64_t>(0.3 * static_cast<double>(cpuBudget));
  int block = 0;
  uint64_t host = 0, device = 0;

  if (hasGpu) {
    gpuHostMemMB = kGpuHostMB;
    EstimateModeMemory(kRenderModeGpuWhole, block, host, device);
    Line(report, "[GPU-NON-BLOCK]CPU ALLOC_MEM_SIZE = %lu(%d MB)\n", Ul(kGpuHostBytes),
         kGpuHostMB);
    Line(report, "[GPU-NON-BLOCK]GPU ALLOC_MEM_SIZE = %lu(%d MB)\n", Ul(device), Mb(device));
    // The host side passes only if 30 % of the CPU budget exceeds 20 MiB, which takes a budget of
    // roughly 67 MiB.
    if (device < gpuBudget && budget30 > kGpuHostBytes) {
      renderModes.push_back(kRenderModeGpuWhole);
      Line(report, "ADD [GPU-NON-BLOCK]\n");
    }

    gpuHostMemMB = kGpuHostMB;
    EstimateModeMemory(kRenderModeGpuStrips, block, host, device);
    // `block` was set by the estimate just made, so it has to be read after that call.
    gpuBlockMB = block;
    Line(report, "[GPU-BLOCK]CPU ALLOC_MEM_SIZE = %lu(%d MB)\n", Ul(host), Mb(host));
    Line(report, "[GPU-BLOCK]GPU ALLOC_MEM_SIZE = %lu(%d MB)\n", Ul(device), Mb(device));
    Line(report, "[GPU-BLOCK]GPU_BLOCK_SIZE = %d(MB)\n", gpuBlockMB);
    if (device <= gpuBudget && host < budget30) {
      renderModes.push_back(kRenderModeGpuStrips);
      Line(report, "ADD [GPU_BLOCK]\n");
    }
  }

  gpuHostMemMB = kGpuHostMB;
  EstimateModeMemory(kRenderModeCpuWhole, block, host, device);
  Line(report, "[CPU-NON-BLOCK]CPU ALLOC_MEM_SIZE = %lu(%d MB)\n", Ul(host), Mb(host));
  Line(report, "[CPU-NON-BLOCK]GPU ALLOC_MEM_SIZE = %lu(%d MB)\n", 0ul, 0);
  if (host < cpuBudget) {
    renderModes.push_back(kRenderModeCpuWhole);
    // Only the report line depends on the GPU; the mode itself has been added either way.
    if (hasGpu) Line(report, "ADD [CPU-NON-BLOCK]\n");
  }

  // Strip budget: grow in 5 MB steps while the previous size fits 30 % of the budget. The test
  // looks at the previous size, so the chosen one is 5 MB above the last size estimated. A size
  // that fits and whose strips already hold the most rows a strip is given is kept as it is.
  const uint64_t wholeMB = (static_cast<uint64_t>(std::max(renderWidth, 0)) *
                            static_cast<uint64_t>(std::max(renderHeight, 0)) * 4 *
                            (bitsPerSample > 8 ? 2 : 1)) >> 20;
  const unsigned sampleBytes = bitsPerSample > 8 ? 2 : 1;
  // Applies the same row calculation as the CPU strip estimate, so the row limit is tested on the
  // strips that were estimated.
  auto stripRows = [&](int mb) {
    return VQ::Render::StripRowsForBudget(
        VQ::Render::StripBudgetBytes(mb, sampleBytes),
        static_cast<uint64_t>(std::max(renderWidth, 0)),
        static_cast<uint64_t>(std::max(renderHeight, 0)));
  };
  int blockMB = 5;
  // Starts at zero so that the first pass always gets to estimate 5 MB. If the whole area takes no
  // more than 5 MB the loop is skipped, and the report shows an estimate of 0.
  uint64_t estimate = 0;
  if (wholeMB > 5) {
    for (;;) {
      if (estimate > budget30) break;
      gpuHostMemMB = kGpuHostMB;
      int b = blockMB;
      EstimateModeMemory(kRenderModeCpuStrips, b, estimate, device);
      if (estimate <= budget30 && stripRows(blockMB) >= VQ::Render::kMaxPlannedStripRows) break;
      // If 40 MB fits and 45 MB is the first size over the limit, blockMB moves on to 50 before
      // the test at the top ends the loop, and 50 is kept.
      blockMB += 5;
      // Growth also ends once a strip could hold the whole area. For 8000 x 4000 at 8 bits wholeMB
      // is 122, so the last size estimated is 120 and the result 125.
      if (static_cast<uint64_t>(blockMB) >= wholeMB) break;
    }
  }
  Line(report, "[CPU-BLOCK]CPU ALLOC_MEM_SIZE = %lu(%d MB)\n", Ul(estimate), Mb(estimate));
  Line(report, "[CPU-BLOCK]GPU ALLOC_MEM_SIZE = %lu(%d MB)\n", 0ul, 0);
  cpuBlockMB = blockMB;
  renderModes.push_back(kRenderModeCpuStrips);
  Line(report, "[CPU-BLOCK]CPU_BLOCK_SIZE = %d(MB)\n", cpuBlockMB);
  Line(report, "ADD [CPU_BLOCK]\n");
  if (report) std::fclose(report);
}
