/*
 * Both conversions go through AnchorBase, so with the same sizes and anchor each undoes the other
 * exactly.
 */
#include "publishdialogs/model/anchor_geometry.h"

namespace VQ::PublishDialogs {

IntPoint AnchorBase(const IntSize& viewer, const IntSize& picture, int anchor) {
  if (anchor < 0 || anchor > 8) anchor = 0;
  const int col = anchor % 3;
  const int row = anchor / 3;
  // Each size is halved before the subtraction: a viewer 101 wide with a picture 10 wide gives 50
  // - 5 = 45 for column 1 and 90 for column 2.
  return {col * (viewer.width / 2 - picture.width / 2),
          row * (viewer.height / 2 - picture.height / 2)};
}

IntPoint OffsetToPosition(const IntSize& viewer, const IntSize& picture, int anchor,
                          const IntPoint& offset) {
  const IntPoint base = AnchorBase(viewer, picture, anchor);
  return {base.x + offset.x, base.y + offset.y};
}

IntPoint PositionToOffset(const IntSize& viewer, const IntSize& picture, int anchor,
                          const IntPoint& position) {
  const IntPoint base = AnchorBase(viewer, picture, anchor);
  return {position.x - base.x, position.y - base.y};
}

}  // namespace VQ::PublishDialogs
