#pragma once
// The synthetic jobs the strip-wise GPU render tests run against their CPU twins (a photo set
// into a panorama, an optional crop, and the strips a 1 MiB budget must give at least) and
// what a render gives back.
#include <string>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "tests/render/support/split_jobs.h"

namespace VQ::Test::GpuRender {

struct Case {
  const char* name;
  int width, height, photos;
  VQ::Test::Exec::CropSpec crop;
  int minStrips;  // with a strip budget of 1 MiB
};

// A finished render: its output in memory, its console, the progress it reported, whether it
// succeeded and its strip rows.
template <class T>
struct Render {
  vigra::BasicImage<vigra::RGBValue<T>> image;
  vigra::BasicImage<T> alpha;
  std::string console;
  std::vector<int> reports;
  bool ok = false;
  int blockLines = 0;
  int patchBlockLines = 0;  // the pole views' device strips; 0 without them
  bool poleViews = false;   // planned by the director
};

// The rendered window's size.
inline int RenderWidth(const Case& c) {
  return c.crop.right > 0 ? c.crop.right - c.crop.left : c.width;
}
inline int RenderHeight(const Case& c) {
  return c.crop.right > 0 ? c.crop.bottom - c.crop.top : c.height;
}

}  // namespace VQ::Test::GpuRender
