// The view-corrected video engine's kernels: a live camera frame mapped into the rows of a
// panorama (rotation, homography, lens model), and the coverage of the static band's rows.
// Masks are one byte per pixel, images four bytes; the work sizes may be rounded up, so every
// kernel tests its bounds.
//
// The mapping of panorama pixel (j, i) of a Wp x Hp panorama, in single precision (1e-4 guards
// the divisions):
//   lon = (j - Wp/2) 2pi / Wp, lat = (Hp/2 - i) 2pi / Wp; d = (cos lat cos lon,
//   cos lat sin lon, sin lat); p = Rmat^T d, not covered when p.z < 0; (xn, yn) = p.xy / p.z;
//   (X, Y) = Hmat (xn, yn, 1) divided by its third row; phi = atan2(Y, X), theta the angle
//   between (X, Y, 1) and the axis; r = theta / (fov/2) below type 3, tan theta / tan(fov/2)
//   from type 3 on; rho = r R q with q = (1 - a - b - c) + a r + b r^2 + c r^3 below r_t, else
//   1000; (x, y) = (u0 + rho cos phi + shift_x, v0 - rho sin phi + shift_y), covered when it
//   lies on the frame and, for types 0 and 1, within R of (u0, v0).
// The colour is the frame's bilinear sample (edge pixels repeated, truncated, at most 255),
// written with full coverage.

#define VC_PI 3.14159265358979323846f

inline bool ViewCorrectMap(float j, float i, int pano_w, int pano_h, const float* rm,
                           const float* hm, int img_type, float fov, float a, float b, float c,
                           float r_t, float shift_x, float shift_y, float u0, float v0, float R,
                           int img_w, int img_h, float* ox, float* oy) {
  const float wp = (float)pano_w;
  const float lon = (j - wp / 2.0f) * 2.0f * VC_PI / wp;
  const float lat = ((float)pano_h / 2.0f - i) * 2.0f * VC_PI / wp;
  const float dx = cos(lat) * cos(lon);
  const float dy = cos(lat) * sin(lon);
  const float dz = sin(lat);
  const float p0 = rm[0] * dx + rm[3] * dy + rm[6] * dz;
  const float p1 = rm[1] * dx + rm[4] * dy + rm[7] * dz;
  const float p2 = rm[2] * dx + rm[5] * dy + rm[8] * dz;
  if (p2 < 0.0f) return false;
  const float xn = p0 / (p2 + 1e-4f);
  const float yn = p1 / (p2 + 1e-4f);
  const float s = hm[6] * xn + hm[7] * yn + hm[8] + 1e-4f;
  const float X = (hm[0] * xn + hm[1] * yn + hm[2]) / s;
  const float Y = (hm[3] * xn + hm[4] * yn + hm[5]) / s;
  const float phi = atan2(Y, X);
  const float theta = atan(sqrt(X * X + Y * Y));
  const float halfFov = fov / 2.0f * VC_PI / 180.0f;
  const float r = img_type < 3 ? theta / halfFov : tan(theta) / tan(halfFov);
  const float q = r < r_t ? (1.0f - a - b - c) + a * r + b * r * r + c * r * r * r : 1000.0f;
  const float rho = r * R * q;
  const float x = cos(phi) * rho + u0 + shift_x;
  const float y = v0 - sin(phi) * rho + shift_y;
  if (!(x >= 0.0f && x <= (float)(img_w - 1) && y >= 0.0f && y <= (float)(img_h - 1)))
    return false;
  if (img_type < 2 && (x - u0) * (x - u0) + (y - v0) * (y - v0) > R * R) return false;
  *ox = x;
  *oy = y;
  return true;
}

__kernel void viewCorrectImage2Pano_UCHAR4(
    __global const uchar4* restrict src, __global uchar4* des, __global uchar* des_mask,
    const int img_w, const int img_h, const int panorama_w, const int panorama_h,
    const float r0, const float r1, const float r2, const float r3, const float r4,
    const float r5, const float r6, const float r7, const float r8,
    const float h0, const float h1, const float h2, const float h3, const float h4,
    const float h5, const float h6, const float h7, const float h8,
    const int img_type, const float fov, const float a, const float b, const float c,
    const float r_t, const float shift_x, const float shift_y, const float u0, const float v0,
    const float R, const int min_J, const int max_J, const int min_I, const int max_I) {
  const int col = (int)get_global_id(0);
  const int row = min_J + (int)get_global_id(1);
  if (col >= panorama_w || row > max_J || row < 0 || row >= panorama_h) return;
  if (col < min_I || col > max_I) return;
  const float rm[9] = {r0, r1, r2, r3, r4, r5, r6, r7, r8};
  const float hm[9] = {h0, h1, h2, h3, h4, h5, h6, h7, h8};
  float x, y;
  if (!ViewCorrectMap((float)col, (float)row, panorama_w, panorama_h, rm, hm, img_type, fov, a,
                      b, c, r_t, shift_x, shift_y, u0, v0, R, img_w, img_h, &x, &y))
    return;
  const float flx = floor(x);
  const float fly = floor(y);
  const int x0 = clamp((int)flx, 0, img_w - 1);
  const int y0 = clamp((int)fly, 0, img_h - 1);
  const int x1 = min(x0 + 1, img_w - 1);
  const int y1 = min(y0 + 1, img_h - 1);
  const float fx = x - flx;
  const float fy = y - fly;
  const float4 p00 = convert_float4(src[(size_t)y0 * img_w + x0]);
  const float4 p10 = convert_float4(src[(size_t)y0 * img_w + x1]);
  const float4 p01 = convert_float4(src[(size_t)y1 * img_w + x0]);
  const float4 p11 = convert_float4(src[(size_t)y1 * img_w + x1]);
  const float4 v = fy * (fx * p11 + (1.0f - fx) * p01) + (1.0f - fy) * (fx * p10 + (1.0f - fx) * p00);
  uchar4 out;
  out.x = v.x > 255.0f ? (uchar)255 : (uchar)v.x;
  out.y = v.y > 255.0f ? (uchar)255 : (uchar)v.y;
  out.z = v.z > 255.0f ? (uchar)255 : (uchar)v.z;
  out.w = 255;
  const size_t o = (size_t)row * panorama_w + col;
  des[o] = out;
  des_mask[o] = 255;
}

// Rows min_J .. max_J of the pano_w x pano_h mask marked covered (255).
__kernel void panoProjMask_UCHAR4(const int min_J, const int max_J, const int pano_w,
                                  const int pano_h, __global uchar* des_mask) {
  const int col = (int)get_global_id(0);
  const int row = min_J + (int)get_global_id(1);
  if (col >= pano_w || row > max_J || row < 0 || row >= pano_h) return;
  des_mask[(size_t)row * pano_w + col] = 255;
}
