// The pixel-type-free pieces of inpaint_front.h.
#include <cmath>

#include "velquin/inpaint/inpaint_front_impl.h"

double ConfidenceTerm(int x, int y, int r, const ConfidenceGrid& confidence) {
  const VQ::Inpaint::detail::Window win =
      VQ::Inpaint::detail::ClipWindow(x, y, r, r, confidence.width(), confidence.height());
  std::int64_t sum = 0;
  for (int yy = win.y0; yy <= win.y1; ++yy) {
    const std::int32_t* row = confidence.Row(yy);
    for (int xx = win.x0; xx <= win.x1; ++xx) sum += row[xx];
  }
  // At corner (0, 0) with r = 1, four pixels of confidence 1 give 4 / 9 rather than 1, so a
  // clipped window scores lower.
  const double side = 2.0 * r + 1.0;
  return double(sum) / (side * side);
}

double FillFrontNormal(int x, int y, double& dirY, double& dirX, const FillStatusGrid& status,
                       int width, int height) {
  const VQ::Inpaint::detail::Window win =
      VQ::Inpaint::detail::ClipWindow(x, y, 1, 1, width, height);
  int found = 0, xa = 0, ya = 0, xb = 0, yb = 0;
  for (int yy = win.y0; yy <= win.y1 && found < 2; ++yy)
    for (int xx = win.x0; xx <= win.x1 && found < 2; ++xx) {
      if ((xx == x && yy == y) || status(xx, yy) != FillStatusGrid::kFront) continue;
      if (found++ == 0) {
        xa = xx;
        ya = yy;
      } else {
        xb = xx;
        yb = yy;
      }
    }
  // An isolated front pixel still gets a direction of unit length, as 0.36 + 0.64 = 1.
  if (found < 2) {
    dirY = 0.6;
    dirX = 0.8;
    return 0.6;
  }
  // The two pixels are distinct, so len is at least 1 and the divisions are defined: (x - 1, y)
  // and (x + 1, y) give dx 2, dy 0, len 2, hence dirY 0 and dirX 1.
  const double dx = xb - xa, dy = yb - ya;
  const double len = std::sqrt(dx * dx + dy * dy);
  dirY = dy / len;
  dirX = dx / len;
  return len;
}
