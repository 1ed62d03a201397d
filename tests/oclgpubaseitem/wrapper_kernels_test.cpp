// The kernel wrappers against the device: the kernel each builds by depth or element type,
// the work sizes and derived arguments each hands to the runtime, the line a failed binding
// prints and the full rebinding of the next run. The video-engine wrappers run against a test
// program whose kernels have their signatures and report the arguments they received.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "kernel_test_support.h"
#include "oclgpubaseitem/wrappers/bilinear_kernels.h"
#include "oclgpubaseitem/wrappers/blend_kernels.h"
#include "oclgpubaseitem/wrappers/fill_zero_kernel.h"
#include "oclgpubaseitem/wrappers/mask_kernels.h"
#include "oclgpubaseitem/wrappers/projection_kernels.h"
#include "oclgpubaseitem/wrappers/pyramid_kernels.h"
#include "oclgpubaseitem/wrappers/video_kernels.h"
#include "oclgpubaseitem/wrappers/yuv_kernels.h"
#include "render/records/crop_info.h"
#include "render/records/render_params.h"
#include "tests/panocoordstrans/camera_fixtures.h"

namespace {

using VQ::Ocl::StripProgram;
using VQ::Test::Ocl::CaptureStdout;
using VQ::Test::Ocl::ClCallRecorder;
using VQ::Test::Ocl::KernelTest;
using VQ::Test::Ocl::Program;

// Kernels with the video engines' signatures. Each reports what it was given: the view
// correction and the sphere image write their scalar arguments, in order, as floats at the
// start of their last buffer; the projection mask marks rows min_J .. max_J of its mask.
constexpr char kVideoTestProgram[] = R"CL(
__kernel void viewCorrectImage2Pano_UCHAR4(
    __global const uchar4* restrict src, __global uchar4* des, __global float* des_mask,
    const int img_w, const int img_h, const int panorama_w, const int panorama_h,
    const float r0, const float r1, const float r2, const float r3, const float r4,
    const float r5, const float r6, const float r7, const float r8,
    const float h0, const float h1, const float h2, const float h3, const float h4,
    const float h5, const float h6, const float h7, const float h8,
    const int img_type, const float fov, const float a, const float b, const float c,
    const float r_t, const float shift_x, const float shift_y, const float u0, const float v0,
    const float R, const int min_J, const int max_J, const int min_I, const int max_I) {
  if (get_global_id(0) != 0 || get_global_id(1) != 0) return;
  const float v[37] = {img_w, img_h, panorama_w, panorama_h, r0, r1, r2, r3, r4, r5, r6, r7,
                       r8, h0, h1, h2, h3, h4, h5, h6, h7, h8, img_type, fov, a, b, c, r_t,
                       shift_x, shift_y, u0, v0, R, min_J, max_J, min_I, max_I};
  for (int k = 0; k < 37; ++k) des_mask[k] = v[k];
}

__kernel void panoProjMask_UCHAR4(const int min_J, const int max_J, const int pano_w,
                                  const int pano_h, __global uchar* des_mask) {
  const int i = get_global_id(0);
  const int j = min_J + (int)get_global_id(1);
  if (i >= pano_w || j > max_J || j >= pano_h) return;
  des_mask[j * pano_w + i] = 255;
}

#define SPHERE_TEST(NAME)                                                                  \
  __kernel void NAME(__global const uchar4* restrict src, __global float* dst,            \
                     const int src_w, const int src_h, const int dst_w, const int dst_h,  \
                     const int offset_x, const int offset_y, const float ratio_left,      \
                     const float ratio_right, const float ratio_up, const float ratio_dn) { \
    if (get_global_id(0) != 0 || get_global_id(1) != 0) return;                           \
    const float v[10] = {src_w, src_h, dst_w, dst_h, offset_x, offset_y,                  \
                         ratio_left, ratio_right, ratio_up, ratio_dn};                    \
    for (int k = 0; k < 10; ++k) dst[k] = v[k];                                           \
  }
SPHERE_TEST(CreateSphereImage_MASK_UCHAR4)
SPHERE_TEST(CreateSphereImage_USHORT4)
)CL";

// Where a wrapper's kernel comes from.
enum class Source {
  // From loads the programs on this row through Strip, by their StripProgram value.
  kProj, kZeroFill, kMaskDown, kImageDown, kLaplacian, kNormalize, kReconstruct,  // strip
  // These go through Enciphered by file and cache name, except kVideo, which is compiled from the
  // text above.
  kNonBlockProj, kNonBlockMask, kBlockPyramid, kFormatConvert, kFillZero, kVideo, kFormatYuv,
};

// Shared fixture of the tests below: it finds the program for a wrapper and owns the device
// buffers they pass around as plain handles.
class Wrappers : public KernelTest {
 public:
  // The buffers go before the base class tears down. Left to the destructor, they would outlive
  // KernelTest::TearDown, since a fixture is destroyed after it.
  void TearDown() override {
    buffers_.clear();
    KernelTest::TearDown();
  }

  const Program& From(Source s) {
    switch (s) {
      case Source::kProj: return Strip(StripProgram::kProjection);
      case Source::kZeroFill: return Strip(StripProgram::kZeroFill);
      case Source::kMaskDown: return Strip(StripProgram::kMaskDownSample);
      case Source::kImageDown: return Strip(StripProgram::kImageDownSample);
      case Source::kLaplacian: return Strip(StripProgram::kLaplacian);
      case Source::kNormalize: return Strip(StripProgram::kNormalize);
      case Source::kReconstruct: return Strip(StripProgram::kReconstruct);
      case Source::kNonBlockProj:
        return Enciphered(VQ::Ocl::kNonBlockProjFile, VQ::Ocl::kProjCacheName);
      case Source::kNonBlockMask:
        return Enciphered(VQ::Ocl::kNonBlockMaskFile, VQ::Ocl::kMaskCacheName);
      case Source::kBlockPyramid:
        return Enciphered(VQ::Ocl::kBlockPyramidFile, VQ::Ocl::kPyramidCacheName);
      case Source::kFormatConvert:
        return Enciphered(VQ::Ocl::kFormatConvertFile, VQ::Ocl::kFormatConvertCacheName);
      case Source::kFillZero:
        return Enciphered(VQ::Ocl::kFillZeroFile, VQ::Ocl::kFillZeroCacheName);
      case Source::kVideo:
        // The text is compiled at the first request and kept for the rest of the test, because
        // From hands out a reference that must stay valid while wrappers are built from it.
        if (!video_) video_ = FromText(kVideoTestProgram, "VQTEST_VIDEO.kernel");
        return *video_;
      case Source::kFormatYuv:
        return Enciphered(VQ::Ocl::kFormatYuvFile, VQ::Ocl::kFormatYuvCacheName);
    }
    return *video_;
  }

