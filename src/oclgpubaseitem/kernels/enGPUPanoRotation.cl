// Turning a spherical panorama (width twice the height) by a 3 x 3 matrix, as the preview's
// CPU rotator does it (velquin/yprrotator/pano_rotation_rule.h); the two agree within one step
// per channel, the difference of the trigonometric functions.
//
// Work item (j, i) is output pixel (j, i); items outside pano_w x pano_h write nothing. Its
// direction d = (cos phi cos theta, sin phi cos theta, sin theta), phi = (j - W/2) 2 pi / W,
// theta = (H/2 - i) 2 pi / W (pi the single-precision 3.1415927), is a row vector: the source
// direction is s = d * mat (mat row-major). s falls on sx = atan2(s.y, s.x) (W / 2 pi) + W/2,
// sy = H/2 - asin(s.z) (W / 2 pi). A position within 1/1024 pixel of a whole pixel is that
// pixel, and the seam itself (sx = W) is column 0. Bilinear weights come from the unclamped
// floors; the four indices are clamped into the image (no wrap between the last column and
// the seam, none at the poles). Each colour channel stores its weighted
// sum truncated, 255 above 255. The fourth byte of a four-channel pixel is the source's at the
// same pixel: alpha is not turned.

#define VQ_ROT_PI 3.1415927f
#define VQ_ROT_SNAP (1.0f / 1024.0f)

inline float VqRotSnap(float v) {
  const float r = rint(v);
  return fabs(v - r) < VQ_ROT_SNAP ? r : v;
}

// The floor of v as an index in [-1, n]; NaN counts as -1.
inline int VqRotFloorIndex(float f, int n) {
  if (!(f >= -1.0f)) return -1;
  if (f > (float)n) return n;
  return (int)f;
}

inline int VqRotClamp(int v, int n) { return v < 0 ? 0 : (v > n - 1 ? n - 1 : v); }

inline uchar VqRotStore(float v) {
  if (v > 255.0f) return (uchar)255;
  if (!(v > 0.0f)) return (uchar)0;
  return (uchar)(int)v;
}

// The sampling position of output pixel (j, i): source indices and weights.
typedef struct {
  int x0, x1, y0, y1;
  float fx, fy;
} VqRotSample;

inline VqRotSample VqRotLocate(int j, int i, int w, int h, __global const float* m) {
  const float two_pi = 2.0f * VQ_ROT_PI;
  const float fw = (float)w;
  const float fh = (float)h;
  const float phi = ((float)j - fw * 0.5f) * two_pi / fw;
  const float theta = (fh * 0.5f - (float)i) * two_pi / fw;
  const float ct = cos(theta);
  const float x = cos(phi) * ct;
  const float y = sin(phi) * ct;
  const float z = sin(theta);
  const float s0 = x * m[0] + y * m[3] + z * m[6];
  const float s1 = x * m[1] + y * m[4] + z * m[7];
  float s2 = x * m[2] + y * m[5] + z * m[8];
  s2 = s2 > 1.0f ? 1.0f : (s2 < -1.0f ? -1.0f : s2);
  const float pixels_per_radian = fw / two_pi;
  float sx = VqRotSnap(atan2(s1, s0) * pixels_per_radian + fw * 0.5f);
  if (sx >= fw) sx -= fw;
  const float sy = VqRotSnap(fh * 0.5f - asin(s2) * pixels_per_radian);
  const float flx = floor(sx);
  const float fly = floor(sy);
  VqRotSample r;
  r.fx = sx - flx;
  r.fy = sy - fly;
  r.x0 = VqRotClamp(VqRotFloorIndex(flx, w), w);
  r.x1 = VqRotClamp(r.x0 + 1, w);
  r.y0 = VqRotClamp(VqRotFloorIndex(fly, h), h);
  r.y1 = VqRotClamp(r.y0 + 1, h);
  return r;
}

inline float VqRotBlend(float p00, float p10, float p01, float p11, float fx, float fy) {
  return (p00 * (1.0f - fx) + p10 * fx) * (1.0f - fy) + (p01 * (1.0f - fx) + p11 * fx) * fy;
}

__kernel void SpherePanoRotate_UCHAR4(__global const uchar4* src_pano, __global uchar4* dst_pano,
                                      const int pano_w, const int pano_h,
                                      __global const float* mat) {
  const int j = (int)get_global_id(0);
  const int i = (int)get_global_id(1);
  if (j >= pano_w || i >= pano_h) return;
  const VqRotSample s = VqRotLocate(j, i, pano_w, pano_h, mat);
  const float4 p00 = convert_float4(src_pano[s.y0 * pano_w + s.x0]);
  const float4 p10 = convert_float4(src_pano[s.y0 * pano_w + s.x1]);
  const float4 p01 = convert_float4(src_pano[s.y1 * pano_w + s.x0]);
  const float4 p11 = convert_float4(src_pano[s.y1 * pano_w + s.x1]);
  uchar4 out;
  out.x = VqRotStore(VqRotBlend(p00.x, p10.x, p01.x, p11.x, s.fx, s.fy));
  out.y = VqRotStore(VqRotBlend(p00.y, p10.y, p01.y, p11.y, s.fx, s.fy));
  out.z = VqRotStore(VqRotBlend(p00.z, p10.z, p01.z, p11.z, s.fx, s.fy));
  out.w = src_pano[i * pano_w + j].w;
  dst_pano[i * pano_w + j] = out;
}

__kernel void SpherePanoRotate_UCHAR(__global const uchar* src_pano, __global uchar* dst_pano,
                                     const int pano_w, const int pano_h,
                                     __global const float* mat) {
  const int j = (int)get_global_id(0);
  const int i = (int)get_global_id(1);
  if (j >= pano_w || i >= pano_h) return;
  const VqRotSample s = VqRotLocate(j, i, pano_w, pano_h, mat);
  const float p00 = (float)src_pano[s.y0 * pano_w + s.x0];
  const float p10 = (float)src_pano[s.y0 * pano_w + s.x1];
  const float p01 = (float)src_pano[s.y1 * pano_w + s.x0];
  const float p11 = (float)src_pano[s.y1 * pano_w + s.x1];
  dst_pano[i * pano_w + j] = VqRotStore(VqRotBlend(p00, p10, p01, p11, s.fx, s.fy));
}
