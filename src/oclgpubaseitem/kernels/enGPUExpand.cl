// The sphere expansion of the video engines: a circular-fisheye frame cut into the square that
// holds its image circle. Destination pixel (x, y) of the dst_w x dst_h square is source pixel
// (x + offset_x, y + offset_y). Inside the valid area (left <= x <= right, up <= y <= down, and
// on the source) it takes the source colour and an exclusion value of 0 in the fourth channel;
// everywhere else it is black with exclusion 255, so a projection that reads the exclusion mask
// leaves out what the frame does not hold. The limits arrive as floats and are whole numbers.
// The work size may be rounded up: items beyond the square do nothing.

__kernel void CreateSphereImage_MASK_UCHAR4(
    __global const uchar4* restrict src, __global uchar4* dst, const int src_w, const int src_h,
    const int dst_w, const int dst_h, const int offset_x, const int offset_y,
    const float ratio_left, const float ratio_right, const float ratio_up,
    const float ratio_dn) {
  const int x = (int)get_global_id(0);
  const int y = (int)get_global_id(1);
  if (x >= dst_w || y >= dst_h) return;
  const int sx = x + offset_x;
  const int sy = y + offset_y;
  const float fx = (float)x;
  const float fy = (float)y;
  const bool valid = fx >= ratio_left && fx <= ratio_right && fy >= ratio_up && fy <= ratio_dn &&
                     sx >= 0 && sx < src_w && sy >= 0 && sy < src_h;
  uchar4 out = (uchar4)(0, 0, 0, 255);
  if (valid) {
    out = src[(size_t)sy * src_w + sx];
    out.w = 0;
  }
  dst[(size_t)y * dst_w + x] = out;
}
