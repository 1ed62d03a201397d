/*
 * Holds the one table of OpenCL entry points that Cl() hands out, and the helpers built on it.
 * ScopedClApi overwrites that shared table and puts it back, so a swapped entry reaches every
 * caller of Cl(), including the text queries below. Error codes turn into names through a fixed
 * list.
 */
#include "oclgpubaseitem/cl_api.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace VQ::Ocl {
namespace {

// The function-local static is built on first use, so the table is ready even for a caller that
// runs during static initialisation of another source file.
ClApi& Table() {
  static ClApi api;
  return api;
}

struct ErrorName {
  cl_int code;
  const char* name;
};

// Stringizes the constant's own name, so code and text cannot drift apart. It is undefined again
// after the table.
#define VQ_CL_ERROR(e) \
  { e, #e }
const ErrorName kErrorNames[] = {
    VQ_CL_ERROR(CL_SUCCESS),
    VQ_CL_ERROR(CL_DEVICE_NOT_FOUND),
    VQ_CL_ERROR(CL_DEVICE_NOT_AVAILABLE),
    VQ_CL_ERROR(CL_COMPILER_NOT_AVAILABLE),
    VQ_CL_ERROR(CL_MEM_OBJECT_ALLOCATION_FAILURE),
    VQ_CL_ERROR(CL_OUT_OF_RESOURCES),
    VQ_CL_ERROR(CL_OUT_OF_HOST_MEMORY),
    VQ_CL_ERROR(CL_PROFILING_INFO_NOT_AVAILABLE),
    VQ_CL_ERROR(CL_MEM_COPY_OVERLAP),
    VQ_CL_ERROR(CL_IMAGE_FORMAT_MISMATCH),
    VQ_CL_ERROR(CL_IMAGE_FORMAT_NOT_SUPPORTED),
    VQ_CL_ERROR(CL_BUILD_PROGRAM_FAILURE),
    VQ_CL_ERROR(CL_MAP_FAILURE),
    VQ_CL_ERROR(CL_MISALIGNED_SUB_BUFFER_OFFSET),
    VQ_CL_ERROR(CL_EXEC_STATUS_ERROR_FOR_EVENTS_IN_WAIT_LIST),
    VQ_CL_ERROR(CL_COMPILE_PROGRAM_FAILURE),
    VQ_CL_ERROR(CL_LINKER_NOT_AVAILABLE),
    VQ_CL_ERROR(CL_LINK_PROGRAM_FAILURE),
    VQ_CL_ERROR(CL_DEVICE_PARTITION_FAILED),
    VQ_CL_ERROR(CL_KERNEL_ARG_INFO_NOT_AVAILABLE),
    VQ_CL_ERROR(CL_INVALID_VALUE),
    VQ_CL_ERROR(CL_INVALID_DEVICE_TYPE),
    VQ_CL_ERROR(CL_INVALID_PLATFORM),
    VQ_CL_ERROR(CL_INVALID_DEVICE),
    VQ_CL_ERROR(CL_INVALID_CONTEXT),
    VQ_CL_ERROR(CL_INVALID_QUEUE_PROPERTIES),
    VQ_CL_ERROR(CL_INVALID_COMMAND_QUEUE),
    VQ_CL_ERROR(CL_INVALID_HOST_PTR),
    VQ_CL_ERROR(CL_INVALID_MEM_OBJECT),
    VQ_CL_ERROR(CL_INVALID_IMAGE_FORMAT_DESCRIPTOR),
    VQ_CL_ERROR(CL_INVALID_IMAGE_SIZE),
    VQ_CL_ERROR(CL_INVALID_SAMPLER),
    VQ_CL_ERROR(CL_INVALID_BINARY),
    VQ_CL_ERROR(CL_INVALID_BUILD_OPTIONS),
    VQ_CL_ERROR(CL_INVALID_PROGRAM),
    VQ_CL_ERROR(CL_INVALID_PROGRAM_EXECUTABLE),
    VQ_CL_ERROR(CL_INVALID_KERNEL_NAME),
    VQ_CL_ERROR(CL_INVALID_KERNEL_DEFINITION),
    VQ_CL_ERROR(CL_INVALID_KERNEL),
    VQ_CL_ERROR(CL_INVALID_ARG_INDEX),
    VQ_CL_ERROR(CL_INVALID_ARG_VALUE),
    VQ_CL_ERROR(CL_INVALID_ARG_SIZE),
    VQ_CL_ERROR(CL_INVALID_KERNEL_ARGS),
    VQ_CL_ERROR(CL_INVALID_WORK_DIMENSION),
    VQ_CL_ERROR(CL_INVALID_WORK_GROUP_SIZE),
    VQ_CL_ERROR(CL_INVALID_WORK_ITEM_SIZE),
    VQ_CL_ERROR(CL_INVALID_GLOBAL_OFFSET),
    VQ_CL_ERROR(CL_INVALID_EVENT_WAIT_LIST),
    VQ_CL_ERROR(CL_INVALID_EVENT),
    VQ_CL_ERROR(CL_INVALID_OPERATION),
    VQ_CL_ERROR(CL_INVALID_GL_OBJECT),
    VQ_CL_ERROR(CL_INVALID_BUFFER_SIZE),
    VQ_CL_ERROR(CL_INVALID_MIP_LEVEL),
    VQ_CL_ERROR(CL_INVALID_GLOBAL_WORK_SIZE),
    VQ_CL_ERROR(CL_INVALID_PROPERTY),
    VQ_CL_ERROR(CL_INVALID_IMAGE_DESCRIPTOR),
    VQ_CL_ERROR(CL_INVALID_COMPILER_OPTIONS),
    VQ_CL_ERROR(CL_INVALID_LINKER_OPTIONS),
    VQ_CL_ERROR(CL_INVALID_DEVICE_PARTITION_COUNT),
    {-1001, "CL_PLATFORM_NOT_FOUND_KHR"},
};
#undef VQ_CL_ERROR

}  // namespace

const ClApi& Cl() { return Table(); }

// The old table is copied into saved_ before the body overwrites it. Nested objects therefore
// unwind correctly: the inner one restores the outer one's table, the outer one the original.
ScopedClApi::ScopedClApi(const ClApi& api) : saved_(Table()) { Table() = api; }
ScopedClApi::~ScopedClApi() { Table() = saved_; }

cl_device_type AdmittedDeviceTypes() {
  const char* allow = std::getenv("VELQUIN_OPENCL_ALLOW_CPU");
  // Only the exact text "1" admits CPU devices; an unset variable, "true" or "01" leaves GPUs
  // alone.
  if (allow && std::strcmp(allow, "1") == 0) return CL_DEVICE_TYPE_GPU | CL_DEVICE_TYPE_CPU;
  return CL_DEVICE_TYPE_GPU;
}

// A linear scan that returns the first entry with this code. A code outside the table keeps its
// sign: -9999 gives "CL_ERROR_-9999".
std::string ClErrorName(cl_int err) {
  for (const auto& e : kErrorNames) {
    if (e.code == err) return e.name;
  }
  return "CL_ERROR_" + std::to_string(err);
}

void PrintClError(const char* call, cl_int err) {
  std::printf("\t [ocl] %s: %s\n", call, ClErrorName(err).c_str());
}

namespace {

// Asks twice, as OpenCL info queries require for text of unknown length: first for the size alone,
// then for the bytes. A size of 0 counts as success with empty text, which is why `ok` is needed
// to tell it from a failure.
template <class Query>
std::string QueryText(Query query, bool* ok) {
  std::size_t size = 0;
  bool good = query(0, nullptr, &size) == CL_SUCCESS;
  std::string text;
  if (good && size > 0) {
    // The extra zero byte guarantees that strlen stops inside the buffer even when the runtime's
    // text comes without a terminator.
    std::vector<char> buf(size + 1, '\0');
    good = query(size, buf.data(), nullptr) == CL_SUCCESS;
    // Cutting at the first zero drops the terminator that the reported size includes, so the
    // string compares equal to plain literals.
    if (good) text.assign(buf.data(), std::strlen(buf.data()));
  }
  if (ok) *ok = good;
  return text;
}

}  // namespace

std::string PlatformText(cl_platform_id platform, cl_platform_info param, bool* ok) {
  return QueryText([&](std::size_t n, void* v,
                       std::size_t* r) { return Cl().GetPlatformInfo(platform, param, n, v, r); },
                   ok);
}

std::string DeviceText(cl_device_id device, cl_device_info param, bool* ok) {
  return QueryText([&](std::size_t n, void* v,
                       std::size_t* r) { return Cl().GetDeviceInfo(device, param, n, v, r); },
                   ok);
}

}  // namespace VQ::Ocl
