// The zoom engine on the device against a plain bilinear zoom on the CPU, its wrapper reuse,
// and its failures.
#include "oclgpubaseitem/ocl_basic_impls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>
#include <vigra/basicimage.hxx>
#include <vigra/resizeimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "ocl_test_support.h"
#include "oclgpubaseitem/ocl_program_source.h"
#include "support/temp_dir.h"

namespace {

using VQ::Test::TempDir;
using VQ::Test::Ocl::CaptureStdout;
using zedadudazev::opencl_impls::OCLGPUBasicImpls_Engine;

// Type and layout are kept together per side, whereas the engine's Zoom takes both types first and
// then both layouts. Reordering these fields would silently change the brace-initialised cases.
struct Codes {
  int srcType, srcLayout, dstType, dstLayout;
};

// A code that is neither of the two integer types counts as four bytes, so even code sets the
// engine refuses get buffers of some size.
size_t ElementBytes(int type) { return type == kZoomUChar ? 1 : type == kZoomUShort ? 2 : 4; }
size_t Channels(int layout) { return layout == kZoomRGB ? 3 : 1; }
// The value that stands for full intensity, by which RGB is scaled to the 0 to 1 range of a float
// result.
double FullValue(int type) {
  return type == kZoomUChar ? 255.0 : type == kZoomUShort ? 65535.0 : 1.0;
}

// Source samples as doubles, stored in the element type.
std::vector<unsigned char> Store(const std::vector<double>& v, int type) {
  // Integer samples are cast, not rounded, so callers pass whole numbers within the range of the
  // type. A type that matches none of the branches leaves its bytes zero.
  std::vector<unsigned char> bytes(v.size() * ElementBytes(type));
  for (size_t i = 0; i < v.size(); ++i) {
    if (type == kZoomUChar) bytes[i] = static_cast<unsigned char>(v[i]);
    if (type == kZoomUShort) {
      const uint16_t s = static_cast<uint16_t>(v[i]);
      // Copied bytewise because a byte vector holds no uint16_t objects to assign through a cast
      // pointer.
      std::memcpy(&bytes[2 * i], &s, 2);
    }
    if (type == kZoomFloat) {
      const float f = static_cast<float>(v[i]);
      std::memcpy(&bytes[4 * i], &f, 4);
    }
  }
  return bytes;
}

// Inverse of Store for samples the element type can hold exactly; other doubles come back rounded
// to float.
std::vector<double> Load(const std::vector<unsigned char>& bytes, int type) {
  std::vector<double> v(bytes.size() / ElementBytes(type));
  for (size_t i = 0; i < v.size(); ++i) {
    if (type == kZoomUChar) v[i] = bytes[i];
    if (type == kZoomUShort) {
      uint16_t s;
      std::memcpy(&s, &bytes[2 * i], 2);
      v[i] = s;
    }
    if (type == kZoomFloat) {
      float f;
      std::memcpy(&f, &bytes[4 * i], 4);
      v[i] = f;
    }
  }
  return v;
}

// The obvious zoom: destination (x, y) samples the source at (x * rx, y * ry) bilinearly; RGB
// to one channel is the channel mean over the full value; integers round half up.
std::vector<double> ReferenceZoom(const std::vector<double>& src, uint32_t sw, uint32_t sh,
                                  uint32_t dw, uint32_t dh, const Codes& c) {
  // Corner to corner: going from 13 columns to 29 gives 12 / 28, so column 28 samples source
  // column 12. A destination of one pixel would divide by zero and takes ratio 0, the first source
  // pixel.
  const double rx = dw > 1 ? double(sw - 1) / (dw - 1) : 0.0;
  const double ry = dh > 1 ? double(sh - 1) / (dh - 1) : 0.0;
  const size_t sc = Channels(c.srcLayout), dc = Channels(c.dstLayout);
  std::vector<double> dst(size_t(dw) * dh * dc);
  for (uint32_t y = 0; y < dh; ++y) {
    for (uint32_t x = 0; x < dw; ++x) {
      const double sx = x * rx, sy = y * ry;
      // Clamped because x * rx may round to just above the last column. For sx = 12 of 13 columns,
      // x0 is 12.
      const uint32_t x0 = std::min<uint32_t>(uint32_t(sx), sw - 1),
                     y0 = std::min<uint32_t>(uint32_t(sy), sh - 1);
      // At the last column or row the neighbour falls back onto the pixel itself, so nothing is
      // read past the edge and the weights blend two equal values.
      const uint32_t x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
      const double fx = sx - x0, fy = sy - y0;
      std::vector<double> px(sc);
      for (size_t k = 0; k < sc; ++k) {
        // Samples are interleaved: in an RGB source 13 wide, channel 2 of pixel (1, 1) is at (1 *
        // 13 + 1) * 3 + 2 = 44.
        auto at = [&](uint32_t u, uint32_t v) { return src[(size_t(v) * sw + u) * sc + k]; };
        px[k] = (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x1, y0)) +
                fy * ((1 - fx) * at(x0, y1) + fx * at(x1, y1));
      }
      const size_t d = (size_t(y) * dw + x) * dc;
      if (dc == 1 && sc == 3) {
        // A pure red 8-bit pixel (255, 0, 0) becomes 255 / 765, about 0.333. The result is not
        // rounded, so this branch suits float destinations.
        dst[d] = (px[0] + px[1] + px[2]) / (3.0 * FullValue(c.srcType));
      } else {
        // px has one entry per source channel, so this loop needs a destination with no more
        // channels than the source; the cases that come here have equal layouts.
        for (size_t k = 0; k < dc; ++k)
          dst[d + k] = c.dstType == kZoomFloat ? px[k] : std::floor(px[k] + 0.5);
      }
    }
  }
  return dst;
}

