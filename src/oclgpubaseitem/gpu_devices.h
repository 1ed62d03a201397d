#pragma once
// The list of OpenCL devices fit for rendering, built once at start-up. A device is listed
// when its platform is one of 1 to 3 platforms and not "Intel(R) Corporation", it is of an
// admitted type (VQ::Ocl::AdmittedDeviceTypes) and has at least 1024 MiB; each entry plans with
// three quarters of that memory and is ranked by clock x compute units x MiB (1 for the
// slowest; equal scores share the highest position of their value).
//
// Threads: any, but the list is built once, before any GPU user exists.
#include <vector>

#include "oclgpubaseitem/gpu_device_info.h"

// Appends one entry per usable device (empty folders, flag false); true when the list is
// non-empty afterwards.
bool QueryGpuDevices(std::vector<GpuDeviceInfo>& list);
