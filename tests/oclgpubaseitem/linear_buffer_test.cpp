// Rectangles into and out of linear host buffers, and the mask resize step on the device.
#include "oclgpubaseitem/linear_buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>
#include <vigra/basicimage.hxx>
#include <vigra/error.hxx>
#include <vigra/resizeimage.hxx>

#include "ocl_test_support.h"
#include "oclgpubaseitem/wrappers/bilinear_kernels.h"
#include "oclgpubaseitem/ocl_program_source.h"

namespace {

using VQ::Test::Ocl::CaptureStdout;

// The rectangle selects pixels in the image; bx and by give the column and row of the buffer where
// its top left corner lands, and pitch is the distance between buffer rows in elements, not bytes.
struct TransferCase {
  const char* name;
  vigra::Rect2D rect;  // exclusive ends
  int bx, by, pitch;
};

void PrintTo(const TransferCase& c, std::ostream* os) { *os << c.name; }

// The rectangles stay inside the 9 x 7 image, and bx plus the rectangle's width stays within the
// pitch, so rows do not overlap. The two empty cases have one side of length zero and must leave
// the destination as it was.
const TransferCase kTransfers[] = {
    {"WholeImageTight", vigra::Rect2D(0, 0, 9, 7), 0, 0, 9},
    {"InnerRectAtOrigin", vigra::Rect2D(2, 3, 6, 5), 0, 0, 4},
    {"InnerRectOffsetWidePitch", vigra::Rect2D(1, 1, 8, 6), 3, 2, 13},
    {"OneColumn", vigra::Rect2D(8, 0, 9, 7), 1, 0, 2},
    {"EmptyWidth", vigra::Rect2D(4, 1, 4, 6), 0, 0, 5},
    {"EmptyHeight", vigra::Rect2D(1, 3, 8, 3), 0, 0, 8},
};

constexpr int kW = 9, kH = 7;
// Larger than any case needs: the furthest element written is 6 * 13 + 9 = 87, in
// InnerRectOffsetWidePitch, out of 156. The spare elements show writes that run past the
// rectangle.
constexpr int kBufferSize = 13 * 12;
constexpr int kUntouched = -7;

// Expected buffer: index (y - y0 + by) * P + (x - x0 + bx) holds pixel (x, y), the rest stays.
template <class V>
std::vector<V> ExpectedBuffer(const TransferCase& c, V (*pixel)(int, int), V untouched) {
  // For InnerRectOffsetWidePitch, pixel (1, 1) goes to 2 * 13 + 3 = 29 and pixel (7, 5) to 6 * 13
  // + 9 = 87. The gaps between rows keep the fill value, and an empty rectangle skips the loops
  // altogether.
  std::vector<V> want(kBufferSize, untouched);
  const vigra::Rect2D& r = c.rect;
  for (int y = r.top(); y < r.bottom(); ++y)
    for (int x = r.left(); x < r.right(); ++x)
      want[(y - r.top() + c.by) * c.pitch + (x - r.left() + c.bx)] = pixel(x, y);
  return want;
}

// Each pixel gets its own value, so a swapped or shifted coordinate shows up. The largest here is
// 6009 and in the 8-bit version 129, below the fill values 65000 and 250 that mark untouched
// elements.
vigra::UInt16 Pixel16(int x, int y) { return static_cast<vigra::UInt16>(1000 * y + x + 1); }
vigra::UInt8 Pixel8(int x, int y) { return static_cast<vigra::UInt8>(20 * y + x + 1); }
// Negative and up to 600009 in magnitude, so a copy that drops the sign or the upper 16 bits is
// noticed. It is never 0, the fill value of the source buffer.
vigra::Int32 Pixel32(int x, int y) { return -100000 * y - x - 1; }

class Transfer : public ::testing::TestWithParam<TransferCase> {};

TEST_P(Transfer, CachedImagesIntoBuffers) {
  const TransferCase& c = GetParam();
  vigra::CachedFileImage<vigra::UInt8> img8(kW, kH);
  vigra::CachedFileImage<vigra::UInt16> img16(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      img8.PixelRef(x, y) = Pixel8(x, y);
      img16.PixelRef(x, y) = Pixel16(x, y);
    }
  // The whole buffers are compared later, so these fills also check the elements outside the
  // rectangle.
  std::vector<vigra::UInt8> buf8(kBufferSize, 250);
  std::vector<vigra::UInt16> buf16(kBufferSize, 65000);
  EXPECT_TRUE(CopyCachedRectToBuffer(img8, buf8.data(), c.rect, c.bx, c.by, c.pitch));
  EXPECT_TRUE(CopyCachedRectToBuffer(img16, buf16.data(), c.rect, c.bx, c.by, c.pitch));
  EXPECT_EQ(buf8, ExpectedBuffer<vigra::UInt8>(c, Pixel8, 250));
  EXPECT_EQ(buf16, ExpectedBuffer<vigra::UInt16>(c, Pixel16, 65000));
}

TEST_P(Transfer, InMemoryImageIntoBuffer) {
  const TransferCase& c = GetParam();
  vigra::BasicImage<vigra::UInt16> img(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) img(x, y) = Pixel16(x, y);
  std::vector<vigra::UInt16> buf(kBufferSize, 65000);
  EXPECT_TRUE(CopyImageRectToBuffer(img, buf.data(), c.rect, c.bx, c.by, c.pitch));
  EXPECT_EQ(buf, ExpectedBuffer<vigra::UInt16>(c, Pixel16, 65000));
}

TEST_P(Transfer, BufferIntoCachedImageAddsItsTime) {
  const TransferCase& c = GetParam();
  vigra::CachedFileImage<vigra::Int32> img(kW, kH, kUntouched);
  std::vector<vigra::Int32> buf(kBufferSize, 0);
  const vigra::Rect2D& r = c.rect;
  for (int y = r.top(); y < r.bottom(); ++y)
    for (int x = r.left(); x < r.right(); ++x)
      buf[(y - r.top() + c.by) * c.pitch + (x - r.left() + c.bx)] = Pixel32(x, y);
  TransferTiming timing;
  // Starting from a nonzero total tells adding apart from overwriting.
  timing.totalSeconds = 2.5f;
  EXPECT_TRUE(CopyBufferToCachedRect(timing, buf.data(), img, c.bx, c.by, c.rect, c.pitch));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // Ends are exclusive here too, and an empty rectangle contains no point, so for the empty
      // cases the whole image must keep its fill.
      const bool inside = r.contains(vigra::Point2D(x, y));
      EXPECT_EQ(img.PixelRef(x, y), inside ? Pixel32(x, y) : kUntouched) << x << "," << y;
    }
  EXPECT_NE(timing.startTick, 0u) << "the start was recorded, also for an empty rectangle";
  EXPECT_GE(timing.endTick, timing.startTick);
  // Ticks count as milliseconds: a copy taking 40 ticks must bring the total from 2.5 to 2.54.
  EXPECT_FLOAT_EQ(timing.totalSeconds,
                  2.5f + static_cast<float>(timing.endTick - timing.startTick) / 1000.0f);
}

