// Projection kernels of the whole-image programs: a photo into the output window, and the
// virtual zenith or nadir view cut out of the panorama and blended back into its polar rows.
// Images are four-channel: colour and, in the fourth channel, the exclusion mask of a source
// photo (full: not projected) or the coverage of a projected image (full where covered).
// Work sizes may be rounded up: every kernel tests its bounds.
// Assembled after shared/records.cl, shared/pano_coords.cl and shared/photo_sample.cl.

// Photo point (relative to the photo or view centre) to panorama point (relative to the
// panorama centre) through a photo-to-panorama record: shift, radial inverse, scale, the lens
// to a direction, the rotation, the yaw turn and the panorama projection.
inline void ImgCoords2PanoCoords(__constant GPUProjectParams* p, float sx, float sy, float* ox,
                                 float* oy) {
  const float d = p->fcoefs;
  float x = sx + p->shift_x;
  float y = sy + p->shift_y;
  const float c0 = p->radial_coefs[0], c1 = p->radial_coefs[1], c2 = p->radial_coefs[2],
              c3 = p->radial_coefs[3];
  if (fabs(c1) > 1e-8f || fabs(c2) > 1e-8f || fabs(c3) > 1e-8f) {
    // Newton solve of h (c0 + c1 h + c2 h^2 + c3 h^3) = r; the centre stays put.
    const float r = sqrt(x * x + y * y) / p->radial_Radius;
    if (r > 0.0f) {
      float h = r;
      float res = h * (c0 + h * (c1 + h * (c2 + h * c3))) - r;
      for (int i = 0; fabs(res) > 1e-6f && i < 100; ++i) {
        h -= res / (c0 + h * (2.0f * c1 + h * (3.0f * c2 + h * 4.0f * c3)));
        res = h * (c0 + h * (c1 + h * (c2 + h * c3))) - r;
      }
      x *= h / r;
      y *= h / r;
    }
  }
  x *= p->scale_x;
  y *= p->scale_y;

  float v[3];
  if (p->img_type == 3) {
    const float n = rsqrt(x * x + y * y + d * d);
    v[0] = x * n;
    v[1] = y * n;
    v[2] = d * n;
  } else {
    const float rho = sqrt(x * x + y * y);
    const float theta = rho / d;
    const float s = rho > 0.0f ? sin(theta) / rho : 0.0f;
    v[0] = s * x;
    v[1] = s * y;
    v[2] = cos(theta);
  }
  const float wx = p->persp_mat[0][0] * v[0] + p->persp_mat[1][0] * v[1] + p->persp_mat[2][0] * v[2];
  const float wy = p->persp_mat[0][1] * v[0] + p->persp_mat[1][1] * v[1] + p->persp_mat[2][1] * v[2];
  const float wz = p->persp_mat[0][2] * v[0] + p->persp_mat[1][2] * v[1] + p->persp_mat[2][2] * v[2];
  float ex = d * atan2(wx, wz);
  float ey = d * atan(wy / sqrt(wz * wz + wx * wx));

  ex += p->yaw_rotate_pixels;
  if (ex < -VQ_PI * d) ex += 2.0f * VQ_PI * d;
  if (ex > VQ_PI * d) ex -= 2.0f * VQ_PI * d;

  if (p->pano_type == 5) {
    ey = d * tan(ey / d);
  } else if (p->pano_type == 6) {
    const float lambda = ex / d;
    const float phi = ey / d;
    const float k = 2.0f * d / (1.0f + cos(lambda) * cos(phi));
    ex = k * sin(lambda) * cos(phi);
    ey = k * sin(phi);
  }
  *ox = ex;
  *oy = ey;
}

