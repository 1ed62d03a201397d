#pragma once
// The YUV frame format of the video engines and its CPU reference: I420 (the Y plane of w x h
// bytes, then the U plane and then the V plane of w/2 x h/2 bytes each), 8 bits, with the
// BT.601 limited-range matrix (Y 16..235, U and V 16..240) in 16-bit fixed point. The device
// kernels ("RGBA_2_YUV_8bit", "YUV_2_RGBA_8bit") compute the same integers, so a host can
// prepare frames here and get the same bytes the device would.
//
// RGBA to YUV: the chroma of each 2 x 2 block comes from the sums of its pixels; each pixel's
// luma is the rounded value or its neighbour below or above, whichever decodes nearest to the
// pixel with the block's chroma, so a block of one colour comes back within one level in every
// channel. YUV to RGBA writes alpha 255. The engines take even sizes only; an odd last column
// or row shares the chroma of the block before it.
//
// Threads: any; rows run on OpenMP threads.
#include <cstddef>

namespace VQ::Video {

// Bytes of a w x h I420 frame: w h + 2 (w/2)(h/2), which is w h 3 / 2 for even sizes.
std::size_t I420Bytes(int width, int height);

void RgbaToI420(const unsigned char* rgba, int width, int height, unsigned char* yuv);
void I420ToRgba(const unsigned char* yuv, int width, int height, unsigned char* rgba);

// One pixel of a decoded frame, from its luma and its block's chroma.
void DecodeYuv(int y, int u, int v, unsigned char rgb[3]);

}  // namespace VQ::Video
