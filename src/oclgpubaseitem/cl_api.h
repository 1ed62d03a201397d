#pragma once
// The OpenCL entry points the system calls, in one table, plus what every OpenCL user of the
// system shares: the admitted device types, error names and owning handles.
//
// All calls go through Cl(), so a test can swap single entries (a fake device list, a failing
// enqueue) with ScopedClApi and still run the rest on the real runtime.
//
// Threads: Cl() may be called from any thread. ScopedClApi is for tests and must not be used
// while other threads make OpenCL calls.
#include <CL/cl.h>

#include <string>
#include <utility>

namespace VQ::Ocl {

struct ClApi {
  decltype(&::clGetPlatformIDs) GetPlatformIDs = &::clGetPlatformIDs;
  decltype(&::clGetPlatformInfo) GetPlatformInfo = &::clGetPlatformInfo;
  decltype(&::clGetDeviceIDs) GetDeviceIDs = &::clGetDeviceIDs;
  decltype(&::clGetDeviceInfo) GetDeviceInfo = &::clGetDeviceInfo;
  decltype(&::clCreateContextFromType) CreateContextFromType = &::clCreateContextFromType;
  decltype(&::clReleaseContext) ReleaseContext = &::clReleaseContext;
  decltype(&::clCreateCommandQueue) CreateCommandQueue = &::clCreateCommandQueue;
  decltype(&::clReleaseCommandQueue) ReleaseCommandQueue = &::clReleaseCommandQueue;
  decltype(&::clFinish) Finish = &::clFinish;
  decltype(&::clCreateBuffer) CreateBuffer = &::clCreateBuffer;
  decltype(&::clReleaseMemObject) ReleaseMemObject = &::clReleaseMemObject;
  decltype(&::clEnqueueReadBuffer) EnqueueReadBuffer = &::clEnqueueReadBuffer;
  decltype(&::clEnqueueWriteBuffer) EnqueueWriteBuffer = &::clEnqueueWriteBuffer;
  decltype(&::clEnqueueMapBuffer) EnqueueMapBuffer = &::clEnqueueMapBuffer;
  decltype(&::clEnqueueUnmapMemObject) EnqueueUnmapMemObject = &::clEnqueueUnmapMemObject;
  decltype(&::clCreateProgramWithSource) CreateProgramWithSource = &::clCreateProgramWithSource;
  decltype(&::clCreateProgramWithBinary) CreateProgramWithBinary = &::clCreateProgramWithBinary;
  decltype(&::clBuildProgram) BuildProgram = &::clBuildProgram;
  decltype(&::clGetProgramInfo) GetProgramInfo = &::clGetProgramInfo;
  decltype(&::clGetProgramBuildInfo) GetProgramBuildInfo = &::clGetProgramBuildInfo;
  decltype(&::clReleaseProgram) ReleaseProgram = &::clReleaseProgram;
  decltype(&::clCreateKernel) CreateKernel = &::clCreateKernel;
  decltype(&::clSetKernelArg) SetKernelArg = &::clSetKernelArg;
  decltype(&::clReleaseKernel) ReleaseKernel = &::clReleaseKernel;
  decltype(&::clEnqueueNDRangeKernel) EnqueueNDRangeKernel = &::clEnqueueNDRangeKernel;
  decltype(&::clRetainEvent) RetainEvent = &::clRetainEvent;
  decltype(&::clReleaseEvent) ReleaseEvent = &::clReleaseEvent;
};

// The table in use.
const ClApi& Cl();

// Puts `api` in place of the table for the lifetime of the object.
class ScopedClApi {
 public:
  explicit ScopedClApi(const ClApi& api);
  ~ScopedClApi();
  ScopedClApi(const ScopedClApi&) = delete;
  ScopedClApi& operator=(const ScopedClApi&) = delete;

 private:
  ClApi saved_;
};

// The device types the system uses: GPUs, and CPU devices too when the environment variable
// VELQUIN_OPENCL_ALLOW_CPU is "1" (the test runs on PoCL). Read at each call.
cl_device_type AdmittedDeviceTypes();

// "CL_INVALID_VALUE" and the like; "CL_ERROR_<n>" for codes it does not know.
std::string ClErrorName(cl_int err);

// Prints "\t [ocl] <call>: <error name>\n" on standard output, below the line that said what
// failed.
void PrintClError(const char* call, cl_int err);

// Owning handles: the object is released through Cl() when the handle goes.
template <class H>
struct ClRelease;
template <>
struct ClRelease<cl_context> {
  static void Release(cl_context h) { Cl().ReleaseContext(h); }
};
template <>
struct ClRelease<cl_command_queue> {
  static void Release(cl_command_queue h) { Cl().ReleaseCommandQueue(h); }
};
template <>
struct ClRelease<cl_mem> {
  static void Release(cl_mem h) { Cl().ReleaseMemObject(h); }
};
template <>
struct ClRelease<cl_program> {
  static void Release(cl_program h) { Cl().ReleaseProgram(h); }
};
template <>
struct ClRelease<cl_kernel> {
  static void Release(cl_kernel h) { Cl().ReleaseKernel(h); }
};
template <>
struct ClRelease<cl_event> {
  static void Release(cl_event h) { Cl().ReleaseEvent(h); }
};

template <class H>
class ClHandle {
 public:
  ClHandle() = default;
  explicit ClHandle(H h) : h_(h) {}
  ~ClHandle() { reset(); }
  ClHandle(ClHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  ClHandle& operator=(ClHandle&& o) noexcept {
    if (this != &o) reset(std::exchange(o.h_, nullptr));
    return *this;
  }
  ClHandle(const ClHandle&) = delete;
  ClHandle& operator=(const ClHandle&) = delete;

  H get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  // Gives up ownership.
  H release() { return std::exchange(h_, nullptr); }
  void reset(H h = nullptr) {
    if (h_) ClRelease<H>::Release(h_);
    h_ = h;
  }
  // For out-parameters of the runtime (an event a run signals): the old object is released.
  H* out() {
    reset();
    return &h_;
  }

 private:
  H h_ = nullptr;
};

using ClContext = ClHandle<cl_context>;
using ClQueue = ClHandle<cl_command_queue>;
using ClMem = ClHandle<cl_mem>;
using ClProgram = ClHandle<cl_program>;
using ClKernel = ClHandle<cl_kernel>;
using ClEvent = ClHandle<cl_event>;

// A text parameter of a platform or a device ("" when the query fails; `ok` tells).
std::string PlatformText(cl_platform_id platform, cl_platform_info param, bool* ok = nullptr);
std::string DeviceText(cl_device_id device, cl_device_info param, bool* ok = nullptr);

}  // namespace VQ::Ocl
