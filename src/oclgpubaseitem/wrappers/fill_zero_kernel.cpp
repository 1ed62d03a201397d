/*
 * Clears a device buffer with a kernel chosen by element type and by scalar or vector form. Build
 * or Build4 fixes the form in vector_, the base class then asks KernelName for the matching name,
 * and the run method must be the one that belongs to that form.
 */
#include "oclgpubaseitem/wrappers/fill_zero_kernel.h"

// Both base names are null because KernelName is overridden and never reads them.
FillZeroKernel::FillZeroKernel(OCLGPUEnv* env, int elementType, const unsigned char* binary,
                               std::size_t binarySize)
    : KernelWrapper(env, 1, elementType, binary, binarySize, nullptr, nullptr),
      elementType_(elementType) {}

const char* FillZeroKernel::ScalarName(int elementType) {
  switch (elementType) {
    case 8:
      return "FillZero_UCHAR";
    case 16:
      return "FillZero_USHORT";
    default:
      return nullptr;
  }
}

const char* FillZeroKernel::VectorName(int elementType) {
  switch (elementType) {
    case 8:
      return "FillZero_UCHAR4";
    case 9:
      return "FillZero_SHORT4";
    case 10:
    case 16:
      return "FillZero_USHORT4";
    case 17:
      return "FillZero_INT4";
    case 18:
      return "FillZero_UINT4";
    default:
      return nullptr;
  }
}

const char* FillZeroKernel::KernelName() const {
  return vector_ ? VectorName(elementType_) : ScalarName(elementType_);
}

bool FillZeroKernel::Build() {
  // Set before the base Build, which calls the virtual KernelName and so reads vector_.
  vector_ = false;
  return KernelWrapper::Build();
}

bool FillZeroKernel::Build4() {
  vector_ = true;
  return KernelWrapper::Build();
}

float FillZeroKernel::Bind(cl_mem buffer, int count, std::size_t items) {
  m_buffer = buffer;
  m_count = count;
  return BindAndRun({A(m_buffer, "set param buffer error!\n"),
                     A(m_count, "set param item num error!\n")},
                    {items});
}

float FillZeroKernel::RunExact(cl_mem buffer, int count) {
  return Bind(buffer, count, count > 0 ? std::size_t(count) : 0);
}

// Only the work size is rounded: count = 5 enqueues 8 items while the kernel still receives 5.
float FillZeroKernel::Run(cl_mem buffer, int count) {
  return Bind(buffer, count, count > 0 ? RoundUp8(std::size_t(count)) : 0);
}
