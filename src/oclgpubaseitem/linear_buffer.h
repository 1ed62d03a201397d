#pragma once
// Pixels between images and the plain host arrays that GPU executors upload from and read back
// into, and the mask resize step on an executor's device. A linear buffer has a row pitch P
// (pixels) and an origin (bx, by): pixel (x, y) of the rectangle [x0, x1) x [y0, y1) lies at
// index (y - y0 + by) * P + (x - x0 + bx). Callers pass rectangles inside the image and
// buffers large enough; nothing is checked.
//
// Threads: the calling thread, between kernel runs on the executor's own queue.
#include <CL/cl.h>

#include <cstdint>
#include <vigra/basicimage.hxx>
#include <vigra/diff2d.hxx>
#include <vigra/sized_int.hxx>

#include "cached_file_image/cf_opaque.h"

class OCLGPUEnv;
class ResizeMaskBLKernel;

// Transfer times of the strip-wise GPU executor: ticks (ms) of the last transfer and the
// running total in seconds.
struct TransferTiming {
  std::uint32_t startTick = 0;
  std::uint32_t endTick = 0;
  float totalSeconds = 0.0f;
};

// Milliseconds of a monotonic clock, wrapping at 2^32.
std::uint32_t TickCountMs();

bool CopyCachedRectToBuffer(const vigra::CachedFileImage<vigra::UInt8>& image, vigra::UInt8* buffer,
                            const vigra::Rect2D& rect, int bx, int by, int pitch);
bool CopyCachedRectToBuffer(const vigra::CachedFileImage<vigra::UInt16>& image,
                            vigra::UInt16* buffer, const vigra::Rect2D& rect, int bx, int by,
                            int pitch);
// Throws VIGRA's precondition error for a non-empty rectangle of an image without pixels.
bool CopyImageRectToBuffer(const vigra::BasicImage<vigra::UInt16>& image, vigra::UInt16* buffer,
                           const vigra::Rect2D& rect, int bx, int by, int pitch);
// Adds the copy's time to `timing` (also for an empty rectangle).
bool CopyBufferToCachedRect(TransferTiming& timing, const vigra::Int32* buffer,
                            vigra::CachedFileImage<vigra::Int32>& image, int bx, int by,
                            const vigra::Rect2D& rect, int pitch);

// Runs the executor's mask resize wrapper on queue 0 of its environment, with no events;
// true when the run was enqueued.
bool ResizeMaskOnDevice(OCLGPUEnv& env, ResizeMaskBLKernel& resize, cl_mem src, cl_mem dst,
                        std::uint32_t srcWidth, std::uint32_t srcHeight, std::uint32_t dstWidth,
                        std::uint32_t dstHeight);
