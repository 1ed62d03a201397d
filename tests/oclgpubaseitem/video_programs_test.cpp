// The video engines' own programs against their CPU references: the sphere cut, the view
// correction and the band's coverage, and the YUV conversions with their wrappers (the names,
// the depth rule, the work size, a run without a kernel).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "kernel_test_support.h"
#include "oclgpubaseitem/wrappers/video_kernels.h"
#include "oclgpubaseitem/wrappers/yuv_kernels.h"
#include "render/video/video_records.h"
#include "render/video/view_correction.h"
#include "render/video/yuv_frames.h"

namespace {

using VQ::Test::Ocl::CaptureStdout;
using VQ::Test::Ocl::KernelTest;
using Bytes = std::vector<unsigned char>;

// The accessors below load the program a test builds its wrapper from. A wrapper takes the program
// as a binary pointer and a size, and the tests go through the same accessor for both, so the two
// belong together.
class VideoPrograms : public KernelTest {
 protected:
  const VQ::Test::Ocl::Program& Expand() {
    return Enciphered(VQ::Ocl::kExpandFile, VQ::Ocl::kExpandCacheName);
  }
  const VQ::Test::Ocl::Program& ViewCorrection() {
    // This program also holds the band coverage kernel, so BandCoverageMarksItsRowsOnly builds
    // PanoProjMaskKernel from it too.
    return Enciphered(VQ::Ocl::kNonBlockProjVcFile, VQ::Ocl::kProjVcCacheName);
  }
  const VQ::Test::Ocl::Program& Format() {
    return Enciphered(VQ::Ocl::kFormatYuvFile, VQ::Ocl::kFormatYuvCacheName);
  }
  // The fixed seed repeats the same bytes from run to run. The distribution draws int because the
  // standard does not allow a character type there. The expected values are computed from these
  // same bytes, so no test relies on particular ones.
  static Bytes Random(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> u(0, 255);
    Bytes b(n);
    for (unsigned char& v : b) v = static_cast<unsigned char>(u(gen));
    return b;
  }
};

// The raw frame's pixels inside the limits, exclusion 0; black with exclusion 255 elsewhere,
// also where the square reaches past the frame.
TEST_F(VideoPrograms, SphereCutCopiesTheValidSquareAndMasksTheRest) {
  zedadudazev::PanoRender::SphereCropRecord s;
  s.srcWidth = 64;
  s.srcHeight = 40;
  s.centerX = 30;
  s.centerY = 16;
  s.radius = 22;
  // The circle spans columns 8 to 52 and rows 16 - 22 = -6 to 38, so it leaves the 64 x 40 frame
  // at the top. The call fills in the target size, offsets and limits read below, hence the
  // ASSERT.
  ASSERT_TRUE(VQ::Video::FillSphereCropRecord(s, 44, 44));
  const Bytes src = Random(64u * 40 * 4, 3);
  auto in = Upload(src);
  auto out = Zeros<unsigned char>(44u * 44 * 4);
  CreateSphereImageKernel k(env_.get(), 8, Expand().binary(), Expand().size());
  Built(k);
  RunOnce(k, [&] {
    return k.Run(in.get(), out.get(), s.srcWidth, s.srcHeight, s.dstWidth, s.dstHeight, s.offsetX,
                 s.offsetY, float(s.leftLimit), float(s.rightLimit), float(s.topLimit),
                 float(s.bottomLimit));
  });
  const Bytes got = Download<unsigned char>(out.get(), 44u * 44 * 4);
  for (int y = 0; y < 44; ++y)
    for (int x = 0; x < 44; ++x) {
      // A target pixel maps to the source by adding the offset. The result can fall outside the
      // frame, so sx and sy are tested before they index src.
      const int sx = x + s.offsetX, sy = y + s.offsetY;
      const bool valid = x >= s.leftLimit && x <= s.rightLimit && y >= s.topLimit &&
                         y <= s.bottomLimit && sx >= 0 && sx < 64 && sy >= 0 && sy < 40;
      const unsigned char* g = &got[(y * 44 + x) * 4];
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(g[c], valid ? src[(sy * 64 + sx) * 4 + c] : 0) << x << "," << y;
      // The fourth channel is written as the exclusion and not copied: the source alpha is random,
      // yet a valid pixel must read 0.
      ASSERT_EQ(g[3], valid ? 0 : 255) << x << "," << y;
    }
}

// The device mapping and sampler against the CPU ones, for a rectilinear and a fisheye lens:
// the same pixels covered but for a few at the rim, the colours within 2.
TEST_F(VideoPrograms, ViewCorrectionMatchesTheCpuMapping) {
  const int W = 256, H = 128, w = 96, h = 72;
  for (int type : {3, 0}) {
    SCOPED_TRACE(type);
    zedadudazev::PanoRender::ViewCorrectionRecord r;
    r.panoWidth = W;
    r.panoHeight = H;
    r.imageWidth = w;
    r.imageHeight = h;
    r.imageType = type;
    // The two lens types differ in angle and in R below: type 3 takes 100 degrees and half the
    // width, 48, while type 0 takes 170 degrees and half the height, 36.
    r.fov = type == 3 ? 100.0f : 170.0f;
    r.a = 0.02f;
    r.b = -0.03f;
    r.r_t = 5;
    r.shiftX = 1.5f;
    // The centre is that of the pixel indices: columns 0 to 95 give 47.5 and rows 0 to 71 give
    // 35.5.
    r.u0 = (w - 1) * 0.5f;
    r.v0 = (h - 1) * 0.5f;
    r.R = type == 3 ? w * 0.5f : h * 0.5f;
    // Looking at the horizon, slightly turned.
    const float c = 0.96f, sn = 0.28f;
    // The rows form a proper rotation because 0.96 squared plus 0.28 squared is 1. Other values
    // for c and sn must keep that sum, or the matrix would scale as well as turn.
    const float rm[9] = {0, sn, c, 0, -c, sn, 1, 0, 0};
    std::copy(rm, rm + 9, r.Rmat);
    r.Hmat[1] = 0.05f;
    // The limits are inclusive and span the whole panorama, so mask and image are indexed by plain
    // panorama coordinates below.
    r.VC_proj_min_J = 0;
    r.VC_proj_max_J = H - 1;
    r.VC_proj_min_I = 0;
    r.VC_proj_max_I = W - 1;
    const Bytes frame = Random(std::size_t(w) * h * 4, 5);
    auto src = Upload(frame);
    auto des = Zeros<unsigned char>(std::size_t(W) * H * 4);
    auto mask = Zeros<unsigned char>(std::size_t(W) * H);
    ViewCorrectImage2PanoKernel k(env_.get(), ViewCorrection().binary(), ViewCorrection().size());
    Built(k);
    RunOnce(k, [&] { return k.Run(src.get(), des.get(), mask.get(), VQ::Video::KernelParams(r)); });
    const Bytes img = Download<unsigned char>(des.get(), std::size_t(W) * H * 4);
    const Bytes m = Download<unsigned char>(mask.get(), std::size_t(W) * H);
    auto pixel = [&](int x, int y, int ch) { return double(frame[(y * w + x) * 4 + ch]); };
    long both = 0, differs = 0, far = 0;
    for (int i = 0; i < H; ++i)
      for (int j = 0; j < W; ++j) {
        float x, y;
        // The column goes in before the row. x and y are used further down only where the mapping
        // reports the pixel as covered.
        const bool cpu = VQ::Video::ViewCorrectMap(r, float(j), float(i), W, H, x, y);
        const bool gpu = m[i * W + j] == 255;
        // A pixel covered on one side only has no colour to compare, so it is counted for the rim
        // limit and skipped.
        if (cpu != gpu) {
          ++differs;
          continue;
        }
        if (!cpu) continue;
        ++both;
        unsigned char want[3];
        VQ::Video::SampleBilinear(pixel, w, h, x, y, want);
        // This counts single channels, not pixels. The bytes are promoted to int before the
        // subtraction, so a negative difference reaches abs intact.
        for (int ch = 0; ch < 3; ++ch) far += std::abs(img[(i * W + j) * 4 + ch] - want[ch]) > 2;
        EXPECT_EQ(img[(i * W + j) * 4 + 3], 255);
      }
    // Without this floor, a mapping that covers nothing on either side would pass the two checks
    // below with zero counts.
    EXPECT_GT(both, 2000);
    EXPECT_LE(differs, both / 200) << "the rim only";
    EXPECT_EQ(far, 0);
  }
}

TEST_F(VideoPrograms, BandCoverageMarksItsRowsOnly) {
  const int W = 40, H = 30;
  auto mask = Zeros<unsigned char>(std::size_t(W) * H);
  PanoProjMaskKernel k(env_.get(), ViewCorrection().binary(), ViewCorrection().size());
  Built(k);
  // Both row limits are inclusive, so the band has 13 rows, and 40 x 13 rounds up to 48 x 16
  // items. The surplus items must write nothing: column 40 of row 19 would land on column 0 of row
  // 20.
  RunOnce(k, [&] { return k.Run(7, 19, W, H, mask.get()); });
  const Bytes m = Download<unsigned char>(mask.get(), std::size_t(W) * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(m[y * W + x], y >= 7 && y <= 19 ? 255 : 0) << x << "," << y;
}

// Both conversions give the CPU reference's bytes on a noisy frame; every uniform 2 x 2 block
// comes back within 1; 1920 x 1080 runs over 1920 x 1088 items.
TEST_F(VideoPrograms, YuvConversionsAreTheCpuReference) {
  const int w = 1920, h = 1080;
  Bytes rgba = Random(std::size_t(w) * h * 4, 9);
  // The lower half: uniform blocks of colours stepping through the cube.
  for (int by = h / 2; by < h; by += 2)
    for (int bx = 0; bx < w; bx += 2) {
      // n numbers the blocks row by row, 960 to a row. The block at by = 542, bx = 4 gets 1 * 960
      // + 2 = 962 and so the colour (78, 30, 0).
      const int n = (by - h / 2) / 2 * (w / 2) + bx / 2;
      const unsigned char c[3] = {static_cast<unsigned char>(n * 7 % 256),
                                  static_cast<unsigned char>(n / 37 * 11 % 256),
                                  static_cast<unsigned char>(n / 1369 * 13 % 256)};
      // Alpha keeps its random value here, so the check for 255 at the end shows that the way back
      // sets it. h / 2 is even, so these blocks line up with the 2 x 2 chroma blocks.
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
          for (int k = 0; k < 3; ++k) rgba[((by + dy) * w + bx + dx) * 4 + k] = c[k];
    }
  Bytes wantYuv(VQ::Video::I420Bytes(w, h));
  VQ::Video::RgbaToI420(rgba.data(), w, h, wantYuv.data());
  Bytes wantRgba(rgba.size());
  VQ::Video::I420ToRgba(wantYuv.data(), w, h, wantRgba.data());

  auto in = Upload(rgba);
  auto yuv = Zeros<unsigned char>(wantYuv.size());
  auto back = Zeros<unsigned char>(rgba.size());
  RGBAToYUVKernel toYuv(env_.get(), 8, Format().binary(), Format().size());
  YUVToRGBAKernel toRgba(env_.get(), 8, Format().binary(), Format().size());
  Built(toYuv);
  Built(toRgba);
  EXPECT_EQ(toYuv.channels(), 4);
  RunOnce(toYuv, [&] { return toYuv.Run(in.get(), yuv.get(), w, h); });
  EXPECT_EQ(toYuv.globalWorkSize(), (std::vector<std::size_t>{1920, 1088}));
  // This reads the device's own YUV output, so it must follow the run above. Its result can be
  // held against wantRgba because the YUV bytes are compared with the reference as well.
  RunOnce(toRgba, [&] { return toRgba.Run(yuv.get(), back.get(), w, h); });
  EXPECT_EQ(toRgba.globalWorkSize(), (std::vector<std::size_t>{1920, 1088}));
  EXPECT_TRUE(Download<unsigned char>(yuv.get(), wantYuv.size()) == wantYuv);
  const Bytes got = Download<unsigned char>(back.get(), rgba.size());
  EXPECT_TRUE(got == wantRgba);
  int worst = 0;
  // The round trip is measured from row 540 on. In the noisy upper half four different pixels
  // share one chroma pair, so their colours cannot come back.
  for (std::size_t p = std::size_t(w) * (h / 2); p < std::size_t(w) * h; ++p) {
    for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(got[p * 4 + k] - rgba[p * 4 + k]));
    ASSERT_EQ(got[p * 4 + 3], 255);
  }
  EXPECT_LE(worst, 1);
}

// No 16-bit conversions: Build fails without a kernel, and a run then enqueues nothing.
TEST_F(VideoPrograms, YuvWrappersExistAtEightBitsOnly) {
  // 12 stands for a depth that is neither 8 nor 16; it must be refused in the same way.
  for (int depth : {16, 12}) {
    RGBAToYUVKernel toYuv(env_.get(), depth, Format().binary(), Format().size());
    YUVToRGBAKernel toRgba(env_.get(), depth, Format().binary(), Format().size());
    auto buffer = Zeros<unsigned char>(64);
    for (YuvFormatKernel* k : {static_cast<YuvFormatKernel*>(&toYuv),
                               static_cast<YuvFormatKernel*>(&toRgba)}) {
      EXPECT_FALSE(k->Build()) << depth;
      EXPECT_FALSE(k->kernel());
      // The queue is set so that the missing kernel is the one reason left for the run to fail.
      k->SetCommandQueue(env_->GetCommandQueue(0));
      // The counter is static and carries on from earlier runs, so it is compared with its value
      // before the call and not with zero.
      const std::uint64_t runs = OCLGPUBaseItem::EnqueueCount();
      float result = 0;
      EXPECT_EQ(CaptureStdout([&] { result = k->Run(buffer.get(), buffer.get(), 4, 4); }), "");
      EXPECT_EQ(result, -1.0f);
      EXPECT_EQ(OCLGPUBaseItem::EnqueueCount(), runs);
    }
  }
  RGBAToYUVKernel toYuv(env_.get(), 8, Format().binary(), Format().size());
  EXPECT_STREQ(toYuv.KernelName(), "RGBA_2_YUV_8bit");
  YUVToRGBAKernel toRgba(env_.get(), 8, Format().binary(), Format().size());
  EXPECT_STREQ(toRgba.KernelName(), "YUV_2_RGBA_8bit");
}

}  // namespace