// Gives each test an engine set up on the device environment with its binaries ready. Tests go
// through DeviceZoom, which converts doubles to the element type, runs the engine and converts
// back.
class ZoomEngine : public VQ::Test::Ocl::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(engine_.Init(env_.get()));
    CaptureStdout([&] { ASSERT_TRUE(engine_.BuildBinaries()); });
  }
  // GoogleTest calls this after a skipped or failed setup as well, so Release also meets engines
  // that were never initialised.
  void TearDown() override { engine_.Release(); }

  // Runs one zoom on the device; false when the engine refused or failed.
  bool DeviceZoom(const std::vector<double>& src, uint32_t sw, uint32_t sh, uint32_t dw,
                  uint32_t dh, const Codes& c, std::vector<double>* out,
                  std::string* printed = nullptr) {
    const std::vector<unsigned char> in = Store(src, c.srcType);
    std::vector<unsigned char> back(size_t(dw) * dh * Channels(c.dstLayout) *
                                    ElementBytes(c.dstType));
    bool ok = false;
    VQ::Ocl::ClMem srcBuf(env_->CreateBuffer(CL_MEM_READ_ONLY, in.size(), ok));
    EXPECT_TRUE(ok);
    VQ::Ocl::ClMem dstBuf(env_->CreateBuffer(CL_MEM_READ_WRITE, back.size(), ok));
    EXPECT_TRUE(ok);
    cl_command_queue q = env_->GetCommandQueue(0);
    EXPECT_TRUE(
        env_->WriteBuffer(q, srcBuf.get(), CL_TRUE, 0, in.size(), in.data(), 0, nullptr, nullptr));
    bool zoomed = false;
    const std::string text = CaptureStdout([&] {
      // Both types come first, then both layouts, unlike the field order of Codes.
      zoomed = engine_.Zoom(srcBuf.get(), dstBuf.get(), sw, sh, dw, dh, c.srcType, c.dstType,
                            c.srcLayout, c.dstLayout);
    });
    // Handed over before the early return, since the tests for refused codes read the message of a
    // zoom that failed.
    if (printed) *printed = text;
    // On failure *out keeps what it held before, so callers check the result first.
    if (!zoomed) return false;
    EXPECT_TRUE(env_->ReadBuffer(q, dstBuf.get(), CL_TRUE, 0, back.size(), back.data(), 0, nullptr,
                                 nullptr));
    *out = Load(back, c.dstType);
    return true;
  }

  // Belongs to the derived fixture, so it is destroyed before the environment held by the base
  // class.
  OCLGPUBasicImpls_Engine engine_;
};

struct ZoomCase {
  const char* name;
  Codes codes;
  uint32_t sw, sh, dw, dh;
};

void PrintTo(const ZoomCase& c, std::ostream* os) { *os << c.name; }

