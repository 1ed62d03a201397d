/*
 * Converts pictures, rectangles and orientation codes between a photo's stored pixels and its
 * shown form. SourceOf describes a code as a start pixel and two steps, and ToShownOrientation
 * walks the stored buffer with them. ToStoredOrientation reuses that walk with the inverse code.
 * StoredRect repeats the same geometry for rectangles in its own table, so the two tables must
 * change together.
 */
#include "datamodel/orientation.h"

#include <cstring>

namespace {

// Shown pixel (sx, sy) of a W x H stored picture comes from stored pixel (X, Y).
struct Source {
  int dx_x, dx_y;  // change of X, Y per step in sx
  int dy_x, dy_y;  // change of X, Y per step in sy
  int x0, y0;      // stored pixel of shown (0, 0)
};

Source SourceOf(int code, int W, int H) {
  switch (code) {
    case 2: return {-1, 0, 0, 1, W - 1, 0};
    case 3: return {-1, 0, 0, -1, W - 1, H - 1};
    case 4: return {1, 0, 0, -1, 0, H - 1};
    case 5: return {0, 1, 1, 0, 0, 0};
    case 6: return {0, 1, -1, 0, W - 1, 0};
    case 7: return {0, -1, -1, 0, W - 1, H - 1};
    case 8: return {0, -1, 1, 0, 0, H - 1};
    default: return {1, 0, 0, 1, 0, 0};
  }
}

// The quarter turns 6 and 8 undo each other. The mirrors, the half turn and the two mirrored
// quarter turns are each their own inverse.
int InverseCode(int code) {
  if (code == 6) return 8;
  if (code == 8) return 6;
  return code;
}

}  // namespace

wxImage ToShownOrientation(const wxImage& stored, int code) {
  if (!stored.IsOk() || code < 2 || code > 8) return stored;
  const int W = stored.GetWidth(), H = stored.GetHeight();
  const bool turned = code >= 5;
  const int Ws = turned ? H : W, Hs = turned ? W : H;
  const Source s = SourceOf(code, W, H);
  // The new pixels are left uninitialised (false), since the loop below writes every one.
  wxImage out(Ws, Hs, false);
  const unsigned char* src = stored.GetData();
  unsigned char* dst = out.GetData();
  const unsigned char* src_alpha = stored.HasAlpha() ? stored.GetAlpha() : nullptr;
  unsigned char* dst_alpha = nullptr;
  if (src_alpha) {
    out.SetAlpha();
    dst_alpha = out.GetAlpha();
  }
  // For code 6 on a 4 x 3 stored picture the step is 1 * 4 + 0 = 4, and row 0 starts at p = 3. It
  // reads pixels 3, 7 and 11, the right-hand column from the top down.
  const long step = static_cast<long>(s.dx_y) * W + s.dx_x;  // stored pixels per shown step
  for (int sy = 0; sy < Hs; ++sy) {
    long p = static_cast<long>(s.y0 + sy * s.dy_y) * W + (s.x0 + sy * s.dy_x);
    unsigned char* d = dst + static_cast<size_t>(sy) * Ws * 3;
    // Step 1 means the shown row lies contiguously in the stored buffer, as with code 4, so it is
    // copied whole.
    if (step == 1) {
      std::memcpy(d, src + p * 3, static_cast<size_t>(Ws) * 3);
      if (dst_alpha)
        std::memcpy(dst_alpha + static_cast<size_t>(sy) * Ws, src_alpha + p, static_cast<size_t>(Ws));
      continue;
    }
    unsigned char* da = dst_alpha ? dst_alpha + static_cast<size_t>(sy) * Ws : nullptr;
    for (int sx = 0; sx < Ws; ++sx, p += step) {
      const unsigned char* q = src + p * 3;
      d[0] = q[0];
      d[1] = q[1];
      d[2] = q[2];
      d += 3;
      if (da) *da++ = src_alpha[p];
    }
  }
  return out;
}

wxImage ToStoredOrientation(const wxImage& shown, int code) {
  return ToShownOrientation(shown, InverseCode(code));
}

// Nothing is clipped. With code 6 and a photo shown at 300 x 400, the rectangle at (10, 20) sized
// 50 x 60 becomes x = 400 - 20 - 60 = 320, y = 10, sized 60 x 50.
ImageRect StoredRect(const ImageRect& r, int code, int Ws, int Hs) {
  switch (code) {
    case 1: return r;
    case 2: return {Ws - r.x - r.width, r.y, r.width, r.height};
    case 3: return {Ws - r.x - r.width, Hs - r.y - r.height, r.width, r.height};
    case 4: return {r.x, Hs - r.y - r.height, r.width, r.height};
    case 5: return {r.y, r.x, r.height, r.width};
    case 6: return {Hs - r.y - r.height, r.x, r.height, r.width};
    case 7: return {Hs - r.y - r.height, Ws - r.x - r.width, r.height, r.width};
    case 8: return {r.y, Ws - r.x - r.width, r.height, r.width};
    default: return r;
  }
}

int OrientationAfterTurn(int code, bool clockwise) {
  // Entry 0 is only filler so that codes index directly. Clockwise turns cycle 1, 8, 3, 6 and, for
  // mirrored pictures, 2, 7, 4, 5; kCounter runs the same cycles backwards.
  static const int kClockwise[9] = {0, 8, 7, 6, 5, 2, 1, 4, 3};
  static const int kCounter[9] = {0, 6, 5, 8, 7, 4, 3, 2, 1};
  if (code < 1 || code > 8) return code;
  return clockwise ? kClockwise[code] : kCounter[code];
}