// The photo into the crop_width x crop_height output window whose top-left is panorama pixel
// (crop_offset_x, crop_offset_y): work item (i, j) is window pixel (roi_offset_x + i,
// roi_offset_y + j). Where the photo covers it, the bilinear sample with the channel gains
// (truncated, limited to full) and coverage full; with write_mask also the projection mask.
#define PROJ_IMAGE(NAME, T4, T, FULL)                                                           \
  __kernel void NAME(                                                                           \
      __global const T4* restrict src_img, __global T4* des_img, const float pano_center_x,     \
      const float pano_center_y, const uint img_w, const uint img_h, const float R2,            \
      const float img_center_x, const float img_center_y, const int pano_type,                  \
      const int img_type, const float fcoefs, const float yaw_rotate_pixels, const float m00,   \
      const float m01, const float m02, const float m10, const float m11, const float m12,      \
      const float m20, const float m21, const float m22, const float c0, const float c1,        \
      const float c2, const float c3, const float radial_threshold, const float radial_Radius,  \
      const float shift_x, const float shift_y, const float scale_x, const float scale_y,       \
      const int crop_offset_x, const int crop_offset_y, const int crop_width,                   \
      const int crop_height, const int roi_offset_x, const int roi_offset_y,                    \
      const int src_mask_valid, const float gain_r, const float gain_g, const float gain_b,     \
      const int write_mask, __global T* proj_mask) {                                            \
    const int ox = roi_offset_x + (int)get_global_id(0);                                        \
    const int oy = roi_offset_y + (int)get_global_id(1);                                        \
    if (ox < 0 || oy < 0 || ox >= crop_width || oy >= crop_height) return;                      \
    float u, v;                                                                                 \
    PanoCoords2ImgCoords(pano_type, img_type, fcoefs, yaw_rotate_pixels, m00, m01, m02, m10,    \
                         m11, m12, m20, m21, m22, c0, c1, c2, c3, radial_threshold,             \
                         radial_Radius, shift_x, shift_y, scale_x, scale_y,                     \
                         (float)(crop_offset_x + ox) - pano_center_x,                           \
                         (float)(crop_offset_y + oy) - pano_center_y, &u, &v);                  \
    PhotoTaps t;                                                                                \
    if (!PhotoTapsAt(u, v, img_type, R2, img_center_x, img_center_y, img_w, img_h, &t)) return; \
    if (src_mask_valid == 1 && src_img[t.mask].w == FULL) return;                               \
    const float4 p00 = convert_float4(src_img[t.i00]);                                          \
    const float4 p01 = convert_float4(src_img[t.i01]);                                          \
    const float4 p10 = convert_float4(src_img[t.i10]);                                          \
    const float4 p11 = convert_float4(src_img[t.i11]);                                          \
    const float r = SampleTaps(p00.x, p01.x, p10.x, p11.x, t.fx, t.fy) * gain_r;                \
    const float g = SampleTaps(p00.y, p01.y, p10.y, p11.y, t.fx, t.fy) * gain_g;                \
    const float b = SampleTaps(p00.z, p01.z, p10.z, p11.z, t.fx, t.fy) * gain_b;                \
    T4 out;                                                                                     \
    out.x = r > (float)FULL ? (T)FULL : (T)r;                                                   \
    out.y = g > (float)FULL ? (T)FULL : (T)g;                                                   \
    out.z = b > (float)FULL ? (T)FULL : (T)b;                                                   \
    out.w = FULL;                                                                               \
    const size_t o = (size_t)oy * crop_width + ox;                                              \
    des_img[o] = out;                                                                           \
    if (write_mask) proj_mask[o] = FULL;                                                        \
  }

PROJ_IMAGE(ProjImage_UCHAR4, uchar4, uchar, 255)
PROJ_IMAGE(ProjImage_USHORT4, ushort4, ushort, 65535)

// View pixel (x, y) of the vzn_w x vzn_h view mapped into the pano_w x pano_h panorama; where
// the panorama covers that pixel (fourth channel), the view takes its colour and coverage, and
// where the panorama's blend mask is set there and the union mask is still 0, the view blend
// mask and the union mask become full: the first image to reach a view pixel owns it. The
// view height comes from its centre, (vzn_h - 1) / 2.
#define CREATE_VZN(NAME, T4, T, FULL)                                                           \
  __kernel void NAME(__global const T4* restrict sphere_img,                                    \
                     __global const T* restrict sphere_blend, __global T4* vzn_img,             \
                     __global T* vzn_mask, __global T* vzn_blend, __global T* vzn_union,        \
                     __constant GPUProjectParams* vzn2pano, const float img_center_x,           \
                     const float img_center_y, const float pano_center_x,                       \
                     const float pano_center_y, const int vzn_w, const int pano_w,              \
                     const int pano_h) {                                                        \
    const int x = (int)get_global_id(0);                                                        \
    const int y = (int)get_global_id(1);                                                        \
    const int vzn_h = (int)(2.0f * img_center_y + 1.5f);                                        \
    if (x >= vzn_w || y >= vzn_h) return;                                                       \
    float dx = (float)x - img_center_x;                                                         \
    float dy = (float)y - img_center_y;                                                         \
    /* The pole direction itself never reaches the mapping. */                                  \
    if (fabs(dx) < 1e-9f) dx = 1e-9f;                                                           \
    if (fabs(dy) < 1e-9f) dy = 1e-9f;                                                           \
    float pu, pv;                                                                               \
    ImgCoords2PanoCoords(vzn2pano, dx, dy, &pu, &pv);                                           \
    const float px = pu + pano_center_x;                                                        \
    const float py = pv + pano_center_y;                                                        \
    if (!(px >= 0.0f && px < (float)pano_w && py >= 0.0f && py < (float)pano_h)) return;       \
    const size_t s = (size_t)(int)py * pano_w + (int)px;                                        \
    const T4 p = sphere_img[s];                                                                 \
    if (p.w == 0) return;                                                                       \
    const size_t o = (size_t)y * vzn_w + x;                                                     \
    vzn_img[o] = (T4)(p.x, p.y, p.z, FULL);                                                     \
    vzn_mask[o] = FULL;                                                                         \
    if (sphere_blend[s] != 0 && vzn_union[o] == 0) {                                            \
      vzn_blend[o] = FULL;                                                                      \
      vzn_union[o] = FULL;                                                                      \
    }                                                                                           \
  }