// Between them the cases enlarge, reduce and do both at once: FloatToFloat goes from 9 to 50
// columns but from 9 to 3 rows. One-pixel sources and destinations cover the edges where the
// neighbour is clamped or the ratio is 0.
const ZoomCase kZoomCases[] = {
    {"Rgb8Up", {kZoomUChar, kZoomRGB, kZoomUChar, kZoomRGB}, 13, 9, 29, 17},
    {"Rgb8Down", {kZoomUChar, kZoomRGB, kZoomUChar, kZoomRGB}, 31, 23, 8, 6},
    {"Rgb8ToOnePixel", {kZoomUChar, kZoomRGB, kZoomUChar, kZoomRGB}, 5, 4, 1, 1},
    {"Rgb8ToFloat", {kZoomUChar, kZoomRGB, kZoomFloat, kZoomSingle}, 17, 11, 40, 9},
    {"Rgb16Up", {kZoomUShort, kZoomRGB, kZoomUShort, kZoomRGB}, 10, 7, 33, 18},
    {"Rgb16ToFloat", {kZoomUShort, kZoomRGB, kZoomFloat, kZoomSingle}, 21, 15, 6, 5},
    {"FloatToFloat", {kZoomFloat, kZoomSingle, kZoomFloat, kZoomSingle}, 9, 9, 50, 3},
    {"FloatFromOnePixel", {kZoomFloat, kZoomSingle, kZoomFloat, kZoomSingle}, 1, 1, 4, 3},
};

// Adds the parameter through WithParamInterface because ZoomEngine is already a test class;
// TestWithParam would bring in a second Test base.
class ZoomCodes : public ZoomEngine, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(ZoomCodes, MatchesTheCpuZoom) {
  const ZoomCase& c = GetParam();
  std::mt19937 rng(7);
  std::vector<double> src(size_t(c.sw) * c.sh * Channels(c.codes.srcLayout));
  for (double& v : src) {
    // Floats cover 0 to 1 including both ends, as 0 / 9999 and 9999 / 9999. For integers the + 1
    // makes the full value reachable: modulo 256 gives 0 to 255.
    v = c.codes.srcType == kZoomFloat ? double(rng() % 10000) / 9999.0
                                      : double(rng() % (uint32_t(FullValue(c.codes.srcType)) + 1));
  }
  std::vector<double> got;
  const uint64_t before = OCLGPUBaseItem::EnqueueCount();
  ASSERT_TRUE(DeviceZoom(src, c.sw, c.sh, c.dw, c.dh, c.codes, &got));
  EXPECT_EQ(OCLGPUBaseItem::EnqueueCount(), before + 1) << "the zoom ran on the device";
  const std::vector<double> want = ReferenceZoom(src, c.sw, c.sh, c.dw, c.dh, c.codes);
  ASSERT_EQ(got.size(), want.size());
  // Device float against double here: integers may round the other way (PoCL: 1 measured);
  // float results differ by float rounding only (PoCL: 2.6e-7 measured; 1e-5).
  const double tolerance = c.codes.dstType == kZoomFloat ? 1e-5 : 1.0;
  double worst = 0;
  for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - want[i]));
  EXPECT_LE(worst, tolerance);
  // Corners land on corners.
  if (c.codes.srcLayout == c.codes.dstLayout) {
    // Compared for equal layouts, where a destination sample has a direct counterpart; a channel
    // mean has none in the source.
    const size_t ch = Channels(c.codes.dstLayout);
    EXPECT_NEAR(got[0], src[0], tolerance);
    // A destination with a single row or column does not reach the far source corner. For Rgb8Up
    // the last pixels start at sample (29 * 17 - 1) * 3 = 1476 in the result and (13 * 9 - 1) * 3
    // = 348 in the source.
    if (c.dw > 1 && c.dh > 1) {
      EXPECT_NEAR(got[(size_t(c.dw) * c.dh - 1) * ch], src[(size_t(c.sw) * c.sh - 1) * ch],
                  tolerance);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, ZoomCodes, ::testing::ValuesIn(kZoomCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ZoomEngine, AgreesWithVigraWhenEnlarging) {
  // VIGRA's linear resize maps corners the same way (it smooths only when reducing).
  vigra::BasicImage<vigra::RGBValue<vigra::UInt8>> small(12, 8), big(37, 22);
  std::mt19937 rng(3);
  std::vector<double> src;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x)
      for (int k = 0; k < 3; ++k) {
        small(x, y)[k] = static_cast<vigra::UInt8>(rng());
        // Pushed row by row with the channels innermost, the interleaved order the engine and the
        // comparison below both use.
        src.push_back(small(x, y)[k]);
      }
  vigra::resizeImageLinearInterpolation(srcImageRange(small), destImageRange(big));
  std::vector<double> got;
  // This checks the engine against an implementation other than ReferenceZoom, so a mistake shared
  // by the engine and that function would still show.
  ASSERT_TRUE(DeviceZoom(src, 12, 8, 37, 22, {kZoomUChar, kZoomRGB, kZoomUChar, kZoomRGB}, &got));
  int worst = 0;
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 37; ++x)
      for (int k = 0; k < 3; ++k)
        worst = std::max(worst, std::abs(int(got[(y * 37 + x) * 3 + k]) - int(big(x, y)[k])));
  EXPECT_LE(worst, 1);
}

