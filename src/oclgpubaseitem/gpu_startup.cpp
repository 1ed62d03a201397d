/*
 * Builds the device list at start-up: query, assign the kernel folders, then run a small zoom on
 * every device and drop those whose pixels differ from the CPU's. The two folder names are also
 * kept in globals behind a mutex, for the getters at the end. Until InitGpuDeviceList has set
 * them, the getters derive the folders themselves.
 */
#include "oclgpubaseitem/gpu_startup.h"

#include <wx/log.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "oclgpubaseitem/gpu_devices.h"
#include "oclgpubaseitem/ocl_basic_impls.h"
#include "oclgpubaseitem/ocl_gpu_env.h"
#include "platform/files.h"
#include "velquin/optimize/optimizer_params.h"

namespace VQ::Ocl {
namespace {

std::mutex& FolderMutex() {
  static std::mutex m;
  return m;
}
// Both are guarded by FolderMutex(); empty means that InitGpuDeviceList has not set them yet.
std::string g_cacheFolder;
std::string g_sourceFolder;

std::string CacheFolderOf(const std::string& userDataDir) { return userDataDir + "/kernel/"; }
std::string SourceFolderOf(const std::string& appDir) { return appDir + "/gpu/"; }

// The self-test image: 7 x 5 RGB pixels zoomed to 4 x 3 (ratios 2 and 2).
constexpr std::uint32_t kSrcW = 7, kSrcH = 5, kDstW = 4, kDstH = 3;

std::vector<std::uint8_t> SelfTestImage() {
  std::vector<std::uint8_t> img(kSrcW * kSrcH * 3);
  // As 251 is prime and larger than the 105 bytes of the image, all values differ, so a swapped
  // channel or shifted pixel changes the result.
  for (std::uint32_t i = 0; i < img.size(); ++i) img[i] = static_cast<std::uint8_t>(i * 37 % 251);
  return img;
}

// The zoom on the CPU: destination (x, y) samples the source at (x * rx, y * ry).
std::vector<std::uint8_t> ZoomOnCpu(const std::vector<std::uint8_t>& src) {
  // Corner pixels map to corner pixels: 6 / 3 = 2 and 4 / 2 = 2. With these sizes every sample
  // hits a source pixel exactly, so fx and fy are 0.
  const float rx = float(kSrcW - 1) / float(kDstW - 1), ry = float(kSrcH - 1) / float(kDstH - 1);
  std::vector<std::uint8_t> dst(kDstW * kDstH * 3);
  for (std::uint32_t y = 0; y < kDstH; ++y) {
    for (std::uint32_t x = 0; x < kDstW; ++x) {
      const float sx = x * rx, sy = y * ry;
      const std::uint32_t x0 = std::min<std::uint32_t>(std::uint32_t(sx), kSrcW - 1);
      const std::uint32_t y0 = std::min<std::uint32_t>(std::uint32_t(sy), kSrcH - 1);
      // The right and lower neighbours are clamped to the image: for x = 3, sx is 6 and x0 is 6,
      // and x1 stays 6 instead of reading column 7.
      const std::uint32_t x1 = std::min(x0 + 1, kSrcW - 1), y1 = std::min(y0 + 1, kSrcH - 1);
      const float fx = sx - x0, fy = sy - y0;
      for (int c = 0; c < 3; ++c) {
        auto at = [&](std::uint32_t u, std::uint32_t v) {
          return float(src[(v * kSrcW + u) * 3 + c]);
        };
        // Bilinear: blend along x in the upper and lower row, then along y between the two
        // results.
        const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
        const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
        dst[(y * kDstW + x) * 3 + c] =
            static_cast<std::uint8_t>(std::lround(top + (bottom - top) * fy));
      }
    }
  }
  return dst;
}

}  // namespace

bool SelfTestGpuDevice(const GpuDeviceInfo& device) {
  OCLGPUEnv env;
  // The steps build on each other, and the short circuit stops at the first one that fails.
  if (!env.SelectDevice(&device) || !env.CreateContext() || !env.CreateCommandQueues()) {
    return false;
  }
  // The engine and the buffers are declared after env, so they are destroyed before it on every
  // return path.
  zedadudazev::opencl_impls::OCLGPUBasicImpls_Engine engine;
  if (!engine.Init(&env) || !engine.BuildBinaries()) return false;
  const std::vector<std::uint8_t> src = SelfTestImage();
  std::vector<std::uint8_t> got(kDstW * kDstH * 3, 0);
  bool ok = false;
  ClMem in(env.CreateBuffer(CL_MEM_READ_ONLY, src.size(), ok));
  if (!ok) return false;
  ClMem out(env.CreateBuffer(CL_MEM_WRITE_ONLY, got.size(), ok));
  if (!ok) return false;
  cl_command_queue q = env.GetCommandQueue(0);
  // Both transfers are blocking (CL_TRUE): src has been consumed when the write returns, and got
  // is filled before the comparison reads it. A failed step skips the ones after it.
  ok = env.WriteBuffer(q, in.get(), CL_TRUE, 0, src.size(), src.data(), 0, nullptr, nullptr) &&
       engine.Zoom(in.get(), out.get(), kSrcW, kSrcH, kDstW, kDstH, kZoomUChar, kZoomUChar,
                   kZoomRGB, kZoomRGB) &&
       env.ReadBuffer(q, out.get(), CL_TRUE, 0, got.size(), got.data(), 0, nullptr, nullptr);
  engine.Release();
  if (!ok) return false;
  const std::vector<std::uint8_t> want = ZoomOnCpu(src);
  for (std::size_t i = 0; i < want.size(); ++i) {
    // A difference of one level is accepted because rounding may differ between devices: 100
    // against 101 passes, 100 against 102 fails the device.
    if (std::abs(int(got[i]) - int(want[i])) > 1) return false;
  }
  return true;
}

std::size_t InitGpuDeviceList(std::vector<GpuDeviceInfo>& list, const std::string& userDataDir,
                              const std::string& appDir) {
  list.clear();
  // The result is not needed: after the clear, a failed query simply leaves the list empty, and
  // the loop below has nothing to test.
  QueryGpuDevices(list);
  const std::string cacheFolder = CacheFolderOf(userDataDir);
  const std::string sourceFolder = SourceFolderOf(appDir);
  // A missing cache folder is only logged; the folder names are still set and the devices still
  // tested.
  if (!VQ::Platform::EnsurePrivateDir(cacheFolder)) {
    wxLogError("Cannot create the kernel cache folder %s: %s", cacheFolder, std::strerror(errno));
  }
  {
    // The lock covers just the two assignments, so the slow device tests run without holding it.
    std::lock_guard<std::mutex> lock(FolderMutex());
    g_cacheFolder = cacheFolder;
    g_sourceFolder = sourceFolder;
  }
  std::vector<GpuDeviceInfo> trusted;
  for (GpuDeviceInfo& device : list) {
    device.kernelCacheFolder = cacheFolder;
    device.kernelSourceFolder = sourceFolder;
    if (SelfTestGpuDevice(device)) {
      // Entries keep the order and rank of the query, so ranks may have gaps: if the middle one of
      // ranks 1, 2, 3 fails, 1 and 3 remain.
      trusted.push_back(device);
    } else {
      wxLogMessage("GPU device \"%s\" of \"%s\" failed its self-test and is not used",
                   device.deviceName, device.platformVendor);
    }
  }
  list = std::move(trusted);
  wxLogMessage("Number of gpu devices: %d", static_cast<int>(list.size()));
  return list.size();
}

std::string DefaultKernelCacheFolder() {
  {
    std::lock_guard<std::mutex> lock(FolderMutex());
    // The return value is copied while the lock is still held, so a concurrent assignment cannot
    // tear it.
    if (!g_cacheFolder.empty()) return g_cacheFolder;
  }
  // The fallback is worked out on each call and not stored, so a later InitGpuDeviceList still
  // takes effect.
  return CacheFolderOf(GetUserDataDir());
}

std::string DefaultKernelSourceFolder() {
  {
    std::lock_guard<std::mutex> lock(FolderMutex());
    if (!g_sourceFolder.empty()) return g_sourceFolder;
  }
  return SourceFolderOf(VQ::Platform::ExecutableDir());
}

}  // namespace VQ::Ocl
