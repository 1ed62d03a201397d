#include "oclgpubaseitem/kernels/kernel_programs.h"

namespace VQ::Ocl {
namespace detail {
// The program texts, in StripProgram order (generated from kernels/ at build time).
extern const char* const kStripProgramTexts[];
}  // namespace detail

namespace {
const char* const kStripCacheNames[kStripProgramCount] = {
    "VQGPU_BP.kernel",  "VQGPU_BF.kernel",  "VQGPU_BGM.kernel", "VQGPU_BGI.kernel",
    "VQGPU_BAL.kernel", "VQGPU_BPN.kernel", "VQGPU_BPR.kernel",
};
}  // namespace

const char* StripProgramCacheName(StripProgram program) {
  return kStripCacheNames[static_cast<int>(program)];
}

const char* StripProgramText(StripProgram program) {
  return detail::kStripProgramTexts[static_cast<int>(program)];
}

}  // namespace VQ::Ocl
