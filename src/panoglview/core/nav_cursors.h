#pragma once
// The nine navigation cursors as GUI cursors (hot spot at the centre), in NavCursor order.
// GUI thread only.
#include <wx/cursor.h>
#include <wx/image.h>

#include <array>

#include "panoglview/model/navigation.h"

namespace VQ::PanoGLView {

using NavCursorSet = std::array<wxCursor, kNavCursorCount>;
wxImage NavCursorImage(NavCursor cursor);
NavCursorSet MakeNavCursors();

}  // namespace VQ::PanoGLView