INSTANTIATE_TEST_SUITE_P(All, Transfer, ::testing::ValuesIn(kTransfers),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(TransferEdges, ImageWithoutPixelsRaisesVigrasPrecondition) {
  vigra::BasicImage<vigra::UInt16> none;
  vigra::UInt16 buf[4] = {};
  // An empty rectangle is accepted even when the image has no pixels. The one-pixel rectangle
  // below makes the copy ask for the image's upper left iterator, and VIGRA's exception must reach
  // the caller.
  EXPECT_TRUE(CopyImageRectToBuffer(none, buf, vigra::Rect2D(0, 0, 0, 0), 0, 0, 1));
  try {
    CopyImageRectToBuffer(none, buf, vigra::Rect2D(0, 0, 1, 1), 0, 0, 1);
    ADD_FAILURE() << "no exception";
  } catch (const vigra::PreconditionViolation& e) {
    EXPECT_NE(std::string(e.what()).find("BasicImage::upperLeft(): image must have non-zero size."),
              std::string::npos)
        << e.what();
  }
}

// The mask program and its resize wrapper on the test device.
class DeviceMaskResize : public VQ::Test::Ocl::DeviceTest,
                         public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // A skip or fatal failure in the base setup returns from that function alone; without this
    // check the code below would go on without a usable environment.
    if (IsSkipped() || HasFatalFailure()) return;
    source_ =
        LoadEncryptedKernelFile(device_.kernelSourceFolder + "enGPUNonBlockMask.cl", &length_);
    ASSERT_TRUE(source_);
    program_.cacheName = "VQGPU_MASK.kernel";
    program_.outsideSource = source_.get();
    program_.outsideSourceLength = length_;
    CaptureStdout([&] {
      ASSERT_TRUE(program_.LoadOrBuildBinary(device_.kernelCacheFolder, env_.get(), false));
    });
  }

  // Declared before program_, which points into this text, and therefore destroyed after it.
  std::unique_ptr<char[]> source_;
  size_t length_ = 0;
  OCLProgramSource program_;
};

