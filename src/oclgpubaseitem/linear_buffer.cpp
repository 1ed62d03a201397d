/*
 * Copies pixel rectangles between images and pitched host arrays one pixel at a time, and starts a
 * mask resize on the device. The copies share one index formula, so uploads and read-backs agree
 * on where a pixel lies. Only the copy back into a cached image is timed.
 */
#include "oclgpubaseitem/linear_buffer.h"

#include <chrono>
#include <cstddef>

#include "oclgpubaseitem/wrappers/bilinear_kernels.h"
#include "oclgpubaseitem/ocl_gpu_env.h"

namespace {

// For a rectangle starting at (10, 5), origin (1, 2) and pitch 100, pixel (12, 6) lands at (6 - 5
// + 2) * 100 + (12 - 10 + 1) = 303. The cast comes before the multiplication so that large buffers
// do not overflow int.
std::ptrdiff_t Index(const vigra::Rect2D& r, int x, int y, int bx, int by, int pitch) {
  return std::ptrdiff_t(y - r.top() + by) * pitch + (x - r.left() + bx);
}

template <class T>
bool CachedToBuffer(const vigra::CachedFileImage<T>& image, T* buffer, const vigra::Rect2D& r,
                    int bx, int by, int pitch) {
  for (int y = r.top(); y < r.bottom(); ++y)
    for (int x = r.left(); x < r.right(); ++x)
      buffer[Index(r, x, y, bx, by, pitch)] = image.PixelRef(x, y);
  return true;
}

}  // namespace

std::uint32_t TickCountMs() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool CopyCachedRectToBuffer(const vigra::CachedFileImage<vigra::UInt8>& image, vigra::UInt8* buffer,
                            const vigra::Rect2D& rect, int bx, int by, int pitch) {
  return CachedToBuffer(image, buffer, rect, bx, by, pitch);
}

bool CopyCachedRectToBuffer(const vigra::CachedFileImage<vigra::UInt16>& image,
                            vigra::UInt16* buffer, const vigra::Rect2D& rect, int bx, int by,
                            int pitch) {
  return CachedToBuffer(image, buffer, rect, bx, by, pitch);
}

bool CopyImageRectToBuffer(const vigra::BasicImage<vigra::UInt16>& image, vigra::UInt16* buffer,
                           const vigra::Rect2D& rect, int bx, int by, int pitch) {
  // Leaving here lets an empty rectangle succeed even for an image without pixels, where upperLeft
  // would throw.
  if (rect.isEmpty()) return true;
  const auto ul = image.upperLeft();  // VIGRA's precondition for an image without pixels
  for (int y = rect.top(); y < rect.bottom(); ++y)
    for (int x = rect.left(); x < rect.right(); ++x)
      buffer[Index(rect, x, y, bx, by, pitch)] = ul[vigra::Diff2D(x, y)];
  return true;
}

bool CopyBufferToCachedRect(TransferTiming& timing, const vigra::Int32* buffer,
                            vigra::CachedFileImage<vigra::Int32>& image, int bx, int by,
                            const vigra::Rect2D& rect, int pitch) {
  timing.startTick = TickCountMs();
  for (int y = rect.top(); y < rect.bottom(); ++y)
    for (int x = rect.left(); x < rect.right(); ++x)
      image.PixelRef(x, y) = buffer[Index(rect, x, y, bx, by, pitch)];
  timing.endTick = TickCountMs();
  // The unsigned difference stays right across one wrap of the tick counter: from 4294967290 to 4
  // is 10 ms, which adds 0.01 s.
  timing.totalSeconds += static_cast<float>(timing.endTick - timing.startTick) / 1000.0f;
  return true;
}

bool ResizeMaskOnDevice(OCLGPUEnv& env, ResizeMaskBLKernel& resize, cl_mem src, cl_mem dst,
                        std::uint32_t srcWidth, std::uint32_t srcHeight, std::uint32_t dstWidth,
                        std::uint32_t dstHeight) {
  resize.SetCommandQueue(env.GetCommandQueue(0));
  // Clears the wait list and completion pointer that an earlier use of the same wrapper may have
  // left behind.
  resize.SetEvents(nullptr, 0, nullptr);
  return resize.Run(src, dst, srcWidth, srcHeight, dstWidth, dstHeight) == 0.0f;
}
