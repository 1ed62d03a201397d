#pragma once
// The display-free parts of the drag rotation: composing the committed rotation with a drag's
// (nine row-major floats), and the guide grid the drag view draws over the best-fit rectangle.
//
// Pure functions: any thread.
#include <array>
#include <vector>

#include "velquin/ypr/model/flat_view_geometry.h"

namespace bn_panostitch::common_gui {

using RowMajor3x3 = std::array<float, 9>;

RowMajor3x3 IdentityRotation();
// The ordinary product a x b of row-major matrices, in single precision.
RowMajor3x3 MultiplyRotations(const RowMajor3x3& a, const RowMajor3x3& b);
bool IsIdentityRotation(const RowMajor3x3& m);

// One grid line in normalised device coordinates.
struct GridLine {
  float x0, y0, x1, y1;
};
// Seven vertical lines (an eighth of the width apart, counted from the right edge) and three
// horizontal ones (a quarter of the height apart, from the top) over `fit` in a cw x ch client
// area: an 8 x 4 grid, 45 degrees a cell on a spherical panorama.
std::vector<GridLine> DragGuideGrid(const ViewRect& fit, int cw, int ch);

}  // namespace bn_panostitch::common_gui