// Counts kernel creations on the real runtime.
int g_kernelsCreated = 0;
// Calls the runtime's function directly instead of through the table, where it is itself installed
// and would recurse.
cl_kernel CountingCreateKernel(cl_program p, const char* name, cl_int* err) {
  ++g_kernelsCreated;
  return ::clCreateKernel(p, name, err);
}

TEST_F(ZoomEngine, OneWrapperPerCodeSet) {
  VQ::Ocl::ClApi api = VQ::Ocl::Cl();
  api.CreateKernel = &CountingCreateKernel;
  VQ::Ocl::ScopedClApi counting(api);
  // The counter is global and keeps its value between tests, so each test that uses it starts from
  // zero.
  g_kernelsCreated = 0;
  const std::vector<double> rgb(4 * 4 * 3, 100.0), single(16, 0.5);
  const Codes rgb8{kZoomUChar, kZoomRGB, kZoomUChar, kZoomRGB};
  const Codes toFloat{kZoomUChar, kZoomRGB, kZoomFloat, kZoomSingle};
  std::vector<double> out;
  std::string printed;
  ASSERT_TRUE(DeviceZoom(rgb, 4, 4, 8, 8, rgb8, &out, &printed));
  EXPECT_EQ(printed,
            "[OCL zoom]to build ZoomBL_UCHAR_RGB_2_UCHAR_RGB\n"
            "[OCL zoom]create ZoomBL_UCHAR_RGB_2_UCHAR_RGB in success\n");
  // Kept to show that a zoom with other sizes but the same codes reuses the wrapper. The creation
  // count is checked too, since a new object could land at the old address.
  const ZoomBLKernel* first = engine_.zoomKernel();
  ASSERT_TRUE(DeviceZoom(rgb, 4, 4, 3, 3, rgb8, &out, &printed));
  EXPECT_EQ(printed, "");
  EXPECT_EQ(engine_.zoomKernel(), first);
  EXPECT_EQ(g_kernelsCreated, 1) << "same codes, same wrapper";
  ASSERT_TRUE(DeviceZoom(rgb, 4, 4, 3, 3, toFloat, &out));
  EXPECT_EQ(g_kernelsCreated, 2) << "a new code set, a new wrapper";
  ASSERT_TRUE(DeviceZoom(rgb, 4, 4, 3, 3, rgb8, &out));
  // Returning to the first code set creates a kernel again: the engine keeps the wrapper of the
  // latest codes and does not hold on to earlier ones.
  EXPECT_EQ(g_kernelsCreated, 3);
}

TEST_F(ZoomEngine, CodeSetsWithoutKernelAreRefused) {
  VQ::Ocl::ClApi api = VQ::Ocl::Cl();
  api.CreateKernel = &CountingCreateKernel;
  VQ::Ocl::ScopedClApi counting(api);
  g_kernelsCreated = 0;
  const uint64_t runs = OCLGPUBaseItem::EnqueueCount();
  for (const Codes& c : {Codes{kZoomUChar, kZoomRGB, kZoomUChar, kZoomSingle},
                         Codes{kZoomUChar, kZoomSingle, kZoomUChar, kZoomSingle},
                         Codes{kZoomUShort, kZoomRGB, kZoomUChar, kZoomRGB},
                         Codes{kZoomFloat, kZoomRGB, kZoomFloat, kZoomRGB}, Codes{2, 0, 2, 0}}) {
    std::vector<double> out;
    std::string printed;
    // 48 samples fill a 4 x 4 RGB image, the largest source these code sets describe, so the
    // refusal comes from the codes and not from a short buffer.
    EXPECT_FALSE(DeviceZoom(std::vector<double>(48, 1.0), 4, 4, 2, 2, c, &out, &printed));
    EXPECT_NE(printed.find("no kernel for the codes"), std::string::npos) << printed;
  }
  // Refusal must come before any kernel is created or queued.
  EXPECT_EQ(g_kernelsCreated, 0);
  EXPECT_EQ(OCLGPUBaseItem::EnqueueCount(), runs);
  EXPECT_EQ(ZoomBLKernel::KernelName(kZoomFloat, kZoomSingle, kZoomFloat, kZoomSingle),
            std::string("ZoomBL_FLOAT_A_2_FLOAT_A"));
}

