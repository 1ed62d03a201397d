#pragma once
// The renderer's kernel programs. The seven strip-wise programs are carried as text in the
// library and built per device through the binary cache under their cache names; the
// whole-image programs are enciphered files in the kernel-source folder ("gpu" beside the
// program), read with LoadEncryptedKernelFile. What each kernel computes is said at the top of
// its source in kernels/.
//
// Threads: constants; any thread.

namespace VQ::Ocl {

enum class StripProgram : int {
  kProjection = 0,   // "ProjBlockImage_UCHAR" / "_USHORT"
  kZeroFill,         // "FillZero_UCHAR4", "FillZero_UCHAR", ... "FillZero_INT"
  kMaskDownSample,   // "GaussianDownSampleMaskBlockWise_UCHAR" / "_USHORT"
  kImageDownSample,  // "GaussainDownSampleImageBlockWise_UCHAR" / "_USHORT"
  kLaplacian,        // "AddLaplacianLayerToPyramidBlockWise_UCHAR" / "_USHORT"
  kNormalize,        // "NormalizeAccumPyramidBlockWise_UCHAR" / "_USHORT"
  kReconstruct,      // "ReconstructUpperLayerBlockWise_UCHAR" / "_USHORT"
};
inline constexpr int kStripProgramCount = 7;

// "VQGPU_BP.kernel", "VQGPU_BF.kernel", "VQGPU_BGM.kernel", "VQGPU_BGI.kernel",
// "VQGPU_BAL.kernel", "VQGPU_BPN.kernel", "VQGPU_BPR.kernel".
const char* StripProgramCacheName(StripProgram program);
// The OpenCL C text, zero-terminated.
const char* StripProgramText(StripProgram program);

// The enciphered programs and the cache names their users build them under.
inline constexpr char kNonBlockProjFile[] = "enGPUNonBlockProj.cl";
inline constexpr char kNonBlockMaskFile[] = "enGPUNonBlockMask.cl";
inline constexpr char kBlockPyramidFile[] = "enGPUBlockPyramid.cl";
inline constexpr char kFillZeroFile[] = "enGPUFillZero.cl";
inline constexpr char kFormatConvertFile[] = "enGPUFormatConvert.cl";
// The preview's panorama rotation ("SpherePanoRotate_UCHAR4" / "_UCHAR").
inline constexpr char kPanoRotationFile[] = "enGPUPanoRotation.cl";
inline constexpr char kProjCacheName[] = "VQGPU_PROJ.kernel";
inline constexpr char kMaskCacheName[] = "VQGPU_MASK.kernel";
inline constexpr char kPyramidCacheName[] = "VQGPU_PYR.kernel";
inline constexpr char kFillZeroCacheName[] = "VQGPU_F.kernel";
inline constexpr char kFormatConvertCacheName[] = "VQGPU_CV.kernel";
inline constexpr char kPanoRotateCacheName[] = "VQGPU_PANOROTATE.kernel";

// The video engines' own programs: the sphere cut of circular-fisheye frames, the view
// correction with the band coverage, and the YUV frame formats.
inline constexpr char kExpandFile[] = "enGPUExpand.cl";
inline constexpr char kNonBlockProjVcFile[] = "enGPUNonBlockProj_VC.cl";
inline constexpr char kFormatYuvFile[] = "enGPUFormatYUV.cl";
inline constexpr char kExpandCacheName[] = "VQGPU_AUXSPHERE.kernel";
inline constexpr char kProjVcCacheName[] = "VQGPU_PROJ_VC_IMG.kernel";
inline constexpr char kFormatYuvCacheName[] = "VQGPU_FORMAT.kernel";

}  // namespace VQ::Ocl
