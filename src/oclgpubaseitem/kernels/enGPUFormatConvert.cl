// Conversions between an RGB image with a separate alpha and one four-channel image (alpha in
// the fourth channel), over w x h pixels.

#define RGB_A_2_RGBA(NAME, T)                                                               \
  __kernel void NAME(__global const T* restrict rgb, __global const T* restrict alpha,      \
                     __global T* rgba, int w, int h) {                                      \
    const int x = (int)get_global_id(0);                                                    \
    const int y = (int)get_global_id(1);                                                    \
    if (x >= w || y >= h) return;                                                           \
    const size_t o = (size_t)y * w + x;                                                     \
    rgba[4 * o] = rgb[3 * o];                                                               \
    rgba[4 * o + 1] = rgb[3 * o + 1];                                                       \
    rgba[4 * o + 2] = rgb[3 * o + 2];                                                       \
    rgba[4 * o + 3] = alpha[o];                                                             \
  }

#define RGBA_2_RGB_A(NAME, T)                                                               \
  __kernel void NAME(__global const T* restrict rgba, __global T* rgb, __global T* alpha,   \
                     int w, int h) {                                                        \
    const int x = (int)get_global_id(0);                                                    \
    const int y = (int)get_global_id(1);                                                    \
    if (x >= w || y >= h) return;                                                           \
    const size_t o = (size_t)y * w + x;                                                     \
    rgb[3 * o] = rgba[4 * o];                                                               \
    rgb[3 * o + 1] = rgba[4 * o + 1];                                                       \
    rgb[3 * o + 2] = rgba[4 * o + 2];                                                       \
    alpha[o] = rgba[4 * o + 3];                                                             \
  }

RGB_A_2_RGBA(RGB_A_2_RGBA_8bit, uchar)
RGB_A_2_RGBA(RGB_A_2_RGBA_16bit, ushort)
RGBA_2_RGB_A(RGBA_2_RGB_A_8bit, uchar)
RGBA_2_RGB_A(RGBA_2_RGB_A_16bit, ushort)
