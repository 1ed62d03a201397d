/*
 * Walks the platforms, then the devices of each, and appends those that pass every check, with a
 * score for each appended entry. The scores become ranks that span all platforms seen so far. A
 * failure within one platform costs only that platform's devices; a failure to list the platforms
 * ends the query with false.
 */
#include "oclgpubaseitem/gpu_devices.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "oclgpubaseitem/cl_api.h"

using VQ::Ocl::Cl;

namespace {

// Rank k (1-based) of the k-th smallest score goes to every entry of that score, so equal
// scores end on the highest position their value takes.
// `scores` belong to the entries from `first` on.
void RankByScore(std::vector<GpuDeviceInfo>& list, std::size_t first,
                 const std::vector<std::uint64_t>& scores) {
  // For scores 50, 20, 50 the sorted order is 20, 50, 50. The entry with 20 gets rank 1; both
  // entries with 50 get 2 at first and are overwritten with 3.
  std::vector<std::uint64_t> sorted = scores;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    for (std::size_t i = 0; i < scores.size(); ++i) {
      if (scores[i] == sorted[k]) {
        list[first + i].performanceRank = static_cast<std::uint32_t>(k + 1);
      }
    }
  }
}

template <class T>
bool DeviceValue(cl_device_id device, cl_device_info param, T* value) {
  return Cl().GetDeviceInfo(device, param, sizeof(T), value, nullptr) == CL_SUCCESS;
}

}  // namespace

bool QueryGpuDevices(std::vector<GpuDeviceInfo>& list) {
  cl_uint platformCount = 0;
  const cl_int countErr = Cl().GetPlatformIDs(0, nullptr, &platformCount);
  if (countErr != CL_SUCCESS) return false;  // also: no OpenCL runtime installed at all
  std::printf("[info] There are %d OCL platform available.\n", static_cast<int>(platformCount));
  // With no platform, or more than three, nothing is appended, and the result only says whether
  // the caller's list already had entries.
  if (platformCount < 1 || platformCount > 3) return !list.empty();
  std::vector<cl_platform_id> platforms(platformCount);
  if (Cl().GetPlatformIDs(platformCount, platforms.data(), nullptr) != CL_SUCCESS) {
    std::printf("[error]get platform ids error!");
    return false;
  }
  const cl_device_type types = VQ::Ocl::AdmittedDeviceTypes();
  // Entries the caller already had lie before this index and keep their ranks. From here on
  // list[first + i] and scores[i] belong together, since both grow in the same branch.
  const std::size_t first = list.size();
  std::vector<std::uint64_t> scores;
  for (cl_platform_id platform : platforms) {
    bool vendorOk = false;
    const std::string vendor = VQ::Ocl::PlatformText(platform, CL_PLATFORM_VENDOR, &vendorOk);
    if (!vendorOk) std::printf("[error]Fail to get platform vendor name!");
    // A refused platform is still enumerated, but none of its devices passes the test at the end
    // of the device loop.
    bool accepted = vendorOk && vendor != "Intel(R) Corporation";
    cl_uint deviceCount = 0;
    const cl_int err = Cl().GetDeviceIDs(platform, types, 0, nullptr, &deviceCount);
    // No device of the admitted types is the ordinary case, not a failure.
    if (err == CL_DEVICE_NOT_FOUND)
      deviceCount = 0;
    else if (err != CL_SUCCESS) {
      std::printf("[error]Fail to get GPU device(s)in platform[%s]\n", vendor.c_str());
      accepted = false;
      deviceCount = 0;
    }
    std::vector<cl_device_id> devices(deviceCount);
    if (deviceCount > 0 &&
        Cl().GetDeviceIDs(platform, types, deviceCount, devices.data(), nullptr) != CL_SUCCESS) {
      std::printf("[error]Fail to get GPU device(s)in platform[%s]\n", vendor.c_str());
      continue;
    }
    for (std::uint32_t j = 0; j < devices.size(); ++j) {
      GpuDeviceInfo entry;
      entry.platformVendor = vendor;
      // The index counts refused devices as well, so it stays the position in the runtime's own
      // device order: if device 0 is too small, the next one is still 1.
      entry.deviceIndex = j;
      bool nameOk = false;
      entry.deviceName = VQ::Ocl::DeviceText(devices[j], CL_DEVICE_NAME, &nameOk);
      cl_ulong memory = 0;
      cl_uint units = 0, clock = 0;
      const bool memOk = DeviceValue(devices[j], CL_DEVICE_GLOBAL_MEM_SIZE, &memory);
      const bool unitsOk = DeviceValue(devices[j], CL_DEVICE_MAX_COMPUTE_UNITS, &units);
      const bool clockOk = DeviceValue(devices[j], CL_DEVICE_MAX_CLOCK_FREQUENCY, &clock);
      // Bytes to whole MiB: 8 GiB gives 8192, of which 6144 are usable. A failed memory query
      // leaves 0.
      const std::uint32_t mib = static_cast<std::uint32_t>(memory >> 20);
      entry.usableMemoryMB = static_cast<std::uint32_t>(mib * 0.75);
      if (accepted && nameOk && memOk && unitsOk && clockOk && mib >= 1024) {
        list.push_back(entry);
        // Widening the clock first makes the whole product 64-bit; 2500 x 96 x 24576 is
        // 5,898,240,000, more than 32 bits hold.
        scores.push_back(std::uint64_t(clock) * units * mib);
      }
    }
    // Ranks are recomputed over all new entries after each platform, so the last pass settles them
    // across platforms.
    if (!scores.empty()) RankByScore(list, first, scores);
  }
  return !list.empty();
}