  // A zeroed device buffer large enough for every run here.
  cl_mem Buf() {
    buffers_.push_back(Zeros<unsigned char>(1 << 20));
    // The caller borrows the handle; buffers_ keeps the buffer alive until TearDown. Each call
    // makes a new buffer, so two arguments of one run do not share memory.
    return buffers_.back().get();
  }
  // A panorama-to-photo record that maps the panorama centre onto the photo centre.
  cl_mem Record() {
    buffers_.push_back(Upload(std::vector<GpuProjParams>{Identity()}));
    return buffers_.back().get();
  }
  cl_mem Crop(int w, int h) {
    buffers_.push_back(Upload(std::vector<CropInfo>{{w, h, w, h, 0, 0}}));
    return buffers_.back().get();
  }
  cl_mem Roi(int w, int h) {
    // The corners are inclusive: a 9 x 5 region is stored as 0, 0, 8, 4.
    buffers_.push_back(Upload(std::vector<int32_t>{0, 0, w - 1, h - 1}));
    return buffers_.back().get();
  }
  // Static, so that a run in the kRuns table can pass the record by value without going through
  // the fixture.
  static GpuProjParams Identity() { return VQ::Test::Ocl::StraightRecord(2); }
  // Points the wrapper at queue 0 without events.
  void Ready(KernelWrapper& w) {
    // Tests that call Run directly need this first, so that a run expected to fail does so for the
    // reason under test and not for want of a queue.
    w.SetCommandQueue(env_->GetCommandQueue(0));
    w.SetEvents(nullptr, 0, nullptr);
  }

 private:
  std::vector<VQ::Ocl::ClMem> buffers_;
  std::unique_ptr<Program> video_;
};

using Make = std::function<std::unique_ptr<KernelWrapper>(OCLGPUEnv*, int, const Program&)>;
// Turns a wrapper class into a Make function. It fits constructors taking environment, depth,
// binary and size; PanoProjMaskKernel takes no depth and has its own lambda in kRuns.
template <class W>
std::unique_ptr<KernelWrapper> MakeW(OCLGPUEnv* env, int depth, const Program& p) {
  return std::make_unique<W>(env, depth, p.binary(), p.size());
}

// ---- Kernel names by depth ----

struct NameCase {
  // Also becomes the last part of the test's name, so it must be unique within the table and made
  // of letters, digits and underscores.
  const char* name;
  Source source;
  Make make;
  // Expected at depth 8; k16 is expected at any other depth the test tries.
  const char* k8;
  const char* k16;
};
// GoogleTest finds this by argument lookup when it prints a parameter. Without it the struct would
// be shown as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// The strings are compared in full with KernelName(), and the kernel is then built from the
// program of the same row. A renamed kernel therefore needs its row changed too, down to spellings
// such as GaussainDownSample.
const NameCase kNames[] = {
    {"ProjBlockImage", Source::kProj, MakeW<ProjBlockImageKernel>, "ProjBlockImage_UCHAR",
     "ProjBlockImage_USHORT"},
    {"MaskDown", Source::kMaskDown, MakeW<GaussianDownSampleMaskBlockWiseKernel>,
     "GaussianDownSampleMaskBlockWise_UCHAR", "GaussianDownSampleMaskBlockWise_USHORT"},
    {"ImageDown", Source::kImageDown, MakeW<GaussianDownSampleImageBlockWiseKernel>,
     "GaussainDownSampleImageBlockWise_UCHAR", "GaussainDownSampleImageBlockWise_USHORT"},
    {"Laplacian", Source::kLaplacian, MakeW<AddLaplacianLayerToPyramidBlockWiseKernel>,
     "AddLaplacianLayerToPyramidBlockWise_UCHAR", "AddLaplacianLayerToPyramidBlockWise_USHORT"},
    {"Normalize", Source::kNormalize, MakeW<NormalizeAccumPyramidBlockWiseKernel>,
     "NormalizeAccumPyramidBlockWise_UCHAR", "NormalizeAccumPyramidBlockWise_USHORT"},
    {"Reconstruct", Source::kReconstruct, MakeW<ReconstructUpperLayerBlockWiseKernel>,
     "ReconstructUpperLayerBlockWise_UCHAR", "ReconstructUpperLayerBlockWise_USHORT"},
    {"RgbAToRgba", Source::kFormatConvert, MakeW<RGBAndAlphaToRGBAKernel>, "RGB_A_2_RGBA_8bit",
     "RGB_A_2_RGBA_16bit"},
    {"RgbaToRgbA", Source::kFormatConvert, MakeW<RGBAToRGBAndAlphaKernel>, "RGBA_2_RGB_A_8bit",
     "RGBA_2_RGB_A_16bit"},
    {"UpdateMasks", Source::kNonBlockMask, MakeW<UpdateMasksKernel>, "UpdateMasks_UCHAR",
     "UpdateMasks_USHORT"},
    {"ResizeMask", Source::kNonBlockMask, MakeW<ResizeMaskBLKernel>, "ResizeMaskBL_UCHAR",
     "ResizeMaskBL_USHORT"},
    {"CropMask", Source::kNonBlockMask, MakeW<CropMaskKernel>, "CropMask_UCHAR",
     "CropMask_USHORT"},
    {"ProjImage", Source::kNonBlockProj, MakeW<ProjImageKernel>, "ProjImage_UCHAR4",
     "ProjImage_USHORT4"},
    {"ImageDown4", Source::kBlockPyramid, MakeW<GaussianDownSampleImageBlockWiseKernel4>,
     "GaussainDownSampleImageBlockWise_UCHAR4", "GaussainDownSampleImageBlockWise_USHORT4"},
    {"Laplacian4", Source::kBlockPyramid, MakeW<AddLaplacianLayerToPyramidBlockWiseKernel4>,
     "AddLaplacianLayerToPyramidBlockWise_UCHAR4", "AddLaplacianLayerToPyramidBlockWise_USHORT4"},
    {"Gaussian4", Source::kBlockPyramid, MakeW<AddGaussianLayerToPyramidKernel>,
     "AddGaussianLayerToPyramid_UCHAR4", "AddGaussianLayerToPyramid_USHORT4"},
    {"Normalize4", Source::kBlockPyramid, MakeW<NormalizeAccumPyramidBlockWiseKernel4>,
     "NormalizeAccumPyramidBlockWise_UCHAR4", "NormalizeAccumPyramidBlockWise_USHORT4"},
    {"Reconstruct4", Source::kBlockPyramid, MakeW<ReconstructUpperLayerBlockWiseKernel4>,
     "ReconstructUpperLayerBlockWise_UCHAR4", "ReconstructUpperLayerBlockWise_USHORT4"},
    {"VirtualView", Source::kNonBlockProj, MakeW<CreateVirtualZenithNadirKernel>,
     "CreateVirtualZenith_Nadir_UCHAR4", "CreateVirtualZenith_Nadir_USHORT4"},
    {"ViewToPano", Source::kNonBlockProj, MakeW<FeatherBlendVZNtoPanoramaKernel>,
     "FeatherBlendVZNtoPanorama_UCHAR4", "FeatherBlendVZNtoPanorama_USHORT4"},
    {"FeatherAccum", Source::kBlockPyramid, MakeW<FeatherBlendAccumKernel>,
     "FeatherBlend_Accum_UCHAR4", "FeatherBlend_Accum_USHORT4"},
    {"FeatherNormalize", Source::kBlockPyramid, MakeW<FeatherBlendNormalizeKernel>,
     "FeatherBlend_Normalize_UCHAR4", "FeatherBlend_Normalize_USHORT4"},
};

