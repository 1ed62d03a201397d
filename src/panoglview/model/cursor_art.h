#pragma once
// The navigation cursors, drawn in code: 32 x 32 pictures in four colours with the hot spot at
// the centre. Usable from any thread.
#include <array>
#include <cstdint>

#include "panoglview/model/navigation.h"

namespace VQ::PanoGLView {

inline constexpr int kCursorSize = 32;
enum CursorInk : std::uint8_t { kInkClear = 0, kInkWhite = 1, kInkOutline = 2, kInkBlack = 3 };
// The outline colour #471900.
inline constexpr std::uint8_t kOutlineRed = 0x47, kOutlineGreen = 0x19, kOutlineBlue = 0x00;

using CursorPixels = std::array<std::uint8_t, kCursorSize * kCursorSize>;
// Row by row from the top. Rest: a ring about eleven pixels across around a centre dot. A
// direction: an arrow from the centre towards it and a smaller ring on the opposite side. Every
// picture has a white halo.
CursorPixels DrawCursor(NavCursor cursor);

}  // namespace VQ::PanoGLView
