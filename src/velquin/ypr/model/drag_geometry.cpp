/*
 * Does the matrix products of the drag rotation and lays out its guide lines, keeping no state
 * between calls.
 */
#include "velquin/ypr/model/drag_geometry.h"

namespace bn_panostitch::common_gui {

RowMajor3x3 IdentityRotation() { return {1, 0, 0, 0, 1, 0, 0, 0, 1}; }

RowMajor3x3 MultiplyRotations(const RowMajor3x3& a, const RowMajor3x3& b) {
  RowMajor3x3 out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      out[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
  return out;
}

// The comparison is exact, so a rotation that is off by a rounding error does not count as the
// identity.
bool IsIdentityRotation(const RowMajor3x3& m) { return m == IdentityRotation(); }

std::vector<GridLine> DragGuideGrid(const ViewRect& fit, int cw, int ch) {
  std::vector<GridLine> lines;
  if (cw <= 0 || ch <= 0) return lines;
  // Client y grows downwards and device y upwards. A fit of 800 x 400 at (0, 50) in an 800 x 500
  // client gives top 0.8, bottom -0.8, dx 0.25 and dy 0.4, so the horizontal lines lie at 0.4, 0
  // and -0.4.
  const float hw = cw / 2.0f, hh = ch / 2.0f;
  const float top = (hh - fit.y) / hh;
  const float bottom = (hh - fit.y - fit.height) / hh;
  const float left = (fit.x - hw) / hw;
  const float right = (fit.x + fit.width - hw) / hw;
  const float dx = float(fit.width) / cw * 2.0f * 0.125f;
  const float dy = float(fit.height) / ch * 2.0f * 0.25f;
  for (int k = 1; k <= 7; ++k) lines.push_back({right - k * dx, top, right - k * dx, bottom});
  for (int k = 1; k <= 3; ++k) lines.push_back({left, top - k * dy, right, top - k * dy});
  return lines;
}

}  // namespace bn_panostitch::common_gui
