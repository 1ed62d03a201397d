#pragma once
// Where a viewer component's picture sits on the control-button dialog's canvas, from its anchor
// cell (0 to 8 of a 3 x 3 grid over the viewer, row by row from the top left) and its offset
// from that anchor, and back. Cell 0 puts the picture into the top-left corner, 4 centres it, 8
// puts it into the bottom-right corner; any other cell counts as 0. Halvings truncate towards
// zero, as the published viewer computes them.
// Any thread.
#include "vqwidgets/model/int_geometry.h"

namespace VQ::PublishDialogs {

using Widgets::IntPoint;
using Widgets::IntSize;

// The top-left corner of a picture of `picture` pixels at `anchor` with offset (0, 0), in a
// viewer of `viewer` pixels.
IntPoint AnchorBase(const IntSize& viewer, const IntSize& picture, int anchor);
// The picture's top-left corner on the canvas: anchor base + offset.
IntPoint OffsetToPosition(const IntSize& viewer, const IntSize& picture, int anchor,
                          const IntPoint& offset);
// The offset of a picture at `position` from its anchor base.
IntPoint PositionToOffset(const IntSize& viewer, const IntSize& picture, int anchor,
                          const IntPoint& position);

}  // namespace VQ::PublishDialogs
