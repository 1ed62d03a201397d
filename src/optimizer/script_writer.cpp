/*
 * Formats single script lines as text and returns each with its newline, so a caller builds a
 * script by appending them in image order. Nothing is kept between calls.
 */
#include "optimizer/script_writer.h"

#include "optimizer/script_io.h"

int32_t ScriptFormatCode(int32_t image_type) {
  switch (image_type) {
    case 3: return 0;
    case 2: return 3;
    case 0:
    case 1: return 2;
    default: return -1;
  }
}

std::string PanoScriptLine(int32_t width, int32_t height) {
  std::string s;
  AppendFormat(s, "p w%d h%d f2 v360 u20 n\"JPEG g0 q100\"\n", width, height);
  return s;
}

std::string FullImageScriptLine(int32_t width, int32_t height, int32_t format, double yaw,
                                double pitch, double roll, double hfov, double a, double b,
                                double c, double d, double e) {
  std::string s;
  // %f rounds to six decimals, so 0.0000004 goes out as 0.000000 and the solver starts from the
  // rounded value.
  AppendFormat(s, "i w%d h%d f%d y%f p%f r%f v%f a%f  b%f c%f d%f e%f\n", width, height, format,
               yaw, pitch, roll, hfov, a, b, c, d, e);
  return s;
}

std::string LinkedImageScriptLine(int32_t width, int32_t height, int32_t format, int32_t anchor,
                                  bool own_hfov, double hfov) {
  std::string s;
  const int32_t k = anchor;
  // The "=" makes the number an image link: with anchor 0, "v=0" takes the field of view of image
  // 0, while "v0" would be a literal zero.
  if (own_hfov) {
    AppendFormat(s, "i w%d h%d f%d y0 p0 r0 v%f a=%d  b=%d c=%d d=%d e=%d\n", width, height,
                 format, hfov, k, k, k, k, k);
  } else {
    AppendFormat(s, "i w%d h%d f%d y0 p0 r0 v=%d a=%d  b=%d c=%d d=%d e=%d\n", width, height,
                 format, k, k, k, k, k, k);
  }
  return s;
}

std::string ControlPointScriptLine(int32_t n, int32_t N, double x, double y, double X, double Y) {
  std::string s;
  AppendFormat(s, "c n%d N%d x%f y%f X%f Y%f t0\n", n, N, x, y, X, Y);
  return s;
}
