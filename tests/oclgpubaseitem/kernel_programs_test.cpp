// The renderer's kernel programs on the device: each builds through the binary cache and holds
// the kernels its users create, and the records the host writes have the same layout on both
// sides.
#include "oclgpubaseitem/kernels/kernel_programs.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "kernel_test_support.h"
#include "render/records/crop_info.h"
#include "render/records/render_params.h"

namespace {

using VQ::Ocl::StripProgram;
using VQ::Test::Ocl::CaptureStdout;

// Describes one program and the kernels it must contain. With `strip` at 0 or above the program is
// chosen by number and `file` is null; with -1 it is loaded from `file`. `cacheName` is used in
// both cases, as an expected value for the first kind and as an input for the second.
struct ProgramCase {
  const char* name;
  int strip;         // a StripProgram, or -1 for an enciphered file
  const char* file;  // the enciphered file
  const char* cacheName;
  std::vector<const char*> kernels;
};
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

// The strip numbers are cast to StripProgram, so reordering that enumeration breaks the pairing
// with the cache names. Kernel names must match the program text letter for letter, including
// spellings such as "Gaussain". Some kernels, such as GaussianDownSampleMaskBlockWise_UCHAR, occur
// in two programs; different cache names keep the two binaries apart.
const ProgramCase kPrograms[] = {
    {"StripProjection", 0, nullptr, "VQGPU_BP.kernel",
     {"ProjBlockImage_UCHAR", "ProjBlockImage_USHORT"}},
    {"StripZeroFill", 1, nullptr, "VQGPU_BF.kernel",
     {"FillZero_UCHAR4", "FillZero_UCHAR", "FillZero_USHORT4", "FillZero_USHORT",
      "FillZero_SHORT4", "FillZero_INT4", "FillZero_FLOAT4", "FillZero_SHORT", "FillZero_INT"}},
    {"StripMaskReduce", 2, nullptr, "VQGPU_BGM.kernel",
     {"GaussianDownSampleMaskBlockWise_UCHAR", "GaussianDownSampleMaskBlockWise_USHORT"}},
    {"StripImageReduce", 3, nullptr, "VQGPU_BGI.kernel",
     {"GaussainDownSampleImageBlockWise_UCHAR", "GaussainDownSampleImageBlockWise_USHORT"}},
    {"StripLaplacian", 4, nullptr, "VQGPU_BAL.kernel",
     {"AddLaplacianLayerToPyramidBlockWise_UCHAR", "AddLaplacianLayerToPyramidBlockWise_USHORT"}},
    {"StripNormalise", 5, nullptr, "VQGPU_BPN.kernel",
     {"NormalizeAccumPyramidBlockWise_UCHAR", "NormalizeAccumPyramidBlockWise_USHORT"}},
    {"StripReconstruct", 6, nullptr, "VQGPU_BPR.kernel",
     {"ReconstructUpperLayerBlockWise_UCHAR", "ReconstructUpperLayerBlockWise_USHORT"}},
    {"NonBlockProj", -1, VQ::Ocl::kNonBlockProjFile, VQ::Ocl::kProjCacheName,
     {"ProjImage_UCHAR4", "ProjImage_USHORT4", "CreateVirtualZenith_Nadir_UCHAR4",
      "CreateVirtualZenith_Nadir_USHORT4", "FeatherBlendVZNtoPanorama_UCHAR4",
      "FeatherBlendVZNtoPanorama_USHORT4"}},
    {"NonBlockMask", -1, VQ::Ocl::kNonBlockMaskFile, VQ::Ocl::kMaskCacheName,
     {"ResizeMaskBL_UCHAR", "ResizeMaskBL_USHORT", "CropMask_UCHAR", "CropMask_USHORT",
      "UpdateMasks_UCHAR", "UpdateMasks_USHORT", "SplitProjMask_UCHAR",
      "SplitProjMask_USHORT"}},
    {"BlockPyramid", -1, VQ::Ocl::kBlockPyramidFile, VQ::Ocl::kPyramidCacheName,
     {"GaussianDownSampleMaskBlockWise_UCHAR", "GaussianDownSampleMaskBlockWise_USHORT",
      "GaussainDownSampleImageBlockWise_UCHAR4", "GaussainDownSampleImageBlockWise_USHORT4",
      "AddLaplacianLayerToPyramidBlockWise_UCHAR4", "AddLaplacianLayerToPyramidBlockWise_USHORT4",
      "AddGaussianLayerToPyramid_UCHAR4", "AddGaussianLayerToPyramid_USHORT4",
      "NormalizeAccumPyramidBlockWise_UCHAR4", "NormalizeAccumPyramidBlockWise_USHORT4",
      "ReconstructUpperLayerBlockWise_UCHAR4", "ReconstructUpperLayerBlockWise_USHORT4",
      "FeatherBlend_Accum_UCHAR4", "FeatherBlend_Accum_USHORT4", "FeatherBlend_Normalize_UCHAR4",
      "FeatherBlend_Normalize_USHORT4"}},
    {"FillZero", -1, VQ::Ocl::kFillZeroFile, VQ::Ocl::kFillZeroCacheName,
     {"FillZero_UCHAR", "FillZero_USHORT", "FillZero_UCHAR4", "FillZero_SHORT4",
      "FillZero_USHORT4", "FillZero_INT4", "FillZero_UINT4"}},
    {"FormatConvert", -1, VQ::Ocl::kFormatConvertFile, VQ::Ocl::kFormatConvertCacheName,
     {"RGB_A_2_RGBA_8bit", "RGB_A_2_RGBA_16bit", "RGBA_2_RGB_A_8bit", "RGBA_2_RGB_A_16bit"}},
    {"Expand", -1, VQ::Ocl::kExpandFile, VQ::Ocl::kExpandCacheName,
     {"CreateSphereImage_MASK_UCHAR4"}},
    {"NonBlockProjVc", -1, VQ::Ocl::kNonBlockProjVcFile, VQ::Ocl::kProjVcCacheName,
     {"viewCorrectImage2Pano_UCHAR4", "panoProjMask_UCHAR4"}},
    {"FormatYuv", -1, VQ::Ocl::kFormatYuvFile, VQ::Ocl::kFormatYuvCacheName,
     {"YUV_2_RGBA_8bit", "RGBA_2_YUV_8bit"}},
};

// KernelTest already brings the GoogleTest base class, so only the parameter interface is added.
// TestWithParam would bring that base in a second time.
class KernelPrograms : public VQ::Test::Ocl::KernelTest,
                       public ::testing::WithParamInterface<ProgramCase> {};

// A kernel of the program, created the way every wrapper creates its own.
class AnyKernel : public KernelWrapper {
 public:
  // Adds nothing to KernelWrapper but the choice of kernel by name, so one class can stand in for
  // the wrapper of any program in the table.
  AnyKernel(OCLGPUEnv* env, const unsigned char* binary, std::size_t size, const char* name)
      : KernelWrapper(env, 1, 8, binary, size, name, name) {}
};

TEST_P(KernelPrograms, BuildThroughTheCacheWithEveryKernel) {
  const ProgramCase& c = GetParam();
  // Both ways end in the same Program type, so the checks below do not depend on where the text
  // came from.
  const VQ::Test::Ocl::Program& p =
      c.strip >= 0 ? Strip(static_cast<StripProgram>(c.strip)) : Enciphered(c.file, c.cacheName);
  // Stops here when there is no binary, since each wrapper below is made from it.
  ASSERT_TRUE(p.binary());
  // Strip programs supply their own cache name, which has to agree with the table. For an
  // enciphered file the name was passed in above, so there is nothing to compare.
  if (c.strip >= 0) {
    EXPECT_STREQ(VQ::Ocl::StripProgramCacheName(static_cast<StripProgram>(c.strip)), c.cacheName);
  }
  EXPECT_NE(VQ::Ocl::CacheFilePath(device_.kernelCacheFolder, *env_, c.cacheName), "");
  for (const char* name : c.kernels) {
    // Each kernel gets a wrapper of its own from the shared binary, and it is gone before the next
    // one is made. A name that the program lacks shows up as a null kernel, and the message tells
    // which.
    AnyKernel k(env_.get(), p.binary(), p.size(), name);
    Built(k);
    EXPECT_TRUE(k.kernel()) << name;
  }
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(All, KernelPrograms, ::testing::ValuesIn(kPrograms),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(StripProgramTexts, CarryTheSpelledNamesAndConstants) {
  const std::string bal = VQ::Ocl::StripProgramText(StripProgram::kLaplacian);
  // These are searches in the source text, not checks of a value: writing the same number in
  // another form would fail.
  EXPECT_NE(bal.find("0.003922f"), std::string::npos) << "the 8-bit blend factor constant";
  const std::string bgi = VQ::Ocl::StripProgramText(StripProgram::kImageDownSample);
  // The unusual spelling is part of the interface, because the table above asks the built program
  // for a kernel of exactly this name.
  EXPECT_NE(bgi.find("GaussainDownSampleImageBlockWise_UCHAR"), std::string::npos);
  const std::string bp = VQ::Ocl::StripProgramText(StripProgram::kProjection);
  // The native_ functions of OpenCL trade precision for speed, and their accuracy is up to the
  // implementation. Replacing one with its ordinary counterpart could change the projected pixels,
  // so their presence is pinned.
  for (const char* fast : {"native_sqrt", "native_sin", "native_cos", "native_tan"})
    EXPECT_NE(bp.find(fast), std::string::npos) << fast;
  // Looks for the closing line of each record definition, which shows that the shared definitions
  // were joined into the program text. The search depends on this exact spacing.
  for (const char* record : {"} ROI;", "} CropInfo;", "} GPUProjectParams;"})
    EXPECT_NE(bp.find(record), std::string::npos) << record;
}

// The offsets of the device records, written by a kernel over the shared record definitions.
class RecordLayout : public VQ::Test::Ocl::KernelTest {};

TEST_F(RecordLayout, DeviceOffsetsAreTheHostOffsets) {
  // The kernel is compiled together with the shared record definitions, so the device compiler
  // itself reports its sizes and offsets. OFF takes the address of a field in a record laid over
  // `base` and subtracts the start of the buffer. The slot numbers of `out` must follow the order
  // of `want` below.
  const std::string text = VQ::Test::Ocl::FragmentText("shared/records.cl") + R"CL(
#define OFF(T, f) (int)((__global char*)&((__global T*)base)->f - (__global char*)base)
__kernel void Offsets(__global int* out, __global char* base) {
  out[0] = sizeof(GPUProjectParams);
  out[1] = OFF(GPUProjectParams, persp_mat);
  out[2] = OFF(GPUProjectParams, radial_coefs);
  out[3] = OFF(GPUProjectParams, radial_threshold);
  out[4] = OFF(GPUProjectParams, radial_Radius);
  out[5] = OFF(GPUProjectParams, shear_a);
  out[6] = OFF(GPUProjectParams, shift_x);
  out[7] = OFF(GPUProjectParams, yaw_rotate_pixels);
  out[8] = OFF(GPUProjectParams, scale_x);
  out[9] = OFF(GPUProjectParams, scale_y);
  out[10] = OFF(GPUProjectParams, cvt_flag);
  out[11] = OFF(GPUProjectParams, pano_type);
  out[12] = OFF(GPUProjectParams, img_type);
  out[13] = sizeof(CropInfo);
  out[14] = OFF(CropInfo, crop_offset_x);
  out[15] = sizeof(ROI);
  out[16] = OFF(ROI, bottom);
}
)CL";
  // A cache name of its own keeps this test program apart from the binaries of the renderer.
  const auto program = FromText(text, "VQTEST_RECORDS.kernel");
  ASSERT_TRUE(program->binary());
  AnyKernel k(env_.get(), program->binary(), program->size(), "Offsets");
  Built(k);
  // One slot for each result, 0 to 16. A further field needs a larger count here and in the
  // download, and an entry in `want`.
  auto out = Zeros<cl_int>(17);
  // The kernel only forms addresses in this buffer and never reads its contents, so zeros will do.
  auto base = Zeros<char>(256);
  // SetKernelArg takes the address of a handle, so the handles need variables of their own.
  cl_mem o = out.get(), b = base.get();
  ASSERT_EQ(VQ::Ocl::Cl().SetKernelArg(k.kernel(), 0, sizeof o, &o), CL_SUCCESS);
  ASSERT_EQ(VQ::Ocl::Cl().SetKernelArg(k.kernel(), 1, sizeof b, &b), CL_SUCCESS);
  // A single work item writes all the slots; more would only repeat the same writes.
  const size_t one = 1;
  ASSERT_EQ(VQ::Ocl::Cl().EnqueueNDRangeKernel(env_->GetCommandQueue(0), k.kernel(), 1, nullptr,
                                               &one, nullptr, 0, nullptr, nullptr),
            CL_SUCCESS);
  // Waits for the run to complete, so that the values read next are those the kernel wrote.
  Finish();
  const std::vector<cl_int> got = Download<cl_int>(out.get(), 17);
  // Entries pair with the slots by position, so the two sides may name a field differently, as
  // `persp_mat` and `matrix` do. A field added or moved on one side only shifts an offset and
  // fails here. The last two entries are plain numbers for ROI: 16 bytes in all with `bottom` at
  // 12, which leaves 4 bytes for it at the end.
  const std::vector<cl_int> want = {
      sizeof(GpuProjParams),
      offsetof(GpuProjParams, matrix),
      offsetof(GpuProjParams, radial),
      offsetof(GpuProjParams, radialLimit),
      offsetof(GpuProjParams, radialNorm),
      offsetof(GpuProjParams, reserved),
      offsetof(GpuProjParams, shiftX),
      offsetof(GpuProjParams, yawShift),
      offsetof(GpuProjParams, scaleX),
      offsetof(GpuProjParams, scaleY),
      offsetof(GpuProjParams, direction),
      offsetof(GpuProjParams, panoType),
      offsetof(GpuProjParams, imageType),
      sizeof(CropInfo),
      offsetof(CropInfo, left),
      16,
      12,
  };
  // Comparing whole vectors prints both lists on failure, so the first differing position points
  // to the field that moved.
  EXPECT_EQ(got, want);
}

}  // namespace
