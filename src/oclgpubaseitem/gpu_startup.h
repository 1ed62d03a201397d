#pragma once
// The start-up step that builds the process's GPU device list, and the kernel folders it sets.
//
// Threads: the GUI thread at start-up, before any GPU user exists; the folder getters may be
// called from any thread afterwards.
#include <cstddef>
#include <string>
#include <vector>

#include "oclgpubaseitem/gpu_device_info.h"

namespace VQ::Ocl {

// Empties `list`, lists the usable devices (QueryGpuDevices), gives every entry the kernel
// cache folder "<userDataDir>/kernel/" (created, owner only) and the kernel source folder
// "<appDir>/gpu/", and keeps only the devices that pass SelfTestGpuDevice. Logs
// "Number of gpu devices: N" with the final count and returns it; never fails: an empty list
// means CPU rendering only.
std::size_t InitGpuDeviceList(std::vector<GpuDeviceInfo>& list, const std::string& userDataDir,
                              const std::string& appDir);

// Zooms a small RGB image on the device and compares it with the same zoom on the CPU; true
// when the device gave the CPU's pixels (within 1). A device that cannot run the test fails it.
bool SelfTestGpuDevice(const GpuDeviceInfo& device);

// The folders of users that choose their device by performance rather than by request: those
// of the last InitGpuDeviceList, else "<per-user data folder>/kernel/" and
// "<program folder>/gpu/". Absolute, with a trailing '/'.
std::string DefaultKernelCacheFolder();
std::string DefaultKernelSourceFolder();

}  // namespace VQ::Ocl
