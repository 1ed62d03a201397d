// Where a mapped panorama pixel lands in the photo, and the four photo pixels and weights of
// its bilinear sample. (u, v) is relative to the photo centre; the result is from the photo's
// top-left pixel.

typedef struct {
  size_t i00, i01, i10, i11;  // pixel indices: (x0, y0), (right, y0), (x0, low), (right, low)
  size_t mask;                // index of (x0, y0)
  float fx, fy;
} PhotoTaps;

// False when the point lies outside the image circle (lens types 0 and 1; the circle itself
// is outside) or outside the photo.
inline bool PhotoTapsAt(float u, float v, int img_type, float R2, float img_center_x,
                        float img_center_y, uint img_w, uint img_h, PhotoTaps* t) {
  if ((img_type == 0 || img_type == 1) && u * u + v * v >= R2) return false;
  const float x = u + img_center_x;
  const float y = v + img_center_y;
  if (x < 0.0f || x > (float)img_w - 1.0f || y < 0.0f || y > (float)img_h - 1.0f) return false;
  const int ix = (int)x;
  const int iy = (int)y;
  // On the last column (row) both neighbours are that column (row).
  const int right = x + 1.0f >= (float)img_w ? ix : ix + 1;
  const int low = y + 1.0f >= (float)img_h ? iy : iy + 1;
  t->i00 = (size_t)iy * img_w + ix;
  t->i01 = (size_t)iy * img_w + right;
  t->i10 = (size_t)low * img_w + ix;
  t->i11 = (size_t)low * img_w + right;
  t->mask = t->i00;
  t->fx = x - (float)ix;
  t->fy = y - (float)iy;
  return true;
}

inline float SampleTaps(float p00, float p01, float p10, float p11, float fx, float fy) {
  const float top = p00 * (1.0f - fx) + p01 * fx;
  const float bottom = p10 * (1.0f - fx) + p11 * fx;
  return top * (1.0f - fy) + bottom * fy;
}

