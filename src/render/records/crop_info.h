#pragma once
// Output geometry of one render: the rendered window and where it sits in the full panorama.
// Plain value; the GPU path uploads it unchanged, so the fields keep this order and width.
#include <cstdint>

struct CropInfo {
  int32_t width = 0;        // output window W
  int32_t height = 0;       // output window H
  int32_t pano_width = 0;   // full panorama FW
  int32_t pano_height = 0;  // full panorama FH
  int32_t left = 0;         // window's top-left corner in the full panorama
  int32_t top = 0;
};
static_assert(sizeof(CropInfo) == 24, "six 32-bit values");