// Uploads the mask, runs the resize and reads the result back. The && chain stops at the first
// step that fails, leaving *ok false and the result zeroed, so callers check *ok before looking at
// the pixels.
template <class T>
std::vector<T> ResizeOnDevice(OCLGPUEnv& env, ResizeMaskBLKernel& resize,
                              const vigra::BasicImage<T>& src, int dw, int dh, bool* ok) {
  const size_t inBytes = size_t(src.width()) * src.height() * sizeof(T);
  std::vector<T> out(size_t(dw) * dh, 0);
  bool made = false;
  VQ::Ocl::ClMem in(env.CreateBuffer(CL_MEM_READ_ONLY, inBytes, made));
  VQ::Ocl::ClMem dst(env.CreateBuffer(CL_MEM_READ_WRITE, out.size() * sizeof(T), made));
  cl_command_queue q = env.GetCommandQueue(0);
  *ok = env.WriteBuffer(q, in.get(), CL_TRUE, 0, inBytes, src.data(), 0, nullptr, nullptr) &&
        ResizeMaskOnDevice(env, resize, in.get(), dst.get(), src.width(), src.height(), dw, dh) &&
        env.ReadBuffer(q, dst.get(), CL_TRUE, 0, out.size() * sizeof(T), out.data(), 0, nullptr,
                       nullptr);
  return out;
}

// The depth passed in must match T: 8 with UInt8, 16 with UInt16. It selects the kernel and also
// seeds the random mask, so each depth sees the same pixels on every run.
template <class T>
void CheckResize(OCLGPUEnv& env, const OCLProgramSource& program, int depth) {
  ResizeMaskBLKernel resize(&env, depth, program.binary.get(), program.binarySize);
  ASSERT_TRUE(resize.Build());
  vigra::BasicImage<T> mask(11, 7), big(26, 19);
  std::mt19937 rng(depth);
  for (auto it = mask.begin(); it != mask.end(); ++it) *it = static_cast<T>(rng());
  // The first and last pixels are pinned to the two ends of the range, so the corner checks
  // further down have exact values to expect.
  mask(0, 0) = 0;
  mask(10, 6) = std::numeric_limits<T>::max();
  // VIGRA's linear resize (it smooths only when reducing, so enlarge).
  vigra::resizeImageLinearInterpolation(srcImageRange(mask), destImageRange(big));
  bool ok = false;
  const uint64_t runs = OCLGPUBaseItem::EnqueueCount();
  const std::vector<T> got = ResizeOnDevice(env, resize, mask, 26, 19, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(OCLGPUBaseItem::EnqueueCount(), runs + 1);
  // The ratio is (source - 1) / (destination - 1), which sends the last destination column, 25, to
  // 25 * 0.4 = 10, the last source column. Dividing the plain sizes, 11 / 26, would miss the
  // corner.
  EXPECT_FLOAT_EQ(resize.ratioX(), 10.0f / 25.0f);
  EXPECT_FLOAT_EQ(resize.ratioY(), 6.0f / 18.0f);
  int worst = 0;
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 26; ++x)
      worst = std::max(worst, std::abs(int(got[y * 26 + x]) - int(big(x, y))));
  // Float weights on the device, double in VIGRA: one step of rounding (PoCL: 0 measured; 1).
  EXPECT_LE(worst, 1);
  EXPECT_EQ(got.front(), 0) << "corners onto corners";
  EXPECT_EQ(got.back(), std::numeric_limits<T>::max());

  // A destination of one pixel takes the source's first.
  const std::vector<T> one = ResizeOnDevice(env, resize, mask, 1, 1, &ok);
  ASSERT_TRUE(ok);
  // Here destination - 1 is 0, so the usual ratio has no value; 0 is expected in its place and
  // keeps the sample on the first pixel.
  EXPECT_EQ(resize.ratioX(), 0.0f);
  EXPECT_EQ(one[0], mask(0, 0));
}

TEST_P(DeviceMaskResize, MatchesTheCpuResize) {
  if (GetParam() == 8) {
    CheckResize<vigra::UInt8>(*env_, program_, 8);
  } else {
    CheckResize<vigra::UInt16>(*env_, program_, 16);
  }
}

TEST_P(DeviceMaskResize, WithoutKernelNothingRuns) {
  ResizeMaskBLKernel resize(env_.get(), GetParam(), program_.binary.get(), program_.binarySize);
  const uint64_t runs = OCLGPUBaseItem::EnqueueCount();
  bool ok = true;
  // Build was not called on this wrapper, so binding the first argument must fail. The exact
  // output shows that the run stops there, before the null buffers or the enqueue come into play.
  const std::string out =
      CaptureStdout([&] { ok = ResizeMaskOnDevice(*env_, resize, nullptr, nullptr, 4, 4, 8, 8); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(out, "set param m_src_mask error!\n");
  EXPECT_EQ(OCLGPUBaseItem::EnqueueCount(), runs);
}

INSTANTIATE_TEST_SUITE_P(Depths, DeviceMaskResize, ::testing::Values(8, 16),
                         [](const auto& i) { return "Depth" + std::to_string(i.param); });

}  // namespace