TEST(ZoomEngineSetUp, NullEnvironmentOrMissingKernelFileFails) {
  OCLGPUBasicImpls_Engine engine;
  // These calls need no environment, so they stand before the line that requires a device. Each
  // step has to fail cleanly when the one before it did not succeed.
  EXPECT_FALSE(engine.Init(nullptr));
  EXPECT_FALSE(engine.BuildBinaries());
  EXPECT_FALSE(engine.Zoom(nullptr, nullptr, 2, 2, 2, 2, 0, 0, 0, 0));

  GpuDeviceInfo device;
  VQ_REQUIRE_DEVICE(device);
  TempDir noKernels;
  // Source and cache folders both point into an empty directory; a cached binary left in the usual
  // folder would otherwise let the build succeed without the source.
  device.kernelSourceFolder = noKernels.path() + "/";
  device.kernelCacheFolder = noKernels.path() + "/kernel/";
  std::string why;
  auto env = VQ::Test::Ocl::MakeReadyEnv(device, &why);
  ASSERT_TRUE(env) << why;
  auto impls = zedadudazev::opencl_impls::CreateOCLGPUBasicImpls();
  EXPECT_TRUE(impls->Init(env.get()));
  CaptureStdout([&] { EXPECT_FALSE(impls->BuildBinaries()) << "no kernel file to build"; });
  CaptureStdout([&] { EXPECT_FALSE(impls->Zoom(nullptr, nullptr, 2, 2, 2, 2, 0, 0, 0, 0)); });
  // Release has to succeed even though no program was ever built.
  EXPECT_TRUE(impls->Release());
}

TEST(ZoomEngineCache, ADamagedBinaryIsRebuiltOnce) {
  GpuDeviceInfo device;
  VQ_REQUIRE_DEVICE(device);
  // A folder of its own keeps the damaged file away from the cache the other tests share. Declared
  // before the environment and the engines, it outlives them.
  TempDir cache;
  device.kernelCacheFolder = cache.path() + "/";
  std::string why;
  auto env = VQ::Test::Ocl::MakeReadyEnv(device, &why);
  ASSERT_TRUE(env) << why;
  {
    // This engine exists to write a valid cache file, which is then overwritten; without it there
    // would be nothing at that path to damage.
    OCLGPUBasicImpls_Engine warm;
    ASSERT_TRUE(warm.Init(env.get()));
    CaptureStdout([&] { ASSERT_TRUE(warm.BuildBinaries()); });
  }
  const std::string file =
      VQ::Ocl::CacheFilePath(device.kernelCacheFolder, *env, "VQGPU_BASIC_IMPLS.kernel");
  ASSERT_TRUE(VQ::Test::WriteFileText(file, std::string(500, '\x01')));
  OCLGPUBasicImpls_Engine engine;
  ASSERT_TRUE(engine.Init(env.get()));
  // Read after the warm-up build, so the checks below count just what the second engine causes.
  const uint64_t builds = OCLProgramSource::BuildCount();
  CaptureStdout([&] { ASSERT_TRUE(engine.BuildBinaries()); });
  EXPECT_EQ(OCLProgramSource::BuildCount(), builds) << "the damage is not visible yet";
  bool ok = false;
  // Room for 4 x 4 float samples of 4 bytes, 64 bytes in all. The contents are not set because the
  // test looks at the rebuild, not at the pixels.
  VQ::Ocl::ClMem in(env->CreateBuffer(CL_MEM_READ_WRITE, 16 * 4, ok));
  VQ::Ocl::ClMem out(env->CreateBuffer(CL_MEM_READ_WRITE, 16 * 4, ok));
  // Loading took the damaged bytes as they were; the zoom is the first step that needs a working
  // program from them. It must still succeed, by building again from source.
  CaptureStdout([&] {
    EXPECT_TRUE(engine.Zoom(in.get(), out.get(), 4, 4, 4, 4, kZoomFloat, kZoomFloat, kZoomSingle,
                            kZoomSingle));
  });
  // The run is still queued; PoCL compiles it on a worker thread, which must end before the
  // program and the environment go.
  EXPECT_EQ(VQ::Ocl::Cl().Finish(env->GetCommandQueue(0)), CL_SUCCESS);
  EXPECT_EQ(OCLProgramSource::BuildCount(), builds + 1) << "one forced rebuild";
  // The rebuild must also replace the file, or later runs would load the same damaged bytes.
  EXPECT_NE(VQ::Test::ReadFileText(file), std::string(500, '\x01'));
  engine.Release();
}

}  // namespace
