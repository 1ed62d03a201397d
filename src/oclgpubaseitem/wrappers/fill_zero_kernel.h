#pragma once
// The zero fill of a device buffer, scalar or four-element, from the strip-wise program
// ("VQGPU_BF") or the whole-image one ("VQGPU_F"). The element type is a code:
//   8 uchar, 9 short, 10 and 16 ushort, 17 int, 18 uint.
// Build creates the scalar kernel ("FillZero_UCHAR" for 8, "FillZero_USHORT" for 16) and is
// run with RunExact over exactly `count` items; Build4 creates the vector kernel
// ("FillZero_UCHAR4" 8, "FillZero_SHORT4" 9, "FillZero_USHORT4" 10 and 16, "FillZero_INT4"
// 17, "FillZero_UINT4" 18) and is run with Run, whose count of four-element items is rounded
// up to 8 (the extra items clear the last element again). Other codes have no kernel: the
// build fails without an OpenCL call.
//
// Threads: as OCLGPUBaseItem.
#include "oclgpubaseitem/wrappers/kernel_wrapper.h"

class FillZeroKernel : public KernelWrapper {
 public:
  FillZeroKernel(OCLGPUEnv* env, int elementType, const unsigned char* binary,
                 std::size_t binarySize);

  bool Build();
  bool Build4();
  const char* KernelName() const override;

  // Clears `count` elements: 0.0 when enqueued, -1.0 otherwise.
  float RunExact(cl_mem buffer, int count);
  float Run(cl_mem buffer, int count);

  int elementType() const { return elementType_; }
  static const char* ScalarName(int elementType);
  static const char* VectorName(int elementType);

 private:
  float Bind(cl_mem buffer, int count, std::size_t items);

  int elementType_;
  bool vector_ = false;
  cl_mem m_buffer = nullptr;
  cl_int m_count = 0;
};