CREATE_VZN(CreateVirtualZenith_Nadir_UCHAR4, uchar4, uchar, 255)
CREATE_VZN(CreateVirtualZenith_Nadir_USHORT4, ushort4, ushort, 65535)

// Row h_range1 + j of the panorama, column i: within h1 rows of the pole the view replaces the
// panorama; over the next h2 rows the view's weight falls linearly to 0. The view is sampled
// bilinearly (edge pixels repeated) and rounded half up; the panorama's fourth channel stays.
#define BLEND_VZN(NAME, T4, T, FULL)                                                            \
  __kernel void NAME(__global const T4* restrict vzn_img, __global T4* sphere_img,              \
                     __constant GPUProjectParams* pano2vzn, const float img_center_x,           \
                     const float img_center_y, const float pano_center_x,                       \
                     const float pano_center_y, const int vzn_w, const int vzn_h,               \
                     const int pano_w, const int pano_h, const int h1, const int h2,            \
                     const int valid_h, const int h_range1, const int h_range2,                 \
                     const int is_zenith) {                                                     \
    const int x = (int)get_global_id(0);                                                        \
    const int y = h_range1 + (int)get_global_id(1);                                             \
    if (x >= pano_w || y >= h_range2 || y < 0 || y >= pano_h) return;                           \
    float a;                                                                                    \
    if (is_zenith == 1) {                                                                       \
      a = y <= h1 ? 1.0f : 1.0f - (float)(y - h1) / (float)h2;                                  \
    } else {                                                                                    \
      a = y >= pano_h - h1 ? 1.0f : (float)(y - (pano_h - valid_h)) / (float)h2;                \
    }                                                                                           \
    float s, t;                                                                                 \
    PanoCoords2ImgCoordsRecord(pano2vzn, (float)x - pano_center_x, (float)y - pano_center_y,    \
                               &s, &t);                                                         \
    const float sx = s + img_center_x;                                                          \
    const float sy = t + img_center_y;                                                          \
    if (!(sx >= 0.0f && sx < (float)vzn_w && sy >= 0.0f && sy < (float)vzn_h)) return;         \
    const int x0 = min((int)sx, vzn_w - 1);                                                     \
    const int y0 = min((int)sy, vzn_h - 1);                                                     \
    const int x1 = min(x0 + 1, vzn_w - 1);                                                      \
    const int y1 = min(y0 + 1, vzn_h - 1);                                                      \
    const float fx = sx - (float)(int)sx;                                                       \
    const float fy = sy - (float)(int)sy;                                                       \
    const float4 q00 = convert_float4(vzn_img[(size_t)y0 * vzn_w + x0]);                        \
    const float4 q01 = convert_float4(vzn_img[(size_t)y0 * vzn_w + x1]);                        \
    const float4 q10 = convert_float4(vzn_img[(size_t)y1 * vzn_w + x0]);                        \
    const float4 q11 = convert_float4(vzn_img[(size_t)y1 * vzn_w + x1]);                        \
    const float4 q = (q00 * (1.0f - fx) + q01 * fx) * (1.0f - fy) +                             \
                     (q10 * (1.0f - fx) + q11 * fx) * fy;                                       \
    const float4 qr = clamp(floor(q + 0.5f), 0.0f, (float)FULL);                                \
    __global T4* dst = sphere_img + (size_t)y * pano_w + x;                                     \
    T4 p = *dst;                                                                                \
    const float4 mixed = qr * a + convert_float4(p) * (1.0f - a);                               \
    const float4 mr = clamp(floor(mixed + 0.5f), 0.0f, (float)FULL);                            \
    p.x = (T)mr.x;                                                                              \
    p.y = (T)mr.y;                                                                              \
    p.z = (T)mr.z;                                                                              \
    *dst = p;                                                                                   \
  }

BLEND_VZN(FeatherBlendVZNtoPanorama_UCHAR4, uchar4, uchar, 255)
BLEND_VZN(FeatherBlendVZNtoPanorama_USHORT4, ushort4, ushort, 65535)