// Wrappers already derives from the GoogleTest base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in that base a second time.
class WrapperNames : public Wrappers, public ::testing::WithParamInterface<NameCase> {};

TEST_P(WrapperNames, DepthEightBuildsTheEightBitKernelAnyOtherTheSixteenBit) {
  const NameCase& c = GetParam();
  // 12 is neither of the two named depths and must fall through to the 16-bit kernel, not be
  // refused as the YUV wrappers do.
  for (int depth : {8, 16, 12}) {
    auto w = c.make(env_.get(), depth, From(c.source));
    // The name is checked before Build, so it has to be settled by the constructor from the depth
    // alone.
    EXPECT_STREQ(w->KernelName(), depth == 8 ? c.k8 : c.k16) << "depth " << depth;
    Built(*w);
    EXPECT_TRUE(w->kernel()) << "depth " << depth;
    w->Release();
  }
}

INSTANTIATE_TEST_SUITE_P(All, WrapperNames, ::testing::ValuesIn(kNames),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- Element-type codes ----

// Counts program and kernel creations while it lives.
class CreationCounter {
 public:
  CreationCounter() {
    // The count is static and must start again at zero for each counter.
    count_ = 0;
    VQ::Ocl::ClApi api = VQ::Ocl::Cl();
    // The hooks below forward to this saved table. Counters must not be nested: a second one would
    // save the first one's hooks as the real calls, and a hook would then call itself without end.
    real_ = api;
    // The lambdas capture nothing, which lets them stand in for plain function pointers. That is
    // why the count and the saved table are static members.
    api.CreateProgramWithBinary = [](cl_context c, cl_uint n, const cl_device_id* d,
                                     const size_t* l, const unsigned char** b, cl_int* s,
                                     cl_int* e) {
      ++count_;
      return real_.CreateProgramWithBinary(c, n, d, l, b, s, e);
    };
    api.CreateKernel = [](cl_program p, const char* name, cl_int* e) {
      ++count_;
      return real_.CreateKernel(p, name, e);
    };
    // Installed last, once real_ is filled, since a hook may be called as soon as the table is in
    // place.
    scope_ = std::make_unique<VQ::Ocl::ScopedClApi>(api);
  }
  int count() const { return count_; }

 private:
  static inline int count_ = 0;
  static inline VQ::Ocl::ClApi real_;
  std::unique_ptr<VQ::Ocl::ScopedClApi> scope_;
};

struct TypeCase {
  int type;
  const char* scalar;  // null: no scalar kernel
  // Null when the code has no vector kernel either; building must then fail.
  const char* vector;
};

TEST_F(Wrappers, ZeroFillCodesPickTheirKernelsAndUnknownCodesTouchNoRuntime) {
  // Codes 8 and 16 have a kernel for both builds, codes 9, 10, 17 and 18 for the vector build
  // alone, and 12 and 0 for neither. Codes 10 and 16 share FillZero_USHORT4.
  const TypeCase cases[] = {
      {8, "FillZero_UCHAR", "FillZero_UCHAR4"}, {9, nullptr, "FillZero_SHORT4"},
      {10, nullptr, "FillZero_USHORT4"},        {16, "FillZero_USHORT", "FillZero_USHORT4"},
      {17, nullptr, "FillZero_INT4"},           {18, nullptr, "FillZero_UINT4"},
      {12, nullptr, nullptr},                   {0, nullptr, nullptr},
  };
  const Program& p = From(Source::kFillZero);
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.type);
    // False goes through Build and the scalar column, true through Build4 and the vector column.
    // Code 9 must therefore fail in the first pass and succeed in the second.
    for (bool vector : {false, true}) {
      const char* want = vector ? c.vector : c.scalar;
      FillZeroKernel k(env_.get(), c.type, p.binary(), p.size());
      // Created after the program is loaded and the wrapper constructed, so that it counts the
      // calls of the build alone.
      CreationCounter counter;
      bool built = false;
      const std::string out = CaptureStdout([&] { built = vector ? k.Build4() : k.Build(); });
      EXPECT_EQ(built, want != nullptr) << out;
      if (want) {
        EXPECT_STREQ(k.KernelName(), want);
      } else {
        // The build must turn the code down before it asks the runtime for anything. Failing
        // later, on a kernel name that does not exist, would leave a count above zero.
        EXPECT_EQ(counter.count(), 0) << "no OpenCL call for an unknown code";
        EXPECT_FALSE(k.kernel());
        // With a queue set, the -1 below comes from the missing kernel.
        Ready(k);
        EXPECT_EQ(k.Run(Buf(), 4), -1.0f) << "no kernel, no run";
      }
      k.Release();
    }
  }
}

