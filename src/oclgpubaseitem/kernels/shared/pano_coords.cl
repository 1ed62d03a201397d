// Panorama point (relative to the panorama centre) to photo point (relative to the photo
// centre), in single precision: the panorama projection to the sphere, the yaw turn, the
// equidistant plane, the rotation, the lens, scale, radial polynomial and shift. sqrt, sin,
// cos and tan are the device's fast versions; atan, atan2 and asin the precise ones.

#define VQ_PI 3.14159265358979323846f

inline void PanoCoords2ImgCoords(int pano_type, int img_type, float f, float yaw_rotate_pixels,
                                 float m00, float m01, float m02, float m10, float m11,
                                 float m12, float m20, float m21, float m22, float c0, float c1,
                                 float c2, float c3, float radial_threshold,
                                 float radial_Radius, float shift_x, float shift_y,
                                 float scale_x, float scale_y, float pano_x, float pano_y,
                                 float* img_x, float* img_y) {
  float x = pano_x;
  float y = pano_y;

  if (pano_type == 5) {
    y = f * atan(y / f);
  } else if (pano_type == 6) {
    const float X = x / f;
    const float Y = y / f;
    const float rho = native_sqrt(X * X + Y * Y);
    const float c = 2.0f * atan(rho * 0.5f);
    if (rho <= 1e-10f) {
      x = 0.0f;
      y = 0.0f;
    } else {
      const float sc = native_sin(c);
      const float cc = native_cos(c);
      y = f * asin(Y * sc / rho);
      x = (fabs(cc) < 1e-10f && fabs(X) < 1e-10f) ? 0.0f : f * atan2(X * sc, cc * rho);
    }
  }

  x += yaw_rotate_pixels;
  if (x < -VQ_PI * f) x += 2.0f * VQ_PI * f;
  if (x > VQ_PI * f) x -= 2.0f * VQ_PI * f;

  {  // sphere to the equidistant plane
    const float phi = x / f;
    const float theta = y / f;
    const float ct = native_cos(theta);
    const float vx = ct * native_sin(phi);
    const float vy = native_sin(theta);
    const float vz = ct * native_cos(phi);
    const float r_xy = native_sqrt(vx * vx + vy * vy);
    const float alpha = atan2(r_xy, vz);
    if (r_xy > 1e-8f) {
      x = f * alpha * vx / r_xy;
      y = f * alpha * vy / r_xy;
    } else {
      x = 0.0f;
      y = 0.0f;
    }
  }

  {  // rotation by the transposed matrix
    const float r = native_sqrt(x * x + y * y);
    const float theta = r / f;
    const float s = r == 0.0f ? 0.0f : native_sin(theta) / r;
    const float vx = s * x;
    const float vy = s * y;
    const float vz = native_cos(theta);
    const float wx = m00 * vx + m10 * vy + m20 * vz;
    const float wy = m01 * vx + m11 * vy + m21 * vz;
    const float wz = m02 * vx + m12 * vy + m22 * vz;
    const float rr = native_sqrt(wx * wx + wy * wy);
    const float k = fabs(rr) < 1e-6f ? 0.0f : f * atan2(rr, wz) / rr;
    x = k * wx;
    y = k * wy;
  }

  if (img_type == 3) {  // rectilinear
    const float r = native_sqrt(x * x + y * y);
    const float theta = r / f;
    float factor;
    if (theta >= VQ_PI * 0.5f) {
      factor = 1.6e16f;
    } else if (theta == 0.0f) {
      factor = 1.0f;
    } else {
      factor = native_tan(theta) / theta;
    }
    x *= factor;
    y *= factor;
  }

  x *= scale_x;
  y *= scale_y;

  if (fabs(c1) > 1e-8f || fabs(c2) > 1e-8f || fabs(c3) > 1e-8f) {
    const float r = native_sqrt(x * x + y * y) / radial_Radius;
    const float s = r < radial_threshold ? c0 + c1 * r + c2 * r * r + c3 * r * r * r : 1000.0f;
    x *= s;
    y *= s;
  }

  *img_x = x + shift_x;
  *img_y = y + shift_y;
}

// The same through a record in constant memory.
inline void PanoCoords2ImgCoordsRecord(__constant GPUProjectParams* p, float pano_x,
                                       float pano_y, float* img_x, float* img_y) {
  PanoCoords2ImgCoords(p->pano_type, p->img_type, p->fcoefs, p->yaw_rotate_pixels,
                       p->persp_mat[0][0], p->persp_mat[0][1], p->persp_mat[0][2],
                       p->persp_mat[1][0], p->persp_mat[1][1], p->persp_mat[1][2],
                       p->persp_mat[2][0], p->persp_mat[2][1], p->persp_mat[2][2],
                       p->radial_coefs[0], p->radial_coefs[1], p->radial_coefs[2],
                       p->radial_coefs[3], p->radial_threshold, p->radial_Radius, p->shift_x,
                       p->shift_y, p->scale_x, p->scale_y, pano_x, pano_y, img_x, img_y);
}