TEST_F(Wrappers, SphereImageCodesPickTheirKernels) {
  const Program& p = From(Source::kVideo);
  // This wrapper is built through Build alone, so the scalar column stays null and the vector
  // column holds the expected name. Code 10 is refused here although FillZeroKernel accepts it.
  const TypeCase cases[] = {{8, nullptr, "CreateSphereImage_MASK_UCHAR4"},
                            {16, nullptr, "CreateSphereImage_USHORT4"},
                            {10, nullptr, nullptr},
                            {9, nullptr, nullptr}};
  for (const TypeCase& c : cases) {
    CreateSphereImageKernel k(env_.get(), c.type, p.binary(), p.size());
    CreationCounter counter;
    bool built = false;
    CaptureStdout([&] { built = k.Build(); });
    EXPECT_EQ(built, c.vector != nullptr) << c.type;
    if (c.vector) {
      EXPECT_STREQ(k.KernelName(), c.vector);
    } else {
      EXPECT_EQ(counter.count(), 0) << c.type;
    }
    k.Release();
  }
}

// ---- One run each: work sizes, derived arguments, failed binding, rebinding ----

using RunFn = std::function<float(KernelWrapper&, Wrappers&)>;

// One wrapper run. The test performs it twice, first with one argument made to fail and then in
// full, so run must be repeatable on the same wrapper.
struct RunCase {
  const char* name;
  Source source;
  Make make;
  // Gets the base class and the fixture. It casts the wrapper to the class that make created and
  // takes its buffers from the fixture.
  RunFn run;
  std::vector<size_t> global;        // the work size the run enqueues
  std::string failLine;              // printed when argument `failIndex` fails to bind
  std::function<void(const ClCallRecorder&)> bound;  // derived values bound, when checked
  // With the default, arguments 0 to 2 are bound and the fourth fails. A row that changes this
  // index must change failLine with it, as the line names the failing argument.
  int failIndex = 3;
  // FillZeroKernel has two builds, so its rows state which one they mean.
  std::function<bool(KernelWrapper&)> build = nullptr;  // Build when not given
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// Adapts a lambda written for a concrete wrapper to RunFn. The cast is unchecked, so W must be the
// very class the row's make function creates.
template <class W, class F>
RunFn As(F f) {
  return [f](KernelWrapper& w, Wrappers& t) { return f(static_cast<W&>(w), t); };
}

// Adds short names for the buffer helpers, which keep the rows of the table readable.
class WrapperRuns : public Wrappers, public ::testing::WithParamInterface<RunCase> {
 public:
  cl_mem B() { return Buf(); }
  cl_mem Rec() { return Record(); }
  cl_mem CropOf(int w, int h) { return Crop(w, h); }
  cl_mem RoiOf(int w, int h) { return Roi(w, h); }
};

// The runs need the buffer helpers of the fixture; they reach it through this cast.
WrapperRuns& Fx(Wrappers& w) { return static_cast<WrapperRuns&>(w); }

// A function-local static: it is built at the first run that needs it, not while the table is
// initialised, and the reference stays valid afterwards.
const ImageParams& Photo() {
  static const ImageParams p = VQ::Test::MakePhoto(2, 16, 16, 90.0, 0, 0, 0);
  return p;
}

// The sizes are chosen to show the rounding. A side of 17 becomes 32 where the wrapper rounds up
// to 16 and stays 17 where it runs exactly; a side that is already a multiple of 16 would hide the
// difference.
const RunCase kRuns[] = {
    {"FillZeroRoundsToEight", Source::kFillZero, MakeW<FillZeroKernel>,
     [](KernelWrapper& w, Wrappers& t) {
       auto& k = static_cast<FillZeroKernel&>(w);
       // 13 elements round up to the next multiple of 8, which is 16.
       return k.Run(Fx(t).B(), 13);
     },
     {16}, "set param item num error!\n", nullptr, 1,
     [](KernelWrapper& w) { return static_cast<FillZeroKernel&>(w).Build4(); }},
    {"FillZeroExact", Source::kZeroFill, MakeW<FillZeroKernel>,
     [](KernelWrapper& w, Wrappers& t) {
       // The exact run keeps 13 items. Its first argument is made to fail, which has a message of
       // its own.
       return static_cast<FillZeroKernel&>(w).RunExact(Fx(t).B(), 13);
     },
     {13}, "set param buffer error!\n", nullptr, 0,
     [](KernelWrapper& w) { return static_cast<FillZeroKernel&>(w).Build(); }},
    {"ProjBlockImage", Source::kProj, MakeW<ProjBlockImageKernel>,
     As<ProjBlockImageKernel>([](ProjBlockImageKernel& k, Wrappers& t) {
       auto& r = Fx(t);
       return k.Run(r.B(), r.B(), r.B(), r.B(), r.Rec(), r.CropOf(9, 5), r.RoiOf(9, 5), Photo(), 0,
                    0, 9, 5, 9, 5, 0, 1.0f, 1.0f, 1.0f);
     }),
     {9, 5}, "set param blk des mask mem error!\n",
     [](const ClCallRecorder& rec) {
       EXPECT_EQ(rec.Arg<cl_float>(6), 4.0f) << "the CPU projection's centre, (9 - 1) / 2";
       EXPECT_EQ(rec.Arg<cl_float>(7), 2.0f);
       EXPECT_EQ(rec.Arg<cl_int>(18), 0);
     }},
    {"MaskDownRounds16", Source::kMaskDown, MakeW<GaussianDownSampleMaskBlockWiseKernel>,
     As<GaussianDownSampleMaskBlockWiseKernel>([](auto& k, Wrappers& t) {
       // The work size follows the 17 x 1 target and not the 34 x 2 source, which would give 48 x
       // 16. The final true must arrive as a 32-bit integer, since an OpenCL kernel cannot take a
       // bool argument.
       return k.Run(Fx(t).B(), Fx(t).B(), 34, 2, 17, 1, 34, 17, 0, 0, true);
     }),
     {32, 16}, "set param src_h error!\n",
     [](const ClCallRecorder& rec) { EXPECT_EQ(rec.Arg<cl_int>(10), 1) << "wrap as 32 bits"; }},
    {"ImageDownExact", Source::kImageDown, MakeW<GaussianDownSampleImageBlockWiseKernel>,
     As<GaussianDownSampleImageBlockWiseKernel>([](auto& k, Wrappers& t) {
       auto& r = Fx(t);
       // The same sizes as in the mask case above, but enqueued without rounding.
       return k.Run(r.B(), r.B(), r.B(), r.B(), 34, 2, 17, 1, 34, 17, 0, 0, false);
     }),
     {17, 1}, "set param des mask error!\n", nullptr},
    {"LaplacianExact", Source::kLaplacian, MakeW<AddLaplacianLayerToPyramidBlockWiseKernel>,
     As<AddLaplacianLayerToPyramidBlockWiseKernel>([](auto& k, Wrappers& t) {
       auto& r = Fx(t);
       // The step goes from a 9 x 3 layer to a 17 x 5 one, and the work size is that of the
       // larger.
       return k.Run(r.B(), r.B(), r.B(), r.B(), r.B(), 9, 3, 17, 5, 9, 17, 17, 0, 0, false);
     }),
     {17, 5}, "set param pyr weight error!\n", nullptr},
    {"NormalizeExact", Source::kNormalize, MakeW<NormalizeAccumPyramidBlockWiseKernel>,
     As<NormalizeAccumPyramidBlockWiseKernel>(
         [](auto& k, Wrappers& t) { return k.Run(Fx(t).B(), Fx(t).B(), 17, 3, 17); }),
     {17, 3}, "set param des_h error!\n", nullptr},
    {"ReconstructExact", Source::kReconstruct, MakeW<ReconstructUpperLayerBlockWiseKernel>,
     As<ReconstructUpperLayerBlockWiseKernel>([](auto& k, Wrappers& t) {
       auto& r = Fx(t);
       return k.Run(r.B(), r.B(), r.B(), r.B(), 9, 3, 17, 5, 9, 17, 17, 0, 0, 0, false);
     }),
     {17, 5}, "set param recons_mask error!\n", nullptr},
    {"RgbAToRgba", Source::kFormatConvert, MakeW<RGBAndAlphaToRGBAKernel>,
     As<RGBAndAlphaToRGBAKernel>(
         [](auto& k, Wrappers& t) { return k.Run(Fx(t).B(), Fx(t).B(), Fx(t).B(), 7, 3); }),
     {7, 3}, "set param m_src_mask_w error!\n", nullptr},
    {"UpdateMasksRounds16", Source::kNonBlockMask, MakeW<UpdateMasksKernel>,
     As<UpdateMasksKernel>(
         [](auto& k, Wrappers& t) { return k.Run(Fx(t).B(), Fx(t).B(), Fx(t).B(), 17, 1); }),
     {32, 16}, "set param m_img_w error!\n", nullptr},
    {"ResizeMaskRatios", Source::kNonBlockMask, MakeW<ResizeMaskBLKernel>,
     As<ResizeMaskBLKernel>(
         [](auto& k, Wrappers& t) { return k.Run(Fx(t).B(), Fx(t).B(), 9, 5, 3, 1); }),
     {16, 16}, "set param m_src_mask_h error!\n",
     [](const ClCallRecorder& rec) {
       // Column 2, the last of the three, thus samples 2 * 4 = 8, the last of the nine source
       // columns.
       EXPECT_EQ(rec.Arg<cl_float>(6), 4.0f) << "(9 - 1) / (3 - 1): corners onto corners";
       // The row formula would divide (5 - 1) by (1 - 1) here, so a side of 1 needs its own case
       // and gets the ratio 0.
       EXPECT_EQ(rec.Arg<cl_float>(7), 0.0f) << "a side of 1 samples row 0";
     }},
    {"CropMaskRounds16", Source::kNonBlockMask, MakeW<CropMaskKernel>,
     As<CropMaskKernel>(
         [](auto& k, Wrappers& t) { return k.Run(Fx(t).B(), Fx(t).B(), 40, 30, 3, 4, 17, 20); }),
     {32, 32}, "set param m_src_mask_h error!\n", nullptr},
    {"ProjImageRounds16", Source::kNonBlockProj, MakeW<ProjImageKernel>,
     As<ProjImageKernel>([](auto& k, Wrappers& t) {
       auto& r = Fx(t);
       return k.Run(r.B(), r.B(), Wrappers::Identity(), Photo(), 0, 0, 17, 3, 0, 0, 17, 3, 17, 3,
                    0, 1.0f, 1.0f, 1.0f, 99, r.B());
     }),
     {32, 16}, "set param pano_center_y error!\n",
     [](const ClCallRecorder& rec) {
       EXPECT_EQ(rec.Arg<cl_float>(11), 100.0f) << "fcoefs from the record";
       EXPECT_EQ(rec.Arg<cl_int>(42), 1) << "the mask is always written";
     }},
    {"GaussianLayerRounds16", Source::kBlockPyramid, MakeW<AddGaussianLayerToPyramidKernel>,
     As<AddGaussianLayerToPyramidKernel>([](auto& k, Wrappers& t) {
       return k.Run(Fx(t).B(), Fx(t).B(), Fx(t).B(), 17, 1, 17, 17);
     }),
     {32, 16}, "set param m_img_w error!\n", nullptr},
    {"Laplacian4TopsZero", Source::kBlockPyramid, MakeW<AddLaplacianLayerToPyramidBlockWiseKernel4>,
     As<AddLaplacianLayerToPyramidBlockWiseKernel4>([](auto& k, Wrappers& t) {
       auto& r = Fx(t);
       // The 7 and 8 are passed so that the zeros bound in their place, checked below, cannot be
       // the caller's own values.
       return k.Run(r.B(), r.B(), r.B(), r.B(), 9, 3, 17, 5, 9, 17, 17, 7, 8, true);
     }),
     {32, 16}, "set param pyr img error!\n",
     [](const ClCallRecorder& rec) {
       EXPECT_EQ(rec.Arg<cl_uint>(11), 0u);
       EXPECT_EQ(rec.Arg<cl_uint>(12), 0u);
     }},
    {"VirtualViewCentres", Source::kNonBlockProj, MakeW<CreateVirtualZenithNadirKernel>,
     As<CreateVirtualZenithNadirKernel>([](auto& k, Wrappers& t) {
       auto& r = Fx(t);
       return k.Run(r.B(), r.B(), r.B(), r.B(), r.B(), r.B(), r.Rec(), 33, 21, 64, 32);
     }),
     {33, 21}, "set param m_vzn_mask_mem error!\n",
     [](const ClCallRecorder& rec) {
       EXPECT_EQ(rec.Arg<cl_float>(7), 16.0f);
       EXPECT_EQ(rec.Arg<cl_float>(8), 10.0f);
       // The panorama centre follows another rule than the view centre above it: (64 - 1) / 2
       // would give 31.5, while the view's (33 - 1) / 2 is 16.
       EXPECT_EQ(rec.Arg<cl_float>(9), 32.0f) << "(64 + 1) / 2 - 0.5";
       EXPECT_EQ(rec.Arg<cl_float>(10), 16.0f);
     }},
    {"NadirRows", Source::kNonBlockProj, MakeW<FeatherBlendVZNtoPanoramaKernel>,
     As<FeatherBlendVZNtoPanoramaKernel>([](auto& k, Wrappers& t) {
       // The 100 and 20 add up to a band of 120 rows. A final 0 puts it at the bottom of the
       // panorama and a final 1, in the next row of the table, at the top.
       return k.Run(Fx(t).B(), Fx(t).B(), Fx(t).Rec(), 32, 32, 64, 1000, 100, 20, 0);
     }),
     {64, 120}, "set param img_center_x error!\n",
     [](const ClCallRecorder& rec) {
       EXPECT_EQ(rec.Arg<cl_int>(13), 120) << "valid_h";
       // The band starts at 1000 - 120 = 880. The end bound next is 1000, one past the last row,
       // 999.
       EXPECT_EQ(rec.Arg<cl_int>(14), 880);
       EXPECT_EQ(rec.Arg<cl_int>(15), 1000);
     }},
    {"ZenithRows", Source::kNonBlockProj, MakeW<FeatherBlendVZNtoPanoramaKernel>,
     As<FeatherBlendVZNtoPanoramaKernel>([](auto& k, Wrappers& t) {
       return k.Run(Fx(t).B(), Fx(t).B(), Fx(t).Rec(), 32, 32, 64, 1000, 100, 20, 1);
     }),
     {64, 120}, "set param img_center_x error!\n",
     [](const ClCallRecorder& rec) {
       // At the top the same 120 rows run from 0 up to, but not including, 120.
       EXPECT_EQ(rec.Arg<cl_int>(14), 0);
       EXPECT_EQ(rec.Arg<cl_int>(15), 120);
     }},
    {"FeatherAccumClamps", Source::kBlockPyramid, MakeW<FeatherBlendAccumKernel>,
     As<FeatherBlendAccumKernel>([](auto& k, Wrappers& t) {
       // The rectangle reaches to column 50 and row 9 of a 40 x 6 image. The work size shows the
       // clamp as well: columns 2 to 50 are 49 and would round up to 64, not 48.
       return k.Run(Fx(t).B(), Fx(t).B(), Fx(t).B(), 40, 6, 2, 1, 50, 9);
     }),
     {48, 16}, "set param m_img_w error!\n",
     [](const ClCallRecorder& rec) {
       EXPECT_EQ(rec.Arg<cl_int>(7), 39) << "r clamped to w - 1";
       EXPECT_EQ(rec.Arg<cl_int>(8), 5) << "b clamped to h - 1";
     }},
    {"FeatherNormalizeFromOrigin", Source::kBlockPyramid, MakeW<FeatherBlendNormalizeKernel>,
     As<FeatherBlendNormalizeKernel>([](auto& k, Wrappers& t) {
       // Columns 0 to 16 are 17 and round up to 32. Counted from l = 3 they would be 14 and give
       // 16, so the work size also shows that the run starts at the origin.
       return k.Run(Fx(t).B(), Fx(t).B(), 40, 6, 3, 2, 16, 9);
     }),
     {32, 16}, "set param m_img_w error!\n",
     [](const ClCallRecorder& rec) {
       EXPECT_EQ(rec.Arg<cl_int>(4), 0) << "l is not used";
       EXPECT_EQ(rec.Arg<cl_int>(5), 0);
       EXPECT_EQ(rec.Arg<cl_int>(7), 5);
     }},
    {"PanoProjMask", Source::kVideo,
     [](OCLGPUEnv* e, int, const Program& p) -> std::unique_ptr<KernelWrapper> {
       return std::make_unique<PanoProjMaskKernel>(e, p.binary(), p.size());
     },
     As<PanoProjMaskKernel>(
         [](auto& k, Wrappers& t) { return k.Run(10, 26, 40, 30, Fx(t).B()); }),
     {48, 32}, "set param pano_h error!\n", nullptr},
    {"SphereImage", Source::kVideo,
     [](OCLGPUEnv* e, int, const Program& p) -> std::unique_ptr<KernelWrapper> {
       return std::make_unique<CreateSphereImageKernel>(e, 8, p.binary(), p.size());
     },
     As<CreateSphereImageKernel>([](auto& k, Wrappers& t) {
       // The 17 x 33 target sets the work size, 32 x 48, and not the 10 x 10 source.
       return k.Run(Fx(t).B(), Fx(t).B(), 10, 10, 17, 33, 0, 0, 0.1f, 0.2f, 0.3f, 0.4f);
     }),
     {32, 48}, "set param m_src_h error!\n", nullptr},
    {"YuvToRgbaSource", Source::kFormatYuv, MakeW<YUVToRGBAKernel>,
     As<YUVToRGBAKernel>([](auto& k, Wrappers& t) { return k.Run(Fx(t).B(), Fx(t).B(), 34, 6); }),
     {48, 16}, "set param src_yuv error!\n", nullptr, 0},
    {"YuvToRgbaDestination", Source::kFormatYuv, MakeW<YUVToRGBAKernel>,
     As<YUVToRGBAKernel>([](auto& k, Wrappers& t) { return k.Run(Fx(t).B(), Fx(t).B(), 34, 6); }),
     {48, 16}, "set param dst_rgba error!\n", nullptr, 1},
    {"RgbaToYuvDestination", Source::kFormatYuv, MakeW<RGBAToYUVKernel>,
     As<RGBAToYUVKernel>([](auto& k, Wrappers& t) { return k.Run(Fx(t).B(), Fx(t).B(), 34, 6); }),
     {48, 16}, "set param dst_yuv error!\n",
     [](const ClCallRecorder& rec) {
       // Width and height are bound as they were passed, 34 and 6; the rounding to 48 x 16
       // concerns the work size alone.
       EXPECT_EQ(rec.Arg<cl_uint>(2), 34u);
       EXPECT_EQ(rec.Arg<cl_uint>(3), 6u);
     },
     1},
    {"RgbaToYuvHeight", Source::kFormatYuv, MakeW<RGBAToYUVKernel>,
     As<RGBAToYUVKernel>([](auto& k, Wrappers& t) { return k.Run(Fx(t).B(), Fx(t).B(), 34, 6); }),
     {48, 16}, "set param img_h error!\n", nullptr},
};

TEST_P(WrapperRuns, EnqueueTheirWorkSizeAndRebindAfterAFailedBinding) {
  const RunCase& c = GetParam();
  // The runs use depth 8 throughout. The other depths are covered by the name tests, and a few
  // tests below run at 16 bits too.
  auto w = c.make(env_.get(), 8, From(c.source));
  std::string out;
  bool built = false;
  out = CaptureStdout([&] { built = c.build ? c.build(*w) : w->Build(); });
  ASSERT_TRUE(built) << out;
  // The queue is set once and serves both runs, as the failed one must leave the wrapper usable.
  Ready(*w);

  ClCallRecorder rec;
  {
    // One argument fails: its line, nothing after it bound, nothing enqueued.
    rec.failIndex = c.failIndex;
    const std::uint64_t runs = OCLGPUBaseItem::EnqueueCount();
    // Starts at the value a successful run returns, so the check for -1 cannot pass by default.
    // The second run starts at -1 for the same reason.
    float result = 0.0f;
    out = CaptureStdout([&] { result = c.run(*w, *this); });
    EXPECT_EQ(result, -1.0f);
    EXPECT_EQ(out, c.failLine);
    EXPECT_EQ(OCLGPUBaseItem::EnqueueCount(), runs);
    EXPECT_TRUE(rec.enqueues.empty());
    // The recorder keeps the bindings made before the failing one. With index 3 these are
    // arguments 0, 1 and 2, and a wrapper that carried on past the failure would add more.
    ASSERT_EQ(rec.args.size(), size_t(c.failIndex));
    // The next run uses the same recorder and must succeed, so this has to lift the failure as
    // well as drop the recorded calls.
    rec.Clear();
  }

  // The next run binds every argument of the kernel again and enqueues its work size.
  const std::uint64_t runs = OCLGPUBaseItem::EnqueueCount();
  float result = -1.0f;
  out = CaptureStdout([&] { result = c.run(*w, *this); });
  ASSERT_EQ(result, 0.0f) << out;
  // The run has only been enqueued so far; the device must be done with it before the kernel is
  // released and the buffers go.
  Finish();
  EXPECT_EQ(OCLGPUBaseItem::EnqueueCount(), runs + 1);
  ASSERT_EQ(rec.enqueues.size(), 1u);
  EXPECT_EQ(rec.enqueues[0], c.global);
  EXPECT_EQ(w->globalWorkSize(), c.global);
  // The argument count comes from the kernel itself, so a wrapper that misses an argument is
  // caught even when the table knows nothing about it.
  cl_uint argCount = 0;
  ASSERT_EQ(clGetKernelInfo(w->kernel(), CL_KERNEL_NUM_ARGS, sizeof argCount, &argCount, nullptr),
            CL_SUCCESS);
  std::set<cl_uint> indices;
  for (const auto& a : rec.args) indices.insert(a.index);
  // The three checks together prove that each index is bound exactly once. For a kernel with four
  // arguments that means four bindings, four distinct indices and 3 as the largest. A wrapper that
  // resumed at the argument that failed before would fall short here.
  EXPECT_EQ(rec.args.size(), argCount);
  EXPECT_EQ(indices.size(), argCount);
  // An empty set has no last element to read, and the counts above do not stop the test when they
  // fail.
  if (!indices.empty()) {
    EXPECT_EQ(*indices.rbegin(), argCount - 1);
  }
  // Looks at the values of the full run, since those of the failed one were cleared.
  if (c.bound) c.bound(rec);
  w->Release();
}

INSTANTIATE_TEST_SUITE_P(All, WrapperRuns, ::testing::ValuesIn(kRuns),
                         [](const auto& i) { return std::string(i.param.name); });

// UpdateMasksKernel notices the missing kernel while binding and prints the line of its first
// argument. The YUV wrappers stay silent in the same situation, so the two behaviours are tested
// apart.
TEST_F(Wrappers, ARunWithoutAKernelReturnsMinusOneAndBindsNothing) {
  const Program& p = From(Source::kNonBlockMask);
  UpdateMasksKernel k(env_.get(), 8, p.binary(), p.size());
  Ready(k);
  ClCallRecorder rec;
  float result = 0.0f;
  const cl_mem a = Buf(), b = Buf(), c = Buf();
  const std::string out = CaptureStdout([&] { result = k.Run(a, b, c, 4, 4); });
  EXPECT_EQ(result, -1.0f);
  EXPECT_EQ(out, "set param m_proj_mask error!\n") << "the first argument finds no kernel";
  EXPECT_TRUE(rec.args.empty());
  EXPECT_TRUE(rec.enqueues.empty());
}

// The coverage split of the layer blend, at both depths: the fourth channel of every pixel of
// a w x h image lands in the mask, nothing beyond w x h is written, the work size rounds up to
// 16, and a failed binding names its argument.
TEST_F(Wrappers, SplitProjMaskTakesTheFourthChannelAtBothDepths) {
  const Program& p = From(Source::kNonBlockMask);
  // Neither side is a multiple of 16, so the 32 x 16 items include some beyond both edges.
  const int w = 21, h = 5;
  for (int depth : {8, 16}) {
    SCOPED_TRACE(depth);
    SplitProjMaskKernel k(env_.get(), depth, p.binary(), p.size());
    EXPECT_STREQ(k.KernelName(), depth == 8 ? "SplitProjMask_UCHAR" : "SplitProjMask_USHORT");
    Built(k);
    // The argument passes the element type: T is the byte or the 16-bit type the kernel of this
    // depth works on.
    auto check = [&](auto zero) {
      using T = decltype(zero);
      std::vector<T> rgba(w * h * 4);
      // The values stay below 250 and so fit both depths. Pixel 1 gets 149, 186, 223 and 10, so
      // taking a neighbouring channel for the fourth would show.
      for (int o = 0; o < w * h * 4; ++o) rgba[o] = T((o * 37 + o / 4) % 250);
      auto src = Upload(rgba);
      // One extra row filled with 7 follows the mask. An item at column 21 of row 4 would write to
      // index 4 * 21 + 21 = 105, the first element of that row.
      auto des = Upload(std::vector<T>(w * (h + 1), T(7)));
      RunOnce(k, [&] { return k.Run(src.get(), des.get(), w, h); });
      const std::vector<T> got = Download<T>(des.get(), w * (h + 1));
      for (int o = 0; o < w * h; ++o) ASSERT_EQ(got[o], rgba[o * 4 + 3]) << o;
      for (int o = w * h; o < w * (h + 1); ++o) ASSERT_EQ(got[o], T(7)) << o;
    };
    if (depth == 8)
      check(cl_uchar{});
    else
      check(cl_ushort{});
    EXPECT_EQ(k.globalWorkSize(), (std::vector<size_t>{32, 16}));
  }
  SplitProjMaskKernel k(env_.get(), 8, p.binary(), p.size());
  Built(k);
  Ready(k);
  const cl_mem a = Buf(), b = Buf();
  // Takes the four arguments in turn, so names below must list them in binding order.
  for (int failIndex = 0; failIndex < 4; ++failIndex) {
    // A new recorder for each index, so the enqueues checked below belong to this run alone.
    ClCallRecorder rec;
    rec.failIndex = failIndex;
    float result = 0.0f;
    const std::string out = CaptureStdout([&] { result = k.Run(a, b, w, h); });
    EXPECT_EQ(result, -1.0f);
    const char* names[] = {"m_src_mask", "m_des_mask", "m_src_mask_w", "m_src_mask_h"};
    EXPECT_EQ(out, std::string("set param ") + names[failIndex] + " error!\n");
    EXPECT_TRUE(rec.enqueues.empty());
  }
}

// ---- Video wrappers against the signature program ----

TEST_F(Wrappers, ViewCorrectionBindsItsFortyArgumentsInOrder) {
  // The test program declares the 40 arguments in the order expected here and reports the 37
  // scalars; the first three are buffers.
  const Program& p = From(Source::kVideo);
  ViewCorrectImage2PanoKernel k(env_.get(), p.binary(), p.size());
  Built(k);
  ViewCorrectParams v;
  v.img_w = 640;
  v.img_h = 480;
  v.panorama_w = 70;
  v.panorama_h = 35;
  for (int i = 0; i < 9; ++i) {
    // The two matrices get distinct values, 0.25 to 2.25 and -0.5 to -4.5, so swapped elements or
    // swapped matrices change the report.
    v.Rmat[i] = 0.25f * float(i + 1);
    v.Hmat[i] = -0.5f * float(i + 1);
  }
  v.img_type = 3;
  v.fov = 1.25f;
  v.a = 0.01f;
  v.b = 0.02f;
  v.c = 0.03f;
  v.r_t = 1.5f;
  v.shift_x = 2.5f;
  v.shift_y = -3.5f;
  v.u0 = 320.5f;
  v.v0 = 240.5f;
  v.R = 200.0f;
  v.VC_proj_min_J = 4;
  v.VC_proj_max_J = 20;
  v.VC_proj_min_I = 1;
  v.VC_proj_max_I = 69;
  // Stands in the place of the mask: the test kernel writes its 37 floats there, so it needs more
  // room than a mask of bytes would suggest.
  auto report = Zeros<float>(64);
  auto src = Zeros<cl_uchar4>(16), des = Zeros<cl_uchar4>(16);
  RunOnce(k, [&] { return k.Run(src.get(), des.get(), report.get(), v); });
  EXPECT_EQ(k.globalWorkSize(), (std::vector<size_t>{80, 32})) << "70 x (20 - 4 + 1), by 16";
  // Built in the order of the array v in the test program. Changing one means changing the other.
  std::vector<float> want = {640, 480, 70, 35};
  for (float r : v.Rmat) want.push_back(r);
  for (float h : v.Hmat) want.push_back(h);
  want.insert(want.end(), {3, v.fov, v.a, v.b, v.c, v.r_t, v.shift_x, v.shift_y, v.u0, v.v0,
                           v.R, 4, 20, 1, 69});
  // Exact equality holds because the floats pass through the kernel unchanged and the integers are
  // small enough for a float to hold exactly.
  const std::vector<float> got = Download<float>(report.get(), want.size());
  EXPECT_EQ(got, want);

  // The two-blank messages of b .. shift_y, and the shared ones of the matrices.
  const struct {
    cl_uint index;
    const char* line;
  } failures[] = {{7, "set param Rmat error!\n"},  {24, "set param Hmat error!\n"},
                  {28, "set param b  error!\n"},   {31, "set param shift_x  error!\n"},
                  {39, "set param VC_proj_max_I error!\n"}};
  for (const auto& f : failures) {
    ClCallRecorder rec;
    rec.failIndex = static_cast<int>(f.index);
    float result = 0.0f;
    const std::string out =
        CaptureStdout([&] { result = k.Run(src.get(), des.get(), report.get(), v); });
    EXPECT_EQ(result, -1.0f);
    EXPECT_EQ(out, f.line) << f.index;
    EXPECT_TRUE(rec.enqueues.empty());
  }
}

TEST_F(Wrappers, ProjectionMaskMarksItsRowsOnly) {
  const Program& p = From(Source::kVideo);
  PanoProjMaskKernel k(env_.get(), p.binary(), p.size());
  Built(k);
  const int w = 21, h = 12, minJ = 3, maxJ = 7;
  auto mask = Zeros<cl_uchar>(w * h);
  RunOnce(k, [&] { return k.Run(minJ, maxJ, w, h, mask.get()); });
  // Rows 3 to 7 are five and round up to 16, and 21 columns round up to 32. Items past the band or
  // the width have to return without writing.
  EXPECT_EQ(k.globalWorkSize(), (std::vector<size_t>{32, 16}));
  const std::vector<cl_uchar> got = Download<cl_uchar>(mask.get(), w * h);
  // Column 5 stands for its row. It lies inside the width, so it shows which rows were marked but
  // not what happens at the right edge.
  for (int y = 0; y < h; ++y)
    EXPECT_EQ(int(got[y * w + 5]), y >= minJ && y <= maxJ ? 255 : 0) << "row " << y;
}

TEST_F(Wrappers, SphereImageBindsItsScalarsInOrder) {
  const Program& p = From(Source::kVideo);
  for (int type : {8, 16}) {
    CreateSphereImageKernel k(env_.get(), type, p.binary(), p.size());
    Built(k);
    auto src = Zeros<cl_uchar4>(4);
    // Takes the place of the target image. The test kernel writes its ten scalars there as floats.
    auto report = Zeros<float>(16);
    RunOnce(k, [&] {
      // The ten values differ from one another, so a swapped pair shows. The -5 also shows that
      // the offset keeps its sign on the way to the kernel.
      return k.Run(src.get(), report.get(), 11, 12, 13, 14, -5, 6, 0.125f, 0.25f, 0.5f, 0.75f);
    });
    // The 13 x 14 target rounds up to 16 x 16.
    EXPECT_EQ(k.globalWorkSize(), (std::vector<size_t>{16, 16}));
    const std::vector<float> want = {11, 12, 13, 14, -5, 6, 0.125f, 0.25f, 0.5f, 0.75f};
    EXPECT_EQ(Download<float>(report.get(), want.size()), want) << type;
  }
}

}  // namespace
